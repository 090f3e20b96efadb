#include "lithtech/model.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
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

// Corners of one piece: u, v, vertex index (10 bytes each), from one checked span.
// Returns one past the largest vertex index a corner names (0 without corners), for the check
// against the vertex count that follows them in the file.
std::uint32_t readCorners(SectionCursor& cursor, std::uint32_t triangles, std::vector<TriangleCorner>& corners) {
    const std::uint32_t count = triangles * 3;
    cursor.require(std::uint64_t{count} * 10);
    const std::uint8_t* at = cursor.take(count * 10);
    // Reserved and appended rather than resized, which would zero them all first.
    corners.reserve(count);
    std::uint32_t end = 0;
    for (std::uint32_t i = 0; i < count; ++i, at += 10) {
        const std::uint16_t vertex = static_cast<std::uint16_t>(loadU16(at + 8));
        corners.push_back({loadF32(at), loadF32(at + 4), vertex});
        end = std::max(end, std::uint32_t{vertex} + 1);
    }
    return end;
}

// The nodes' bind frames with their columns regrouped by component, for the three dot products
// of a normal at once: lane c of x is bindAxes[c].x.
struct BindFrames {
    explicit BindFrames(const std::vector<SkeletonNode>& nodes) : lanes(nodes.size() * 12) {
        for (std::size_t n = 0; n < nodes.size(); ++n)
            for (int c = 0; c < 3; ++c) {
                const Vec3 axis = nodes[n].bindAxes[c];
                lanes[n * 12 + c] = axis.x;
                lanes[n * 12 + 4 + c] = axis.y;
                lanes[n * 12 + 8 + c] = axis.z;
            }
    }
    std::vector<float> lanes;  // per node x, y, z, 4 floats each (the last one 0)
};

// Skinning sums rotated normals without knowing the bind pose, so each influence keeps the normal
// in its bone's bind frame, already weighted: (dot(axes[0], n), dot(axes[1], n), dot(axes[2], n))
// times the weight, each lane a dot product in its own order. `nx`, `ny`, `nz` and `weight` hold
// their value in every lane; lane 3 of the result is 0 times the weight.
__m128 bindNormal(const BindFrames& frames, std::uint32_t bone, __m128 nx, __m128 ny, __m128 nz, __m128 weight) {
    const float* frame = frames.lanes.data() + std::size_t{bone} * 12;
    const __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(frame), nx), _mm_mul_ps(_mm_loadu_ps(frame + 4), ny));
    const __m128 dots = _mm_add_ps(xy, _mm_mul_ps(_mm_loadu_ps(frame + 8), nz));
    return _mm_mul_ps(dots, weight);
}

void bindNormals(const BindFrames& frames, Vec3 normal, ModelVertex& vertex) {
    const __m128 nx = _mm_set1_ps(normal.x);
    const __m128 ny = _mm_set1_ps(normal.y);
    const __m128 nz = _mm_set1_ps(normal.z);
    for (std::uint32_t i = 0; i < vertex.influenceCount; ++i) {
        VertexInfluence& influence = vertex.influences[i];
        const __m128 weighted = bindNormal(frames, influence.bone, nx, ny, nz, _mm_set1_ps(influence.weight));
        // x and y, then z: a 16-byte store would run into the next influence.
        _mm_storel_pi(reinterpret_cast<__m64*>(&influence.normal.x), weighted);
        _mm_store_ss(&influence.normal.z, _mm_movehl_ps(weighted, weighted));
    }
}

// A vertex record: uint16 influence count (1..4), skip 2, per influence uint32 bone, 3 floats
// offset, float weight; then 3 floats position and 3 floats normal.
constexpr std::uint32_t vertexRecordSize(std::uint32_t influences) { return 4 + 20 * influences + 24; }

// A record cut short by the section's end, field by field, so that it fails exactly where it ends
// (or earlier, on a bad count or bone).
void readVertexFieldByField(SectionCursor& cursor, const std::vector<SkeletonNode>& nodes, const BindFrames& frames,
                            ModelVertex& vertex) {
    vertex = ModelVertex{};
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
    bindNormals(frames, cursor.vec3(), vertex);
}

// The two 16-byte halves of one influence as ModelVertex holds it: (bone, weight, offset x, y) and
// (offset z, normal x, y, z). The whole-record reader builds them in registers and stores them whole.
static_assert(sizeof(VertexInfluence) == 32 && offsetof(VertexInfluence, weight) == 4 &&
              offsetof(VertexInfluence, offset) == 8 && offsetof(VertexInfluence, normal) == 20);
static_assert(sizeof(ModelVertex) == 144 && offsetof(ModelVertex, influenceCount) == 128 &&
              offsetof(ModelVertex, position) == 132);

// One vertex whose whole record is there: the errors it can meet then are the count (checked by
// the caller) and the bones, found in the same order as field by field. Every byte of `vertex` is
// written, the unused influences as zeros, and the normals come from the values just read.
void readWholeVertex(const std::uint8_t* record, std::uint32_t count, std::uint32_t nodeCount,
                     const BindFrames& frames, ModelVertex& vertex, VertexInfluence* staged) {
    const std::uint8_t* tail = record + 4 + 20 * count;  // position, then normal
    const __m128 nx = _mm_set1_ps(loadF32(tail + 12));
    const __m128 ny = _mm_set1_ps(loadF32(tail + 16));
    const __m128 nz = _mm_set1_ps(loadF32(tail + 20));
    float* out = reinterpret_cast<float*>(&vertex);
    for (std::uint32_t i = 0; i < 4; ++i, out += 8) {
        if (i >= count) {
            _mm_storeu_ps(out, _mm_setzero_ps());
            _mm_storeu_ps(out + 4, _mm_setzero_ps());
            continue;
        }
        // On file: uint32 bone, 3 floats offset, float weight (little-endian, as x86 loads them).
        const std::uint8_t* at = record + 4 + 20 * i;
        const std::uint32_t bone = loadU32(at);
        if (bone >= nodeCount) throw std::runtime_error("Invalid LithTech bone index");
        const __m128 fields = _mm_loadu_ps(reinterpret_cast<const float*>(at));  // bone, offset x, y, z
        const __m128 weight = _mm_set_ss(loadF32(at + 16));
        // bone, weight, offset x, y: (bone, weight, x, weight) from the unpack, then x and y.
        const __m128 low = _mm_shuffle_ps(_mm_unpacklo_ps(fields, weight), fields, _MM_SHUFFLE(2, 1, 1, 0));
        const __m128 normal = bindNormal(frames, bone, nx, ny, nz, _mm_shuffle_ps(weight, weight, 0));
        // offset z, normal x, y, z: (z, z, nx, nx), then z, nx and ny, nz.
        const __m128 zx = _mm_shuffle_ps(fields, normal, _MM_SHUFFLE(0, 0, 3, 3));
        const __m128 high = _mm_shuffle_ps(zx, normal, _MM_SHUFFLE(2, 1, 2, 0));
        _mm_storeu_ps(out, low);
        _mm_storeu_ps(out + 4, high);
        float* copy = reinterpret_cast<float*>(staged + i);
        _mm_storeu_ps(copy, low);
        _mm_storeu_ps(copy + 4, high);
    }
    // The count, then the position: the 4 bytes before the position, with the count put in.
    const __m128 position = _mm_loadu_ps(reinterpret_cast<const float*>(tail - 4));
    _mm_storeu_ps(out, _mm_move_ss(position, _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(count)))));
}

// The next vertex of a piece, read where emplace_back constructs it: the conversion's result is
// the vector's new element itself, so the record is parsed straight into it (not into a zeroed
// element or a temporary copied in). One bounds check when the whole record is there; its
// influences go to the skinning layout's builder from the same registers.
struct VertexReader {
    SectionCursor& cursor;
    const std::vector<SkeletonNode>& nodes;
    const BindFrames& frames;
    SkinningLayoutBuilder& skinning;
    std::uint32_t index;

    operator ModelVertex() const {
        ModelVertex vertex;
        const std::uint8_t* head = cursor.peek(2);
        const std::uint32_t count = head ? loadU16(head) : 0;
        if (count < 1 || count > 4 || cursor.remaining() < vertexRecordSize(count)) {
            readVertexFieldByField(cursor, nodes, frames, vertex);
            skinning.add(vertex, index);
        } else {
            readWholeVertex(cursor.take(vertexRecordSize(count)), count, static_cast<std::uint32_t>(nodes.size()),
                            frames, vertex, skinning.stage(count));
            skinning.addStaged(count, index);
        }
        return vertex;
    }
};

ModelPiece readPiece(SectionCursor& cursor, const std::vector<SkeletonNode>& nodes, const BindFrames& frames,
                     std::uint32_t skipAfterTexture) {
    ModelPiece piece;
    piece.texture = cursor.u16();
    cursor.skip(skipAfterTexture);
    piece.name = cursor.string();
    const std::uint32_t triangles = cursor.u32();
    if (triangles > 65000 || piece.texture > 1) throw std::runtime_error("Unsupported LithTech mesh");
    const std::uint32_t cornersEnd = readCorners(cursor, triangles, piece.corners);

    const std::uint32_t vertexCount = cursor.u32();
    if (vertexCount > 65535) throw std::runtime_error("Invalid LithTech mesh vertex count");
    // Reserve no more than the section can hold (a vertex record is at least 48 bytes), so that a
    // count the file does not back with data cannot demand a large allocation.
    const std::uint32_t capacity = std::min(vertexCount, cursor.remaining() / 48);
    piece.vertices.reserve(capacity);
    // The skinning layout is made as the vertices come in.
    SkinningLayoutBuilder skinning(capacity);
    for (std::uint32_t i = 0; i < vertexCount; ++i)
        piece.vertices.emplace_back(VertexReader{cursor, nodes, frames, skinning, i});

    // After the vertices, whose errors come first.
    if (cornersEnd > vertexCount) throw std::runtime_error("Invalid LithTech triangle");
    piece.skinning = skinning.finish(piece.vertices.size());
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
    // Room for as many nodes as the section can hold (a node record is at least 77 bytes), so that
    // neither vector grows node by node.
    const std::uint32_t capacity = std::min(boneCount, cursor.remaining() / 77);
    std::vector<SkeletonNode> nodes;
    nodes.reserve(capacity);
    // The nodes are stored depth first; the open subtrees are (node, children still to come).
    struct OpenNode {
        std::int32_t node;
        std::uint32_t childrenLeft;
    };
    std::vector<OpenNode> open;
    open.reserve(capacity);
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
    const BindFrames frames(nodes);
    for (std::uint32_t i = 0; i < count; ++i) {
        ModelPiece piece = readPiece(cursor, nodes, frames, skipAfterTexture);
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
