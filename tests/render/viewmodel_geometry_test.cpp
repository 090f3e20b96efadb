// The viewmodel's geometry as draw builds it: which pieces show, the light and tint of each vertex,
// the placement into view space, the P90's hand clamp, and triangles that cannot reach the device
// because a draw input is not a number.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/viewmodel_drawing.h"
#include "render/viewmodel_placement.h"

namespace trevik {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(ViewmodelPieces, ShowFollowsMagazineBeltAndFlags) {
    struct Case {
        const char* name;
        WeaponIndex weapon;
        std::int32_t belt;
        MagazineAnimation magazine;
        bool topBullet;
        bool shown;
    } const cases[] = {
        {"clip0", 0, 0, 0, true, true},
        {"clip0", 0, 0, 1, true, false},
        {"clip1", 0, 0, 1, true, true},
        {"clip1", 14, 0, 0, true, false},
        {"clip2", 7, 30, 0, true, false},  // the MP5K hides its second magazine only for magazine 0
        {"clip2", 7, 30, 1, true, true},
        {"clip2", 0, 30, 0, true, true},
        {"taclight", 8, 0, 0, true, false},
        {"taclight", 0, 0, 0, true, true},
        {"topbullet", 0, 30, 0, false, false},
        {"topbullet", 0, 30, 0, true, true},
        // M240G with 5 cartridges: "bull1".."bull5" gone, "bull6".."bull9" and "bull10" there, box gone.
        {"bull5", 3, 5, 0, true, false},
        {"bull6", 3, 5, 0, true, true},
        {"bull10", 3, 5, 0, true, true},
        {"clip0", 3, 5, 0, true, false},
        // With 12 every belt piece and the box show; the box goes at 11, "bull1" at 9, "bull10" at 0.
        {"bull1", 3, 12, 0, true, true},
        {"clip0", 3, 12, 0, true, true},
        {"clip0", 3, 11, 0, true, false},
        {"bull1", 3, 9, 0, true, false},
        {"bull1", 3, 10, 0, true, true},
        {"bull10", 3, 1, 0, true, true},
        {"bull10", 3, 0, 0, true, false},
        // The rule reads the last character: "bull" alone is shown from -49 up, "bullet10" from 11 up.
        {"bull", 3, -49, 0, true, true},
        {"bullet10", 3, 10, 0, true, false},
        {"bullet10", 3, 11, 0, true, true},
        {"bull1", 0, 0, 0, true, true},  // only the M240G has a belt
        {"Clip0", 0, 0, 1, true, true},  // names compare exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(viewmodelPieceShown(c.name, c.weapon, c.belt, c.magazine, c.topBullet), c.shown)
            << c.name << " weapon " << c.weapon << " belt " << c.belt << " magazine " << c.magazine;
}

// A model of single-bone pieces whose vertices sit at their stored positions under an identity pose.
struct FixtureModel {
    LithTechModel model;
    std::vector<Transform> pose{{{0, 0, 0}, {0, 0, 0, 1}}};

    void addPiece(std::string name, std::uint16_t texture, const std::vector<Vec3>& positions,
                  Vec3 normal = {0, 1, 0}) {
        ModelPiece piece;
        piece.name = std::move(name);
        piece.texture = texture;
        for (const Vec3& p : positions) {
            ModelVertex vertex{};
            vertex.influences[0] = {.bone = 0, .weight = 1, .offset = p, .normal = normal};
            vertex.influenceCount = 1;
            vertex.position = p;
            piece.vertices.push_back(vertex);
        }
        for (std::size_t i = 0; i < positions.size(); ++i)
            piece.corners.push_back({0.25f * static_cast<float>(i), 0.5f, static_cast<std::uint16_t>(i)});
        model.pieces.push_back(std::move(piece));
    }
};

const std::vector<Vec3> triangle{{1, 2, 10}, {2, 2, 10}, {1, 3, 10}};

ViewmodelLists build(const FixtureModel& f, const ViewmodelSettings& settings, const HudValues& hud,
                     const ViewmodelWalk& walk = {}, MagazineAnimation magazine = 0) {
    std::vector<SkinnedVertex> skinned;
    ViewmodelLists lists;
    lists[0].assign(7, ViewmodelVertex{});  // junk that must go
    buildViewmodelLists(f.model, f.pose, settings, hud, magazine, true, walk, skinned, lists);
    return lists;
}

TEST(ViewmodelLists, VerticesAreLitTintedPlacedAndSortedByTexture) {
    FixtureModel f;
    f.addPiece("receiver", 0, triangle);
    f.addPiece("clip0", 0, triangle, {0, -1, 0});
    f.addPiece("hand", 1, triangle, {0, 0.6f, -0.8f});
    const ViewmodelSettings settings{.verticalFov = 56, .offset = {0.5f, -1, 2}, .yawDegrees = 10, .pitchDegrees = -5};
    const ViewmodelWalk walk{.walkOffset = {0, 0.1f, 0}, .rollDegrees = 3, .pitchDegrees = 1, .yawDegrees = -2};
    const ViewmodelLists lists = build(f, settings, {.weaponIndex = 0}, walk);
    ASSERT_EQ(lists[0].size(), 6u);
    ASSERT_EQ(lists[1].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Vec3 q = viewmodelPoint(triangle[i], settings, walk);
        EXPECT_FLOAT_EQ(lists[0][i].x, q.x);
        EXPECT_FLOAT_EQ(lists[0][i].y, q.y);
        EXPECT_FLOAT_EQ(lists[0][i].z, q.z);
        EXPECT_FLOAT_EQ(lists[0][i].u, 0.25f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(lists[0][i].v, 0.5f);
    }
    // Facing up: l = 0.8 x 0.22 + 0.78 -> 243. The M4A1's magazine faces down (l = 0.78 -> 198)
    // and is tinted blue-grey. (0, 0.6, -0.8) gives 0.8 -> 243 on the hands.
    EXPECT_EQ(lists[0][0].diffuse, 0xFFF3F3F3u);
    EXPECT_EQ(lists[0][3].diffuse, 0xFF000000u | (198 * 110 / 255) << 16 | (198 * 127 / 255) << 8 | (198 * 153 / 255));
    EXPECT_EQ(lists[1][0].diffuse, 0xFFF3F3F3u);
    // Only the M4A1 tints its magazine.
    EXPECT_EQ(build(f, settings, {.weaponIndex = 1}, walk)[0][3].diffuse, 0xFFC6C6C6u);
}

TEST(ViewmodelLists, HiddenViewmodelAndSkippedPiecesBuildNothing) {
    FixtureModel f;
    f.addPiece("receiver", 0, triangle);
    f.addPiece("clip1", 0, triangle);
    f.addPiece("empty", 1, {});
    const ViewmodelSettings settings{.verticalFov = 56};
    EXPECT_TRUE(build(f, settings, {.hideViewmodel = 1})[0].empty());
    const ViewmodelLists lists = build(f, settings, {});
    EXPECT_EQ(lists[0].size(), 3u);  // "clip1" waits for magazine 1
    EXPECT_TRUE(lists[1].empty());
    EXPECT_EQ(build(f, settings, {}, {}, 1)[0].size(), 6u);
}

TEST(ViewmodelLists, TheP90sLeftHandIsPulledBelowTheViewWhereItLiesAtTheBack) {
    FixtureModel f;
    // Two corners at the back of the model (stored z <= 15), one in front.
    f.addPiece("bHandL_zTex1", 1, {{1, 2, 10}, {2, 2, 15}, {1, 3, 16}});
    f.addPiece("lHand", 1, {{1, 2, 10}, {2, 2, 15}, {1, 3, 16}});
    const ViewmodelSettings settings{.verticalFov = 60};
    const ViewmodelLists p90 = build(f, settings, {.weaponIndex = 2});
    const float slope = std::tan(60.0f * 3.14159265f / 360.0f) + 0.02f;
    EXPECT_FLOAT_EQ(p90[1][0].y, -slope * p90[1][0].z);
    EXPECT_FLOAT_EQ(p90[1][1].y, -slope * p90[1][1].z);
    EXPECT_FLOAT_EQ(p90[1][2].y, 3.0f);                                     // in front: as placed
    EXPECT_FLOAT_EQ(p90[1][3].y, 2.0f);                                     // another piece: as placed
    EXPECT_FLOAT_EQ(build(f, settings, {.weaponIndex = 1})[1][0].y, 2.0f);  // another weapon: as placed
}

TEST(ViewmodelLists, TrianglesThatDoNotComeOutFiniteAreLeftOut) {
    FixtureModel f;
    f.addPiece("receiver", 0, triangle);
    f.addPiece("stock", 0, triangle);
    f.model.pieces[1].vertices[1].influences[0].offset = {nan, 0, 0};
    const ViewmodelSettings settings{.verticalFov = 56};
    EXPECT_EQ(build(f, settings, {})[0].size(), 3u);  // the receiver stays
    struct Case {
        const char* what;
        ViewmodelSettings settings;
        ViewmodelWalk walk;
    } const cases[] = {
        {"walk offset", settings, {.walkOffset = {0, nan, 0}}},
        {"walk roll", settings, {.rollDegrees = std::numeric_limits<float>::infinity()}},
        {"settings yaw", {.verticalFov = 56, .yawDegrees = nan}, {}},
        {"settings offset", {.verticalFov = 56, .offset = {0, 0, -std::numeric_limits<float>::infinity()}}, {}},
    };
    for (const Case& c : cases) EXPECT_TRUE(build(f, c.settings, {}, c.walk)[0].empty()) << c.what;
    // A pose that is not a number anywhere leaves nothing to draw.
    f.pose[0].translation = {0, nan, 0};
    EXPECT_TRUE(build(f, settings, {})[0].empty());
}

}  // namespace
}  // namespace trevik
