// The HUD's money change: changes of one sign within three seconds add up, a change of the other
// sign starts over, three seconds without a change clear it, and a clock that went back starts over.

#include <gtest/gtest.h>

#include "driver/frame_driver.h"

namespace trevik {
namespace {

TEST(MoneyTracker, ChangesAddUpWithinThreeSecondsOfTheLast) {
    struct Sample {
        std::int32_t money;
        std::uint64_t atMs;
        std::int64_t shown;
    } const samples[] = {
        {1000, 10000, 0},     // the first sample only sets the base
        {1100, 10500, 100},
        {1150, 12000, 150},   // +50 within 3 s of the last change
        {1130, 13000, -20},   // the other sign starts over
        {1130, 15999, -20},   // 2999 ms after the last change: still shown
        {1130, 16001, 0},     // more than 2999 ms: cleared
        {1200, 16100, 70},
        {1300, 19200, 100},   // the earlier +70 lapsed before this change
        {1400, 5000, 0},      // the clock went back: a new base
        {1450, 5100, 50},
    };
    MoneyTracker tracker;
    for (const Sample& s : samples) {
        sampleMoney(tracker, s.money, s.atMs);
        EXPECT_EQ(tracker.accumulatedDelta, s.shown) << s.money << " at " << s.atMs;
        EXPECT_TRUE(tracker.valid);
        EXPECT_EQ(tracker.lastMoney, s.money);
    }
}

TEST(MoneyTracker, LargeSwingsDoNotOverflow) {
    MoneyTracker tracker;
    sampleMoney(tracker, -2000000000, 0);
    sampleMoney(tracker, 2000000000, 10);
    EXPECT_EQ(tracker.accumulatedDelta, 4000000000LL);
    sampleMoney(tracker, 2100000000, 20);
    EXPECT_EQ(tracker.accumulatedDelta, 4100000000LL);
}

}  // namespace
}  // namespace trevik
