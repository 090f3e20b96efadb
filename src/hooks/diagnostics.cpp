#include "hooks/diagnostics.h"

#include <zlib.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "driver/frame_driver.h"
#include "session/session_state.h"
#include "common/log.h"
#include "common/settings_keys.h"
#include "hooks/code_patching.h"
#include "hooks/fault_report.h"
#include "game/memory_probes.h"
#include "platform/windows_api.h"
#include "velmar_version.h"

namespace trevik {

DiagnosticsState diagnostics;

namespace {

constexpr std::array<const char*, hookCount> hookNames = {
    "frameTick",   "hudPass",       "reset",           "firingFilter", "padUpdate",  "climbProbeFilter",
    "bulletTraceFilter", "hudDraw", "effectsPass",     "hudBackground", "finalCameraPass", "hudFilter1",
    "hudFilter2",  "hudFilter3",    "hudFilter4",      "groundMovement", "jump",     "climbAbort",
};

// Each hook's function among those the installation was given, in HookId order.
constexpr std::array<HostAddress HookFunctions::*, hookCount> hookFunctions = {
    &HookFunctions::frameTick,      &HookFunctions::hudPass,          &HookFunctions::reset,
    &HookFunctions::firingFilter,   &HookFunctions::padUpdate,        &HookFunctions::climbProbeFilter,
    &HookFunctions::bulletTraceFilter, &HookFunctions::hudDraw,       &HookFunctions::effectsPass,
    &HookFunctions::hudBackground,  &HookFunctions::finalCameraPass,  &HookFunctions::hudFilter1,
    &HookFunctions::hudFilter2,     &HookFunctions::hudFilter3,       &HookFunctions::hudFilter4,
    &HookFunctions::groundMovement, &HookFunctions::jump,             &HookFunctions::climbAbort,
};

// The code section of the 1.0 US executable, as its section table and the game's memory have it.
constexpr HostAddress gameCodeStart = 0x401000;
constexpr HostAddress gameCodeEnd = 0x857000;
constexpr std::uint32_t checksumChunk = 0x1000;

constexpr std::string_view prefix = "Diagnostics: ";

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

void writeDiagnostic(const std::string& text) { writeLog(std::string(prefix) + text); }

// The switch, read by the settings table's own entry, so that it reads as the first frame will.
bool diagnosticsSwitchOn() {
    for (const SettingKey& key : settingKeys()) {
        if (std::wstring_view(key.name) != L"Diagnostics") continue;
        const std::wstring path = (assetRoot() / L"Velmar.ini").wstring();
        return GetPrivateProfileIntW(key.section, key.name, key.defaultValue, path.c_str()) != 0;
    }
    return false;
}

// Counts a hook's call of the game routine it stands in for (the plug-in's other calls of the same
// routine, from outside that hook, are not the hook's).
void noteRoutineCall(HostAddress routine) {
    const HookId hook = diagnostics.currentHook;
    if (hook == HookId::none) return;
    const std::size_t index = static_cast<std::size_t>(hook);
    if (routine == diagnostics.routines[index]) ++diagnostics.counts[index].routine;
}

// Where a hook was installed: the call sites, or the method-table entry, and the routine they reached.
struct Placement {
    std::vector<HostAddress> sites;
    HostAddress routine = 0;
};

Placement placementOf(HostAddress function) {
    Placement placement;
    if (function == 0) return placement;
    for (const CallPatch& patch : installedCalls) {
        if (patch.replacement != function) continue;
        placement.sites.push_back(patch.site);
        placement.routine = patch.target;
    }
    for (const SlotPatch& patch : installedSlots) {
        if (patch.replacement != function) continue;
        placement.sites.push_back(patch.slot);
        placement.routine = patch.previous;
    }
    return placement;
}

std::string countLine(std::size_t index) {
    const HookCounts& counts = diagnostics.counts[index];
    std::string line = std::string("hook ") + hookNames[index];
    if (diagnostics.routines[index] == 0) return line + " not installed";
    return line + " reached " + std::to_string(counts.reached) + " times, its game routine " +
           std::to_string(counts.routine) + " times";
}

}  // namespace

const char* hookName(HookId hook) {
    return hook == HookId::none ? "none" : hookNames[static_cast<std::size_t>(hook)];
}

bool gameCodeChecksum(std::uint32_t& checksum) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (HostAddress at = gameCodeStart; at < gameCodeEnd; at += checksumChunk) {
        // Page by page: another plug-in's protection change splits the section into regions.
        if (!isReadable(at, checksumChunk)) return false;
        const auto bytes = readHost<std::array<std::uint8_t, checksumChunk>>(at);
        crc = crc32(crc, bytes.data(), checksumChunk);
    }
    checksum = static_cast<std::uint32_t>(crc);
    return true;
}

void startDiagnostics(std::uintptr_t moduleBase, std::uint32_t moduleSize) noexcept {
    diagnostics = DiagnosticsState{};
    try {
        if (!diagnosticsSwitchOn()) return;
        diagnostics.enabled = true;
        // The code as the plug-in found it: before its own patches, after any other module's.
        diagnostics.codeChecksumKnown = gameCodeChecksum(diagnostics.codeChecksum);
        hostCallObserver = noteRoutineCall;
        startFaultReport(moduleBase, moduleSize);
    } catch (...) {
        // An asset folder that cannot be found: no diagnostics, as no log.
    }
}

void reportInstallation(const HookFunctions& hooks) noexcept {
    if (!diagnostics.enabled) return;
    try {
        writeDiagnostic(std::string("Velmar ") + velmarVersion);
        writeDiagnostic(diagnostics.codeChecksumKnown
                            ? "game code " + hex(gameCodeStart) + " to " + hex(gameCodeEnd) + ", CRC-32 " +
                                  hex(diagnostics.codeChecksum)
                            : "game code " + hex(gameCodeStart) + " to " + hex(gameCodeEnd) + " unreadable, no CRC-32");
        for (std::size_t index = 0; index < hookCount; ++index) {
            const Placement placement = placementOf(hooks.*hookFunctions[index]);
            diagnostics.routines[index] = placement.sites.empty() ? 0 : placement.routine;
            std::string line = std::string("hook ") + hookNames[index];
            if (placement.sites.empty()) {
                writeDiagnostic(line + " not installed");
                continue;
            }
            line += " installed at";
            for (std::size_t i = 0; i < placement.sites.size(); ++i) line += (i == 0 ? " " : ", ") + hex(placement.sites[i]);
            writeDiagnostic(line + ", game routine " + hex(placement.routine));
        }
    } catch (...) {
        // Diagnostics never stop the plug-in.
    }
}

void noteDiagnosticsFrame() {
    if (diagnostics.summaryWritten) return;
    if (!diagnostics.windowOpen) {
        if (!firstPersonActive) return;
        // The first activation happened in the frame before: counting starts afresh with this one.
        diagnostics.windowOpen = true;
        diagnostics.windowFrames = 0;
        for (HookCounts& counts : diagnostics.counts) counts = HookCounts{};
    }
    if (diagnostics.windowFrames < diagnosticsSummaryFrames) {
        ++diagnostics.windowFrames;
        return;
    }
    diagnostics.summaryWritten = true;
    try {
        for (std::size_t index = 0; index < hookCount; ++index) writeDiagnostic(countLine(index));
        writeDiagnostic(diagnosticsSummaryLine());
    } catch (...) {
    }
}

std::string diagnosticsSummaryLine() {
    std::string hooks;
    std::string routines;
    for (std::size_t index = 0; index < hookCount; ++index) {
        const HookCounts& counts = diagnostics.counts[index];
        const bool installed = diagnostics.routines[index] != 0;
        if (!installed || counts.reached == 0) {
            hooks += (hooks.empty() ? "" : ", ") + std::string(hookNames[index]) + (installed ? "" : " (not installed)");
        } else if (counts.routine == 0) {
            routines += (routines.empty() ? "" : ", ") + std::string(hookNames[index]);
        }
    }
    return std::to_string(diagnostics.windowFrames) + " frames after the first activation; hooks never reached: " +
           (hooks.empty() ? "none" : hooks) + "; game routines never reached: " + (routines.empty() ? "none" : routines);
}

void stopDiagnostics() noexcept {
    stopFaultReport();
    hostCallObserver = nullptr;
    diagnostics.enabled = false;
}

void resetDiagnostics() {
    stopDiagnostics();
    diagnostics = DiagnosticsState{};
}

}  // namespace trevik
