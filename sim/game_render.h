#pragma once
// The simulated game's render routine and its HUD, as far as the plug-in's hooks stand in them:
// the passes in the game's order, each reached through its call instruction, and plain drawing on
// the game's Direct3D device so that the plug-in composes over a picture. The scene: sky and
// ground split at the camera's horizon, the scene's boxes as flat-shaded screen rectangles; the
// HUD: the radar disc at the bottom left, the weapon icon, clock, ammunition, money and health
// bar at the top right, as the game lays its HUD out.
//
// The game's drawing sets only the states it needs and puts each back afterwards, so that a state
// left changed after a pass is the plug-in's doing.

#include <cstdint>

#include "platform/host_process.h"

namespace trevik::game {

// The game's routines that its frame and HUD calls reach (the targets of the image's calls).
inline constexpr HostRoutine<void()> hudRoutine{0x58FAE0};
inline constexpr HostRoutine<void()> deviceResetRoutine{0x7F7D40};
inline constexpr HostMethod<void(HostAddress)> hudAfterFadeRoutine{0x58D490};
inline constexpr HostRoutine<void()> effectsPassRoutine{0x53E170};
inline constexpr HostRoutine<void()> hud2dRoutine{0x53E230};
inline constexpr HostRoutine<HostAddress(HostAddress)> cameraEndUpdateRoutine{0x7EE180};
inline constexpr HostMethod<HostAddress(HostAddress)> radarHiddenRoutine{0x58E020};
inline constexpr HostRoutine<HostAddress(HostAddress, HostAddress, HostAddress, HostAddress)> healthBarRoutine{
    0x5893B0};
inline constexpr HostRoutine<void()> weaponIconRoutine{0x58A330};
inline constexpr HostRoutine<void()> playerInfoRoutine{0x58EAF0};
inline constexpr HostRoutine<void()> wantedLevelRoutine{0x58D9A0};

// The render routine of one frame, after the main loop's call: the scene begins, then the effects
// pass, the HUD background and 2D drawing, the HUD drawing after the fade, the end of the camera
// pass, the HUD pass (the HUD routine with its inner calls); the scene ends and is presented. With
// no device the passes still run (the game's code does), but nothing is drawn.
void renderFrame();

// Whether the game draws its own picture and presents it (on by default; scenario tests of the
// plug-in's own drawing switch it off, so that the game makes no device call of its own and the
// tests stay quick on the software device). The passes run either way.
void drawGamePicture(bool draw);

// The device-reset point: the call through which the game resets its device.
void runDeviceResetPoint();

// What each HUD part drew in the last frame, for tests: the game's own HUD as the filters left it.
struct HudDrawn {
    bool radar = false;
    bool weaponIcon = false;
    bool playerInfo = false;
    bool healthBar = false;
    bool wantedLevel = false;
};
const HudDrawn& hudDrawn();

// The number of frames presented and device resets the game made.
std::uint32_t framesPresented();
std::uint32_t deviceResets();

void installRender();
void resetRender();

// RenderWare's driver resets the device after this frame's Present, telling the plug-in nothing.
void requestDriverReset();

}  // namespace trevik::game
