// The placement of model points in the viewmodel's view space, as the viewmodel, the muzzle flash
// and the casing ejection point share it.

#include <gtest/gtest.h>

#include "render/viewmodel_placement.h"

namespace trevik {
namespace {

TEST(ViewmodelPlacement, TurnsAboutThePivotThenShifts) {
    // A point one unit right of the pivot and one unit in front of it.
    const Vec3 point{3.172f, 0.35f, 6.25f};
    struct Case {
        const char* what;
        ViewmodelSettings settings;
        ViewmodelWalk walk;
        Vec3 expected;
    } const cases[] = {
        {"no turn: offsets only", {.offset = {1, 2, 3}}, {.walkOffset = {0.5f, -1, 0}}, {4.672f, 1.35f, 9.25f}},
        // Yaw 90 (settings 60 + walk 30) turns +x (right) into -z and +z into +x.
        {"yaw", {.yawDegrees = 60}, {.yawDegrees = 30}, {3.172f, 0.35f, 4.25f}},
        // Pitch 90 turns +z (forward) into -y: the muzzle drops.
        {"pitch", {.pitchDegrees = 90}, {}, {3.172f, -0.65f, 5.25f}},
        // Roll 90 turns +x into +y.
        {"roll", {}, {.rollDegrees = 90}, {2.172f, 1.35f, 6.25f}},
        // Relative to the pivot (1, 0, 1): yaw gives (1, 0, -1), pitch (1, 1, 0), roll (-1, 1, 0).
        {"yaw then pitch then roll", {.yawDegrees = 90, .pitchDegrees = 90}, {.rollDegrees = 90},
         {1.172f, 1.35f, 5.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 q = viewmodelPoint(point, c.settings, c.walk);
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f);
    }
}

}  // namespace
}  // namespace trevik
