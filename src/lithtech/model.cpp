#include "lithtech/model.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "lithtech/asset_reading.h"
#include "lithtech/skinning.h"

namespace trevik {
namespace {

// ----------------------------------------------------------------------------------------------
// Weapon identification: the skeleton's bone names tell which weapon a model is.

// The weapon root bones in the order they are tried; a skeleton holding none of them is an AK47.
constexpr std::string_view rootBoneNames[] = {
    "DesertEagle_b",  // Desert Eagle
    "j_paraord",      // P14
    "beretta_b",      // M9
    "J_P90",          // P90
    "j_M4",           // M4A1
    "m240_b",         // M240G
    "mp5pdw",         // MP5K
    "j_UMP",          // UMP45
    "LAW_b",          // LAW
    "hk69a1_b",       // HK69
    "j_AW",           // AW50
    "psg1",           // PSG1
    "j_Spas",         // SPAS15
    "j_USAS",         // USAS12
    "remington_b",    // M870
    "fragg_b",        // frag grenade
    "knifebone",      // knife
};
constexpr std::string_view fallbackRootBone = "ak47_b";

// The selector bone is decided on its own: the first marker bone the skeleton holds names it.
struct SelectorRule {
    std::string_view marker;
    std::string_view selector;  // empty: the weapon has no selector
};
constexpr SelectorRule selectorRules[] = {
    {"knifebone", ""},   {"fragg_b", ""},        {"beretta_b", "safety_b"},
    {"J_P90", "joint2"}, {"j_Spas", "j_Safety"}, {"remington_b", "safe_b"},
};
constexpr std::string_view defaultSelectorBone = "j_safety";

// Where the P90's casings leave when its model has no usable "case_eject" socket, in the weapon
// bone's space.
constexpr Vec3 p90CaseOffset{-0.72f, 1.3f, 0.0f};

// The M4A1 hands: how far, where and about which weapon-space axis each may turn.
struct HandConstants {
    std::string_view wrist;
    Vec3 pivot;
    Vec3 axis;
    float maxAngle;
};
constexpr HandConstants handConstants[2] = {
    {"l_wrist", {-7.0f, -1.96f, 0.0f}, {1, 0, 0}, 0.31415927f},   // 18 degrees
    {"r_wrist", {-0.79f, -3.61f, 0.0f}, {0, 1, 0}, 0.17453292f},  // 10 degrees
};

std::string_view rootBoneName(const LithTechModel& model) {
    for (const std::string_view name : rootBoneNames)
        if (model.hasBone(name)) return name;
    return fallbackRootBone;
}

std::string_view selectorBoneName(const LithTechModel& model) {
    for (const SelectorRule& rule : selectorRules)
        if (model.hasBone(rule.marker)) return rule.selector;
    return defaultSelectorBone;
}

Vec3 selectorAxisOf(const LithTechModel& model) {
    if (model.hasBone("J_P90")) return {0, 1, 0};
    if (model.hasBone("j_M4")) return {0, 0, 1};
    return {1, 0, 0};
}

// ----------------------------------------------------------------------------------------------
// Section readers.

// The bone count of "Header", after checking the version; `wrongVersion` is the caller's message.
std::uint32_t readHeader(SectionView section, std::int32_t version, const char* wrongVersion) {
    SectionCursor cursor(section);
    if (cursor.i32() != version) throw std::runtime_error(wrongVersion);
    cursor.skip(8);
    return cursor.u32();
}

bool droppedPiece(std::string_view name, bool keepSilencer, bool keepScope) {
    return (name == "scope0" && !keepScope) || (name == "silencer" && !keepSilencer) || name == "laser" ||
           name.starts_with("cHand") || name.starts_with("dHand");
}

// Corners of one piece: u, v, vertex index (10 bytes each).
void readCorners(SectionCursor& cursor, std::uint32_t triangles, std::vector<TriangleCorner>& corners) {
    const std::uint32_t count = triangles * 3;
    cursor.require(std::uint64_t{count} * 10);
    corners.resize(count);
    for (TriangleCorner& corner : corners) {
        corner.u = cursor.f32();
        corner.v = cursor.f32();
        corner.vertex = cursor.u16();
    }
}

ModelVertex readVertex(SectionCursor& cursor, const std::vector<SkeletonNode>& nodes) {
    ModelVertex vertex{};
    vertex.influenceCount = cursor.u16();
    if (vertex.influenceCount < 1 || vertex.influenceCount > 4)
        throw std::runtime_error("Invalid LithTech vertex influences");
    cursor.skip(2);
    for (std::uint32_t i = 0; i < vertex.influenceCount; ++i) {
        VertexInfluence& influence = vertex.influences[i];
        influence.bone = cursor.u32();
        if (influence.bone >= nodes.size()) throw std::runtime_error("Invalid LithTech bone index");
        influence.offset = cursor.vec3();
        influence.weight = cursor.f32();
    }
    vertex.position = cursor.vec3();
    const Vec3 normal = cursor.vec3();
    // Skinning sums rotated normals without knowing the bind pose, so each influence keeps the
    // normal in its bone's bind frame, already weighted.
    for (std::uint32_t i = 0; i < vertex.influenceCount; ++i) {
        VertexInfluence& influence = vertex.influences[i];
        const std::array<Vec3, 3>& axes = nodes[influence.bone].bindAxes;
        influence.normal = Vec3{dot(axes[0], normal), dot(axes[1], normal), dot(axes[2], normal)} * influence.weight;
    }
    return vertex;
}

ModelPiece readPiece(SectionCursor& cursor, const std::vector<SkeletonNode>& nodes, std::uint32_t skipAfterTexture) {
    ModelPiece piece;
    piece.texture = cursor.u16();
    cursor.skip(skipAfterTexture);
    piece.name = cursor.string();
    const std::uint32_t triangles = cursor.u32();
    if (triangles > 65000 || piece.texture > 1) throw std::runtime_error("Unsupported LithTech mesh");
    readCorners(cursor, triangles, piece.corners);

    const std::uint32_t vertexCount = cursor.u32();
    if (vertexCount > 65535) throw std::runtime_error("Invalid LithTech mesh vertex count");
    // Reserve no more than the section can hold (a vertex record is at least 48 bytes), so that a
    // count the file does not back with data cannot demand a large allocation.
    piece.vertices.reserve(std::min(vertexCount, cursor.remaining() / 48));
    for (std::uint32_t i = 0; i < vertexCount; ++i) piece.vertices.push_back(readVertex(cursor, nodes));

    for (const TriangleCorner& corner : piece.corners)
        if (corner.vertex >= vertexCount) throw std::runtime_error("Invalid LithTech triangle");
    return piece;
}

// The optional "Sockets" section: the muzzle and casing sockets, by name.
void readSockets(SectionView section, LithTechModel& model) {
    SectionCursor cursor(section);
    const std::uint32_t count = cursor.u32();
    const std::string_view muzzleName = model.hasBone("j_paraord") ? "barrel_tip2" : "barrel_tip";
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t node = cursor.u32();
        const std::string name = cursor.string();
        const Quat rotation = cursor.quat();
        const Vec3 position = cursor.vec3();
        if (node >= model.nodes.size()) continue;
        if (name == muzzleName)
            model.muzzleSocket = {node, position, quatNormalized(rotation)};
        else if (name == "case_eject")
            model.caseSocket = {node, position, quatNormalized(rotation)};
    }
}

// The first index after `wrist` whose node lies outside the wrist's subtree.
std::uint32_t subtreeEndOf(const std::vector<SkeletonNode>& nodes, std::uint32_t wrist) {
    for (std::uint32_t j = wrist + 1; j < nodes.size(); ++j)
        if (nodes[j].parent < static_cast<std::int32_t>(wrist)) return j;
    return static_cast<std::uint32_t>(nodes.size());
}

// The M4A1 hand records: each wrist's rest position in the weapon bone's space, from "idle0" at 0 ms.
void fillHandRecords(LithTechModel& model) {
    std::vector<Transform> rest;
    model.pose("idle0", 0.0f, 0.0f, rest);
    const Transform& weapon = rest[model.weaponBone];
    const Quat inverse{-weapon.rotation.x, -weapon.rotation.y, -weapon.rotation.z, weapon.rotation.w};
    for (std::size_t h = 0; h < 2; ++h) {
        HandFit& hand = model.hands[h];
        const HandConstants& constants = handConstants[h];
        hand.wristBone = model.boneIndex(constants.wrist);
        hand.subtreeEnd = subtreeEndOf(model.nodes, hand.wristBone);
        hand.restOffset = quatRotate(inverse, rest[hand.wristBone].translation - weapon.translation);
        hand.pivot = constants.pivot;
        hand.axis = constants.axis;
        hand.maxAngle = constants.maxAngle;
    }
}

}  // namespace

std::vector<SkeletonNode> readNodes(SectionView section, std::uint32_t boneCount) {
    SectionCursor cursor(section);
    cursor.skip(4);
    std::vector<SkeletonNode> nodes;
    // The nodes are stored depth first; the open subtrees are (node, children still to come).
    struct OpenNode {
        std::int32_t node;
        std::uint32_t childrenLeft;
    };
    std::vector<OpenNode> open;
    for (std::uint32_t k = 0; k < boneCount; ++k) {
        SkeletonNode node;
        node.name = cursor.string();
        const std::uint32_t index = cursor.u16();
        cursor.skip(5);
        float matrix[16];
        for (float& value : matrix) value = cursor.f32();
        const std::uint32_t children = cursor.u32();
        if (index != k || children > boneCount - (k + 1)) throw std::runtime_error("Invalid LithTech skeleton order");

        while (!open.empty() && open.back().childrenLeft == 0) open.pop_back();
        if (open.empty()) {
            node.parent = -1;
        } else {
            node.parent = open.back().node;
            --open.back().childrenLeft;
        }
        if (children > 0) open.push_back({static_cast<std::int32_t>(k), children});
        // Column c of the upper-left 3x3, the matrix stored row by row.
        for (int c = 0; c < 3; ++c) node.bindAxes[c] = {matrix[c], matrix[4 + c], matrix[8 + c]};
        nodes.push_back(std::move(node));
    }
    if (!cursor.atEnd()) throw std::runtime_error("Unexpected trailing skeleton data");
    return nodes;
}

std::vector<ModelPiece> readPieces(SectionView section, const std::vector<SkeletonNode>& nodes,
                                   std::uint32_t skipAfterTexture, bool keepSilencer, bool singlePiece,
                                   bool keepScope) {
    SectionCursor cursor(section);
    cursor.require(8);
    cursor.skip(4);
    const std::uint32_t count = cursor.u32();
    if (count < 1 || count > 64 || (singlePiece && count != 1)) throw std::runtime_error("Invalid LithTech mesh count");
    std::vector<ModelPiece> pieces;
    for (std::uint32_t i = 0; i < count; ++i) {
        ModelPiece piece = readPiece(cursor, nodes, skipAfterTexture);
        if (!droppedPiece(piece.name, keepSilencer, keepScope)) pieces.push_back(std::move(piece));
    }
    if (!singlePiece && !cursor.atEnd()) throw std::runtime_error("Unexpected trailing mesh data");
    return pieces;
}

void LithTechModel::load(const std::filesystem::path& path) { loadFromMemory(readAsset(path, viewmodelAssetLimit)); }

void LithTechModel::loadFromMemory(const std::vector<std::uint8_t>& file) {
    // Built aside and moved in at the end, so that a failed load leaves this model as it was.
    LithTechModel model;
    const std::vector<LithTechSection> sections = readSections(file);

    // Header, skeleton, pieces, animations.
    const std::uint32_t boneCount = readHeader(requireSection(file, sections, "Header"), 108,
                                               "The first-person model must be LithTech ABC version 108");
    if (boneCount < 1 || boneCount > 256) throw std::runtime_error("Invalid LithTech bone count");
    model.nodes = readNodes(requireSection(file, sections, "Nodes"), boneCount);
    model.pieces = readPieces(requireSection(file, sections, "Pieces"), model.nodes, 20, model.hasBone("j_paraord"),
                              false, model.hasBone("j_AW"));
    for (ModelPiece& piece : model.pieces) prepareSkinning(piece);
    const std::uint32_t nodeCount = static_cast<std::uint32_t>(model.nodes.size());
    model.animations = readAnimations(requireSection(file, sections, "Animation"), nodeCount);

    // The bones the plug-in turns or attaches to, by weapon.
    model.fitsHands = model.hasBone("j_M4");
    model.weaponBone = model.boneIndex(rootBoneName(model));
    const std::string_view selector = selectorBoneName(model);
    model.selectorBone = selector.empty() ? nodeCount : model.boneIndex(selector);
    model.selectorAxis = selectorAxisOf(model);

    // Sockets; the P90 has a default casing socket on its weapon bone.
    if (const std::optional<SectionView> sockets = findSection(file, sections, "Sockets")) readSockets(*sockets, model);
    if (model.hasBone("J_P90") && model.caseSocket.node >= nodeCount)
        model.caseSocket = {model.weaponBone, p90CaseOffset, {0, 0, 0, 1}};

    if (model.fitsHands) fillHandRecords(model);
    *this = std::move(model);
}

std::uint32_t LithTechModel::boneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<std::uint32_t>(i);
    throw std::runtime_error("The viewmodel skeleton is missing a bone");
}

bool LithTechModel::hasBone(std::string_view name) const {
    for (const SkeletonNode& node : nodes)
        if (node.name == name) return true;
    return false;
}

}  // namespace trevik
