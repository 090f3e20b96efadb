#pragma once
// The game's process as the plug-in sees it: 32-bit addresses, records read and written by value,
// and the game's routines called with the game's own calling conventions. On Win32 these are plain
// memory accesses and calls through function pointers; on Linux they go to the simulated process.

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace trevik {

// An address in the game's 32-bit process. Game records are addresses, never native pointers.
using HostAddress = std::uint32_t;

#ifndef _WIN32
namespace sim {
// Copies from or to the simulated address space. An access that leaves committed memory with the
// needed access right is a fault of the code under test (see sim_memory.h).
void readProcessMemory(HostAddress at, void* out, std::uint32_t size);
void writeProcessMemory(HostAddress at, const void* in, std::uint32_t size);
}  // namespace sim
#endif

template <class T>
T readHost(HostAddress at) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
#ifdef _WIN32
    std::memcpy(&value, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(at)), sizeof(T));
#else
    sim::readProcessMemory(at, &value, sizeof(T));
#endif
    return value;
}

template <class T>
void writeHost(HostAddress at, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
#ifdef _WIN32
    std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)), &value, sizeof(T));
#else
    sim::writeProcessMemory(at, &value, sizeof(T));
#endif
}

// Replaces the 32-bit value at `at` with `replacement` if it holds `expected`. On Win32 this is one
// locked compare-exchange, so a game thread reading a virtual-method slot never sees half of a
// pointer. Returns whether the value was `expected`.
inline bool compareExchangeHost(HostAddress at, std::uint32_t expected, std::uint32_t replacement) {
#ifdef _WIN32
    auto* value = reinterpret_cast<std::uint32_t*>(static_cast<std::uintptr_t>(at));
    return __atomic_compare_exchange_n(value, &expected, replacement, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
#else
    std::uint32_t current;
    sim::readProcessMemory(at, &current, sizeof current);
    if (current != expected) return false;
    sim::writeProcessMemory(at, &replacement, sizeof replacement);
    return true;
#endif
}

// Marks a replacement function that stands in for one of the game's member routines: on Win32 it
// takes the receiver in ECX like the routine it replaces.
#ifdef _WIN32
#define VELMAR_THISCALL __attribute__((thiscall))
#else
#define VELMAR_THISCALL
#endif

// A game routine at a fixed address, called with the game's conventions: `HostRoutine` for plain
// (cdecl) calls, `HostMethod` for member (thiscall) calls whose first parameter is the receiver.
template <class Signature>
struct HostRoutine;
template <class Signature>
struct HostMethod;

}  // namespace trevik

#ifdef _WIN32
#include "platform/win32/host_calls.h"
#else
#include "platform/linux/sim_routines.h"
#endif
