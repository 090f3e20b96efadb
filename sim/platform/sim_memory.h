#pragma once
// The simulated 32-bit address space: pages with a state (MEM_COMMIT, MEM_RESERVE or free), a
// protection (PAGE_*, possibly with PAGE_GUARD) and an allocation they belong to. VirtualQuery,
// VirtualProtect, VirtualAlloc and VirtualFree answer from it; readHost and writeHost go through it
// and fault on any access outside committed memory with the needed access right.

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/host_process.h"
#include "platform/linux/sim_windows.h"

namespace trevik::sim {

inline constexpr std::uint32_t pageSize = 0x1000;
inline constexpr std::uint32_t allocationGranularity = 0x10000;
// Lowest and one past the highest address of the user part of a 32-bit process.
inline constexpr std::uint32_t lowestUserAddress = 0x10000;
inline constexpr std::uint32_t userAddressLimit = 0x7FFF0000;

// Maps [base, base + size) (page-aligned) as one allocation starting at `allocationBase`, replacing
// whatever was there; committed pages are zero-filled.
void mapRegion(HostAddress base, std::uint32_t size, DWORD state, DWORD protect, DWORD type = MEM_PRIVATE,
               HostAddress allocationBase = 0);
// Returns the pages of [base, base + size) to the free state.
void unmapRegion(HostAddress base, std::uint32_t size);
// Changes the protection of committed pages without any check (the loader's or a test's doing).
void setProtection(HostAddress base, std::uint32_t size, DWORD protect);

// Raw access for the simulated game's setup and for tests: ignores protection, but the pages must
// be committed.
void pokeBytes(HostAddress at, const void* in, std::uint32_t size);
void peekBytes(HostAddress at, void* out, std::uint32_t size);

template <class T>
void poke(HostAddress at, T value) {
    pokeBytes(at, &value, sizeof(T));
}
template <class T>
T peek(HostAddress at) {
    T value;
    peekBytes(at, &value, sizeof(T));
    return value;
}

// True when every byte of [at, at + size) is committed and readable (or writable) without a guard.
bool isReadable(HostAddress at, std::uint32_t size);
bool isWritable(HostAddress at, std::uint32_t size);

// Every FlushInstructionCache call in order: (address, size).
const std::vector<std::pair<HostAddress, std::uint32_t>>& flushedRanges();

// Called after every write through writeHost (never for pokes): the simulated game records what the
// plug-in writes into its records. One observer; null for none. The reset removes it.
using WriteObserver = void (*)(HostAddress at, const void* bytes, std::uint32_t size);
void setWriteObserver(WriteObserver observer);

// From now on VirtualProtect fails with ERROR_ACCESS_DENIED for any range that holds `at`, as it
// does where another module or a security product keeps the game's code locked.
void failProtectionAt(HostAddress at);

void resetMemory();

// Host address <-> pointer-sized value, as the Win32 calls carry addresses.
inline HostAddress hostAddress(const void* pointer) {
    return static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(pointer));
}
inline void* hostPointer(HostAddress at) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)); }

}  // namespace trevik::sim
