/*
 * Checks how a pose, a list of one transform per node, is applied to vertices, sockets and hands.
 * Skinning can run from the per-vertex influence records or from a block layout made by
 * prepareSkinning, and both must give identical bits, with the records used whenever the layout
 * does not fit the vertices. Sockets combine a bone's transform with a local one, and hand fitting
 * edits a finished pose in place. Expected values are worked out by hand or with separate
 * formulas, so they do not depend on the code under test.
 */
#include "lithtech/skinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "lithtech/model.h"
#include "lithtech/vector_path.h"
#include "lithtech_fixtures.h"
#include "support/abc_writer.h"

namespace trevik {
namespace {

using namespace test;

// A tolerance of 0 demands equal values, which the tests use for joints that must not move. A NaN
// in the actual vector fails at any tolerance, because its difference compares false.
void expectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

VertexInfluence influence(std::uint32_t bone, float weight, Vec3 offset, Vec3 normal) {
    return {bone, weight, offset, normal};
}

ModelVertex vertexOf(std::initializer_list<VertexInfluence> influences) {
    // The braces zero the vertex, so influenceCount starts at 0 and serves as the append position.
    // The list has to fit the fixed influence array.
    ModelVertex vertex{};
    for (const VertexInfluence& i : influences) vertex.influences[vertex.influenceCount++] = i;
    return vertex;
}

TEST(Skinning, VerticesFollowTheirBones) {
    const Quat quarterZ = axisAngle({0, 0, 1}, pi / 2);
    // Bone 0 sits at x = 10 and is turned a quarter about z, so it takes x to y; bone 1 only
    // shifts by 5 along z.
    const std::vector<Transform> pose{{{10, 0, 0}, quarterZ}, {{0, 0, 5}, identity}};
    ModelPiece piece;
    struct Case {
        const char* what;
        ModelVertex vertex;
        SkinnedVertex expected;
    } const cases[] = {
        {"one bone", vertexOf({influence(0, 1, {1, 0, 0}, {1, 0, 0})}), {{10, 1, 0}, {0, 1, 0}}},
        {"normal renormalised", vertexOf({influence(0, 0.5f, {0, 0, 0}, {0, 0, 0.5f})}), {{5, 0, 0}, {0, 0, 1}}},
        // Offsets are used as stored (already weighted); translations are weighted here.
        {"two bones",
         vertexOf({influence(0, 0.5f, {1, 0, 0}, {0.5f, 0, 0}), influence(1, 0.5f, {0, 0, 1}, {0, 0.5f, 0})}),
         {{5, 1, 3.5f}, {0, 1, 0}}},
        {"normals cancelling out",
         vertexOf({influence(1, 0.5f, {0, 0, 0}, {0, 0, 1}), influence(1, 0.5f, {2, 0, 0}, {0, 0, -1})}),
         {{2, 0, 5}, {0, 0, 0}}},
    };
    // For "two bones", bone 0 gives the turned offset (0, 1, 0) plus half of (10, 0, 0), and bone
    // 1 gives (0, 0, 1) plus half of (0, 0, 5), together (5, 1, 3.5). Weights are not scaled up to
    // a sum of 1: a lone weight of 0.5 leaves the vertex at x = 5.
    for (const Case& c : cases) piece.vertices.push_back(c.vertex);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The output starts too long and full of NaN, so the test fails if skinPiece keeps the old
    // size, adds to old values or skips a vertex.
    std::vector<SkinnedVertex> out(9, SkinnedVertex{{nan, nan, nan}, {nan, nan, nan}});
    skinPiece(piece, pose, out);
    ASSERT_EQ(out.size(), std::size(cases));
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        expectVec(out[i].position, cases[i].expected.position);
        expectVec(out[i].normal, cases[i].expected.normal);
    }
    // A second call with the same vertex count must reuse the buffer, so repeated skinning into
    // one vector does not allocate again.
    const SkinnedVertex* storage = out.data();
    skinPiece(piece, pose, out);
    EXPECT_EQ(out.data(), storage);
}

// The vertex blocks give the records' results to the bit on every path: pieces with every
// influence count, block remainders, cancelling normals and NaN bones, and a layout that no longer
// matches its vertices (which skinPiece must not use).
TEST(Skinning, LayoutAgreesWithTheRecordsBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Transform> pose;
    for (std::uint32_t b = 0; b < 7; ++b) {
        const float f = static_cast<float>(b);
        pose.push_back({{f, 2 - f, 0.5f * f}, quatNormalized({0.1f * f, -0.3f, 0.2f + 0.05f * f, 1})});
    }
    pose[6].translation.y = nan;  // one bone gone bad: only its own vertices may show it
    // Builds a repeatable vertex from its seed. Bones go in steps of 3 modulo 7, so up to four
    // influences name different bones: seed 0 gives 0, 3, 6, 2. The weights 0.6, 0.3, 0.2 and 0.15
    // need not sum to 1.
    auto vertex = [](std::uint32_t n, std::uint32_t seed) {
        ModelVertex v{};
        for (std::uint32_t k = 0; k < n; ++k) {
            const float f = static_cast<float>(seed * 5 + k);
            v.influences[v.influenceCount++] = {(seed + k * 3) % 7, 0.6f / (k + 1), {0.3f * f, -1.1f, f * f * 0.01f},
                                                {0.2f, 0.1f * f, -0.7f}};
        }
        return v;
    };
    struct Case {
        const char* what;
        // Influence count of each vertex in turn. The run of 21 is a multiple of neither 4 nor 8,
        // so groups of either size leave a remainder.
        std::vector<std::uint32_t> counts;
    } const cases[] = {
        {"one of each count", {1, 2, 3, 4}},
        {"full blocks and remainders", std::vector<std::uint32_t>(21, 4)},
        {"counts mixed", {3, 1, 4, 4, 2, 1, 3, 4, 4, 4, 2, 2, 1, 4, 3, 3, 3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelPiece piece;
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            piece.vertices.push_back(vertex(c.counts[i], static_cast<std::uint32_t>(i)));
        piece.vertices[0].influences[1].normal = piece.vertices[0].influences[0].normal * -1.0f;
        std::vector<SkinnedVertex> records;
        skinPiece(piece, pose, records);  // no layout yet: the records
        // This has to come after the reference run above; once a matching layout exists, skinPiece
        // may take the block route and there would be nothing independent to compare with.
        prepareSkinning(piece);
        ASSERT_FALSE(piece.skinning.blocks.empty());
        for (VectorPath path : {VectorPath::sse2, VectorPath::avx2}) {
            // A path that cannot be selected on this machine is skipped, so the test also passes
            // where only some of them exist.
            if (!setVectorPath(path)) continue;
            std::vector<SkinnedVertex> blocks;
            skinPiece(piece, pose, blocks);
            ASSERT_EQ(blocks.size(), records.size());
            // Comparing bytes lets NaN results from the bad bone match each other, which == would
            // not, and it tells 0 from -0. The size is asserted first so that the comparison stays
            // within both buffers.
            EXPECT_EQ(std::memcmp(blocks.data(), records.data(), records.size() * sizeof(SkinnedVertex)), 0);
        }
        // The selected path stays in force after the loop, so the best one is restored for the
        // code and tests that follow.
        setVectorPath(bestVectorPath());
    }
    // A vertex added after the layout was made: the records are used, the new vertex included.
    ModelPiece piece;
    piece.vertices = {vertex(2, 1), vertex(4, 2)};
    prepareSkinning(piece);
    piece.vertices.push_back(vertex(1, 3));
    std::vector<SkinnedVertex> out;
    skinPiece(piece, pose, out);
    ASSERT_EQ(out.size(), 3u);
    // The new vertex has one influence on bone 3 with weight 0.6. Its offset is rotated without
    // weighting, and the bone's x of 3 contributes 3 * 0.6 = 1.8.
    EXPECT_NEAR(out[2].position.x, quatRotate(pose[3].rotation, piece.vertices[2].influences[0].offset).x +
                                       pose[3].translation.x * 0.6f, 1e-5f);
    // A vertex without influences leaves the layout empty; it skins to zero from the records.
    piece.vertices.push_back(ModelVertex{});
    prepareSkinning(piece);
    // An empty layout is how prepareSkinning signals that the piece must be skinned from its
    // records.
    EXPECT_TRUE(piece.skinning.blocks.empty());
    skinPiece(piece, pose, out);
    EXPECT_EQ(out[3].position.x, 0.0f);
    EXPECT_EQ(out[3].normal.z, 0.0f);
}

TEST(Skinning, LoadedNormalsAreBroughtBackByTheBindPose) {
    // A bone whose bind frame is a quarter turn about z, posed in that same frame: the file's normal
    // comes out again.
    AbcModel description = flatViewmodel({"ak47_b", "j_safety"});
    description.nodes[1].matrix = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    description.pieces[0].vertices = {{.influences = {{.bone = 1, .offset = {1, 0, 0}, .weight = 1}},
                                       .position = {0, 1, 0},
                                       .normal = {0.6f, 0.8f, 0}}};
    // All three corners name vertex 0. Skinning works on vertices and not on corners, so one
    // result is expected.
    description.pieces[0].corners = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    LithTechModel model;
    model.loadFromMemory(abcImage(description));
    const std::vector<Transform> pose{
        {{0, 0, 0}, identity}, {{0, 0, 0}, axisAngle({0, 0, 1}, pi / 2)}, {{0, 0, 0}, identity}};
    std::vector<SkinnedVertex> out;
    skinPiece(model.pieces[0], pose, out);
    ASSERT_EQ(out.size(), 1u);
    expectVec(out[0].position, {0, 1, 0});
    // Undoing the bind turn makes (0.6, 0.8, 0) into (0.8, -0.6, 0) in the bone's frame, and the
    // equal turn in the pose brings it back. Without the first step the normal would come out
    // turned to (-0.8, 0.6, 0).
    expectVec(out[0].normal, {0.6f, 0.8f, 0});
}

TEST(Skinning, Sockets) {
    LithTechModel model;
    model.muzzleSocket = {1, {0, 2, 0}, axisAngle({1, 0, 0}, pi / 2)};
    model.caseSocket = {2, {1, 0, 0}, identity};
    const std::vector<Transform> pose{{{0, 0, 0}, identity}, {{5, 0, 0}, axisAngle({0, 0, 1}, pi / 2)}};
    // Starts with recognisable values so that a successful call is seen to replace both parts.
    Transform out{{7, 7, 7}, {1, 2, 3, 4}};
    ASSERT_TRUE(model.muzzleTransform(pose, out));
    // The bone's quarter turn takes the socket offset (0, 2, 0) to (-2, 0, 0), and its translation
    // adds 5, giving x = 3. For the rotation the bone's factor stands on the left; swapping the
    // two would give a different orientation.
    expectVec(out.translation, {3, 0, 0});
    expectRotation(out.rotation, quatMultiply(axisAngle({0, 0, 1}, pi / 2), axisAngle({1, 0, 0}, pi / 2)));

    // Node 2 is not in a pose of two entries; 0xFFFFFFFF marks a missing socket.
    const Transform untouched{{7, 7, 7}, {1, 2, 3, 4}};
    for (const std::uint32_t node : {2u, 0xFFFFFFFFu}) {
        model.caseSocket.node = node;
        out = untouched;
        // On failure the output must keep its old contents, so callers have to look at the
        // returned bool before using the transform.
        EXPECT_FALSE(model.caseTransform(pose, out));
        EXPECT_EQ(out.translation.x, 7);
        EXPECT_EQ(out.rotation.w, 4);
    }
    model.caseSocket.node = 0;
    EXPECT_TRUE(LithTechModel::socketTransform(model.caseSocket, pose, out));
    expectVec(out.translation, {1, 0, 0});
}

// Rotation of p about the line through `pivot` along the unit `axis` (Rodrigues), computed without
// quaternions.
Vec3 turnedAbout(Vec3 p, Vec3 pivot, Vec3 axis, float angle) {
    // Subtracting the pivot turns the line into an axis through the origin; the pivot is added
    // back at the end, so points on the line stay where they are.
    const Vec3 v = p - pivot;
    const Vec3 cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    const float c = std::cos(angle);
    return pivot + v * c + cross * std::sin(angle) + axis * (dot(axis, v) * (1 - c));
}

// Goes through the byte image and the real loader, so whatever loading derives from the skeleton,
// such as the hand entries, is in place. Tests change the description before passing it in.
LithTechModel loadedM4(AbcModel description = m4Viewmodel()) {
    LithTechModel model;
    model.loadFromMemory(abcImage(description));
    return model;
}

TEST(HandFitting, AtRestTheHandsTurnFullyAndTheForearmsFollow) {
    const LithTechModel model = loadedM4();
    std::vector<Transform> rest;
    model.pose("idle0", 0, 0, rest);
    // fitHands overwrites the pose it is given, so the untouched copy is kept to compute the
    // expected result.
    std::vector<Transform> fitted = rest;
    model.fitHands(fitted);

    // The weapon bone is at (0, 0, 10), turned a quarter about z: weapon x is model y, weapon y is
    // model -x.
    struct Hand {
        std::uint32_t forearm, wrist, finger;
        // Weapon (x, y, z) becomes model (-y, x, z + 10). The left pivot therefore lies at (-7,
        // -1.96, 0) on the weapon and the right one at (-0.79, -3.61, 0).
        Vec3 pivot;  // model space
        Vec3 axis;   // model space
        // pi / 10 is 18 degrees for the left hand and pi / 18 is 10 degrees for the right.
        float angle;
    } const hands[] = {
        {m4LeftForearm, m4LeftWrist, m4LeftFinger, {1.96f, -7.0f, 10}, {0, 1, 0}, pi / 10},
        {m4RightForearm, m4RightWrist, m4RightFinger, {3.61f, -0.79f, 10}, {-1, 0, 0}, pi / 18},
    };
    for (const Hand& hand : hands) {
        SCOPED_TRACE(hand.wrist);
        const Quat turn = axisAngle(hand.axis, hand.angle);
        // Wrist and finger turn about the same pivot by the same angle, so the hand keeps its
        // shape. The turn is multiplied on the left because it is given in model space.
        for (const std::uint32_t j : {hand.wrist, hand.finger}) {
            expectVec(fitted[j].translation, turnedAbout(rest[j].translation, hand.pivot, hand.axis, hand.angle));
            expectRotation(fitted[j].rotation, quatMultiply(turn, rest[j].rotation));
        }
        // The forearm takes over 0.27 of the wrist's shift and keeps its rotation, so it follows
        // the hand without turning with it.
        const Vec3 wristMove = fitted[hand.wrist].translation - rest[hand.wrist].translation;
        expectVec(fitted[hand.forearm].translation, rest[hand.forearm].translation + wristMove * 0.27f);
        expectRotation(fitted[hand.forearm].rotation, rest[hand.forearm].rotation);
    }
    // Joints outside the two hands and forearms must come through exactly, hence the zero
    // tolerance.
    for (const std::uint32_t j : {m4Root, m4Weapon, m4Safety}) {
        expectVec(fitted[j].translation, rest[j].translation, 0);
        EXPECT_EQ(fitted[j].rotation.z, rest[j].rotation.z);
        EXPECT_EQ(fitted[j].rotation.w, rest[j].rotation.w);
    }
}

TEST(HandFitting, StrengthFadesWithTheWristsDistanceFromRest) {
    // Both wrists moved by the same distance from rest along weapon-space directions.
    struct Case {
        float distance;
        float strength;
    } const cases[] = {{0.1f, 1}, {0.2f, 1}, {0.51f, 0.5f}, {0.82f, 0}, {1, 0}};
    // Strength is 1 up to a distance of 0.2 and falls linearly to 0 at 0.82: at 0.51 it is (0.82 -
    // 0.51) / 0.62 = 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        AbcModel description = m4Viewmodel();
        // The shift goes into a copy under a new name, so the first animation keeps the unmoved
        // wrists.
        description.animations.push_back(description.animations[0]);
        description.animations[1].name = "moved";
        description.animations[1].frames[m4LeftWrist].translation.z += c.distance;
        description.animations[1].frames[m4RightWrist].translation.x += c.distance;
        const LithTechModel model = loadedM4(description);
        std::vector<Transform> moved;
        model.pose("moved", 0, 0, moved);
        std::vector<Transform> fitted = moved;
        model.fitHands(fitted);
        const float s = c.strength;
        // Smoothstep eases both ends of the fade: 0 and 1 stay as they are, and 0.5 gives 0.25 *
        // (3 - 1) = 0.5. The result scales the angle, so a half-faded hand still moves on an arc
        // about its pivot.
        const float smooth = s * s * (3 - 2 * s);
        expectVec(fitted[m4LeftWrist].translation,
                  turnedAbout(moved[m4LeftWrist].translation, {1.96f, -7.0f, 10}, {0, 1, 0}, smooth * pi / 10));
        expectVec(fitted[m4RightWrist].translation,
                  turnedAbout(moved[m4RightWrist].translation, {3.61f, -0.79f, 10}, {-1, 0, 0}, smooth * pi / 18));
    }
}

TEST(HandFitting, OnlyTheM4A1AndOnlyItsOwnPoses) {
    LithTechModel other;
    other.loadFromMemory(abcImage(flatViewmodel({"ak47_b", "j_safety"})));
    std::vector<Transform> pose;
    other.pose("idle0", 0, 0, pose);
    // For another weapon fitHands must be a no-op, which is checked by comparing with this copy at
    // zero tolerance.
    const std::vector<Transform> before = pose;
    other.fitHands(pose);
    for (std::size_t i = 0; i < pose.size(); ++i) expectVec(pose[i].translation, before[i].translation, 0);

    // A pose too short for the skeleton is left alone rather than written past its end.
    const LithTechModel m4 = loadedM4();
    // Three entries reach only node 2, short of the wrists. The call must neither write to the
    // pose nor lengthen it.
    std::vector<Transform> shortPose(3, Transform{{1, 2, 3}, identity});
    m4.fitHands(shortPose);
    EXPECT_EQ(shortPose.size(), 3u);
    expectVec(shortPose[2].translation, {1, 2, 3}, 0);
}

TEST(HandFitting, AWristAtTheRootHasNoForearmToMove) {
    AbcModel description = m4Viewmodel();
    // l_wrist becomes a root of its own, followed by its finger.
    description.nodes = skeleton({{"root", -1},
                                  {"j_M4", 0},
                                  {"j_safety", 1},
                                  {"l_forearm", 0},
                                  {"l_wrist", -1},
                                  {"l_finger", 4},
                                  {"r_forearm", -1},
                                  {"r_wrist", 6},
                                  {"r_finger", 7}});
    const LithTechModel model = loadedM4(description);
    // subtreeEnd is exclusive: l_wrist is node 4 and its finger node 5, so the range stops at 6,
    // the right forearm. This relies on children being stored directly after their parent.
    EXPECT_EQ(model.hands[0].subtreeEnd, std::uint32_t{m4RightForearm});
    std::vector<Transform> pose;
    model.pose("idle0", 0, 0, pose);
    const std::vector<Transform> rest = pose;
    model.fitHands(pose);
    // A node named l_forearm still exists but is no longer the wrist's parent, so the hand's shift
    // must not reach it.
    expectVec(pose[m4LeftForearm].translation, rest[m4LeftForearm].translation, 0);
}

}  // namespace
}  // namespace trevik
