// Casing geometry: the procedural cartridge's vertex count, placement, light and mapping, the
// shotgun shell's transform and clamped mapping, and casings that are not a number left out.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/casing_drawing.h"

namespace trevik {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

const CasingPose upright{.position = {0, 0, 10}, .axisX = {1, 0, 0}, .axisY = {0, 1, 0}, .axisZ = {0, 0, 1}};

std::uint32_t grey(D3DCOLOR colour) { return colour & 0xFF; }

TEST(CartridgeCasings, EveryPoseIs288VerticesFromItsProfile) {
    std::vector<ViewmodelVertex> out(5);
    buildCartridgeCasings({upright}, out);
    ASSERT_EQ(out.size(), 288u);
    buildCartridgeCasings({upright, upright, upright}, out);
    EXPECT_EQ(out.size(), 864u);
    buildCartridgeCasings({}, out);
    EXPECT_TRUE(out.empty());

    buildCartridgeCasings({upright}, out);
    // Segment 1: ring pairs 0..4 (30 vertices), the head triangle, the mouth triangle.
    const ViewmodelVertex& headCentre = out[30];
    EXPECT_FLOAT_EQ(headCentre.x, -0.158f);
    EXPECT_FLOAT_EQ(headCentre.y, 0.0f);
    EXPECT_FLOAT_EQ(headCentre.z, 10.0f);
    EXPECT_EQ(headCentre.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(out[33].diffuse, 0xFF302514u);  // the open mouth
    EXPECT_FLOAT_EQ(out[33].x, 0.158f);
    EXPECT_EQ(out[31].diffuse, 0xFFE0E0E0u);  // head rim, unlit
    EXPECT_EQ(out[34].diffuse, 0xFF4D412Au);  // mouth rim: k = b first
    // Ring pair 3 of segment 1 starts with ring 3 at k = 0 (vertex A of its first triangle).
    const ViewmodelVertex& a = out[18];
    EXPECT_FLOAT_EQ(a.x, 0.06f);
    EXPECT_FLOAT_EQ(a.y, 0.034f);
    EXPECT_FLOAT_EQ(a.z, 10.0f);
    EXPECT_FLOAT_EQ(a.u, 65.0f / 128.0f);
    EXPECT_FLOAT_EQ(a.v, 37.0f / 128.0f);
    EXPECT_EQ(a.diffuse, 0xFF000000u + 232u * 0x010101u);  // trunc(0.7 x 75 + 180)
}

TEST(CartridgeCasings, SideLightRunsFrom180To245AndCapsCircleTheirTexel) {
    // A radial direction along y points half up the light (0.7): 232. Facing away: the floor 180.
    // Straight into the unnormalised light (length 0.879): 180 + 75 x 0.879 = 245.
    const CasingPose facingLight{
        .position = {}, .axisX = {1, 0, 0}, .axisY = Vec3{-0.4f, 0.7f, -0.35f} * (1.0f / 0.87892f), .axisZ = {0, 0, 1}};
    EXPECT_EQ(grey(cartridgeSideVertex(facingLight, cartridgeProfile[3], 0).diffuse), 245u);
    EXPECT_EQ(grey(cartridgeSideVertex(facingLight, cartridgeProfile[3], 4).diffuse), 180u);
    EXPECT_FLOAT_EQ(cartridgeSideVertex(upright, cartridgeProfile[0], 8).u, 126.0f / 128.0f);
    const ViewmodelVertex cap = cartridgeCapVertex(upright, cartridgeProfile[5], 2, true);
    EXPECT_NEAR(cap.u, 16.0f / 128.0f, 1e-6f);  // cos 90 deg = 0
    EXPECT_NEAR(cap.v, 126.0f / 128.0f, 1e-6f);
    EXPECT_NEAR(cap.z, 10.023f, 1e-6f);  // the mouth ring's radius along axisZ
}

TEST(ShotgunShells, ModelIsScaledOntoThePoseWithClampedMappingAndNormalisedLight) {
    const std::vector<RigidVertex> shell{
        {{1, 0, 0}, {0, 2, 0}, 1.2f, -0.1f}, {{0, 1, 0}, {0, 0, 0}, 0.5f, 0.5f}, {{0, 0, 1}, {0, -1, 0}, 0.0f, 1.0f}};
    const CasingPose turned{.position = {1, 2, 3}, .axisX = {0, 1, 0}, .axisY = {-1, 0, 0}, .axisZ = {0, 0, 1}};
    std::vector<ViewmodelVertex> out;
    buildShotgunShells({turned, upright}, shell, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_FLOAT_EQ(out[0].x, 1.0f);
    EXPECT_FLOAT_EQ(out[0].y, 2.105f);
    EXPECT_FLOAT_EQ(out[0].z, 3.0f);
    EXPECT_FLOAT_EQ(out[0].u, 1.0f);
    EXPECT_FLOAT_EQ(out[0].v, 0.0f);
    // Model normal (0, 2, 0) becomes -x after the turn and is normalised: dot with the light 0.4.
    EXPECT_EQ(grey(out[0].diffuse), 210u);
    EXPECT_EQ(grey(out[1].diffuse), 180u);  // a zero normal: the floor
    EXPECT_FLOAT_EQ(out[5].z, 10.105f);
}

TEST(Casings, APoseThatIsNotANumberIsLeftOutAndTheOthersStay) {
    const CasingPose broken[] = {
        {.position = {nan, 0, 10}, .axisX = {1, 0, 0}, .axisY = {0, 1, 0}, .axisZ = {0, 0, 1}},
        {.position = {0, 0, 10},
         .axisX = {1, 0, 0},
         .axisY = {0, std::numeric_limits<float>::infinity(), 0},
         .axisZ = {0, 0, 1}},
        {.position = {0, 0, 10}, .axisX = {1, 0, 0}, .axisY = {0, 1, 0}, .axisZ = {0, 0, nan}},
    };
    const std::vector<RigidVertex> shell{
        {{1, 0, 0}, {0, 1, 0}, 0, 0}, {{0, 1, 0}, {0, 1, 0}, 0, 0}, {{0, 0, 1}, {0, 1, 0}, 0, 0}};
    for (const CasingPose& pose : broken) {
        std::vector<ViewmodelVertex> out;
        buildCartridgeCasings({upright, pose, upright}, out);
        EXPECT_EQ(out.size(), 2 * 288u);
        buildShotgunShells({pose, upright}, shell, out);
        EXPECT_EQ(out.size(), 3u);
    }
}

}  // namespace
}  // namespace trevik
