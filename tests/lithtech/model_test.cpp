/*
 * Describes small models with the ABC writers, turns them into bytes, loads those and compares the
 * resulting LithTechModel with known values. The first tests cover well-formed input: skeleton,
 * vertices, weapon and selector choice, piece filtering and sockets. The Broken tests then damage
 * one model in many ways through expectFailures, which edits the description before it is
 * serialised and the sections afterwards, and requires an exact message. The last tests load from
 * disk and look up bones by name.
 */
#include "lithtech/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "lithtech/skinning.h"
#include "lithtech_fixtures.h"
#include "support/abc_writer.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

using namespace test;
using Bytes = std::vector<std::uint8_t>;

// An exception from the load passes through to the caller, so a test that uses this helper for
// valid input fails as a whole when the loader refuses it.
LithTechModel loaded(const AbcModel& description) {
    LithTechModel model;
    model.loadFromMemory(abcImage(description));
    return model;
}

// Lists the parents in node order, with -1 for a root, so that a whole hierarchy can be compared
// in one expectation.
std::vector<std::int32_t> parentsOf(const LithTechModel& model) {
    std::vector<std::int32_t> parents;
    for (const SkeletonNode& node : model.nodes) parents.push_back(node.parent);
    return parents;
}

std::vector<std::string> pieceNames(const LithTechModel& model) {
    std::vector<std::string> names;
    for (const ModelPiece& piece : model.pieces) names.push_back(piece.name);
    return names;
}

void expectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ModelLoading, ReadsAnM4A1Completely) {
    const LithTechModel model = loaded(m4Viewmodel());
    ASSERT_EQ(model.nodes.size(), std::size_t{m4NodeCount});
    EXPECT_EQ(model.nodes[m4LeftWrist].name, "l_wrist");
    EXPECT_EQ(parentsOf(model), (std::vector<std::int32_t>{-1, 0, 1, 0, 3, 4, 0, 6, 7}));
    ASSERT_EQ(pieceNames(model), (std::vector<std::string>{"weapon", "hands"}));
    EXPECT_EQ(model.pieces[1].texture, 1);
    EXPECT_EQ(model.pieces[0].vertices.size(), 8u);
    // A box has six faces of two triangles each, which makes 12 * 3 = 36 corners that share 8
    // vertices.
    EXPECT_EQ(model.pieces[0].corners.size(), 36u);
    ASSERT_EQ(model.animations.size(), 1u);
    // Frames are counted over keys and nodes together: one key times nine nodes gives nine.
    EXPECT_EQ(model.animations[0].frames.size(), std::size_t{m4NodeCount});

    EXPECT_TRUE(model.fitsHands);
    EXPECT_EQ(model.weaponBone, std::uint32_t{m4Weapon});
    EXPECT_EQ(model.selectorBone, std::uint32_t{m4Safety});
    expectVec(model.selectorAxis, {0, 0, 1});
    EXPECT_EQ(model.muzzleSocket.node, std::uint32_t{m4Weapon});
    expectVec(model.muzzleSocket.position, {0, 20, 0});
    EXPECT_EQ(model.caseSocket.node, std::uint32_t{m4Weapon});
    expectVec(model.caseSocket.position, {1, 2, 0});

    // The wrists' "idle0" positions seen from the weapon bone (at z 10, turned 90 degrees about z).
    const HandFit& left = model.hands[0];
    EXPECT_EQ(left.wristBone, std::uint32_t{m4LeftWrist});
    // The end is one past the last node under the wrist. Nodes are stored depth first, so a
    // subtree is a contiguous range: here wrist 4 and finger 5, ending at 6, which is the right
    // forearm.
    EXPECT_EQ(left.subtreeEnd, std::uint32_t{m4RightForearm});
    // The wrist at (-7, -2, 7) less the weapon bone at (0, 0, 10) is (-7, -2, -3). Undoing the
    // quarter turn about z maps (x, y) to (y, -x), which gives (-2, 7, -3).
    expectVec(left.restOffset, {-2, 7, -3});
    expectVec(left.pivot, {-7.0f, -1.96f, 0});
    expectVec(left.axis, {1, 0, 0});
    // In radians: 18 degrees for the left hand, and 10 degrees for the right one below.
    EXPECT_FLOAT_EQ(left.maxAngle, 0.31415927f);
    const HandFit& right = model.hands[1];
    EXPECT_EQ(right.wristBone, std::uint32_t{m4RightWrist});
    // The right arm comes last in the skeleton, so its range ends at the node count. This end is
    // not a valid node index.
    EXPECT_EQ(right.subtreeEnd, std::uint32_t{m4NodeCount});
    // By the same steps as on the left, (3, -3, 5) becomes (3, -3, -5) relative to the weapon bone
    // and then (-3, -3, -5) in its axes.
    expectVec(right.restOffset, {-3, -3, -5});
    expectVec(right.pivot, {-0.79f, -3.61f, 0});
    expectVec(right.axis, {0, 1, 0});
    EXPECT_FLOAT_EQ(right.maxAngle, 0.17453292f);
}

TEST(ModelLoading, DefaultModel) {
    const LithTechModel model;
    EXPECT_FALSE(model.fitsHands);
    expectVec(model.selectorAxis, {0, 0, 1});
    EXPECT_EQ(model.selectorBone, 0u);
    EXPECT_EQ(model.weaponBone, 0u);
    for (const LithTechModel::Socket& socket : {model.muzzleSocket, model.caseSocket}) {
        // All bits set marks a missing socket. Zero could not serve for this, because node 0 is a
        // real node that a socket may be attached to.
        EXPECT_EQ(socket.node, 0xFFFFFFFFu);
        EXPECT_EQ(socket.rotation.w, 1.0f);
    }
    EXPECT_EQ(model.hands[1].maxAngle, 0.0f);
}

// A file stores how many children each node has, not who its parent is, so the loader has to
// derive the parents. In {1, 0, 1, 0} node 0 takes node 1 as its child, and nothing is then
// pending, so node 2 starts a new root and takes node 3. In {3, 1, 0, 0, 0} node 1 takes node 2
// before nodes 3 and 4 go back to node 0.
TEST(ModelLoading, ParentsFollowTheDepthFirstChildCounts) {
    struct Case {
        std::vector<std::uint32_t> children;
        std::vector<std::int32_t> parents;
    } const cases[] = {
        {{2, 0, 0}, {-1, 0, 0}},
        {{1, 1, 0}, {-1, 0, 1}},
        {{0, 0, 0}, {-1, -1, -1}},
        {{1, 0, 1, 0}, {-1, 0, -1, 2}},
        {{3, 1, 0, 0, 0}, {-1, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        AbcModel description = flatViewmodel({});
        description.nodes.clear();
        // The first node carries a known weapon name, since a skeleton without one is refused
        // before its parents could be looked at.
        for (std::size_t i = 0; i < c.children.size(); ++i)
            description.nodes.push_back(
                {.name = i == 0 ? "ak47_b" : "n" + std::to_string(i), .children = c.children[i]});
        description.nodes.push_back({.name = "j_safety"});  // a last root, so the weapon has its selector
        std::vector<std::int32_t> expected = c.parents;
        // The counts in each case are used up by the case's own nodes, so the added selector node
        // has no parent.
        expected.push_back(-1);
        EXPECT_EQ(parentsOf(loaded(description)), expected);
    }
}

TEST(ModelLoading, BindAxesAreMatrixColumnsAndNormalsAreWeightedInThem) {
    AbcModel description = flatViewmodel({"ak47_b", "j_safety"});
    // Row-major matrix whose upper-left 3x3 columns are (0, 1, 0), (-1, 0, 0), (0, 0, 1).
    description.nodes[1].matrix = {0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    description.pieces[0].vertices[0] = {.influences = {{.bone = 1, .offset = {1, 2, 3}, .weight = 0.25f},
                                                        {.bone = 0, .offset = {0, 0, 0}, .weight = 0.75f}},
                                         .position = {4, 5, 6},
                                         .normal = {1, 0, 0}};
    const LithTechModel model = loaded(description);
    expectVec(model.nodes[1].bindAxes[0], {0, 1, 0});
    expectVec(model.nodes[1].bindAxes[1], {-1, 0, 0});
    expectVec(model.nodes[1].bindAxes[2], {0, 0, 1});
    const ModelVertex& vertex = model.pieces[0].vertices[0];
    EXPECT_EQ(vertex.influenceCount, 2u);
    expectVec(vertex.position, {4, 5, 6});
    expectVec(vertex.influences[0].offset, {1, 2, 3});
    EXPECT_EQ(vertex.influences[0].weight, 0.25f);
    // The normal (1, 0, 0) dotted with the three axes of bone 1 is (0, -1, 0), and the weight 0.25
    // scales that to (0, -0.25, 0). The weight is already contained in the stored normal, so code
    // that uses it must not multiply by the weight again.
    expectVec(vertex.influences[0].normal, {0, -0.25f, 0});
    expectVec(vertex.influences[1].normal, {0.75f, 0, 0});
}

// Every byte of the loaded records is the stored value, or for the normals the weighted dot
// products with the bone's bind axes, in scalar order; unused influences are zero. The layout
// made while reading equals the one made afterwards from the records.
TEST(ModelLoading, VertexRecordsAreTheStoredValuesToTheBitAndTheirLayoutMatches) {
    AbcModel description = flatViewmodel({"ak47_b", "j_safety"});
    description.nodes[1].matrix = {0.6f, -0.8f, 0, 5, 0.8f, 0.6f, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    description.nodes[2].matrix = {0.3f, 0.1f, -0.9f, 0, -0.2f, 0.7f, 0.4f, 0, 0.9f, 0.05f, 0.3f, 0, 0, 0, 0, 1};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AbcPiece& piece = description.pieces[0];
    piece.vertices.clear();
    // Influence counts per vertex. Each count from 1 to 4 occurs, in an irregular order, so
    // vertices with equal counts are not neighbours throughout and the layout has to deal with a
    // mixture.
    const std::uint32_t counts[] = {3, 1, 4, 2, 4, 4, 1, 3, 4, 2, 2, 4, 4, 4, 1, 4, 3, 4, 4, 2, 4};
    for (std::uint32_t i = 0; i < std::size(counts); ++i) {
        AbcVertex vertex{.position = {0.1f * static_cast<float>(i), -0.0f, 3.3f}, .normal = {0.37f, -1.9f, 0.011f * i}};
        vertex.influences.clear();
        // Bones cycle through the three nodes, so a vertex with four influences names its first
        // bone twice. The weights do not add up to 1 either: four of them are 0.45 + 0.3 + 0.225 +
        // 0.18 = 1.155. The expected records below keep both as stored, so the loader may neither
        // merge influences nor rescale weights.
        for (std::uint32_t k = 0; k < counts[i]; ++k)
            vertex.influences.push_back({(i + k) % 3, {0.7f * static_cast<float>(k), -0.3f, 1.0f / (i + 1.0f)},
                                         0.9f / static_cast<float>(k + 2)});
        piece.vertices.push_back(vertex);
    }
    // NaN never equals itself in a float comparison and -0 equals 0, so a changed payload or a
    // lost sign would go unnoticed there. The comparison of bytes further down catches both.
    piece.vertices[4].influences[1].offset.y = nan;
    piece.vertices[5].influences[0].weight = -0.0f;
    const LithTechModel model = loaded(description);

    const std::vector<ModelVertex>& vertices = model.pieces[0].vertices;
    ASSERT_EQ(vertices.size(), std::size(counts));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        SCOPED_TRACE(i);
        const AbcVertex& stored = piece.vertices[i];
        // Starts out zeroed, so the influences past influenceCount have to be zero in the loaded
        // vertex as well.
        ModelVertex expected{};
        expected.influenceCount = counts[i];
        expected.position = stored.position;
        for (std::size_t k = 0; k < stored.influences.size(); ++k) {
            const AbcInfluence& in = stored.influences[k];
            const std::array<Vec3, 3>& axes = model.nodes[in.bone].bindAxes;
            // The dot products are formed first and scaled by the weight afterwards. Scaling the
            // normal before the dot products could round differently and break the exact match.
            expected.influences[k] = {in.bone, in.weight, in.offset,
                                      Vec3{dot(axes[0], stored.normal), dot(axes[1], stored.normal),
                                           dot(axes[2], stored.normal)} * in.weight};
        }
        EXPECT_EQ(std::memcmp(&vertices[i], &expected, sizeof expected), 0);
    }

    // The copy brings its finished layout along, and prepareSkinning makes it anew from the vertex
    // records.
    ModelPiece remade = model.pieces[0];
    prepareSkinning(remade);
    const SkinningLayout& layout = model.pieces[0].skinning;
    EXPECT_EQ(layout.vertexCount, vertices.size());
    // The sizes are asserted, not just expected, because the byte comparisons read as many
    // elements from the second array as the first one holds.
    ASSERT_EQ(layout.blocks.size(), remade.skinning.blocks.size());
    ASSERT_EQ(layout.slots.size(), remade.skinning.slots.size());
    EXPECT_EQ(std::memcmp(layout.blocks.data(), remade.skinning.blocks.data(),
                          layout.blocks.size() * sizeof(SkinningBlock)),
              0);
    EXPECT_EQ(
        std::memcmp(layout.slots.data(), remade.skinning.slots.data(), layout.slots.size() * sizeof(SkinningSlot)), 0);
}

// The accepted selector name depends on the weapon: "j_Safety" belongs to "j_Spas" here, while the
// M4A1 with the same spelling is refused in BrokenHeaderSkeletonAndSections. The axis depends on
// the weapon too: y for "J_P90", x for the others in this table and z for the M4A1.
TEST(ModelLoading, WeaponIdentificationFromBoneNames) {
    struct Case {
        std::vector<std::string> bones;
        const char* weapon;
        const char* selector;  // nullptr: none
        Vec3 axis;
    } const cases[] = {
        {{"DesertEagle_b", "j_safety"}, "DesertEagle_b", "j_safety", {1, 0, 0}},
        {{"j_paraord", "j_safety"}, "j_paraord", "j_safety", {1, 0, 0}},
        {{"beretta_b", "safety_b"}, "beretta_b", "safety_b", {1, 0, 0}},
        {{"J_P90", "joint2"}, "J_P90", "joint2", {0, 1, 0}},
        {{"j_Spas", "j_Safety"}, "j_Spas", "j_Safety", {1, 0, 0}},
        {{"remington_b", "safe_b"}, "remington_b", "safe_b", {1, 0, 0}},
        {{"fragg_b"}, "fragg_b", nullptr, {1, 0, 0}},
        {{"knifebone"}, "knifebone", nullptr, {1, 0, 0}},
        {{"ak47_b", "j_safety"}, "ak47_b", "j_safety", {1, 0, 0}},
        // The earlier entry of the list wins, wherever its bone is in the skeleton.
        {{"j_safety", "psg1", "j_USAS"}, "psg1", "j_safety", {1, 0, 0}},
        // The selector rule is its own: a knife bone removes the selector whatever the root.
        {{"LAW_b", "knifebone"}, "LAW_b", nullptr, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const LithTechModel model = loaded(flatViewmodel(c.bones));
        const std::uint32_t nodeCount = static_cast<std::uint32_t>(model.nodes.size());
        EXPECT_EQ(model.nodes[model.weaponBone].name, c.weapon) << c.weapon;
        if (c.selector)
            EXPECT_EQ(model.nodes[model.selectorBone].name, c.selector) << c.weapon;
        else
            EXPECT_EQ(model.selectorBone, nodeCount) << c.weapon;
        // The axis is checked even for weapons without a selector, where it is x.
        expectVec(model.selectorAxis, c.axis);
        EXPECT_FALSE(model.fitsHands);
    }
}

// Kept pieces stay in file order. "laser" is dropped but "lasers" stays, so that name is not
// matched as a prefix. "scope0" survives only with "j_AW" in this table, and "silencer" only with
// "j_paraord".
TEST(ModelLoading, PiecesKeptByName) {
    const std::vector<std::string> offered{"gun",    "laser",    "cHand_low", "dHand",
                                           "scope0", "silencer", "chand",     "lasers"};
    struct Case {
        std::vector<std::string> bones;
        std::vector<std::string> kept;
    } const cases[] = {
        {{"ak47_b", "j_safety"}, {"gun", "chand", "lasers"}},
        {{"j_AW", "j_safety"}, {"gun", "scope0", "chand", "lasers"}},
        {{"j_paraord", "j_safety"}, {"gun", "silencer", "chand", "lasers"}},
    };
    for (const Case& c : cases) {
        AbcModel description = flatViewmodel(c.bones);
        // The default box is removed so that the result consists of the offered names alone.
        description.pieces.clear();
        for (const std::string& name : offered) description.pieces.push_back(boxPiece(name, 0));
        EXPECT_EQ(pieceNames(loaded(description)), c.kept);
    }
}

TEST(ModelLoading, Sockets) {
    const std::vector<std::string> ak{"ak47_b", "j_safety"};
    // No "Sockets" section: both missing.
    const LithTechModel bare = loaded(flatViewmodel(ak));
    EXPECT_EQ(bare.muzzleSocket.node, 0xFFFFFFFFu);
    EXPECT_EQ(bare.caseSocket.node, 0xFFFFFFFFu);

    // A node index equal to the node count is skipped (its zero rotation is never looked at); a
    // later socket of the same name replaces an earlier one; rotations are normalised; bytes after
    // the last socket are ignored.
    AbcModel description = flatViewmodel(ak);
    // The skeleton has three nodes, "arms" included, so node 3 is the first index out of range.
    // "other" has a valid node and a zero rotation, yet the model loads. The same rotation on the
    // M4A1's "barrel_tip" is an error, so a rotation matters only once its socket is put to use.
    description.sockets = std::vector<AbcSocket>{
        {.node = 3, .name = "barrel_tip", .rotation = {0, 0, 0, 0}, .position = {9, 9, 9}},
        {.node = 1, .name = "barrel_tip", .rotation = {0, 0, 0, 2}, .position = {1, 0, 0}},
        {.node = 2, .name = "case_eject", .rotation = {0, 0, 3, 0}, .position = {0, 1, 0}},
        {.node = 0, .name = "case_eject", .rotation = {0, 0, 0, 5}, .position = {0, 2, 0}},
        {.node = 0, .name = "other", .rotation = {0, 0, 0, 0}},
    };
    std::vector<AbcSection> sections = abcSections(description);
    sectionNamed(sections, "Sockets").data.push_back(0x55);
    LithTechModel model;
    model.loadFromMemory(sectionChain(sections));
    EXPECT_EQ(model.muzzleSocket.node, 1u);
    expectVec(model.muzzleSocket.position, {1, 0, 0});
    EXPECT_FLOAT_EQ(model.muzzleSocket.rotation.w, 1.0f);
    EXPECT_EQ(model.caseSocket.node, 0u);
    expectVec(model.caseSocket.position, {0, 2, 0});
    EXPECT_FLOAT_EQ(model.caseSocket.rotation.w, 1.0f);

    // The P14's muzzle is "barrel_tip2"; its "barrel_tip" is just another socket.
    AbcModel p14 = flatViewmodel({"j_paraord", "j_safety"});
    p14.sockets = std::vector<AbcSocket>{{.node = 1, .name = "barrel_tip2", .position = {2, 0, 0}},
                                         {.node = 2, .name = "barrel_tip", .position = {3, 0, 0}}};
    const LithTechModel pistol = loaded(p14);
    EXPECT_EQ(pistol.muzzleSocket.node, 1u);
    expectVec(pistol.muzzleSocket.position, {2, 0, 0});

    // The P90 falls back to a casing socket on its weapon bone, unless it has a usable one.
    const LithTechModel p90 = loaded(flatViewmodel({"joint2", "J_P90"}));
    // "arms" is node 0 and "joint2" node 1, so the weapon bone is node 2 although its name decides
    // the weapon.
    EXPECT_EQ(p90.caseSocket.node, 2u);
    expectVec(p90.caseSocket.position, {-0.72f, 1.3f, 0});
    EXPECT_EQ(p90.caseSocket.rotation.w, 1.0f);
    AbcModel p90Sockets = flatViewmodel({"joint2", "J_P90"});
    // Node 7 does not exist among three nodes, so this socket is skipped and the fallback on node
    // 2 stays. The socket on node 1 below is valid and takes its place.
    p90Sockets.sockets = std::vector<AbcSocket>{{.node = 7, .name = "case_eject"}};
    EXPECT_EQ(loaded(p90Sockets).caseSocket.node, 2u);
    p90Sockets.sockets = std::vector<AbcSocket>{{.node = 1, .name = "case_eject", .position = {4, 4, 4}}};
    EXPECT_EQ(loaded(p90Sockets).caseSocket.node, 1u);
}

// A file broken in one way, and the loader's message for it.
struct Broken {
    const char* what;
    std::function<void(AbcModel&)> model;
    std::function<void(std::vector<AbcSection>&)> sections;
    const char* expected;
};

void expectFailures(const std::vector<Broken>& cases) {
    for (const Broken& c : cases) {
        // Each case begins with a fresh M4A1, so damage does not carry over to the next one. The
        // edit of the description has to come before abcSections, which turns it into bytes. The
        // edit of the sections works on those bytes and can therefore produce cuts and extra data
        // that a description cannot express.
        AbcModel description = m4Viewmodel();
        if (c.model) c.model(description);
        std::vector<AbcSection> sections = abcSections(description);
        if (c.sections) c.sections(sections);
        const Bytes file = sectionChain(sections);
        // A failed load leaves the model exactly as it was.
        LithTechModel model = loaded(flatViewmodel({"ak47_b", "j_safety"}));
        EXPECT_EQ(errorOf([&] { model.loadFromMemory(file); }), c.expected) << c.what;
        EXPECT_EQ(model.nodes.size(), 3u) << c.what;
        EXPECT_FALSE(model.fitsHands) << c.what;
    }
}

// The returned edit keeps the pointer and not a copy of the text, so the name has to outlive it.
// String literals do.
auto dropSection(const char* name) {
    return [name](std::vector<AbcSection>& sections) {
        std::erase_if(sections, [&](const AbcSection& s) { return s.name == name; });
    };
}

// Growing the vector fills the new bytes with zeros, so the trailing data is zero.
auto appendTo(const char* name, std::size_t count) {
    return [name, count](std::vector<AbcSection>& sections) {
        std::vector<std::uint8_t>& data = sectionNamed(sections, name).data;
        data.resize(data.size() + count);
    };
}

// The size has to be below the section's present one. A larger value would pad the section with
// zeros instead of cutting it.
auto cutSection(const char* name, std::size_t size) {
    return [name, size](std::vector<AbcSection>& sections) { sectionNamed(sections, name).data.resize(size); };
}

TEST(ModelLoading, BrokenHeaderSkeletonAndSections) {
    // Several cases differ only in where the reader notices the damage. With nine children the
    // root asks for more than the eight nodes after it, which is an order error. A bone count of
    // 10 makes the loader look for a tenth record, which is a truncation. The M4A1 needs its
    // wrists and "idle0" for the hand fit, so their absence is an error here, while the other
    // weapons load without wrists.
    expectFailures({
        {"version 106",
         [](AbcModel& m) { m.version = 106; },
         {},
         "The first-person model must be LithTech ABC version 108"},
        {"header of 3 bytes", {}, cutSection("Header", 3), "Truncated LithTech model section"},
        {"header without bone count", {}, cutSection("Header", 15), "Truncated LithTech model section"},
        {"bone count 0", [](AbcModel& m) { m.boneCount = 0; }, {}, "Invalid LithTech bone count"},
        {"bone count 257", [](AbcModel& m) { m.boneCount = 257; }, {}, "Invalid LithTech bone count"},
        {"no Header", {}, dropSection("Header"), "Required LithTech section is missing"},
        {"no Nodes", {}, dropSection("Nodes"), "Required LithTech section is missing"},
        {"no Pieces", {}, dropSection("Pieces"), "Required LithTech section is missing"},
        {"no Animation", {}, dropSection("Animation"), "Required LithTech section is missing"},
        {"node index 5 at position 4",
         [](AbcModel& m) { m.nodes[4].index = 5; },
         {},
         "Invalid LithTech skeleton order"},
        {"more children than nodes left",
         [](AbcModel& m) { m.nodes[0].children = 9; },
         {},
         "Invalid LithTech skeleton order"},
        {"last node with a child", [](AbcModel& m) { m.nodes[8].children = 1; }, {}, "Invalid LithTech skeleton order"},
        {"bone count above the nodes", [](AbcModel& m) { m.boneCount = 10; }, {}, "Truncated LithTech model section"},
        // The eighth node still has its child to come.
        {"bone count below the nodes", [](AbcModel& m) { m.boneCount = 8; }, {}, "Invalid LithTech skeleton order"},
        {"node record cut", {}, cutSection("Nodes", 100), "Truncated LithTech model section"},
        {"Nodes without its skipped bytes", {}, cutSection("Nodes", 3), "Truncated LithTech model section"},
        {"a byte after the last node", {}, appendTo("Nodes", 1), "Unexpected trailing skeleton data"},
        {"M4A1 without r_wrist",
         [](AbcModel& m) { m.nodes[m4RightWrist].name = "r_wrist2"; },
         {},
         "The viewmodel skeleton is missing a bone"},
        {"M4A1 without idle0",
         [](AbcModel& m) { m.animations[0].name = "idle1"; },
         {},
         "M4A1 animation is missing: idle0"},
        {"no weapon root",
         [](AbcModel& m) { m.nodes[m4Weapon].name = "j_M5"; },
         {},
         "The viewmodel skeleton is missing a bone"},
        {"no selector",
         [](AbcModel& m) { m.nodes[m4Safety].name = "j_Safety"; },
         {},
         "The viewmodel skeleton is missing a bone"},
        {"muzzle rotation zero",
         [](AbcModel& m) {
             (*m.sockets)[0].rotation = {0, 0, 0, 0};
         },
         {},
         "Invalid model quaternion"},
        {"Sockets without its count", {}, cutSection("Sockets", 3), "Truncated LithTech model section"},
        {"socket cut", {}, cutSection("Sockets", 30), "Truncated LithTech model section"},
        {"socket count above the sockets",
         [](AbcModel& m) { m.socketCount = 3; },
         {},
         "Truncated LithTech model section"},
    });
}

TEST(ModelLoading, BrokenPieces) {
    // Turns an edit of a single piece into the edit of a whole model that Broken expects.
    auto firstPiece = [](std::function<void(AbcPiece&)> change) {
        return [change](AbcModel& m) { change(m.pieces[0]); };
    };
    // For a count that is too high, the last piece is the one to damage: after an earlier piece
    // the reader would go on into the bytes of the next piece and could fail there for another
    // reason.
    auto lastPiece = [](std::function<void(AbcPiece&)> change) {
        return [change](AbcModel& m) { change(m.pieces.back()); };
    };
    // Counts are tested on both sides of their limits. 65001 triangles are refused as a number,
    // whereas 60000 pass that check and fail because the section is too short; 65536 and 65535
    // vertices differ in the same way. Indices are tested at the first invalid value: bone 9 of
    // nine nodes, and vertex 8 of a box with 8 vertices.
    expectFailures({
        {"piece count 0", [](AbcModel& m) { m.pieceCount = 0; }, {}, "Invalid LithTech mesh count"},
        {"piece count 65", [](AbcModel& m) { m.pieceCount = 65; }, {}, "Invalid LithTech mesh count"},
        {"Pieces of 7 bytes", {}, cutSection("Pieces", 7), "Truncated LithTech model section"},
        {"texture 2", firstPiece([](AbcPiece& p) { p.texture = 2; }), {}, "Unsupported LithTech mesh"},
        {"65001 triangles", firstPiece([](AbcPiece& p) { p.triangleCount = 65001; }), {}, "Unsupported LithTech mesh"},
        {"triangles without corners",
         firstPiece([](AbcPiece& p) { p.triangleCount = 60000; }),
         {},
         "Truncated LithTech model section"},
        {"65536 vertices",
         firstPiece([](AbcPiece& p) { p.vertexCount = 65536; }),
         {},
         "Invalid LithTech mesh vertex count"},
        {"vertex count above the vertices",
         lastPiece([](AbcPiece& p) { p.vertexCount = 65535; }),
         {},
         "Truncated LithTech model section"},
        {"no influence",
         firstPiece([](AbcPiece& p) { p.vertices[3].influenceCount = 0; }),
         {},
         "Invalid LithTech vertex influences"},
        {"five influences",
         firstPiece([](AbcPiece& p) { p.vertices[3].influenceCount = 5; }),
         {},
         "Invalid LithTech vertex influences"},
        {"influence bone = node count",
         firstPiece([](AbcPiece& p) { p.vertices[2].influences[0].bone = m4NodeCount; }),
         {},
         "Invalid LithTech bone index"},
        {"corner vertex = vertex count",
         firstPiece([](AbcPiece& p) { p.corners[5].vertex = 8; }),
         {},
         "Invalid LithTech triangle"},
        {"a byte after the last piece", {}, appendTo("Pieces", 1), "Unexpected trailing mesh data"},
        {"piece count above the pieces", [](AbcModel& m) { m.pieceCount = 3; }, {}, "Truncated LithTech model section"},
        {"piece count below the pieces", [](AbcModel& m) { m.pieceCount = 1; }, {}, "Unexpected trailing mesh data"},
        {"a vertex cut", {}, cutSection("Pieces", 500), "Truncated LithTech model section"},
    });
}

TEST(ModelLoading, BrokenAnimations) {
    // Edits the M4A1's only animation, which has one key, so frames[4] below is the pose of node
    // 4, the left wrist.
    auto idle = [](std::function<void(AbcAnimation&)> change) {
        return [change](AbcModel& m) { change(m.animations[0]); };
    };
    // As with the pieces, 2001 keys are refused as a number, while 2000 are accepted as a count
    // and then run out of data.
    expectFailures({
        {"animation count 0", [](AbcModel& m) { m.animationCount = 0; }, {}, "Invalid LithTech animation count"},
        {"animation count 129", [](AbcModel& m) { m.animationCount = 129; }, {}, "Invalid LithTech animation count"},
        {"Animation of 3 bytes", {}, cutSection("Animation", 3), "Truncated LithTech model section"},
        {"key count 0", idle([](AbcAnimation& a) { a.keyCount = 0; }), {}, "Invalid LithTech animation length"},
        {"key count 2001", idle([](AbcAnimation& a) { a.keyCount = 2001; }), {}, "Invalid LithTech animation length"},
        {"times 0, 50, 40",
         idle([](AbcAnimation& a) {
             a.keyTimes = {0, 50, 40};
         }),
         {},
         "LithTech animation times are out of order"},
        {"track kind 0",
         idle([](AbcAnimation& a) {
             a.trackKinds = {-1, -1, 0};
         }),
         {},
         "Unsupported LithTech animation track"},
        {"zero rotation",
         idle([](AbcAnimation& a) {
             a.frames[4].rotation = {0, 0, 0, 0};
         }),
         {},
         "Invalid model quaternion"},
        {"infinite rotation",
         idle([](AbcAnimation& a) {
             // 1e30 is a finite float, but its square of 1e60 is far beyond the float range, so
             // the squared length becomes infinite.
             a.frames[4].rotation = {0, 1e30f, 1e30f, 0};
         }),
         {},
         "Invalid model quaternion"},
        // Eight keys: the zero rotation in the second run of four of node 0, a bad track kind on a
        // later node. Node 0's keys are read before node 2's track kind.
        {"zero rotation among eight keys, a later track broken",
         idle([](AbcAnimation& a) {
             a.keyTimes = {0, 10, 20, 30, 40, 50, 60, 70};
             // Frames are ordered by key and then by node, 8 * 9 = 72 in all. The filler rotation
             // is not of unit length, which is allowed because it can be normalised.
             a.frames.assign(8 * m4NodeCount, Transform{{1, 2, 3}, {0, 0, 0.5f, 2}});
             // Index 5 * 9 = 45 is key 5 of node 0, inside the second run of four, keys 4 to 7.
             a.frames[5 * m4NodeCount].rotation = {0, 0, 0, 0};
             // With two faults in one file, the message shows which was met first. A loader that
             // checked the track kinds of all nodes up front would report the unsupported track
             // instead.
             a.trackKinds = {-1, -1, 0};
         }),
         {},
         "Invalid model quaternion"},
        {"a byte after the last animation", {}, appendTo("Animation", 1), "Unexpected trailing animation data"},
        {"a track too few",
         idle([](AbcAnimation& a) { a.nodeCount = m4NodeCount - 1; }),
         {},
         "Truncated LithTech model section"},
        {"a track too many",
         idle([](AbcAnimation& a) { a.nodeCount = m4NodeCount + 1; }),
         {},
         "Unexpected trailing animation data"},
        // Claims 2000 keys, but the section holds a single one: read through into nothing.
        {"keys without data", idle([](AbcAnimation& a) { a.keyCount = 2000; }), {}, "Truncated LithTech model section"},
        {"animation count above the animations",
         [](AbcModel& m) { m.animationCount = 2; },
         {},
         "Truncated LithTech model section"},
        {"key string cut", {}, cutSection("Animation", 40), "Truncated LithTech model section"},
    });
}

TEST(ModelLoading, FromAFile) {
    TempDir dir;
    writeAbc(dir / "M4.ABC", m4Viewmodel());
    LithTechModel model;
    model.load(dir / "M4.ABC");
    EXPECT_EQ(model.nodes.size(), std::size_t{m4NodeCount});
    EXPECT_TRUE(model.fitsHands);
    // "AK.ABC" was never written. The message carries the bare file name without its directory, so
    // it does not depend on where the temporary directory is. The M4A1 loaded before has to
    // survive this failure too.
    EXPECT_EQ(errorOf([&] { model.load(dir / "AK.ABC"); }), "Could not open asset or asset size is invalid: AK.ABC");
    EXPECT_EQ(model.nodes.size(), std::size_t{m4NodeCount});
}

// Names have to match exactly: a different case, a missing last letter and a trailing blank all
// fail. hasBone answers false for an unknown name, while boneIndex throws, so callers of boneIndex
// need no check for a special index.
TEST(ModelLoading, BoneLookup) {
    const LithTechModel model = loaded(m4Viewmodel());
    EXPECT_EQ(model.boneIndex("l_finger"), std::uint32_t{m4LeftFinger});
    EXPECT_TRUE(model.hasBone("r_wrist"));
    EXPECT_FALSE(model.hasBone("R_wrist"));
    EXPECT_FALSE(model.hasBone("r_wris"));
    EXPECT_EQ(errorOf([&] { model.boneIndex("l_wrist "); }), "The viewmodel skeleton is missing a bone");
}

}  // namespace
}  // namespace trevik
