#pragma once
// The game's movement code as far as the movement hooks take it over: the character's per-frame
// control method (entry of the character's method table), the jump and climb tasks with their
// processing entries, the climb probe and the task manager's query. The game's own movement is
// modelled plainly: the control method walks the character from the stick at the game's own pace
// (crawling with a heavy weapon), the jump task winds up before it launches, the climb probe finds
// a ledge.

#include <cstdint>

#include "platform/host_process.h"

namespace trevik::game {

// The game's own walking speed at full stick, and with a heavy weapon, world units per frame step.
inline constexpr float gameWalkSpeed = 0.09f;
inline constexpr float gameHeavyWalkSpeed = 0.03f;
// The ledge height the game's climb probe reports.
inline constexpr float gameLedgeHeight = 1.2f;
// The upward speed of a launched jump.
inline constexpr float gameJumpSpeed = 0.12f;

// A primary task of `type` for the character (0 removes it). The task record's field +0x1C is the
// wind-up, non-zero while the game's jump is winding up; `abortPending` sets +0x28.
HostAddress giveTask(HostAddress ped, std::int32_t type, bool windingUp = false, bool abortPending = false);

// The weapon-info flags the last run of the control method saw for the weapon in hand.
std::uint32_t flagsSeenByControl();

void installMovement();
void resetMovement();

}  // namespace trevik::game
