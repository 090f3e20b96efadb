#pragma once
// The first-person picture of one render pass: which animation the viewmodel shows and at what
// time, the pose with its blends, the ejected casings, the muzzle flash, the HUD values, and the
// renderer's draw. Runs only while an activation is active and the first-person camera holds the
// game camera for this frame; it reads the weapon state and changes nothing of it but the recoil
// smoothing and the casings.

#include <cstdint>
#include <string_view>

#include "common/hud_values.h"
#include "platform/host_process.h"
#include "common/draw_inputs.h"

namespace trevik {

// Composes and draws the frame. `pass` 1 is the game's final camera pass, where `camera` is the game
// camera object it rendered with; 0 is the HUD pass (camera 0). False when the renderer's draw
// failed: the caller then ends first person (the game's own camera comes back). Exceptions from
// posing propagate to the render-pass hook's guard.
bool composeFrame(std::int32_t pass, HostAddress camera);

// The pieces of the composition, for its tests.

// The viewmodel placement of weapon `weapon` from the settings and its placement deltas.
ViewmodelSettings composeViewmodelSettings(std::uint32_t weapon);

// The muzzle flash `nowMs` after a shot at `lastShotMs` (0 = none) that was shot `shotCounter`.
MuzzleFlashFrame composeMuzzleFlash(std::uint32_t weapon, std::uint64_t lastShotMs, std::uint32_t shotCounter,
                                    std::uint64_t nowMs);

// The animation the viewmodel shows, at `timeMs` (before a reversed clip turns it), with `weight` 1
// unless a shot animation fades back to "idle0".
struct AnimationChoice {
    std::string_view animation = "idle0";
    float timeMs = 0.0f;
    float weight = 1.0f;
};
AnimationChoice chooseAnimation(std::uint64_t nowMs);

// Back to the state at load.
void resetFrameComposition();

}  // namespace trevik
