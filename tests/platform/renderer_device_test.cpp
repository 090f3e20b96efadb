// The renderer's resources, drawing state and depth probe on the platform's Direct3D 9 device: the
// software device in the linux runner, wine's real IDirect3DDevice9 in the win32 runner. What a
// real device answers (its pitches, its depth behaviour) is observed here, not assumed.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lithtech/dtx.h"
#include "render/com_release.h"
#include "render/drawing_state.h"
#include "render/m4_renderer.h"
#include "support/dtx_writer.h"
#include "support/platform_device.h"
#include "support/renderer_access.h"

namespace trevik {
namespace {

using Access = M4RendererTestAccess;

ULONG references(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// The file's bytes of one mip level, as rows of pixels (BGRA) or of 4 x 4 blocks.
struct LevelRows {
    std::size_t offset;
    std::size_t rowBytes;
    std::uint32_t rows;
};

LevelRows levelRows(const DtxImage& image, std::uint32_t level) {
    const DtxHeader header = dtxHeader(image);
    std::size_t offset = dtxHeaderSize;
    for (std::uint32_t k = 0; k < level; ++k)
        offset += static_cast<std::size_t>(dtxLevelSize(header.format, header.width, header.height, k));
    const std::uint32_t w = std::max(1u, std::uint32_t{header.width} >> level);
    const std::uint32_t h = std::max(1u, std::uint32_t{header.height} >> level);
    if (header.format == DtxFormat::bgra) return {offset, std::size_t{w} * 4, h};
    const std::size_t block = header.format == DtxFormat::bc3 ? 16 : 8;
    return {offset, ((w + 3) / 4) * block, (h + 3) / 4};
}

// Every level of `texture` holds the image's bytes row for row, whatever the device's pitch.
void expectTextureHolds(IDirect3DTexture9* texture, const DtxImage& image, D3DFORMAT format) {
    ASSERT_NE(texture, nullptr);
    const DtxHeader header = dtxHeader(image);
    ASSERT_EQ(texture->GetLevelCount(), header.levels);
    for (std::uint32_t level = 0; level < header.levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, format);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Width, std::max(1u, std::uint32_t{header.width} >> level));
        EXPECT_EQ(desc.Height, std::max(1u, std::uint32_t{header.height} >> level));
        const LevelRows rows = levelRows(image, level);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        ASSERT_GE(static_cast<std::size_t>(locked.Pitch), rows.rowBytes);
        for (std::uint32_t row = 0; row < rows.rows; ++row)
            EXPECT_EQ(std::memcmp(static_cast<const std::uint8_t*>(locked.pBits) + row * locked.Pitch,
                                  image.data() + rows.offset + row * rows.rowBytes, rows.rowBytes),
                      0)
                << "row " << row;
        texture->UnlockRect(level);
    }
}

// An off-screen A8R8G8B8 render target of `side` x `side` and a system-memory copy to read it back.
struct RenderTarget {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* readback = nullptr;

    RenderTarget(IDirect3DDevice9* device, UINT side) {
        if (FAILED(device->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &texture, nullptr)))
            return;
        texture->GetSurfaceLevel(0, &surface);
        device->CreateOffscreenPlainSurface(side, side, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, nullptr);
    }
    ~RenderTarget() {
        safeRelease(readback);
        safeRelease(surface);
        safeRelease(texture);
    }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Every pixel, row by row, as A8R8G8B8 values.
    std::vector<std::uint32_t> pixels(IDirect3DDevice9* device, UINT side) const {
        std::vector<std::uint32_t> result;
        if (FAILED(device->GetRenderTargetData(surface, readback))) return result;
        D3DLOCKED_RECT locked{};
        if (FAILED(readback->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return result;
        for (UINT y = 0; y < side; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
            for (UINT x = 0; x < side; ++x) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, row + x * 4, 4);
                result.push_back(pixel);
            }
        }
        readback->UnlockRect();
        return result;
    }
};

// A managed A8R8G8B8 texture of side x side with the pixels given row by row.
IDirect3DTexture9* bgraTexture(IDirect3DDevice9* device, UINT side, const std::vector<std::uint32_t>& pixels) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < side; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, pixels.data() + y * side, side * 4);
    texture->UnlockRect(0);
    return texture;
}

class RendererDevice : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform) << platform.error();
        device = platform.get();
        baseline = references(device);
    }
    void TearDown() override {
        if (device == nullptr) return;
        renderer.releaseDevice();
        // Everything the renderer or a test made is gone again: the device is held only by the test.
        EXPECT_EQ(references(device), baseline);
        EXPECT_EQ(platform.finish(), "");
    }

    test::PlatformDevice platform;
    IDirect3DDevice9* device = nullptr;
    ULONG baseline = 0;
    M4Renderer renderer;
};

TEST_F(RendererDevice, PrepareUploadsEachFormatAndReleasesEveryReference) {
    // A BGRA level of 5 x 3 and its 2 x 1 level, BC1 with three levels down to 2 x 2, BC3 12 x 4:
    // rows narrower than any pitch a device is likely to choose.
    Access::weaponImage(renderer) = test::dtxImage({.width = 5, .height = 3, .levels = 2, .format = 3});
    Access::handsImage(renderer) = test::dtxImage({.width = 8, .height = 8, .levels = 3, .format = 4});
    Access::weaponImage(renderer, 1) = test::dtxImage({.width = 12, .height = 4, .levels = 2, .format = 6});
    Access::scopeImage(renderer) = {};  // absent: stays null without failing prepare

    ASSERT_TRUE(renderer.prepare(device));
    EXPECT_EQ(Access::device(renderer), device);
    expectTextureHolds(Access::weaponTexture(renderer), Access::weaponImage(renderer), D3DFMT_A8R8G8B8);
    expectTextureHolds(Access::handsTexture(renderer), Access::handsImage(renderer), D3DFMT_DXT1);
    expectTextureHolds(Access::weaponTexture(renderer, 1), Access::weaponImage(renderer, 1), D3DFMT_DXT5);
    EXPECT_EQ(Access::scopeTexture(renderer), nullptr);
    EXPECT_EQ(Access::weaponTexture(renderer, 2), nullptr);

    // The common path changes nothing.
    IDirect3DTexture9* const weapon = Access::weaponTexture(renderer);
    EXPECT_TRUE(renderer.prepare(device));
    EXPECT_EQ(Access::weaponTexture(renderer), weapon);

    renderer.releaseDevice();
    EXPECT_EQ(Access::device(renderer), nullptr);
    EXPECT_EQ(Access::weaponTexture(renderer), nullptr);
    EXPECT_EQ(Access::handsTexture(renderer), nullptr);
    EXPECT_EQ(Access::weaponTexture(renderer, 1), nullptr);
    EXPECT_EQ(references(device), baseline);
    renderer.releaseDevice();  // twice is harmless
    // The images stay, so the textures come back without the disk.
    EXPECT_TRUE(renderer.prepare(device));
    EXPECT_NE(Access::weaponTexture(renderer), nullptr);
}

TEST_F(RendererDevice, CompressedTexturesNeedWholeBlocksAtTheTopLevel) {
    // Observed on wine's device: DXT1 and DXT5 textures whose full-size level is not a whole number
    // of 4 x 4 blocks are refused (D3DERR_INVALIDCALL), while their smaller levels may be 2 x 2 and
    // 1 x 1. Such an image gets no texture: a missing optional texture, or a failed prepare when it
    // is the weapon's or the hands'.
    struct Case {
        test::DtxDescription image;
        D3DFORMAT format;
        bool created;
    };
    const Case cases[] = {
        {{.width = 1, .height = 1, .levels = 1, .format = 3}, D3DFMT_A8R8G8B8, true},
        {{.width = 4, .height = 4, .levels = 3, .format = 4}, D3DFMT_DXT1, true},
        {{.width = 8, .height = 4, .levels = 4, .format = 6}, D3DFMT_DXT5, true},
        {{.width = 1, .height = 1, .levels = 1, .format = 4}, D3DFMT_DXT1, false},
        {{.width = 6, .height = 8, .levels = 1, .format = 6}, D3DFMT_DXT5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.width) + " x " + std::to_string(c.image.height) + " format " +
                     std::to_string(c.image.format));
        const DtxImage image = test::dtxImage(c.image);
        IDirect3DTexture9* texture = createDtxTexture(device, image);
        EXPECT_EQ(texture != nullptr, c.created);
        if (texture != nullptr) expectTextureHolds(texture, image, c.format);
        safeRelease(texture);
    }
    EXPECT_EQ(createDtxTexture(device, {}), nullptr);

    // The hands texture refused: prepare fails and holds nothing, not even the weapon's texture.
    Access::weaponImage(renderer) = test::dtxImage({.width = 4, .height = 4, .format = 4});
    Access::handsImage(renderer) = test::dtxImage({.width = 2, .height = 2, .format = 4});
    EXPECT_FALSE(renderer.prepare(device));
    EXPECT_EQ(Access::device(renderer), nullptr);
    EXPECT_EQ(Access::weaponTexture(renderer), nullptr);
    EXPECT_EQ(references(device), baseline);
}

TEST_F(RendererDevice, SnapshotPutsBackStatesTargetsAndViewport) {
    IDirect3DSurface9* gameTarget = nullptr;
    IDirect3DSurface9* gameDepth = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &gameTarget), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&gameDepth), D3D_OK);
    // What the game left: a few values that no renderer baseline uses.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 3);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    D3DMATRIX gameProjection{};
    gameProjection._11 = 2.0f;
    gameProjection._22 = 3.0f;
    gameProjection._33 = 4.0f;
    gameProjection._34 = 1.0f;
    device->SetTransform(D3DTS_PROJECTION, &gameProjection);
    // The game draws into a second target too: the renderer unbinds it while it draws.
    IDirect3DSurface9* gameSecond = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &gameSecond, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(1, gameSecond), D3D_OK);
    const D3DVIEWPORT9 gameViewport{2, 3, 40, 30, 0.25f, 0.75f};
    device->SetViewport(&gameViewport);

    RenderTarget target(device, 16);
    ASSERT_NE(target.surface, nullptr);
    {
        DeviceStateSnapshot snapshot(device);
        ASSERT_TRUE(snapshot.valid);
        EXPECT_EQ(snapshot.renderTargets[0], gameTarget);
        EXPECT_EQ(snapshot.depthSurface, gameDepth);
        EXPECT_EQ(snapshot.renderTargets[1], gameSecond);
        EXPECT_EQ(snapshot.renderTargets[2], nullptr);
        // The renderer's own drawing state and targets.
        setViewmodelProjection(device, 16, 16, 60.0f, depthReversed);
        prepareViewmodelDepth(device, {depthNormal, depthFill});
        ASSERT_TRUE(bindRenderTarget(device, snapshot, target.surface, nullptr, {0, 0, 16, 16, 0.0f, 1.0f}));
        IDirect3DSurface9* unbound = nullptr;
        EXPECT_EQ(device->GetRenderTarget(1, &unbound), D3DERR_NOTFOUND);
        safeRelease(unbound);
        snapshot.restore();
        snapshot.restore();  // a second restore, and the destructor after it, do nothing
    }

    DWORD value = 0;
    device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
    device->GetRenderState(D3DRS_COLORWRITEENABLE, &value);
    EXPECT_EQ(value, 3u);
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_ADD));
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    D3DMATRIX projection{};
    device->GetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_EQ(std::memcmp(&projection, &gameProjection, sizeof projection), 0);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(std::memcmp(&viewport, &gameViewport, sizeof viewport), 0);
    IDirect3DSurface9* target0 = nullptr;
    IDirect3DSurface9* depth = nullptr;
    device->GetRenderTarget(0, &target0);
    device->GetDepthStencilSurface(&depth);
    IDirect3DSurface9* target1 = nullptr;
    device->GetRenderTarget(1, &target1);
    EXPECT_EQ(target0, gameTarget);
    EXPECT_EQ(target1, gameSecond);
    EXPECT_EQ(depth, gameDepth);
    safeRelease(target0);
    safeRelease(target1);
    safeRelease(depth);
    device->SetRenderTarget(1, nullptr);
    safeRelease(gameSecond);
    safeRelease(gameTarget);
    safeRelease(gameDepth);
}

TEST_F(RendererDevice, BlitWritesTexelForPixel) {
    constexpr UINT side = 16;
    RenderTarget target(device, side);
    ASSERT_NE(target.readback, nullptr);
    // A screen-sized source with a distinct colour per texel; its right half is half transparent.
    std::vector<std::uint32_t> source(side * side);
    for (UINT y = 0; y < side; ++y)
        for (UINT x = 0; x < side; ++x)
            source[y * side + x] = (x < side / 2 ? 0xFF000000u : 0x80000000u) | (x * 16) << 16 | (y * 16) << 8 | 0x40;
    IDirect3DTexture9* texture = bgraTexture(device, side, source);
    ASSERT_NE(texture, nullptr);

    IDirect3DSurface9* gameTarget = nullptr;
    device->GetRenderTarget(0, &gameTarget);
    device->SetRenderTarget(0, target.surface);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // The same rectangle of the source, once with the alpha test and once opaque. The rectangles
    // straddle the source's opaque and transparent halves.
    EXPECT_TRUE(blitTexture(device, texture, {6, 2, 10, 6}, false, true));
    EXPECT_TRUE(blitTexture(device, texture, {6, 10, 10, 14}, false, false));
    device->EndScene();
    const std::vector<std::uint32_t> pixels = target.pixels(device, side);
    device->SetRenderTarget(0, gameTarget);
    safeRelease(gameTarget);
    safeRelease(texture);
    ASSERT_EQ(pixels.size(), side * side);

    for (UINT y = 0; y < side; ++y)
        for (UINT x = 0; x < side; ++x) {
            std::uint32_t expected = 0xFF0000FF;
            const bool inColumns = x >= 6 && x < 10;
            if (inColumns && y >= 2 && y < 6 && x < side / 2) expected = source[y * side + x];
            if (inColumns && y >= 10 && y < 14) expected = source[y * side + x] | 0xFF000000;
            EXPECT_EQ(pixels[y * side + x], expected) << "pixel " << x << ", " << y;
        }
}

TEST_F(RendererDevice, DepthProbeReportsWhatThisDeviceDoes) {
    IDirect3DSurface9* gameTarget = nullptr;
    device->GetRenderTarget(0, &gameTarget);
    D3DVIEWPORT9 gameViewport{};
    device->GetViewport(&gameViewport);
    {
        DeviceStateSnapshot snapshot(device);
        ASSERT_TRUE(snapshot.valid);
        Access::runDepthProbe(renderer, device, snapshot);
    }
    EXPECT_TRUE(Access::depthProbed(renderer));
    // Observed on wine's device: the depth test behaves normally, and a clear to 1 takes effect.
    const DepthState state = Access::depthState(renderer);
    EXPECT_EQ(state.depthConvention, depthNormal);
    EXPECT_EQ(state.depthPreparation, depthClearToOne);
    const char* report = renderer.takeDepthReport();
    EXPECT_STREQ(report, "Viewmodel depth: normal, clear 1.");
    EXPECT_EQ(renderer.takeDepthReport(), nullptr);

    IDirect3DSurface9* target0 = nullptr;
    device->GetRenderTarget(0, &target0);
    EXPECT_EQ(target0, gameTarget);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(std::memcmp(&viewport, &gameViewport, sizeof viewport), 0);
    safeRelease(target0);
    safeRelease(gameTarget);
}

}  // namespace
}  // namespace trevik
