#pragma once
// Control of the simulated platform for tests, tools and the simulated game: the executable's
// path and image base, the keyboard and focus, the clock, and a reset to a fresh process.

#include <cstdint>
#include <string>

#include "platform/host_process.h"

namespace trevik::sim {

// Everything back to a fresh process: memory, routines, keys, focus, clock, executable path.
void resetPlatform();

// What GetModuleFileNameW(nullptr, ...) reports (by default a path where nothing exists).
void setExecutablePath(std::wstring path);
// What GetModuleHandleW(nullptr) returns (default 0x400000, the game's image base).
void setImageBase(HostAddress base);

// The scripted keyboard and mouse buttons (virtual-key codes).
void setKeyDown(int virtualKey, bool down);
void releaseAllKeys();
// Whether the foreground window belongs to this process (default true).
void setForeground(bool ours);

// The monotonic clock behind nowMs() (starts at 0).
void setClockMs(std::uint64_t ms);
void advanceClockMs(std::uint64_t ms);

// How often DisableThreadLibraryCalls was called since the reset.
int disableThreadLibraryCallsCount();

}  // namespace trevik::sim
