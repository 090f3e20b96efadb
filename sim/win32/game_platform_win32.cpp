// The simulated game's edge in a real 32-bit Windows process laid out like the game (the stand-in
// executable): the image's sections, the globals and the code region are the executable's own,
// records are committed at the same fixed heap addresses as in the simulation, routines are jumps
// into native thunks, the monotonic clock is the scripted one the executable hands to the plug-in.

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "platform/windows_api.h"
#include "sim/game_image.h"
#include "sim/game_platform.h"
#include "sim/win32/process_variants.h"

namespace trevik::game {
namespace {

// The whole heap range is reserved once, so that each record can be committed at exactly the
// address the simulation gives it (a reservation of its own would round to 64 KiB).
constexpr HostAddress heapBase = 0x04000000;
constexpr std::uint32_t heapSize = 0x04000000;
constexpr std::uint32_t jumpSize = 5;
constexpr std::uint32_t allocationGranularity = 0x10000;

struct Edge {
    std::map<HostAddress, RoutineEntry> routines;
    std::uint64_t clockMs = 0;
    bool heapReserved = false;
    std::vector<HostAddress> codeGranules;  // 64 KiB granules taken here for another module's code
    bool otherProgramReserved = false;      // the granule of the other program's image (--not-gta)
    HostAddress pretendedMainModule = 0;    // what the plug-in must be told the main module is; 0: the real one
    std::vector<HostAddress> refusedProtections;  // sites whose protection the plug-in must not change
};

Edge& edge() {
    static Edge instance;
    return instance;
}

void* pointerAt(HostAddress at) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)); }
HostAddress addressOf(const void* pointer) { return static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(pointer)); }

MEMORY_BASIC_INFORMATION query(HostAddress at) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(pointerAt(at), &info, sizeof info) != sizeof info) info.State = MEM_FREE;
    return info;
}

HostAddress regionEnd(const MEMORY_BASIC_INFORMATION& info) {
    return addressOf(info.BaseAddress) + static_cast<HostAddress>(info.RegionSize);
}

constexpr DWORD writableProtections = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD readableProtections = PAGE_READONLY | PAGE_EXECUTE_READ | writableProtections;
constexpr DWORD executableProtections = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

bool allows(DWORD protect, DWORD kinds) { return (protect & PAGE_GUARD) == 0 && (protect & kinds) != 0; }

// The protection that gives a page the access a copy needs, keeping whether it is executable.
DWORD protectionFor(DWORD protect, bool write) {
    if (allows(protect, write ? writableProtections : readableProtections)) return protect;
    const bool executable = (protect & executableProtections) != 0;
    if (write) return executable ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
    return executable ? PAGE_EXECUTE_READ : PAGE_READONLY;
}

// Copies between the game's memory and `native`, region by region; a region that lacks the access
// has it lifted for the copy and put back, as the game's own loader and setup may write anywhere.
// Code that was written is flushed from the instruction cache.
void copyGameBytes(HostAddress at, std::uint8_t* native, std::uint32_t size, bool write) {
    if (size == 0) return;
    if (at + size < at) gameFault("access to " + hexAddress(at) + " runs past the end of the address space");
    while (size > 0) {
        const MEMORY_BASIC_INFORMATION info = query(at);
        if (info.State != MEM_COMMIT)
            gameFault(std::string(write ? "write to " : "read of ") + hexAddress(at) + ": no committed memory there");
        const std::uint32_t chunk = std::min<std::uint32_t>(size, regionEnd(info) - at);
        const DWORD needed = protectionFor(info.Protect, write);
        DWORD previous = 0;
        if (needed != info.Protect && !VirtualProtect(pointerAt(at), chunk, needed, &previous))
            gameFault("the protection at " + hexAddress(at) + " cannot be changed");
        if (write)
            std::memcpy(pointerAt(at), native, chunk);
        else
            std::memcpy(native, pointerAt(at), chunk);
        if (needed != info.Protect) VirtualProtect(pointerAt(at), chunk, info.Protect, &previous);
        if (write && (info.Protect & executableProtections) != 0)
            FlushInstructionCache(GetCurrentProcess(), pointerAt(at), chunk);
        at += chunk;
        native += chunk;
        size -= chunk;
    }
}

void zeroGameBytes(HostAddress at, std::uint32_t size) {
    std::vector<std::uint8_t> zeros(std::min<std::uint32_t>(size, 0x10000), 0);
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t chunk = std::min<std::uint32_t>(size - done, static_cast<std::uint32_t>(zeros.size()));
        copyGameBytes(at + done, zeros.data(), chunk, true);
        done += chunk;
    }
}

// The executable lays the game's image out itself: a range of it must be committed memory of the
// image at 0x400000.
void requireImage(HostAddress base, std::uint32_t size, const char* what) {
    for (HostAddress at = base; at < base + size;) {
        const MEMORY_BASIC_INFORMATION info = query(at);
        if (info.State != MEM_COMMIT || info.Type != MEM_IMAGE || addressOf(info.AllocationBase) != imageBase)
            gameFault(std::string("the game's ") + what + " at " + hexAddress(at) +
                      " is not committed memory of the executable's image");
        at = regionEnd(info);
    }
}

// Makes the bytes at [at, at + size) code memory the game may write: its image's, or memory this
// edge committed for another module's code. A free granule is committed whole as execute-read memory
// (a reservation takes 64 KiB anyway); memory of anything else (a heap, the runtime's own image, a
// reservation of the system's) is never written.
void commitCodeAt(HostAddress at, std::uint32_t size) {
    for (HostAddress page = at & ~(gamePageSize - 1); page < at + size; page += gamePageSize) {
        const MEMORY_BASIC_INFORMATION info = query(page);
        const HostAddress owner = addressOf(info.AllocationBase);
        const auto& ours = edge().codeGranules;
        if (info.State == MEM_FREE) {
            const HostAddress granule = page & ~(allocationGranularity - 1);
            if (VirtualAlloc(pointerAt(granule), allocationGranularity, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READ) ==
                nullptr)
                gameFault("no code memory can be committed at " + hexAddress(granule) + " (error " +
                          std::to_string(GetLastError()) + ")");
            edge().codeGranules.push_back(granule);
        } else if (info.State == MEM_RESERVE && std::find(ours.begin(), ours.end(), owner) != ours.end()) {
            if (VirtualAlloc(pointerAt(page), gamePageSize, MEM_COMMIT, PAGE_EXECUTE_READ) == nullptr)
                gameFault("no code memory can be committed at " + hexAddress(page) + " (error " +
                          std::to_string(GetLastError()) + ")");
        } else if (!(info.State == MEM_COMMIT && info.Type == MEM_IMAGE && owner == imageBase) &&
                   !(info.State == MEM_COMMIT && std::find(ours.begin(), ours.end(), owner) != ours.end())) {
            gameFault("no code can be placed at " + hexAddress(page) + ": other memory lies there");
        }
    }
}

void writeJump(HostAddress at, const void* thunk) {
    std::uint8_t jump[jumpSize] = {0xE9};
    const std::int32_t displacement = static_cast<std::int32_t>(addressOf(thunk) - (at + jumpSize));
    std::memcpy(jump + 1, &displacement, sizeof displacement);
    commitCodeAt(at, jumpSize);
    copyGameBytes(at, jump, jumpSize, true);
    // The image's code section may not be executable yet while the game is laid out.
    FlushInstructionCache(GetCurrentProcess(), pointerAt(at), jumpSize);
}

// Two routines closer than a jump would overwrite each other's entry.
void requireRoomForJump(HostAddress at) {
    const auto& routines = edge().routines;
    const auto next = routines.upper_bound(at);
    if (next != routines.end() && next->first - at < jumpSize)
        gameFault("the routine at " + hexAddress(at) + " overlaps the one at " + hexAddress(next->first));
    auto previous = routines.lower_bound(at);
    if (previous != routines.begin() && at - std::prev(previous)->first < jumpSize)
        gameFault("the routine at " + hexAddress(at) + " overlaps the one at " + hexAddress(std::prev(previous)->first));
}

void releaseRoutines() {
    for (auto& [at, entry] : edge().routines) entry.release(entry.slot);
    edge().routines.clear();
}

bool tryReservingHeap() {
    if (!edge().heapReserved)
        edge().heapReserved = VirtualAlloc(pointerAt(heapBase), heapSize, MEM_RESERVE, PAGE_NOACCESS) == pointerAt(heapBase);
    return edge().heapReserved;
}

void reserveHeap() {
    if (!tryReservingHeap())
        gameFault("the game's heap at " + hexAddress(heapBase) + " cannot be reserved: other memory lies there");
}

// The fixed ranges of the game's process are taken while the process starts, before anything else
// in it can map memory there (wine maps its locale files just above the executable's image, and
// the Direct3D device maps much more later): the heap, and the other module's code.
const bool fixedRangesTaken = [] {
    tryReservingHeap();
    if (VirtualAlloc(pointerAt(foreignModuleBase), allocationGranularity, MEM_RESERVE, PAGE_NOACCESS) != nullptr)
        edge().codeGranules.push_back(foreignModuleBase);
    edge().otherProgramReserved =
        VirtualAlloc(pointerAt(otherProgramBase), allocationGranularity, MEM_RESERVE, PAGE_NOACCESS) != nullptr;
    return true;
}();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Routines

void bindRoutine(HostAddress at, RoutineEntry entry, const void* thunk) {
    auto& routines = edge().routines;
    if (const auto old = routines.find(at); old != routines.end()) {
        old->second.release(old->second.slot);
        routines.erase(old);
    }
    requireRoomForJump(at);
    writeJump(at, thunk);
    routines.emplace(at, std::move(entry));
}

const RoutineEntry* findRoutine(HostAddress at) {
    const auto found = edge().routines.find(at);
    return found == edge().routines.end() ? nullptr : &found->second;
}

void signatureFault(HostAddress at, const std::type_info& called, const std::type_info& defined) {
    gameFault("call to " + hexAddress(at) + " as " + signatureName(called) + ", but it was registered as " +
              signatureName(defined));
}

std::string signatureName(const std::type_info& signature) {
    int status = 0;
    char* readable = abi::__cxa_demangle(signature.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : signature.name();
    std::free(readable);
    return name;
}

void requireCode(HostAddress code) {
    const MEMORY_BASIC_INFORMATION info = query(code);
    if (info.State != MEM_COMMIT || !allows(info.Protect, executableProtections))
        gameFault("call to " + hexAddress(code) + ": no code there");
}

// ---------------------------------------------------------------------------------------------
// Memory

void mapGlobals(HostAddress base, std::uint32_t size) {
    requireImage(base, size, "globals");
    zeroGameBytes(base, size);
}

void commitHeapPages(HostAddress at, std::uint32_t size) {
    reserveHeap();
    DWORD previous = 0;
    if (VirtualAlloc(pointerAt(at), size, MEM_COMMIT, PAGE_READWRITE) == nullptr ||
        !VirtualProtect(pointerAt(at), size, PAGE_READWRITE, &previous))
        gameFault("the game's record at " + hexAddress(at) + " cannot be committed");
    std::memset(pointerAt(at), 0, size);
}

void releaseHeapPages(HostAddress at, std::uint32_t size) {
    if (!VirtualFree(pointerAt(at), size, MEM_DECOMMIT)) gameFault("the game's record at " + hexAddress(at) + " cannot be freed");
}

void protectHeapPages(HostAddress at, std::uint32_t size, bool readableOnly) {
    DWORD previous = 0;
    if (!VirtualProtect(pointerAt(at), size, readableOnly ? PAGE_READONLY : PAGE_NOACCESS, &previous))
        gameFault("the protection of the game's record at " + hexAddress(at) + " cannot be changed");
}

void mapImageSection(HostAddress base, std::uint32_t size, bool) {
    // The executable's loader gave the section its protection; the executable sets the game's
    // protections once the game is laid out.
    requireImage(base, size, "image section");
    zeroGameBytes(base, size);
}

bool imageHeaderWritable() { return false; }

// In the granule taken for another module's code at the start.
void mapOtherModuleCode(HostAddress base, std::uint32_t size) { commitCodeAt(base, size); }

// Another program's image, in the granule taken for it at the start. A real process cannot make it
// its main module: the stand-in answers the plug-in's question for the main module with it instead
// (process_variants.h).
void mapOtherProgram(HostAddress base, std::uint32_t size) {
    if (base != otherProgramBase || !edge().otherProgramReserved || size > allocationGranularity ||
        VirtualAlloc(pointerAt(base), size, MEM_COMMIT, PAGE_READWRITE) == nullptr)
        gameFault("the program at " + hexAddress(base) + " cannot be mapped");
}

void setMainModule(HostAddress base) {
    if (addressOf(GetModuleHandleW(nullptr)) == base) {
        edge().pretendedMainModule = 0;
        return;
    }
    if (base != otherProgramBase || query(base).State != MEM_COMMIT)
        gameFault("the main module of this process is not at " + hexAddress(base));
    edge().pretendedMainModule = base;
}

// The real VirtualProtect cannot be told to fail: the stand-in refuses the plug-in's calls for the
// site (process_variants.h).
void failProtectionAt(HostAddress at) { edge().refusedProtections.push_back(at); }

HostAddress pretendedMainModule() { return edge().pretendedMainModule; }

const std::vector<HostAddress>& refusedProtections() { return edge().refusedProtections; }

void pokeGameBytes(HostAddress at, const void* in, std::uint32_t size) {
    copyGameBytes(at, static_cast<std::uint8_t*>(const_cast<void*>(in)), size, true);
}

void peekGameBytes(HostAddress at, void* out, std::uint32_t size) {
    copyGameBytes(at, static_cast<std::uint8_t*>(out), size, false);
}

bool gameMemoryReadable(HostAddress at, std::uint32_t size) {
    if (size == 0) return true;
    if (at + size < at) return false;
    for (HostAddress cursor = at; cursor < at + size;) {
        const MEMORY_BASIC_INFORMATION info = query(cursor);
        if (info.State != MEM_COMMIT || !allows(info.Protect, readableProtections)) return false;
        cursor = regionEnd(info);
        if (cursor == 0) break;  // the last region of the address space
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The process

void resetProcess() {
    releaseRoutines();
    if (edge().heapReserved) VirtualFree(pointerAt(heapBase), heapSize, MEM_DECOMMIT);
    edge().clockMs = 0;
}

void setMonotonicClock(std::uint64_t ms) { edge().clockMs = ms; }
void advanceMonotonicClock(std::uint64_t ms) { edge().clockMs += ms; }
std::uint64_t monotonicClockMs() { return edge().clockMs; }

HostAddress nativeObjectAddress(void* object) { return addressOf(object); }
void* nativeObject(HostAddress at) { return pointerAt(at); }

bool devicePresentation(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS& parameters) {
    IDirect3DSwapChain9* chain = nullptr;
    if (device->GetSwapChain(0, &chain) != D3D_OK || chain == nullptr) return false;
    const bool known = chain->GetPresentParameters(&parameters) == D3D_OK;
    chain->Release();
    return known;
}

// Real memory reports no writes: there is nothing to tell an observer.
void observeWrites(void (*)(HostAddress, const void*, std::uint32_t)) {}

namespace {

// The executable's name without its folder and extension ("velmar-standin"), as tools name
// themselves in their messages.
std::string programName() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : 0);
    name.erase(0, name.find_last_of("\\/") + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return name.empty() ? "the game" : name;
}

}  // namespace

void gameFault(const std::string& message) {
    std::fprintf(stderr, "%s: the game crashed: %s\n", programName().c_str(), message.c_str());
    std::fflush(stderr);
    ExitProcess(1);
}

std::string hexAddress(HostAddress at) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(at));
    return text;
}

}  // namespace trevik::game
