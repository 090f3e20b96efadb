#pragma once
// The simulated game's first pad: the record at its address, the controls a test holds (the
// hardware the game reads), the game's pad update that copies them into the record once per frame,
// and the pad queries the plug-in calls. The queries read the record, as the game's do, so blanked
// words read as released.

#include <cstdint>

#include "platform/host_process.h"

namespace trevik::game {

inline constexpr HostAddress firstPad = 0xB73458;
inline constexpr std::uint32_t padRecordSize = 0x134;

// What the player holds on the keyboard, mouse or controller.
struct PadControls {
    bool fire = false;
    bool target = false;  // the target (aim) button
    bool jump = false;
    bool sprint = false;
    std::int16_t stickX = 0;  // -128 left .. 128 right
    std::int16_t stickY = 0;  // -128 forward .. 128 backward
    bool leftMouse = false;   // the PC's fire control
    bool rightMouse = false;  // the PC's target control
};

PadControls& padControls();
// Without a pad the game's pad lookup returns 0.
void setPadPresent(bool present);
void setPadMode(std::uint16_t mode);
void setPlayerControlDisabled(bool disabled);

// The game's pad update: the previous state takes the current one, the mouse words take the held
// buttons, and the current state the held controls and those buttons, in the control mode's words.
void updatePad();

void installPad();
void resetPad();

}  // namespace trevik::game
