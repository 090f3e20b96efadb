#include "support/sample_pack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/sound_bank.h"
#include "lithtech/math.h"
#include "render/image_files.h"
#include "support/dtx_writer.h"
#include "support/sample_art.h"
#include "support/wav_writer.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::test {
namespace {

constexpr float degrees = 3.14159265f / 180.0f;

Quat axisAngle(Vec3 axis, float angle) {
    const float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

// ---------------------------------------------------------------------------------------------
// Weapons: shape and identifying bones.

enum class Shape { rifle, pistol, shotgun, launcher, grenade, knife };

struct WeaponLook {
    const char* rootBone;      // the name that identifies the weapon to the loader
    const char* selectorBone;  // nullptr where the loader expects none
    Shape shape;
    float halfLength;    // of the body along z
    float barrelLength;  // in front of the body
    bool magazine;       // has "clip0", "clip1" and "topbullet"
};

constexpr WeaponLook looks[weaponCount] = {
    {"j_M4", "j_safety", Shape::rifle, 2.6f, 2.4f, true},
    {"ak47_b", "j_safety", Shape::rifle, 2.8f, 2.2f, true},
    {"J_P90", "joint2", Shape::rifle, 2.4f, 1.0f, true},
    {"m240_b", "j_safety", Shape::rifle, 3.2f, 3.0f, true},
    {"beretta_b", "safety_b", Shape::pistol, 1.4f, 0.2f, true},
    {"j_paraord", "j_safety", Shape::pistol, 1.4f, 0.2f, true},
    {"DesertEagle_b", "j_safety", Shape::pistol, 1.6f, 0.2f, true},
    {"mp5pdw", "j_safety", Shape::rifle, 2.0f, 0.8f, true},
    {"j_UMP", "j_safety", Shape::rifle, 2.2f, 1.2f, true},
    {"LAW_b", "j_safety", Shape::launcher, 4.0f, 0.0f, false},
    {"hk69a1_b", "j_safety", Shape::launcher, 2.2f, 1.6f, false},
    {"j_AW", "j_safety", Shape::rifle, 3.0f, 3.6f, true},
    {"psg1", "j_safety", Shape::rifle, 3.0f, 3.2f, true},
    {"j_Spas", "j_Safety", Shape::shotgun, 2.8f, 2.6f, true},
    {"j_USAS", "j_safety", Shape::shotgun, 2.6f, 2.0f, true},
    {"remington_b", "safe_b", Shape::shotgun, 2.8f, 2.8f, false},
    {"fragg_b", nullptr, Shape::grenade, 0.7f, 0.0f, false},
    {"knifebone", nullptr, Shape::knife, 1.0f, 0.0f, false},
};

Vec3 selectorAxisOf(WeaponIndex weapon) {
    if (weapon == 2) return {0, 1, 0};
    if (weapon == 0) return {0, 0, 1};
    return {1, 0, 0};
}

// The skeleton: an origin, the weapon with its selector, magazine and slide, and two arms whose
// wrists hold the hands. Arms hang from the origin, not from the weapon, so that the M4A1's hand
// fitting has something to correct.
struct Rig {
    std::vector<AbcBone> bones;
    std::vector<Transform> rest;   // local transform of each bone at rest ("idle0" at time 0)
    Quat viewToModel{0, 0, 0, 1};  // turns a direction of the view into the model's space
    std::uint32_t weapon = 0, selector = 0, magazine = 0, slide = 0;
    std::uint32_t leftForearm = 0, leftWrist = 0, leftFingers = 0, rightForearm = 0, rightWrist = 0, rightFingers = 0;
    bool hasSelector = false;
};

// The renderer places a viewmodel with the user's placement settings plus the weapon's own
// (offset, yaw, pitch about a fixed pivot). The rig is laid out backwards through that placement
// for the default settings, so that every weapon sits in the lower right of the view, its barrel
// towards the crosshair.
constexpr Vec3 placementPivot{2.172f, 0.35f, 5.25f};
constexpr Vec3 defaultOffset{2.35f, -4.15f, 3.6f};
constexpr float defaultYawDegrees = -11, defaultPitchDegrees = -6;

Quat placementRotation(WeaponIndex w) {
    const ViewmodelPlacement& placement = viewmodelPlacement[w];
    const float yaw = (defaultYawDegrees + placement.yawDelta) * degrees;
    const float pitch = (defaultPitchDegrees + placement.pitchDelta) * degrees;
    return quatMultiply(axisAngle({1, 0, 0}, pitch), axisAngle({0, 1, 0}, yaw));  // yaw first, then pitch
}

Vec3 modelPointForView(WeaponIndex w, Vec3 view) {
    const ViewmodelPlacement& placement = viewmodelPlacement[w];
    const Vec3 offset = defaultOffset + Vec3{placement.offsetRight, placement.offsetUp, placement.offsetForward};
    return quatRotate(conjugate(placementRotation(w)), view - placementPivot - offset) + placementPivot;
}

Rig buildRig(WeaponIndex w) {
    const WeaponLook& look = looks[w];
    Rig rig;
    rig.viewToModel = conjugate(placementRotation(w));
    const auto add = [&](std::string name, std::int32_t parent, Transform local) {
        rig.bones.push_back({std::move(name), parent});
        rig.rest.push_back(local);
        return static_cast<std::uint32_t>(rig.bones.size() - 1);
    };
    const bool handgun = look.shape == Shape::pistol || look.shape == Shape::grenade || look.shape == Shape::knife;
    const Vec3 viewAt = handgun ? Vec3{1.5f, -0.9f, 7.0f} : Vec3{1.6f, -1.1f, 7.5f};
    // Turned a little towards the centre of the view, and aimed slightly up.
    const Quat aim = quatMultiply(axisAngle({0, 1, 0}, -4 * degrees), axisAngle({1, 0, 0}, -2 * degrees));
    const Transform weaponFrame{modelPointForView(w, viewAt), quatMultiply(rig.viewToModel, aim)};
    const auto onWeapon = [&](Vec3 local) { return transformPoint(weaponFrame, local); };

    add("Origin", -1, {{0, 0, 0}, {0, 0, 0, 1}});
    rig.weapon = add(look.rootBone, 0, weaponFrame);
    if (look.selectorBone != nullptr) {
        rig.selector = add(look.selectorBone, 1, {{0.4f, 0.2f, -look.halfLength * 0.4f}, {0, 0, 0, 1}});
        rig.hasSelector = true;
    }
    rig.magazine = add("j_mag", 1, {{0, -0.6f, look.halfLength * 0.25f}, {0, 0, 0, 1}});
    rig.slide = add("j_slide", 1, {{0, 0.55f, 0}, {0, 0, 0, 1}});

    // Wrists at the grip (right) and under the fore-end (left); both on the grip for a handgun.
    // The arms are turned with the weapon, so their boxes line up with it.
    const Vec3 rightWrist{0.9f, -1.9f, -look.halfLength * 0.5f};
    const Vec3 leftWrist = handgun ? rightWrist + Vec3{-1.1f, -0.3f, 0.4f} : Vec3{-0.9f, -1.1f, look.halfLength * 0.6f};
    const Vec3 leftElbow = leftWrist + Vec3{0.4f, -2.6f, -3.4f};
    const Vec3 rightElbow = rightWrist + Vec3{1.2f, -2.4f, -3.0f};
    rig.leftForearm = add("l_forearm", 0, {onWeapon(leftElbow), weaponFrame.rotation});
    rig.leftWrist = add("l_wrist", static_cast<std::int32_t>(rig.leftForearm), {leftWrist - leftElbow, {0, 0, 0, 1}});
    rig.leftFingers = add("l_fingers", static_cast<std::int32_t>(rig.leftWrist), {{0.1f, 0.3f, 0.7f}, {0, 0, 0, 1}});
    rig.rightForearm = add("r_forearm", 0, {onWeapon(rightElbow), weaponFrame.rotation});
    rig.rightWrist =
        add("r_wrist", static_cast<std::int32_t>(rig.rightForearm), {rightWrist - rightElbow, {0, 0, 0, 1}});
    rig.rightFingers = add("r_fingers", static_cast<std::int32_t>(rig.rightWrist), {{-0.1f, 0.3f, 0.7f}, {0, 0, 0, 1}});
    return rig;
}

// A bind matrix as the file stores it, row by row: the rest rotation in the upper-left 3 x 3 (its
// columns are the bone's axes in model space) and the rest position in the last column.
AbcMatrix bindMatrix(const Transform& frame) {
    const Vec3 x = quatRotate(frame.rotation, {1, 0, 0});
    const Vec3 y = quatRotate(frame.rotation, {0, 1, 0});
    const Vec3 z = quatRotate(frame.rotation, {0, 0, 1});
    const Vec3 t = frame.translation;
    return {x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z, 0, 0, 0, 1};
}

// Model-space transforms of the rest pose.
std::vector<Transform> restModelSpace(const Rig& rig) {
    std::vector<Transform> out(rig.rest.size());
    for (std::size_t i = 0; i < rig.rest.size(); ++i) {
        const Transform& local = rig.rest[i];
        if (rig.bones[i].parent < 0) {
            out[i] = local;
            continue;
        }
        const Transform& parent = out[static_cast<std::size_t>(rig.bones[i].parent)];
        out[i] = {transformPoint(parent, local.translation), quatMultiply(parent.rotation, local.rotation)};
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Meshes.

struct MeshVertex {
    Vec3 position;  // in the space of the piece's bone
    Vec3 normal;
    float u, v;
    std::uint32_t secondBone = 0;  // blended 50/50 with this bone when secondWeight > 0
    float secondWeight = 0;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // three per triangle
};

void addQuad(Mesh& mesh, const std::array<Vec3, 4>& corners, Vec3 normal) {
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back({corners[static_cast<std::size_t>(i)], normal, uv[i][0], uv[i][1]});
    for (const int k : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<std::uint16_t>(base + k));
}

// An axis-aligned box, flat-shaded (four vertices a face).
Mesh box(Vec3 center, Vec3 half) {
    Mesh mesh;
    const auto p = [&](float sx, float sy, float sz) {
        return Vec3{center.x + sx * half.x, center.y + sy * half.y, center.z + sz * half.z};
    };
    addQuad(mesh, {p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)}, {1, 0, 0});
    addQuad(mesh, {p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1)}, {-1, 0, 0});
    addQuad(mesh, {p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1)}, {0, 1, 0});
    addQuad(mesh, {p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1)}, {0, -1, 0});
    addQuad(mesh, {p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)}, {0, 0, 1});
    addQuad(mesh, {p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1)}, {0, 0, -1});
    return mesh;
}

// A closed cylinder along z from z0 to z1 around (x, y).
Mesh cylinder(float x, float y, float radius, float z0, float z1, int segments = 12) {
    Mesh mesh;
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 n{std::cos(a), std::sin(a), 0};
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        mesh.vertices.push_back({{x + radius * n.x, y + radius * n.y, z0}, n, u, 0});
        mesh.vertices.push_back({{x + radius * n.x, y + radius * n.y, z1}, n, u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        const auto a = static_cast<std::uint16_t>(2 * i);
        for (const int k : {0, 2, 3, 0, 3, 1}) mesh.indices.push_back(static_cast<std::uint16_t>(a + k));
    }
    for (const float z : {z0, z1}) {
        const float facing = z == z0 ? -1.0f : 1.0f;
        const auto centre = static_cast<std::uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({{x, y, z}, {0, 0, facing}, 0.5f, 0.5f});
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
            mesh.vertices.push_back({{x + radius * std::cos(a), y + radius * std::sin(a), z},
                                     {0, 0, facing},
                                     0.5f + 0.5f * std::cos(a),
                                     0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i) {
            const auto first = static_cast<std::uint16_t>(centre + 1 + i);
            const auto second = static_cast<std::uint16_t>(centre + 1 + (i + 1) % segments);
            mesh.indices.push_back(centre);
            mesh.indices.push_back(facing > 0 ? first : second);
            mesh.indices.push_back(facing > 0 ? second : first);
        }
    }
    return mesh;
}

// A mesh skinned to `bone` (and, per vertex, half to a second bone). Offsets are stored in each
// bone's rest frame and already carry the weight, as the file format has them; positions are the
// model-space rest positions.
AbcPiece skinnedPiece(std::string name, std::uint16_t texture, std::uint32_t bone, const Mesh& mesh,
                      const std::vector<Transform>& rest) {
    AbcPiece piece{.name = std::move(name), .texture = texture};
    for (const MeshVertex& vertex : mesh.vertices) {
        const Vec3 modelPosition = transformPoint(rest[bone], vertex.position);
        const auto offsetIn = [&](std::uint32_t b, float weight) {
            const Transform& frame = rest[b];
            return quatRotate(conjugate(frame.rotation), modelPosition - frame.translation) * weight;
        };
        // Normals are stored in model space; the loader turns them into each bone's bind frame.
        AbcVertex out{
            .influences = {}, .position = modelPosition, .normal = quatRotate(rest[bone].rotation, vertex.normal)};
        if (vertex.secondWeight > 0) {
            out.influences.push_back(
                {.bone = bone, .offset = offsetIn(bone, 1 - vertex.secondWeight), .weight = 1 - vertex.secondWeight});
            out.influences.push_back({.bone = vertex.secondBone,
                                      .offset = offsetIn(vertex.secondBone, vertex.secondWeight),
                                      .weight = vertex.secondWeight});
        } else {
            out.influences.push_back({.bone = bone, .offset = offsetIn(bone, 1), .weight = 1});
        }
        piece.vertices.push_back(out);
    }
    for (const std::uint16_t index : mesh.indices)
        piece.corners.push_back({mesh.vertices[index].u, mesh.vertices[index].v, index});
    return piece;
}

// A forearm box from the elbow to the wrist; the vertices at the wrist end are shared half with
// the wrist, so the forearm bends where the hand turns.
Mesh forearm(Vec3 toWrist, std::uint32_t wristBone) {
    const Vec3 half{0.45f, 0.45f, 0};
    Mesh mesh = box(toWrist * 0.5f, {half.x, half.y, std::sqrt(dot(toWrist, toWrist)) * 0.5f});
    // The box is axis-aligned; shear its ends onto the elbow and the wrist.
    for (MeshVertex& vertex : mesh.vertices) {
        const bool wristEnd = vertex.position.z > toWrist.z * 0.5f;
        const Vec3 end = wristEnd ? toWrist : Vec3{0, 0, 0};
        vertex.position = {end.x + (vertex.position.x - toWrist.x * 0.5f),
                           end.y + (vertex.position.y - toWrist.y * 0.5f), end.z};
        if (wristEnd) {
            vertex.secondBone = wristBone;
            vertex.secondWeight = 0.5f;
        }
    }
    return mesh;
}

std::vector<AbcPiece> weaponPieces(WeaponIndex w, const Rig& rig, const std::vector<Transform>& rest) {
    const WeaponLook& look = looks[w];
    const float L = look.halfLength;
    std::vector<AbcPiece> pieces;
    const auto add = [&](std::string name, std::uint32_t bone, const Mesh& mesh) {
        pieces.push_back(skinnedPiece(std::move(name), 0, bone, mesh, rest));
    };
    switch (look.shape) {
        case Shape::rifle:
        case Shape::shotgun:
            add("body", rig.weapon, box({0, 0, 0}, {0.35f, 0.55f, L}));
            add("barrel", rig.weapon,
                cylinder(0, 0.2f, look.shape == Shape::shotgun ? 0.22f : 0.14f, L, L + look.barrelLength));
            add("stock", rig.weapon, box({0, -0.25f, -L - 1.0f}, {0.3f, 0.6f, 1.0f}));
            add("grip", rig.weapon, box({0, -1.1f, -L * 0.5f}, {0.25f, 0.6f, 0.3f}));
            add(look.shape == Shape::shotgun ? "pump" : "bolt", rig.slide,
                look.shape == Shape::shotgun ? cylinder(0, -0.7f, 0.3f, L * 0.4f, L * 0.9f)
                                             : box({0, 0, 0}, {0.2f, 0.12f, L * 0.4f}));
            break;
        case Shape::pistol:
            add("frame", rig.weapon, box({0, -0.15f, 0}, {0.3f, 0.35f, L}));
            add("grip", rig.weapon, box({0, -1.2f, -L * 0.6f}, {0.28f, 0.9f, 0.4f}));
            add("slide", rig.slide, box({0, -0.25f, 0}, {0.33f, 0.22f, L + 0.05f}));
            break;
        case Shape::launcher:
            add("tube", rig.weapon, cylinder(0, 0, w == 9 ? 0.5f : 0.38f, -L, L + look.barrelLength, 16));
            add("sight", rig.slide, box({0, 0.2f, L * 0.3f}, {0.08f, 0.35f, 0.08f}));
            add("grip", rig.weapon, box({0, -1.0f, -L * 0.3f}, {0.25f, 0.6f, 0.3f}));
            break;
        case Shape::grenade:
            add("body", rig.weapon, cylinder(0, 0, 0.6f, -0.7f, 0.7f, 14));
            add("spoon", rig.slide, box({0.2f, -0.1f, 0}, {0.08f, 0.1f, 0.7f}));
            break;
        case Shape::knife:
            add("blade", rig.weapon, box({0, 0.1f, 2.0f}, {0.05f, 0.3f, 1.6f}));
            add("handle", rig.weapon, box({0, 0, -0.4f}, {0.22f, 0.3f, 1.0f}));
            break;
    }
    if (rig.hasSelector) add("safety", rig.selector, box({0, 0, 0}, {0.12f, 0.1f, 0.25f}));
    if (look.magazine) {
        add("clip0", rig.magazine, box({0, -0.6f, 0}, {0.25f, 0.7f, 0.35f}));
        add("clip1", rig.magazine, box({0, -0.75f, 0.15f}, {0.25f, 0.85f, 0.3f}));
        add("topbullet", rig.magazine, box({0, 0.15f, 0}, {0.1f, 0.06f, 0.3f}));
    }
    if (w == 3)  // the M240G's belt, one cartridge a piece
        for (int i = 1; i <= 10; ++i)
            add("bull" + std::to_string(i), rig.magazine,
                box({-0.45f - 0.22f * static_cast<float>(i), 0.1f - 0.12f * static_cast<float>(i), 0},
                    {0.08f, 0.1f, 0.3f}));
    if (w == 5) add("silencer", rig.weapon, cylinder(0, -0.2f, 0.22f, L, L + 2.4f));
    if (w == 7) add("clip2", rig.magazine, box({0, -0.6f, -0.8f}, {0.25f, 0.7f, 0.35f}));
    if (w == 8) add("taclight", rig.weapon, cylinder(0, -0.55f, 0.15f, L * 0.3f, L * 0.8f));
    if (w == 11) add("scope0", rig.weapon, cylinder(0, 1.0f, 0.3f, -1.2f, 1.8f));
    if (w == 12) add("scope", rig.weapon, cylinder(0, 1.0f, 0.3f, -1.0f, 1.6f));
    // Pieces the loader drops: a laser module and a low-detail hand.
    add("laser", rig.weapon, box({0.4f, -0.4f, L * 0.6f}, {0.1f, 0.1f, 0.3f}));
    pieces.push_back(skinnedPiece("cHand_low", 1, rig.leftWrist, box({0, 0, 0}, {0.3f, 0.2f, 0.5f}), rest));
    return pieces;
}

std::vector<AbcPiece> handPieces(WeaponIndex w, const Rig& rig, const std::vector<Transform>& rest) {
    std::vector<AbcPiece> pieces;
    const auto add = [&](std::string name, std::uint32_t bone, const Mesh& mesh) {
        pieces.push_back(skinnedPiece(std::move(name), 1, bone, mesh, rest));
    };
    add("lArm", rig.leftForearm, forearm(rig.rest[rig.leftWrist].translation, rig.leftWrist));
    // The P90's left hand is the piece the renderer keeps inside the view.
    add(w == 2 ? "bHandL_zTex1" : "lHand", rig.leftWrist, box({0, 0, 0.2f}, {0.35f, 0.22f, 0.5f}));
    add("lFingers", rig.leftFingers, box({0, 0, 0.1f}, {0.3f, 0.15f, 0.35f}));
    add("rArm", rig.rightForearm, forearm(rig.rest[rig.rightWrist].translation, rig.rightWrist));
    add("rHand", rig.rightWrist, box({0, 0, 0.2f}, {0.35f, 0.22f, 0.5f}));
    add("rFingers", rig.rightFingers, box({0, 0, 0.1f}, {0.3f, 0.15f, 0.35f}));
    return pieces;
}

// ---------------------------------------------------------------------------------------------
// Animations.

enum class Motion {
    lower,
    magazine,
    selector,
    recoil,
    twitch,
    sway,
    aim,
    throwArm,
    pin,
    swingRight,
    swingLeft,
    stab,
    shell,
    pump,
    tilt
};

struct Curve {
    Motion motion;
    std::vector<std::pair<float, float>> points;  // (fraction of the duration, amount), ascending
};

float amountAt(const Curve& curve, float f) {
    const auto& p = curve.points;
    if (f <= p.front().first) return p.front().second;
    for (std::size_t i = 1; i < p.size(); ++i)
        if (f <= p[i].first) {
            const float t = (f - p[i - 1].first) / (p[i].first - p[i - 1].first);
            return p[i - 1].second + (p[i].second - p[i - 1].second) * t;
        }
    return p.back().second;
}

// What each animation does, by name (the same names in every weapon, as the clips name them).
std::vector<Curve> motionsOf(WeaponIndex w, std::string_view name) {
    const bool pistol = looks[w].shape == Shape::pistol;
    if (name == "idle0") return {{Motion::sway, {{0, 0}, {0.5f, 1}, {1, 0}}}};
    if (name == "deploy1")
        return {{Motion::lower, {{0, 1}, {0.45f, 0}, {1, 0}}},
                {Motion::recoil, {{0, 0}, {0.5f, 0}, {0.6f, 1}, {0.72f, 0}, {1, 0}}},
                {Motion::selector, {{0, 0}, {0.85f, 0}, {0.92f, 1}, {1, 0}}}};
    if (name == "deploy0" || name == "deploy2") return {{Motion::lower, {{0, 1}, {0.7f, 0.1f}, {1, 0}}}};
    if (name == "stow0") return {{Motion::lower, {{0, 0}, {1, 1}}}};
    if (name == "stow1")
        return {{Motion::lower, {{0, 0}, {1, 1}}}, {Motion::recoil, {{0, pistol ? 1.0f : 0.0f}, {0.5f, 0}, {1, 0}}}};
    if (w == 15 && name == "reload0_clip0")
        return {{Motion::tilt, {{0, 0}, {0.3f, 1}, {1, 1}}},
                {Motion::shell, {{0, 0}, {0.35f, 0}, {0.55f, 1}, {0.8f, 0}, {1, 0}}}};
    if (name.starts_with("reload0") || name.starts_with("reload1")) {
        std::vector<Curve> curves{{Motion::magazine, {{0, 0}, {0.2f, 1}, {0.55f, 1}, {0.75f, 0}, {1, 0}}}};
        if (name.starts_with("reload1"))
            curves.push_back({Motion::recoil, {{0, 0}, {0.8f, 0}, {0.86f, 1}, {0.92f, 0}, {1, 0}}});
        return curves;
    }
    if (name == "r10") return {{Motion::tilt, {{0, 1}, {1, 1}}}, {Motion::shell, {{0, 0}, {0.5f, 1}, {1, 0}}}};
    if (name == "reload2")
        return {{Motion::tilt, {{0, 1}, {0.4f, 0}, {1, 0}}}, {Motion::pump, {{0, 0}, {0.5f, 1}, {0.6f, 1}, {1, 0}}}};
    if (name == "reload3") return {{Motion::tilt, {{0, 1}, {1, 0}}}};
    if (name.starts_with("selectfire") || (w == 9 && name == "primary"))
        return {{Motion::selector, {{0, 0}, {0.45f, 1}, {1, 0}}}, {Motion::tilt, {{0, 0}, {0.4f, 0.4f}, {1, 0}}}};
    if (w == 11 && name == "fire")  // the AW50's shot with its bolt cycle
        return {{Motion::recoil, {{0, 0}, {0.05f, 1}, {0.2f, 0}, {1, 0}}},
                {Motion::pump, {{0, 0}, {0.4f, 0}, {0.48f, 1}, {0.55f, 0}, {1, 0}}}};
    if (w == 15 && name == "fire")
        return {{Motion::recoil, {{0, 0}, {0.1f, 1}, {0.4f, 0}, {1, 0}}},
                {Motion::pump, {{0, 0}, {0.5f, 0}, {0.58f, 1}, {0.7f, 0}, {1, 0}}}};
    if (name == "fire" || name == "fire_auto") return {{Motion::recoil, {{0, 0}, {0.15f, 1}, {1, 0}}}};
    if (name == "fire_last") return {{Motion::recoil, {{0, 0}, {0.2f, 1}, {1, 1}}}};
    if (name == "dryfire") return {{Motion::twitch, {{0, 0}, {0.3f, 1}, {1, 0}}}};
    if (name == "zoom0") return {{Motion::aim, {{0, 0}, {1, 1}}}};
    if (name == "zoom1") return {{Motion::aim, {{0, 1}, {1, 0}}}};
    if (name == "pullpin") return {{Motion::pin, {{0, 0}, {0.6f, 1}, {1, 1}}}};
    if (name == "firehigh") return {{Motion::throwArm, {{0, 0}, {0.5f, 1}, {1, 0}}}};
    if (name == "primary") return {{Motion::swingRight, {{0, 0}, {0.4f, 1}, {1, 0}}}};
    if (name == "primary2") return {{Motion::swingLeft, {{0, 0}, {0.4f, 1}, {1, 0}}}};
    if (name == "secondary") return {{Motion::stab, {{0, 0}, {0.35f, 1}, {1, 0}}}};
    return {{Motion::sway, {{0, 0}, {0.5f, 1}, {1, 0}}}};
}

// Turns a bone about one of its own axes.
void turn(Transform& t, Vec3 axis, float angle) { t.rotation = quatMultiply(t.rotation, axisAngle(axis, angle)); }

// Moves a bone that hangs from the origin by a displacement given in view space.
void shift(const Rig& rig, Transform& t, Vec3 viewDelta) {
    t.translation = t.translation + quatRotate(rig.viewToModel, viewDelta);
}

// Moves the weapon and both arms together (the arms hang from the origin, not from the weapon).
void moveHeld(const Rig& rig, std::vector<Transform>& local, Vec3 viewDelta) {
    for (const std::uint32_t bone : {rig.weapon, rig.leftForearm, rig.rightForearm}) shift(rig, local[bone], viewDelta);
}

void applyMotion(const Rig& rig, Motion motion, float a, WeaponIndex w, std::vector<Transform>& local) {
    switch (motion) {
        case Motion::lower:
            moveHeld(rig, local, {0.5f * a, -5.0f * a, -1.0f * a});
            turn(local[rig.weapon], {1, 0, 0}, 35 * degrees * a);
            break;
        case Motion::magazine:
            local[rig.magazine].translation.y -= 3.0f * a;
            shift(rig, local[rig.leftForearm], Vec3{0.6f, -2.6f, -1.2f} * a);
            turn(local[rig.weapon], {0, 0, 1}, 15 * degrees * a);
            break;
        case Motion::selector:
            if (rig.hasSelector) turn(local[rig.selector], selectorAxisOf(w), 40 * degrees * a);
            turn(local[rig.rightFingers], {1, 0, 0}, -20 * degrees * a);
            break;
        case Motion::recoil:
            local[rig.slide].translation.z -= 0.9f * a;
            moveHeld(rig, local, {0, 0, -0.35f * a});
            turn(local[rig.weapon], {1, 0, 0}, -5 * degrees * a);
            break;
        case Motion::twitch:
            local[rig.slide].translation.z -= 0.15f * a;
            turn(local[rig.rightFingers], {1, 0, 0}, -25 * degrees * a);
            break;
        case Motion::sway:
            moveHeld(rig, local, {0, 0.08f * a, 0});
            break;
        case Motion::aim:
            moveHeld(rig, local, {-2.2f * a, 1.4f * a, -0.5f * a});
            break;
        case Motion::throwArm:
            shift(rig, local[rig.weapon], Vec3{-1.0f, 4.0f, 3.0f} * a);
            shift(rig, local[rig.rightForearm], Vec3{-1.0f, 4.0f, 3.0f} * a);
            break;
        case Motion::pin:
            shift(rig, local[rig.leftForearm], Vec3{1.5f, 1.0f, -1.5f} * a);
            break;
        case Motion::swingRight:
        case Motion::swingLeft: {
            const float side = motion == Motion::swingRight ? 1.0f : -1.0f;
            turn(local[rig.weapon], {0, 1, 0}, -side * 50 * degrees * a);
            shift(rig, local[rig.weapon], Vec3{-side * 2.0f * a, 0, 0});
            shift(rig, local[rig.rightForearm], Vec3{-side * 2.0f * a, 0, 0});
            break;
        }
        case Motion::stab:
            shift(rig, local[rig.weapon], Vec3{0, 0, 3.0f * a});
            shift(rig, local[rig.rightForearm], Vec3{0, 0, 3.0f * a});
            break;
        case Motion::shell:
            shift(rig, local[rig.rightForearm], Vec3{-1.5f, 1.0f, 2.5f} * a);
            break;
        case Motion::pump:
            local[rig.slide].translation.z -= 1.2f * a;
            shift(rig, local[rig.leftForearm], Vec3{0, 0, -1.2f * a});
            break;
        case Motion::tilt:
            turn(local[rig.weapon], {0, 0, 1}, -12 * degrees * a);
            break;
    }
}

AbcAnimation buildAnimation(WeaponIndex w, const Rig& rig, const std::string& name, std::uint32_t durationMs) {
    const std::vector<Curve> curves = motionsOf(w, name);
    std::vector<float> fractions;
    for (const Curve& curve : curves)
        for (const auto& point : curve.points) fractions.push_back(point.first);
    std::sort(fractions.begin(), fractions.end());
    AbcAnimation animation{.name = name, .keyTimes = {}};
    std::vector<float> keyFractions;
    for (const float f : fractions) {
        const auto time = static_cast<std::uint32_t>(std::lround(f * static_cast<float>(durationMs)));
        if (!animation.keyTimes.empty() && time <= animation.keyTimes.back()) continue;
        animation.keyTimes.push_back(time);
        keyFractions.push_back(f);
    }
    // The length of an animation is its last key time, which the clip tables must match exactly.
    if (animation.keyTimes.empty() || animation.keyTimes.front() != 0 || animation.keyTimes.back() != durationMs)
        throw std::logic_error("sample animation keys do not span the clip: " + name);
    for (const float f : keyFractions) {
        std::vector<Transform> local = rig.rest;
        for (const Curve& curve : curves) applyMotion(rig, curve.motion, amountAt(curve, f), w, local);
        animation.frames.insert(animation.frames.end(), local.begin(), local.end());
    }
    return animation;
}

// Every animation of the weapon's clip timing list at its clip's duration, then the ones the
// frame composition plays while the weapon is idle, firing, dry-firing or zooming.
std::vector<std::pair<std::string, std::uint32_t>> animationList(WeaponIndex w) {
    std::vector<std::pair<std::string, std::uint32_t>> list;
    const auto find = [&](std::string_view name) {
        return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == name; });
    };
    for (const ActionClip* clip : clipTimingList[w]) {
        const auto found = find(clip->animation);
        if (found == list.end())
            list.emplace_back(std::string(clip->animation), clip->durationMs);
        else if (found->second != clip->durationMs)
            throw std::logic_error("two clips time one animation differently");
    }
    // Where a clip already times the animation, the clip's length wins.
    const auto add = [&](std::string_view name, std::uint32_t durationMs) {
        if (find(name) == list.end()) list.emplace_back(std::string(name), durationMs);
    };
    add("idle0", 2000);
    const bool firearm = w <= 15;
    if (firearm && w != 0) add("dryfire", 300);
    if (firearm && w != 0) add("fire", w == 7 ? 350 : 300);
    if (w == 1 || w == 2 || w == 3 || w == 7 || w == 8 || w == 14) add("fire_auto", 150);
    if (w == 4 || w == 5 || w == 6 || w == 10) add("fire_last", 300);
    if (w == 11 || w == 12) {
        add("zoom0", w == 11 ? 666 : 459);
        add("zoom1", w == 11 ? 666 : 459);
    }
    return list;
}

std::vector<AbcSocket> socketsOf(WeaponIndex w, const Rig& rig) {
    const WeaponLook& look = looks[w];
    if (look.shape == Shape::grenade || look.shape == Shape::knife) return {};
    const float muzzle = look.halfLength + look.barrelLength;
    // Casings leave to the right and slightly up.
    const AbcSocket caseEject{.node = rig.slide,
                              .name = "case_eject",
                              .rotation = axisAngle({0, 0, 1}, -30 * degrees),
                              .position = {0.35f, 0.1f, 0}};
    if (w == 5)  // the P14 fires through its silencer: "barrel_tip" is only the slide's front
        return {{.node = rig.weapon, .name = "barrel_tip", .position = {0, -0.2f, muzzle}},
                {.node = rig.weapon, .name = "barrel_tip2", .position = {0, -0.2f, look.halfLength + 2.4f}},
                caseEject};
    return {{.node = rig.weapon, .name = "barrel_tip", .position = {0, 0.2f, muzzle}}, caseEject};
}

// ---------------------------------------------------------------------------------------------
// Effect models.

std::vector<AbcRigidCorner> meshCorners(const Mesh& mesh, float u0, float u1, float v0, float v1) {
    std::vector<AbcRigidCorner> corners;
    for (const std::uint16_t index : mesh.indices) {
        const MeshVertex& vertex = mesh.vertices[index];
        corners.push_back({vertex.position, vertex.normal, u0 + (u1 - u0) * vertex.u, v0 + (v1 - v0) * vertex.v});
    }
    return corners;
}

void appendQuadCorners(std::vector<AbcRigidCorner>& corners, const std::array<Vec3, 4>& p, Vec3 normal, float u0,
                       float u1) {
    const float uv[4][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
    for (const int k : {0, 1, 2, 0, 2, 3})
        corners.push_back({p[static_cast<std::size_t>(k)], normal, uv[k][0], uv[k][1]});
}

// The flash: a star facing the view (the texture's left image, u below 0.65), two crossed blades
// along the barrel (the middle image, u 1.0..1.72) and a side puff (the right image, u 1.74..2.0);
// with `spikes`, five more blades radiating from the muzzle.
std::vector<AbcRigidCorner> flashCorners(bool spikes) {
    std::vector<AbcRigidCorner> corners;
    appendQuadCorners(corners, {Vec3{-1.2f, -1.2f, 0.2f}, {1.2f, -1.2f, 0.2f}, {1.2f, 1.2f, 0.2f}, {-1.2f, 1.2f, 0.2f}},
                      {0, 0, -1}, 0.02f, 0.62f);
    appendQuadCorners(corners, {Vec3{-0.8f, 0, 0}, {0.8f, 0, 0}, {0.8f, 0, 4.0f}, {-0.8f, 0, 4.0f}}, {0, 1, 0}, 1.02f,
                      1.70f);
    appendQuadCorners(corners, {Vec3{0, -0.8f, 0}, {0, 0.8f, 0}, {0, 0.8f, 4.0f}, {0, -0.8f, 4.0f}}, {1, 0, 0}, 1.02f,
                      1.70f);
    appendQuadCorners(corners, {Vec3{0.2f, -1.0f, 0.3f}, {2.2f, -1.0f, 0.3f}, {2.2f, 1.0f, 1.6f}, {0.2f, 1.0f, 1.6f}},
                      {0, 0, -1}, 1.76f, 1.98f);
    if (spikes)
        for (int k = 0; k < 5; ++k) {
            const float a = static_cast<float>(k) * 72 * degrees, b = a + 0.25f;
            corners.push_back({{0, 0, 0.3f}, {0, 0, -1}, 1.05f, 0.5f});
            corners.push_back({{2.8f * std::cos(a), 2.8f * std::sin(a), 0.8f}, {0, 0, -1}, 1.68f, 0.0f});
            corners.push_back({{2.8f * std::cos(b), 2.8f * std::sin(b), 0.8f}, {0, 0, -1}, 1.68f, 1.0f});
        }
    return corners;
}

// ---------------------------------------------------------------------------------------------
// Textures.

std::string narrow(std::wstring_view text) {
    std::string result;
    for (const wchar_t c : text) result.push_back(static_cast<char>(c));
    return result;
}

std::uint16_t levelsFor(std::uint32_t side) {
    std::uint16_t levels = 1;
    while ((side >> levels) > 0) ++levels;
    return levels;
}

// The test writers do not report write failures; a pack with a file missing must not be announced
// as written.
void requireWritten(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0 || error)
        throw std::runtime_error("could not write " + path.string());
}

void writeTexture(const std::filesystem::path& root, std::wstring_view relative, const Canvas& canvas,
                  std::uint8_t format, bool mipmapped = true) {
    const std::filesystem::path path = root / narrow(relative);
    writeDtx(path, {.width = static_cast<std::uint16_t>(canvas.width),
                    .height = static_cast<std::uint16_t>(canvas.height),
                    .levels = mipmapped ? levelsFor(std::max(canvas.width, canvas.height)) : std::uint16_t{1},
                    .format = format,
                    .bgra = canvas.bgra});
    requireWritten(path);
}

constexpr std::uint8_t bgra = 3, bc1 = 4, bc3 = 6;

void writeTextures(const std::filesystem::path& root) {
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        static constexpr std::uint8_t formats[] = {bgra, bc1, bc3};
        writeTexture(root, weaponTextureFiles[w], weaponSkinArt(w, 64, weaponKeys[w]), formats[w % 3]);
    }
    writeTexture(root, handsTextureFile, handsArt(128), bc1);
    writeTexture(root, scopeTextureFile, scopeArt(256), bc3);
    writeTexture(root, hudAtlasFile, hudAtlasArt(), bgra, false);
    writeTexture(root, shellTextureFile, shellArt(32), bgra);
    writeTexture(root, flashSpriteFiles[0], flashArt(64, 64, 0), bc3);
    writeTexture(root, flashSpriteFiles[1], flashArt(64, 64, 5), bgra, false);
    writeTexture(root, softFlashFiles[0], flashArt(128, 128, 0), bc3);
    writeTexture(root, softFlashFiles[1], flashArt(64, 64, 0), bgra);
    writeTexture(root, weaponFlashFiles[1], flashArt(128, 64, 4), bc3);
    writeTexture(root, weaponFlashFiles[2], flashArt(128, 64, 3), bgra);
    writeTexture(root, weaponFlashFiles[6], flashArt(64, 64, 6), bc1);
}

void writeModel(const std::filesystem::path& path, const AbcModel& model) {
    writeAbc(path, model);
    requireWritten(path);
}

void writeEffectModels(const std::filesystem::path& root) {
    writeModel(root / narrow(flashModelFile), flashModel(flashCorners(false)));
    writeModel(root / narrow(flashSpikesModelFile), flashModel(flashCorners(true)));
    // The shotgun shell: red hull, brass head.
    std::vector<AbcRigidCorner> shell = meshCorners(cylinder(0, 0, 0.3f, 0.25f, 1.2f, 10), 0.3f, 1.0f, 0, 1);
    const std::vector<AbcRigidCorner> head = meshCorners(cylinder(0, 0, 0.32f, 0, 0.25f, 10), 0, 0.3f, 0, 1);
    shell.insert(shell.end(), head.begin(), head.end());
    writeModel(root / narrow(shotgunShellModelFile), rigidModel(shell, "shell"));
    // The HK69 grenade, in the part of its texture the renderer maps it to.
    std::vector<AbcRigidCorner> grenade =
        meshCorners(cylinder(0, 0, 0.5f, -0.6f, 0.6f, 12), 0.0136f, 0.4348f, 0.2861f, 0.5861f);
    const std::vector<AbcRigidCorner> nose =
        meshCorners(cylinder(0, 0, 0.3f, 0.6f, 0.9f, 12), 0.0136f, 0.2f, 0.2861f, 0.4f);
    grenade.insert(grenade.end(), nose.begin(), nose.end());
    writeModel(root / narrow(grenadeModelFile), rigidModel(grenade, "grenade"));
}

// ---------------------------------------------------------------------------------------------
// Sounds.

// A small deterministic noise source (a 32-bit linear congruential generator).
struct Noise {
    std::uint32_t state;
    std::int32_t next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int32_t>(state >> 16) - 32768;
    }
};

std::vector<std::int16_t> synthesise(std::size_t index, std::string_view name, std::uint32_t rate) {
    const bool shot = name.find("Shot") != std::string_view::npos;
    const bool dry = name.find("Dry") != std::string_view::npos;
    const bool swipe = name.starts_with("KnifeSwipe");
    const float seconds = shot ? 0.3f : dry ? 0.05f : swipe ? 0.6f : 0.12f;
    const auto count = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    // Level-matched switches are scaled up by the loader when their peak is low; this one is.
    const float peak = name.starts_with("PSG1Switch") ? 14000.0f : 20000.0f;
    const float pitch = 300.0f + 37.0f * static_cast<float>(index);
    Noise noise{static_cast<std::uint32_t>(index) * 2654435761u + 1};
    std::vector<std::int16_t> samples(count);
    float smoothed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float envelope = std::exp(-t / (seconds * 0.3f)) * std::min(1.0f, t * 2000.0f);
        float value = 0;
        if (shot) {
            // A burst with a low tone of its own, so that no two shots sound alike.
            value = static_cast<float>(noise.next()) / 32768.0f * 0.75f +
                    std::sin(2 * 3.14159265f * pitch * 0.25f * t) * 0.25f;
        } else if (swipe) {
            smoothed += (static_cast<float>(noise.next()) / 32768.0f - smoothed) * 0.08f;
            value = smoothed * 3 * std::sin(3.14159265f * t / seconds);
        } else {
            value = std::sin(2 * 3.14159265f * pitch * t * (1 + t * 4)) * (dry ? 0.7f : 1.0f);
        }
        samples[i] = static_cast<std::int16_t>(std::clamp(value * envelope * peak, -32768.0f, 32767.0f));
    }
    return samples;
}

void writeSounds(const std::filesystem::path& root) {
    static constexpr std::uint32_t rates[] = {22050, 18000, 44100};
    for (std::size_t i = 0; i < soundCount; ++i) {
        const std::uint32_t rate = rates[i % 3];
        const std::filesystem::path path = soundPath(root / "sounds", soundNames[i]);
        WavDescription description;
        description.sampleRate = rate;
        description.samples = synthesise(i, soundNames[i], rate);
        writeWav(path, description);
        requireWritten(path);
    }
}

}  // namespace

AbcModel sampleViewmodel(WeaponIndex weapon) {
    const Rig rig = buildRig(weapon);
    const std::vector<Transform> rest = restModelSpace(rig);
    AbcModel model;
    model.nodes = skeleton(rig.bones);
    for (std::size_t i = 0; i < model.nodes.size(); ++i) model.nodes[i].matrix = bindMatrix(rest[i]);
    model.pieces = weaponPieces(weapon, rig, rest);
    const std::vector<AbcPiece> hands = handPieces(weapon, rig, rest);
    model.pieces.insert(model.pieces.end(), hands.begin(), hands.end());
    for (const auto& [name, durationMs] : animationList(weapon))
        model.animations.push_back(buildAnimation(weapon, rig, name, durationMs));
    model.sockets = socketsOf(weapon, rig);
    return model;
}

void writeSamplePack(const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    for (WeaponIndex w = 0; w < weaponCount; ++w) writeModel(root / viewmodelPaths[w], sampleViewmodel(w));
    writeTextures(root);
    writeEffectModels(root);
    writeSounds(root);
}

}  // namespace trevik::test
