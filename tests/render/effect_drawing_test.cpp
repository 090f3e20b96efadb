// HK69 grenades and impact specks drawn into the game's scene on the software device: with the
// game's matrices and against its depth buffer, in its sense of depth, leaving its state as found,
// with every Direct3D call failing in turn and with records that are not a number.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/drawing_fixture.h"

namespace trevik {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint64_t now = 50000;

D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

// The game's camera at the origin looking along +z, 60 degrees vertically, near 0.1, far 100.
D3DMATRIX gameProjection(float aspect) {
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f), n = 0.1f, far = 100.0f;
    D3DMATRIX m{};
    m._11 = f / aspect;
    m._22 = f;
    m._33 = far / (far - n);
    m._34 = 1;
    m._43 = -n * far / (far - n);
    return m;
}

const std::vector<Hk69Projectile> grenades{{.position = {0.02f, 0, 0.3f}, .velocity = {10, 0, 1}, .lifeMs = 2000},
                                           {.position = {1, 1, 1}, .velocity = {0, 0, 0}, .lifeMs = 0}};
const std::vector<SurfaceImpactFx> impacts{
    {.position = {-0.05f, 0, 0.4f}, .normal = {0, 0, -1}, .startMs = now - 100, .seed = 1, .active = true},
    {.position = {0.05f, 0.05f, 0.4f}, .normal = {0, 0, -1}, .startMs = now - 1000, .seed = 2, .active = true}};

struct EffectScene {
    explicit EffectScene(M4Renderer& r, sim::SimDeviceOptions options = {.width = 160, .height = 120})
        : renderer(r), device(sim::SimDevice::create(options)), hasDepth(options.autoDepthStencil) {
        projection = gameProjection(static_cast<float>(options.width) / static_cast<float>(options.height));
    }
    ~EffectScene() {
        renderer.releaseDevice();
        EXPECT_EQ(test::joinedLines(device->liveObjects()), "");
        sim::SimDevice::destroy(device);
    }
    // The game's picture with its depth buffer cleared to `depth`, then the state to compare with.
    void beginFrame(float depth) {
        const DWORD targets = D3DCLEAR_TARGET | (hasDepth ? D3DCLEAR_ZBUFFER : 0);
        ASSERT_EQ(device->Clear(0, nullptr, targets, test::gamePictureColour, depth, 0), D3D_OK);
        before = device->snapshot();
        liveBefore = device->liveObjects();
        device->clearCallLog();
    }
    void drawGrenades(const std::vector<Hk69Projectile>& records) {
        renderer.drawHk69Projectiles(device, view, projection, records);
    }
    void drawSpecks(const std::vector<SurfaceImpactFx>& records) {
        renderer.drawSurfaceHitEffects(device, view, projection, records, now);
    }
    std::string leftBehind() { return test::leftBehind(*device, before, liveBefore); }
    std::size_t changed() { return test::changedPixels(*device); }

    M4Renderer& renderer;
    sim::SimDevice* device;
    bool hasDepth;
    D3DMATRIX view = identityMatrix(), projection{};
    sim::SimDevice::Snapshot before;
    std::vector<std::string> liveBefore;
};

std::size_t draws(const sim::SimDevice& device) {
    std::size_t count = 0;
    for (const sim::SimCall& call : device.callLog())
        count += call.method == "DrawPrimitiveUP" && call.result == D3D_OK;
    return count;
}

TEST(EffectDrawing, GrenadesAndSpecksShowInTheSceneAndHideBehindItsDepth) {
    const auto renderer = test::loadedRenderer();
    EffectScene scene(*renderer);
    ASSERT_TRUE(renderer->prepare(scene.device));
    // The prepare above made the renderer's textures; they stay referenced, as the renderer's own.
    scene.beginFrame(1.0f);
    scene.drawGrenades(grenades);
    EXPECT_EQ(draws(*scene.device), 1u);  // one per grenade in flight
    const std::size_t grenadePixels = scene.changed();
    EXPECT_GT(grenadePixels, 20u);
    EXPECT_EQ(scene.leftBehind(), "");
    scene.beginFrame(1.0f);
    scene.drawSpecks(impacts);
    EXPECT_EQ(draws(*scene.device), 1u);  // all specks at once
    EXPECT_GT(scene.changed(), 100u);
    EXPECT_EQ(scene.leftBehind(), "");
    // The game's world in front of them (depth 0 everywhere) hides both.
    scene.beginFrame(0.0f);
    scene.drawGrenades(grenades);
    scene.drawSpecks(impacts);
    EXPECT_EQ(scene.changed(), 0u);
    EXPECT_EQ(scene.leftBehind(), "");
}

TEST(EffectDrawing, AGameWithReversedDepthKeepsItsComparison) {
    const auto renderer = test::loadedRenderer();
    EffectScene scene(*renderer);
    ASSERT_TRUE(renderer->prepare(scene.device));
    // The game renders reversed: far is 0, and it tests with GREATER. Its reversed projection too.
    D3DMATRIX reversed = scene.projection;
    reversed._33 = 1 - reversed._33;
    reversed._43 = -reversed._43;
    scene.projection = reversed;
    ASSERT_EQ(scene.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER), D3D_OK);
    scene.beginFrame(0.0f);
    scene.drawGrenades(grenades);
    scene.drawSpecks(impacts);
    std::size_t greaterEqual = 0;
    for (const sim::SimCall& call : scene.device->callLog())
        greaterEqual +=
            call.method == "SetRenderState" && call.arguments == "D3DRS_ZFUNC, " + std::to_string(D3DCMP_GREATEREQUAL);
    EXPECT_EQ(greaterEqual, 2u);
    EXPECT_GT(scene.changed(), 100u);
    EXPECT_EQ(scene.leftBehind(), "");  // GREATER again afterwards
}

TEST(EffectDrawing, NothingIsDrawnWithoutWhatItNeeds) {
    const auto renderer = test::loadedRenderer();
    {
        // No depth buffer: the effects could not be hidden by the world, so they are not drawn.
        EffectScene scene(*renderer, {.width = 64, .height = 48, .autoDepthStencil = false});
        ASSERT_TRUE(renderer->prepare(scene.device));
        scene.beginFrame(1.0f);
        scene.drawGrenades(grenades);
        scene.drawSpecks(impacts);
        EXPECT_EQ(draws(*scene.device), 0u);
        EXPECT_EQ(scene.leftBehind(), "");
    }
    {
        EffectScene scene(*renderer, {.width = 64, .height = 48});
        scene.device->setCooperativeLevel(D3DERR_DEVICELOST);
        scene.beginFrame(1.0f);
        scene.drawGrenades(grenades);
        scene.drawSpecks(impacts);
        EXPECT_EQ(scene.device->callLog().size(), 2u);  // the two TestCooperativeLevel calls
        scene.device->setCooperativeLevel(D3D_OK);
    }
    for (const char* missing : {"effects/models/W_69A1SHELL.ABC", "weapons/HK69/V_69A1.DTX"}) {
        SCOPED_TRACE(missing);
        test::PackWithout pack({missing});
        const auto partial = test::loadedRenderer(pack.root());
        EffectScene scene(*partial, {.width = 64, .height = 48});
        scene.beginFrame(1.0f);
        scene.drawGrenades(grenades);
        EXPECT_EQ(draws(*scene.device), 0u);
    }
}

TEST(EffectDrawing, EveryFailingCallEndsCleanly) {
    const auto renderer = test::loadedRenderer();
    for (const bool specks : {false, true}) {
        std::size_t calls = 0;
        {
            EffectScene scene(*renderer, {.width = 64, .height = 48});
            ASSERT_TRUE(renderer->prepare(scene.device));
            scene.beginFrame(1.0f);
            const std::size_t start = scene.device->callCount();
            specks ? scene.drawSpecks(impacts) : scene.drawGrenades(grenades);
            calls = scene.device->callCount() - start;
        }
        ASSERT_GT(calls, 10u);
        for (std::size_t n = 1; n <= calls; ++n) {
            SCOPED_TRACE(std::string(specks ? "specks" : "grenades") + ", call " + std::to_string(n));
            EffectScene scene(*renderer, {.width = 64, .height = 48});
            ASSERT_TRUE(renderer->prepare(scene.device));
            scene.beginFrame(1.0f);
            scene.device->failNthCall(n);
            EXPECT_NO_THROW(specks ? scene.drawSpecks(impacts) : scene.drawGrenades(grenades));
            // The restore's own calls aside (the state block's Apply, and the depth reference given
            // up at the end), the game's state is as it was; nothing is left referenced.
            const std::string left = scene.leftBehind();
            bool restoring = false;
            for (const sim::SimCall& call : scene.device->callLog())
                if (FAILED(call.result)) restoring = call.method == "IDirect3DStateBlock9::Apply";
            if (restoring)
                EXPECT_EQ(left.find("referenced afterwards"), std::string::npos) << left;
            else
                EXPECT_EQ(left, "");
            if (HasFailure()) return;
        }
    }
}

TEST(EffectDrawing, RecordsThatAreNotANumberDrawNothingWrong) {
    const auto renderer = test::loadedRenderer();
    EffectScene scene(*renderer);
    ASSERT_TRUE(renderer->prepare(scene.device));
    const std::vector<Hk69Projectile> brokenGrenades{
        {.position = {nan, 0, 0.3f}, .velocity = {1, 0, 0}, .lifeMs = 100},
        {.position = {0, 0, 0.3f}, .velocity = {std::numeric_limits<float>::infinity(), 0, 0}, .lifeMs = 100},
        {.position = {0, 0, 0.3f}, .velocity = {nan, nan, nan}, .lifeMs = 100}};
    const std::vector<SurfaceImpactFx> brokenImpacts{
        {.position = {0, nan, 0.4f}, .normal = {0, 0, -1}, .startMs = now - 10, .active = true},
        {.position = {0, 0, 0.4f}, .normal = {nan, 0, 0}, .startMs = now - 10, .active = true},
        {.position = {0, 0, 0.4f},
         .normal = {0, std::numeric_limits<float>::infinity(), 0},
         .startMs = now - 10,
         .active = true}};
    scene.beginFrame(1.0f);
    EXPECT_NO_THROW(scene.drawGrenades(brokenGrenades));
    EXPECT_NO_THROW(scene.drawSpecks(brokenImpacts));
    EXPECT_EQ(scene.changed(), 0u);  // the one at rest collapses to a point and shows nothing
    EXPECT_EQ(scene.leftBehind(), "");
}

}  // namespace
}  // namespace trevik
