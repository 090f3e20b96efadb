#include "weapons/grenade_knife.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "audio/m4_audio.h"
#include "session/session_state.h"
#include "common/log.h"
#include "common/settings.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "game/memory_probes.h"
#include "weapons/bullets.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {

GrenadeState grenadeState;
KnifeState knifeState;

namespace {

constexpr float grenadeSearchRadius = 8.0f;
constexpr std::uint32_t objectVelocityExtent = 12;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The game's sound-effects setting scales our sounds too; 64 and above is full volume.
float gameEffectsVolume() { return std::min(1.0f, static_cast<float>(readHost<std::uint8_t>(sfxVolume)) / 64.0f); }

// The weapon slot of the activation is still the one in hand and still holds `weapon`.
bool slotValid(WeaponIndex weapon) {
    const HostAddress slot = currentWeaponSlot(activePed);
    return slot != 0 && slot == activeWeaponSlot &&
           readHost<std::int32_t>(slot + slotWeaponType) == gameWeaponTypes[weapon];
}

// ---------------------------------------------------------------------------------------------
// Grenade.

constexpr std::string_view notAcceptedMessage = "Native grenade action was not accepted.";
constexpr std::string_view alignedMessage = "First-person grenade game motion aligned.";
constexpr std::string_view notIdentifiedMessage =
    "Grenade scene object could not be uniquely identified; native motion retained.";

// Turns the velocity of the game's new grenade object onto the first-person line of sight,
// keeping its speed. Any doubt about which object it is leaves the game's own motion.
bool alignThrownGrenade(const GameObjectSnapshot& before, Vec3 origin, Vec3 target) {
    const GameObjectSnapshot after = gameObjectsAround(origin);
    if (!before.valid || !after.valid) return false;
    const HostAddress grenade =
        singleNewGameObject(std::span(before.objects.data(), static_cast<std::size_t>(before.objectCount)),
                            std::span(after.objects.data(), static_cast<std::size_t>(after.objectCount)));
    if (grenade == 0 || !isWritable(grenade + physicalVelocity, objectVelocityExtent)) return false;
    const Vec3 velocity = readVec3(grenade + physicalVelocity);
    const Vec3 aim = target - origin;
    const float speedSquared = dot(velocity, velocity);
    const float aimSquared = dot(aim, aim);
    if (!(std::isfinite(speedSquared) && std::isfinite(aimSquared) && speedSquared > 1e-6f && aimSquared > 1e-6f))
        return false;
    const Vec3 aligned = normalized(aim) * std::sqrt(speedSquared);
    writeHost<float>(grenade + physicalVelocity, aligned.x);
    writeHost<float>(grenade + physicalVelocity + 4, aligned.y);
    writeHost<float>(grenade + physicalVelocity + 8, aligned.z);
    return true;
}

// The game throws its own grenade through its weapon-fire routine, from the eye towards where the
// camera looks.
void throwGameGrenade() {
    const float range = weaponRange(activePed, gameWeaponTypes[grenadeIndex]);
    Vec3 origin = readVec3(cameraPosition);
    Vec3 muzzle = origin;
    const Vec3 front = normalized(readVec3(cameraFront));
    Vec3 target = origin + front * range;
    const GameObjectSnapshot before = gameObjectsAround(origin);
    if (!weaponFire(activeWeaponSlot, activePed, &origin, &muzzle, 0, &target, nullptr)) {
        writeLog(notAcceptedMessage);
        return;
    }
    writeLog(alignThrownGrenade(before, origin, target) ? alignedMessage : notIdentifiedMessage);
}

// The grenade's clips follow the fire control: a press pulls the pin, a release throws.
void grenadeInput(std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    GrenadeState& grenade = grenadeState;
    const bool held = fireHeld;
    const bool wasHeld = grenade.fireWasHeld;
    if (!state.idle() && held) {
        grenade.fireWasHeld = true;
        return;
    }
    if (held) {
        grenade.fireWasHeld = true;
        if (!wasHeld && state.loaded > 0 && !grenade.pinPulled) {
            grenade.pinPulled = true;
            grenade.throwRequested = false;
            state.startClip(fragPrepareClip, nowMs, 1.0);
            return;
        }
    } else {
        grenade.fireWasHeld = false;
        // A release at any time, even during "pullpin", throws once the weapon is idle.
        if (wasHeld && grenade.pinPulled) grenade.throwRequested = true;
    }
    if (state.idle() && grenade.pinPulled && grenade.throwRequested) {
        grenade.pinPulled = false;
        grenade.throwRequested = false;
        if (state.loaded > 0) {
            throwFromPose = pose;
            state.startClip(fragThrowClip, nowMs, 1.0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Knife.

constexpr const char* knifeAttackAnimations[] = {"knife_1", "knife_2", "knife_3", "Knife_4", "Knife_G"};

// The running animation record `animation` is a live attack: sane values and a weight that is
// present or rising.
bool attackCounts(HostAddress animation) {
    if (!isReadable(animation, 0x30)) return false;
    const HostAddress hierarchy = readHost<HostAddress>(animation + animationHierarchy);
    if (!isReadable(hierarchy, 0x14)) return false;
    const float weight = readHost<float>(animation + animationBlendWeight);
    const float weightChange = readHost<float>(animation + animationBlendDelta);
    const float time = readHost<float>(animation + animationTime);
    const float length = readHost<float>(hierarchy + animationLength);
    if (!(std::isfinite(weight) && std::isfinite(weightChange) && std::isfinite(time) && std::isfinite(length)))
        return false;
    return length > 0.05f && length <= 10.0f && time >= 0.0f && weightChange >= 0.0f && weight >= -1.0f &&
           (weight >= 0.005f || weightChange > 0.0f);
}

// The sound a knife step starts; at most one per step.
struct FrameSound {
    std::string_view name{};
};

void endSwing() {
    KnifeState& knife = knifeState;
    knife.knifeSwingClip = nullptr;
    knife.knifeSwingPositionMs = 0;
    knife.knifeSwingPending = false;
    knife.knifeSwingSecondary = false;
    knife.knifeSoundPlayed = false;
    knifeFromPose.clear();
}

std::int32_t swingPosition(const ActionClip& clip, std::uint64_t startMs, std::uint64_t nowMs) {
    if (nowMs < startMs) return 0;
    return static_cast<std::int32_t>(std::min<std::uint64_t>(nowMs - startMs, clip.durationMs));
}

// The swing's sound once its position reaches the clip's first event.
void soundAtPosition(const ActionClip& clip, FrameSound& sound) {
    KnifeState& knife = knifeState;
    if (knife.knifeSoundPlayed || clip.eventCount == 0 || !sound.name.empty()) return;
    if (static_cast<std::uint32_t>(knife.knifeSwingPositionMs) < clip.events[0].timeMs) return;
    knife.knifeSoundPlayed = true;
    sound.name = clip.events[0].sound;
}

void startSwing(std::uint64_t nowMs, bool chained, FrameSound& sound) {
    KnifeState& knife = knifeState;
    const ActionClip* clip = &knifeSecondaryVisualClip;
    if (!knife.knifeSwingSecondary) {
        // Primary swings alternate "primary" and "primary2", from "primary" after an activation.
        clip = knife.knifeAlternate ? &knifeAlternateVisualClip : &knifeVisualClip;
        knife.knifeAlternate = !knife.knifeAlternate;
    }
    knife.knifeSwingClip = clip;
    knife.knifeSwingStartMs = std::min(knife.knifeRequestMs, nowMs);
    knife.knifeSoundPlayed = false;
    knife.knifeSwingPending = false;
    knife.knifeSwingSecondary = false;
    knife.knifeSwingPositionMs = swingPosition(*clip, knife.knifeSwingStartMs, nowMs);
    soundAtPosition(*clip, sound);
    // A swing that follows another, or one that does not start from the idle pose, blends in from
    // where the hands are; a fresh "primary" starts from idle, as its animation does.
    if (chained || clip == &knifeAlternateVisualClip || clip == &knifeSecondaryVisualClip)
        knifeFromPose = pose;
    else
        knifeFromPose.clear();
}

// A press asks for a swing; it starts at once when none runs, else when the running one ends.
// True when it started one.
bool requestSwing(bool secondary, FrameSound& sound, std::uint64_t nowMs) {
    KnifeState& knife = knifeState;
    knife.knifeSwingSecondary = secondary;
    knife.knifeSwingPending = true;
    if (knife.knifeSwingClip != nullptr) return false;
    knife.knifeRequestMs = knifeInputMs;
    startSwing(nowMs, false, sound);
    return true;
}

void advanceSwing(std::uint64_t nowMs, FrameSound& sound) {
    KnifeState& knife = knifeState;
    if (knife.knifeSwingClip == nullptr) {
        if (knife.knifeSwingPending)
            startSwing(nowMs, false, sound);
        else
            knifeFromPose.clear();
        return;
    }
    const ActionClip& clip = *knife.knifeSwingClip;
    knife.knifeSwingPositionMs = swingPosition(clip, knife.knifeSwingStartMs, nowMs);
    soundAtPosition(clip, sound);
    if (static_cast<std::uint32_t>(knife.knifeSwingPositionMs) < clip.durationMs) return;
    knife.knifeSwingClip = nullptr;
    if (knife.knifeSwingPending) {
        knife.knifeRequestMs = nowMs;
        startSwing(nowMs, true, sound);
    } else {
        knifeFromPose.clear();
    }
}

// What the buttons of a knife step did: a swing started (the step does not advance it), the draw
// clip plays (the step ends the swing and stops), or the running swing advances.
enum class KnifeInput { advance, startedSwing, drawing };

KnifeInput knifeButtons(std::uint64_t nowMs, FrameSound& sound) {
    KnifeState& knife = knifeState;
    const bool drawing = weaponState.clip == &knifeDrawClip;
    const bool secondary = knifeSecondaryHeld;
    if (knifePrimaryHeld) {
        if (!knife.swingStarted) {
            knife.swingStarted = true;
            knife.gameAttackSeen = false;
        }
        if (!knife.gameAttackSeen && gameKnifeAttackRunning(activePed)) knife.gameAttackSeen = true;
        if (drawing) {
            // A button held through the draw gives no swing after it until pressed again.
            knife.primaryLatched = true;
            knife.secondaryLatched = secondary;
            return KnifeInput::drawing;
        }
        if (!knife.primaryLatched) {
            knife.primaryLatched = true;
            if (secondary && !knife.secondaryLatched) {
                knife.secondaryLatched = true;
                return requestSwing(true, sound, nowMs) ? KnifeInput::startedSwing : KnifeInput::advance;
            }
            if (!secondary) knife.secondaryLatched = false;
            return requestSwing(false, sound, nowMs) ? KnifeInput::startedSwing : KnifeInput::advance;
        }
    } else {
        knife.swingStarted = false;
        knife.gameAttackSeen = false;
        knife.primaryLatched = false;
        if (drawing) {
            knife.secondaryLatched = secondary;
            return KnifeInput::drawing;
        }
    }
    if (secondary && !knife.secondaryLatched) {
        knife.secondaryLatched = true;
        return requestSwing(true, sound, nowMs) ? KnifeInput::startedSwing : KnifeInput::advance;
    }
    if (!secondary) knife.secondaryLatched = false;
    return KnifeInput::advance;
}

// The knife state after the weapon slot went away: everything but which primary swing is next.
void dropKnifeSwing() {
    const bool alternate = knifeState.knifeAlternate;
    knifeState = KnifeState{};
    knifeState.knifeAlternate = alternate;
    knifeFromPose.clear();
}

}  // namespace

void resetGrenadeState() {
    grenadeState = GrenadeState{};
    grenadeReleased = false;
}

void resetKnifeState() {
    knifeState = KnifeState{};
    knifeFromPose.clear();
}

void updateGrenade(std::uint64_t nowMs) {
    if (!slotValid(grenadeIndex)) {
        resetGrenadeState();
        return;
    }
    FirstPersonState& state = weaponState;
    syncAmmoToGame();
    const bool released = grenadeReleased;
    grenadeReleased = false;
    if (released && state.loaded > 0) {
        const ScopedStockDamage damage(grenadeIndex, gameWeaponTypes[grenadeIndex]);
        throwGameGrenade();
        // The game's count decides whether another grenade comes up.
        syncAmmoToGame();
        if (state.idle() && state.loaded > 0 && slotValid(grenadeIndex)) state.startDraw(nowMs, false);
    }
    grenadeInput(nowMs);
}

void updateKnife(std::uint64_t nowMs) {
    if (!slotValid(knifeIndex)) {
        dropKnifeSwing();
        return;
    }
    FrameSound sound;
    const KnifeInput input = knifeButtons(nowMs, sound);
    if (input == KnifeInput::drawing) {
        endSwing();
        return;
    }
    if (input == KnifeInput::advance) advanceSwing(nowMs, sound);
    if (!sound.name.empty()) m4Audio.play(sound.name, gameEffectsVolume() * settings.reloadVolume);
}

GameObjectSnapshot gameObjectsAround(Vec3 centre) {
    GameObjectSnapshot snapshot{};
    if (!isExecutable(findObjectsAround.address) || !finite(centre)) return snapshot;
    std::int16_t count = 0;
    findObjectsAround(thrownGrenadeSearch, &centre, grenadeSearchRadius, false, &count,
                      static_cast<std::int16_t>(gameObjectSearchCapacity), snapshot.objects.data(), false, false, false,
                      true, false);
    // A full list may have left objects out: then no new object can be told apart for sure.
    if (static_cast<std::uint16_t>(count) > gameObjectSearchCapacity - 1) return snapshot;
    snapshot.objectCount = count;
    snapshot.valid = true;
    return snapshot;
}

HostAddress singleNewGameObject(std::span<const HostAddress> before, std::span<const HostAddress> after) {
    HostAddress result = 0;
    for (const HostAddress object : after) {
        if (object == 0 || std::find(before.begin(), before.end(), object) != before.end()) continue;
        if (result != 0 && result != object) return 0;  // two different new objects
        result = object;
    }
    return result;
}

bool gameKnifeAttackRunning(HostAddress ped) {
    if (ped == 0 || !isExecutable(clumpAnimation.address) || !isReadable(ped, pedClump + 4)) return false;
    const HostAddress clump = readHost<HostAddress>(ped + pedClump);
    if (!isReadable(clump, 8) || readHost<std::uint8_t>(clump) != clumpObjectType) return false;
    bool running = false;
    for (const char* name : knifeAttackAnimations) running = attackCounts(clumpAnimation(clump, name)) || running;
    return running;
}

}  // namespace trevik
