// The fire-selector lever the player sees: resting angles per mode, the swing across a select
// clip's click, and the safety moving after a draw's click and before a holster's.

#include <gtest/gtest.h>

#include "weapons/action_clips.h"
#include "common/weapon_index.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

struct LeverCase {
    const char* what;
    WeaponIndex weapon;
    const ActionClip* clip;  // null: idle
    std::int32_t positionMs;
    std::int32_t fireMode;
    std::int32_t from, to;   // selectorFrom, selectorTo
    float setting;           // the weapon's selectorAngle entry
    float expected;
};

FirstPersonState stateFor(const LeverCase& c) {
    FirstPersonState state;
    state.weaponIndex = c.weapon;
    state.clip = c.clip;
    state.clipPositionMs = c.positionMs;
    state.fireMode = c.fireMode;
    state.selectorFrom = c.from;
    state.selectorTo = c.to;
    return state;
}

TEST(FireModeSelector, LeverAngleThroughIdleSelectDrawAndHolster) {
    const LeverCase cases[] = {
        // Resting positions.
        {"M4A1 idle automatic", m4a1Index, nullptr, 0, 1, 0, 0, 90.0f, 90.0f},
        {"M4A1 idle single", m4a1Index, nullptr, 0, 0, 0, 0, 90.0f, 0.0f},
        {"M4A1 with SelectorAngle -30", m4a1Index, nullptr, 0, 1, 0, 0, -30.0f, -30.0f},
        {"UMP45 idle automatic", ump45Index, nullptr, 0, 1, 0, 0, 0.0f, 72.0f},
        {"UMP45 idle single", ump45Index, nullptr, 0, 0, 0, 0, 0.0f, 101.0f},
        {"MP5K idle single", mp5kIndex, nullptr, 0, 0, 0, 0, 0.0f, 76.0f},
        {"USAS12 idle automatic", usas12Index, nullptr, 0, 1, 0, 0, 0.0f, 180.0f},
        {"USAS12 idle single", usas12Index, nullptr, 0, 0, 0, 0, 0.0f, 90.0f},
        {"M9 never moves, even reloading", m9Index, &berettaTacticalClip, 900, 0, 0, 0, 0.0f, 0.0f},
        // AK47 to automatic: the click at 625 ms, the lever moves from 583 to 667 ms.
        {"AK47 select before the swing", ak47Index, &akSelectAutomatic, 583, 0, 0, 1, -14.0f, 0.0f},
        {"AK47 select at the click", ak47Index, &akSelectAutomatic, 625, 1, 0, 1, -14.0f, -7.0f},
        {"AK47 select after the swing", ak47Index, &akSelectAutomatic, 667, 1, 0, 1, -14.0f, -14.0f},
        {"MP5K select to single ends at 76", mp5kIndex, &mp5kSelectSingleShot, 300, 0, 1, 0, 0.0f, 76.0f},
        // P90 draw: the safety clicks at 209 ms.
        {"P90 draw before the click", p90Index, &p90DrawClip, 166, 1, 1, 1, 45.0f, -45.0f},
        {"P90 draw after the click, single", p90Index, &p90DrawClip, 251, 0, 0, 0, 45.0f, 0.0f},
        {"P90 draw after the click, automatic", p90Index, &p90DrawClip, 251, 1, 1, 1, 45.0f, 45.0f},
        // Draws and holsters of the others: 140 ms after / before the click.
        {"M4A1 redraw at the click", m4a1Index, &redrawClip, 542, 1, 1, 1, 90.0f, 0.0f},
        {"M4A1 redraw halfway", m4a1Index, &redrawClip, 612, 1, 1, 1, 90.0f, 45.0f},
        {"M4A1 redraw in place", m4a1Index, &redrawClip, 700, 1, 1, 1, 90.0f, 90.0f},
        {"M4A1 holster at the start", m4a1Index, &holsterClip, 0, 1, 1, 1, 90.0f, 27.0f},
        {"AK47 holster 70 ms before the click", ak47Index, &akHolsterClip, 389, 1, 1, 1, -14.0f, -7.0f},
        {"UMP45 holster at its click", ump45Index, &ump45HolsterClip, 0, 1, 1, 1, 0.0f, 72.0f},
        {"MP5K redraw halfway", mp5kIndex, &mp5kRedrawClip, 708, 0, 0, 0, 0.0f, 37.77246f},
        // USAS12: its own ranges.
        {"USAS12 draw at the switch", usas12Index, &usas12DrawClip, 900, 1, 1, 1, 0.0f, 0.0f},
        {"USAS12 draw 50 ms after", usas12Index, &usas12DrawClip, 950, 1, 1, 1, 0.0f, 45.0f},
        {"USAS12 draw single stays", usas12Index, &usas12DrawClip, 1000, 0, 0, 0, 0.0f, 0.0f},
        {"USAS12 holster 50 ms before", usas12Index, &usas12HolsterClip, 250, 1, 1, 1, 0.0f, 45.0f},
        {"USAS12 select to single, start", usas12Index, &usas12SelectSingle, 91, 1, 1, 0, 0.0f, 90.0f},
        {"USAS12 select to single, end", usas12Index, &usas12SelectSingle, 175, 0, 1, 0, 0.0f, 0.0f},
    };
    for (const LeverCase& c : cases)
        EXPECT_NEAR(stateFor(c).selectorOffsetDegrees(c.setting), c.expected, 1e-3f) << c.what;
}

}  // namespace
}  // namespace trevik
