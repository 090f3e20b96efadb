// The renderer's drawing state on the software device: the snapshot puts back the game's whole
// state on every path, blits land texel for pixel, the depth probe reaches each of its outcomes on
// a device that behaves so, and every Direct3D call of the snapshot, the probe and the blit failing
// in turn leaves the device as it was, holding nothing of ours.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "render/com_release.h"
#include "render/drawing_state.h"
#include "render/m4_renderer.h"
#include "render/sim_device_fixture.h"
#include "support/renderer_access.h"

namespace trevik {
namespace {

using Access = M4RendererTestAccess;

// A game state that no renderer baseline uses, to tell a restore from a reset.
void setGameState(IDirect3DDevice9* device) {
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 3);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    D3DMATRIX projection{};
    projection._11 = 2.0f;
    projection._22 = 3.0f;
    projection._33 = 0.5f;
    projection._34 = 1.0f;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetFVF(D3DFVF_XYZ);
    const D3DVIEWPORT9 viewport{3, 2, 40, 30, 0.1f, 0.9f};
    device->SetViewport(&viewport);
}

// The calls a piece of renderer code makes, each failing in turn: `run` gets a fresh start with the
// n-th call armed to fail; it is repeated until a run makes fewer calls than n.
void forEveryFailingCall(sim::SimDevice* device, const std::function<void(std::size_t n)>& run) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        const std::size_t before = device->callCount();
        device->failNthCall(n);
        run(n);
        device->clearFailures();
        if (device->callCount() - before < n) break;
    }
}

// The name of the n-th call since the log was last cleared.
std::string nthCall(const sim::SimDevice* device, std::size_t n) {
    return n <= device->callLog().size() ? device->callLog()[n - 1].method : "";
}

// Runs `draw` as a drawing entry point does, inside a snapshot, with the n-th call armed to fail
// (forEveryFailingCall). A failure while capturing or drawing must leave the game's state exactly
// as it was; one in the restore itself can only leave that call's state behind (restoring is not
// retried). The game's state is then put back by hand for the next round.
void drawInSnapshot(sim::SimDevice* device, const sim::SimDevice::Snapshot& game, std::size_t n,
                    const std::function<void(DeviceStateSnapshot&)>& draw) {
    device->clearCallLog();
    std::size_t restoreStarts = 0;
    {
        DeviceStateSnapshot snapshot(device);
        // Only a valid snapshot is drawn with. The first four calls decide it, and the fifth: a
        // depth surface that cannot be asked for could not be given back.
        if (n <= 5) {
            EXPECT_FALSE(snapshot.valid) << nthCall(device, n);
        }
        if (snapshot.valid) draw(snapshot);
        restoreStarts = device->callLog().size() + 1;
    }
    if (n < restoreStarts) {
        EXPECT_EQ(test::joinLines(device->differences(game, device->snapshot())), "") << nthCall(device, n);
    }
    device->clearFailures();
    setGameState(device);
    device->SetDepthStencilSurface(game.depthStencil);
    for (DWORD i = 0; i < 4; ++i) device->SetRenderTarget(i, game.renderTargets[i]);
    device->SetViewport(&game.state.viewport);
}

// ---------------------------------------------------------------------------------------------
// Pure parts.

TEST(ViewmodelProjection, NearAndFarPlanesLandAtEachEndOfTheDepthRange) {
    struct Case {
        std::int32_t convention;
        float nearDepth, farDepth;
    };
    for (const Case& c : {Case{depthNormal, 0.0f, 1.0f}, Case{depthUndetermined, 0.0f, 1.0f}, Case{depthReversed, 1.0f, 0.0f}}) {
        SCOPED_TRACE(c.convention);
        const D3DMATRIX m = viewmodelProjection(1920, 1080, 60.0f, c.convention);
        // Row vector (x, y, z, 1): depth = (z m33 + m43) / z.
        EXPECT_NEAR((0.24f * m._33 + m._43) / 0.24f, c.nearDepth, 1e-6f);
        EXPECT_NEAR((80.0f * m._33 + m._43) / 80.0f, c.farDepth, 1e-6f);
        const float f = 1.0f / std::tan(60.0f * 3.14159265f / 360.0f);
        EXPECT_NEAR(m._22, f, 1e-6f);
        EXPECT_NEAR(m._11, f * 1080.0f / 1920.0f, 1e-6f);
        EXPECT_EQ(m._34, 1.0f);
        EXPECT_EQ(m._44, 0.0f);
        EXPECT_EQ(m._12 + m._13 + m._14 + m._21 + m._23 + m._24 + m._31 + m._32 + m._41 + m._42, 0.0f);
    }
}

TEST(DepthReport, TextForEveryResult) {
    struct Case {
        DepthState state;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0}, "Viewmodel depth: normal, depth fill."},
        {{1, 1}, "Viewmodel depth: normal, clear 0."},
        {{1, 2}, "Viewmodel depth: normal, clear 1."},
        {{2, 0}, "Viewmodel depth: reversed, depth fill."},
        {{2, 1}, "Viewmodel depth: reversed, clear 0."},
        {{2, 2}, "Viewmodel depth: reversed, clear 1."},
        {{0, 0}, "Viewmodel depth probe inconclusive; using normal projection and depth fill."},
        {{0, 2}, "Viewmodel depth probe inconclusive; using normal projection and depth fill."},
        {{7, 1}, "Viewmodel depth: normal, clear 0."},  // any other convention reads as normal
        {{1, 3}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state.depthConvention) + " " + std::to_string(c.state.depthPreparation));
        const char* text = depthReportText(c.state);
        if (c.text == nullptr)
            EXPECT_EQ(text, nullptr);
        else
            EXPECT_STREQ(text, c.text);
    }
}

// ---------------------------------------------------------------------------------------------
// The snapshot.

class DrawingState : public test::OnSimDevice {};

TEST_F(DrawingState, SnapshotRestoresEverythingTheRendererChanges) {
    setGameState(device);
    // The game draws into a second target of its own as well.
    IDirect3DSurface9* gameSecond = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(64, 48, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &gameSecond, nullptr),
              D3D_OK);
    device->SetRenderTarget(1, gameSecond);
    const D3DVIEWPORT9 gameViewport{3, 2, 40, 30, 0.1f, 0.9f};
    device->SetViewport(&gameViewport);  // setting a target reset it
    const sim::SimDevice::Snapshot before = device->snapshot();

    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    target->GetSurfaceLevel(0, &surface);
    {
        DeviceStateSnapshot snapshot(device);
        ASSERT_TRUE(snapshot.valid);
        EXPECT_EQ(snapshot.renderTargets[1], gameSecond);
        EXPECT_EQ(snapshot.renderTargets[2], nullptr);
        setViewmodelProjection(device, 16, 16, 60.0f, depthReversed);
        device->SetTexture(0, target);
        ASSERT_TRUE(bindRenderTarget(device, snapshot, surface, nullptr, {0, 0, 16, 16, 0.0f, 1.0f}));
        prepareViewmodelDepth(device, {depthNormal, depthFill});
        device->SetTexture(0, nullptr);
        // The destructor restores when the user returns without it.
    }
    EXPECT_EQ(test::joinLines(device->differences(before, device->snapshot())), "");
    safeRelease(surface);
    safeRelease(target);
    device->SetRenderTarget(1, nullptr);
    safeRelease(gameSecond);
}

class SingleTargetDevice : public test::OnSimDevice {
    sim::SimDeviceOptions options() const override {
        return {.width = 64, .height = 48, .simultaneousRenderTargets = 1};
    }
};

TEST_F(SingleTargetDevice, SnapshotHoldsAndRestoresTargetZeroOnly) {
    const sim::SimDevice::Snapshot before = device->snapshot();
    device->clearCallLog();
    {
        DeviceStateSnapshot snapshot(device);
        ASSERT_TRUE(snapshot.valid);
        EXPECT_EQ(snapshot.renderTargets[1], nullptr);
        EXPECT_EQ(snapshot.renderTargets[2], nullptr);
        EXPECT_EQ(snapshot.renderTargets[3], nullptr);
        snapshot.targetsChanged = true;
        snapshot.restore();
    }
    for (const sim::SimCall& call : device->callLog()) {
        if (call.method != "SetRenderTarget" && call.method != "GetRenderTarget") continue;
        EXPECT_TRUE(call.arguments.starts_with("0")) << call.method << "(" << call.arguments << ")";
    }
    EXPECT_EQ(test::joinLines(device->differences(before, device->snapshot())), "");
}

TEST_F(DrawingState, EveryFailingCallOfTheSnapshot) {
    // The game draws into a second target as well: a failed query of it must not cost the game that
    // target.
    IDirect3DSurface9* gameSecond = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(64, 48, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &gameSecond, nullptr),
              D3D_OK);
    device->SetRenderTarget(1, gameSecond);
    setGameState(device);
    const sim::SimDevice::Snapshot game = device->snapshot();
    IDirect3DSurface9* scratch = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &scratch, nullptr), D3D_OK);
    const std::vector<std::string> ours = device->liveObjects();
    forEveryFailingCall(device, [&](std::size_t n) {
        drawInSnapshot(device, game, n, [&](DeviceStateSnapshot& snapshot) {
            setViewmodelProjection(device, 8, 8, 60.0f, depthNormal);
            bindRenderTarget(device, snapshot, scratch, nullptr, {0, 0, 8, 8, 0.0f, 1.0f});
        });
        EXPECT_EQ(device->liveObjects(), ours);
    });
    safeRelease(scratch);
    device->SetRenderTarget(1, nullptr);
    safeRelease(gameSecond);
}

// ---------------------------------------------------------------------------------------------
// Blits.

// An off-screen target bound as target 0, with the game's state put back by the test's snapshot.
struct BoundTarget {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    BoundTarget(IDirect3DDevice9* device, UINT side) {
        device->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
        texture->GetSurfaceLevel(0, &surface);
    }
    ~BoundTarget() {
        safeRelease(surface);
        safeRelease(texture);
    }
};

IDirect3DTexture9* patternTexture(IDirect3DDevice9* device, UINT width, UINT height) {
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            // Opaque in even columns, alpha 254 in odd ones: the alpha test keeps only 255.
            const std::uint32_t alpha = x % 2 == 0 ? 0xFF000000u : 0xFE000000u;
            const std::uint32_t pixel = alpha | ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x33;
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &pixel, 4);
        }
    texture->UnlockRect(0);
    return texture;
}

TEST_F(DrawingState, BlitOfARectangleOfAScreenSizedTexture) {
    // 1920 x 1080 into (100, 50)-(300, 150): texture coordinates (100/1920, 50/1080)-(300/1920,
    // 150/1080), so every pixel shows the texel of its own screen position.
    constexpr UINT width = 1920, height = 1080;
    IDirect3DTexture9* texture = patternTexture(device, width, height);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* sourceLevel = nullptr;
    texture->GetSurfaceLevel(0, &sourceLevel);
    for (const bool alphaTest : {false, true}) {
        SCOPED_TRACE(alphaTest ? "alpha test" : "opaque");
        const sim::SimDevice::Snapshot before = device->snapshot();
        {
            DeviceStateSnapshot snapshot(device);
            ASSERT_TRUE(bindRenderTarget(device, snapshot, target, nullptr, {0, 0, width, height, 0.0f, 1.0f}));
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
            EXPECT_TRUE(blitTexture(device, texture, {100, 50, 300, 150}, false, alphaTest));
        }
        EXPECT_EQ(test::joinLines(device->differences(before, device->snapshot())), "");
        for (const auto& [x, y] : {std::pair{99u, 50u}, {100u, 49u}, {100u, 50u}, {101u, 50u}, {201u, 99u}, {299u, 149u},
                                  {300u, 149u}, {299u, 150u}}) {
            const bool inside = x >= 100 && x < 300 && y >= 50 && y < 150;
            const D3DCOLOR texel = sim::simPixel(sourceLevel, x, y);
            D3DCOLOR expected = 0xFF102030;
            if (inside && (!alphaTest || texel >> 24 == 0xFF)) expected = alphaTest ? texel : (texel | 0xFF000000);
            EXPECT_EQ(sim::simPixel(target, x, y), expected) << x << ", " << y;
        }
    }
    safeRelease(sourceLevel);
    safeRelease(target);
    safeRelease(texture);
}

TEST_F(DrawingState, EveryFailingCallOfTheBlit) {
    setGameState(device);
    const sim::SimDevice::Snapshot game = device->snapshot();
    BoundTarget target(device, 8);
    IDirect3DTexture9* texture = patternTexture(device, 8, 8);
    const std::vector<std::string> ours = device->liveObjects();
    forEveryFailingCall(device, [&](std::size_t n) {
        drawInSnapshot(device, game, n, [&](DeviceStateSnapshot& snapshot) {
            bindRenderTarget(device, snapshot, target.surface, nullptr, {0, 0, 8, 8, 0.0f, 1.0f});
            const std::size_t blitStarts = device->callLog().size();
            const bool drawn = blitTexture(device, texture, {0, 0, 8, 8}, true, true);
            // Only the level query and the draw decide the result; a state that did not take
            // shows in the picture, not in the result.
            std::string failed;
            for (std::size_t i = blitStarts; i < device->callLog().size(); ++i)
                if (FAILED(device->callLog()[i].result)) failed = device->callLog()[i].method;
            EXPECT_EQ(drawn, failed != "IDirect3DTexture9::GetLevelDesc" && failed != "DrawPrimitiveUP") << failed;
        });
        EXPECT_EQ(device->liveObjects(), ours);
    });
    safeRelease(texture);
}

// ---------------------------------------------------------------------------------------------
// The depth probe.

struct ProbeCase {
    const char* what;
    sim::SimDeviceOptions options;
    DepthState expected;
    const char* report;
};

class DepthProbe : public testing::TestWithParam<ProbeCase> {};

TEST_P(DepthProbe, ReachesItsOutcomeOnADeviceThatBehavesSo) {
    const ProbeCase& c = GetParam();
    sim::SimDevice* device = sim::SimDevice::create(c.options);
    setGameState(device);
    const sim::SimDevice::Snapshot before = device->snapshot();
    M4Renderer renderer;
    {
        DeviceStateSnapshot snapshot(device);
        ASSERT_TRUE(snapshot.valid);
        Access::runDepthProbe(renderer, device, snapshot);
    }
    EXPECT_EQ(test::joinLines(device->differences(before, device->snapshot())), "");
    EXPECT_TRUE(Access::depthProbed(renderer));
    EXPECT_EQ(Access::depthState(renderer).depthConvention, c.expected.depthConvention);
    EXPECT_EQ(Access::depthState(renderer).depthPreparation, c.expected.depthPreparation);
    EXPECT_STREQ(renderer.takeDepthReport(), c.report);
    EXPECT_EQ(renderer.takeDepthReport(), nullptr);
    EXPECT_EQ(test::joinLines(device->liveObjects()), "");
    sim::SimDevice::destroy(device);
}

TEST_P(DepthProbe, EveryFailingCallCostsAtMostATestNeverGivesAWrongAnswer) {
    const ProbeCase& c = GetParam();
    sim::SimDevice* device = sim::SimDevice::create(c.options);
    setGameState(device);
    const sim::SimDevice::Snapshot game = device->snapshot();
    forEveryFailingCall(device, [&](std::size_t n) {
        M4Renderer renderer;
        drawInSnapshot(device, game, n, [&](DeviceStateSnapshot& snapshot) {
            Access::runDepthProbe(renderer, device, snapshot);
            // A failure can cost the probe one of its tests (depth fill instead of the clear) or
            // the whole probe (inconclusive), but never give this device's depth a wrong sense or a
            // clear that does not reset it.
            const DepthState state = Access::depthState(renderer);
            EXPECT_TRUE(Access::depthProbed(renderer));
            EXPECT_TRUE(state.depthConvention == depthUndetermined ||
                        state.depthConvention == c.expected.depthConvention)
                << state.depthConvention;
            EXPECT_TRUE(state.depthPreparation == depthFill || state.depthPreparation == c.expected.depthPreparation)
                << state.depthPreparation;
            if (state.depthConvention == depthUndetermined) {
                EXPECT_EQ(state.depthPreparation, depthFill);
            }
            EXPECT_NE(renderer.takeDepthReport(), nullptr);
        });
        EXPECT_EQ(test::joinLines(device->liveObjects()), "");
    });
    EXPECT_EQ(device->deviceReferences(), 1u);
    sim::SimDevice::destroy(device);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DepthProbe,
    testing::Values(
        ProbeCase{"normal", {}, {depthNormal, depthClearToOne}, "Viewmodel depth: normal, clear 1."},
        ProbeCase{"reversed", {.reversedDepth = true}, {depthReversed, depthClearToZero},
                  "Viewmodel depth: reversed, clear 0."},
        ProbeCase{"normal, clearing to 1 has no effect", {.clearDepthToOneWorks = false}, {depthNormal, depthFill},
                  "Viewmodel depth: normal, depth fill."},
        ProbeCase{"reversed, clearing to 0 has no effect", {.reversedDepth = true, .clearDepthToZeroWorks = false},
                  {depthReversed, depthFill}, "Viewmodel depth: reversed, depth fill."},
        ProbeCase{"normal, no clear has an effect", {.clearDepthToZeroWorks = false, .clearDepthToOneWorks = false},
                  {depthNormal, depthFill}, "Viewmodel depth: normal, depth fill."},
        ProbeCase{"normal, clearing to 0 has no effect", {.clearDepthToZeroWorks = false}, {depthNormal, depthClearToOne},
                  "Viewmodel depth: normal, clear 1."}),
    [](const testing::TestParamInfo<ProbeCase>& info) {
        std::string name;  // "normal, no clear has an effect" -> "normalNoClearHasAnEffect"
        bool capital = false;
        for (const char* c = info.param.what; *c != 0; ++c) {
            if (!std::isalnum(static_cast<unsigned char>(*c))) {
                capital = !name.empty();
                continue;
            }
            name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            capital = false;
        }
        return name;
    });

class DepthProbeFailures : public test::OnSimDevice {};

TEST_F(DepthProbeFailures, NoReadBackSurfaceIsInconclusive) {
    device->failEveryCall("CreateOffscreenPlainSurface");
    M4Renderer renderer;
    {
        DeviceStateSnapshot snapshot(device);
        Access::runDepthProbe(renderer, device, snapshot);
    }
    EXPECT_EQ(Access::depthState(renderer).depthConvention, depthUndetermined);
    EXPECT_EQ(Access::depthState(renderer).depthPreparation, depthFill);
    EXPECT_TRUE(Access::depthProbed(renderer));
    EXPECT_STREQ(renderer.takeDepthReport(),
                 "Viewmodel depth probe inconclusive; using normal projection and depth fill.");
    // A new device (after the release) is probed and reported again.
    device->clearFailures();
    renderer.releaseDevice();
    EXPECT_FALSE(Access::depthProbed(renderer));
    {
        DeviceStateSnapshot snapshot(device);
        Access::runDepthProbe(renderer, device, snapshot);
    }
    EXPECT_STREQ(renderer.takeDepthReport(), "Viewmodel depth: normal, clear 1.");
}

// ---------------------------------------------------------------------------------------------
// Preparing the viewmodel's depth buffer.

TEST(ViewmodelDepth, EachPreparationLeavesTheFarValue) {
    struct Case {
        const char* what;
        sim::SimDeviceOptions options;
        DepthState state;
        bool failClear;
        float far;
    };
    const Case cases[] = {
        {"clear to 1", {}, {depthNormal, depthClearToOne}, false, 1.0f},
        {"clear to 0 on a reversed device", {.reversedDepth = true}, {depthReversed, depthClearToZero}, false, 0.0f},
        {"fill", {.clearDepthToOneWorks = false}, {depthNormal, depthFill}, false, 1.0f},
        {"fill on a reversed device", {.reversedDepth = true}, {depthReversed, depthFill}, false, 0.0f},
        {"a clear that fails falls back to the fill", {}, {depthNormal, depthClearToOne}, true, 1.0f},
        {"undetermined fills as normal", {}, {depthUndetermined, depthFill}, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SimDevice* device = sim::SimDevice::create(c.options);
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* depth = nullptr;
        device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr);
        device->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr);
        {
            DeviceStateSnapshot snapshot(device);
            ASSERT_TRUE(bindRenderTarget(device, snapshot, target, depth, {0, 0, 8, 8, 0.0f, 1.0f}));
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 0.5f, 0);
            if (c.failClear) device->failCall("Clear");
            EXPECT_TRUE(prepareViewmodelDepth(device, c.state));
        }
        for (const auto& [x, y] : {std::pair{0u, 0u}, {7u, 7u}, {3u, 5u}}) {
            EXPECT_FLOAT_EQ(sim::simDepth(depth, x, y), c.far);
            EXPECT_EQ(sim::simPixel(target, x, y), 0xFF336699u);  // the fill writes no colour
        }
        safeRelease(depth);
        safeRelease(target);
        EXPECT_EQ(test::joinLines(device->liveObjects()), "");
        sim::SimDevice::destroy(device);
    }
}

}  // namespace
}  // namespace trevik
