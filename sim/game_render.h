#pragma once
// The simulated game's render routine and its HUD, as far as the plug-in's hooks stand in them:
// the passes in the game's order, each reached through its call instruction, and plain drawing on
// the game's Direct3D device so that the plug-in composes over a picture. The scene: sky and
// ground split at the camera's horizon, the scene's boxes as flat-shaded screen rectangles; the
// HUD where the game's CHud draws it: the crosshair while aiming over the shoulder, the weapon
// icon, ammunition, clock, health bar and money at the top right, the radar disc at the bottom
// left (text as the boxes it fills).
//
// The game's drawing sets only the states it needs and puts each back afterwards, so that a state
// left changed after a pass is the plug-in's doing.

#include <cstdint>

#include "platform/host_process.h"

namespace trevik::game {

// The game's routines that its frame and HUD calls reach (the targets of the image's calls), besides
// those of the game's routine table (CHud::DrawCrossHairs, DrawAmmo, DrawRadar, CFont::DrawFonts,
// CGame::ShutdownRenderWare).
inline constexpr HostRoutine<void()> hudRoutine{0x58FAE0};
inline constexpr HostRoutine<void()> effectsPassRoutine{0x53E170};
inline constexpr HostRoutine<void()> hud2dRoutine{0x53E230};
inline constexpr HostRoutine<HostAddress(HostAddress)> cameraEndUpdateRoutine{0x7EE180};
inline constexpr HostRoutine<void()> playerInfoRoutine{0x58EAF0};
inline constexpr HostRoutine<void()> wantedLevelRoutine{0x58D9A0};

// The render routine of one frame, after the main loop's call: the scene begins, then the effects
// pass, the HUD background and 2D drawing, the fonts call (CFont::DrawFonts), the end of the camera
// pass, the HUD pass (the HUD routine with its inner calls); the scene ends and is presented. With
// no device the passes still run (the game's code does), but nothing is drawn. A device that can
// be reset again is reset first, by RenderWare's driver.
void renderFrame();

// Whether the game draws its own picture and presents it (on by default; scenario tests of the
// plug-in's own drawing switch it off, so that the game makes no device call of its own and the
// tests stay quick on the software device). The passes run either way.
void drawGamePicture(bool draw);

// RenderWare's D3D9 driver resets the game's device now (as it does before a frame after a lost
// device or a change of the video mode), calling nothing the plug-in hooks. A Reset that fails
// (an object of the default pool still held) is a crash of the game.
void resetDeviceInDriver();

// RwTerminate as the game runs it when it exits: its call at 0x53D910 of
// CGame::ShutdownRenderWare, which the plug-in's hook stands in for.
void shutDownRenderWare();

// What each HUD part drew in the last frame, for tests: the game's own HUD as the filters left it.
struct HudDrawn {
    bool crossHairs = false;
    bool playerInfo = false;
    bool ammo = false;
    bool wantedLevel = false;
    bool radar = false;
};
const HudDrawn& hudDrawn();

// The number of frames presented, device resets the driver made and RenderWare shutdowns.
std::uint32_t framesPresented();
std::uint32_t deviceResets();
std::uint32_t renderWareShutdowns();

void installRender();
void resetRender();

// RenderWare's driver resets the device after this frame's Present (resetDeviceInDriver).
void requestDriverReset();

}  // namespace trevik::game
