#include <type_traits>

#include "driver/frame_driver.h"
#include "game/game_routines.h"
#include "hooks/hook_installation.h"
#include "hooks/input_hooks.h"
#include "hooks/movement_hooks.h"
#include "hooks/render_hooks.h"

namespace trevik {

// Each hook has the type of the game's routine it stands in for (game_routines.h): a hook whose
// convention, arguments or result drift from the game's does not build.
namespace gameroutines {
static_assert(std::is_same_v<decltype(&frameTick), GameHook<gameProcess>>);
static_assert(std::is_same_v<decltype(&hudPassHook), GameHook<hudDraw>>);
static_assert(std::is_same_v<decltype(&resetHook), GameHook<shutdownRenderWare>>);
static_assert(std::is_same_v<decltype(&firingFilter), GameHook<weaponFire>>);
static_assert(std::is_same_v<decltype(&padUpdateHook), GameHook<padUpdatePads>>);
static_assert(std::is_same_v<decltype(&climbProbeFilter), GameHook<testForClimb>>);
static_assert(std::is_same_v<decltype(&bulletTraceFilter), GameHook<addBulletTrace>>);
static_assert(std::is_same_v<decltype(&effectsPassHook), GameHook<renderEffects>>);
static_assert(std::is_same_v<decltype(&hudBackgroundHook), GameHook<render2dStuff>>);
static_assert(std::is_same_v<decltype(&finalCameraPassHook), GameHook<rwCameraEndUpdate>>);
static_assert(std::is_same_v<decltype(&hudFilter3), GameHook<hudDrawRadar>>);
static_assert(std::is_same_v<decltype(&hudFilter4), GameHook<hudDrawPlayerInfo>>);
static_assert(std::is_same_v<decltype(&hudFilter4), GameHook<hudDrawWanted>>);
static_assert(std::is_same_v<decltype(&groundMovementHook), GameHook<playerPedProcessControl>>);
static_assert(std::is_same_v<decltype(&jumpHook), GameHook<jumpProcessPed>>);
static_assert(std::is_same_v<decltype(&climbAbortHook), GameHook<climbProcessPed>>);
// Two hooks keep the type the plug-in's HUD logic was written with, whose stack is the game's all
// the same: hudFilter1 (a thiscall without stack arguments, the receiver and the result unused by
// the game) for CHud::DrawCrossHairs, hudFilter2 (four stack words, cdecl) for CHud::DrawAmmo; and
// hudDrawHook, the call at 0x53EBB1 (CFont::DrawFonts, the SDK's CFont.cpp: static, no arguments),
// a thiscall without stack arguments.
}  // namespace gameroutines

HookFunctions pluginHookFunctions() {
    HookFunctions hooks;
    hooks.frameTick = hostAddressOf(&frameTick);
    hooks.hudPass = hostAddressOf(&hudPassHook);
    hooks.reset = hostAddressOf(&resetHook);
    hooks.firingFilter = hostAddressOf(&firingFilter);
    hooks.padUpdate = hostAddressOf(&padUpdateHook);
    hooks.climbProbeFilter = hostAddressOf(&climbProbeFilter);
    hooks.bulletTraceFilter = hostAddressOf(&bulletTraceFilter);
    hooks.hudDraw = hostAddressOf(&hudDrawHook);
    hooks.effectsPass = hostAddressOf(&effectsPassHook);
    hooks.hudBackground = hostAddressOf(&hudBackgroundHook);
    hooks.finalCameraPass = hostAddressOf(&finalCameraPassHook);
    hooks.hudFilter1 = hostAddressOf(&hudFilter1);
    hooks.hudFilter2 = hostAddressOf(&hudFilter2);
    hooks.hudFilter3 = hostAddressOf(&hudFilter3);
    hooks.hudFilter4 = hostAddressOf(&hudFilter4);
    hooks.groundMovement = hostAddressOf(&groundMovementHook);
    hooks.jump = hostAddressOf(&jumpHook);
    hooks.climbAbort = hostAddressOf(&climbAbortHook);
    return hooks;
}

void installHooks() { installHooks(pluginHookFunctions()); }

}  // namespace trevik
