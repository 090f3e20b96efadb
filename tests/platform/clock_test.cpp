// The plug-in's time base on the platform: monotonic milliseconds.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/windows_api.h"

namespace trevik {
namespace {

#ifdef _WIN32
std::uint64_t counterMs() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint64_t>(counter.QuadPart / frequency.QuadPart * 1000 +
                                      counter.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
}

// The plug-in's clock is the performance counter, not the system time (which can be set back).
TEST(Clock, FollowsThePerformanceCounterAndNeverGoesBack) {
    std::uint64_t last = nowMs();
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t before = counterMs();
        const std::uint64_t now = nowMs();
        const std::uint64_t after = counterMs();
        EXPECT_LE(before, now + 1);  // the two roundings of one instant differ by at most 1 ms
        EXPECT_LE(now, after + 1);
        EXPECT_GE(now, last);
        last = now;
    }
}
#endif

}  // namespace
}  // namespace trevik
