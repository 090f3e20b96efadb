#pragma once
// The plug-in's one time base: monotonic milliseconds. All weapon, clip and effect timing uses it;
// the game's own 32-bit clock is read only where the game's records need it.

#include <cstdint>

namespace trevik {

// Milliseconds of the monotonic clock (the performance counter on Win32, the settable clock in the
// simulation).
std::uint64_t nowMs();

}  // namespace trevik
