#include "weapons/firing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio/m4_audio.h"
#include "session/session_state.h"
#include "common/settings.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "weapons/first_person_camera.h"
#include "weapons/hk69_projectiles.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {

FiringState firingState;

namespace {

constexpr float heatPerShot = 0.28f;
constexpr std::uint64_t heatHoldMs = 115;  // the heat starts to decay this long after a shot
constexpr float heatDecayPerSecond = 1.45f;
constexpr std::uint64_t maxCarryLatenessMs = 36;  // a later shot starts the rhythm afresh
constexpr std::uint64_t maxCarryMs = 24;
constexpr std::uint32_t usas12AutomaticIntervalMs = 133;
constexpr float p90ShotLoudness = 0.8f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The game's sound-effects setting scales our sounds too; 64 and above is full volume.
float gameEffectsVolume() { return std::min(1.0f, static_cast<float>(readHost<std::uint8_t>(sfxVolume)) / 64.0f); }

std::int32_t readSlot(HostAddress field) { return readHost<std::int32_t>(activeWeaponSlot + field); }
void writeSlot(HostAddress field, std::int32_t value) { writeHost<std::int32_t>(activeWeaponSlot + field, value); }

// A negative total in the game's record means more than can be counted.
std::int32_t slotTotal() {
    const std::int32_t total = readSlot(slotTotalAmmo);
    return total < 0 ? std::numeric_limits<std::int32_t>::max() : total;
}

// The weapon in hand is still the one of the activation: the same game slot, holding its type.
bool weaponStillInHand() {
    const HostAddress slot = currentWeaponSlot(activePed);
    return slot != 0 && slot == activeWeaponSlot && activeWeaponIndex < weaponCount &&
           readSlot(slotWeaponType) == gameWeaponTypes[activeWeaponIndex];
}

// Two camera values the game's fire code touches for a player's shot, put back after the shot of
// the plug-in whichever way it ends.
class CameraShotValues {
public:
    CameraShotValues() : word_(readHost<std::uint32_t>(cameraShotWord)), value_(readHost<float>(cameraShotFloat)) {}
    ~CameraShotValues() {
        writeHost<std::uint32_t>(cameraShotWord, word_);
        writeHost<float>(cameraShotFloat, value_);
    }
    CameraShotValues(const CameraShotValues&) = delete;
    CameraShotValues& operator=(const CameraShotValues&) = delete;

private:
    std::uint32_t word_;
    float value_;
};

void dryFire(WeaponIndex weapon, std::uint64_t nowMs) {
    FiringState& firing = firingState;
    m4Audio.play(dryFireSounds[weapon], gameEffectsVolume() * settings.dryFireVolume);
    firing.dryFired = true;
    firing.lastDryFireMs = nowMs;
    if (weapon == lawIndex) firing.requireRelease = true;
}

// The active camera's mode and aim vector set for the game's rocket launcher for one call, and
// put back when the scope ends, whichever way it ends.
class RocketCamera {
public:
    RocketCamera(std::uint8_t camera, Vec3 aim)
        : mode_(cameraModes + camera * cameraModeStride),
          aim_(cameraAimVectors + camera * cameraModeStride),
          previousMode_(readHost<std::uint16_t>(mode_)),
          previousAim_(readVec3(aim_)) {
        writeHost<std::uint16_t>(mode_, cameraModeRocketLauncherRunabout);
        writeVec3(aim_, aim);
    }
    ~RocketCamera() {
        writeHost<std::uint16_t>(mode_, previousMode_);
        writeVec3(aim_, previousAim_);
    }
    RocketCamera(const RocketCamera&) = delete;
    RocketCamera& operator=(const RocketCamera&) = delete;

private:
    HostAddress mode_;
    HostAddress aim_;
    std::uint16_t previousMode_;
    Vec3 previousAim_;
};

// The LAW's rocket through the game's own weapon-fire routine, aimed along the line of sight: the
// game aims rockets by the active camera's mode and aim vector. False when the game fired nothing.
bool fireRocket(Vec3 origin, Vec3 front, Vec3 straightTarget) {
    const std::uint8_t camera = readHost<std::uint8_t>(activeCameraIndex);
    if (camera > 2) return false;
    const RocketCamera aimed(camera, normalized(straightTarget - origin));
    return weaponFire(activeWeaponSlot, activePed, &origin, &front, 0, nullptr, nullptr);
}

bool isShotgun(WeaponIndex weapon) { return weapon == spas15Index || weapon == usas12Index || weapon == m870Index; }

bool sameSpot(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// One bullet shot: the main bullet with the recoil spread and, for the shotguns, five pellets on a
// ring around it. Every bullet that hits a surface leaves an impact.
void fireBullets(WeaponIndex weapon, std::int32_t fireMode, Vec3 origin, Vec3 straightTarget, std::uint64_t nowMs) {
    FiringState& firing = firingState;
    incrementStat(statBulletsFired, 1.0f);
    updateRecoil(firing, nowMs);
    const AimOffset main = weaponSpreads(weapon, fireMode) ? spreadOffset(firing, firing.shotCounter) : AimOffset{};
    const Vec3 target = aimOffsetToTarget(origin, straightTarget, main.x, main.y, settings.hudScale, settings.orsaHud);
    const bool shotgun = isShotgun(weapon);
    const BulletHit hit = fireBullet(activeWeaponSlot, activePed, origin, target, shotgun, nowMs, firing.shotCounter);
    if (hit.surface) appendImpact(hit);
    if (!shotgun) return;
    for (std::uint32_t pellet = 1; pellet <= shotgunPellets; ++pellet) {
        const AimOffset offset = pelletOffset(firing, firing.shotCounter, pellet, main);
        const Vec3 pelletTarget =
            aimOffsetToTarget(origin, straightTarget, offset.x, offset.y, settings.hudScale, settings.orsaHud);
        // A pellet that would fly exactly along the straight line adds nothing the main shot did not.
        if (sameSpot(pelletTarget, straightTarget)) continue;
        const BulletHit pelletHit = fireBullet(activeWeaponSlot, activePed, origin, pelletTarget, true, nowMs,
                                               firing.shotCounter + pellet);
        if (pelletHit.surface) appendImpact(pelletHit);
    }
}

// The cartridge of a shot: from the game's record (unless the game's infinite-ammunition cheat is
// on; the LAW's routine counts its own) and then from the weapon's count, which follows the game's
// clip: only a clip that went down from `clipBefore`, its count before the shot, costs a cartridge.
void spendCartridge(WeaponIndex weapon, std::int32_t clipBefore) {
    FirstPersonState& state = weaponState;
    if (readHost<std::uint8_t>(infiniteAmmo) == 0 && weapon != lawIndex) {
        writeSlot(slotClipAmmo, std::max(readSlot(slotClipAmmo) - 1, 0));
        // At 100 % completion the game's weapons keep their total, and a negative total is
        // endless: neither goes down.
        const std::int32_t total = readSlot(slotTotalAmmo);
        if (total > 0 && completionPercentage() < 100.0f) writeSlot(slotTotalAmmo, total - 1);
    }
    writeSlot(slotState, weaponReady);
    if (readSlot(slotClipAmmo) < clipBefore) {
        if (state.idle() && state.loaded > 0 && (weapon != lawIndex || state.lawArmed)) {
            state.lawArmed = false;
            state.loaded -= 1;
        }
        const std::int32_t total = slotTotal();
        state.loaded = std::min(state.loaded, total);
        state.reserve = total - state.loaded;
        if (state.loaded == 0) state.lawArmed = false;
    } else if (weapon == lawIndex) {
        state.lawArmed = false;
    }
}

void scheduleNextShot(WeaponIndex weapon, std::int32_t fireMode, std::uint64_t nowMs) {
    FiringState& firing = firingState;
    const std::uint32_t interval = shotInterval(weapon, fireMode);
    // Held automatic fire keeps its average rhythm at any frame rate: a shot a few milliseconds late
    // brings the next one forward by as much.
    std::uint64_t carry = 0;
    if (firing.nextShotMs != 0 && nowMs >= firing.nextShotMs && nowMs - firing.nextShotMs <= maxCarryLatenessMs &&
        fireMode == 1)
        carry = std::min(nowMs - firing.nextShotMs, maxCarryMs);
    firing.nextShotMs = nowMs + interval - carry;
}

void recordShot(std::int32_t fireMode, std::uint64_t nowMs) {
    FiringState& firing = firingState;
    firing.requireRelease = fireMode == 0;
    firing.lastShotMs = nowMs;
    const std::uint32_t n = ++firing.shotCounter;
    firing.recoilHeat = std::min(1.0f, firing.recoilHeat + heatPerShot);
    firing.recoilShotMs = nowMs;
    firing.recoilTargetX = static_cast<float>(hash32(n * 1664525u + 1013904223u) & 0xFFFFu) / 32767.5f - 1.0f;
    firing.recoilTargetY = static_cast<float>(hash32(n * 22695477u + 1u) & 0xFFFFu) / 32767.5f - 1.0f;
    // Rapid fire makes the flash brighter: what is left of the previous flash adds to the new one.
    float carried = 0.0f;
    if (firing.flashShotMs <= nowMs && nowMs - firing.flashShotMs <= 111) {
        const float fade = 1.0f - static_cast<float>(nowMs - firing.flashShotMs) / 112.0f;
        carried = fade * fade * firing.flashStrength;
    }
    firing.flashShotMs = nowMs;
    firing.flashStrength = std::min(1.0f, carried + 0.83f);
}

// The bolt of the AW50 and the pump of the M870 cycle after every shot.
void startCycleClip(WeaponIndex weapon, std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    if (!state.idle()) return;
    if (weapon == aw50Index) {
        if (state.loaded > 0)
            state.startClip(aw50FireClip, nowMs, settings.aw50BoltAnimationSpeed);
        else
            state.startClip(aw50LastFireClip, nowMs, 1.0);
    } else if (weapon == m870Index) {
        state.startClip(state.loaded > 0 ? r870FireClip : r870LastFireClip, nowMs, 1.0);
    }
}

void shoot(WeaponIndex weapon, std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    FiringState& firing = firingState;
    const HostAddress slot = activeWeaponSlot;

    // A game reload left pending would make the game's HUD and logic disagree with the shot.
    if (readSlot(slotState) == weaponReloading && !ammoDirty && readSlot(slotClipAmmo) != 0) {
        writeSlot(slotState, weaponReady);
        writeHost<std::uint32_t>(slot + slotStateTimer, readHost<std::uint32_t>(gameClockMs));
    }

    // Along the camera's line of sight; the launchers aim by direction alone.
    const std::int32_t gameType = readSlot(slotWeaponType);
    const float range = weapon == lawIndex || weapon == hk69Index ? 1.0f : weaponRange(activePed, gameType);
    const Vec3 origin = readVec3(cameraPosition);
    const Vec3 front = normalized(readVec3(cameraFront));
    const Vec3 straightTarget = origin + front * range;
    if (!finite(origin) || !finite(straightTarget)) return;

    const CameraShotValues cameraValues;
    const ScopedStockDamage damage(weapon, gameType);
    const std::int32_t clipBefore = readSlot(slotClipAmmo);

    if (weapon == lawIndex) {
        if (!fireRocket(origin, front, straightTarget)) return;  // the game refused: nothing is spent
    } else if (weapon == hk69Index) {
        if (!launchHk69Grenade(activePed, origin, straightTarget)) return;  // all twelve in flight
    } else {
        fireBullets(weapon, state.fireMode, origin, straightTarget, nowMs);
    }

    spendCartridge(weapon, clipBefore);
    recordShot(state.fireMode, nowMs);
    if (weapon == psg1Index && cameraState.zoomDurationMs > 0 && cameraState.zoomProgressMs == cameraState.zoomDurationMs)
        startScopeKick(nowMs);
    scheduleNextShot(weapon, state.fireMode, nowMs);
    firing.lastDryFireMs = 0;
    showTopBullet = state.loaded != 0;

    const float loudness = weapon == p90Index ? p90ShotLoudness : 1.0f;
    m4Audio.play(shotSounds[weapon], settings.shotVolume * loudness * gameEffectsVolume());
    startCycleClip(weapon, nowMs);

    if (state.loaded == 0) {
        // The emptying shot is not followed by a click until the trigger is released, except on
        // the M4A1, which clicks on the next frame.
        firing.dryFired = weapon != m4a1Index;
        if (state.reserve > 0) {
            ammoDirty = true;
            holdGameWeapon();
        }
    }
}

}  // namespace

void resetFiringState() { firingState = FiringState{}; }

void clearShotTimers() {
    firingState.nextShotMs = 0;
    firingState.lastShotMs = 0;
    firingState.lastDryFireMs = 0;
}

std::uint32_t shotInterval(WeaponIndex weapon, std::int32_t fireMode) {
    if (weapon >= weaponCount) return 0;
    if (weapon == usas12Index && fireMode == 1) return usas12AutomaticIntervalMs;
    return settings.shotIntervalMs[weapon];
}

void updateFiring(std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    FiringState& firing = firingState;
    const WeaponIndex weapon = activeWeaponIndex;
    if (weapon >= grenadeIndex) return;

    if (!fireHeld) {
        firing.requireRelease = false;
        firing.dryFired = false;
        return;
    }
    if (weapon == m870Index && (state.clip == &r870ReloadStartClip || state.clip == &r870ReloadLoopClip)) {
        state.stopReloadLoop = true;  // the reload finishes after the shell going in
        return;
    }
    if (!state.idle()) {
        if (weapon == lawIndex) firing.requireRelease = true;
        return;
    }
    if (!weaponStillInHand()) return;

    const bool tooEarly = nowMs < firing.nextShotMs;
    // The M4A1 waits out its interval even when empty, so its click follows the rhythm of the shots.
    if (weapon == m4a1Index && tooEarly) return;
    if (state.loaded == 0) {
        if (!firing.dryFired) dryFire(weapon, nowMs);
        return;
    }
    if (tooEarly) {
        if (weapon == lawIndex) firing.requireRelease = true;
        return;
    }
    if (state.fireMode == 0 && firing.requireRelease) return;

    if (weapon == lawIndex) {
        firing.requireRelease = true;
        if (!state.lawArmed) {
            state.startClip(lawArmClip, nowMs, 1.0);  // extend the tube first; it fires on the next press
            return;
        }
    }
    shoot(weapon, nowMs);
}

void updateRecoil(FiringState& state, std::uint64_t nowMs) {
    if (!state.recoilActive) {
        state.recoilActive = true;
        state.recoilUpdateMs = nowMs;
        return;
    }
    if (nowMs <= state.recoilUpdateMs) return;
    const float dt = static_cast<float>(nowMs - state.recoilUpdateMs) * 0.001f;
    const std::uint64_t decayFrom = std::max(state.recoilShotMs + heatHoldMs, state.recoilUpdateMs);
    if (nowMs > decayFrom)
        state.recoilHeat =
            std::max(0.0f, state.recoilHeat - static_cast<float>(nowMs - decayFrom) * 0.001f * heatDecayPerSecond);
    const float x = -std::min(dt, 1.5f);
    // The kick rises faster than it falls; the direction follows its target faster still.
    const float tau = state.recoilKick < state.recoilHeat ? 0.09f : 0.135f;
    state.recoilKick += (state.recoilHeat - state.recoilKick) * (1.0f - std::exp(x / tau));
    const float follow = 1.0f - std::exp(x / 0.075f);
    state.recoilX += (state.recoilTargetX - state.recoilX) * follow;
    state.recoilY += (state.recoilTargetY - state.recoilY) * follow;
    if (state.recoilHeat == 0.0f && state.recoilKick < 0.002f) {
        state.recoilKick = 0.0f;
        state.recoilX = state.recoilY = 0.0f;
        state.recoilTargetX = state.recoilTargetY = 0.0f;
    }
    state.recoilUpdateMs = nowMs;
}

bool weaponSpreads(WeaponIndex weapon, std::int32_t fireMode) {
    switch (weapon) {
        case aw50Index:
        case psg1Index:
        case spas15Index:
        case m870Index: return false;
        case usas12Index: return fireMode == 1;
        default: return weapon < weaponCount;
    }
}

namespace {

float clampedKick(const FiringState& state) { return std::min(std::max(state.recoilKick, 0.0f), 1.0f); }

// The spread ellipse's radii in HUD pixels: wider with the kick, a little narrower along the
// direction the recoil pulls.
AimOffset spreadRadii(const FiringState& state, float k) {
    const float pullX = std::fabs(std::clamp(k * state.recoilX, -1.0f, 1.0f));
    const float pullY = std::fabs(std::clamp(k * state.recoilY, -1.0f, 1.0f));
    return {(14.0f + 30.0f * k) - pullX * 2.2f * k, (12.0f + 25.0f * k) - pullY * 2.2f * k};
}

AimOffset finiteOr(AimOffset offset, AimOffset fallback) {
    return std::isfinite(offset.x) && std::isfinite(offset.y) ? offset : fallback;
}

}  // namespace

AimOffset spreadOffset(const FiringState& state, std::uint32_t shotCounter) {
    const float k = clampedKick(state);
    if (!(k >= 0.002f)) return {};
    const std::uint32_t n = shotCounter + 1;
    constexpr float unit = 1.0f / 16777216.0f;  // 2^-24
    const float u1 = static_cast<float>(hash32(n ^ 0x41C64E6Du) & 0xFFFFFFu) * unit;
    const float u2 = static_cast<float>(hash32(n ^ 0x9E3779B9u) & 0xFFFFFFu) * unit;
    const float angle = 2.0f * std::numbers::pi_v<float> * u1;
    const float r = std::sqrt(u2) * k * 0.96f;
    const AimOffset radii = spreadRadii(state, k);
    return finiteOr({radii.x * r * std::cos(angle), radii.y * r * std::sin(angle)}, {});
}

AimOffset pelletOffset(const FiringState& state, std::uint32_t shotCounter, std::uint32_t pellet, AimOffset centre) {
    const float k = clampedKick(state);
    const AimOffset radii = spreadRadii(state, k);
    const float phase = static_cast<float>(shotCounter % 97u) * 0.78f;
    // The running value of the pellet loop: it starts at counter * 0x9E3779B1 - 0x7A143589 and
    // drops by 0x7A143589 after each pellet.
    const std::uint32_t h = shotCounter * 0x9E3779B1u - pellet * 0x7A143589u;
    const float angle = static_cast<float>(pellet) * 1.2566370614f + phase + static_cast<float>(h >> 24) * 0.001f;
    const float rho = 0.48f + static_cast<float>((h ^ (h >> 13)) & 0xFFu) * 0.0018f;
    return finiteOr({rho * radii.x * std::cos(angle) + centre.x, rho * radii.y * std::sin(angle) + centre.y}, centre);
}

}  // namespace trevik
