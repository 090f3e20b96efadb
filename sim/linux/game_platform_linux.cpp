// The simulated game's edge on the simulated platform of the Linux build.

#include "platform/clock.h"
#include "sim/platform/sim_memory.h"
#include "platform/linux/sim_objects.h"
#include "sim/platform/sim_platform.h"
#include "platform/windows_api.h"
#include "sim/game_image.h"
#include "sim/game_platform.h"

namespace trevik::game {

// Both sides must cut memory into pages of one size, or a region mapped here would not line up
// with the protections set on it.
static_assert(gamePageSize == sim::pageSize);

// Registers the globals as image memory under imageBase, as mapImageSection does for the sections,
// but with write access.
void mapGlobals(HostAddress base, std::uint32_t size) {
    sim::mapRegion(base, size, MEM_COMMIT, PAGE_READWRITE, MEM_IMAGE, imageBase);
}

// Private memory, with the block's own address in place of imageBase, so it does not count as part
// of the game's image.
void commitHeapPages(HostAddress at, std::uint32_t size) {
    sim::mapRegion(at, size, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE, at);
}

void releaseHeapPages(HostAddress at, std::uint32_t size) { sim::unmapRegion(at, size); }

// Either choice takes write access away; false takes read access away too.
void protectHeapPages(HostAddress at, std::uint32_t size, bool readableOnly) {
    sim::setProtection(at, size, readableOnly ? PAGE_READONLY : PAGE_NOACCESS);
}

// Neither protection allows writing, unlike the pages of mapGlobals.
void mapImageSection(HostAddress base, std::uint32_t size, bool executable) {
    sim::mapRegion(base, size, MEM_COMMIT, executable ? PAGE_EXECUTE_READ : PAGE_READONLY, MEM_IMAGE, imageBase);
}

bool imageHeaderWritable() { return true; }
// The module's own base is passed, not imageBase, which keeps this code apart from the game's
// image.
void mapOtherModuleCode(HostAddress base, std::uint32_t size) {
    sim::mapRegion(base, size, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE, base);
}

void mapOtherProgram(HostAddress base, std::uint32_t size) {
    sim::mapRegion(base, size, MEM_COMMIT, PAGE_READONLY, MEM_IMAGE, base);
}
void setMainModule(HostAddress base) { sim::setImageBase(base); }
void failProtectionAt(HostAddress at) { sim::failProtectionAt(at); }

void pokeGameBytes(HostAddress at, const void* in, std::uint32_t size) { sim::pokeBytes(at, in, size); }
void peekGameBytes(HostAddress at, void* out, std::uint32_t size) { sim::peekBytes(at, out, size); }
bool gameMemoryReadable(HostAddress at, std::uint32_t size) { return sim::isReadable(at, size); }

void resetProcess() { sim::resetPlatform(); }
void setMonotonicClock(std::uint64_t ms) { sim::setClockMs(ms); }
void advanceMonotonicClock(std::uint64_t ms) { sim::advanceClockMs(ms); }
std::uint64_t monotonicClockMs() { return nowMs(); }
HostAddress nativeObjectAddress(void* object) { return sim::addressOfObject(object); }
void* nativeObject(HostAddress at) { return sim::objectAt(at); }
// Reports no presentation parameters and leaves the reference unwritten, so a caller must not rely
// on it after false.
bool devicePresentation(IDirect3DDevice9*, D3DPRESENT_PARAMETERS&) { return false; }
void observeWrites(void (*observer)(HostAddress, const void*, std::uint32_t)) { sim::setWriteObserver(observer); }
void gameFault(const std::string& message) { sim::fault(message); }
std::string hexAddress(HostAddress at) { return sim::hex(at); }

}  // namespace trevik::game
