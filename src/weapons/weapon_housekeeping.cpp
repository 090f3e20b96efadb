#include "weapons/weapon_housekeeping.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "session/session_state.h"
#include "common/frame_state.h"
#include "common/settings.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "platform/host_process.h"
#include "weapons/first_person_camera.h"
#include "weapons/firing.h"
#include "weapons/casing_emitter.h"
#include "weapons/grenade_knife.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {

bool ammoDirty = false;

namespace {

constexpr std::int32_t largestCount = std::numeric_limits<std::int32_t>::max();

// Milliseconds the game's weapon stays "reloading" while the plug-in holds it: long enough that the
// game never finishes that reload by itself between two frames of ours.
constexpr std::uint32_t holdReloadingMs = 10000;

std::uint32_t gameClock() { return readHost<std::uint32_t>(gameClockMs); }

std::int32_t slotField(HostAddress field) { return readHost<std::int32_t>(activeWeaponSlot + field); }
void setSlotField(HostAddress field, std::int32_t value) { writeHost<std::int32_t>(activeWeaponSlot + field, value); }

// The game's total as a count. A negative total is no count at all; it counts as unlimited, so that
// nothing computed from it (the game's clip, the reserve) can turn negative.
std::int32_t totalAsCount(std::int32_t total) { return total < 0 ? largestCount : total; }

bool activeSlotHoldsWeapon() {
    return activeWeaponSlot != 0 && activeWeaponIndex < weaponCount &&
           slotField(slotWeaponType) == gameWeaponTypes[activeWeaponIndex];
}

// The weapons whose game record keeps a real clip count while held: the game shows them with the
// plug-in's count and treats an empty one as out of ammunition rather than reloading.
bool gameKeepsClipCount(WeaponIndex weapon) { return weapon == m4a1Index || (weapon >= psg1Index && weapon <= m870Index); }

double reloadSpeed(WeaponIndex weapon, std::int32_t loaded) {
    switch (weapon) {
        case m240gIndex: return settings.m240ReloadSpeed;
        case m9Index: return settings.berettaReloadSpeed;
        case p14Index: return 1.25;
        case desertEagleIndex: return 1.5;
        case ump45Index: return settings.ump45ReloadSpeed;
        case hk69Index: return settings.hk69ReloadSpeed;
        case aw50Index: return settings.aw50ReloadSpeed;
        case psg1Index: return settings.psg1ReloadSpeed;
        case spas15Index: return settings.spas15ReloadSpeed;
        case usas12Index: return loaded > 0 ? settings.usas12ReloadSpeed : settings.usas12EmptyReloadSpeed;
        case m870Index: return settings.r870ReloadSpeed;
        default: return 1.0;
    }
}

// Firing, grenade, knife, zoom and composition state that belongs to one activation only.
void clearActivationState() {
    resetFiringState();
    resetGrenadeState();
    resetKnifeState();
    resetZoom();
    zoomToggled = false;
    clearViewmodelPoses();
    lastEmittedShot = 0;  // the shot counter starts again at 0 with the next activation
    showTopBullet = false;
    casingRequest = false;  // a casing asked for by the last clip must not fly from the next weapon
}

}  // namespace

void startReload(std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    const WeaponIndex weapon = activeWeaponIndex;
    if (weapon >= grenadeIndex) return;  // the grenade and the knife never reload
    if (!state.idle() || state.reserve == 0) return;

    const std::int32_t capacity = magazineCapacity[weapon];
    const std::int32_t full = capacity + (chambersExtraCartridge[weapon] ? 1 : 0);
    if (state.loaded >= full) return;

    const bool fromEmpty = state.loaded == 0;
    const WeaponClips& clips = weaponClips[weapon];
    std::int32_t target = fromEmpty ? capacity : full;
    if (weapon == m240gIndex) target = capacity;  // the belt is always loaded to its 100
    if (weapon == m870Index) {
        state.stopReloadLoop = false;
        state.reloadFromEmpty = fromEmpty;
    }
    state.startClip(fromEmpty ? *clips.emptyReload : *clips.tacticalReload, nowMs, reloadSpeed(weapon, state.loaded),
                    target);
    clearShotTimers();
    ammoDirty = true;
    showTopBullet = state.loaded > 0;
    holdGameWeapon();
}

void startHolster(std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    const WeaponIndex weapon = state.weaponIndex;
    if (weapon >= weaponCount || isHolsterClip(weapon, state.clip)) return;

    showTopBullet = state.loaded > 0;
    holsterFromPose = pose;  // the holster blends in from the pose last shown
    state.lawArmed = false;
    const WeaponClips& clips = weaponClips[weapon];
    const ActionClip* clip = clips.holster;
    if (state.loaded == 0 && clips.emptyHolster != nullptr) clip = clips.emptyHolster;
    state.startClip(*clip, nowMs, 1.0);
    fireHeld = false;  // the trigger of a weapon being put away is not held
}

void startFireModeSelect(std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    const WeaponIndex weapon = activeWeaponIndex;
    if (weapon >= weaponCount || !hasFireSelector[weapon]) return;
    const std::int32_t mode = state.fireMode;
    const std::int32_t next = mode == 1 ? 0 : 1;
    const WeaponClips& clips = weaponClips[weapon];
    state.startClip(next == 1 ? *clips.selectAutomatic : *clips.selectSingle, nowMs, 1.0);
    state.selectorFrom = mode;
    state.selectorTo = next;
    clearShotTimers();
}

void syncAmmoToGame() {
    FirstPersonState& state = weaponState;
    const WeaponIndex weapon = activeWeaponIndex;
    if (activeWeaponSlot == 0 || weapon == knifeIndex || weapon >= weaponCount) return;
    const std::int32_t storedTotal = slotField(slotTotalAmmo);
    const std::int32_t total = totalAsCount(storedTotal);

    // The grenade counts whole grenades: one in the hand, the rest in the slot.
    if (weapon == grenadeIndex) {
        if (state.weaponIndex != grenadeIndex) return;
        const bool holdsGrenade = slotField(slotWeaponType) == gameWeaponTypes[grenadeIndex];
        state.loaded = holdsGrenade && total != 0 ? 1 : 0;
        state.reserve = holdsGrenade && total != 0 ? total - 1 : 0;
        return;
    }

    const std::int32_t oldLoaded = state.loaded;
    state.loaded = std::clamp(state.loaded, 0, total);
    state.reserve = total - state.loaded;

    std::int32_t gameClip = 0;
    if (state.loaded > 0) {
        // Compared as unsigned, as the game compares them: a negative stored total leaves the count.
        gameClip = static_cast<std::int32_t>(
            std::min(static_cast<std::uint32_t>(state.loaded), static_cast<std::uint32_t>(storedTotal)));
        setSlotField(slotClipAmmo, gameClip);
        if (total < oldLoaded) showTopBullet = true;
    } else {
        state.lawArmed = false;
        // These weapons keep one cartridge in the game's clip while any are left, so the game does
        // not switch away from an empty weapon on its own.
        gameClip = gameKeepsClipCount(weapon) && storedTotal != 0 ? 1 : 0;
        setSlotField(slotClipAmmo, gameClip);
        if (oldLoaded > state.reserve) showTopBullet = gameClip != 0;
        if (state.reserve != 0) {
            ammoDirty = true;
            return;
        }
    }
    if (!ammoDirty && slotField(slotState) == weaponReloading) {
        setSlotField(slotState, gameClip == 0 ? weaponOutOfAmmo : weaponReady);
        setSlotField(slotStateTimer, static_cast<std::int32_t>(gameClock()));
    }
}

void holdGameWeapon() {
    if (activeWeaponSlot == 0 || activeWeaponIndex >= weaponCount) return;
    if (gameKeepsClipCount(activeWeaponIndex)) {
        const std::int32_t total = totalAsCount(slotField(slotTotalAmmo));
        const std::int32_t loaded = std::max(weaponState.loaded, 0);
        setSlotField(slotClipAmmo, total == 0 ? 0 : loaded == 0 ? 1 : std::min(loaded, total));
        setSlotField(slotState, total == 0 ? weaponOutOfAmmo : weaponReady);
        setSlotField(slotStateTimer, 0);
        return;
    }
    // "Reloading" with a timer far ahead: the game's fire routine refuses a reloading weapon.
    setSlotField(slotState, weaponReloading);
    setSlotField(slotStateTimer, static_cast<std::int32_t>(gameClock() + holdReloadingMs));
}

void releaseGameWeapon() {
    if (ammoDirty && activePed != 0 && findPlayerPed(-1) == activePed && activeSlotHoldsWeapon()) {
        const std::int32_t clip = slotField(slotClipAmmo);
        const std::int32_t total = slotField(slotTotalAmmo);
        setSlotField(slotState, clip > 0 ? weaponReady : total > 0 ? weaponReloading : weaponOutOfAmmo);
        setSlotField(slotStateTimer, static_cast<std::int32_t>(gameClock()));
    }
    ammoDirty = false;
}

void releaseWeapon() {
    FirstPersonState& state = weaponState;
    const WeaponIndex weapon = activeWeaponIndex;
    const bool firearm = weapon < grenadeIndex;
    if (firearm && activePed != 0 && activePed == findPlayerPed(-1)) {
        const bool alive = readHost<float>(activePed + pedHealth) > 0.0f;
        if (firstPersonActive && activeWeaponSlot != 0 && firstPersonEnabled && alive)
            savedSlots[weapon] = SavedSlot{activeWeaponSlot, state.loaded, true};
        if (activeSlotHoldsWeapon()) {
            // Put away for good (mode off, or the character died): the game's clip gets the count.
            if (firstPersonActive && (!firstPersonEnabled || !alive)) {
                syncAmmoToGame();
                setSlotField(slotClipAmmo, state.loaded);
            }
            // Give back what the activation set aside from the game's clip, within the total, and
            // bound a magazine that was filled on entry back to what the game's clip held.
            const std::int32_t total = totalAsCount(slotField(slotTotalAmmo));
            std::int32_t clip = std::clamp(slotField(slotClipAmmo), 0, total);
            clip += std::clamp(clipSurplus, 0, total - clip);
            if (clipBoundSet) clip = std::min(clip, clipBound);
            setSlotField(slotClipAmmo, clip);
        }
    }
    clipSurplus = 0;
    clipBoundSet = false;
    clipBound = 0;

    releaseGameWeapon();

    if (firstPersonActive) {
        firstPersonActive = false;
        if (weapon < weaponCount) rememberedFireMode[weapon] = static_cast<std::uint32_t>(state.fireMode);
    }
    activeWeaponSlot = 0;
    clearActivationState();
}

}  // namespace trevik
