// Finding the weapon in hand through a character record that may be stale: on the real platform a
// read of freed, guarded or inaccessible memory would crash the game, so the probes must say no
// before anything is read.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/game_interface.h"
#include "platform/host_process.h"
#include "platform/windows_api.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

constexpr SIZE_T page = 0x1000;

void* pointerTo(HostAddress at) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)); }

class WeaponSlotProbe : public testing::Test {
protected:
    void SetUp() override {
        base_ = static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(
            VirtualAlloc(nullptr, page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
        ASSERT_NE(base_, 0u);
        ped_ = base_ + 0x40;  // the whole record, slots and current-slot byte, inside the page
    }
    void TearDown() override { VirtualFree(pointerTo(base_), 0, MEM_RELEASE); }

    void hold(std::uint8_t slot, std::int32_t weaponType) {
        writeHost<std::uint8_t>(ped_ + pedCurrentSlot, slot);
        if (slot < pedWeaponSlotCount)
            writeHost<std::int32_t>(ped_ + pedWeaponSlots + slot * weaponSlotSize + slotWeaponType, weaponType);
    }

    HostAddress base_ = 0;
    HostAddress ped_ = 0;
};

TEST_F(WeaponSlotProbe, ASupportedWeaponInTheCurrentSlot) {
    hold(5, 31);  // the game's M4
    EXPECT_EQ(currentWeaponSlot(ped_), ped_ + pedWeaponSlots + 5 * weaponSlotSize);
    hold(5, 46);  // a parachute: not one of ours
    EXPECT_EQ(currentWeaponSlot(ped_), 0u);
    hold(13, 31);  // no current slot
    EXPECT_EQ(currentWeaponSlot(ped_), 0u);
}

TEST_F(WeaponSlotProbe, UnreadableRecordsAreNeverRead) {
    hold(2, 22);
    DWORD old = 0;
    for (const DWORD protection : {static_cast<DWORD>(PAGE_NOACCESS), static_cast<DWORD>(PAGE_READWRITE | PAGE_GUARD)}) {
        ASSERT_TRUE(VirtualProtect(pointerTo(base_), page, protection, &old));
        EXPECT_EQ(currentWeaponSlot(ped_), 0u);
        MEMORY_BASIC_INFORMATION info{};
        ASSERT_EQ(VirtualQuery(pointerTo(base_), &info, sizeof info), sizeof info);
        EXPECT_EQ(info.Protect, protection);  // a touched guard page would have lost its guard
        ASSERT_TRUE(VirtualProtect(pointerTo(base_), page, PAGE_READWRITE, &old));
    }
    EXPECT_EQ(currentWeaponSlot(ped_), ped_ + pedWeaponSlots + 2 * weaponSlotSize);
    ASSERT_TRUE(VirtualFree(pointerTo(base_), page, MEM_DECOMMIT));
    EXPECT_EQ(currentWeaponSlot(ped_), 0u);
    EXPECT_EQ(currentWeaponSlot(0), 0u);
}

}  // namespace
}  // namespace trevik
