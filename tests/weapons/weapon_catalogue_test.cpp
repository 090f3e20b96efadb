/*
 * Holds the per-weapon tables to literal values and to one another, then checks how the held
 * weapon's slot record is found in the game's memory. The weapon index is the common key: one
 * number picks a weapon's row in the path, sound, placement, clip and timing tables, so the tests
 * loop over it and compare rows across tables. Clips are compared by address, and ownerOf finds
 * their weapon through actionClips. The slot tests write character records into simulated memory
 * with mapPed and equip, then expect currentWeaponSlot to return a record's address, or 0 when no
 * supported weapon can be read.
 */
#include "weapons/weapon_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "audio/sound_bank.h"
#include "game/game_interface.h"
#include "sim/platform/sim_memory.h"
#include "weapons/action_clips.h"

namespace trevik {
namespace {

// ---------------------------------------------------------------------------------------------
// Identity, assets and cartridges.

TEST(WeaponCatalogue, GameTypesMapToTheirIndex) {
    // The position in this list is the expected index, so its order matters and the numbers need
    // not rise: type 31 must give 0, type 30 must give 1 and type 4 must give 17.
    const std::int32_t types[weaponCount] = {31, 30, 32, 38, 22, 23, 24, 28, 29, 36, 35, 34, 33, 26, 27, 25, 16, 4};
    for (WeaponIndex index = 0; index < weaponCount; ++index)
        EXPECT_EQ(weaponIndexForType(types[index]), index) << "type " << types[index];
    // Fist, melee weapons, the unsupported guns and values no weapon has.
    for (const std::int32_t type : {0, 1, 5, 9, 15, 17, 18, 21, 37, 39, 40, 46, -1, 1000,
                                    std::numeric_limits<std::int32_t>::min()})
        EXPECT_EQ(weaponIndexForType(type), unsupportedWeapon) << "type " << type;
}

// Checks sample rows against literals, then one naming rule over the whole index range. Empty
// sound names stand for no sound, as in the grenade and knife rows, and weapons may share a file:
// the M240G expects the M4A1's dry-fire sound.
TEST(WeaponCatalogue, RowsMatchTheirTables) {
    struct Row {
        WeaponIndex index;
        std::string_view key;
        std::string_view model;
        std::int32_t magazine;
        bool chamber;
        std::string_view shot;
        std::string_view dryFire;
    } const rows[] = {
        {0, "M4A1", "weapons/M4A1/V_M4CARBINE.ABC", 30, true, "CarbineFire_Shot.wav", "CarbineFire_Dry.wav"},
        {3, "M240G", "weapons/M240G/V_M240G.ABC", 100, false, "FNM240GFire_Shot.wav", "CarbineFire_Dry.wav"},
        {5, "P14", "weapons/P14/V_PARAORDNANCE.ABC", 14, true, "PistolShot_Silencer.wav", "ParaOrdFire_Dry.wav"},
        {9, "LAW", "weapons/LAW/V_LAW.ABC", 1, false, "LAWFire_Shot.wav", "LAWFire_Dry.wav"},
        {10, "HK69", "weapons/HK69/V_69A1.ABC", 1, false, "LS6Fire_Shot.wav", "MachFire_Dry.wav"},
        {11, "AW50", "weapons/AW50/V_AWM.ABC", 5, true, "AWMFire_Shot.wav", "PSG1Fire_Dry.wav"},
        {15, "M870", "weapons/M870/V_REMINGTON870.ABC", 6, true, "R870Fire_Shot.wav", "ShotgunFire_Dry01.wav"},
        {16, "Grenade", "weapons/Grenade/V_FRAG.ABC", 1, false, "", ""},
        {17, "Knife", "weapons/Knife/V_KNIFE.ABC", 0, false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key));
        EXPECT_EQ(weaponKeys[row.index], row.key);
        EXPECT_EQ(viewmodelPaths[row.index], row.model);
        EXPECT_EQ(magazineCapacity[row.index], row.magazine);
        EXPECT_EQ(chambersExtraCartridge[row.index], row.chamber);
        EXPECT_EQ(shotSounds[row.index], row.shot);
        EXPECT_EQ(dryFireSounds[row.index], row.dryFire);
    }
    // Every model lies in its weapon's folder, and its texture beside it under the same stem.
    for (WeaponIndex index = 0; index < weaponCount; ++index) {
        const std::string folder = "weapons/" + std::string(weaponKeys[index]) + "/";
        const std::string model(viewmodelPaths[index]);
        EXPECT_EQ(model.rfind(folder, 0), 0u) << model;
        // Stops the test on failure because the next line cuts four characters, which fits a name
        // ending in .ABC and would wrap round on one shorter than that. V_M4CARBINE.ABC becomes
        // V_M4CARBINE.DTX in the same folder.
        ASSERT_TRUE(model.ends_with(".ABC")) << model;
        EXPECT_EQ(weaponTexturePaths[index], model.substr(0, model.size() - 4) + ".DTX");
    }
    EXPECT_EQ(handsTexturePath, "weapons/shared/VA_TYPEB0.DTX");
}

TEST(WeaponCatalogue, ViewmodelPlacementRows) {
    struct Row {
        WeaponIndex index;
        ViewmodelPlacement placement;
    } const rows[] = {
        {0, {0.13f, -0.17f, 0.14f, -8, 0.95f, -0.15f}},
        {2, {1.15f, 1.14f, -2.85f, -11, 0.8f, 1}},
        {3, {0.08f, 0.5f, 1.05f, -9, 1.65f, 1.65f}},
        {6, {3.7f, -1.12f, -4, -8, -8, -10}},
        {12, {-3.75f, -0.65f, -0.15f, -8, 7, 2}},
        {17, {-1.25f, 2.1f, 0, -8, 11, 6}},
    };
    for (const Row& row : rows) {
        // Exact equality works for these floats because both sides are stored constants and
        // nothing is calculated; a tolerance would let a small slip in the table through.
        const ViewmodelPlacement& actual = viewmodelPlacement[row.index];
        EXPECT_EQ(actual.offsetRight, row.placement.offsetRight) << row.index;
        EXPECT_EQ(actual.offsetUp, row.placement.offsetUp) << row.index;
        EXPECT_EQ(actual.offsetForward, row.placement.offsetForward) << row.index;
        EXPECT_EQ(actual.fovDelta, row.placement.fovDelta) << row.index;
        EXPECT_EQ(actual.yawDelta, row.placement.yawDelta) << row.index;
        EXPECT_EQ(actual.pitchDelta, row.placement.pitchDelta) << row.index;
    }
}

TEST(WeaponCatalogue, EverySoundNamedIsInTheSoundBank) {
    // Sounds are played by their exact file name; one the bank does not hold would simply stay silent.
    const std::set<std::string_view> bank(soundNames.begin(), soundNames.end());
    // Starts with the two sounds that have constants of their own, then gathers those of the
    // weapon rows and clip events. The set keeps a shared sound once, and empty names are left out
    // because they ask for no sound.
    std::set<std::string_view> named{selectorClickSound, cycleHandleSound};
    for (WeaponIndex index = 0; index < weaponCount; ++index)
        for (const std::string_view sound : {shotSounds[index], dryFireSounds[index]})
            if (!sound.empty()) named.insert(sound);
    for (const NamedClip& clip : actionClips)
        for (const ClipEvent& event : clip.clip->usedEvents())
            if (!event.sound.empty()) named.insert(event.sound);
    for (const std::string_view sound : named) EXPECT_TRUE(bank.contains(sound)) << sound;
}

// ---------------------------------------------------------------------------------------------
// Clip roles and timing lists.

WeaponIndex ownerOf(const ActionClip* clip) {
    // Matches by address, not by name or content. A clip absent from actionClips comes back as
    // unsupportedWeapon, so the ownership checks below also catch a clip that was never entered in
    // that table.
    for (const NamedClip& named : actionClips)
        if (named.clip == clip) return named.weapon;
    return unsupportedWeapon;
}

TEST(WeaponCatalogue, ClipRolesBelongToTheirWeapon) {
    const std::set<WeaponIndex> withEmptyVariants{m9Index, p14Index, desertEagleIndex, lawIndex};
    const std::set<WeaponIndex> withSelector{0, 1, 2, 3, 7, 8, 14};
    for (WeaponIndex index = 0; index < weaponCount; ++index) {
        SCOPED_TRACE(index);
        const WeaponClips& clips = weaponClips[index];
        EXPECT_EQ(holsterClips[index], clips.holster);
        for (const ActionClip* clip : {clips.draw, clips.redraw, clips.emptyDraw, clips.holster, clips.emptyHolster,
                                       clips.tacticalReload, clips.emptyReload, clips.selectSingle,
                                       clips.selectAutomatic}) {
            // A null role means the weapon has no such clip. Which roles may be null is settled by
            // the checks after this loop.
            if (clip != nullptr) {
                EXPECT_EQ(ownerOf(clip), index) << clipName(*clip);
            }
        }
        EXPECT_NE(clips.draw, nullptr);
        EXPECT_NE(clips.redraw, nullptr);
        // Comparing presence with membership works both ways: a missing clip fails for the four
        // weapons in the set, and an extra one fails for the others.
        EXPECT_EQ(clips.emptyDraw != nullptr, withEmptyVariants.contains(index));
        EXPECT_EQ(clips.emptyHolster != nullptr, withEmptyVariants.contains(index));
        EXPECT_EQ(hasFireSelector[index], withSelector.contains(index));
        EXPECT_EQ(clips.selectSingle != nullptr, hasFireSelector[index]);
        EXPECT_EQ(clips.selectAutomatic != nullptr, hasFireSelector[index]);
        // Relies on the grenade and the knife being the last two indices, 16 and 17. Every index
        // below them, the LAW's included, needs a tactical reload clip.
        EXPECT_EQ(clips.tacticalReload != nullptr, index < grenadeIndex);
        const double speed = index == spas15Index ? 1.65 : index == m870Index ? 0.65 : 1.0;
        EXPECT_EQ(clips.redrawSpeed, speed);
    }
    // Weapons that always play their full draw.
    for (const WeaponIndex index : {lawIndex, hk69Index, grenadeIndex, knifeIndex})
        EXPECT_EQ(weaponClips[index].redraw, weaponClips[index].draw) << index;
    EXPECT_EQ(weaponClips[m4a1Index].tacticalReload, &tacticalClip0);
    EXPECT_EQ(weaponClips[m4a1Index].emptyReload, &emptyClip0);
    EXPECT_EQ(weaponClips[lawIndex].emptyDraw, &lawSpentDrawClip);
    EXPECT_EQ(weaponClips[p90Index].selectSingle, &p90SelectMode);
    EXPECT_EQ(weaponClips[p90Index].selectAutomatic, &p90SelectMode);
    EXPECT_EQ(weaponClips[m870Index].tacticalReload, &r870ReloadStartClip);

    // The null row guards a trap: the M4A1 has no empty draw or empty holster, so those roles are
    // null, and comparing a null clip with them would match. A clip also counts for its own weapon
    // alone, hence the M4A1's draw is refused for the AK47.
    struct Case {
        WeaponIndex weapon;
        const ActionClip* clip;
        bool draw;
        bool holster;
    } const cases[] = {
        {m4a1Index, &drawClip, true, false},
        {m4a1Index, &redrawClip, true, false},
        {m4a1Index, &holsterClip, false, true},
        {m4a1Index, &tacticalClip0, false, false},
        {ak47Index, &drawClip, false, false},  // another weapon's draw
        {m9Index, &berettaEmptyDrawClip, true, false},
        {m9Index, &berettaEmptyHolsterClip, false, true},
        {lawIndex, &lawSpentDrawClip, true, false},
        {lawIndex, &lawSpentHolsterClip, false, true},
        {lawIndex, &lawArmClip, false, false},
        {grenadeIndex, &fragThrowClip, false, false},
        {unsupportedWeapon, &drawClip, false, false},
        {m4a1Index, nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDrawClip(c.weapon, c.clip), c.draw) << c.weapon;
        EXPECT_EQ(isHolsterClip(c.weapon, c.clip), c.holster) << c.weapon;
    }
}

TEST(WeaponCatalogue, TimingListsCoverEveryComparedClipOnce) {
    const std::size_t sizes[weaponCount] = {9, 7, 5, 7, 6, 7, 6, 7, 7, 4, 3, 7, 5, 5, 7, 9, 4, 5};
    // Lives outside the loop so that a clip fails when it appears twice in one list or in the
    // lists of two weapons. The lengths map is made anew for each weapon, since different models
    // may use one animation name for different lengths.
    std::set<const ActionClip*> listed;
    for (WeaponIndex index = 0; index < weaponCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(clipTimingList[index].size(), sizes[index]);
        std::map<std::string_view, std::uint32_t> lengths;
        for (const ActionClip* clip : clipTimingList[index]) {
            EXPECT_EQ(ownerOf(clip), index) << clipName(*clip);
            EXPECT_TRUE(listed.insert(clip).second) << clipName(*clip);
            // Two clips of one model that name the same animation must agree on its length, or no
            // model could pass the check.
            const auto [known, inserted] = lengths.emplace(clip->animation, clip->durationMs);
            // On a repeated name emplace leaves the first entry alone and returns it, so the
            // length stored first is compared with this clip's.
            if (!inserted) {
                EXPECT_EQ(known->second, clip->durationMs) << clip->animation;
            }
        }
    }
    EXPECT_EQ(clipTimingList[m4a1Index].front(), &tacticalClip0);
    EXPECT_EQ(clipTimingList[m4a1Index].back(), &holsterClip);
    EXPECT_EQ(clipTimingList[m870Index][3], &r870FireClip);

    // Collects what no list holds and compares it with an exact set. A new entry in actionClips
    // therefore has to join a timing list or be named here, or the test fails.
    std::set<std::string_view> unlisted;
    for (const NamedClip& named : actionClips)
        if (!listed.contains(named.clip)) unlisted.insert(named.name);
    EXPECT_EQ(unlisted, (std::set<std::string_view>{"p90SelectMode", "berettaRedrawClip", "desertEagleRedrawClip",
                                                    "lawSpentDrawClip", "lawReloadClip"}));
}

// ---------------------------------------------------------------------------------------------
// The weapon the character holds, on the simulated game's memory.

constexpr HostAddress pedBase = 0x01000000;

// Slot records lie one after another inside the character. For a character at 0x02000A00, slot 3
// comes out at 0x02000FF4, which the last test depends on.
HostAddress slotRecord(HostAddress ped, std::uint32_t slot) { return ped + pedWeaponSlots + slot * weaponSlotSize; }

// Maps a single 4096-byte page, which has to reach the current-slot byte and the last slot record.
// Mapping the same address again is how the tests change its protection.
void mapPed(HostAddress ped, DWORD protect = PAGE_READWRITE) {
    sim::mapRegion(ped, 0x1000, MEM_COMMIT, protect);
}

// The slot byte is written whatever its value, but the type just for a slot that exists: 13 or
// 0xFF would put it beyond the last record.
void equip(HostAddress ped, std::uint8_t slot, std::int32_t type) {
    sim::poke<std::uint8_t>(ped + pedCurrentSlot, slot);
    if (slot < pedWeaponSlotCount) sim::poke<std::int32_t>(slotRecord(ped, slot) + slotWeaponType, type);
}

// Memory is kept from case to case, so slot 0 still holds type 31 when slot 13 becomes current.
// The answer must come from the current slot and not from a search for a usable weapon.
TEST(CurrentWeaponSlot, ReturnsTheCurrentSlotOfASupportedWeapon) {
    mapPed(pedBase);
    struct Case {
        std::uint8_t slot;
        std::int32_t type;
        bool found;
    } const cases[] = {
        {0, 31, true}, {3, 16, true}, {5, 4, true}, {12, 25, true},   // the last slot
        {4, 0, false},                                                // fist
        {6, 37, false},                                               // a weapon the mode does not support
        {13, 31, false}, {0xFF, 31, false},                           // no slot is current
    };
    for (const Case& c : cases) {
        equip(pedBase, c.slot, c.type);
        EXPECT_EQ(currentWeaponSlot(pedBase), c.found ? slotRecord(pedBase, c.slot) : 0u)
            << "slot " << int(c.slot) << " type " << c.type;
    }
}

TEST(CurrentWeaponSlot, NeverReadsThroughAnUnusableCharacterPointer) {
    EXPECT_EQ(currentWeaponSlot(0), 0u);
    EXPECT_EQ(currentWeaponSlot(pedBase), 0u);  // nothing mapped: a character the game has freed
    // Near the top of the 32-bit range, adding a field's offset passes 0xFFFFFFFF: the
    // current-slot byte lies at least 0x600 into the character, and 0xFFFFFF00 plus 0x600 no
    // longer fits.
    EXPECT_EQ(currentWeaponSlot(0xFFFFFF00), 0u);

    // Three ways for a known region to be unreadable: committed without access, guarded so that
    // the first touch raises an exception, and reserved with no storage behind it. The last
    // carries a read-write protection, so the state has to be looked at as well.
    mapPed(pedBase, PAGE_NOACCESS);
    EXPECT_EQ(currentWeaponSlot(pedBase), 0u);
    mapPed(pedBase, PAGE_READWRITE | PAGE_GUARD);
    EXPECT_EQ(currentWeaponSlot(pedBase), 0u);
    sim::mapRegion(pedBase, 0x1000, MEM_RESERVE, PAGE_READWRITE);
    EXPECT_EQ(currentWeaponSlot(pedBase), 0u);

    // A record whose current-slot byte is readable but whose slot record runs into an unmapped
    // page: slot 3's record starts 12 bytes before the page holding the current-slot byte.
    const HostAddress ped = 0x02000A00;
    // The character's own first bytes stay unmapped, yet slot 4 must be found at the end. The
    // readability check has to cover the bytes being read, not the whole character.
    sim::mapRegion(0x02001000, 0x1000, MEM_COMMIT, PAGE_READWRITE);
    sim::poke<std::uint8_t>(ped + pedCurrentSlot, 3);
    // Pins the layout this case is built on. If the slot offset or record size changes, the
    // character address must be chosen anew so that slot 3 straddles the page boundary again.
    ASSERT_EQ(slotRecord(ped, 3), 0x02000FF4u);
    EXPECT_EQ(currentWeaponSlot(ped), 0u);
    // Slot 4 lies wholly on the mapped page.
    sim::poke<std::uint8_t>(ped + pedCurrentSlot, 4);
    sim::poke<std::int32_t>(slotRecord(ped, 4), 30);
    EXPECT_EQ(currentWeaponSlot(ped), slotRecord(ped, 4));
}

}  // namespace
}  // namespace trevik
