#pragma once
// The diagnostic mode ("Diagnostics=1" in the [Log] section of Velmar.ini, off by default): extra log
// lines for a player's problem report from the real game, where the plug-in may meet what the
// simulated game never showed (a hook the game never calls, a routine it skips, a fault). With it
// off the log is exactly as without it. With it on:
// - after the installation: Velmar's version, the CRC-32 of the game's code as the plug-in found it,
//   and every hook, installed where or not installed;
// - once, 600 frames after the first activation: how often each hook and the game routine it stands
//   in for were reached in those frames, and which never were;
// - a hardware fault in the plug-in's own code: where in the module, in which hook, with which
//   weapon and clip (fault_report.h).
// Every line goes out through writeLog, which hands it to the system before it returns.
//
// Every hook counts its visits with one HookVisit at its top; the game routine a hook stands in for
// is counted as the hook calls it (through the host-call observer), so no hook body says more.

#include <array>
#include <cstdint>
#include <string>

#include "hooks/hook_installation.h"
#include "platform/host_process.h"

namespace trevik {

// The plug-in's hooks, in the installation's order.
enum class HookId : std::uint8_t {
    frameTick,
    hudPass,
    reset,
    firingFilter,
    padUpdate,
    climbProbeFilter,
    bulletTraceFilter,
    hudDraw,
    effectsPass,
    hudBackground,
    finalCameraPass,
    hudFilter1,
    hudFilter2,
    hudFilter3,
    hudFilter4,
    groundMovement,
    jump,
    climbAbort,
    none,
};
inline constexpr std::size_t hookCount = static_cast<std::size_t>(HookId::none);

// The name a hook has in the log: its name in the code.
const char* hookName(HookId hook);

struct HookCounts {
    std::uint32_t reached = 0;  // the game called the hook
    std::uint32_t routine = 0;  // the hook called the game routine it stands in for
};

// What the diagnostics know; one process-wide record.
struct DiagnosticsState {
    bool enabled = false;
    HookId currentHook = HookId::none;  // the innermost hook running now, for the fault report
    std::array<HookCounts, hookCount> counts{};
    std::array<HostAddress, hookCount> routines{};  // the game routine of each installed hook; 0 = not installed
    std::uint32_t codeChecksum = 0;
    bool codeChecksumKnown = false;
    bool windowOpen = false;    // counting the frames after the first activation
    bool summaryWritten = false;
    std::uint32_t windowFrames = 0;
};
extern DiagnosticsState diagnostics;

// The frames after the first activation that the summary covers.
inline constexpr std::uint32_t diagnosticsSummaryFrames = 600;

// The frame driver's bookkeeping at the top of each frame tick: opens the window at the first
// activation and writes the summary when it is full.
void noteDiagnosticsFrame();

// At the top of every hook: counts the visit and names the hook for the fault report while it runs.
class HookVisit {
public:
    explicit HookVisit(HookId hook) noexcept : previous_(diagnostics.currentHook) {
        if (hook == HookId::frameTick && diagnostics.enabled) noteDiagnosticsFrame();
        diagnostics.currentHook = hook;
        ++diagnostics.counts[static_cast<std::size_t>(hook)].reached;
    }
    ~HookVisit() { diagnostics.currentHook = previous_; }
    HookVisit(const HookVisit&) = delete;
    HookVisit& operator=(const HookVisit&) = delete;

private:
    HookId previous_;
};

// At DLL attach, before the installation: reads the Diagnostics switch from Velmar.ini and, when it
// is on, takes the checksum of the game's code as it is before any patch and starts the fault
// report for the module at [moduleBase, moduleBase + moduleSize).
void startDiagnostics(std::uintptr_t moduleBase, std::uint32_t moduleSize) noexcept;

// After the installation: the version, checksum and hook lines (when the switch is on).
void reportInstallation(const HookFunctions& hooks) noexcept;

// At unload: the fault report's handler goes, the counting stops.
void stopDiagnostics() noexcept;

// The CRC-32 (zlib's) of the 1.0 US executable's code section, 0x401000 to 0x857000; false when a
// part of it cannot be read.
bool gameCodeChecksum(std::uint32_t& checksum);

// The summary line and the count lines, as written 600 frames after the first activation.
std::string diagnosticsSummaryLine();

// Back to the state at load (tests).
void resetDiagnostics();

}  // namespace trevik
