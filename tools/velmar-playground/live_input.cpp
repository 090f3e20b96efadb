/*
 * Translates key, mouse button, controller and focus events into script commands, with LiveInput
 * as the memory between them. An event that changes nothing yields no command, so the state must
 * see each event in order. keyChanged records the key, writes its "key" line and then adds the
 * game control it works; the stick is worked out afresh from all held keys. Losing the focus runs
 * through the same path as real releases, which keeps the state and the commands in step.
 */
#include "live_input.h"

#include <algorithm>

#include "common/magazine_capacity.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::playground {
namespace {

constexpr int leftButton = 0x01, rightButton = 0x02, middleButton = 0x04;
constexpr int shiftKey = 0x10, leftShift = 0xA0, rightShift = 0xA1, escapeKey = 0x1B, spaceKey = 0x20;
constexpr int controlKey = 0x11;
constexpr int leftArrow = 0x25, upArrow = 0x26, rightArrow = 0x27, downArrow = 0x28;

const char* upDown(bool down) { return down ? "down" : "up"; }

// The general Shift code and the two sided ones are separate entries in `keys`, and whichever is
// held counts.
bool shiftHeld(const LiveInput& input) {
    return input.keys[shiftKey] || input.keys[leftShift] || input.keys[rightShift];
}

// The pad's stick from the movement keys: full deflection, forward is negative.
void stickCommand(LiveInput& input, std::vector<std::string>& out) {
    const auto& k = input.keys;
    // D alone gives 127 and A alone -128. Both together give -1, which is turned into 0 below.
    const int x = (k['D'] || k[rightArrow] ? 127 : 0) + (k['A'] || k[leftArrow] ? -128 : 0);
    const int y = (k['S'] || k[downArrow] ? 127 : 0) + (k['W'] || k[upArrow] ? -128 : 0);
    // Both keys of an axis cancel out, as on the game's keyboard controls; without a key the
    // controller's stick counts.
    const bool keyHeld = k['W'] || k['A'] || k['S'] || k['D'] || k[leftArrow] || k[upArrow] || k[rightArrow] || k[downArrow];
    const int stickX = keyHeld ? (x == -1 ? 0 : x) : input.padX;
    const int stickY = keyHeld ? (y == -1 ? 0 : y) : input.padY;
    // Commands are written for changes only: pressing the up arrow while W is held leaves the
    // stick at -128 and adds nothing.
    if (stickX == input.stickX && stickY == input.stickY) return;
    input.stickX = stickX;
    input.stickY = stickY;
    out.push_back("stick " + std::to_string(stickX) + " " + std::to_string(stickY));
}

std::string giveCommand(int weapon) {
    return "give " + std::string(weaponKeys[static_cast<std::size_t>(weapon)]) + " " +
           std::to_string(givenClip(weapon)) + " " + std::to_string(givenTotal(weapon));
}

// The weapon a number key stands for, or -1.
int weaponOfKey(const LiveInput& input, int virtualKey) {
    if (virtualKey < '0' || virtualKey > '9') return -1;
    // The 0 key stands after 9, so it counts as 10 and gives index 9.
    const int digit = virtualKey == '0' ? 10 : virtualKey - '0';  // 1..10
    if (!shiftHeld(input)) return digit - 1;
    return digit <= 8 ? digit + 9 : -1;  // Shift 1..8: 10..17
}

// The game's own controls that `virtualKey` works, besides the key itself.
void controlCommands(LiveInput& input, int virtualKey, bool down, std::vector<std::string>& out) {
    switch (virtualKey) {
        case leftButton: out.push_back(std::string("fire ") + upDown(down)); return;
        // The game's target button: it aims, and it is what looks through the sniper rifles' scope.
        case rightButton:
        case middleButton:
        case 'Z': out.push_back(std::string("aim ") + upDown(down)); return;
        case controlKey: out.push_back(std::string("jump ") + upDown(down)); return;
        case spaceKey: out.push_back(std::string("sprint ") + upDown(down)); return;
        case 'W': case 'A': case 'S': case 'D':
        case leftArrow: case upArrow: case rightArrow: case downArrow: stickCommand(input, out); return;
        default: break;
    }
    // What follows acts on the press alone. Without this, letting go of Esc would switch the menu
    // straight back.
    if (!down) return;
    if (virtualKey == escapeKey) {
        input.menu = !input.menu;
        out.push_back(input.menu ? "menu on" : "menu off");
    } else if (virtualKey == holdNoneKey) {
        input.held = -1;
        out.push_back("hold none");
    } else if (virtualKey == refillKey && input.held >= 0) {
        // Refilling gives the weapon again with the same counts. With empty hands Q falls through
        // to the number-key test, which returns -1 for it.
        out.push_back(giveCommand(input.held));
    } else if (const int weapon = weaponOfKey(input, virtualKey); weapon >= 0) {
        input.held = weapon;
        out.push_back(giveCommand(weapon));
        out.push_back("hold " + std::string(weaponKeys[static_cast<std::size_t>(weapon)]));
    }
}

}  // namespace

std::string keyName(int virtualKey) {
    // The virtual-key codes of letters and digits equal their ASCII characters, so the code can be
    // used as the text.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return std::string(1, static_cast<char>(virtualKey));
    // F1 to F24 are consecutive: 0x79 - 0x70 + 1 gives F10.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) {
        std::string name(1, 'F');
        name.append(std::to_string(virtualKey - 0x70 + 1));
        return name;
    }
    if (virtualKey == leftButton) return "VK_LBUTTON";
    if (virtualKey == rightButton) return "VK_RBUTTON";
    return std::to_string(virtualKey);
}

// At least 1, so that a weapon with a capacity of 0 still gets a cartridge. A capacity of 30 gives
// 30 in the clip and 150 in total.
int givenClip(int weapon) { return std::max(magazineCapacity[static_cast<std::size_t>(weapon)], 1); }
int givenTotal(int weapon) { return givenClip(weapon) * 5; }

std::vector<std::string> keyChanged(LiveInput& input, int virtualKey, bool down) {
    std::vector<std::string> out;
    // Keeps the index below inside the array. The playground's own keys leave before they are
    // marked as held, so losing the focus makes no release for them either.
    if (virtualKey <= 0 || virtualKey > 255 || virtualKey == overlayKey || virtualKey == snapshotKey) return out;
    bool& held = input.keys[static_cast<std::size_t>(virtualKey)];
    if (held == down) return out;  // the keyboard's repeat
    // Set before controlCommands, because the stick and the Shift test read the held keys from
    // `input`.
    held = down;
    out.push_back("key " + keyName(virtualKey) + " " + upDown(down));
    controlCommands(input, virtualKey, down, out);
    return out;
}

std::vector<std::string> padStickMoved(LiveInput& input, int x, int y) {
    std::vector<std::string> out;
    // Stored even while a movement key overrides it. Once the last such key is released,
    // stickCommand falls back to this position.
    input.padX = std::clamp(x, -128, 127);
    input.padY = std::clamp(y, -128, 127);
    stickCommand(input, out);
    return out;
}

std::vector<std::string> focusChanged(LiveInput& input, bool focus) {
    std::vector<std::string> out;
    if (focus == input.focus) return out;
    if (!focus) {
        // Cleared before the keys are released; otherwise letting go of the last movement key
        // would bring back the controller's old deflection.
        input.padX = input.padY = 0;
        stickCommand(input, out);
    }
    if (!focus)
        for (int key = 1; key < 256; ++key)
            if (input.keys[static_cast<std::size_t>(key)])
                for (std::string& command : keyChanged(input, key, false)) out.push_back(std::move(command));
    // The releases come before "focus off" in the output. The weapon in hand and the menu state
    // are left as they were.
    input.focus = focus;
    out.push_back(focus ? "focus on" : "focus off");
    return out;
}

}  // namespace trevik::playground
