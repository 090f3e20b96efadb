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

// A rectangle of a texture that a part is mapped into.
struct Region {
    float u0, v0, u1, v1;
};

// The weapon skins are laid out in four materials (sample_art.h): painted furniture, bare metal,
// a second finish (wood, polymer or a contrasting paint) and a plate with the weapon's name, whose
// bottom strip is brass. Regions stay a texel inside their quadrant so filtering never bleeds.
constexpr Region furniture{0.01f, 0.01f, 0.49f, 0.49f};
constexpr Region metal{0.51f, 0.01f, 0.99f, 0.49f};
constexpr Region finish{0.01f, 0.51f, 0.49f, 0.99f};
constexpr Region plate{0.52f, 0.53f, 0.98f, 0.85f};
constexpr Region brass{0.52f, 0.9f, 0.98f, 0.98f};
// The hands texture: skin above, sleeve below.
constexpr Region skin{0.02f, 0.02f, 0.98f, 0.7f};
constexpr Region sleeve{0.02f, 0.78f, 0.98f, 0.98f};
// The whole texture, for models mapped afterwards.
constexpr Region whole{0, 0, 1, 1};

void append(Mesh& mesh, const Mesh& more) {
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), more.vertices.begin(), more.vertices.end());
    for (const std::uint16_t index : more.indices) mesh.indices.push_back(static_cast<std::uint16_t>(base + index));
}

Mesh operator+(Mesh a, const Mesh& b) {
    append(a, b);
    return a;
}

void addQuad(Mesh& mesh, const std::array<Vec3, 4>& corners, Vec3 normal, Region region) {
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    const float uv[4][2] = {
        {region.u0, region.v0}, {region.u1, region.v0}, {region.u1, region.v1}, {region.u0, region.v1}};
    for (int i = 0; i < 4; ++i)
        mesh.vertices.push_back({corners[static_cast<std::size_t>(i)], normal, uv[i][0], uv[i][1]});
    for (const int k : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<std::uint16_t>(base + k));
}

// An axis-aligned box, flat-shaded (four vertices a face); `leftFace` maps the face towards -x,
// the one the player sees of a weapon held on the right, to a region of its own.
Mesh box(Vec3 center, Vec3 half, Region region = furniture, Region leftFace = Region{-1, 0, 0, 0}) {
    Mesh mesh;
    const auto p = [&](float sx, float sy, float sz) {
        return Vec3{center.x + sx * half.x, center.y + sy * half.y, center.z + sz * half.z};
    };
    const Region left = leftFace.u0 < 0 ? region : leftFace;
    addQuad(mesh, {p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)}, {1, 0, 0}, region);
    addQuad(mesh, {p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), p(-1, -1, 1)}, {-1, 0, 0}, left);
    addQuad(mesh, {p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1)}, {0, 1, 0}, region);
    addQuad(mesh, {p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1)}, {0, -1, 0}, region);
    addQuad(mesh, {p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)}, {0, 0, 1}, region);
    addQuad(mesh, {p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1)}, {0, 0, -1}, region);
    return mesh;
}

// A closed cylinder along z from z0 to z1 around (x, y).
Mesh cylinder(float x, float y, float radius, float z0, float z1, Region region = metal, int segments = 12) {
    Mesh mesh;
    const float du = region.u1 - region.u0, dv = region.v1 - region.v0;
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 n{std::cos(a), std::sin(a), 0};
        const float u = region.u0 + du * static_cast<float>(i) / static_cast<float>(segments);
        mesh.vertices.push_back({{x + radius * n.x, y + radius * n.y, z0}, n, u, region.v0});
        mesh.vertices.push_back({{x + radius * n.x, y + radius * n.y, z1}, n, u, region.v1});
    }
    for (int i = 0; i < segments; ++i) {
        const auto a = static_cast<std::uint16_t>(2 * i);
        for (const int k : {0, 2, 3, 0, 3, 1}) mesh.indices.push_back(static_cast<std::uint16_t>(a + k));
    }
    for (const float z : {z0, z1}) {
        const float facing = z == z0 ? -1.0f : 1.0f;
        const auto centre = static_cast<std::uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({{x, y, z}, {0, 0, facing}, region.u0 + du * 0.5f, region.v0 + dv * 0.5f});
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
            mesh.vertices.push_back({{x + radius * std::cos(a), y + radius * std::sin(a), z},
                                     {0, 0, facing},
                                     region.u0 + du * (0.5f + 0.5f * std::cos(a)),
                                     region.v0 + dv * (0.5f + 0.5f * std::sin(a))});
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

// The mesh turned by `angle` about an axis through `pivot`.
Mesh turned(Mesh mesh, Vec3 axis, float angle, Vec3 pivot) {
    const Quat q = axisAngle(axis, angle);
    for (MeshVertex& vertex : mesh.vertices) {
        vertex.position = quatRotate(q, vertex.position - pivot) + pivot;
        vertex.normal = quatRotate(q, vertex.normal);
    }
    return mesh;
}

// Tilted about the x axis through `pivot`: a positive angle swings the part's lower end backwards.
Mesh tilted(Mesh mesh, float angleDegrees, Vec3 pivot) {
    return turned(std::move(mesh), {1, 0, 0}, angleDegrees * degrees, pivot);
}

Mesh moved(Mesh mesh, Vec3 by) {
    for (MeshVertex& vertex : mesh.vertices) vertex.position = vertex.position + by;
    return mesh;
}

// A cylinder whose axis runs along x (a drum magazine, a grenade's pin ring).
Mesh drum(Vec3 centre, float radius, float halfWidth, Region region) {
    return moved(turned(cylinder(0, 0, radius, -halfWidth, halfWidth, region, 16), {0, 1, 0}, 90 * degrees, {}),
                 centre);
}

// ---------------------------------------------------------------------------------------------
// Weapons: identifying bones and what each one looks like.

enum class Shape { rifle, pistol, shotgun, launcher, grenade, knife };

struct WeaponLook {
    const char* rootBone;      // the name that identifies the weapon to the loader
    const char* selectorBone;  // nullptr where the loader expects none
    Shape shape;
};

constexpr WeaponLook looks[weaponCount] = {
    {"j_M4", "j_safety", Shape::rifle},
    {"ak47_b", "j_safety", Shape::rifle},
    {"J_P90", "joint2", Shape::rifle},
    {"m240_b", "j_safety", Shape::rifle},
    {"beretta_b", "safety_b", Shape::pistol},
    {"j_paraord", "j_safety", Shape::pistol},
    {"DesertEagle_b", "j_safety", Shape::pistol},
    {"mp5pdw", "j_safety", Shape::rifle},
    {"j_UMP", "j_safety", Shape::rifle},
    {"LAW_b", "j_safety", Shape::launcher},
    {"hk69a1_b", "j_safety", Shape::launcher},
    {"j_AW", "j_safety", Shape::rifle},
    {"psg1", "j_safety", Shape::rifle},
    {"j_Spas", "j_Safety", Shape::shotgun},
    {"j_USAS", "j_safety", Shape::shotgun},
    {"remington_b", "safe_b", Shape::shotgun},
    {"fragg_b", nullptr, Shape::grenade},
    {"knifebone", nullptr, Shape::knife},
};

// The bone a weapon part hangs from.
enum class PartBone { weapon, selector, magazine, slide };

struct Part {
    std::string name;
    PartBone bone;
    Mesh mesh;  // in the weapon bone's space: x right, y up, z towards the muzzle
};

// How the left hand holds the weapon.
enum class LeftGrip {
    under,     // palm under a fore-end, thumb along its left side
    vertical,  // around a vertical fore-grip, like the right hand
    support,   // cupped around the right hand on a pistol grip
    open,      // resting beside the weapon (grenade, knife)
};

// One weapon in the weapon bone's space: its parts, where its bones sit and what the hands hold.
struct Design {
    std::vector<Part> parts;
    Vec3 selectorAt{}, magazineAt{}, slideAt{};
    Vec3 rightHold{};    // centre of the grip the right hand closes around
    Vec3 gripHalf{};     // half size of that grip
    float gripTilt = 0;  // degrees, as `tilted`
    float gripRoll = 0;  // degrees about the weapon's z axis, after the tilt
    Vec3 leftHold{};     // centre of what the left hand holds
    Vec3 foreHalf{};     // half size of it
    LeftGrip leftGrip = LeftGrip::under;
    Vec3 muzzle{};          // "barrel_tip"
    Vec3 silencedMuzzle{};  // "barrel_tip2" (P14 only)
    Vec3 caseEject{};       // "case_eject", on the slide
};

// A rifle's pistol grip, tilted back, with the right hand's hold on it.
void addGrip(Design& d, Vec3 centre, Vec3 half, float tilt, Region region) {
    d.parts.push_back({"grip", PartBone::weapon, tilted(box(centre, half, region), tilt, centre + Vec3{0, half.y, 0})});
    d.rightHold = centre;
    d.gripHalf = half;
    d.gripTilt = tilt;
}

// A magazine piece on the magazine bone.
void addMagazine(Design& d, const char* name, Mesh mesh) {
    d.parts.push_back({name, PartBone::magazine, std::move(mesh)});
}

void add(Design& d, const char* name, Mesh mesh) { d.parts.push_back({name, PartBone::weapon, std::move(mesh)}); }

Design designOf(WeaponIndex w) {
    Design d;
    // Defaults that most long guns share; each weapon sets its own below.
    d.selectorAt = {-0.34f, 0.1f, -0.9f};
    d.slideAt = {0, 0.3f, 0};
    d.leftGrip = LeftGrip::under;
    const auto selector = [&](Vec3 at) {
        d.selectorAt = at;
        d.parts.push_back({"safety", PartBone::selector, box(at, {0.05f, 0.12f, 0.14f}, metal)});
    };
    const auto fore = [&](Vec3 at, Vec3 half) {
        d.leftHold = at;
        d.foreHalf = half;
    };
    const auto topBullet = [&](Vec3 at) { addMagazine(d, "topbullet", box(at, {0.08f, 0.07f, 0.3f}, brass)); };
    switch (w) {
        case 0:  // M4A1: flat-top receiver with a carry rail, round handguard, tube stock, curved magazine
            add(d, "receiver", box({0, 0, 0}, {0.26f, 0.36f, 2.0f}, furniture, plate));
            add(d, "rail",
                box({0, 0.55f, -0.2f}, {0.14f, 0.13f, 1.7f}, metal) +
                    box({0, 0.8f, -1.5f}, {0.1f, 0.12f, 0.15f}, metal));
            add(d, "handguard", cylinder(0, 0.05f, 0.4f, 2.0f, 5.0f, finish, 10));
            add(d, "barrel",
                cylinder(0, 0.05f, 0.12f, 5.0f, 7.6f) + cylinder(0, 0.05f, 0.17f, 7.6f, 8.1f) +
                    box({0, 0.5f, 4.85f}, {0.06f, 0.45f, 0.08f}, metal));
            add(d, "stock", cylinder(0, 0.1f, 0.17f, -4.2f, -2.0f) + box({0, -0.15f, -4.4f}, {0.27f, 0.66f, 0.32f}));
            addGrip(d, {0, -0.95f, -0.9f}, {0.2f, 0.55f, 0.26f}, 18, furniture);
            add(d, "magwell", box({0, -0.55f, 0.55f}, {0.26f, 0.22f, 0.42f}));
            d.magazineAt = {0, -0.7f, 0.55f};
            addMagazine(d, "clip0", tilted(box({0, -1.35f, 0.6f}, {0.19f, 0.7f, 0.35f}, metal), -12, {0, -0.7f, 0.6f}));
            addMagazine(d, "clip1",
                        tilted(box({0, -1.6f, 0.6f}, {0.19f, 0.95f, 0.35f}, finish), -15, {0, -0.7f, 0.6f}));
            topBullet({0, -0.46f, 0.55f});
            selector({-0.32f, 0.05f, -0.7f});
            fore({0, 0.05f, 3.6f}, {0.4f, 0.4f, 1.2f});
            d.muzzle = {0, 0.05f, 8.1f};
            d.caseEject = {0.3f, 0.1f, 0.2f};
            break;
        case 1:  // AK47: wooden furniture, gas tube over the barrel, strongly curved magazine
            add(d, "receiver",
                box({0, 0, 0}, {0.28f, 0.38f, 2.2f}, metal, plate) +
                    box({0, 0.42f, -0.1f}, {0.25f, 0.08f, 2.0f}, metal));
            add(d, "handguard",
                box({0, -0.05f, 3.1f}, {0.32f, 0.34f, 0.9f}, finish) + cylinder(0, 0.46f, 0.14f, 2.3f, 4.4f, finish));
            add(d, "barrel",
                cylinder(0, 0.02f, 0.11f, 4.0f, 7.2f) + cylinder(0, 0.02f, 0.15f, 7.2f, 7.7f) +
                    box({0, 0.45f, 6.7f}, {0.06f, 0.38f, 0.08f}, metal) +
                    box({0, 0.55f, 1.7f}, {0.16f, 0.08f, 0.2f}, metal));
            add(d, "stock", tilted(box({0, -0.4f, -3.7f}, {0.26f, 0.5f, 1.5f}, finish), 8, {0, 0, -2.2f}));
            addGrip(d, {0, -0.9f, -1.0f}, {0.2f, 0.5f, 0.26f}, 20, finish);
            d.magazineAt = {0, -0.45f, 0.9f};
            addMagazine(d, "clip0",
                        tilted(box({0, -0.95f, 0.9f}, {0.19f, 0.55f, 0.36f}, metal), -10, {0, -0.45f, 0.9f}) +
                            tilted(box({0, -1.85f, 1.15f}, {0.19f, 0.5f, 0.34f}, metal), -32, {0, -1.4f, 1.05f}));
            addMagazine(d, "clip1",
                        tilted(box({0, -1.3f, 0.9f}, {0.19f, 0.9f, 0.36f}, furniture), -18, {0, -0.45f, 0.9f}));
            topBullet({0, -0.36f, 0.9f});
            selector({0.3f, 0.05f, -0.6f});
            fore({0, -0.05f, 3.2f}, {0.32f, 0.34f, 0.9f});
            d.muzzle = {0, 0.02f, 7.7f};
            d.caseEject = {0.3f, 0.2f, 0.4f};
            break;
        case 2:  // P90: one rounded bullpup shell, the magazine lying on top, thumb-hole grip
            add(d, "body",
                box({0, -0.1f, 0}, {0.36f, 0.48f, 2.0f}, furniture, plate) +
                    box({0, -0.2f, 2.25f}, {0.32f, 0.36f, 0.3f}, furniture));
            add(d, "sight", box({0, 0.95f, -0.4f}, {0.16f, 0.2f, 0.6f}, metal));
            add(d, "barrel", cylinder(0, 0.1f, 0.12f, 2.5f, 3.5f));
            add(d, "loop",
                box({0, -0.95f, 1.9f}, {0.3f, 0.35f, 0.12f}, furniture) +
                    box({0, -1.3f, 1.4f}, {0.3f, 0.08f, 0.45f}, furniture));
            addGrip(d, {0, -0.95f, 0.5f}, {0.24f, 0.45f, 0.3f}, 10, furniture);
            d.magazineAt = {0, 0.6f, 0};
            addMagazine(d, "clip0", box({0, 0.6f, 0.1f}, {0.32f, 0.12f, 1.9f}, finish));
            addMagazine(d, "clip1", box({0, 0.64f, 0.1f}, {0.32f, 0.16f, 1.9f}, metal));
            topBullet({0, 0.5f, 1.8f});
            selector({-0.3f, -0.75f, 0.5f});
            fore({0, -0.95f, 1.9f}, {0.3f, 0.35f, 0.2f});
            d.leftGrip = LeftGrip::vertical;
            d.muzzle = {0, 0.1f, 3.5f};
            d.caseEject = {0, -0.5f, 0.2f};
            break;
        case 3:  // M240G: heavy receiver and feed cover, long barrel, folded bipod, ammunition box and belt on the left
            add(d, "receiver",
                box({0, 0, 0}, {0.4f, 0.5f, 2.6f}, metal, plate) +
                    box({0, 0.62f, 0.2f}, {0.38f, 0.12f, 1.3f}, furniture));
            add(d, "handle",
                box({0, 1.0f, 2.8f}, {0.08f, 0.08f, 0.55f}, furniture) +
                    box({0, 0.6f, 2.8f}, {0.06f, 0.35f, 0.06f}, metal));
            add(d, "barrel",
                cylinder(0, 0.1f, 0.17f, 2.6f, 8.2f) + cylinder(0, 0.1f, 0.25f, 8.2f, 8.9f) +
                    cylinder(0, -0.32f, 0.12f, 2.6f, 6.0f) + box({0, 0.5f, 8.0f}, {0.06f, 0.32f, 0.08f}, metal));
            add(d, "bipod",
                box({-0.18f, -0.32f, 6.6f}, {0.05f, 0.05f, 1.3f}, metal) +
                    box({0.18f, -0.32f, 6.6f}, {0.05f, 0.05f, 1.3f}, metal));
            add(d, "stock", box({0, -0.15f, -3.7f}, {0.3f, 0.52f, 1.1f}, furniture));
            add(d, "handguard", box({0, -0.22f, 3.3f}, {0.3f, 0.28f, 0.7f}, finish));
            addGrip(d, {0, -0.95f, -1.1f}, {0.2f, 0.5f, 0.26f}, 18, furniture);
            d.magazineAt = {-0.85f, -0.55f, 0.3f};
            addMagazine(d, "clip0", box({-0.85f, -0.65f, 0.3f}, {0.36f, 0.5f, 0.55f}, furniture));
            addMagazine(d, "clip1", box({-0.85f, -0.75f, 0.3f}, {0.3f, 0.6f, 0.45f}, finish));
            // The belt from the box up into the feed tray: "bull10" enters the gun, "bull1" is the tail.
            for (int i = 1; i <= 10; ++i) {
                const float t = static_cast<float>(10 - i) / 9.0f;
                const Vec3 at{-0.42f - 0.45f * t - 0.12f * t * (1 - t), 0.35f - 1.15f * t, 0.3f};
                const std::string name = "bull" + std::to_string(i);
                d.parts.push_back({name, PartBone::magazine, box(at, {0.07f, 0.06f, 0.3f}, brass)});
            }
            topBullet({-0.3f, 0.42f, 0.3f});
            selector({-0.42f, -0.1f, -1.3f});
            fore({0, -0.22f, 3.3f}, {0.3f, 0.28f, 0.7f});
            d.muzzle = {0, 0.1f, 8.9f};
            d.caseEject = {0.42f, -0.2f, 0.3f};
            break;
        case 4:  // M9: long slide with the barrel showing at its front, slim grip
        case 5:  // P14: short wide slide, double-stack grip, silencer
        case 6:  // Desert Eagle: big slab-sided slide with a top rib
        {
            const float L = w == 4 ? 1.45f : w == 5 ? 1.2f : 1.75f;
            const float width = w == 4 ? 0.23f : w == 5 ? 0.32f : 0.36f;
            const float height = w == 4 ? 0.2f : w == 5 ? 0.3f : 0.32f;
            add(d, "frame",
                box({0, -0.2f, -0.05f}, {width - 0.02f, 0.18f, L - 0.1f}, metal) +
                    box({0, -0.55f, 0.15f}, {0.05f, 0.2f, 0.35f}, metal));
            d.slideAt = {0, 0.15f, 0};
            Mesh slide = box({0, 0.15f, 0}, {width, height, L}, w == 6 ? furniture : metal, plate) +
                         box({0, 0.15f + height + 0.04f, L - 0.12f}, {0.04f, 0.05f, 0.06f}, metal) +
                         box({0, 0.15f + height + 0.04f, -L + 0.1f}, {0.16f, 0.05f, 0.06f}, metal);
            if (w == 6) append(slide, box({0, 0.15f + height + 0.03f, 0.1f}, {0.12f, 0.04f, L - 0.25f}, metal));
            d.parts.push_back({"slide", PartBone::slide, slide});
            add(d, "barrel", cylinder(0, 0.15f, w == 6 ? 0.14f : 0.1f, L, L + 0.12f));
            addGrip(d, {0, -0.95f, -L + 0.45f}, {width, 0.68f, 0.34f}, 14, w == 5 ? furniture : finish);
            d.magazineAt = {0, -1.6f, -L + 0.3f};
            addMagazine(
                d, "clip0",
                tilted(box({0, -1.68f, -L + 0.3f}, {width - 0.03f, 0.09f, 0.34f}, metal), 14, {0, -0.3f, -L + 0.45f}));
            addMagazine(d, "clip1",
                        tilted(box({0, -1.85f, -L + 0.3f}, {width - 0.03f, 0.25f, 0.34f}, furniture), 14,
                               {0, -0.3f, -L + 0.45f}));
            topBullet({0.0f, 0.3f + height, -0.1f});
            selector({-width - 0.03f, 0.15f, -L + 0.35f});
            d.leftHold = d.rightHold;
            d.foreHalf = d.gripHalf;
            d.leftGrip = LeftGrip::support;
            d.muzzle = {0, 0.15f, L + 0.12f};
            if (w == 5) {
                add(d, "silencer", cylinder(0, 0.15f, 0.36f, L + 0.05f, L + 3.05f, furniture, 14));
                d.silencedMuzzle = {0, 0.15f, L + 3.05f};
            }
            d.caseEject = {width, 0.1f, 0.2f};
            break;
        }
        case 7:  // MP5K: short receiver, vertical fore-grip, no stock, curved magazine
            add(d, "receiver",
                box({0, 0, 0}, {0.27f, 0.4f, 1.6f}, metal, plate) +
                    box({0, 0, -1.75f}, {0.24f, 0.34f, 0.15f}, furniture) + cylinder(0, 0.52f, 0.12f, -1.35f, -1.05f) +
                    cylinder(0, 0.5f, 0.12f, 1.8f, 2.15f));
            add(d, "handguard", box({0, -0.05f, 1.95f}, {0.3f, 0.32f, 0.4f}, furniture));
            add(d, "foregrip", tilted(box({0, -0.85f, 2.05f}, {0.17f, 0.55f, 0.2f}, furniture), 6, {0, -0.3f, 2.05f}));
            add(d, "barrel", cylinder(0, 0.05f, 0.11f, 2.35f, 2.9f) + cylinder(0, 0.05f, 0.15f, 2.9f, 3.1f));
            addGrip(d, {0, -0.9f, -1.0f}, {0.2f, 0.5f, 0.26f}, 16, furniture);
            d.magazineAt = {0, -0.4f, 0.6f};
            addMagazine(d, "clip0", tilted(box({0, -1.1f, 0.6f}, {0.17f, 0.7f, 0.28f}, metal), -22, {0, -0.4f, 0.6f}));
            addMagazine(d, "clip1", tilted(box({0, -1.3f, 0.6f}, {0.17f, 0.9f, 0.28f}, finish), -24, {0, -0.4f, 0.6f}));
            addMagazine(d, "clip2",
                        tilted(box({0.4f, -1.1f, 0.6f}, {0.17f, 0.7f, 0.28f}, metal), -22, {0, -0.4f, 0.6f}));
            topBullet({0, -0.34f, 0.6f});
            selector({-0.3f, -0.1f, -0.75f});
            fore({0, -0.85f, 2.05f}, {0.17f, 0.5f, 0.2f});
            d.leftGrip = LeftGrip::vertical;
            d.muzzle = {0, 0.05f, 3.1f};
            d.caseEject = {0.28f, 0.15f, 0.3f};
            break;
        case 8:  // UMP45: slab polymer box, top rail, skeleton folding stock, straight magazine
            add(d, "receiver",
                box({0, 0, 0}, {0.32f, 0.52f, 2.0f}, furniture, plate) +
                    box({0, 0.6f, -0.1f}, {0.12f, 0.07f, 1.8f}, metal) +
                    box({0, -0.08f, 2.4f}, {0.3f, 0.42f, 0.45f}, furniture));
            add(d, "barrel", cylinder(0, 0.05f, 0.12f, 2.85f, 3.6f));
            add(d, "stock",
                box({0, 0.25f, -3.0f}, {0.2f, 0.06f, 1.0f}, metal) +
                    box({0, -0.35f, -3.0f}, {0.2f, 0.06f, 1.0f}, metal) +
                    box({0, -0.05f, -4.05f}, {0.24f, 0.42f, 0.08f}, metal));
            addGrip(d, {0, -1.0f, -1.1f}, {0.22f, 0.5f, 0.28f}, 14, furniture);
            d.magazineAt = {0, -0.55f, 0.7f};
            addMagazine(d, "clip0",
                        tilted(box({0, -1.3f, 0.7f}, {0.18f, 0.78f, 0.34f}, finish), -5, {0, -0.55f, 0.7f}));
            addMagazine(d, "clip1", tilted(box({0, -1.5f, 0.7f}, {0.18f, 0.98f, 0.34f}, metal), -5, {0, -0.55f, 0.7f}));
            topBullet({0, -0.47f, 0.7f});
            selector({-0.34f, -0.2f, -0.8f});
            add(d, "taclight", cylinder(0.42f, -0.2f, 0.13f, 2.1f, 2.8f));
            fore({0, -0.08f, 2.4f}, {0.3f, 0.42f, 0.45f});
            d.muzzle = {0, 0.05f, 3.6f};
            d.caseEject = {0.33f, 0.2f, 0.3f};
            break;
        case 9:  // LAW: one long tube with end caps, pop-up sights and the trigger housing on top
            add(d, "tube",
                cylinder(0, 0, 0.5f, -4.0f, 3.6f, furniture, 16) + cylinder(0, 0, 0.58f, -4.1f, -3.5f, finish, 16) +
                    cylinder(0, 0, 0.58f, 3.2f, 3.8f, finish, 16));
            add(d, "trigger", box({0, 0.6f, -0.6f}, {0.12f, 0.14f, 0.7f}, metal));
            d.slideAt = {0, 0.7f, 0};
            d.parts.push_back({"sights", PartBone::slide,
                               box({0, 0.82f, 1.4f}, {0.22f, 0.3f, 0.04f}, metal) +
                                   box({0, 0.8f, -1.8f}, {0.16f, 0.28f, 0.04f}, metal)});
            addGrip(d, {0, -0.85f, -0.9f}, {0.18f, 0.35f, 0.24f}, 10, metal);
            d.magazineAt = {0, 0, 0};
            selector({-0.5f, 0.3f, -0.9f});
            fore({0, 0, 1.6f}, {0.5f, 0.5f, 0.8f});
            d.muzzle = {0, 0, 3.8f};
            d.caseEject = {0, 0, -4.1f};
            break;
        case 10:  // HK69: fat short barrel, ladder sight, pistol grip and a telescopic stock
            add(d, "receiver", box({0, 0, -0.7f}, {0.3f, 0.48f, 0.9f}, furniture, plate));
            add(d, "barrel",
                cylinder(0, 0.12f, 0.46f, 0.2f, 3.4f, metal, 16) + cylinder(0, 0.12f, 0.52f, 3.1f, 3.45f, finish, 16));
            d.slideAt = {0, 0.6f, 0};
            d.parts.push_back({"sight", PartBone::slide, box({0, 0.85f, 0.9f}, {0.2f, 0.32f, 0.05f}, metal)});
            add(d, "stock",
                cylinder(0.18f, -0.05f, 0.07f, -3.4f, -1.6f) + cylinder(-0.18f, -0.05f, 0.07f, -3.4f, -1.6f) +
                    box({0, -0.25f, -3.5f}, {0.28f, 0.6f, 0.1f}, furniture));
            addGrip(d, {0, -0.95f, -1.0f}, {0.22f, 0.5f, 0.28f}, 16, furniture);
            d.magazineAt = {0, 0.12f, 0.4f};
            selector({-0.32f, 0.05f, -1.1f});
            fore({0, 0.12f, 2.0f}, {0.46f, 0.46f, 0.8f});
            d.muzzle = {0, 0.12f, 3.45f};
            d.caseEject = {0.3f, 0.1f, 0.2f};
            break;
        case 11:  // AW50: long heavy barrel with a big muzzle brake, large scope, thumb-hole stock, bipod
            add(d, "receiver",
                box({0, 0, 0}, {0.3f, 0.4f, 2.6f}, metal, plate) +
                    box({0, -0.1f, 3.2f}, {0.34f, 0.3f, 0.7f}, furniture));
            add(d, "barrel",
                cylinder(0, 0.05f, 0.2f, 2.6f, 8.4f) + box({0, 0.05f, 8.85f}, {0.38f, 0.22f, 0.45f}, metal));
            add(d, "bipod",
                box({-0.2f, -0.38f, 5.4f}, {0.05f, 0.05f, 1.5f}, metal) +
                    box({0.2f, -0.38f, 5.4f}, {0.05f, 0.05f, 1.5f}, metal));
            add(d, "scope0",
                cylinder(0, 1.05f, 0.3f, -1.6f, 1.9f) + cylinder(0, 1.05f, 0.42f, 1.8f, 2.7f) +
                    cylinder(0, 1.05f, 0.36f, -2.1f, -1.5f) + box({0, 0.68f, -0.8f}, {0.12f, 0.26f, 0.12f}, metal) +
                    box({0, 0.68f, 1.2f}, {0.12f, 0.26f, 0.12f}, metal));
            add(d, "stock",
                box({0, -0.2f, -4.2f}, {0.28f, 0.62f, 1.4f}, furniture) +
                    box({0, 0.42f, -4.0f}, {0.2f, 0.12f, 0.9f}, finish));
            addGrip(d, {0, -0.95f, -1.9f}, {0.2f, 0.52f, 0.26f}, 8, furniture);
            d.magazineAt = {0, -0.45f, 0.6f};
            addMagazine(d, "clip0", box({0, -0.85f, 0.6f}, {0.24f, 0.42f, 0.5f}, metal));
            addMagazine(d, "clip1", box({0, -1.0f, 0.6f}, {0.24f, 0.58f, 0.5f}, finish));
            topBullet({0, -0.36f, 0.6f});
            selector({0.32f, 0.1f, -1.6f});
            fore({0, -0.1f, 3.3f}, {0.34f, 0.3f, 0.6f});
            d.muzzle = {0, 0.05f, 9.3f};
            d.caseEject = {0.32f, 0.15f, 0.5f};
            break;
        case 12:  // PSG1: heavy handguard, long scope with a big objective, adjustable stock with cheek piece
            add(d, "receiver", box({0, 0, 0}, {0.29f, 0.44f, 2.4f}, furniture, plate));
            add(d, "handguard", box({0, -0.05f, 3.7f}, {0.33f, 0.37f, 1.3f}, furniture));
            add(d, "barrel", cylinder(0, 0.05f, 0.15f, 5.0f, 8.0f) + cylinder(0, 0.05f, 0.19f, 8.0f, 8.3f));
            add(d, "scope",
                cylinder(0, 1.05f, 0.28f, -1.4f, 1.9f) + cylinder(0, 1.05f, 0.4f, 1.8f, 2.8f) +
                    cylinder(0, 1.05f, 0.33f, -1.9f, -1.3f) + box({0, 0.7f, -0.6f}, {0.11f, 0.26f, 0.11f}, metal) +
                    box({0, 0.7f, 1.1f}, {0.11f, 0.26f, 0.11f}, metal));
            add(d, "stock",
                box({0, -0.2f, -4.0f}, {0.28f, 0.56f, 1.4f}, furniture) +
                    box({0, 0.45f, -3.8f}, {0.22f, 0.15f, 0.9f}, finish));
            addGrip(d, {0, -1.0f, -1.0f}, {0.24f, 0.55f, 0.3f}, 10, finish);
            d.magazineAt = {0, -0.5f, 0.9f};
            addMagazine(d, "clip0", tilted(box({0, -1.0f, 0.9f}, {0.2f, 0.52f, 0.36f}, metal), -6, {0, -0.5f, 0.9f}));
            addMagazine(d, "clip1", tilted(box({0, -1.2f, 0.9f}, {0.2f, 0.72f, 0.36f}, finish), -6, {0, -0.5f, 0.9f}));
            topBullet({0, -0.4f, 0.9f});
            selector({-0.31f, 0.05f, -0.8f});
            fore({0, -0.05f, 3.8f}, {0.33f, 0.37f, 1.0f});
            d.muzzle = {0, 0.05f, 8.3f};
            d.caseEject = {0.3f, 0.15f, 0.3f};
            break;
        case 13:  // SPAS15: carry handle, wide box magazine, pump fore-end, tubular folding stock
            add(d, "receiver", box({0, 0, 0}, {0.34f, 0.5f, 2.4f}, metal, plate));
            add(d, "handle",
                box({0, 0.9f, 0}, {0.08f, 0.12f, 1.3f}, metal) + box({0, 0.65f, -1.1f}, {0.07f, 0.2f, 0.08f}, metal) +
                    box({0, 0.65f, 1.1f}, {0.07f, 0.2f, 0.08f}, metal));
            add(d, "barrel", cylinder(0, 0.15f, 0.21f, 2.4f, 6.2f) + cylinder(0, -0.3f, 0.16f, 2.4f, 5.0f));
            d.slideAt = {0, -0.1f, 3.4f};
            d.parts.push_back({"pump", PartBone::slide, box({0, -0.1f, 3.5f}, {0.38f, 0.38f, 0.9f}, furniture)});
            add(d, "stock",
                cylinder(0.18f, 0, 0.08f, -4.0f, -2.4f) + cylinder(-0.18f, 0, 0.08f, -4.0f, -2.4f) +
                    box({0, -0.2f, -4.05f}, {0.3f, 0.55f, 0.1f}, furniture));
            addGrip(d, {0, -1.0f, -1.1f}, {0.22f, 0.52f, 0.28f}, 15, furniture);
            d.magazineAt = {0, -0.5f, 0.8f};
            addMagazine(d, "clip0",
                        tilted(box({0, -1.2f, 0.8f}, {0.26f, 0.72f, 0.5f}, furniture), -6, {0, -0.5f, 0.8f}));
            addMagazine(d, "clip1", tilted(box({0, -1.4f, 0.8f}, {0.26f, 0.92f, 0.5f}, finish), -6, {0, -0.5f, 0.8f}));
            topBullet({0, -0.43f, 0.8f});
            selector({-0.36f, 0.05f, -0.9f});
            fore({0, -0.1f, 3.5f}, {0.38f, 0.38f, 0.9f});
            d.muzzle = {0, 0.15f, 6.2f};
            d.caseEject = {0.35f, 0.2f, 0.4f};
            break;
        case 14:  // USAS12: tall body with a carry-handle sight, short fore-end, drum magazine
            add(d, "receiver",
                box({0, 0, 0}, {0.36f, 0.6f, 2.3f}, furniture, plate) +
                    box({0, -0.05f, 2.95f}, {0.34f, 0.42f, 0.65f}, furniture));
            add(d, "handle",
                box({0, 1.0f, 0.2f}, {0.1f, 0.16f, 1.5f}, furniture) +
                    box({0, 0.72f, -1.1f}, {0.08f, 0.2f, 0.1f}, furniture) +
                    box({0, 0.72f, 1.5f}, {0.08f, 0.2f, 0.1f}, furniture));
            add(d, "barrel", cylinder(0, 0.2f, 0.19f, 3.6f, 5.6f) + cylinder(0, 0.2f, 0.25f, 5.6f, 5.9f));
            add(d, "stock", box({0, -0.1f, -3.5f}, {0.33f, 0.58f, 1.2f}, furniture));
            addGrip(d, {0, -1.1f, -1.2f}, {0.22f, 0.52f, 0.28f}, 14, furniture);
            d.magazineAt = {0, -0.6f, 0.8f};
            addMagazine(d, "clip0", box({0, -1.3f, 0.8f}, {0.26f, 0.7f, 0.45f}, metal));
            addMagazine(
                d, "clip1",
                drum({0, -1.55f, 0.85f}, 0.95f, 0.3f, metal) + box({0, -0.7f, 0.8f}, {0.24f, 0.15f, 0.4f}, metal));
            topBullet({0, -0.52f, 0.8f});
            selector({-0.38f, 0.05f, -1.0f});
            fore({0, -0.05f, 3.0f}, {0.34f, 0.42f, 0.6f});
            d.muzzle = {0, 0.2f, 5.9f};
            d.caseEject = {0.36f, 0.2f, 0.3f};
            break;
        case 15:  // M870: slim receiver, long barrel over the magazine tube, wooden pump and stock
            add(d, "receiver",
                box({0, 0, 0}, {0.28f, 0.42f, 1.6f}, metal, plate) +
                    box({0, -0.48f, -0.3f}, {0.05f, 0.16f, 0.4f}, metal));
            add(d, "barrel",
                cylinder(0, 0.18f, 0.17f, 1.6f, 7.6f) + cylinder(0, -0.24f, 0.16f, 1.6f, 6.6f) +
                    box({0, 0.38f, 7.45f}, {0.04f, 0.05f, 0.05f}, brass));
            d.slideAt = {0, -0.24f, 3.4f};
            d.parts.push_back({"pump", PartBone::slide, cylinder(0, -0.24f, 0.32f, 2.4f, 4.4f, finish, 12)});
            add(d, "stock", tilted(box({0, -0.55f, -3.1f}, {0.26f, 0.5f, 1.6f}, finish), 10, {0, -0.2f, -1.6f}));
            d.rightHold = {0, -0.65f, -1.9f};
            d.gripHalf = {0.24f, 0.3f, 0.4f};
            d.gripTilt = 30;
            d.magazineAt = {0, -0.24f, 2.0f};
            selector({0.3f, -0.3f, -1.0f});
            fore({0, -0.24f, 3.4f}, {0.32f, 0.32f, 1.0f});
            d.muzzle = {0, 0.18f, 7.6f};
            d.caseEject = {0.3f, 0.1f, 0.3f};
            break;
        case 16: {  // frag grenade: a ribbed egg held upright, spoon along its side, pin ring on top
            Mesh body;
            const float radii[] = {0.35f, 0.55f, 0.62f, 0.55f, 0.35f};
            for (int i = 0; i < 5; ++i)
                append(body, cylinder(0, 0, radii[i], -0.75f + 0.3f * static_cast<float>(i),
                                      -0.45f + 0.3f * static_cast<float>(i), furniture, 14));
            add(d, "body", tilted(body + cylinder(0, 0, 0.22f, 0.75f, 1.05f, metal, 10), -90, {}));
            d.slideAt = {0, 0.9f, 0};
            d.parts.push_back({"spoon", PartBone::slide, box({0.35f, 0.55f, 0}, {0.08f, 0.55f, 0.12f}, metal)});
            add(d, "pin", drum({-0.32f, 1.0f, 0}, 0.2f, 0.03f, metal));
            d.rightHold = {0, 0, 0};
            d.gripHalf = {0.55f, 0.6f, 0.55f};
            d.magazineAt = {0, 0, 0};
            d.leftHold = {-1.2f, -0.4f, 0.3f};
            d.foreHalf = {0.3f, 0.3f, 0.3f};
            d.leftGrip = LeftGrip::open;
            d.caseEject = {0, 0, 0};
            break;
        }
        case 17:  // knife: black grip, cross guard and a long pointed blade
            add(d, "handle", box({0, 0, -0.5f}, {0.18f, 0.26f, 0.85f}, finish));
            add(d, "guard", box({0, 0, 0.4f}, {0.2f, 0.5f, 0.06f}, metal));
            add(d, "blade",
                box({0, 0.08f, 1.8f}, {0.04f, 0.28f, 1.35f}, metal) +
                    tilted(box({0, 0.08f, 3.15f}, {0.035f, 0.2f, 0.35f}, metal), -30, {0, 0.36f, 2.95f}));
            d.slideAt = {0, 0, 0};
            d.rightHold = {0, 0, -0.5f};
            d.gripHalf = {0.18f, 0.75f, 0.26f};  // in the fist's axes: the handle runs along its y
            // The fist closes around the handle's long axis, thumb towards the blade, wrist below.
            d.gripTilt = 90;
            d.gripRoll = 180;
            d.magazineAt = {0, 0, 0};
            d.leftHold = {-1.4f, -0.6f, -0.4f};
            d.foreHalf = {0.3f, 0.3f, 0.3f};
            d.leftGrip = LeftGrip::open;
            d.caseEject = {0, 0, 0};
            break;
        default:
            throw std::logic_error("no sample design for this weapon");
    }
    return d;
}

// ---------------------------------------------------------------------------------------------
// Hands, built in the space of what they hold.

// The frame of a held grip: a point given in the grip's own axes (y along the grip, z towards
// its front) lands here in the weapon bone's space.
struct GripFrame {
    Vec3 centre;
    Quat turn;
    Vec3 place(Vec3 local) const { return quatRotate(turn, local) + centre; }
    Mesh place(Mesh mesh) const {
        for (MeshVertex& vertex : mesh.vertices) {
            vertex.position = place(vertex.position);
            vertex.normal = quatRotate(turn, vertex.normal);
        }
        return mesh;
    }
};

GripFrame rightGripFrame(const Design& d) {
    return {d.rightHold,
            quatMultiply(axisAngle({0, 0, 1}, d.gripRoll * degrees), axisAngle({1, 0, 0}, d.gripTilt * degrees))};
}

GripFrame leftGripFrame(const Design& d) {
    if (d.leftGrip == LeftGrip::support) return rightGripFrame(d);
    if (d.leftGrip == LeftGrip::vertical) return {d.leftHold, axisAngle({1, 0, 0}, 8 * degrees)};
    return {d.leftHold, {0, 0, 0, 1}};
}

Mesh mirroredX(Mesh mesh) {
    for (MeshVertex& vertex : mesh.vertices) {
        vertex.position.x = -vertex.position.x;
        vertex.normal.x = -vertex.normal.x;
    }
    return mesh;
}

// A fist closed around a grip of half size `g` (grip space): the palm behind it, the back of the
// hand on its right, the thumb over its left side; the fingers wrap its front and left.
struct HandMeshes {
    Mesh palm, fingers;
    Vec3 wrist, knuckles;  // grip space: where the wrist and the finger bones sit
};

HandMeshes fist(Vec3 g) {
    HandMeshes hand;
    hand.palm = box({0.05f, 0.05f, -(g.z + 0.1f)}, {g.x + 0.14f, 0.42f, 0.14f}, skin) +
                box({g.x + 0.09f, 0.05f, 0}, {0.09f, 0.42f, g.z + 0.2f}, skin) +
                box({-(g.x + 0.07f), 0.32f, 0.05f}, {0.07f, 0.09f, g.z + 0.05f}, skin);
    hand.fingers = box({0, -0.05f, g.z + 0.1f}, {g.x + 0.12f, 0.36f, 0.1f}, skin) +
                   box({-(g.x + 0.07f), -0.08f, 0.1f}, {0.07f, 0.3f, g.z * 0.8f}, skin);
    hand.wrist = {0.12f, -0.05f, -(g.z + 0.45f)};
    hand.knuckles = {0, 0, g.z};
    return hand;
}

HandMeshes leftHandFor(const Design& d) {
    const Vec3 f = d.foreHalf, g = d.gripHalf;
    HandMeshes hand;
    switch (d.leftGrip) {
        case LeftGrip::under:
            hand.palm = box({-f.x * 0.45f, -(f.y + 0.08f), 0}, {f.x * 0.6f + 0.12f, 0.14f, 0.55f}, skin) +
                        box({-(f.x + 0.1f), 0, 0.2f}, {0.1f, 0.13f, 0.45f}, skin);
            hand.fingers = box({f.x + 0.07f, -0.12f, 0.05f}, {0.07f, f.y * 0.55f, 0.42f}, skin);
            hand.wrist = {-0.15f, -(f.y + 0.3f), -0.7f};
            hand.knuckles = {f.x, -f.y, 0};
            break;
        case LeftGrip::vertical: {
            hand = fist(f);
            hand.palm = mirroredX(hand.palm);
            hand.fingers = mirroredX(hand.fingers);
            hand.wrist.x = -hand.wrist.x;
            break;
        }
        case LeftGrip::support:
            hand.palm = box({-(g.x + 0.24f), -0.05f, 0.05f}, {0.12f, 0.4f, g.z + 0.2f}, skin) +
                        box({-(g.x + 0.22f), 0.42f, 0.25f}, {0.07f, 0.09f, 0.32f}, skin);
            hand.fingers = box({-0.05f, -0.15f, g.z + 0.28f}, {g.x + 0.24f, 0.32f, 0.09f}, skin);
            hand.wrist = {-(g.x + 0.45f), -0.25f, -0.5f};
            hand.knuckles = {-g.x, 0, g.z};
            break;
        case LeftGrip::open:
            hand.palm =
                box({0, 0, 0}, {0.34f, 0.12f, 0.42f}, skin) + box({-0.4f, 0.05f, 0.1f}, {0.07f, 0.09f, 0.3f}, skin);
            hand.fingers = box({0, 0, 0.35f}, {0.32f, 0.1f, 0.3f}, skin);
            hand.wrist = {0.05f, -0.05f, -0.5f};
            hand.knuckles = {0, 0, 0.42f};
            break;
    }
    return hand;
}

// ---------------------------------------------------------------------------------------------
// Rig.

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
    Design design;
    HandMeshes leftHand, rightHand;  // in the space of their wrist and finger bones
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

// Where each weapon sits in the view (view space, model units): long guns low on the right,
// handguns nearer the centre, the heavy launchers a little further out.
Vec3 viewPlaceOf(WeaponIndex w) {
    if (w == 2) return {1.5f, -1.0f, 7.4f};  // the P90 is short: further out, so that it is not all shell
    switch (looks[w].shape) {
        case Shape::pistol:
            return {1.0f, -1.05f, 5.8f};
        case Shape::grenade:
            return {1.4f, -1.3f, 5.6f};
        case Shape::knife:
            return {1.5f, -1.3f, 6.0f};
        case Shape::launcher:
            return {1.7f, -1.2f, 6.6f};
        default:
            return {1.45f, -1.05f, 6.4f};
    }
}

// The M4A1's hand fitting turns each hand about a fixed pivot of the weapon bone while the wrist
// is at its rest place. Its rest pose therefore holds the hands turned back by exactly that much,
// so that the fitted hands close on the grip and the handguard.
void preTurnFittedHands(Rig& rig) {
    struct Fit {
        std::uint32_t forearm, wrist;
        Vec3 pivot, axis;
        float angle;
    };
    const Fit fits[] = {{rig.leftForearm, rig.leftWrist, {-7.0f, -1.96f, 0}, {1, 0, 0}, 0.31415927f},
                        {rig.rightForearm, rig.rightWrist, {-0.79f, -3.61f, 0}, {0, 1, 0}, 0.17453292f}};
    const Transform& weapon = rig.rest[rig.weapon];  // the weapon hangs from the origin
    for (const Fit& fit : fits) {
        const Transform forearm = rig.rest[fit.forearm];
        const Transform wristWanted{transformPoint(forearm, rig.rest[fit.wrist].translation),
                                    quatMultiply(forearm.rotation, rig.rest[fit.wrist].rotation)};
        const Quat back = conjugate(axisAngle(quatRotate(weapon.rotation, fit.axis), fit.angle));
        const Vec3 pivot = transformPoint(weapon, fit.pivot);
        const Transform wristRest{quatRotate(back, wristWanted.translation - pivot) + pivot,
                                  quatMultiply(back, wristWanted.rotation)};
        // The fitting also carries the forearm along by 27 % of the wrist's move.
        Transform& forearmRest = rig.rest[fit.forearm];
        forearmRest.translation = forearm.translation - (wristWanted.translation - wristRest.translation) * 0.27f;
        rig.rest[fit.wrist] = {
            quatRotate(conjugate(forearmRest.rotation), wristRest.translation - forearmRest.translation),
            quatMultiply(conjugate(forearmRest.rotation), wristRest.rotation)};
    }
}

Rig buildRig(WeaponIndex w) {
    const WeaponLook& look = looks[w];
    Rig rig;
    rig.design = designOf(w);
    const Design& d = rig.design;
    rig.viewToModel = conjugate(placementRotation(w));
    const auto add = [&](std::string name, std::int32_t parent, Transform local) {
        rig.bones.push_back({std::move(name), parent});
        rig.rest.push_back(local);
        return static_cast<std::uint32_t>(rig.bones.size() - 1);
    };
    // Turned a little towards the centre of the view, and aimed slightly up.
    const Quat aim = quatMultiply(axisAngle({0, 1, 0}, -4 * degrees), axisAngle({1, 0, 0}, -2 * degrees));
    const Transform weaponFrame{modelPointForView(w, viewPlaceOf(w)), quatMultiply(rig.viewToModel, aim)};
    const auto onWeapon = [&](Vec3 local) { return transformPoint(weaponFrame, local); };

    add("Origin", -1, {{0, 0, 0}, {0, 0, 0, 1}});
    rig.weapon = add(look.rootBone, 0, weaponFrame);
    if (look.selectorBone != nullptr) {
        rig.selector = add(look.selectorBone, 1, {d.selectorAt, {0, 0, 0, 1}});
        rig.hasSelector = true;
    }
    rig.magazine = add("j_mag", 1, {d.magazineAt, {0, 0, 0, 1}});
    rig.slide = add("j_slide", 1, {d.slideAt, {0, 0, 0, 1}});

    // Each wrist is turned with what its hand holds; the forearms reach back to elbows below the
    // view, the right one from the lower right, the left one from the lower middle.
    const GripFrame rightGrip = rightGripFrame(d), leftGrip = leftGripFrame(d);
    rig.rightHand = fist(d.gripHalf);
    rig.leftHand = leftHandFor(d);
    const auto arm = [&](const char* forearmName, const char* wristName, const char* fingersName, const GripFrame& grip,
                         HandMeshes& hand, Vec3 elbowFromWrist, std::uint32_t& forearm, std::uint32_t& wrist,
                         std::uint32_t& fingers) {
        const Vec3 wristAt = grip.place(hand.wrist);
        const Vec3 elbowAt = wristAt + elbowFromWrist;
        forearm = add(forearmName, 0, {onWeapon(elbowAt), weaponFrame.rotation});
        wrist = add(wristName, static_cast<std::int32_t>(forearm), {wristAt - elbowAt, grip.turn});
        fingers = add(fingersName, static_cast<std::int32_t>(wrist), {hand.knuckles - hand.wrist, {0, 0, 0, 1}});
        // The meshes were built in grip space; move them into their bones' spaces.
        hand.palm = moved(hand.palm, Vec3{0, 0, 0} - hand.wrist);
        hand.fingers = moved(hand.fingers, Vec3{0, 0, 0} - hand.knuckles);
    };
    const bool handgun = look.shape != Shape::rifle && look.shape != Shape::shotgun && look.shape != Shape::launcher;
    arm("l_forearm", "l_wrist", "l_fingers", leftGrip, rig.leftHand,
        handgun ? Vec3{-0.9f, -3.2f, -2.0f} : Vec3{-1.9f, -2.8f, -2.4f}, rig.leftForearm, rig.leftWrist,
        rig.leftFingers);
    arm("r_forearm", "r_wrist", "r_fingers", rightGrip, rig.rightHand,
        handgun ? Vec3{0.8f, -3.2f, -2.0f} : Vec3{1.2f, -2.9f, -2.4f}, rig.rightForearm, rig.rightWrist,
        rig.rightFingers);
    if (w == 0) preTurnFittedHands(rig);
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
// Pieces.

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

// A sleeved forearm from the elbow to the wrist, narrowing towards the wrist; the vertices at the
// wrist end are shared half with the wrist, so the forearm bends where the hand turns.
Mesh forearm(Vec3 toWrist, std::uint32_t wristBone) {
    Mesh mesh = box(toWrist * 0.5f, {0.42f, 0.42f, std::sqrt(dot(toWrist, toWrist)) * 0.5f}, sleeve);
    // The box is axis-aligned; shear its ends onto the elbow and the wrist.
    for (MeshVertex& vertex : mesh.vertices) {
        const bool wristEnd = vertex.position.z > toWrist.z * 0.5f;
        const Vec3 end = wristEnd ? toWrist : Vec3{0, 0, 0};
        const float narrowing = wristEnd ? 0.7f : 1.0f;
        vertex.position = {end.x + (vertex.position.x - toWrist.x * 0.5f) * narrowing,
                           end.y + (vertex.position.y - toWrist.y * 0.5f) * narrowing, end.z};
        if (wristEnd) {
            vertex.secondBone = wristBone;
            vertex.secondWeight = 0.5f;
        }
    }
    return mesh;
}

std::vector<AbcPiece> weaponPieces(const Rig& rig, const std::vector<Transform>& rest) {
    std::vector<AbcPiece> pieces;
    for (const Part& part : rig.design.parts) {
        std::uint32_t bone = rig.weapon;
        Vec3 at{};
        switch (part.bone) {
            case PartBone::weapon:
                break;
            case PartBone::selector:
                bone = rig.selector, at = rig.design.selectorAt;
                break;
            case PartBone::magazine:
                bone = rig.magazine, at = rig.design.magazineAt;
                break;
            case PartBone::slide:
                bone = rig.slide, at = rig.design.slideAt;
                break;
        }
        pieces.push_back(skinnedPiece(part.name, 0, bone, moved(part.mesh, Vec3{0, 0, 0} - at), rest));
    }
    // Pieces the loader drops: a laser module and a low-detail hand.
    pieces.push_back(skinnedPiece("laser", 0, rig.weapon, box({0.4f, -0.4f, 1.0f}, {0.1f, 0.1f, 0.3f}), rest));
    pieces.push_back(skinnedPiece("cHand_low", 1, rig.leftWrist, box({0, 0, 0}, {0.3f, 0.2f, 0.5f}, skin), rest));
    return pieces;
}

std::vector<AbcPiece> handPieces(WeaponIndex w, const Rig& rig, const std::vector<Transform>& rest) {
    std::vector<AbcPiece> pieces;
    const auto add = [&](std::string name, std::uint32_t bone, const Mesh& mesh) {
        pieces.push_back(skinnedPiece(std::move(name), 1, bone, mesh, rest));
    };
    // The P90's left forearm is the piece the renderer keeps below the view: its hand holds the
    // front loop, and the arm behind it would only cut across the picture.
    add(w == 2 ? "bHandL_zTex1" : "lArm", rig.leftForearm, forearm(rig.rest[rig.leftWrist].translation, rig.leftWrist));
    add("lHand", rig.leftWrist, rig.leftHand.palm);
    add("lFingers", rig.leftFingers, rig.leftHand.fingers);
    add("rArm", rig.rightForearm, forearm(rig.rest[rig.rightWrist].translation, rig.rightWrist));
    add("rHand", rig.rightWrist, rig.rightHand.palm);
    add("rFingers", rig.rightFingers, rig.rightHand.fingers);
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
    const Design& d = rig.design;
    // Casings leave to the right and slightly up.
    const AbcSocket caseEject{.node = rig.slide,
                              .name = "case_eject",
                              .rotation = axisAngle({0, 0, 1}, -30 * degrees),
                              .position = d.caseEject - d.slideAt};
    if (w == 5)  // the P14 fires through its silencer: "barrel_tip" is only the slide's front
        return {{.node = rig.weapon, .name = "barrel_tip", .position = d.muzzle},
                {.node = rig.weapon, .name = "barrel_tip2", .position = d.silencedMuzzle},
                caseEject};
    return {{.node = rig.weapon, .name = "barrel_tip", .position = d.muzzle}, caseEject};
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
    // The renderer scales the flash model by about 0.1 at the muzzle: these are its units.
    for (AbcRigidCorner& corner : corners) corner.position = corner.position * 10.0f;
    // Every triangle once more the other way round: the renderer draws the flash with back faces
    // culled, and the blades are seen from either side.
    const std::size_t count = corners.size();
    for (std::size_t i = 0; i < count; i += 3)
        for (const std::size_t k : {i + 2, i + 1, i}) corners.push_back(corners[k]);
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


void writeTextures(const std::filesystem::path& root) {
    for (const SampleTexture& texture : sampleTextures())
        writeTexture(root, texture.path, texture.canvas, texture.format, texture.mipmapped);
}

void writeModel(const std::filesystem::path& path, const AbcModel& model) {
    writeAbc(path, model);
    requireWritten(path);
}

void writeEffectModels(const std::filesystem::path& root) {
    for (const SampleEffectModel& effect : sampleEffectModels()) writeModel(root / narrow(effect.path), effect.model);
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
    for (std::size_t i = 0; i < soundCount; ++i) {
        const std::filesystem::path path = soundPath(root / "sounds", soundNames[i]);
        const SampleSound sound = sampleSound(i);
        WavDescription description;
        description.sampleRate = sound.rate;
        description.samples = sound.samples;
        writeWav(path, description);
        requireWritten(path);
    }
}

}  // namespace

std::vector<SampleTexture> sampleTextures() {
    constexpr std::uint8_t bgra = 3, bc1 = 4, bc3 = 6;
    std::vector<SampleTexture> textures;
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        static constexpr std::uint8_t formats[] = {bgra, bc1, bc3};
        textures.push_back({weaponTextureFiles[w], weaponSkinArt(w, 128, weaponKeys[w]), formats[w % 3]});
    }
    textures.push_back({handsTextureFile, handsArt(128), bc1});
    textures.push_back({scopeTextureFile, scopeArt(256), bc3});
    textures.push_back({hudAtlasFile, hudAtlasArt(), bgra, false});
    textures.push_back({shellTextureFile, shellArt(32), bgra});
    textures.push_back({flashSpriteFiles[0], flashArt(64, 64, 0), bc3});
    textures.push_back({flashSpriteFiles[1], flashArt(64, 64, 5), bgra, false});
    textures.push_back({softFlashFiles[0], flashArt(128, 128, 0), bc3});
    textures.push_back({softFlashFiles[1], flashArt(64, 64, 0), bgra});
    textures.push_back({weaponFlashFiles[1], weaponFlashAtlasArt(64), bc3});
    textures.push_back({weaponFlashFiles[2], weaponFlashAtlasArt(32), bgra});
    textures.push_back({weaponFlashFiles[6], weaponFlashAtlasArt(64), bc3});
    return textures;
}

std::vector<SampleEffectModel> sampleEffectModels() {
    std::vector<SampleEffectModel> models;
    models.push_back({flashModelFile, flashModel(flashCorners(false))});
    models.push_back({flashSpikesModelFile, flashModel(flashCorners(true))});
    // The shotgun shell: red hull, brass head.
    // The renderer scales it by 0.105 onto each casing pose: about 1.5 times a rifle cartridge's
    // length, centred on the pose.
    std::vector<AbcRigidCorner> shell =
        meshCorners(cylinder(0, 0, 1.3f, -1.4f, 2.25f, whole, 10), 0.27f, 0.48f, 0.02f, 0.72f);
    const std::vector<AbcRigidCorner> head =
        meshCorners(cylinder(0, 0, 1.38f, -2.25f, -1.4f, whole, 10), 0.55f, 0.95f, 0.3f, 0.6f);
    shell.insert(shell.end(), head.begin(), head.end());
    models.push_back({shotgunShellModelFile, rigidModel(shell, "shell")});
    // The HK69 grenade, drawn with the HK69's own skin: a painted body and a metal nose.
    std::vector<AbcRigidCorner> grenade =
        meshCorners(cylinder(0, 0, 0.5f, -0.6f, 0.6f, whole, 12), finish.u0, finish.u1, finish.v0, finish.v1);
    const std::vector<AbcRigidCorner> nose =
        meshCorners(cylinder(0, 0, 0.3f, 0.6f, 0.9f, whole, 12), metal.u0, metal.u1, metal.v0, metal.v1);
    grenade.insert(grenade.end(), nose.begin(), nose.end());
    models.push_back({grenadeModelFile, rigidModel(grenade, "grenade")});
    return models;
}

SampleSound sampleSound(std::size_t index) {
    static constexpr std::uint32_t rates[] = {22050, 18000, 44100};
    const std::uint32_t rate = rates[index % 3];
    return {rate, synthesise(index, soundNames[index], rate)};
}

AbcModel sampleViewmodel(WeaponIndex weapon) {
    const Rig rig = buildRig(weapon);
    const std::vector<Transform> rest = restModelSpace(rig);
    AbcModel model;
    model.nodes = skeleton(rig.bones);
    for (std::size_t i = 0; i < model.nodes.size(); ++i) model.nodes[i].matrix = bindMatrix(rest[i]);
    model.pieces = weaponPieces(rig, rest);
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
