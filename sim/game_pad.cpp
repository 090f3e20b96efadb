#include "sim/game_pad.h"

#include "game/game_interface.h"
#include "sim/game_platform.h"

namespace trevik::game {
namespace {

// The controls' words in the pad's state record (the current state at the pad, the previous at
// + padPreviousState). The jump button is the game's ButtonSquare (ControllerState.h). This
// simulation keeps the fire in the words the interface names padFireButton/padFireButtonMode3 and the
// target button in the word beside them, which is not where the game has them: the game's fire is
// ButtonCircle (CPad::GetWeapon in modes 0 and 1) and its target button RightShoulder1 (0xC; in mode 3
// LeftShoulder1, 0x8), the words the plug-in's blanking clears (see game_interface.h). So here the
// game still sees the target button while the plug-in's weapon is armed, which the real game does not.
constexpr HostAddress stickXWord = 0x0;
constexpr HostAddress stickYWord = 0x2;
constexpr HostAddress targetWord = 0xE;
constexpr HostAddress jumpWord = 0x1C;
constexpr HostAddress sprintWord = 0x28;
constexpr std::uint32_t stateSize = 0x30;
constexpr std::uint16_t pressed = 255;

struct Pad {
    PadControls controls;
    bool present = true;
};

Pad& pad() {
    static Pad instance;
    return instance;
}

HostAddress fireWord(HostAddress record) {
    return readHost<std::uint16_t>(record + padMode) == 3 ? padFireButtonMode3 : padFireButton;
}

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

void updatePad() {
    GameScope game;
    for (HostAddress word = 0; word < stateSize; word += 2)
        writeHost<std::uint16_t>(firstPad + padPreviousState + word, readHost<std::uint16_t>(firstPad + word));
    for (HostAddress word = 0; word < stateSize; word += 2) writeHost<std::uint16_t>(firstPad + word, 0);
    const PadControls& held = pad().controls;
    writeHost<std::int16_t>(firstPad + stickXWord, held.stickX);
    writeHost<std::int16_t>(firstPad + stickYWord, held.stickY);
    writeHost<std::uint16_t>(firstPad + fireWord(firstPad), held.fire ? pressed : 0);
    writeHost<std::uint16_t>(firstPad + targetWord, held.target ? pressed : 0);
    writeHost<std::uint16_t>(firstPad + jumpWord, held.jump ? pressed : 0);
    writeHost<std::uint16_t>(firstPad + sprintWord, held.sprint ? pressed : 0);
    writeHost<std::uint16_t>(previousMouseButtons, readHost<std::uint16_t>(mouseButtons));
    writeHost<std::uint16_t>(mouseButtons, static_cast<std::uint16_t>((held.leftMouse ? 0x01 : 0) |
                                                                      (held.rightMouse ? 0x100 : 0)));
}

void installPad() {
    provide(gameroutines::getPad, "find-player-pad",
            [](std::int32_t number) -> HostAddress { return number == 0 && pad().present ? firstPad : 0; });
    provide(gameroutines::padGetWeapon, "pad-fire", [](HostAddress record, HostAddress) -> std::int32_t {
        if (!controlsEnabled(record) || readHost<std::uint8_t>(record + padFireDisabled) != 0) return 0;
        const bool held = readHost<std::uint16_t>(record + fireWord(record)) != 0 ||
                          (readHost<std::uint16_t>(mouseButtons) & 0xFF) != 0;
        return held ? pressed : 0;
    });
    // CPad::GetTarget: the target button held (on the PC the right mouse button is it too).
    provide(gameroutines::padGetTarget, "pad-target", [](HostAddress record) {
        return controlsEnabled(record) && (readHost<std::uint16_t>(record + targetWord) != 0 ||
                                           (readHost<std::uint16_t>(mouseButtons) & 0xFF00) != 0);
    });
    // CPad::JumpJustDown: the jump button pressed in this frame, not held from the last one.
    provide(gameroutines::padJumpJustDown, "pad-jump-pressed", [](HostAddress record) {
        return controlsEnabled(record) && readHost<std::uint16_t>(record + jumpWord) != 0 &&
               readHost<std::uint16_t>(record + padPreviousState + jumpWord) == 0;
    });
    provide(gameroutines::padGetSprint, "pad-sprint", [](HostAddress record) {
        return controlsEnabled(record) && readHost<std::uint16_t>(record + sprintWord) != 0;
    });
    provide(gameroutines::padGetPedWalkLeftRight, "pad-stick-x", [](HostAddress record) -> std::int16_t {
        return controlsEnabled(record) ? readHost<std::int16_t>(record + stickXWord) : std::int16_t{0};
    });
    provide(gameroutines::padGetPedWalkUpDown, "pad-stick-y", [](HostAddress record) -> std::int16_t {
        return controlsEnabled(record) ? readHost<std::int16_t>(record + stickYWord) : std::int16_t{0};
    });
    provide(gameroutines::padUpdatePads, "pad-update", [] { updatePad(); });
}

void resetPad() { pad() = Pad{}; }

}  // namespace trevik::game
