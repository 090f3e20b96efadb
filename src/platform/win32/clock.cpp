#include "platform/clock.h"

#include "platform/windows_api.h"

namespace trevik {

// The performance counter is the system's monotonic clock: it never goes back when the player or
// a time service sets the wall clock. The runtime's steady_clock is no substitute here: this
// toolchain builds it on the system time, so a clock change would stall or skip every weapon timer.
std::uint64_t nowMs() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
    const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
    if (perSecond == 0) return 0;
    // Whole seconds and the remainder apart, so that the nanoseconds cannot overflow.
    const std::uint64_t nanoseconds =
        ticks / perSecond * 1000000000u + ticks % perSecond * 1000000000u / perSecond;
    return nanoseconds / 1000000u;
}

}  // namespace trevik
