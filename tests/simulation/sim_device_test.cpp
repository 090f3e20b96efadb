// The software device's own promises: true reference counts with a listing of what is left,
// faults on a Release too many or a call on a released object, the documented state defaults and
// argument checks, storage with padded pitches, failure injection with the documented errors.

#include <gtest/gtest.h>

#include <cstring>

#include "sim/platform/sim_device.h"
#include "support/platform_device.h"
#include "support/sim_fault_guard.h"

namespace trevik {
namespace {

using test::faultMessageOf;
using test::PlatformDevice;

// The caller owns the one reference it gets back. The check is an EXPECT because an ASSERT returns
// without a value and so can't stand in a function that returns a pointer. After a failed creation
// the test runs on, and a null result would reach the caller.
IDirect3DTexture9* makeTexture(IDirect3DDevice9* device, UINT w, UINT h, D3DFORMAT format = D3DFMT_A8R8G8B8,
                               D3DPOOL pool = D3DPOOL_MANAGED, UINT levels = 1, DWORD usage = 0) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, levels, usage, format, pool, &texture, nullptr), D3D_OK);
    return texture;
}

TEST(SimDeviceReferences, CountsAreTrueAndLevelsShareTheirTexture) {
    PlatformDevice device;
    // Texture and level share one count. It is 1 on creation, 2 after AddRef and 3 after
    // GetSurfaceLevel, then falls to 2, 1 and 0 with the three Releases, whichever of the two
    // interfaces they are made through.
    IDirect3DTexture9* texture = makeTexture(device.get(), 8, 8);
    EXPECT_EQ(device.sim().deviceReferences(), 2u);  // the caller's, and the texture's hold on it
    EXPECT_EQ(texture->AddRef(), 2u);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(texture->Release(), 2u);  // the level's reference is the texture's
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    // The texture gave up its hold on the device when its count reached 0, so only the caller's
    // reference to the device remains.
    EXPECT_EQ(device.sim().deviceReferences(), 1u);
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceReferences, WhatIsLeftIsListedByName) {
    PlatformDevice device;
    IDirect3DTexture9* texture = makeTexture(device.get(), 16, 4, D3DFMT_DXT1);
    IDirect3DSurface9* target = nullptr;
    // GetRenderTarget hands out a reference of its own. It is deliberately not released here, and
    // this is what puts the back buffer on the list with 1 reference.
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    // One reference from creation and one from this call make the 2 that the listing shows.
    texture->AddRef();
    // Numbers are shared by surfaces and textures: the back buffer has 1, and the first object a
    // test creates gets 3, which the later tests' messages rely on.
    EXPECT_EQ(device.finish(),
              "surface#1 (back buffer) 64x64 X8R8G8B8 default: 1 reference\n"
              "texture#3 16x4 DXT1 managed, 1 level: 2 references");
}

TEST(SimDeviceReferences, AReleaseTooManyACallOnAReleasedObjectAndAnotherDevicesObjectAreFaults) {
    PlatformDevice device;
    IDirect3DTexture9* texture = makeTexture(device.get(), 4, 4);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // Both references must go before the object counts as released, because the level's is one of
    // the texture's two.
    level->Release();
    texture->Release();
    // The pointer can still be called because the device keeps released objects for a while
    // instead of freeing them at once. That is how it can name the object in the fault.
    EXPECT_EQ(faultMessageOf([&] { texture->Release(); }),
              "Direct3D: IDirect3DTexture9::Release on texture#3, which was already released");
    // A level has no number of its own. It is named by its texture and its index, and it is
    // released along with the texture.
    EXPECT_EQ(faultMessageOf([&] {
                  D3DSURFACE_DESC desc;
                  level->GetDesc(&desc);
              }),
              "Direct3D: IDirect3DSurface9::GetDesc on texture#3 level 0, which was already released");
    // An object of one device handed to another.
    PlatformDevice other;
    // This texture is also called texture#3, since each device numbers its own objects. The check
    // therefore has to go by the owning device and can't go by the name.
    IDirect3DTexture9* foreign = makeTexture(other.get(), 4, 4);
    EXPECT_EQ(faultMessageOf([&] { device->SetTexture(0, foreign); }),
              "Direct3D: SetTexture with texture#3, which belongs to another device");
    foreign->Release();
    EXPECT_EQ(other.finish(), "");
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceReferences, BoundObjectsOutliveTheCallersReferenceUntilUnbound) {
    PlatformDevice device;
    IDirect3DTexture9* texture = makeTexture(device.get(), 4, 4);
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    // The count returned covers the caller's references alone. It is 0 here although the binding
    // and the state block both still hold the texture, so 0 does not yet mean that the object is
    // gone.
    EXPECT_EQ(texture->Release(), 0u);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    // The state block still holds it, and applying the block binds it again.
    ASSERT_EQ(block->Apply(), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    // GetTexture added a reference for the caller, which has to be given back or it would keep the
    // texture alive past the final check.
    bound->Release();
    block->Release();
    // Apply bound the texture again, so after the block has gone this binding is the last hold.
    // Clearing it is what finally releases the texture and makes the AddRef below a fault.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(faultMessageOf([&] { texture->AddRef(); }),
              "Direct3D: IDirect3DTexture9::AddRef on texture#3, which was already released");
    EXPECT_EQ(device.finish(), "");
}

// Made and released as a renderer does every frame.
template <class Make>
void makeAndRelease(std::size_t count, Make make) {
    // Each object is released before the next one is made, so they join the released objects one
    // by one in order of creation. The result of make() is used unchecked and must not be null.
    for (std::size_t i = 0; i < count; ++i) make()->Release();
}

TEST(SimDeviceReferences, AReleasedObjectsPlaceIsReusedOnlyAfterTheNextOnesAndItComesBackNew) {
    PlatformDevice device;
    IDirect3DTexture9* first = makeTexture(device.get(), 8, 8);
    IDirect3DSurface9* firstLevel = nullptr;
    ASSERT_EQ(first->GetSurfaceLevel(0, &firstLevel), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(first->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Marks the first row, 8 texels of 4 bytes, so that old contents would show up as 0x11 bytes
    // when the place is used again.
    std::memset(locked.pBits, 0x11, 8 * 4);
    first->UnlockRect(0);
    firstLevel->Release();
    first->Release();
    const auto oneLevel = [&] { return makeTexture(device.get(), 4, 4); };
    // The size differs from the first texture's 8x8 on purpose: the number of levels decides who
    // may take a place, not the size, format or pool.
    makeAndRelease(sim::simReleasedObjectsKept, oneLevel);
    // Still the released texture#3: as many released after it as are kept.
    EXPECT_EQ(faultMessageOf([&] { first->AddRef(); }),
              "Direct3D: IDirect3DTexture9::AddRef on texture#3, which was already released");

    // Only a texture with as many levels takes its place, and then the oldest such one.
    IDirect3DTexture9* twoLevels = makeTexture(device.get(), 8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 2);
    // The first texture's place is due for reuse by now, but it has one level and this texture
    // needs two, so it is passed over and stays free for the next request.
    EXPECT_NE(twoLevels, first);
    IDirect3DTexture9* renewed = makeTexture(device.get(), 16, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM);
    ASSERT_EQ(renewed, first);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(renewed->GetSurfaceLevel(0, &level), D3D_OK);
    // The level objects come back together with their texture, so an old level pointer is valid
    // again and describes the new texture.
    EXPECT_EQ(level, firstLevel);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    // X8R8G8B8 has no alpha, so the top byte reads as 0xFF. The other three show the 0xCD bytes
    // that new storage is filled with.
    EXPECT_EQ(sim::simPixel(level, 0, 0), 0xFFCDCDCDu);  // fresh storage, not the old texels
    level->Release();
    EXPECT_EQ(device->SetTexture(0, renewed), D3D_OK);
    // The loop's textures were 4 to 67, twoLevels was 68 and this one is 69. The number depends on
    // simReleasedObjectsKept being 64, so a change of that constant changes this text and the
    // depth surface's number below.
    EXPECT_EQ(device.sim().callLog().back().arguments, "0, texture#69");  // a new name, as any new object
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    twoLevels->Release();

    // Surfaces of any kind take the place of any other.
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
    plain->Release();
    // Render targets push the plain surface out of the kept ones, and a depth surface then takes
    // its place, so three kinds of surface share one supply.
    makeAndRelease(sim::simReleasedObjectsKept, [&] {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
                  D3D_OK);
        return surface;
    });
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
              D3D_OK);
    EXPECT_EQ(depth, plain);
    // The plain surface was 70, the render targets 71 to 134, and this one is 135. It comes first
    // in the list although the older texture#69 is still alive.
    EXPECT_EQ(device.sim().liveObjects().front(), "surface#135 (depth surface) 4x4 D24S8 default: 1 reference");
    depth->Release();
    renewed->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceReferences, ARenewedStateBlockHoldsWhatItCapturesAndNothingOfItsFormerLife) {
    PlatformDevice device;
    IDirect3DTexture9* texture = makeTexture(device.get(), 4, 4);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    const auto makeBlock = [&] {
        IDirect3DStateBlock9* block = nullptr;
        EXPECT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
        return block;
    };
    // D3DSBT_ALL captures the texture bound to stage 0, so each block made here holds the texture
    // until it is released.
    IDirect3DStateBlock9* first = makeBlock();
    first->Release();  // lets go of the texture it captured
    makeAndRelease(sim::simReleasedObjectsKept, makeBlock);
    IDirect3DStateBlock9* renewed = makeBlock();
    ASSERT_EQ(renewed, first);
    // The caller's reference and the binding go; the renewed block's capture alone keeps it.
    texture->Release();
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    // The texture can be bound again only if the renewed block captured it afresh. Without a hold
    // of its own the texture would have been released by the two steps above.
    ASSERT_EQ(renewed->Apply(), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    bound->Release();
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    renewed->Release();
    // Had any of the released blocks kept its capture, the texture would still be alive here and
    // AddRef would not fault.
    EXPECT_EQ(faultMessageOf([&] { texture->AddRef(); }),
              "Direct3D: IDirect3DTexture9::AddRef on texture#3, which was already released");
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceState, StartsFromTheDocumentedDefaults) {
    PlatformDevice device;
    struct Case {
        D3DRENDERSTATETYPE state;
        // States that hold a float are passed as the bits of that float: 0x3F800000 is 1.0 and
        // 0x42800000 is 64.0.
        DWORD expected;
    } const renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},        {D3DRS_ZWRITEENABLE, TRUE},          {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},      {D3DRS_LIGHTING, TRUE},              {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},   {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},    {D3DRS_COLORWRITEENABLE, 15},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},  {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF}, {D3DRS_FOGEND, 0x3F800000},
        {D3DRS_POINTSIZE_MAX, 0x42800000},  {D3DRS_CLIPPING, TRUE},              {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    };
    for (const Case& c : renderStates) {
        // Starts from a value that is no state's default, so a getter that returns D3D_OK without
        // writing anything fails the comparison.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.expected) << "render state " << c.state;
    }
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
    // Each stage starts out with the coordinate set of its own number, so stage 3 is asked because
    // a constant default of 0 would go unnoticed at stage 0.
    device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value);
    EXPECT_EQ(value, 3u);
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_POINT));
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    // The viewport starts as the whole of the 64x64 back buffer.
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceState, ChecksArgumentsAsThePlatformDoes) {
    test::PlatformDeviceOptions options;
    // With two targets, index 1 exists but is empty and gives D3DERR_NOTFOUND, while index 2 is
    // out of range and gives D3DERR_INVALIDCALL.
    options.simulated.simultaneousRenderTargets = 2;
    PlatformDevice device(options);
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device->GetRenderTarget(1, &surface), D3DERR_NOTFOUND);
    EXPECT_EQ(device->GetRenderTarget(2, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    // 10 lies in a gap of the render state enumeration, between D3DRS_SHADEMODE at 9 and
    // D3DRS_ZWRITEENABLE at 14.
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(10), 0), D3DERR_INVALIDCALL);
    // Stages run from 0 to 7 and pixel samplers from 0 to 15, so 8 and 16 are the first values
    // past the end. The vertex samplers are a separate range that starts at
    // D3DVERTEXTEXTURESAMPLER0.
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);

    // A new first render target resets the viewport to its size.
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(16, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), D3D_OK);
    // Differs from both the back buffer's size and the new target's, so the 16x8 read below can
    // only come from the reset.
    const D3DVIEWPORT9 small{1, 1, 4, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&small), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.Height, 8u);
    EXPECT_EQ(device->SetRenderTarget(1, device.sim().implicitDepthStencil()), D3DERR_INVALIDCALL);
    // Takes the test's target off the device before its reference is released, since a binding
    // would keep it alive.
    ASSERT_EQ(device->SetRenderTarget(0, device.sim().backBuffer()), D3D_OK);
    target->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceResources, LocksWithAPitchLargerThanTheRow) {
    PlatformDevice device;
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        // The bytes that the texels of one row need: 5 x 4 = 20 for A8R8G8B8, one block of 8 for
        // DXT1 at width 4, and three blocks of 16 = 48 for DXT5 at width 12. The pitch must be
        // larger, so that code which takes rows to be packed shows wrong results.
        UINT rowBytes;
    } const cases[] = {
        {D3DFMT_A8R8G8B8, 5, 3, 20},
        {D3DFMT_DXT1, 4, 4, 8},
        {D3DFMT_DXT5, 12, 8, 48},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = makeTexture(device.get(), c.width, c.height, c.format);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_GT(UINT(locked.Pitch), c.rowBytes) << c.format;
        // The refused second lock leaves the first in force, so exactly one UnlockRect succeeds
        // afterwards and the next is refused.
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
        texture->Release();
    }
    // Default-pool textures that are not dynamic, and depth surfaces, cannot be locked.
    IDirect3DTexture9* target = makeTexture(device.get(), 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 1, D3DUSAGE_RENDERTARGET);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.sim().implicitDepthStencil()->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    target->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceResources, CreationFollowsThePlatformsRules) {
    PlatformDevice device;
    IDirect3DTexture9* texture = nullptr;
    struct Case {
        const char* what;
        // An 8x8 texture has the levels 8, 4, 2 and 1, so 5 is one too many. For DXT1 the
        // whole-block rule applies to the top level: 8x4 passes although its next level, 4x2, is
        // less than a block high.
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    } const cases[] = {
        {"managed render target", 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"zero width", 0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"more levels than the chain", 8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"depth format", 8, 8, 1, 0, D3DFMT_D24S8, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        {"DXT1 of whole blocks, levels down to 1 x 1", 8, 4, 4, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, D3D_OK},
        {"DXT1 not of whole blocks (refused by wine's device)", 5, 3, 3, 0, D3DFMT_DXT1, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"system memory", 8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, D3D_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture, nullptr),
                  c.expected)
            << c.what;
        // Relies on a failed creation setting the pointer to null. Otherwise the texture released
        // in an earlier round would be released again here, which is a fault.
        if (texture != nullptr) texture->Release();
    }
    // A level count of 0 asks for the full chain down to 1x1.
    ASSERT_EQ(device->CreateTexture(8, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);  // 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(3, &desc);
    EXPECT_EQ(desc.Width, 1u);
    texture->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceResources, CompressedTexelsAreDecodedWhenRead) {
    PlatformDevice device;
    // One BC1 block: colour 0 pure red, colour 1 pure blue (c0 > c1: four colours); texel indices
    // 0, 1, 2, 3 along the first row. One BC3 block: alpha 255 and 0 in eight steps, the first row
    // indices 0, 1, 2, 7.
    const std::uint8_t bc1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    const std::uint8_t bc3[16] = {0xFF, 0x00, 0x88, 0x0E, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
    IDirect3DTexture9* dxt1 = makeTexture(device.get(), 4, 4, D3DFMT_DXT1);
    IDirect3DTexture9* dxt5 = makeTexture(device.get(), 4, 4, D3DFMT_DXT5);
    D3DLOCKED_RECT locked{};
    dxt1->LockRect(0, &locked, nullptr, 0);
    // A 4x4 texture is a single block in either format, so one copy fills it and the pitch plays
    // no part.
    std::memcpy(locked.pBits, bc1, 8);
    dxt1->UnlockRect(0);
    dxt5->LockRect(0, &locked, nullptr, 0);
    std::memcpy(locked.pBits, bc3, 16);
    dxt5->UnlockRect(0);
    IDirect3DSurface9* level = nullptr;
    dxt1->GetSurfaceLevel(0, &level);
    EXPECT_EQ(sim::simPixel(level, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(sim::simPixel(level, 1, 0), 0xFF0000FFu);
    // Index 2 is two thirds of colour 0 and one third of colour 1: red 2 x 255 / 3 = 170 = 0xAA
    // and blue 255 / 3 = 85 = 0x55. Index 3 swaps the weights.
    EXPECT_EQ(sim::simPixel(level, 2, 0), 0xFFAA0055u);
    EXPECT_EQ(sim::simPixel(level, 3, 0), 0xFF5500AAu);
    level->Release();
    dxt5->GetSurfaceLevel(0, &level);
    // The shift leaves the alpha byte alone, so the colours of this block are not checked.
    EXPECT_EQ(sim::simPixel(level, 0, 0) >> 24, 255u);
    EXPECT_EQ(sim::simPixel(level, 1, 0) >> 24, 0u);
    EXPECT_EQ(sim::simPixel(level, 2, 0) >> 24, 219u);  // (6 x 255 + 1 x 0) / 7
    EXPECT_EQ(sim::simPixel(level, 3, 0) >> 24, 36u);   // (1 x 255 + 6 x 0) / 7
    level->Release();
    dxt1->Release();
    dxt5->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceFailures, TheChosenCallFailsWithTheDocumentedErrorAndChangesNothing) {
    PlatformDevice device;
    sim::SimDevice& sim = device.sim();
    IDirect3DTexture9* texture = nullptr;
    // The count starts when the failure is set: the first CreateTexture from here succeeds and the
    // second fails.
    sim.failCall("CreateTexture", 2);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    texture->Release();
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    // The pointer still held the released texture before the call, so this shows that a failed
    // creation clears it.
    EXPECT_EQ(texture, nullptr);

    // The n-th call of any method: here the second, SetRenderState, which then changes nothing.
    sim.failNthCall(2);
    EXPECT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS), D3D_OK);
    EXPECT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER), D3DERR_INVALIDCALL);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(sim.callLog().back().method, "GetRenderState");
    // The read just above is the last entry, so the failed call is the one before it. It is logged
    // with its arguments like a successful one, D3DCMP_NEVER appearing as 1.
    EXPECT_EQ(sim.callLog()[sim.callLog().size() - 2].arguments, "D3DRS_ZFUNC, 1");
    EXPECT_EQ(sim.callLog()[sim.callLog().size() - 2].result, D3DERR_INVALIDCALL);
    // Without the log the calls are still counted, and still fail when chosen.
    sim.setCallLogging(false);
    // Both figures are taken after logging is off, so the failing call must leave the first as it
    // is and raise the second by one.
    const std::size_t logged = sim.callLog().size(), counted = sim.callCount();
    sim.failNthCall(1);
    EXPECT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER), D3DERR_INVALIDCALL);
    EXPECT_EQ(sim.callLog().size(), logged);
    EXPECT_EQ(sim.callCount(), counted + 1);
    sim.setCallLogging(true);

    struct Documented {
        const char* method;
        HRESULT error;
    } const documented[] = {
        {"TestCooperativeLevel", D3DERR_DEVICELOST},
        {"CreateDepthStencilSurface", D3DERR_OUTOFVIDEOMEMORY},
        {"CreateStateBlock", E_OUTOFMEMORY},
        {"GetRenderTargetData", D3DERR_DRIVERINTERNALERROR},
        {"IDirect3DTexture9::LockRect", D3DERR_INVALIDCALL},
    };
    // Methods of the device are looked up by their bare name, those of other objects with the
    // interface in front.
    for (const Documented& d : documented) EXPECT_EQ(sim::SimDevice::documentedError(d.method), d.error) << d.method;

    // An error given explicitly replaces the documented one, D3DERR_DEVICELOST for this method,
    // and the failure stays in force for call after call.
    sim.failEveryCall("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Without this the injected D3DERR_DEVICENOTRESET would still answer and hide the cooperative
    // level set next.
    sim.clearFailures();
    sim.setCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device.finish(), "");
}


TEST(SimDeviceFailures, ALostDeviceResetsOnlyWithoutDefaultPoolObjects) {
    PlatformDevice device;
    sim::SimDevice& sim = device.sim();
    IDirect3DTexture9* target = makeTexture(device.get(), 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 1, D3DUSAGE_RENDERTARGET);
    IDirect3DTexture9* managed = makeTexture(device.get(), 4, 4);
    // Moves the state away from its default, so that the read after the reset can tell whether the
    // defaults were restored.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    D3DPRESENT_PARAMETERS parameters{};
    sim.setCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // While the device is lost, Reset is refused with the same error as Present. Only from
    // D3DERR_DEVICENOTRESET on does it look at the objects that are left.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
    sim.setCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);  // the render target is still referenced
    // The refused Reset leaves the level as it was, so the caller can release the object and try
    // again.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    // The successful Reset itself returned the level to D3D_OK; the test does not set it.
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, DWORD(D3DCMP_LESSEQUAL));  // back to the defaults
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);  // managed textures survive
    managed->UnlockRect(0);
    managed->Release();
    EXPECT_EQ(device.finish(), "");
}

}  // namespace
}  // namespace trevik
