// The plug-in's account of its state for the playground's overlay: the exact lines the overlay
// reads, and a buffer too small for them.

#include <gtest/gtest.h>

#include <string>

#include "driver/frame_driver.h"
#include "session/session_state.h"
#include "hooks/state_export.h"
#include "weapons/action_clips.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

std::string described(std::uint32_t size = 1024) {
    std::string text(size, 'x');
    const std::uint32_t length = VelmarDescribeState(text.data(), size);
    EXPECT_EQ(text[length], '\0');
    return text.substr(0, length);
}

TEST(StateExport, TellsTheActivationTheClipAndWhichEventsFired) {
    firstPersonActive = false;
    weaponState = FirstPersonState{};
    EXPECT_EQ(described(), "inactive\nidle\n");

    firstPersonActive = true;
    activeWeaponIndex = m4a1Index;
    EXPECT_EQ(described(), "active M4A1\nidle\n");

    weaponState.clip = &drawClip;
    weaponState.clipPositionMs = 900;
    weaponState.nextEvent = 1;
    EXPECT_EQ(described(), "active M4A1\nclip drawClip 900 1834\n"
                           "event 709 Cycle CarbineBarrel_OutIn.wav done\n"
                           "event 1667 Switch CarbineSelector_Click.wav due\n");
    // Cut to fit, always ended.
    EXPECT_EQ(described(8), "active ");
    EXPECT_EQ(VelmarDescribeState(nullptr, 8), 0u);

    firstPersonActive = false;
    activeWeaponIndex = unsupportedWeapon;
    weaponState = FirstPersonState{};
}

}  // namespace
}  // namespace trevik
