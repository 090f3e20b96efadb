#include "hooks/code_patching.h"

#include "game/memory_probes.h"
#include "platform/windows_api.h"

namespace trevik {

std::vector<CallPatch> installedCalls;
std::vector<SlotPatch> installedSlots;

namespace {

LPVOID pointerTo(HostAddress at) { return reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(at)); }

// The target of a relative call at `site` whose displacement is `displacement` (wraps like the CPU).
HostAddress relativeTarget(HostAddress site, std::int32_t displacement) {
    return site + callLength + static_cast<HostAddress>(displacement);
}

}  // namespace

HostAddress callTargetAt(HostAddress site) {
    if (readHost<std::uint8_t>(site) != callOpcode) return 0;
    return relativeTarget(site, readHost<std::int32_t>(site + 1));
}

std::vector<HostAddress> findCalls(HostAddress start, HostAddress end, HostAddress target) {
    std::vector<HostAddress> sites;
    // `end - p >= 5` rather than `p + 5 <= end`, which would wrap at the top of the address space.
    for (HostAddress p = start; p < end && end - p >= callLength;) {
        if (readHost<std::uint8_t>(p) == callOpcode && relativeTarget(p, readHost<std::int32_t>(p + 1)) == target) {
            sites.push_back(p);
            p += callLength;
        } else {
            ++p;
        }
    }
    return sites;
}

bool redirectCall(HostAddress site, HostAddress function) {
    DWORD previous = 0;
    if (!VirtualProtect(pointerTo(site), callLength, PAGE_EXECUTE_READWRITE, &previous)) return false;
    writeHost<std::int32_t>(site + 1, static_cast<std::int32_t>(function - site - callLength));
    DWORD ignored = 0;
    VirtualProtect(pointerTo(site), callLength, previous, &ignored);
    // The game's thread must not run a stale copy of the old instruction.
    FlushInstructionCache(GetCurrentProcess(), pointerTo(site), callLength);
    return true;
}

bool swapSlot(HostAddress slot, HostAddress expected, HostAddress replacement) {
    DWORD previous = 0;
    if (!VirtualProtect(pointerTo(slot), 4, PAGE_READWRITE, &previous)) return false;
    const bool swapped = compareExchangeHost(slot, expected, replacement);
    DWORD ignored = 0;
    VirtualProtect(pointerTo(slot), 4, previous, &ignored);
    return swapped;
}

bool hookSlot(HostAddress table, std::uint32_t slotCount, HostAddress previous, HostAddress replacement) {
    if (!isExecutable(previous)) return false;
    // A table that is not there (another build of the game) disables the feature rather than
    // faulting on the first entry.
    if (slotCount == 0 || slotCount > 0x3FFFFFFF || !isReadable(table, slotCount * 4)) return false;
    for (std::uint32_t i = 0; i < slotCount; ++i) {
        const HostAddress slot = table + i * 4;
        if (readHost<HostAddress>(slot) != previous) continue;
        // Recorded before the swap, so that even a swap interrupted half-way is undone.
        installedSlots.push_back({slot, previous, replacement});
        if (swapSlot(slot, previous, replacement)) return true;
        installedSlots.pop_back();
        return false;
    }
    return false;
}

bool planSingleCall(std::vector<CallPatch>& plan, HostAddress start, HostAddress end, HostAddress target,
                    HostAddress replacement) {
    if (end <= start || !isExecutable(start) || !isExecutable(end - 1) || !isExecutable(target)) return false;
    const std::vector<HostAddress> sites = findCalls(start, end, target);
    if (sites.size() != 1) return false;
    plan.push_back({sites.front(), target, replacement});
    return true;
}

void rollbackAll() {
    for (auto slot = installedSlots.rbegin(); slot != installedSlots.rend(); ++slot)
        swapSlot(slot->slot, slot->replacement, slot->previous);
    installedSlots.clear();

    for (auto call = installedCalls.rbegin(); call != installedCalls.rend(); ++call) {
        // A site whose code is no longer there, or that another module has repatched since, stays
        // as it is.
        if (!isReadable(call->site, callLength)) continue;
        if (callTargetAt(call->site) == call->replacement) redirectCall(call->site, call->target);
    }
    installedCalls.clear();
}

}  // namespace trevik
