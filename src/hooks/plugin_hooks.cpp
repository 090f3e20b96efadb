#include <type_traits>

#include "driver/frame_driver.h"
#include "game/game_routines.h"
#include "hooks/diagnostics.h"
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
static_assert(std::is_same_v<decltype(&hudDrawHook), GameHook<drawFonts>>);
static_assert(std::is_same_v<decltype(&hudFilter1), GameHook<hudDrawCrossHairs>>);
static_assert(std::is_same_v<decltype(&hudFilter2), GameHook<hudDrawAmmo>>);
static_assert(std::is_same_v<decltype(&hudFilter3), GameHook<hudDrawRadar>>);
static_assert(std::is_same_v<decltype(&hudFilter4), GameHook<hudDrawPlayerInfo>>);
static_assert(std::is_same_v<decltype(&hudFilter4), GameHook<hudDrawWanted>>);
static_assert(std::is_same_v<decltype(&groundMovementHook), GameHook<playerPedProcessControl>>);
static_assert(std::is_same_v<decltype(&jumpHook), GameHook<jumpProcessPed>>);
static_assert(std::is_same_v<decltype(&climbAbortHook), GameHook<climbProcessPed>>);
}  // namespace gameroutines

namespace {

// The main loop's call: the frame driver's tick, counted and named for the fault report as every
// other hook counts itself (the driver lies below the hooks and knows nothing of them).
void frameTickHook() {
    const HookVisit visit{HookId::frameTick};
    frameTick();
}
static_assert(std::is_same_v<decltype(&frameTickHook), gameroutines::GameHook<gameroutines::gameProcess>>);

}  // namespace

HookFunctions pluginHookFunctions() {
    HookFunctions hooks;
    hooks.frameTick = hostAddressOf(&frameTickHook);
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
