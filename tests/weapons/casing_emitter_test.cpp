// Ejected casings: their slots, their world path and their poses in the view.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "weapons/casing_emitter.h"

namespace trevik {
namespace {

// Eye at (10, 20, 5) looking along world +y, level: right is +x, up is +z.
constexpr CasingCamera level{{10.0f, 20.0f, 5.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
constexpr Vec3 ejectionPoint{3.0f, -2.0f, 12.0f};  // model units: right, below and in front of the eye

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(CasingEmitter, ThrowsFromTheEjectionPointWithSpeedAndSpinFromTheSeed) {
    struct Case {
        std::uint32_t seed;
        bool downward;
        Vec3 speedAlongCamera;  // model units per second: right, up, forward
        float spin;
    };
    const Case cases[] = {
        {0, false, {9.2f, 6.0f, -1.8f}, 0.0f},
        {14, false, {9.2f, 6.0f, -1.8f}, 4.5f},  // 14 mod 7 = 0, 14 mod 9 = 5
        {8, false, {9.2f + 0.24f, 6.0f + 0.3f, -1.8f}, 7.2f},
        {3, true, {0.36f, -5.2f - 0.36f, -0.9f}, 2.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        CasingEmitter emitter;
        emitter.emit(level, ejectionPoint, 1000, c.seed, c.downward);
        const EjectedCasing& casing = emitter.slots[0];
        expectNear(casing.position, {10.0f + 3.0f * 0.065f, 20.0f + 12.0f * 0.065f, 5.0f - 2.0f * 0.065f});
        // Right is world x, forward world y, up world z.
        expectNear(casing.velocity, Vec3{c.speedAlongCamera.x, c.speedAlongCamera.z, c.speedAlongCamera.y} * 0.065f);
        EXPECT_EQ(casing.startMs, 1000u);
        EXPECT_NEAR(casing.spin, c.spin, 1e-5f);
        EXPECT_EQ(emitter.nextSlot, 1u);
    }
}

TEST(CasingEmitter, LivesFromAgeZeroTo709Milliseconds) {
    CasingEmitter emitter;
    emitter.emit(level, ejectionPoint, 1000, 0, false);
    std::vector<CasingPose> out(5);  // stale content must go
    emitter.poses(level, 999, out);
    EXPECT_TRUE(out.empty());
    emitter.poses(level, 1000, out);
    ASSERT_EQ(out.size(), 1u);
    expectNear(out[0].position, ejectionPoint);
    // At spin 0 and age 0: a1 = 0, a2 = 0.5, so the long axis is (cos 0.5, 0, sin 0.5) in the
    // world, that is right cos 0.5, up sin 0.5, forward 0 in the view.
    expectNear(out[0].axisX, {std::cos(0.5f), std::sin(0.5f), 0.0f});
    expectNear(out[0].axisY, {0.0f, 0.0f, 1.0f});
    emitter.poses(level, 1709, out);
    ASSERT_EQ(out.size(), 1u);
    const float t = 0.709f;  // the last pose follows the ballistic path exactly
    const Vec3 world = emitter.slots[0].position + emitter.slots[0].velocity * t + Vec3{0, 0, -1.18f * t * t};
    const Vec3 fromEye = (world - level.position) * 15.384616f;
    expectNear(out[0].position, {fromEye.x, fromEye.z, fromEye.y}, 1e-3f);  // right, up, forward
    emitter.poses(level, 1710, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(emitter.slots[0].startMs, 1000u);  // spent, not erased
}

TEST(CasingEmitter, TheThirteenthCasingReplacesTheFirst) {
    CasingEmitter emitter;
    for (std::uint32_t shot = 0; shot < 13; ++shot) emitter.emit(level, ejectionPoint, 1000 + shot * 10, shot, false);
    EXPECT_EQ(emitter.slots[0].startMs, 1120u);
    EXPECT_EQ(emitter.slots[1].startMs, 1010u);
    EXPECT_EQ(emitter.nextSlot, 1u);
    std::vector<CasingPose> out;
    emitter.poses(level, 1130, out);
    EXPECT_EQ(out.size(), 12u);
}

TEST(CasingEmitter, OnlyCasingsWithinTheViewDepthArePosedAndTheyComeBack) {
    CasingEmitter emitter;
    emitter.emit(level, ejectionPoint, 1000, 0, false);
    // The player turns round: the casing is behind the eye, then in front again.
    const CasingCamera turned{level.position, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}};
    std::vector<CasingPose> out;
    emitter.poses(turned, 1100, out);
    EXPECT_TRUE(out.empty());
    emitter.poses(level, 1100, out);
    EXPECT_EQ(out.size(), 1u);
    // Depth limits: a casing 0.4 model units or less in front of the eye, or 76 or more, is out
    // (76 itself is not representable after the world round trip; just past it is).
    struct Case {
        float depth;
        bool posed;
    };
    for (const Case c : {Case{0.4f, false}, Case{0.45f, true}, Case{75.9f, true}, Case{76.05f, false}}) {
        SCOPED_TRACE(c.depth);
        CasingEmitter one;
        one.emit(level, {0.0f, 0.0f, c.depth}, 1000, 0, false);
        one.poses(level, 1000, out);
        EXPECT_EQ(out.size(), c.posed ? 1u : 0u);
    }
}

TEST(CasingEmitter, FallsAlongWorldDownWhateverThePitch) {
    // Looking straight down: forward is world -z, so the fall deepens the casing in the view.
    const CasingCamera down{{0.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    CasingEmitter emitter;
    emitter.emit(down, {0.0f, 0.0f, 10.0f}, 1000, 0, false);
    emitter.slots[0].velocity = {0.0f, 0.0f, 0.0f};  // the fall alone
    std::vector<CasingPose> out;
    emitter.poses(down, 1500, out);
    ASSERT_EQ(out.size(), 1u);
    expectNear(out[0].position, {0.0f, 0.0f, 10.0f + 1.18f * 0.25f * 15.384616f}, 1e-3f);
}

}  // namespace
}  // namespace trevik
