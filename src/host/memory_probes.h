#pragma once
// Probes of the game's memory before the plug-in touches it through a pointer that may be stale: a
// character the game has freed, an object that was never created, a routine that is not there.
// On the real platform such a read would crash the game, so nothing is read, written or called
// behind such a pointer before one of these says yes. All of them ask VirtualQuery and never touch
// the memory itself (a guard page would lose its guard).

#include <cstdint>

#include "platform/host_process.h"

namespace trevik {

// [at, at + size) is committed, not a guard page, readable, and inside one region. False for 0.
bool gameMemoryReadable(HostAddress at, std::uint32_t size);

// The same, with a protection that allows writing (PAGE_READWRITE, PAGE_WRITECOPY,
// PAGE_EXECUTE_READWRITE, PAGE_EXECUTE_WRITECOPY).
bool gameMemoryWritable(HostAddress at, std::uint32_t size);

// `at` is committed, not a guard page, and executable (PAGE_EXECUTE, PAGE_EXECUTE_READ,
// PAGE_EXECUTE_READWRITE, PAGE_EXECUTE_WRITECOPY): a routine of the game may be called there.
bool gameCodeExecutable(HostAddress at);

}  // namespace trevik
