#pragma once
// The plug-in's places in the game's render routine. The game draws its frame in a fixed sequence
// of passes; the hooks draw the plug-in's grenades and impact marks into the 3D scene, capture the
// screen area behind the game's right-hand HUD before that HUD is drawn, compose the first-person
// view exactly once per frame (at the final camera pass when that hook exists, else after the HUD
// draw or the HUD pass), hide the parts of the game's HUD the plug-in's own HUD replaces, and let go
// of every device and sound resource at the game's RenderWare shutdown. Each hook learns which of
// its neighbours exist from their replaced-routine pointers. Declared with the signatures of the
// routines they stand in for; no exception leaves any of them.

#include <cstdint>

#include "platform/host_process.h"
#include "session/session_state.h"

namespace trevik {

// The call at 0x53E4FF: the game's HUD pass.
void hudPassHook();
// The call at 0x53EBB1: CFont::DrawFonts, the text the frame printed, after the fade.
void hudDrawHook();
// The call of 0x7EE180 at the end of the camera pass: the camera's end of update.
HostAddress finalCameraPassHook(HostAddress camera);
// The call of 0x53E170: the game's effects pass.
void effectsPassHook();
// The call of 0x53E230: the game's 2D drawing, with the HUD background.
void hudBackgroundHook();
// The HUD's calls that the plug-in's view and HUD replace: CHud::DrawCrossHairs (filter 1),
// CHud::DrawAmmo in the player-info routine (filter 2), CHud::DrawRadar (filter 3) and
// CHud::DrawPlayerInfo (filter 4).
void hudFilter1();
void hudFilter2(HostAddress ped, std::int32_t x, std::int32_t y, float alpha);
void hudFilter3();
void hudFilter4();
// The call at 0x53D910, the first instruction of the game's RwTerminate: CGame::ShutdownRenderWare,
// as the game shuts its renderer down at exit. It is not the device reset: RenderWare's D3D9 driver
// loses and resets the device itself (around 0x7F795B..0x7F9B8C, then its restore callback) and
// calls nothing the plug-in hooks. A Reset while first person is active succeeds all the same,
// because the plug-in holds no object of the default pool across frames: its textures are managed,
// and the right-HUD capture and the off-screen viewmodel target are released within their frame.
void resetHook();

// The composition inside the render hooks' guard: an exception stops the plug-in, the game draws on.
void composeGuarded(std::int32_t pass, HostAddress camera);
// The plug-in's grenades in flight, and its impact marks while in first person, in the game's scene.
void drawWorldEffects();

}  // namespace trevik
