#pragma once
// The frag grenade and the knife do not fire through the firing step: the game does the real work
// (it throws its own grenade object, it runs its own knife attack) and the plug-in plays its own
// clips in step with the player's input. Grenade: pressing fire pulls the pin, releasing starts the
// throw; at the throw's release moment the game is made to throw, its new grenade object is found
// and turned onto the first-person line of sight, keeping its speed. Knife: visual swings on the
// button presses (two alternating primary swings and a secondary one), and a watch on the game's
// knife attack animations so that the input hook knows when an attack is under way.

#include <array>
#include <cstdint>
#include <span>

#include "lithtech/math.h"
#include "platform/host_process.h"
#include "weapons/action_clip.h"

namespace trevik {

// The grenade step's own state; the throw clip's release flag is grenadeReleased (weapon_state.h).
struct GrenadeState {
    bool fireWasHeld = false;     // fireHeld as the previous grenade step saw it
    bool pinPulled = false;       // "pullpin" started and no throw yet: the composition holds that pose
    bool throwRequested = false;  // fire was released with the pin pulled: throw as soon as the weapon is idle
};
extern GrenadeState grenadeState;

struct KnifeState {
    bool swingStarted = false;        // the primary button is held (since the first knife step that saw it)
    bool gameAttackSeen = false;      // a game knife attack has been seen while the primary button is held
    bool primaryLatched = false;      // the primary button was held at the previous knife step
    bool secondaryLatched = false;    // the same for the secondary button
    const ActionClip* knifeSwingClip = nullptr;  // the running swing; null when none
    std::uint64_t knifeSwingStartMs = 0;         // nowMs at which it started
    std::uint64_t knifeRequestMs = 0;            // the time a requested swing starts from
    std::int32_t knifeSwingPositionMs = 0;       // 0..durationMs of the running swing
    bool knifeAlternate = false;      // the next primary swing plays "primary2"
    bool knifeSwingPending = false;   // a swing waits for the running one to end
    bool knifeSwingSecondary = false; // the waiting swing is a secondary one
    bool knifeSoundPlayed = false;    // the running swing's sound has started
};
extern KnifeState knifeState;

// Clears the grenade state and grenadeReleased (the end of an activation).
void resetGrenadeState();
// Clears the knife state, knifeAlternate included (the end of an activation), and knifeFromPose.
void resetKnifeState();

// The grenade step of the per-frame weapon update (weapon index 16).
void updateGrenade(std::uint64_t nowMs);
// The knife step of the per-frame weapon update (weapon index 17).
void updateKnife(std::uint64_t nowMs);

inline constexpr std::size_t gameObjectSearchCapacity = 64;

// One search of the game's thrown-grenade objects around a point.
struct GameObjectSnapshot {
    std::array<HostAddress, gameObjectSearchCapacity> objects{};  // entries beyond objectCount are 0
    std::int32_t objectCount = 0;  // 0..63
    bool valid = false;            // false when the search is unavailable or found 64 or more
};

// The game's grenade objects within 8 units of `centre`.
GameObjectSnapshot gameObjectsAround(Vec3 centre);

// The one object that is in `after` and not in `before`, or 0 when there is none or more than one
// (the same new object listed twice counts once).
HostAddress singleNewGameObject(std::span<const HostAddress> before, std::span<const HostAddress> after);

// Whether one of the game's knife attack animations runs on the character; every read is probed,
// and an unreadable record counts as no attack.
bool gameKnifeAttackRunning(HostAddress ped);

}  // namespace trevik
