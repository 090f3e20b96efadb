/*
 * Collects the addresses of the plug-in's hook functions in one HookFunctions record and passes it
 * to the installer, so this is where each hook is matched to its slot.
 */
#include "core/frame_driver.h"
#include "host/hook_installation.h"
#include "host/input_hooks.h"
#include "host/movement_hooks.h"
#include "host/render_hooks.h"

namespace trevik {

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
    // The four filters are not interchangeable: the first takes a receiver as a this-call method,
    // the second four arguments, the last two none. Each must stay in the slot of its own number.
    hooks.hudFilter1 = hostAddressOf(&hudFilter1);
    hooks.hudFilter2 = hostAddressOf(&hudFilter2);
    hooks.hudFilter3 = hostAddressOf(&hudFilter3);
    hooks.hudFilter4 = hostAddressOf(&hudFilter4);
    hooks.groundMovement = hostAddressOf(&groundMovementHook);
    hooks.jump = hostAddressOf(&jumpHook);
    hooks.climbAbort = hostAddressOf(&climbAbortHook);
    return hooks;
}

// Not recursive: the argument selects the overload that takes a HookFunctions record.
void installHooks() { installHooks(pluginHookFunctions()); }

}  // namespace trevik
