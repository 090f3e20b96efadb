#pragma once
// The two ways the plug-in changes the running game: it rewrites the 32-bit displacement of
// existing relative call instructions (opcode 0xE8) so that they reach a plug-in function, and it
// replaces pointers in the game's virtual-method tables. Every change is recorded in an undo list
// so that a failed installation or a dynamic unload puts the game back exactly as it was. Which
// sites are patched is decided by the installation, not here.

#include <cstdint>
#include <vector>

#include "platform/host_process.h"

namespace trevik {

// One call instruction taken over (or planned to be).
struct CallPatch {
    HostAddress site = 0;         // address of the 0xE8 byte
    HostAddress target = 0;       // what the call reached before it was patched
    HostAddress replacement = 0;  // the plug-in function it reaches afterwards
};

// One virtual-method table entry taken over.
struct SlotPatch {
    HostAddress slot = 0;         // address of the table entry
    HostAddress previous = 0;     // the function pointer it held before
    HostAddress replacement = 0;  // the plug-in function it holds afterwards
};

// The patches in place, in installation order; `rollbackAll` undoes them from the last.
extern std::vector<CallPatch> installedCalls;
extern std::vector<SlotPatch> installedSlots;

// The opcode of a relative call; its 32-bit displacement follows, counted from the next instruction.
inline constexpr std::uint8_t callOpcode = 0xE8;
inline constexpr std::uint32_t callLength = 5;

// Where the call instruction at `site` goes, or 0 when the byte there is not a relative call.
HostAddress callTargetAt(HostAddress site);

// The sites in [start, end) of relative calls that reach `target`, in ascending order. A byte scan,
// not a disassembly: after a hit it resumes behind the 5 matched bytes. The range must be mapped.
std::vector<HostAddress> findCalls(HostAddress start, HostAddress end, HostAddress target);

// Makes the call at `site` reach `function` (only the displacement is written). False when the
// code page could not be made writable.
bool redirectCall(HostAddress site, HostAddress function);

// Replaces the table entry at `slot` with `replacement` while it still holds `expected`, in one
// locked operation. False when the page could not be made writable or the entry held another value.
bool swapSlot(HostAddress slot, HostAddress expected, HostAddress replacement);

// Takes over the first of the `slotCount` entries of `table` that holds `previous` and records it in
// `installedSlots`. False (and nothing recorded) when `previous` is not code, no entry holds it, or
// the swap fails.
bool hookSlot(HostAddress table, std::uint32_t slotCount, HostAddress previous, HostAddress replacement);

// Appends {site, target, replacement} to `plan` when [start, end) and `target` are code and exactly
// one call in the range reaches `target`; otherwise leaves the plan alone and returns false.
bool planSingleCall(std::vector<CallPatch>& plan, HostAddress start, HostAddress end, HostAddress target,
                    HostAddress replacement);

// Undoes every recorded patch, table entries first, each list from its last record: an entry or a
// call is restored only while it still holds the plug-in's own value, so a patch that another
// module has laid over ours since is left alone. Both lists end empty. Never fails; may be called
// any number of times.
void rollbackAll();

}  // namespace trevik
