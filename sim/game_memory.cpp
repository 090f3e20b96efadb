/*
 * Backs the simulated game's memory with mapped regions. Records come from a pointer that moves
 * upwards until resetHeap, so a freed record's address is not handed out again before then.
 */
#include "sim/game_memory.h"

#include "platform/sim/sim_memory.h"
#include "platform/windows_api.h"

namespace trevik::game {
namespace {

// The game's heap: records are handed out upwards from here, each on pages of its own.
constexpr HostAddress heapBase = 0x04000000;
constexpr HostAddress heapLimit = 0x08000000;

HostAddress& heapNext() {
    static HostAddress next = heapBase;
    return next;
}

// With 4096-byte pages, 1 gives 4096 and 4097 gives 8192. 0 would stay 0, so the callers pass 1
// instead.
std::uint32_t pageSpan(std::uint32_t size) { return (size + sim::pageSize - 1) / sim::pageSize * sim::pageSize; }

}  // namespace

void mapGlobals(HostAddress base, std::uint32_t size) {
    sim::mapRegion(base, size, MEM_COMMIT, PAGE_READWRITE, MEM_IMAGE, 0x400000);
}

HostAddress allocateRecord(std::uint32_t size) {
    const std::uint32_t span = pageSpan(size == 0 ? 1 : size);
    if (heapNext() + span > heapLimit) sim::fault("the simulated game's heap is full");
    const HostAddress record = heapNext();
    heapNext() += span;
    sim::mapRegion(record, span, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE, record);
    return record;
}

// The size must round to the same span as in allocateRecord, or the unmapped pages would not match
// the record's.
void freeRecord(HostAddress record, std::uint32_t size) { sim::unmapRegion(record, pageSpan(size == 0 ? 1 : size)); }

void protectRecord(HostAddress record, std::uint32_t size, bool readableOnly) {
    sim::setProtection(record, pageSpan(size == 0 ? 1 : size), readableOnly ? PAGE_READONLY : PAGE_NOACCESS);
}

void resetHeap() { heapNext() = heapBase; }

}  // namespace trevik::game
