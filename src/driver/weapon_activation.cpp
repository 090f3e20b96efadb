#include "driver/weapon_activation.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "audio/m4_audio.h"
#include "driver/frame_driver.h"
#include "common/frame_state.h"
#include "common/settings.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_device.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "platform/clock.h"
#include "platform/host_process.h"
#include "render/m4_renderer.h"
#include "weapons/first_person_camera.h"
#include "weapons/firing.h"
#include "weapons/grenade_knife.h"
#include "weapons/hk69_projectiles.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/viewmodels.h"
#include "driver/weapon_assets.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {

namespace {

// Whether the renderer can draw `weapon` on the game's current device: its textures exist there
// (the M4A1's is the renderer's required one, the others are optional).
bool rendererCanDraw(WeaponIndex weapon) {
    if (!m4Renderer.prepare(currentGameDevice())) return false;
    return m4Renderer.hasWeaponTexture(weapon);
}

// What the clip machine notes about the clip before it moves: the end-of-clip rules and the event
// effects refer to the clip that played, even when the M870's shell loop has already started its
// next clip.
struct ClipRoles {
    const ActionClip* clip = nullptr;
    bool draw = false;     // a draw, redraw or empty draw of the weapon: its Cycle makes it ready
    bool reload = false;   // its animation is a reload: the game's record is updated at its end
    bool holster = false;  // the weapon's holster (normal, empty or spent)
};

ClipRoles rolesOf(WeaponIndex weapon, const ActionClip* clip) {
    ClipRoles roles;
    roles.clip = clip;
    roles.draw = isDrawClip(weapon, clip);
    roles.reload = clip->animation.starts_with("reload");
    roles.holster = isHolsterClip(weapon, clip);
    return roles;
}

// Whether the game slot record `slot` holds the game type of `weapon`. The record lies inside the
// character record the frame driver has just confirmed as the player's.
bool slotHoldsWeapon(HostAddress slot, WeaponIndex weapon) {
    return slot != 0 && weapon < weaponCount && readHost<std::int32_t>(slot + slotWeaponType) == gameWeaponTypes[weapon];
}

// The M870 reloads shell by shell: when its start or loop clip ends, the next shell goes in, or the
// reload finishes (at once when fire was pressed during the loop).
void continueShellLoop(std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    const ActionClip& finish = state.reloadFromEmpty ? r870EmptyFinishClip : r870ReloadFinishClip;
    if (state.stopReloadLoop) {
        state.stopReloadLoop = false;
        // The finish blends in from where the interrupted clip left the hands.
        const auto& model = viewmodels[m870Index];
        if (model.has_value() && state.clip != nullptr) {
            model->pose(state.clip->animation, static_cast<float>(state.clip->durationMs),
                        state.selectorOffsetDegrees(settings.selectorAngle[m870Index]), reloadFinishFromPose);
        }
        state.startClip(finish, nowMs, 1.0);
        return;
    }
    if (state.reserve > 0 && state.loaded < state.reloadTarget) {
        state.startClip(r870ReloadLoopClip, nowMs, state.speed, state.reloadTarget);
        return;
    }
    state.startClip(finish, nowMs, state.speed, state.reloadTarget);
}

// The game's fire control as it is right now, asked of the game rather than of this frame's sample.
bool fireControlHeldNow() {
    const HostAddress pad = findPlayerPad(0);
    return pad != 0 && padFireHeld(pad, findPlayerPed(-1)) != 0;
}

void playClipEvent(const ClipEvent& event, WeaponIndex weapon) {
    if (event.sound.empty()) return;
    const float volume = clipEventVolume(event.kind, weapon, readHost<std::uint8_t>(sfxVolume), settings.selectorVolume,
                                         settings.reloadVolume);
    m4Audio.play(event.sound, volume);
}

void applyClipEvent(const ClipEvent& event, const ClipRoles& played, WeaponIndex weapon) {
    switch (event.kind) {
        case ClipEventKind::MagazineSwap: showTopBullet = !showTopBullet; break;
        case ClipEventKind::EjectCasing:
            if (weapon == aw50Index || weapon == m870Index) casingRequest = true;
            break;
        case ClipEventKind::Cycle:
            if (weapon == grenadeIndex && played.clip->animation == "firehigh") grenadeReleased = true;
            if (played.draw) madeReady[weapon] = true;
            break;
        case ClipEventKind::SelectFire:
            if (weapon < weaponCount) rememberedFireMode[weapon] = static_cast<std::uint32_t>(weaponState.fireMode);
            // Switching to single shot while the trigger is held must not fire the moment the
            // click is over: the player lets go first.
            firingState.requireRelease = weaponState.fireMode == 0 && fireControlHeldNow();
            break;
        default: break;
    }
}

void becomeIdle(FirstPersonState& state) {
    state.clip = nullptr;
    state.clipStartMs = 0;
    state.nextEvent = 0;
    state.clipPositionMs = 0;
    state.reloadTarget = 0;
    state.selectorFrom = 0;
    state.selectorTo = 0;
    state.speed = 1.0;
}

// The end of a reload: the game's record gets the plug-in's count, and the slot goes back to the
// game. A slot that meanwhile holds another weapon keeps its own counts.
void finishReload() {
    const FirstPersonState& state = weaponState;
    if (slotHoldsWeapon(activeWeaponSlot, activeWeaponIndex)) {
        writeHost<std::int32_t>(activeWeaponSlot + slotClipAmmo, state.loaded);
        writeHost<std::int32_t>(activeWeaponSlot + slotTotalAmmo, state.loaded + state.reserve);
    }
    showTopBullet = state.loaded > 0;
    releaseGameWeapon();
}

// The cartridges a weapon starts with. The game's clip count is fitted to the magazine (and
// chamber); what that takes from the game's clip is set aside and given back when the weapon is put
// away. A weapon put away from this very slot comes back with the count it had. The rifles and
// shotguns that the game keeps loaded start with a full magazine, bounded back to the game's clip
// when put away.
void fitCartridgesOnEntry(HostAddress slot, WeaponIndex index) {
    FirstPersonState& state = weaponState;
    const std::int32_t storedTotal = readHost<std::int32_t>(slot + slotTotalAmmo);
    const std::int32_t total = storedTotal < 0 ? std::numeric_limits<std::int32_t>::max() : storedTotal;

    bool restored = false;
    std::int32_t savedCount = 0;
    if (savedSlots[index].saved) {
        savedSlots[index].saved = false;
        if (savedSlots[index].weaponSlot == slot) {
            restored = true;
            savedCount = std::min(savedSlots[index].cartridges, total);
        }
    }

    state.reserve = 0;
    if (index == grenadeIndex) {
        state.loaded = total != 0 ? 1 : 0;
        state.fireMode = 0;
        return;
    }
    if (index == knifeIndex) {
        state.loaded = 0;
        state.fireMode = 0;
        return;
    }

    const std::int32_t capacity = magazineCapacity[index];
    const std::int32_t chamber = index == lawIndex || index == hk69Index ? 0 : 1;
    const std::int32_t clipNow = std::clamp(readHost<std::int32_t>(slot + slotClipAmmo), 0, total);
    const bool startsFull = index >= aw50Index && index <= m870Index;
    std::int32_t given = 0;
    if (restored)
        given = std::min({index == m240gIndex ? capacity : capacity + chamber, total, savedCount});
    else if (startsFull)
        given = clipNow == 0 ? 0 : std::min(capacity, total);
    else
        given = std::min({capacity, total, clipNow});
    given = std::max(given, 0);

    writeHost<std::int32_t>(slot + slotClipAmmo, given);
    clipSurplus = clipNow - std::min(clipNow, given);
    if (!restored && startsFull && clipNow > 0 && clipNow < given) {
        clipBoundSet = true;
        clipBound = std::max(clipNow, 1);
    }

    std::int32_t limit = capacity + chamber;
    if (index == m4a1Index || index == ak47Index) limit = 31;
    if (index == m240gIndex) limit = 100;
    state.loaded = std::min(given, limit);
    state.fireMode = hasFireSelector[index] ? static_cast<std::int32_t>(rememberedFireMode[index]) : 0;
}

// The rifles and shotguns the game keeps a real clip count for also keep the game's own firing
// sequence alive between frames; it has to be stopped by hand.
bool gameKeepsFiringItself(WeaponIndex weapon) {
    return weapon == m4a1Index || (weapon >= psg1Index && weapon <= m870Index);
}

// While a gun-flash alpha of the character is above 0 the game is showing the flash of its own
// shot (the test its character drawing makes): put both flashes at rest (alpha -1, step 0) and
// hide the flash. At rest the alphas are -1, so this runs once per flash of the game's own.
void stopGameFiring() {
    const bool flashing = readHost<std::int16_t>(activePed + pedGunFlashAlphaRight) > 0 ||
                          readHost<std::int16_t>(activePed + pedGunFlashAlphaLeft) > 0;
    if (!flashing) return;
    writeHost<std::uint32_t>(activePed + pedFiringWords, 0xFFFF);
    writeHost<std::uint32_t>(activePed + pedFiringWords + 4, 0xFFFF);
    pedStopFiring(activePed);
}

}  // namespace

bool enterFirstPerson(HostAddress ped, HostAddress slot, std::uint64_t nowMs) {
    // Everything is loaded the first time a weapon enters first person; a failure propagates and
    // stops the plug-in.
    if (!weaponAssetsLoaded) loadWeaponAssets();

    // The weapon must be one of ours, with a model, and drawable on the game's device.
    if (slot == 0) return false;
    const WeaponIndex index = weaponIndexForType(readHost<std::int32_t>(slot + slotWeaponType));
    if (index >= weaponCount || !viewmodels[index].has_value()) return false;
    if (!rendererCanDraw(index)) return false;

    // A new character: the old one's activation ends first, with everything it holds.
    if (activePed != 0 && activePed != ped) leaveFirstPerson();
    const bool wasActive = firstPersonActive;
    releaseWeapon();

    activeWeaponIndex = index;
    activePed = ped;
    activeWeaponSlot = slot;
    fitCartridgesOnEntry(slot, index);

    FirstPersonState& state = weaponState;
    state.weaponIndex = index;
    state.lawArmed = state.reloadFromEmpty = state.stopReloadLoop = false;
    state.nextEvent = 0;
    state.clipPositionMs = 0;
    state.reloadTarget = 0;
    firstPersonActive = true;
    syncAmmoToGame();
    state.lawArmed = false;
    showTopBullet = state.loaded != 0;

    state.startDraw(nowMs, !madeReady[index]);
    // The game is told once per run of first person, not for each weapon change within it.
    if (!wasActive) pedWeaponTaken(ped);
    return true;
}

void advanceClip(std::uint64_t nowMs) {
    FirstPersonState& state = weaponState;
    if (state.clip == nullptr) return;
    const WeaponIndex weapon = state.weaponIndex;
    const ClipRoles played = rolesOf(weapon, state.clip);

    // Position and due events; the M870 counts each shell in as its ClipIn event passes.
    state.clipPositionMs = clipPositionAt(*state.clip, state.clipStartMs, state.speed, nowMs, state.clipPositionMs);
    ShellCounts shells{state.loaded, state.reserve};
    const DueEvents due =
        collectDueEvents(*state.clip, weapon, state.nextEvent, state.clipPositionMs, state.reloadTarget, shells);
    state.loaded = shells.loaded;
    state.reserve = shells.reserve;
    state.nextEvent = due.nextEvent;
    if (due.selectFire) state.fireMode = state.selectorTo;

    bool ended = false;
    if (clipEnded(*state.clip, state.clipPositionMs)) {
        if (state.clip == &r870ReloadStartClip || state.clip == &r870ReloadLoopClip) {
            continueShellLoop(nowMs);
        } else {
            ended = true;
            if (state.clip == &lawArmClip && state.loaded > 0) state.lawArmed = true;
            if (state.reloadTarget > 0) {
                const std::int32_t n = std::max(0, std::min(state.reserve, state.reloadTarget - state.loaded));
                state.loaded += n;
                state.reserve -= n;
            }
            becomeIdle(state);
        }
    }

    for (const ClipEvent& event : due.events) {
        playClipEvent(event, weapon);
        applyClipEvent(event, played, weapon);
    }
    if (!ended) return;

    if (played.clip == &fragThrowClip && weapon == grenadeIndex && state.loaded > 0 && !grenadeReleased) {
        const HostAddress inHand = currentWeaponSlot(activePed);
        if (inHand != 0 && inHand == activeWeaponSlot && slotHoldsWeapon(inHand, grenadeIndex))
            state.startDraw(nowMs, false);
    }
    if (played.reload) {
        finishReload();
        return;
    }
    if (played.holster) {
        if (firstPersonEnabled) {
            const HostAddress next = currentWeaponSlot(activePed);
            if (next != 0 && enterFirstPerson(activePed, next, nowMs)) return;
        }
        leaveFirstPerson();
    }
}

void updateWeapon() {
    // The input of this frame is sampled (once) and the game's blanked input given back: the game
    // has already run its frame with it.
    suppressGameInputOnce();
    restoreGameInput();
    updateProjectiles();  // grenades in flight keep flying after first person ends
    if (!firstPersonActive) return;
    if (findPlayerPed(-1) != activePed || !firstPersonAllowed(activePed)) {
        leaveFirstPerson();
        return;
    }
    const std::uint64_t now = nowMs();
    FirstPersonState& state = weaponState;
    const WeaponIndex weapon = state.weaponIndex;
    const HostAddress inHand = currentWeaponSlot(activePed);
    const bool stillInHand = inHand != 0 && inHand == activeWeaponSlot && slotHoldsWeapon(inHand, weapon);

    if (stillInHand && gameKeepsFiringItself(weapon)) stopGameFiring();
    if (!stillInHand) {
        // The grenade's throw plays out, and an empty grenade hand waits for the frame driver.
        const bool grenadeWaits = weapon == grenadeIndex && (state.clip == &fragThrowClip || state.loaded == 0);
        if (!grenadeWaits) startHolster(now);
    }

    const float fov = updateZoom(now, weapon, !state.idle());
    if (!writeFirstPersonCamera(now, activePed, fov)) {
        leaveFirstPerson();
        return;
    }
    const bool holstering = isHolsterClip(weapon, state.clip);
    if (!holstering) {
        if (weapon == grenadeIndex)
            updateGrenade(now);
        else if (weapon == knifeIndex)
            updateKnife(now);
        else
            updateFiring(now);
    }
    updateScopeKick(now, weapon, holstering);
    m4Audio.update();
}

}  // namespace trevik
