/*
 * Runs the per-frame tick and the ending of first person. frameTick loads the settings once, calls
 * the routine it replaced and then updates the weapon; exceptions from loading or updating go to
 * stopAfterError, which leaves first person, sets `stopped` and logs the text. sampleMoney is
 * independent of the tick's order and keeps the running change shown on the HUD.
 */
#include "core/frame_driver.h"

#include <exception>

#include "audio/m4_audio.h"
#include "core/frame_state.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/weapon_housekeeping.h"
#include "host/game_interface.h"
#include "platform/clock.h"
#include "platform/windows_api.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/weapon_state.h"

namespace trevik {

bool firstPersonEnabled = false;
bool firstPersonActive = false;
HostAddress activePed = 0;
HostAddress activeWeaponSlot = 0;
WeaponIndex activeWeaponIndex = 0;
bool stopped = false;
bool soundOpened = false;
HostAddress replacedFrameRoutine = 0;
MoneyTracker moneyTracker;

namespace {

bool settingsLoaded = false;
bool toggleWasDown = false;
bool reloadWasDown = false;
bool fireModeWasDown = false;
HostAddress lastPlayerPed = 0;

// Money changes within this many milliseconds of the last one add up on the HUD.
constexpr std::uint64_t moneyChangeWindowMs = 2999;

}  // namespace

void sampleMoney(MoneyTracker& tracker, std::int32_t money, std::uint64_t nowMs) {
    // The first sample, or a clock that went backwards, starts a new history with no change to
    // show.
    if (!tracker.valid || nowMs < tracker.lastSampleMs) {
        tracker = MoneyTracker{money, true, 0, nowMs, nowMs};
        return;
    }
    // Widened first, because the difference of two 32-bit amounts may not fit in 32 bits.
    const std::int64_t delta = static_cast<std::int64_t>(money) - tracker.lastMoney;
    tracker.lastMoney = money;
    tracker.lastSampleMs = nowMs;
    // The old sum expires before the new change is judged: a gap of 2999 ms still adds up, 3000
    // starts over.
    if (nowMs - tracker.lastChangeMs > moneyChangeWindowMs) tracker.accumulatedDelta = 0;
    if (delta != 0) {
        // Gains of 50 and 20 show 70; a loss of 30 then replaces the sum with -30.
        const bool sameSign = (tracker.accumulatedDelta > 0) == (delta > 0);
        if (tracker.accumulatedDelta != 0 && sameSign)
            tracker.accumulatedDelta += delta;
        else
            tracker.accumulatedDelta = delta;
        tracker.lastChangeMs = nowMs;
    }
}

void restoreHostCamera() {}

void leaveFirstPerson() {
    restoreHostCamera();
    if (firstPersonActive) m4Audio.stop();
    releaseWeapon();
    // Saved slots and money history survive a mere interruption and go only when first person is
    // switched off.
    if (!firstPersonEnabled) {
        forgetSavedSlots();
        moneyTracker = MoneyTracker{};
    }
    activePed = 0;
}

void stopAfterError(const char* text) noexcept {
    // Must precede leaveFirstPerson, which otherwise keeps the saved slots and money history.
    firstPersonEnabled = false;
    try {
        leaveFirstPerson();
    } catch (...) {
        // The stop must happen whatever ending first person ran into.
    }
    stopped = true;
    writeLog(text != nullptr ? text : "");
}

void frameTick() {
    try {
        if (!stopped && !settingsLoaded) {
            loadSettings();
            settingsLoaded = true;
        }
    } catch (const std::exception& error) {
        stopAfterError(error.what());
    }
    // Called after a stop as well, so the game's own frame work goes on.
    if (replacedFrameRoutine != 0) HostRoutine<void()>{replacedFrameRoutine}();
    try {
        updateWeapon();
    } catch (const std::exception& error) {
        stopAfterError(error.what());
    }
}

void resetFrameDriver() {
    firstPersonEnabled = false;
    firstPersonActive = false;
    activePed = 0;
    activeWeaponSlot = 0;
    activeWeaponIndex = 0;
    stopped = false;
    soundOpened = false;
    replacedFrameRoutine = 0;
    moneyTracker = MoneyTracker{};
    settingsLoaded = false;
    toggleWasDown = reloadWasDown = fireModeWasDown = false;
    lastPlayerPed = 0;
    ammoDirty = false;
    resetWeaponState();
    clearViewmodelPoses();
    rememberedFireMode.fill(0);
}

}  // namespace trevik
