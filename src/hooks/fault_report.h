#pragma once
// The diagnostic mode's fault report: a hardware exception (an access violation, an illegal
// instruction, a division by zero, a stack overflow...) whose address lies in the plug-in's own
// module gets one log line (the module offset, the hook it happened in, the weapon and clip) before
// the game's own handler runs. The game's faults elsewhere are left alone, and the report never
// handles anything: the process goes on exactly as it would without it (it usually ends).
//
// On Win32 this is a vectored exception handler, added while the diagnostic mode is on and removed
// at unload. The simulated platform has no hardware faults (its faults are the simulation's own
// reports), so there the handler is never added.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hooks/diagnostics.h"
#include "common/weapon_index.h"

namespace trevik {

// What the report says of one fault.
struct FaultFacts {
    std::uint32_t code = 0;             // the exception code, 0xC0000005 for an access violation
    std::uint32_t moduleOffset = 0;     // the faulting instruction's offset from the module's base
    int access = -1;                    // an access violation's kind: 0 read, 1 write, 8 execute; else -1
    std::uint32_t dataAddress = 0;      // the address an access violation touched
    HookId hook = HookId::none;         // the innermost hook running
    WeaponIndex weapon = weaponCount;   // the weapon of the activation, or weaponCount when none
    std::string_view clip;              // the clip playing, or empty
};

// The log line, written into `out` without allocating (the heap may be what failed); returns its
// length, cut to fit `capacity` (which must be at least 1) and always zero-terminated.
std::size_t formatFaultLine(const FaultFacts& facts, char* out, std::size_t capacity);

// Adds the handler for faults in [moduleBase, moduleBase + moduleSize) (Win32 only) and notes the
// log's path, so that the report needs no allocation; a no-op for an empty module.
void startFaultReport(std::uintptr_t moduleBase, std::uint32_t moduleSize) noexcept;
void stopFaultReport() noexcept;

}  // namespace trevik
