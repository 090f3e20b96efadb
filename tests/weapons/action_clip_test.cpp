/*
 * Checks the action clip records and the functions that play them. Some tests compare the tables
 * with hand-typed values and hold the full list to shared rules. Others follow the playing path:
 * clipPositionAt turns a start time, speed and clock into a position in the clip, and that
 * position decides whether the clip has ended, which animation time to pose and which events
 * collectDueEvents hands out. The last test covers the volume of an event's sound. The tests share
 * no mutable state, so they can run in any order.
 */
#include "weapons/action_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "weapons/action_clips.h"
#include "common/weapon_index.h"

namespace trevik {
namespace {

using Kind = ClipEventKind;

// ---------------------------------------------------------------------------------------------
// The tables.

struct ClipRow {
    // Points at the clip object itself, not a copy, because clipName identifies a clip by its
    // address.
    const ActionClip* clip;
    std::string_view name;
    std::string_view animation;
    std::uint32_t durationMs;
    bool reversed;
    // The size of this list is also the expected eventCount, so a clip without events needs an
    // empty list here.
    std::vector<ClipEvent> events;
};

TEST(ActionClips, RowsMatchTheirTables) {
    // Rows typed from the tables independently of the header: the longest clip, every kind, time
    // 0, silent events, reversed clips and clips without events.
    const ClipRow rows[] = {
        {&drawClip, "drawClip", "deploy1", 1834, false,
         {{709, Kind::Cycle, "CarbineBarrel_OutIn.wav"}, {1667, Kind::Switch, "CarbineSelector_Click.wav"}}},
        {&emptyClip1, "emptyClip1", "reload1_clip1", 2459, false,
         {{250, Kind::ClipOut, "CarbineClip_Out.wav"},
          {625, Kind::MagazineSwap, ""},
          {1000, Kind::ClipIn, "CarbineClip_In.wav"},
          {1667, Kind::BarrelIn, "CarbineBarrel_In.wav"}}},
        {&p90SelectMode, "p90SelectMode", "idle0", 225, false, {{112, Kind::SelectFire, "P90Switch_Off.wav"}}},
        {&m240EmptyClip, "m240EmptyClip", "reload1_clip0", 7459, false,
         {{209, Kind::LatchOpen, "FNM240AmmoLatchOpen.wav"},
          {2625, Kind::Cycle, "CarbineSpec_CockHandle.wav"},
          {5209, Kind::ClipIn, "FNM240ChainAttach.wav"},
          {6625, Kind::BarrelIn, "FNM240AmmoLatchClose.wav"}}},
        {&berettaRedrawClip, "berettaRedrawClip", "stow0", 959, true, {{417, Kind::Switch, "B92Switch_Off.wav"}}},
        {&p14EmptyHolsterClip, "p14EmptyHolsterClip", "stow1", 959, false,
         {{292, Kind::BarrelIn, "ParaOrdBarrel_In.wav"}, {500, Kind::Switch, "ParaOrdSwitch_On.wav"}}},
        {&mp5kEmptyClip, "mp5kEmptyClip", "reload1_clip0", 3959, false,
         {{375, Kind::BarrelIn, "MP5KBarrel_In.wav"},
          {1209, Kind::ClipOut, "MP5KClip_Out.wav"},
          {1459, Kind::MagazineSwap, ""},
          {2292, Kind::ClipIn, "MP5KClip_In.wav"},
          {3042, Kind::Cycle, "MP5KBarrel_Out.wav"}}},
        {&ump45HolsterClip, "ump45HolsterClip", "stow0", 1084, false, {{0, Kind::Switch, "UMP45Switch_On.wav"}}},
        {&lawSpentDrawClip, "lawSpentDrawClip", "stow1", 459, true, {}},
        {&lawReloadClip, "lawReloadClip", "reload_law", 2834, false,
         {{1084, Kind::Switch, "LawPin_Open.wav"}, {2001, Kind::Cycle, "LawBarrel_Out.wav"}}},
        {&hk69ReloadClip, "hk69ReloadClip", "reload0_clip0", 6042, false,
         {{0, Kind::MagazineSwap, ""},
          {1209, Kind::Cycle, "LS6Barrel_Out.wav"},
          {2125, Kind::ClipOut, "LS6Clip_Out.wav"},
          {3542, Kind::ClipIn, "LS6Clip_In.wav"},
          {5042, Kind::BarrelIn, "LS6Barrel_In.wav"}}},
        {&aw50EmptyClip, "aw50EmptyClip", "reload1_clip0", 4166, false,
         {{466, Kind::Switch, "PSG1Switch_On.wav"},
          {1100, Kind::Cycle, "PSG1Barrel_Out.wav"},
          {1366, Kind::EjectCasing, ""},
          {1833, Kind::ClipOut, "PSG1Clip_Out.wav"},
          {2100, Kind::MagazineSwap, ""},
          {2400, Kind::ClipIn, "PSG1Clip_In.wav"},
          {2900, Kind::BarrelIn, "PSG1Barrel_In.wav"},
          {3633, Kind::Switch, "PSG1Switch_Off.wav"}}},
        {&aw50LastFireClip, "aw50LastFireClip", "fire_last", 467, false, {}},
        {&usas12SelectAuto, "usas12SelectAuto", "selectfire1", 367, false,
         {{133, Kind::SelectFire, "USAS12Switch_Semi.wav"}}},
        {&r870ReloadLoopClip, "r870ReloadLoopClip", "r10", 1583, false, {{917, Kind::ClipIn, "BM1Clip_In.wav"}}},
        {&r870EmptyFinishClip, "r870EmptyFinishClip", "reload2", 1417, false,
         {{750, Kind::Cycle, "R870Pump.wav"}, {833, Kind::EjectCasing, ""}}},
        {&fragThrowClip, "fragThrowClip", "firehigh", 417, false, {{42, Kind::Cycle, "flashgrenade_spoon.wav"}}},
        {&knifeSecondaryVisualClip, "knifeSecondaryVisualClip", "secondary", 459, false,
         {{167, Kind::Cycle, "KnifeSwipe02.wav"}}},
    };
    for (const ClipRow& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(clipName(*row.clip), row.name);
        EXPECT_EQ(row.clip->animation, row.animation);
        EXPECT_EQ(row.clip->durationMs, row.durationMs);
        EXPECT_EQ(row.clip->reversed, row.reversed);
        // An assertion rather than an expectation: the loop below indexes the clip's events by the
        // row's size, so with differing counts it would compare unused slots or read past the
        // array. A mismatch ends the test, and later rows are not checked.
        ASSERT_EQ(row.clip->eventCount, row.events.size());
        for (std::size_t i = 0; i < row.events.size(); ++i) {
            EXPECT_EQ(row.clip->events[i].timeMs, row.events[i].timeMs) << "event " << i;
            EXPECT_EQ(row.clip->events[i].kind, row.events[i].kind) << "event " << i;
            EXPECT_EQ(row.clip->events[i].sound, row.events[i].sound) << "event " << i;
        }
    }
}

TEST(ActionClips, ListHoldsEveryClipOnceInWeaponOrder) {
    // Clips per weapon, indexed by weapon; the entries add up to the 115 checked below. If
    // weaponCount grows, the missing entry is zero, so the test fails as soon as the new weapon
    // has clips.
    const std::size_t perWeapon[weaponCount] = {9, 7, 6, 7, 7, 7, 7, 7, 7, 6, 3, 7, 5, 5, 7, 9, 4, 5};
    std::size_t counted[weaponCount] = {};
    std::set<const ActionClip*> clips;
    std::set<std::string_view> names;
    WeaponIndex previous = 0;
    for (const NamedClip& named : actionClips) {
        // Must stop the test before the weapon is used as an index into counted below.
        ASSERT_LT(named.weapon, weaponCount);
        // Equal neighbours are allowed and a step back is not, which keeps the clips of one weapon
        // together in a single run.
        EXPECT_GE(named.weapon, previous) << named.name;
        previous = named.weapon;
        ++counted[named.weapon];
        // insert reports false in second for a value already in the set. Pointers and names are
        // checked separately, so one clip listed under two names fails here, and two clips sharing
        // a name fail on the next check.
        EXPECT_TRUE(clips.insert(named.clip).second) << named.name;
        EXPECT_TRUE(names.insert(named.name).second) << named.name;
    }
    EXPECT_EQ(actionClips.size(), 115u);
    // The total alone would miss a clip assigned to the neighbouring weapon: the sum stays 115
    // while two of these counts change.
    for (WeaponIndex weapon = 0; weapon < weaponCount; ++weapon)
        EXPECT_EQ(counted[weapon], perWeapon[weapon]) << weapon;
    // First and last of each end, so the order inside a weapon is the tables' order too.
    EXPECT_EQ(actionClips.front().clip, &drawClip);
    // The first weapon has 9 clips at indexes 0 to 8, so index 9 is where the second weapon
    // starts. Adding a clip to the first weapon moves this index.
    EXPECT_EQ(actionClips[9].clip, &akDrawClip);
    EXPECT_EQ(actionClips.back().clip, &knifeSecondaryVisualClip);

    // The copy has the same contents but another address, so a lookup by address finds no name and
    // gives an empty one.
    ActionClip copy = drawClip;
    EXPECT_EQ(clipName(copy), "") << "a copy is not the clip";
}

TEST(ActionClips, EveryClipKeepsTheRecordRules) {
    std::set<std::string_view> reversed;
    for (const NamedClip& named : actionClips) {
        SCOPED_TRACE(std::string(named.name));
        const ActionClip& clip = *named.clip;
        EXPECT_FALSE(clip.animation.empty());
        EXPECT_GT(clip.durationMs, 0u);
        // Both loops below rely on this bound: a larger count would make the first one read beyond
        // the event slots.
        ASSERT_LE(clip.eventCount, maxClipEvents);
        for (std::uint32_t i = 0; i < clip.eventCount; ++i) {
            const ClipEvent& event = clip.events[i];
            if (i > 0) {
                // Strictly later, so no two events of a clip share a time. The order lets a single
                // index mark how far collection has got, and unique times let timesOf identify
                // events by time alone.
                EXPECT_GT(event.timeMs, clip.events[i - 1].timeMs) << "event " << i;
            }
            // clipPositionAt stops at the duration, so a later event could not come due through
            // it. An event exactly at the duration still can.
            EXPECT_LE(event.timeMs, clip.durationMs);
            // Kinds are numbered from 0, so this allows nine values. The unsigned cast makes a
            // negative value fail too.
            EXPECT_LE(static_cast<std::uint32_t>(event.kind), 8u);
            // Magazine swaps and casing requests are the only silent events, and never sound.
            const bool silentKind = event.kind == Kind::MagazineSwap || event.kind == Kind::EjectCasing;
            // Comparing the two flags checks both directions: a silent kind with a sound fails,
            // and so does any other kind without one.
            EXPECT_EQ(event.sound.empty(), silentKind) << "event " << i;
            if (!event.sound.empty()) {
                EXPECT_TRUE(event.sound.ends_with(".wav")) << event.sound;
            }
        }
        // Slots past eventCount must keep their default values, which exposes an event that was
        // entered without raising the count. ClipOut is the default kind as well as a real one, so
        // the kind alone does not mark a slot as unused.
        for (std::uint32_t i = clip.eventCount; i < maxClipEvents; ++i) {
            EXPECT_EQ(clip.events[i].timeMs, 0u);
            EXPECT_EQ(clip.events[i].kind, Kind::ClipOut);
            EXPECT_TRUE(clip.events[i].sound.empty());
        }
        if (clip.reversed) reversed.insert(named.name);
    }
    EXPECT_EQ(reversed, (std::set<std::string_view>{"berettaRedrawClip", "desertEagleRedrawClip", "lawSpentDrawClip"}));
    EXPECT_EQ(selectorClickSound, "CarbineSelector_Click.wav");
    EXPECT_EQ(cycleHandleSound, "CarbineBarrel_OutIn.wav");
}

// ---------------------------------------------------------------------------------------------
// Clip time.

TEST(ClipTime, PositionFromStartAndSpeed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Well above zero, so that start - 1 is a valid earlier time and does not wrap around.
    const std::uint64_t start = 10'000;
    struct Case {
        const ActionClip* clip;
        std::uint64_t now;
        // Clip milliseconds per clock millisecond: 3000 ms at 1.5 gives 4500. Zero, negative and
        // NaN speeds leave the kept position as it is.
        double speed;
        // The position already reached, and the floor for the result: 500 ms elapsed with 700 kept
        // stays at 700.
        std::int32_t kept;
        // Signed 32 bits, while the elapsed time is 64 bits wide. The case with the largest clock
        // value therefore needs the limit to the duration applied before the result is narrowed.
        std::int32_t expected;
    } const cases[] = {
        {&drawClip, start, 1.0, 0, 0},
        {&drawClip, start + 709, 1.0, 0, 709},
        {&drawClip, start - 1, 1.0, 0, 0},            // before the start: nothing moves
        {&drawClip, start - 1, 1.0, 300, 300},
        {&drawClip, start + 500, 1.0, 700, 700},      // never decreases
        {&drawClip, start + 5000, 1.0, 0, 1834},      // limited to the duration
        {&drawClip, std::numeric_limits<std::uint64_t>::max(), 1.0, 0, 1834},
        {&spas15RedrawClip, start + 1413, 1.65, 0, 2331},  // 2331.45, truncated
        {&spas15RedrawClip, start + 1414, 1.65, 0, 2333},  // 2333.1, limited
        {&r870RedrawClip, start + 705, 0.65, 0, 458},      // 458.25
        {&r870RedrawClip, start + 707, 0.65, 0, 459},
        // A reload speed stored as a float keeps its float value: 0.5621f x 1000 = 562.09...
        {&usas12TacticalClip, start + 1000, static_cast<double>(0.5621f), 0, 562},
        {&m240EmptyClip, start + 3000, 1.5, 0, 4500},
        {&drawClip, start + 500, 0.0, 0, 0},
        {&drawClip, start + 500, -1.0, 200, 200},
        {&drawClip, start + 500, nan, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << clipName(*c.clip) << " at +" << (c.now - start) << " speed " << c.speed);
        EXPECT_EQ(clipPositionAt(*c.clip, start, c.speed, c.now, c.kept), c.expected);
    }
}

TEST(ClipTime, EndAndPoseTime) {
    EXPECT_FALSE(clipEnded(drawClip, 1833));
    EXPECT_TRUE(clipEnded(drawClip, 1834));
    // Guards the signed comparison: -1 converted to unsigned would be larger than any duration and
    // look like an ended clip.
    EXPECT_FALSE(clipEnded(drawClip, -1));

    struct Case {
        const ActionClip* clip;
        // The position is first brought into 0 to the duration, then a reversed clip subtracts it
        // from the duration. For berettaRedrawClip, 417 gives 959 - 417 = 542, while -5 counts as
        // 0 and gives 959.
        std::int32_t position;
        std::uint32_t expected;
    } const cases[] = {
        {&drawClip, 0, 0},
        {&drawClip, 709, 709},
        {&drawClip, 1834, 1834},
        {&berettaRedrawClip, 0, 959},  // a reversed clip starts at its animation's last frame
        {&berettaRedrawClip, 417, 542},
        {&berettaRedrawClip, 959, 0},
        {&lawSpentDrawClip, 0, 459},
        {&berettaRedrawClip, -5, 959},
        {&berettaRedrawClip, 2000, 0},
        {&drawClip, 9999, 1834},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clipPoseTimeMs(*c.clip, c.position), c.expected) << clipName(*c.clip) << " at " << c.position;
}

// ---------------------------------------------------------------------------------------------
// Event collection.

std::vector<std::uint32_t> timesOf(const DueEvents& due) {
    // Event times are unique within a clip, so the times alone show which events were collected
    // and in what order.
    std::vector<std::uint32_t> times;
    for (const ClipEvent& event : due.events) times.push_back(event.timeMs);
    return times;
}

TEST(ClipEvents, CollectsEveryDueEventOnceInOrder) {
    struct Case {
        const ActionClip* clip;
        // Index of the first event not yet handed out. The caller passes back the nextEvent of the
        // previous call: aw50EmptyClip at 2100 yields five events and returns 5, and resuming from
        // 5 at 4166 yields the remaining three and returns 8.
        std::uint32_t next;
        std::int32_t position;
        std::vector<std::uint32_t> times;
        std::uint32_t expectedNext;
        // Set when a SelectFire event is among those collected by this call: false for
        // selectSingleShot at 166, true at 167 when its event comes due.
        bool selectFire;
    } const cases[] = {
        {&hk69ReloadClip, 0, 0, {0}, 1, false},                        // time 0 fires at once
        {&ump45HolsterClip, 0, 0, {0}, 1, false},
        {&aw50EmptyClip, 0, 2099, {466, 1100, 1366, 1833}, 4, false},  // one long frame
        {&aw50EmptyClip, 0, 2100, {466, 1100, 1366, 1833, 2100}, 5, false},
        {&aw50EmptyClip, 5, 2399, {}, 5, false},
        {&aw50EmptyClip, 5, 4166, {2400, 2900, 3633}, 8, false},
        {&aw50EmptyClip, 8, 4166, {}, 8, false},
        {&aw50EmptyClip, 12, 4166, {}, 8, false},                      // a stale index yields nothing
        {&drawClip, 0, -1, {}, 0, false},
        {&knifeDrawClip, 0, 584, {}, 0, false},                        // only takes time
        {&selectSingleShot, 0, 166, {}, 0, false},
        {&selectSingleShot, 0, 167, {167}, 1, true},
        {&p90SelectMode, 0, 225, {112}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << clipName(*c.clip) << " from " << c.next << " at " << c.position);
        // Five loaded against a target of 31, with five in reserve, leaves room for a shell to
        // move. Unchanged counts after a due ClipIn, as in aw50EmptyClip from index 5 to 4166,
        // thus show that this weapon does not load by the shell.
        ShellCounts shells{5, 5};
        const DueEvents due = collectDueEvents(*c.clip, m4a1Index, c.next, c.position, 31, shells);
        EXPECT_EQ(timesOf(due), c.times);
        EXPECT_EQ(due.nextEvent, c.expectedNext);
        EXPECT_EQ(due.selectFire, c.selectFire);
        EXPECT_EQ(shells.loaded, 5);
        EXPECT_EQ(shells.reserve, 5);
    }
}

TEST(ClipEvents, ShotgunShellGoesInAtItsClipInEvent) {
    struct Case {
        const ActionClip* clip;
        WeaponIndex weapon;
        std::int32_t position;
        ShellCounts before;
        // The loaded count at which the reload stops. A shell moves while loaded is below it and
        // the reserve is not empty, so {3, 10} with target 7 becomes {4, 9}. Zero means no reload
        // is running, and nothing moves.
        std::int32_t target;
        ShellCounts after;
    } const cases[] = {
        {&r870ReloadLoopClip, m870Index, 917, {3, 10}, 7, {4, 9}},
        {&r870ReloadLoopClip, m870Index, 916, {3, 10}, 7, {3, 10}},
        {&r870ReloadStartClip, m870Index, 2042, {0, 1}, 6, {1, 0}},
        {&r870ReloadLoopClip, m870Index, 917, {7, 10}, 7, {7, 10}},  // already at the target
        {&r870ReloadLoopClip, m870Index, 917, {3, 0}, 7, {3, 0}},    // nothing left to load
        {&r870ReloadLoopClip, m870Index, 917, {3, 10}, 0, {3, 10}},  // not a reload
        {&tacticalClip0, m4a1Index, 1917, {3, 10}, 31, {3, 10}},     // magazines count in at the end
        {&spas15TacticalClip, spas15Index, 3292, {3, 10}, 7, {3, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << clipName(*c.clip) << " at " << c.position);
        // A copy, because collectDueEvents changes the counts in place and the table is const.
        ShellCounts shells = c.before;
        const DueEvents due = collectDueEvents(*c.clip, c.weapon, 0, c.position, c.target, shells);
        EXPECT_EQ(shells.loaded, c.after.loaded);
        EXPECT_EQ(shells.reserve, c.after.reserve);
        // The sound plays whether or not a shell went in.
        std::size_t dueCount = 0;
        // Counts the due events directly from the clip, with the event's own millisecond included.
        // The cast is sound because the positions in this table are not negative.
        for (const ClipEvent& event : c.clip->usedEvents())
            dueCount += event.timeMs <= static_cast<std::uint32_t>(c.position) ? 1 : 0;
        EXPECT_EQ(due.events.size(), dueCount);
    }
}

// ---------------------------------------------------------------------------------------------
// Event volume.

TEST(ClipEvents, VolumeOfAnEventSound) {
    // The two base volumes differ so that a result shows which one was used: Switch and SelectFire
    // take the selector volume, the other kinds tested take the reload volume.
    const float selector = 0.36f;
    const float reload = 0.28f;
    struct Case {
        Kind kind;
        WeaponIndex weapon;
        // Full volume is 64, so 32 halves the result, 48 gives three quarters, and 200 counts as
        // 64.
        std::uint8_t game;
        // Game share times weapon factor times base volume. Switch is raised by 3.25 on
        // spas15Index, usas12Index and m870Index, and by 2.45 on aw50Index and psg1Index. The
        // product is not capped: 3.25 x 0.36 = 1.17.
        float expected;
    } const cases[] = {
        {Kind::Switch, spas15Index, 32, 0.5f * 3.25f * 0.36f},  // 0.585
        {Kind::Switch, usas12Index, 64, 3.25f * 0.36f},          // above 1, passed on unchanged
        {Kind::Switch, m870Index, 64, 3.25f * 0.36f},
        {Kind::SelectFire, usas12Index, 64, 3.25f * 0.36f},
        {Kind::SelectFire, spas15Index, 64, 0.36f},              // only the USAS12's selector is lifted
        {Kind::Switch, aw50Index, 64, 2.45f * 0.36f},
        {Kind::Switch, psg1Index, 64, 2.45f * 0.36f},
        {Kind::SelectFire, aw50Index, 64, 0.36f},
        {Kind::Switch, m4a1Index, 64, 0.36f},
        {Kind::SelectFire, m4a1Index, 200, 0.36f},               // the game's byte counts up to 64
        {Kind::Switch, m4a1Index, 0, 0.0f},
        {Kind::Cycle, spas15Index, 16, 0.25f * 0.28f},           // every other kind: reload volume
        {Kind::ClipIn, usas12Index, 64, 0.28f},
        {Kind::BarrelIn, aw50Index, 64, 0.28f},
        {Kind::LatchOpen, m240gIndex, 48, 0.75f * 0.28f},
    };
    // Float products may differ in the last digits, hence the tolerance. The game byte is printed
    // as int because a stream would show a std::uint8_t as a character.
    for (const Case& c : cases)
        EXPECT_NEAR(clipEventVolume(c.kind, c.weapon, c.game, selector, reload), c.expected, 1e-6f)
            << "kind " << static_cast<int>(c.kind) << " weapon " << c.weapon << " game " << int(c.game);
    // Repeats the first case with the result written as a plain number, so that one check does not
    // rest on the factors spelled out in the table.
    EXPECT_NEAR(clipEventVolume(Kind::Switch, spas15Index, 32, 0.36f, 0.28f), 0.585f, 1e-6f);
}

}  // namespace
}  // namespace trevik
