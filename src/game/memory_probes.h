#pragma once
// Probes of the game's memory before the plug-in touches it through a pointer that may be stale: a
// character the game has freed, an object that was never created, a routine that is not there, a
// code page a patch is about to rewrite. On the real platform such a read would crash the game, so
// nothing is read, written or called behind such a pointer before one of these says yes. All of
// them ask VirtualQuery about the region and never touch the memory itself (a guard page would lose
// its guard).

#include <cstdint>

#include "platform/host_process.h"

namespace trevik {

// `address` is committed, not a guard page, and executable (PAGE_EXECUTE, PAGE_EXECUTE_READ,
// PAGE_EXECUTE_READWRITE, PAGE_EXECUTE_WRITECOPY): a routine of the game may be called there.
bool isExecutable(HostAddress address);

// [address, address + size) is committed, not a guard page, readable, and inside one region.
// False for 0.
bool isReadable(HostAddress address, std::uint32_t size);

// `isReadable(address, size)` with a protection that allows writing (PAGE_READWRITE,
// PAGE_WRITECOPY, PAGE_EXECUTE_READWRITE, PAGE_EXECUTE_WRITECOPY). The code patches ask about the
// first two bytes; record writes name their size.
bool isWritable(HostAddress address, std::uint32_t size = 2);

}  // namespace trevik
