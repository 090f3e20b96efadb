#include "sim/game_platform.h"

#include "platform/sim/sim_memory.h"
#include "platform/sim/sim_objects.h"
#include "platform/sim/sim_platform.h"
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

std::uint32_t pageSpan(std::uint32_t size) { return (size + sim::pageSize - 1) / sim::pageSize * sim::pageSize; }

}  // namespace

void mapGlobals(HostAddress base, std::uint32_t size) {
    sim::mapRegion(base, size, MEM_COMMIT, PAGE_READWRITE, MEM_IMAGE, 0x400000);
}

HostAddress allocateRecord(std::uint32_t size) {
    const std::uint32_t span = pageSpan(size == 0 ? 1 : size);
    if (heapNext() + span > heapLimit) gameFault("the simulated game's heap is full");
    const HostAddress record = heapNext();
    heapNext() += span;
    sim::mapRegion(record, span, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE, record);
    return record;
}

void freeRecord(HostAddress record, std::uint32_t size) { sim::unmapRegion(record, pageSpan(size == 0 ? 1 : size)); }

void protectRecord(HostAddress record, std::uint32_t size, bool readableOnly) {
    sim::setProtection(record, pageSpan(size == 0 ? 1 : size), readableOnly ? PAGE_READONLY : PAGE_NOACCESS);
}

void resetHeap() { heapNext() = heapBase; }

void resetProcess() { sim::resetPlatform(); }
void setMonotonicClock(std::uint64_t ms) { sim::setClockMs(ms); }
void advanceMonotonicClock(std::uint64_t ms) { sim::advanceClockMs(ms); }
HostAddress nativeObjectAddress(void* object) { return sim::addressOfObject(object); }
void observeWrites(void (*observer)(HostAddress, const void*, std::uint32_t)) { sim::setWriteObserver(observer); }
void gameFault(const std::string& message) { sim::fault(message); }
std::string hexAddress(HostAddress at) { return sim::hex(at); }

}  // namespace trevik::game
