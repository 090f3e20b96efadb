#pragma once
// The player's keyboard and mouse as the game and the plug-in see them, written as commands of
// velmar-sim's script language ("key F10 down", "stick 0 -128", "give M4A1 30 150"). The playground
// applies each command exactly as a script's, and --record writes the same lines: a recorded
// session replays to the same frames in velmar-sim, the stand-in and the playground.
//
// The game's own controls follow its default keyboard layout: W A S D (or the arrow keys) the
// stick, the left button fires, the right (or Z, or the middle button) is the target button that
// aims and looks through a scope, Ctrl jumps, Space sprints, Esc the pause menu; a controller's stick (through the system's joystick interface) moves as the keys do.
// Every key also reaches the plug-in's key reads (F10, R, B and whatever its settings
// bind), F1 and F12 excepted, which the playground keeps for its overlay and snapshots. The number
// keys give and hold a weapon: 1 to 9 and 0 the first ten of the catalogue, Shift with 1 to 8 the
// other eight; ` holds none, Q refills the weapon in hand.

#include <array>
#include <string>
#include <vector>

namespace trevik::playground {

inline constexpr int overlayKey = 0x70;   // F1
inline constexpr int snapshotKey = 0x7B;  // F12
inline constexpr int refillKey = 'Q';
inline constexpr int holdNoneKey = 0xC0;  // VK_OEM_3, the ` key

struct LiveInput {
    std::array<bool, 256> keys{};  // what is held, as the commands so far left it
    bool menu = false;
    bool focus = true;
    int held = -1;  // the catalogue index of the weapon the number keys last put in hand
    int stickX = 0, stickY = 0;   // what the game's stick was last given
    int padX = 0, padY = 0;       // a controller's stick, -128..127
};

// The commands a key press or release makes, in order (none for a key repeat or the playground's
// own keys).
std::vector<std::string> keyChanged(LiveInput& input, int virtualKey, bool down);

// A controller's stick moved (each axis -128..127, forward negative): the game's stick follows it
// while no movement key is held.
std::vector<std::string> padStickMoved(LiveInput& input, int x, int y);

// The game window gains or loses the focus: without it every held key and control is let go.
std::vector<std::string> focusChanged(LiveInput& input, bool focus);

// A key by the name the script language reads back: letters, digits, F1..F24, else its code.
std::string keyName(int virtualKey);

// The cartridges the number keys and Q give: a full magazine and four more in reserve.
int givenClip(int weapon);
int givenTotal(int weapon);

}  // namespace trevik::playground
