/*
 * Answers the three access questions with one VirtualQuery call each, by checking the region's
 * state, then its protection, then how many bytes remain in it. The answer is a snapshot: another
 * thread can free or reprotect the page afterwards.
 */
#include "game/memory_probes.h"

#include <cstdint>

#include "platform/windows_api.h"

namespace trevik {
namespace {

enum class Access { read, write, execute };

bool protectionAllows(DWORD protect, Access access) {
    // The low byte holds the base protection; modifiers such as PAGE_NOCACHE sit above it and
    // would make every case miss.
    switch (protect & 0xFF) {
        case PAGE_READONLY: return access == Access::read;
        case PAGE_READWRITE:
        case PAGE_WRITECOPY: return access != Access::execute;
        case PAGE_EXECUTE: return access == Access::execute;
        case PAGE_EXECUTE_READ: return access != Access::write;
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY: return true;
        default: return false;
    }
}

bool probe(HostAddress at, std::uint32_t size, Access access) {
    if (at == 0) return false;
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(at)), &region, sizeof region) == 0)
        return false;
    if (region.State != MEM_COMMIT || (region.Protect & PAGE_GUARD) != 0) return false;
    if (!protectionAllows(region.Protect, access)) return false;
    // Subtract from what remains of the region rather than add to `at`, which could wrap.
    const std::uintptr_t regionEnd = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    // With a region ending at 0x402000, 4 bytes at 0x401FFE fail because only 2 remain, even if
    // the next region is readable too.
    return at < regionEnd && regionEnd - at >= size;
}

}  // namespace

// One byte covers only the page holding the address, so callers with a code range must probe its
// other end separately.
bool isExecutable(HostAddress address) { return probe(address, 1, Access::execute); }
bool isReadable(HostAddress address, std::uint32_t size) { return probe(address, size, Access::read); }
bool isWritable(HostAddress address, std::uint32_t size) { return probe(address, size, Access::write); }

}  // namespace trevik
