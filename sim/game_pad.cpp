#include "sim/game_pad.h"

#include "game/game_interface.h"
#include "sim/game_platform.h"

#include <iterator>

namespace trevik::game {
namespace {

// CControllerState's words (CPad.h) at the pad (NewState) and at + padPreviousState (OldState).
constexpr HostAddress stickXWord = 0x0;       // LeftStickX
constexpr HostAddress stickYWord = 0x2;       // LeftStickY
constexpr HostAddress leftShoulder1 = 0x8;
constexpr HostAddress rightShoulder1 = 0xC;
constexpr HostAddress buttonSquare = 0x1C;    // the jump button in every mode (CPad::JumpJustDown)
constexpr HostAddress buttonCross = 0x20;
constexpr HostAddress buttonCircle = 0x22;
constexpr std::uint32_t stateSize = 0x30;
constexpr std::uint16_t pressed = 255;
constexpr HostAddress noWord = 0xFFFF;

// Where the game's pad update puts the fire, target and sprint controls (keyboard, mouse and
// controller alike) in each control mode: the very words CPad::GetWeapon (0x540180), CPad::GetTarget
// (0x540670) and CPad::GetSprint (0x5407A0) read. Modes above 3 have none of them.
struct ModeWords {
    HostAddress fire;
    HostAddress target;
    HostAddress sprint;
};
constexpr ModeWords modeWords[] = {
    {buttonCircle, rightShoulder1, buttonCross},
    {buttonCircle, rightShoulder1, buttonCross},
    {buttonCross, rightShoulder1, buttonCircle},
    {rightShoulder1, leftShoulder1, buttonCross},
};
constexpr ModeWords noModeWords{noWord, noWord, noWord};

struct Pad {
    PadControls controls;
    bool present = true;
};

Pad& pad() {
    static Pad instance;
    return instance;
}

const ModeWords& wordsOf(HostAddress record) {
    const std::uint16_t mode = readHost<std::uint16_t>(record + padMode);
    return mode < std::size(modeWords) ? modeWords[mode] : noModeWords;
}

// A held button of NewState; a mode without the word has it released.
bool down(HostAddress record, HostAddress word) {
    return word != noWord && readHost<std::uint16_t>(record + word) != 0;
}

void press(HostAddress record, HostAddress word, bool held) {
    if (held && word != noWord) writeHost<std::uint16_t>(record + word, pressed);
}

// Any non-zero value disables the controls. updatePad still fills the record then; it is the
// queries that answer 0 or false.
bool controlsEnabled(HostAddress record) { return readHost<std::uint16_t>(record + padControlDisabled) == 0; }

}  // namespace

PadControls& padControls() { return pad().controls; }

void setPadPresent(bool present) { pad().present = present; }

void setPadMode(std::uint16_t mode) {
    GameScope game;
    writeHost<std::uint16_t>(firstPad + padMode, mode);
}

void setPlayerControlDisabled(bool disabled) {
    GameScope game;
    writeHost<std::uint16_t>(firstPad + padControlDisabled, disabled ? 1 : 0);
}

// CPad::UpdatePads: the mouse's state of the last frame becomes the old one (CPad::UpdateMouse),
// OldState takes NewState, and NewState is made anew from the held controls, the mouse's buttons
// merged in as its fire (left) and target (right) controls (AffectPadFromMouse, CPad::Update).
// After this nothing the game asks of the pad reads the mouse words.
void updatePad() {
    GameScope game;
    const PadControls& held = pad().controls;
    writeHost<std::uint16_t>(previousMouseButtons, readHost<std::uint16_t>(mouseButtons));
    writeHost<std::uint16_t>(mouseButtons, static_cast<std::uint16_t>((held.leftMouse ? 0x01 : 0) |
                                                                      (held.rightMouse ? 0x100 : 0)));
    for (HostAddress word = 0; word < stateSize; word += 2)
        writeHost<std::uint16_t>(firstPad + padPreviousState + word, readHost<std::uint16_t>(firstPad + word));
    for (HostAddress word = 0; word < stateSize; word += 2) writeHost<std::uint16_t>(firstPad + word, 0);
    const std::uint16_t mouse = readHost<std::uint16_t>(mouseButtons);
    const ModeWords& words = wordsOf(firstPad);
    writeHost<std::int16_t>(firstPad + stickXWord, held.stickX);
    writeHost<std::int16_t>(firstPad + stickYWord, held.stickY);
    press(firstPad, words.fire, held.fire || (mouse & 0x00FF) != 0);
    press(firstPad, words.target, held.target || (mouse & 0xFF00) != 0);
    press(firstPad, buttonSquare, held.jump);
    press(firstPad, words.sprint, held.sprint);
}

void installPad() {
    provide(gameroutines::getPad, "find-player-pad",
            [](std::int32_t number) -> HostAddress { return number == 0 && pad().present ? firstPad : 0; });
    // CPad::GetWeapon: 0 while control or the fire is disabled, else the mode's fire word. (In modes
    // 0 and 1 the game adds LeftShoulder1 while the character uses a gun; no control lands there in
    // those modes.)
    provide(gameroutines::padGetWeapon, "pad-fire", [](HostAddress record, HostAddress) -> std::int32_t {
        if (!controlsEnabled(record) || readHost<std::uint8_t>(record + padFireDisabled) != 0) return 0;
        const HostAddress word = wordsOf(record).fire;
        return word == noWord ? 0 : readHost<std::uint16_t>(record + word);
    });
    // CPad::GetTarget: the mode's target word (RightShoulder1, LeftShoulder1 in mode 3).
    provide(gameroutines::padGetTarget, "pad-target",
            [](HostAddress record) { return controlsEnabled(record) && down(record, wordsOf(record).target); });
    // CPad::JumpJustDown: the jump button pressed in this frame, not held from the last one.
    provide(gameroutines::padJumpJustDown, "pad-jump-pressed", [](HostAddress record) {
        return controlsEnabled(record) && down(record, buttonSquare) && !down(record + padPreviousState, buttonSquare);
    });
    provide(gameroutines::padGetSprint, "pad-sprint", [](HostAddress record) {
        return controlsEnabled(record) && down(record, wordsOf(record).sprint);
    });
    provide(gameroutines::padGetPedWalkLeftRight, "pad-stick-x", [](HostAddress record) -> std::int16_t {
        return controlsEnabled(record) ? readHost<std::int16_t>(record + stickXWord) : std::int16_t{0};
    });
    provide(gameroutines::padGetPedWalkUpDown, "pad-stick-y", [](HostAddress record) -> std::int16_t {
        return controlsEnabled(record) ? readHost<std::int16_t>(record + stickYWord) : std::int16_t{0};
    });
    provide(gameroutines::padUpdatePads, "pad-update", [] { updatePad(); });
}

// Releases the held controls and makes the pad present again. The record in game memory, with its
// mode and disabled fields, is not touched.
void resetPad() { pad() = Pad{}; }

}  // namespace trevik::game
