#pragma once
// Stand-ins for the plug-in's hook functions, for installation tests: distinct addresses in the
// plug-in's module.

#include "hooks/hook_installation.h"

namespace trevik::test {

inline HookFunctions fakeHooks() {
    HookFunctions hooks;
    HostAddress next = 0x10001000;
    for (HostAddress* field : {&hooks.frameTick, &hooks.hudPass, &hooks.reset, &hooks.firingFilter, &hooks.padUpdate,
                               &hooks.climbProbeFilter, &hooks.bulletTraceFilter, &hooks.hudDraw, &hooks.effectsPass,
                               &hooks.hudBackground, &hooks.finalCameraPass, &hooks.hudFilter1, &hooks.hudFilter2,
                               &hooks.hudFilter3, &hooks.hudFilter4, &hooks.groundMovement, &hooks.jump,
                               &hooks.climbAbort}) {
        *field = next;
        next += 0x10;
    }
    return hooks;
}

}  // namespace trevik::test
