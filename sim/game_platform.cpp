#include "sim/game_platform.h"

namespace trevik::game {
namespace {

// The game's heap: records are handed out upwards from here, each on pages of its own. Both hosts
// use the same addresses, so that what the plug-in sees of a record is the same in both.
constexpr HostAddress heapBase = 0x04000000;
constexpr HostAddress heapLimit = 0x08000000;

HostAddress& heapNext() {
    static HostAddress next = heapBase;
    return next;
}

std::uint32_t pageSpan(std::uint32_t size) { return (size + gamePageSize - 1) / gamePageSize * gamePageSize; }

}  // namespace

HostAddress allocateRecord(std::uint32_t size) {
    const std::uint32_t span = pageSpan(size == 0 ? 1 : size);
    if (heapNext() + span > heapLimit) gameFault("the simulated game's heap is full");
    const HostAddress record = heapNext();
    heapNext() += span;
    commitHeapPages(record, span);
    return record;
}

void freeRecord(HostAddress record, std::uint32_t size) { releaseHeapPages(record, pageSpan(size == 0 ? 1 : size)); }

void protectRecord(HostAddress record, std::uint32_t size, bool readableOnly) {
    protectHeapPages(record, pageSpan(size == 0 ? 1 : size), readableOnly);
}

void resetHeap() { heapNext() = heapBase; }

}  // namespace trevik::game
