#include "platform/clock.h"

#include <chrono>

namespace trevik {

std::uint64_t nowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) /
           1000000u;
}

}  // namespace trevik
