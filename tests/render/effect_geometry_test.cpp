// World-effect geometry: the speck layout on floors and walls, the discs an impact shows at each
// age, the grenade's frame along its flight, and records that are not a number left out.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/effect_drawing.h"

namespace trevik {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(SurfaceSpecks, LayoutSpansTheSurfaceAndLiftsTheCentre) {
    struct Case {
        Vec3 normal, tangent, bitangent;
    } const cases[] = {
        {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},              // a floor: auxiliary axis x
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},               // a wall facing +x: auxiliary axis z
        {{0.6f, 0, 0.8f}, {0, 1, 0}, {-0.8f, 0, 0.6f}},  // |z| 0.8: still z
    };
    for (const Case& c : cases) {
        const SpeckLayout layout = surfaceSpeckLayout({.position = {1, 2, 3}, .normal = c.normal});
        expectNear(layout.tangent, c.tangent);
        expectNear(layout.bitangent, c.bitangent);
        expectNear(layout.centre, Vec3{1, 2, 3} + c.normal * 0.012f);
        EXPECT_FLOAT_EQ(layout.size, 0.018f);
    }
    // |z| of exactly 0.85 keeps the z axis.
    const SpeckLayout edge = surfaceSpeckLayout({.normal = {0.52678f, 0, 0.85f}});
    EXPECT_NEAR(edge.tangent.y, 1.0f, 1e-5f);
}

TEST(SurfaceSpecks, AnImpactShowsItsMarkAndFlashByAge) {
    const std::uint64_t now = 100000;
    const auto specks = [&](SurfaceImpactFx impact) {
        std::vector<SpeckVertex> list(3);
        buildSurfaceSpecks(std::span(&impact, 1), now, list);
        return list;
    };
    const SurfaceImpactFx floor{.position = {0, 0, 0}, .normal = {0, 0, 1}, .startMs = now - 100, .active = true};
    std::vector<SpeckVertex> young = specks(floor);
    ASSERT_EQ(young.size(), 72u);              // mark and flash, 12 triangles each
    EXPECT_EQ(young[0].diffuse, 0xD725211Du);  // full mark alpha 215
    EXPECT_EQ(young[1].diffuse, 0x003B362Fu);
    EXPECT_EQ(young[36].diffuse >> 24, static_cast<std::uint32_t>((1 - 100.0f / 280.0f) * 145));
    EXPECT_FLOAT_EQ(young[36].z, 0.02f);  // lifted a further 0.008 over the mark
    // The mark's rim: radius 0.018 x 1.25 along the tangent (0, -1, 0).
    EXPECT_NEAR(young[1].y, -0.0225f, 1e-6f);

    SurfaceImpactFx old = floor;
    old.startMs = now - 3575;
    const std::vector<SpeckVertex> fading = specks(old);
    ASSERT_EQ(fading.size(), 36u);
    EXPECT_EQ(fading[0].diffuse >> 24, 107u);

    for (const std::uint64_t start : {now - 4000, now + 1}) {
        SurfaceImpactFx gone = floor;
        gone.startMs = start;
        EXPECT_TRUE(specks(gone).empty()) << start;
    }
    SurfaceImpactFx inactive = floor;
    inactive.active = false;
    EXPECT_TRUE(specks(inactive).empty());
    for (const SurfaceImpactFx broken :
         {SurfaceImpactFx{.position = {nan, 0, 0}, .normal = {0, 0, 1}, .startMs = now, .active = true},
          SurfaceImpactFx{.normal = {0, std::numeric_limits<float>::infinity(), 0}, .startMs = now, .active = true}})
        EXPECT_TRUE(specks(broken).empty());
}

TEST(Hk69Grenades, TheModelFollowsTheFlightScaledAndLit) {
    const std::vector<RigidVertex> model{
        {{1, 0, 0}, {0, 0, 1}, 0.1f, 0.2f}, {{0, 1, 0}, {1, 0, 0}, 0.3f, 0.4f}, {{0, 0, 1}, {0, 0, 0}, 0.5f, 0.6f}};
    std::vector<ViewmodelVertex> out;
    // Flying along +x: the model's z along +x, its x to the right of the flight (-y), its y up.
    ASSERT_TRUE(buildHk69Grenade({.position = {10, 20, 5}, .velocity = {52, 0, 0}, .lifeMs = 100}, model, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[0].y, 20 - 0.032f);
    EXPECT_FLOAT_EQ(out[1].z, 5 + 0.032f);
    EXPECT_FLOAT_EQ(out[2].x, 10 + 0.032f);
    EXPECT_FLOAT_EQ(out[0].u, 0.1f);
    // The model's normal z points along the flight (+x): dot -0.36 -> 150; the normal x (-y): 0.38 -> 189.
    EXPECT_EQ(out[0].diffuse, 0xFF969696u);
    EXPECT_EQ(out[1].diffuse, 0xFF000000u + 189u * 0x010101u);
    EXPECT_EQ(out[2].diffuse, 0xFF969696u);

    // Straight up: the side axis is x.
    ASSERT_TRUE(buildHk69Grenade({.position = {0, 0, 0}, .velocity = {0, 0, 5}, .lifeMs = 1}, model, out));
    EXPECT_FLOAT_EQ(out[0].x, 0.032f);
    EXPECT_FLOAT_EQ(out[2].z, 0.032f);
    // At rest every vertex collapses onto the position: drawn, but nothing shows.
    ASSERT_TRUE(buildHk69Grenade({.position = {1, 2, 3}, .velocity = {0, 0, 0}, .lifeMs = 1}, model, out));
    EXPECT_FLOAT_EQ(out[2].x, 1.0f);
    EXPECT_FLOAT_EQ(out[2].z, 3.0f);
    // A free record, and records that are not a number, give nothing.
    EXPECT_FALSE(buildHk69Grenade({.velocity = {1, 0, 0}, .lifeMs = 0}, model, out));
    EXPECT_FALSE(buildHk69Grenade({.position = {nan, 0, 0}, .velocity = {1, 0, 0}, .lifeMs = 5}, model, out));
    EXPECT_FALSE(buildHk69Grenade(
        {.position = {0, 0, 0}, .velocity = {std::numeric_limits<float>::infinity(), 0, 0}, .lifeMs = 5}, model, out));
    EXPECT_TRUE(out.empty());
    // A velocity that is not a number has no direction: collapsed like one at rest.
    EXPECT_TRUE(buildHk69Grenade({.position = {1, 2, 3}, .velocity = {nan, 0, 0}, .lifeMs = 5}, model, out));
}

}  // namespace
}  // namespace trevik
