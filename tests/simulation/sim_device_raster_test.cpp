// The software device's drawing: the fill rule at integer pixel centres, every depth comparison
// (also on a device whose depth test behaves reversed), depth writes and clears that do not take,
// the alpha test, blending and the colour write mask, texture sampling, clipping to the near plane;
// and the copies between surfaces, the state comparison and PNG output.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim/platform/sim_device.h"
#include "support/device_scenes.h"
#include "support/platform_device.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

using test::PlatformDevice;

// DrawPrimitiveUP reads this struct as raw memory, so the order of its fields must follow
// D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats, then the colour, 20 bytes in all. Positions are
// already in pixels and bypass the transforms.
struct ScreenColourVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
};

// The same layout with one pair of texture coordinates behind the colour, where D3DFVF_TEX1
// expects it, which makes 28 bytes.
struct ScreenTexVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

// A device with an 8x8 back buffer and depth surface, set up to draw flat colours.
test::PlatformDeviceOptions small(sim::SimDeviceOptions simulated = {}) {
    test::PlatformDeviceOptions options;
    options.width = 8;
    options.height = 8;
    options.simulated = simulated;
    return options;
}

// With SELECTARG1 on the diffuse colour, stage 0 passes the vertex colour through unchanged, so a
// test can expect the exact colour it drew. Culling is off so that the winding of a triangle does
// not matter. Lighting must be off for the untransformed vertices, which carry no normal. Tests
// that sample a texture or draw in world space call this first and then override the arguments or
// the FVF.
void flatColourState(IDirect3DDevice9* device) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
}

// A screen rectangle from (x0, y0) to (x1, y1) as a strip of two triangles.
HRESULT drawRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
    // The corners run upper left, upper right, lower left, lower right, so the two triangles share
    // the diagonal from upper right to lower left. z is compared as the depth value itself,
    // because with rhw 1 nothing is projected. The FVF must be the one flatColourState sets;
    // drawTexturedRect leaves another one behind.
    const ScreenColourVertex quad[4] = {
        {x0, y0, z, 1, colour}, {x1, y0, z, 1, colour}, {x0, y1, z, 1, colour}, {x1, y1, z, 1, colour}};
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenColourVertex));
}

// Reads the back buffer whatever the current render target is; a test that draws to another
// surface has to call simPixel on that surface.
D3DCOLOR pixel(const PlatformDevice& device, UINT x, UINT y) {
    return sim::simPixel(device.sim().backBuffer(), x, y);
}

TEST(SimDeviceRasterizer, PixelCentresAreIntegerAndTheFillRuleIsTopLeft) {
    PlatformDevice device(small());
    flatColourState(device.get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Additive blending shows a pixel drawn twice along the shared diagonal.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // ONE and ONE add source and destination. A pixel covered once shows 0x40 of red over the
    // black clear, while one covered by both triangles would show 0x80 and fail the comparison
    // below.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Edges through the pixel centres: the left and top ones are inside, the right and bottom not.
    ASSERT_EQ(drawRect(device.get(), 1, 1, 4, 3, 0, 0xFF400000), D3D_OK);
    // The rectangle from (1, 1) to (4, 3) has to fill columns 1 to 3 and rows 1 and 2, six pixels.
    // Columns 4 and up and rows 3 and up stay black, although centres at x = 4 and y = 3 lie
    // exactly on an edge.
    for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(pixel(device, x, y), inside ? 0xFF400000u : 0xFF000000u) << x << "," << y;
        }
    }
    // The half-pixel rectangle of a screen rectangle covers exactly its pixels.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Shifted by half a pixel, no edge touches a centre: 4.5 to 7.5 holds columns 5, 6 and 7, and
    // -0.5 to 1.5 holds rows 0 and 1. Additive blending is still on, so the clear before it is
    // what makes the expected colour plain 0x40 of green.
    ASSERT_EQ(drawRect(device.get(), 4.5f, -0.5f, 7.5f, 1.5f, 0, 0xFF004000), D3D_OK);
    EXPECT_EQ(pixel(device, 4, 0), 0xFF000000u);
    EXPECT_EQ(pixel(device, 5, 0), 0xFF004000u);
    EXPECT_EQ(pixel(device, 7, 1), 0xFF004000u);
    EXPECT_EQ(pixel(device, 7, 2), 0xFF000000u);
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceRasterizer, EveryDepthComparisonNormalAndReversed) {
    struct Case {
        D3DCMPFUNC function;
        bool nearer, equal, farther;  // passes for a value below, at, above the stored 0.5
    } const cases[] = {
        {D3DCMP_NEVER, false, false, false},   {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},    {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},  {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    for (const bool reversed : {false, true}) {
        sim::SimDeviceOptions options;
        options.reversedDepth = reversed;
        PlatformDevice device(small(options));
        flatColourState(device.get());
        for (const Case& c : cases) {
            const float values[3] = {0.25f, 0.5f, 0.75f};
            const bool expected[3] = {c.nearer, c.equal, c.farther};
            // On the reversed device the values below and above the stored depth trade places,
            // hence the index 2 - i. For LESS, 0.25 then takes the entry for farther and fails,
            // while 0.75 takes the entry for nearer and passes. The middle value keeps its entry,
            // and functions that treat both sides alike, such as NOTEQUAL, give the same results
            // on both devices.
            for (int i = 0; i < 3; ++i) {
                // Colour and depth are both reset for every value, since a draw that passed has
                // overwritten the 0.5 the next one is compared with.
                device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.5f, 0);
                device->SetRenderState(D3DRS_ZFUNC, c.function);
                drawRect(device.get(), -0.5f, -0.5f, 7.5f, 7.5f, values[i], 0xFFFFFFFF);
                // The reversed device passes exactly where the normal one fails, but for equality.
                const bool pass = reversed && i != 1 ? expected[2 - i] : expected[i];
                EXPECT_EQ(pixel(device, 3, 3) == 0xFFFFFFFFu, pass)
                    << "function " << c.function << " value " << values[i] << (reversed ? " reversed" : "");
                // The stored depth must agree with the colour: a passing draw replaces 0.5 with
                // its own value and a failing one leaves it. This relies on the depth test and
                // depth writes being on from the start, as the test sets neither.
                const float stored = sim::simDepth(device.sim().implicitDepthStencil(), 3, 3);
                EXPECT_NEAR(stored, pass ? values[i] : 0.5f, 1e-6f);
            }
        }
        EXPECT_EQ(device.finish(), "");
    }
}

TEST(SimDeviceRasterizer, DepthWritesMaskedColourAndClearsThatDoNotTake) {
    sim::SimDeviceOptions options;
    options.clearDepthToZeroWorks = false;
    PlatformDevice device(small(options));
    flatColourState(device.get());
    IDirect3DSurface9* depth = device.sim().implicitDepthStencil();
    // The option affects just the clear to exactly 0. A known 0.5 is stored first, so that the
    // ignored clear can be told from one that worked; the clear to 1 afterwards shows that other
    // values still take.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);  // reported done, not done
    EXPECT_NEAR(sim::simDepth(depth, 0, 0), 0.5f, 1e-6f);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(sim::simDepth(depth, 0, 0), 1.0f);

    // A colour write mask of 0 fills depth only; ZWRITEENABLE off tests without writing.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // ALWAYS lets 0.25 through against the stored 1.0, and the depth is written even though no
    // colour channel is.
    drawRect(device.get(), -0.5f, -0.5f, 7.5f, 7.5f, 0.25f, 0xFFFFFFFF);
    EXPECT_EQ(pixel(device, 2, 2), 0xFF102030u);
    EXPECT_NEAR(sim::simDepth(depth, 2, 2), 0.25f, 1e-6f);
    // With green alone enabled, white over 0x102030 changes just the middle byte to 0xFF; red 0x10
    // and blue 0x30 survive. The draw at 0.75 passes the depth function, so it is the disabled
    // depth write that keeps 0.25.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    drawRect(device.get(), -0.5f, -0.5f, 7.5f, 7.5f, 0.75f, 0xFFFFFFFF);
    EXPECT_EQ(pixel(device, 2, 2), 0xFF10FF30u);
    EXPECT_NEAR(sim::simDepth(depth, 2, 2), 0.25f, 1e-6f);

    // A D16 surface keeps 16 bits.
    IDirect3DSurface9* d16 = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &d16, nullptr), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(d16), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // no stencil
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.3f, 0), D3D_OK);
    // 0.3 x 65535 is about 19660.5, which rounds up to 19661, so the surface holds about 0.300008
    // instead of 0.3. The comparison is exact and therefore expects the device to round in the
    // same way.
    EXPECT_EQ(sim::simDepth(d16, 0, 0), std::round(0.3f * 65535.0f) / 65535.0f);
    // Unbinding comes before the release so that the device no longer uses the surface. It also
    // sets up the next check: a depth clear without a depth surface is refused.
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    d16->Release();
    EXPECT_EQ(device.finish(), "");
}

// Makes a one-level texture from texels given as upper left, upper right, lower left, lower right.
// The caller owns the returned reference and must unbind and release the texture before finishing
// the device. The check is an EXPECT because a fatal gtest assertion cannot be used in a function
// that returns a value.
IDirect3DTexture9* texture2x2(IDirect3DDevice9* device, const D3DCOLOR texels[4]) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    // The rows are copied one at a time because Pitch may be larger than the 8 bytes that two
    // texels take.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    return texture;
}

// Stretches the coordinate range over a screen rectangle. Drawn from -0.5 to 1.5 with coordinates
// 0 to 1, pixels 0 and 1 sample at 0.25 and 0.75, the texel centres of a 2x2 texture, so each
// pixel shows one texel. The FVF it sets stays on the device.
HRESULT drawTexturedRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, float u0, float v0,
                         float u1, float v1, D3DCOLOR diffuse = 0xFFFFFFFF) {
    const ScreenTexVertex quad[4] = {{x0, y0, 0, 1, diffuse, u0, v0},
                                     {x1, y0, 0, 1, diffuse, u1, v0},
                                     {x0, y1, 0, 1, diffuse, u0, v1},
                                     {x1, y1, 0, 1, diffuse, u1, v1}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));
}

TEST(SimDeviceRasterizer, AlphaTestBlendingAndStageOperations) {
    PlatformDevice device(small());
    flatColourState(device.get());
    // The alphas 0xFF, 0xFE, 0x80 and 0 serve the parts below in turn: 255 passes GREATER 254 and
    // 254 just fails, 0x80 is blended, and 0 must contribute nothing.
    const D3DCOLOR texels[4] = {0xFFFF0000, 0xFE00FF00, 0x800000FF, 0x00FFFFFF};
    IDirect3DTexture9* texture = texture2x2(device.get(), texels);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // The alpha must come from the texture as well; with the diffuse alpha of 0xFF every texel
    // would pass the alpha test and blend as opaque.
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);

    // Only fully opaque texels pass ALPHAREF 254 with GREATER.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 254);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    drawTexturedRect(device.get(), -0.5f, -0.5f, 1.5f, 1.5f, 0, 0, 1, 1);
    EXPECT_EQ(pixel(device, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(device, 1, 0), 0xFF000000u);
    // Left on, the test would reject the texels with alpha 0x80 and 0 before they reach the
    // blending checked next.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);

    // Ordinary blending of the half-transparent blue texel over grey, then additive.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    drawTexturedRect(device.get(), -0.5f, -0.5f, 1.5f, 1.5f, 0, 0, 1, 1);
    EXPECT_EQ(pixel(device, 0, 1), 0xFF4040C0u);  // 128/255 of blue over 127/255 of grey
    // The source is still scaled by its alpha but the destination is now kept whole: blue becomes
    // 0x20 + 0x80 = 0xA0, and red and green stay at 0x20.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.0f, 0);
    drawTexturedRect(device.get(), -0.5f, -0.5f, 1.5f, 1.5f, 0, 0, 1, 1);
    EXPECT_EQ(pixel(device, 0, 1), 0xFF2020A0u);
    EXPECT_EQ(pixel(device, 1, 1), 0xFF202020u);  // alpha 0 adds nothing
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

    // Modulate by the diffuse colour; texture factor as the alpha source.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x7F000000);
    IDirect3DSurface9* target = nullptr;
    // A target with an alpha channel is needed to see the stage's alpha; the back buffer checks
    // above expect 0xFF even where blending yields a lower alpha. The red texel times 0x80 gives
    // 0x80 of red, and the alpha 0x7F comes from the texture factor and not from the texel's 0xFF.
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), D3D_OK);
    device->SetRenderTarget(0, target);
    drawTexturedRect(device.get(), -0.5f, -0.5f, 1.5f, 1.5f, 0, 0, 1, 1, 0xFF808080);
    EXPECT_EQ(sim::simPixel(target, 0, 0), 0x7F800000u);
    // The back buffer is bound again before the target is released, so the device does not go on
    // drawing to a surface the test has given up.
    device->SetRenderTarget(0, device.sim().backBuffer());
    target->Release();
    device->SetTexture(0, nullptr);
    texture->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceRasterizer, SamplesPointAndLinearWithWrapAndClamp) {
    PlatformDevice device(small());
    flatColourState(device.get());
    // Black and red form the top row, green and blue the bottom one. Each texel has its own
    // colour, so the result tells which texels were read and with what weights.
    const D3DCOLOR texels[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    IDirect3DTexture9* texture = texture2x2(device.get(), texels);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Wrapping keeps the fraction: (1.25, 1.75) becomes (0.25, 0.75), the green texel, while
    // clamping stops at the last column and row, the blue one. Linear filtering at u = 0 lies
    // halfway between column 0 and its left neighbour; wrapped, that is the red column 1 and gives
    // 0x80, clamped, it is column 0 again and gives black.
    struct Case {
        const char* what;
        D3DTEXTUREFILTERTYPE filter;
        D3DTEXTUREADDRESS address;
        float u, v;  // where pixel (0, 0) samples
        D3DCOLOR expected;
    } const cases[] = {
        {"point, texel centre", D3DTEXF_POINT, D3DTADDRESS_WRAP, 0.75f, 0.25f, 0xFFFF0000},
        {"point, wrapped", D3DTEXF_POINT, D3DTADDRESS_WRAP, 1.25f, 1.75f, 0xFF00FF00},
        {"point, clamped", D3DTEXF_POINT, D3DTADDRESS_CLAMP, 1.25f, 1.75f, 0xFF0000FF},
        {"linear, between all four", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.5f, 0.5f, 0xFF404040},
        {"linear, halfway along the top row", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.5f, 0.25f, 0xFF800000},
        {"linear, wrapping at the left edge", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.0f, 0.25f, 0xFF800000},
        {"linear, clamped at the left edge", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.0f, 0.25f, 0xFF000000},
        // Any float is a coordinate: far beyond the texture, infinite or not a number.
        {"point, far beyond, wrapped", D3DTEXF_POINT, D3DTADDRESS_WRAP, 1e30f, 0.25f, 0xFF000000},
        {"point, infinite, wrapped", D3DTEXF_POINT, D3DTADDRESS_WRAP, INFINITY, 0.25f, 0xFF000000},
        {"linear, far beyond, clamped", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1e30f, 0.25f, 0xFFFF0000},
        {"linear, not a number", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, NAN, 0.25f, 0xFF000000},
    };
    for (const Case& c : cases) {
        // Both filters are set alike, so the result does not depend on whether the device counts
        // the draw as magnified or minified.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
        // One pixel with the same coordinates at every corner (magnified, level 0).
        drawTexturedRect(device.get(), -0.5f, -0.5f, 0.5f, 0.5f, c.u, c.v, c.u, c.v);
        EXPECT_EQ(pixel(device, 0, 0), c.expected) << c.what;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
    EXPECT_EQ(device.finish(), "");
}

// Matches D3DFVF_XYZ | D3DFVF_DIFFUSE, 16 bytes. Without rhw the position goes through the view
// and projection matrices and is clipped.
struct WorldVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};

TEST(SimDeviceRasterizer, TransformsAndClipsToTheNearPlane) {
    PlatformDevice device(small());
    flatColourState(device.get());
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // A perspective projection with near 1 and far 10, and a view that moves everything 1 forward.
    D3DMATRIX projection{};
    // Vectors are rows here, so _34 = 1 copies the view depth into w, and _33 and _43 are far /
    // (far - near) and -near x far / (far - near). View depth 1 comes out as 0 and view depth 10
    // as (100/9 - 10/9) / 10 = 1.
    projection._11 = 1, projection._22 = 1, projection._33 = 10.0f / 9.0f, projection._34 = 1;
    projection._43 = -10.0f / 9.0f;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DMATRIX view{};
    view._11 = view._22 = view._33 = view._44 = 1;
    view._43 = 1;
    device->SetTransform(D3DTS_VIEW, &view);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // A wall at view depth 2 covering the right half of the view; the left half of a big triangle
    // reaches behind the camera, where it is cut off at the near plane.
    const WorldVertex wall[4] = {{0, 2, 1, 0xFFFF0000}, {2, 2, 1, 0xFFFF0000}, {0, -2, 1, 0xFFFF0000}, {2, -2, 1, 0xFFFF0000}};
    // At view depth 2 the division by w turns x from 0 to 2 into 0 to 1 and y from -2 to 2 into -1
    // to 1. That is columns 4 to 7 over the full height, so column 1 stays black and column 6
    // turns red.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wall, sizeof(WorldVertex)), D3D_OK);
    EXPECT_EQ(pixel(device, 1, 4), 0xFF000000u);
    EXPECT_EQ(pixel(device, 6, 4), 0xFFFF0000u);
    // Its depth: z/w of view depth 2 = (2 x 10/9 - 10/9) / 2 = 5/9.
    EXPECT_NEAR(sim::simDepth(device.sim().implicitDepthStencil(), 6, 4), 5.0f / 9.0f, 1e-6f);
    // The view moves these corners to depths -4, -4 and 4. Cutting at depth 1 leaves y between
    // -0.375 and 0.375 there, so the visible part runs from the left edge at screen x = 0 to a tip
    // at x = 3. Divided without clipping, the corners behind the camera would have x = -1 / -4 =
    // 0.25 and land in the right half.
    const WorldVertex behind[3] = {{-1, -1, -5, 0xFF00FF00}, {-1, 1, -5, 0xFF00FF00}, {-1, 0, 3, 0xFF00FF00}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, behind, sizeof(WorldVertex)), D3D_OK);
    EXPECT_EQ(pixel(device, 6, 4), 0xFFFF0000u);
    int green = 0;
    for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 8; ++x) green += pixel(device, x, y) == 0xFF00FF00u;
    }
    EXPECT_GT(green, 0);
    EXPECT_LT(green, 32);  // only the part in front of the near plane, left of the centre
    // A triangle that covers the view with corners a billion units away still fills every pixel.
    const WorldVertex huge[3] = {{-2, -2, 1, 0xFF0000FF}, {1e9f, -2, 1, 0xFF0000FF}, {-2, 1e9f, 1, 0xFF0000FF}};
    // Depth has to be cleared along with colour: the green triangle left values near 0 at the left
    // edge, nearer than the 5/9 of the next triangle, which would then fail there.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The far corners project to about two billion pixels from the origin, so the device has to
    // clip or compute its edges without overflow or lost precision. Any gap shows as a count below
    // 64.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, huge, sizeof(WorldVertex)), D3D_OK);
    int blue = 0;
    for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 8; ++x) blue += pixel(device, x, y) == 0xFF0000FFu;
    }
    EXPECT_EQ(blue, 64);
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceCopies, ReadBackAndStretchFollowThePlatformsRules) {
    PlatformDevice device(small());
    IDirect3DSurface9* back = device.sim().backBuffer();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    // The right and bottom limits are exclusive, so this whitens the four pixels in columns and
    // rows 6 and 7.
    const D3DRECT corner{6, 6, 8, 8};
    device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    // The destination must be in system memory and have the size and format of the source, which
    // is why the copy is created as 8x8 X8R8G8B8.
    ASSERT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
    EXPECT_EQ(sim::simPixel(copy, 7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(device->GetRenderTargetData(copy, copy), D3DERR_INVALIDCALL);  // not a render target
    IDirect3DTexture9* capture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &capture, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    capture->GetSurfaceLevel(0, &level);
    // Two by two pixels go into a two by two level, so nothing is scaled. Row 5 lies above the
    // white corner and row 6 inside it, so the copy has the clear colour on top and white below.
    const RECT from{6, 5, 8, 7};
    ASSERT_EQ(device->StretchRect(back, &from, level, nullptr, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(sim::simPixel(level, 0, 0), 0xFF112233u);
    EXPECT_EQ(sim::simPixel(level, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(device->StretchRect(copy, nullptr, level, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);  // system memory
    // The right limit of 9 is one past the 8 columns of the back buffer; the rectangle is refused
    // and not cut to fit.
    const RECT outside{6, 6, 9, 8};
    EXPECT_EQ(device->StretchRect(back, &outside, level, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    level->Release();
    capture->Release();
    copy->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDeviceStateComparison, NamesEveryDifference) {
    PlatformDevice device(small());
    sim::SimDevice& sim = device.sim();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    // The expected strings below number the objects in the order they were created: the device's
    // own depth surface is 2, the texture 3 and this surface 4. Creating them in another order, or
    // another object before them, changes those strings.
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr), D3D_OK);
    const auto before = sim.snapshot();
    EXPECT_TRUE(sim.differences(before, sim.snapshot()).empty());
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTexture(0, texture);
    const D3DVIEWPORT9 viewport{1, 2, 3, 4, 0.0f, 0.5f};
    device->SetViewport(&viewport);
    device->SetFVF(0x144);
    device->SetDepthStencilSurface(depth);
    // The lists are compared element by element, so their order counts too. The entries give the
    // old and new numeric values, such as 4 for LESSEQUAL and 8 for ALWAYS.
    EXPECT_EQ(sim.differences(before, sim.snapshot()),
              (std::vector<std::string>{"D3DRS_ZFUNC: 4 -> 8", "stage 1 D3DTSS_ALPHAOP: 1 -> 4",
                                        "sampler 0 D3DSAMP_ADDRESSU: 1 -> 3", "texture 0: null -> texture#3",
                                        "viewport: {0, 0, 8, 8, 0, 1} -> {1, 2, 3, 4, 0, 0.5}", "FVF: 0x00000000 -> 0x00000144",
                                        "depth surface: surface#2 -> surface#4"}));
    // A state block captured before puts back all but the depth surface.
    IDirect3DStateBlock9* block = nullptr;
    // The texture and the second depth surface are taken off before the snapshot and the capture.
    // The other changes made above stay in place and become part of the state that Apply has to
    // bring back.
    device->SetTexture(0, nullptr);
    device->SetDepthStencilSurface(sim.implicitDepthStencil());
    const auto restored = sim.snapshot();
    // Creating a block of type D3DSBT_ALL also captures the current state, so no separate Capture
    // call is needed. The cull mode, world matrix and texture of stage 1 changed after it must all
    // return to their old values.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    const D3DMATRIX zero{};
    device->SetTransform(D3DTS_WORLD, &zero);
    device->SetTexture(1, texture);
    device->SetDepthStencilSurface(depth);
    block->Apply();
    EXPECT_EQ(sim.differences(restored, sim.snapshot()),
              (std::vector<std::string>{"depth surface: surface#2 -> surface#4"}));
    // Apply does not restore the depth surface, so the test does so itself before releasing the
    // one that is still bound.
    device->SetDepthStencilSurface(sim.implicitDepthStencil());
    block->Release();
    depth->Release();
    texture->Release();
    EXPECT_EQ(device.finish(), "");
}

TEST(SimDevicePng, WritesAnyColourOrDepthSurface) {
    test::TempDir dir;
    PlatformDevice device(small());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 0.5f, 0);
    const auto colour = (dir / "colour.png").string();
    const auto depth = (dir / "depth.png").string();
    ASSERT_TRUE(sim::simWritePng(device.sim().backBuffer(), colour));
    ASSERT_TRUE(sim::simWritePng(device.sim().implicitDepthStencil(), depth));
    std::ifstream file(colour, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // The first byte of a PNG signature is not a letter; the three letters follow it. The length
    // is given because the buffer has no terminating zero.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(depth), 50u);
    // The directory does not exist, so the file cannot be opened, and the writer has to report
    // that by returning false.
    EXPECT_FALSE(sim::simWritePng(device.sim().backBuffer(), (dir / "missing" / "x.png").string()));
    EXPECT_EQ(device.finish(), "");
}


TEST(SimDeviceKinds, TheDepthProbeReadsEachKindOfDeviceApart) {
    // The probe's four pixels (upper left, upper right, lower left, lower right) after a clear to
    // 1 and after a clear to 0, on each kind of device.
    struct Case {
        // The upper two pixels are the same after either clear and tell a normal depth test from a
        // reversed one. The lower two follow the clear: on a normal device they go from green to
        // black between the two scenes, on a reversed one from black to green, and where clears do
        // nothing both scenes match.
        const char* what;
        bool reversed, zeroWorks, oneWorks;
        D3DCOLOR clearOne[4], clearZero[4];
    } const cases[] = {
        {"normal", false, true, true, {0x00FF00, 0xFF0000, 0x00FF00, 0x00FF00}, {0x00FF00, 0xFF0000, 0, 0}},
        {"reversed", true, true, true, {0xFF0000, 0x0000FF, 0, 0}, {0xFF0000, 0x0000FF, 0x00FF00, 0x00FF00}},
        {"normal, clears do nothing", false, false, false, {0x00FF00, 0xFF0000, 0x00FF00, 0}, {0x00FF00, 0xFF0000, 0x00FF00, 0}},
        {"reversed, clears do nothing", true, false, false, {0xFF0000, 0x0000FF, 0, 0x00FF00}, {0xFF0000, 0x0000FF, 0, 0x00FF00}},
    };
    for (const Case& c : cases) {
        sim::SimDeviceOptions options;
        options.reversedDepth = c.reversed;
        options.clearDepthToZeroWorks = c.zeroWorks;
        options.clearDepthToOneWorks = c.oneWorks;
        PlatformDevice device(small(options));
        const auto scenes = test::renderDeviceScenes(device.get());
        EXPECT_EQ(device.finish(), "");
        // The first two scenes are the probe after the clear to 1 and after the clear to 0, in
        // that order; any further scenes are not looked at here.
        for (int k = 0; k < 2; ++k) {
            const test::ScenePixels& probe = scenes[std::size_t(k)];
            const D3DCOLOR* expected = k == 0 ? c.clearOne : c.clearZero;
            // Each point is x, then y, well inside one quadrant of the 8x8 picture. The pixels are
            // stored row by row, so the lower left point (2, 6) is index 6 x 8 + 2 = 50. The alpha
            // byte is masked off because the expected colours leave it at 0.
            const UINT points[4][2] = {{2, 2}, {6, 2}, {2, 6}, {6, 6}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(probe.pixels[points[i][1] * 8 + points[i][0]] & 0x00FFFFFFu, expected[i])
                    << c.what << ", " << probe.name << ", pixel " << i;
            }
        }
    }
}

TEST(SimDeviceKinds, WithoutRasterizingEveryCallIsCheckedAndCountedButNoPixelChanges) {
    sim::SimDeviceOptions options;
    options.rasterize = false;
    PlatformDevice device(small(options));
    IDirect3DSurface9* back = device.sim().backBuffer();
    flatColourState(device.get());
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* readBack = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr), D3D_OK);
    // The surface is never filled by the test, so its content is read beforehand instead of being
    // assumed; the same value must still be there after the copy.
    const D3DCOLOR unwritten = sim::simPixel(readBack, 3, 3);
    const std::size_t callsBefore = device.sim().callCount();

    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF112233, 0.5f, 0), D3D_OK);
    EXPECT_EQ(drawRect(device.get(), 0, 0, 8, 8, 0.25f, 0xFFFF0000), D3D_OK);
    EXPECT_EQ(device->ColorFill(level, nullptr, 0xFF00FF00), D3D_OK);
    EXPECT_EQ(device->StretchRect(back, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(level, readBack), D3D_OK);
    // The platform's checks still refuse what they refuse.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 2.0f, 0), D3DERR_INVALIDCALL);
    // The stride is that of ScreenColourVertex; it is the null vertex pointer that has to be
    // refused, even though no vertex would be drawn.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20), D3DERR_INVALIDCALL);
    const RECT outside{6, 6, 9, 8};
    EXPECT_EQ(device->StretchRect(back, &outside, level, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(readBack, readBack), D3DERR_INVALIDCALL);

    // Five calls that succeed and four that are refused make nine, so a refused call counts as
    // well. A device call added between the two readings of the counter changes this number.
    EXPECT_EQ(device.sim().callCount(), callsBefore + 9);
    EXPECT_EQ(sim::simPixel(readBack, 3, 3), unwritten);
    // Starts as TRUE, so FALSE can only come from the state that flatColourState set.
    DWORD lighting = TRUE;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, DWORD(FALSE));  // state is kept as on any device
    readBack->Release();
    level->Release();
    target->Release();
    EXPECT_EQ(device.finish(), "");
}

}  // namespace
}  // namespace trevik
