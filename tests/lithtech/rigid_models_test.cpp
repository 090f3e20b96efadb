/*
 * Models are described as plain data, turned into ABC bytes in memory and given to the two
 * readers, whose vertex lists or error text are then compared with hand-computed values. Refusal
 * tests start from a valid description and change one thing, so the expected message can be tied
 * to that change. The rigid reader flattens one piece to position, unit normal and UV, while the
 * muzzle reader accepts several pieces and sorts triangles into a main and a side list. A few
 * tests go through a temporary folder to cover the file-based entry points.
 */
#include "lithtech/rigid_models.h"

#include <gtest/gtest.h>

#include <functional>

#include "lithtech_fixtures.h"
#include "support/abc_writer.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

using namespace test;
using Bytes = std::vector<std::uint8_t>;

// The normals have lengths 2, 3 and 0 on purpose: the first two show that the reader scales to
// unit length, and the third that a zero normal stays zero instead of becoming NaN.
std::vector<AbcRigidCorner> triangle(Vec3 offset, float u0, float u1, float u2, float v0 = 0, float v1 = 0.5f,
                                     float v2 = 1) {
    return {{offset + Vec3{0, 0, 0}, {0, 0, 2}, u0, v0},
            {offset + Vec3{1, 0, 0}, {0, 3, 0}, u1, v1},
            {offset + Vec3{0, 1, 0}, {0, 0, 0}, u2, v2}};
}

TEST(RigidModel, FlattensItsTrianglesWithUnitNormals) {
    AbcModel description = rigidModel(triangle({1, 2, 3}, 0.25f, 0.5f, 0.75f));
    // The single joint's bind frame and the influence weight are taken out again.
    description.nodes[0].matrix = {0, -1, 0, 4, 1, 0, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1};
    for (AbcVertex& vertex : description.pieces[0].vertices) vertex.influences[0].weight = 0.5f;
    // Bytes after the only piece are ignored.
    std::vector<AbcSection> sections = abcSections(description);
    sectionNamed(sections, "Pieces").data.push_back(1);
    const std::vector<RigidVertex> vertices = readRigidModelFromMemory(sectionChain(sections));
    ASSERT_EQ(vertices.size(), 3u);
    // Undoing the joint's quarter turn takes the normal (0, 3, 0) to (3, 0, 0), which is scaled to
    // (1, 0, 0). The positions come back as given, so neither the frame's translation (4, 5, 6)
    // nor the weight 0.5 may show in them.
    const RigidVertex expected[] = {
        {{1, 2, 3}, {0, 0, 1}, 0.25f, 0},
        {{2, 2, 3}, {1, 0, 0}, 0.5f, 0.5f},  // (0, 3, 0) in the quarter-turned frame, unit length
        {{1, 3, 3}, {0, 0, 0}, 0.75f, 1},
    };
    // Normals are rotated and normalised, so they get a tolerance; UVs are passed through
    // unchanged and must match exactly.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].position.x, expected[i].position.x);
        EXPECT_FLOAT_EQ(vertices[i].position.y, expected[i].position.y);
        EXPECT_FLOAT_EQ(vertices[i].position.z, expected[i].position.z);
        EXPECT_NEAR(vertices[i].normal.x, expected[i].normal.x, 1e-6f);
        EXPECT_NEAR(vertices[i].normal.y, expected[i].normal.y, 1e-6f);
        EXPECT_NEAR(vertices[i].normal.z, expected[i].normal.z, 1e-6f);
        EXPECT_EQ(vertices[i].u, expected[i].u);
        EXPECT_EQ(vertices[i].v, expected[i].v);
    }
    // Corners may share vertices: every corner becomes its own output vertex.
    AbcModel shared = rigidModel(triangle({0, 0, 0}, 0, 0, 0));
    // A corner is u, v and a vertex index. The second triangle names vertices 2, 1, 0, so output 3
    // is vertex 2 with y = 1, and output 5 carries the last corner's u of 0.5.
    shared.pieces[0].corners.push_back({0.1f, 0.2f, 2});
    shared.pieces[0].corners.push_back({0.3f, 0.4f, 1});
    shared.pieces[0].corners.push_back({0.5f, 0.6f, 0});
    const std::vector<RigidVertex> six = readRigidModelFromMemory(abcImage(shared));
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[3].position.y, 1);
    EXPECT_EQ(six[5].u, 0.5f);

    // These two names give an empty list rather than an error, so a caller has to accept a result
    // with no vertices.
    EXPECT_TRUE(readRigidModelFromMemory(abcImage(rigidModel(triangle({0, 0, 0}, 0, 0, 0), "laser"))).empty());
    EXPECT_TRUE(readRigidModelFromMemory(abcImage(rigidModel(triangle({0, 0, 0}, 0, 0, 0), "silencer"))).empty());
}

// One refusal case: `change` spoils a valid description, `expected` is the complete error text,
// and `what` is printed when the comparison fails.
struct Broken {
    const char* what;
    std::function<void(AbcModel&)> change;
    const char* expected;
};

TEST(RigidModel, Refuses) {
    const Broken cases[] = {
        {"version 106", [](AbcModel& m) { m.version = 106; }, "Expected a LithTech ABC version 108 projectile"},
        {"two joints", [](AbcModel& m) { m.boneCount = 2; }, "Expected a single-joint projectile"},
        {"no joint", [](AbcModel& m) { m.boneCount = 0; }, "Expected a single-joint projectile"},
        {"two pieces", [](AbcModel& m) { m.pieces.push_back(m.pieces[0]); }, "Invalid LithTech mesh count"},
        {"no pieces", [](AbcModel& m) { m.pieces.clear(); }, "Invalid LithTech mesh count"},
        {"a node after the joint",
         [](AbcModel& m) {
             m.nodes.push_back({.name = "x"});
             // The count is held at 1 while two nodes are present, so the reader stops after the
             // first joint and finds the second one's bytes left over.
             m.boneCount = 1;
         },
         "Unexpected trailing skeleton data"},
        {"16 bytes after the texture index", [](AbcModel& m) { m.pieces[0].textureGap = 16; },
         "Truncated LithTech model section"},
    };
    for (const Broken& c : cases) {
        // The description is built anew for each case; otherwise the changes would pile up and a
        // later case could fail for an earlier reason.
        AbcModel description = rigidModel(triangle({0, 0, 0}, 0, 0, 0));
        c.change(description);
        EXPECT_EQ(errorOf([&] { readRigidModelFromMemory(abcImage(description)); }), c.expected) << c.what;
    }
}

TEST(RigidModel, FromAFileOfAtMost256KiB) {
    TempDir dir;
    writeAbc(dir / "V_SHOT.ABC", rigidModel(triangle({0, 0, 0}, 0, 0, 0)));
    EXPECT_EQ(readRigidModel(dir / "V_SHOT.ABC").size(), 3u);
    Bytes large = abcImage(rigidModel(triangle({0, 0, 0}, 0, 0, 0)));
    // 0x40001 is 262145, one byte more than 256 KiB (262144). The model at the front is still
    // valid, so only the size can cause the refusal.
    large.resize(0x40001);
    writeAbcImage(dir / "big" / "W_69A1SHELL.ABC", large);
    EXPECT_EQ(errorOf([&] { readRigidModel(dir / "big" / "W_69A1SHELL.ABC"); }),
              "Could not open asset or asset size is invalid: W_69A1SHELL.ABC");
}

// A triangle is classified as a whole by its three u values: all high goes to the side list, all
// low is remapped as the left image, and everything else uses the middle image.
TEST(MuzzleMesh, SplitsAndRemapsTriangles) {
    std::vector<AbcRigidCorner> corners;
    struct Case {
        float u[3];
        // Tells which output list the triangle is expected in; it also selects the running index
        // used in the checks below.
        bool side;
        float remappedU[3];
        float remappedV[3];
    } const cases[] = {
        // The left image, also stretched vertically: u / 0.474, (v + 0.432) / 1.864.
        {{0.1f, 0.2f, 0.3f}, false, {0.2110f, 0.4219f, 0.6329f}, {0.2318f, 0.5000f, 0.7682f}},
        // The right image: (u - 1.74) / 0.26, v unchanged, clamped.
        {{1.8f, 1.9f, 2.0f}, true, {0.2308f, 0.6154f, 1.0f}, {0, 0.5f, 1}},
        // Straddling: the middle image, (u - 1.0) / 0.72, here all clamped to 0.
        {{0.5f, 0.7f, 1.0f}, false, {0, 0, 0}, {0, 0.5f, 1}},
        {{1.0f, 1.36f, 1.72f}, false, {0, 0.5f, 1}, {0, 0.5f, 1}},
        // u 1.73 counts as high; 0.65 as not low.
        {{1.73f, 1.73f, 1.73f}, true, {0, 0, 0}, {0, 0.5f, 1}},
        {{0.65f, 0.1f, 0.1f}, false, {0, 0, 0}, {0, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<AbcRigidCorner> t = triangle({0, 0, 0}, c.u[0], c.u[1], c.u[2]);
        corners.insert(corners.end(), t.begin(), t.end());
    }
    // All six triangles go into one model in case order. Four belong to main and two to side,
    // which gives the 12 and 6 vertices asserted below.
    const Bytes file = abcImage(flashModel(corners));
    const MuzzleMesh remapped = readMuzzleMeshFromMemory(file, false);
    // With true the UVs stay as stored, but the split into main and side is the same as with
    // false, so both results can be walked with the same indices.
    const MuzzleMesh kept = readMuzzleMeshFromMemory(file, true);
    ASSERT_EQ(remapped.main.size(), 12u);
    ASSERT_EQ(remapped.side.size(), 6u);
    ASSERT_EQ(kept.main.size(), 12u);
    ASSERT_EQ(kept.side.size(), 6u);
    // Both lists keep file order, so one running index per list is enough to find each case's
    // three vertices.
    std::size_t mainAt = 0;
    std::size_t sideAt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u[0]);
        // This must be a reference: the inner loop advances the chosen index, and the next case
        // for that list continues from there.
        std::size_t& at = c.side ? sideAt : mainAt;
        const std::vector<MuzzleVertex>& list = c.side ? remapped.side : remapped.main;
        const std::vector<MuzzleVertex>& original = c.side ? kept.side : kept.main;
        // These are the default v values of triangle(), which the kept mesh has to return
        // unchanged.
        const float v[3] = {0, 0.5f, 1};
        for (int k = 0; k < 3; ++k, ++at) {
            EXPECT_NEAR(list[at].u, c.remappedU[k], 1e-4f);
            EXPECT_NEAR(list[at].v, c.remappedV[k], 1e-4f);
            EXPECT_EQ(original[at].u, c.u[k]);
            EXPECT_EQ(original[at].v, v[k]);
            EXPECT_EQ(list[at].position.x, k == 1 ? 1.0f : 0.0f);
            EXPECT_EQ(list[at].position.y, k == 2 ? 1.0f : 0.0f);
        }
    }
}

TEST(MuzzleMesh, SeveralPiecesAndRefusals) {
    AbcModel description = flashModel(triangle({0, 0, 0}, 0.1f, 0.1f, 0.1f));
    description.pieces.push_back(description.pieces[0]);
    description.pieces.push_back(description.pieces[0]);
    description.pieces[1].name = "scope0";
    // Three pieces of three corners give only 6 vertices because the one named "scope0" is left
    // out.
    EXPECT_EQ(readMuzzleMeshFromMemory(abcImage(description), false).main.size(), 6u);

    const Broken cases[] = {
        {"version 108", [](AbcModel& m) { m.version = 108; }, "Expected a LithTech ABC version 106 muzzle flash"},
        {"two joints", [](AbcModel& m) { m.boneCount = 2; }, "Expected a single-joint muzzle flash model"},
        {"65 pieces", [](AbcModel& m) { m.pieceCount = 65; }, "Invalid LithTech mesh count"},
        // A version 108 piece layout: the reader takes the gap's last zeros for an empty name and
        // the name's bytes for a triangle count.
        {"20 bytes after the texture index", [](AbcModel& m) { m.pieces[0].textureGap = 20; },
         "Unsupported LithTech mesh"},
    };
    for (const Broken& c : cases) {
        AbcModel broken = flashModel(triangle({0, 0, 0}, 0, 0, 0));
        c.change(broken);
        EXPECT_EQ(errorOf([&] { readMuzzleMeshFromMemory(abcImage(broken), false); }), c.expected) << c.what;
    }
    std::vector<AbcSection> sections = abcSections(flashModel(triangle({0, 0, 0}, 0, 0, 0)));
    // One extra byte is an error here, whereas the rigid reader ignores bytes after its only
    // piece.
    sectionNamed(sections, "Pieces").data.push_back(0);
    EXPECT_EQ(errorOf([&] { readMuzzleMeshFromMemory(sectionChain(sections), true); }),
              "Unexpected trailing mesh data");
    // The chain is built again after the removal, so its offsets fit the remaining sections and
    // the failure comes from the absent section, not from a broken link.
    sections.erase(sections.begin() + 1);
    EXPECT_EQ(errorOf([&] { readMuzzleMeshFromMemory(sectionChain(sections), true); }),
              "Required LithTech section is missing");

    TempDir dir;
    writeAbc(dir / "flash.abc", flashModel(triangle({0, 0, 0}, 0, 0, 0)));
    EXPECT_EQ(readMuzzleMesh(dir / "flash.abc", false).main.size(), 3u);
    // A missing file gives the same message as one of unacceptable size, and the message carries
    // the file name without its folder.
    EXPECT_EQ(errorOf([&] { readMuzzleMesh(dir / "none.abc", true); }),
              "Could not open asset or asset size is invalid: none.abc");
}

}  // namespace
}  // namespace trevik
