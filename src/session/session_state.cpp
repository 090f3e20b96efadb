/*
 * Holds the session's shared variables and folds money samples into the change the HUD shows.
 */
#include "session/session_state.h"

namespace trevik {

bool firstPersonEnabled = false;
bool firstPersonActive = false;
HostAddress activePed = 0;
HostAddress activeWeaponSlot = 0;
WeaponIndex activeWeaponIndex = 0;
bool stopped = false;
bool soundOpened = false;
HostAddress replacedFrameRoutine = 0;
bool hudBackgroundCaptured = false;
MoneyTracker moneyTracker;

namespace {

// Money changes within this many milliseconds of the last one add up on the HUD.
constexpr std::uint64_t moneyChangeWindowMs = 2999;

}  // namespace

void sampleMoney(MoneyTracker& tracker, std::int32_t money, std::uint64_t nowMs) {
    if (!tracker.valid || nowMs < tracker.lastSampleMs) {
        tracker = MoneyTracker{money, true, 0, nowMs, nowMs};
        return;
    }
    // Widened first, since the difference of two 32-bit amounts can overflow 32 bits.
    const std::int64_t delta = static_cast<std::int64_t>(money) - tracker.lastMoney;
    tracker.lastMoney = money;
    tracker.lastSampleMs = nowMs;
    // A gap of 2999 ms still adds up; 3000 ms clears the sum.
    if (nowMs - tracker.lastChangeMs > moneyChangeWindowMs) tracker.accumulatedDelta = 0;
    if (delta != 0) {
        // A sum of 0 reads as negative here, so the next line also tests for nonzero.
        const bool sameSign = (tracker.accumulatedDelta > 0) == (delta > 0);
        if (tracker.accumulatedDelta != 0 && sameSign)
            tracker.accumulatedDelta += delta;
        else
            tracker.accumulatedDelta = delta;
        tracker.lastChangeMs = nowMs;
    }
}

}  // namespace trevik
