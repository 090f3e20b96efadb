// The fault probe: a test build of Velmar.asi (build/win32/fault-probe/Velmar.asi, never shipped)
// whose HUD-pass hook writes to an unmapped address the first time it runs in first person, so that
// the stand-in can show the diagnostic mode's fault report on a real fault in the module's code, and
// that the process then ends as it does without the report.

#include <cstdint>

#include "driver/frame_driver.h"
#include "session/session_state.h"
#include "hooks/diagnostics.h"
#include "hooks/hook_installation.h"
#include "hooks/render_hooks.h"

namespace trevik {
namespace {

// Held in a volatile so that the compiler cannot see the null page and put a trap in its place.
volatile std::uintptr_t unmappedAddress = 0x10;

void faultingHudPass() {
    const HookVisit visit{HookId::hudPass};
    if (firstPersonActive) *reinterpret_cast<volatile std::uint32_t*>(unmappedAddress) = 1;
    hudPassHook();
}

}  // namespace

HookFunctions faultProbeHooks(HookFunctions hooks) {
    hooks.hudPass = hostAddressOf(&faultingHudPass);
    return hooks;
}

}  // namespace trevik
