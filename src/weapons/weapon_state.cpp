/*
 * Holds the state of the weapon in hand and moves its record from one action clip to the next.
 * startDraw picks a clip from the weapon index and the cartridges loaded and hands it to
 * startClip, which rewinds the clip fields and copies the fire mode, so those three values must be
 * set before a draw starts. The clearing functions differ in reach, from the saved flags alone to
 * the whole state.
 */
#include "weapons/weapon_state.h"

#include "weapons/action_clips.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {

FirstPersonState weaponState;
std::array<bool, weaponCount> madeReady{};
std::array<SavedSlot, weaponCount> savedSlots{};
std::int32_t clipSurplus = 0;
bool clipBoundSet = false;
std::int32_t clipBound = 0;
bool showTopBullet = false;
bool casingRequest = false;
bool grenadeReleased = false;

void FirstPersonState::startClip(const ActionClip& next, std::uint64_t nowMs, double playbackSpeed,
                                 std::int32_t target) {
    // Only the address is kept, so the clip object must outlive its playing.
    clip = &next;
    clipStartMs = nowMs;
    nextEvent = 0;
    clipPositionMs = 0;
    reloadTarget = target;
    selectorFrom = fireMode;
    selectorTo = fireMode;
    speed = playbackSpeed;
}

void FirstPersonState::startDraw(std::uint64_t nowMs, bool fullDraw) {
    lawArmed = false;
    // Index 18 lies one past the last weapon, so it has to leave before the table lookup below.
    if (weaponIndex >= weaponCount) {
        startClip(drawClip, nowMs, 1.0);
        return;
    }
    const WeaponClips& clips = weaponClips[weaponIndex];
    switch (weaponIndex) {
        case m9Index:
        case p14Index:
        case desertEagleIndex:
            if (loaded == 0) {
                startClip(*clips.emptyDraw, nowMs, 1.0);
                return;
            }
            // With a cartridge loaded these pistols share the common choice between draw and
            // redraw.
            break;
        case lawIndex: startClip(loaded == 0 ? lawSpentDrawClip : lawDrawClip, nowMs, 1.0); return;
        case hk69Index: startClip(hk69DrawClip, nowMs, 1.0); return;
        case grenadeIndex: startClip(fragDrawClip, nowMs, 1.0); return;
        case knifeIndex: startClip(knifeDrawClip, nowMs, 1.0); return;
        default: break;
    }
    // The SPAS15 and M870 redraws are their draws' last part played at another speed.
    if (fullDraw)
        startClip(*clips.draw, nowMs, 1.0);
    else
        startClip(*clips.redraw, nowMs, clips.redrawSpeed);
}

void forgetCharacterWeapons() {
    madeReady.fill(false);
    forgetSavedSlots();
}

void forgetSavedSlots() {
    // The slot and cartridge values stay behind and mean nothing while the flag is false.
    for (SavedSlot& slot : savedSlots) slot.saved = false;
}

void resetWeaponState() {
    weaponState = FirstPersonState{};
    madeReady.fill(false);
    savedSlots.fill(SavedSlot{});
    clipSurplus = 0;
    clipBoundSet = false;
    clipBound = 0;
    showTopBullet = casingRequest = grenadeReleased = false;
}

}  // namespace trevik
