#include "weapons/bullets.h"

#include <algorithm>
#include <cmath>

#include "common/settings.h"
#include "game/game_device.h"
#include "game/game_interface.h"
#include "game/memory_probes.h"
#include "session/frame_movement.h"
#include "platform/d3d9_api.h"

namespace trevik {

const std::array<StockDamage, weaponCount> stockDamageTable{{
    {{30, 30, 30, 0}, 0b0111},  // M4A1
    {{30, 30, 30, 0}, 0b0111},  // AK47
    {{20, 20, 20, 0}, 0b0111},  // P90
    {{0, 140, 0, 0}, 0b0010},   // M240G
    {{25, 25, 25, 25}, 0b1111}, // M9
    {{40, 40, 40, 0}, 0b0111},  // P14
    {{70, 140, 140, 0}, 0b0111},  // DesertEagle
    {{20, 20, 20, 0}, 0b0111},  // MP5K
    {{25, 25, 25, 0}, 0b0111},  // UMP45
    {{0, 75, 0, 0}, 0b0010},    // LAW
    {{0, 75, 0, 0}, 0b0010},    // HK69
    {{0, 125, 0, 0}, 0b0010},   // AW50
    {{0, 75, 0, 0}, 0b0010},    // PSG1
    {{10, 10, 10, 0}, 0b0111},  // SPAS15
    {{15, 15, 15, 0}, 0b0111},  // USAS12
    {{10, 10, 10, 0}, 0b0111},  // M870
    {{0, 75, 0, 0}, 0b0010},    // Grenade
    {{0, 0, 0, 0}, 0b0000},     // Knife: the game's own damage
}};

namespace {

constexpr float defaultWeaponRange = 90.0f;
constexpr std::uint32_t weaponInfoDamageExtent = 0x24;  // the record up to and with its damage field
constexpr float lineOfSightBackOff = 0.05f;             // a hit point moved back along the segment
constexpr std::uint32_t hitEntityExtent = 55;           // bytes of a hit entity the classification reads

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float length(Vec3 v) { return std::sqrt(dot(v, v)); }

// The game's line-of-sight options for one test of the plug-in: the shooter is ignored, and the
// three include flags are set; everything is put back when the scope ends, also on an exception,
// so the game's own tests never run with the plug-in's options.
class LineOfSightOptions {
public:
    explicit LineOfSightOptions(HostAddress ignored) : ignored_(readHost<HostAddress>(lineOfSightIgnored)) {
        for (std::size_t i = 0; i < std::size(lineOfSightOptions); ++i)
            options_[i] = readHost<std::uint8_t>(lineOfSightOptions[i]);
        writeHost<HostAddress>(lineOfSightIgnored, ignored);
        for (const HostAddress option : lineOfSightOptions) writeHost<std::uint8_t>(option, 1);
    }
    ~LineOfSightOptions() {
        writeHost<HostAddress>(lineOfSightIgnored, ignored_);
        for (std::size_t i = 0; i < std::size(lineOfSightOptions); ++i)
            writeHost<std::uint8_t>(lineOfSightOptions[i], options_[i]);
    }
    LineOfSightOptions(const LineOfSightOptions&) = delete;
    LineOfSightOptions& operator=(const LineOfSightOptions&) = delete;

private:
    HostAddress ignored_;
    std::uint8_t options_[std::size(lineOfSightOptions)]{};
};

// The game's skill level of `ped` with the weapon type, limited to the four levels the game's
// weapon info has.
std::int8_t weaponSkill(HostAddress ped, std::int32_t gameWeaponType) {
    if (ped == 0) return 0;
    return std::clamp<std::int8_t>(pedWeaponSkill(ped, gameWeaponType), 0, 3);
}

// The device's viewport in pixels. A missing device or a failed query leaves the shot straight.
bool deviceViewportSize(float& width, float& height) {
    IDirect3DDevice9* device = currentGameDevice();
    if (device == nullptr) return false;
    D3DVIEWPORT9 viewport{};
    if (FAILED(device->GetViewport(&viewport))) return false;
    width = static_cast<float>(viewport.Width);
    height = static_cast<float>(viewport.Height);
    return true;
}

// Whether a hit entity keeps bullet marks: a building, or an object or dummy flagged for them,
// with a collision normal the game computed sensibly (not degenerate, roughly of unit length).
bool takesSurfaceMark(HostAddress entity, Vec3 gameNormal) {
    const std::uint8_t type = readHost<std::uint8_t>(entity + entityType) & 0x7;
    const bool marked = (readHost<std::uint8_t>(entity + entityFlags) & 0x4) != 0;
    if (!(type == 1 || ((type == 4 || type == 5) && marked))) return false;
    const float squared = dot(gameNormal, gameNormal);
    return finite(gameNormal) && squared >= 0.25f && squared <= 2.25f;
}

}  // namespace

float weaponRange(HostAddress ped, std::int32_t gameWeaponType) {
    const HostAddress info = weaponInfo(gameWeaponType, weaponSkill(ped, gameWeaponType));
    if (info == 0 || !isReadable(info + weaponInfoRange, 4)) return defaultWeaponRange;
    const float range = readHost<float>(info + weaponInfoRange);
    return std::isfinite(range) && range > 0.0f ? range : defaultWeaponRange;
}

LineOfSight lineOfSight(Vec3 from, Vec3 to, HostAddress ignored) {
    GameCollisionPoint hit{};
    HostAddress entity = 0;
    bool found = false;
    {
        const LineOfSightOptions options(ignored);
        found = worldLineOfSight(&from, &to, &hit, &entity, true, true, true, true, true, false, false, false);
    }
    if (!found) return {};
    // Moved back along the path so that what is placed at the point (an explosion, a grenade)
    // starts on the near side of the surface.
    return {true, hit.point - normalized(to - from) * lineOfSightBackOff};
}

void applyStockDamage(StockDamageSaveList& saveList, WeaponIndex weapon, std::int32_t gameWeaponType) {
    if (!settings.stockDamage || weapon >= weaponCount) return;
    const StockDamage& stock = stockDamageTable[weapon];
    for (std::int8_t skill = 0; skill < 4; ++skill) {
        if ((stock.skillMask & (1u << skill)) == 0) continue;
        const HostAddress info = weaponInfo(gameWeaponType, skill);
        if (info == 0 || !isReadable(info, weaponInfoDamageExtent) || !isWritable(info + weaponInfoDamage, 2))
            continue;
        const HostAddress field = info + weaponInfoDamage;
        const std::uint16_t value = stock.bySkill[static_cast<std::size_t>(skill)];
        auto* const end = saveList.entries.begin() + saveList.count;
        auto* entry = std::find_if(saveList.entries.begin(), end, [&](const auto& e) { return e.field == field; });
        if (entry == end) {
            if (saveList.count == saveList.entries.size()) continue;
            *entry = {field, readHost<std::uint16_t>(field), value};
            ++saveList.count;
        }
        entry->written = value;
        writeHost<std::uint16_t>(field, value);
    }
}

void restoreStockDamage(StockDamageSaveList& saveList) {
    for (std::uint32_t i = 0; i < saveList.count; ++i) {
        const auto& entry = saveList.entries[i];
        // A value the game changed meanwhile is the game's own and stays.
        if (isWritable(entry.field, 2) && readHost<std::uint16_t>(entry.field) == entry.written)
            writeHost<std::uint16_t>(entry.field, entry.previous);
    }
    saveList.count = 0;
}

Vec3 aimOffsetToTarget(Vec3 origin, Vec3 straightTarget, float offsetX, float offsetY, float hudScale, bool orsaHud) {
    if (offsetX == 0.0f && offsetY == 0.0f) return straightTarget;
    float width = 0.0f;
    float height = 0.0f;
    if (!deviceViewportSize(width, height)) return straightTarget;
    return aimOffsetInViewport(origin, straightTarget, offsetX, offsetY, hudScale, orsaHud, width, height);
}

Vec3 aimOffsetInViewport(Vec3 origin, Vec3 straightTarget, float offsetX, float offsetY, float hudScale, bool orsaHud,
                         float width, float height) {
    if (offsetX == 0.0f && offsetY == 0.0f) return straightTarget;
    const HostAddress camera = readHost<HostAddress>(renderingCamera);
    if (camera == 0 || !isReadable(camera + rwCameraViewWindow, 8)) return straightTarget;
    if (!(width > 0.0f && height > 0.0f)) return straightTarget;
    // The offsets are HUD pixels at 1080 lines: scaled as the HUD itself is, so the spread matches
    // the crosshair that shows it.
    float scale = height / 1080.0f;
    scale = orsaHud ? std::min(scale, width / 1250.0f) : std::max(scale, 0.62f);
    const float slopeX = readHost<float>(camera + rwCameraViewWindow);
    const float slopeY = readHost<float>(camera + rwCameraViewWindow + 4);
    if (!(std::isfinite(slopeX) && slopeX > 0.0f && std::isfinite(slopeY) && slopeY > 0.0f)) return straightTarget;
    const Vec3 right = normalized(readVec3(cameraRight));
    const Vec3 up = normalized(readVec3(cameraUp));
    const Vec3 view = straightTarget - origin;
    const float distance = length(view);
    const Vec3 turned = view * (1.0f / distance) + right * (2.0f * offsetX * hudScale * scale / width * slopeX) -
                        up * (2.0f * offsetY * hudScale * scale / height * slopeY);
    const Vec3 direction = normalized(turned);
    const Vec3 target = origin + direction * distance;
    if (!finite(turned) || !std::isfinite(distance) || dot(direction, direction) == 0.0f || !finite(target))
        return straightTarget;
    return target;
}

BulletHit fireBullet(HostAddress slot, HostAddress ped, Vec3 origin, Vec3 target, bool shotgun, std::uint64_t nowMs,
                     std::uint32_t seed) {
    GameCollisionPoint hit{};
    HostAddress entity = 0;
    bool struck = false;
    {
        const LineOfSightOptions options(ped);
        const std::int32_t type = isReadable(slot + slotWeaponType, 4) ? readHost<std::int32_t>(slot) : 0;
        // As the game's own first-person instant hit (CWeapon::FireM16_1stPerson) tests its shot:
        // the slot's weapon type and the shooter, everything solid, no see-through or camera-ignore
        // pass; the ignored entity and the include flags are the options set around it.
        struck = bulletHitTest(&origin, &target, &hit, &entity, type, ped, true, true, true, true, true, false, false);
        if (struck && entity != 0) bulletHitOccupant(&entity, &hit, type, &origin, &target);
    }
    {
        // The bullet-trace filter knows the plug-in's own shot by this, and draws no trace for it.
        const FirstPersonShooterScope shooter(ped);
        bulletImpact(slot, ped, entity, &origin, &target, &hit, shotgun ? 1 : 0);
    }
    if (!struck || entity == 0 || !isReadable(entity, hitEntityExtent)) return {};
    BulletHit result{};
    result.position = hit.point;
    result.normal = normalized(hit.normal);
    // The mark faces the shooter, whichever side of the surface the game's normal points to.
    if (dot(result.normal, origin - hit.point) < 0.0f) result.normal = result.normal * -1.0f;
    result.timeMs = nowMs;
    result.seed = seed;
    result.hit = true;
    result.surface = takesSurfaceMark(entity, hit.normal);
    return result;
}

}  // namespace trevik
