#pragma once
// A minimal stand-in for the game's records for the weapon-bookkeeping tests: one player character
// with its weapon slots, the globals the bookkeeping reads, and the player lookup. Enough to run
// the housekeeping and the clip machine against real (simulated) game memory, where a read of a
// record that is not there fails the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/first_person_assets.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
#include "game/game_interface.h"
#include "platform/host_process.h"
#include "sim/platform/sim_memory.h"
#include "platform/linux/sim_objects.h"
#include "render/m4_renderer.h"
#include "support/platform_device.h"
#include "driver/weapon_assets.h"
#include "platform/linux/sim_routines.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik::test {

class GameRecords : public testing::Test {
protected:
    static constexpr HostAddress ped = 0x01000000;
    static constexpr std::uint32_t clock = 50000;

    void SetUp() override {
        resetFrameDriver();
        settings = defaultSettings;
        sim::mapRegion(ped, 0x1000, MEM_COMMIT, PAGE_READWRITE);
        sim::mapRegion(0xB50000, 0x60000, MEM_COMMIT, PAGE_READWRITE);  // the game's globals
        sim::poke<std::uint32_t>(gameClockMs, clock);
        sim::poke<std::uint8_t>(sfxVolume, 64);
        sim::poke<float>(ped + pedHealth, 100.0f);
        sim::registerRoutine<HostAddress(std::int32_t)>(findPlayerPed.address, [this](std::int32_t) { return player; });
        sim::registerRoutine<void(HostAddress)>(pedWeaponTaken.address,
                                                [this](HostAddress who) { firstPersonBegan.push_back(who); });
        // The renderer draws on a software device, with the sample pack's textures; the models
        // are empty, which is all the bookkeeping needs.
        sim::registerRoutine<HostAddress()>(gameDevice.address, [this] { return sim::addressOfObject(device.get()); });
        m4Renderer.loadImages(samplePackRoot());
        weaponAssetsLoaded = true;
        for (auto& model : viewmodels) model.emplace();
    }
    void TearDown() override {
        for (auto& model : viewmodels) model.reset();
        weaponAssetsLoaded = false;
        m4Renderer.releaseDevice();
        resetFrameDriver();
        EXPECT_EQ(device.finish(), "");
    }

    static HostAddress slotRecord(std::uint32_t n) { return ped + pedWeaponSlots + n * weaponSlotSize; }

    // Puts a weapon of catalogue index `weapon` into slot record `n` and makes it the one in hand.
    HostAddress give(std::uint32_t n, WeaponIndex weapon, std::int32_t clip, std::int32_t total,
                     std::int32_t state = weaponReady) {
        const HostAddress slot = slotRecord(n);
        sim::poke<std::int32_t>(slot + slotWeaponType, gameWeaponTypes[weapon]);
        sim::poke<std::int32_t>(slot + slotState, state);
        sim::poke<std::int32_t>(slot + slotClipAmmo, clip);
        sim::poke<std::int32_t>(slot + slotTotalAmmo, total);
        sim::poke<std::uint32_t>(slot + slotStateTimer, 0);
        sim::poke<std::uint8_t>(ped + pedCurrentSlot, static_cast<std::uint8_t>(n));
        return slot;
    }

    // An activation of `weapon` held from `slot`, as enterFirstPerson leaves it, without the draw.
    void hold(HostAddress slot, WeaponIndex weapon, std::int32_t loaded, std::int32_t reserve) {
        firstPersonEnabled = true;
        firstPersonActive = true;
        activePed = ped;
        activeWeaponSlot = slot;
        activeWeaponIndex = weapon;
        weaponState.weaponIndex = weapon;
        weaponState.loaded = loaded;
        weaponState.reserve = reserve;
    }

    static std::int32_t field(HostAddress slot, HostAddress offset) { return sim::peek<std::int32_t>(slot + offset); }

    HostAddress player = ped;
    PlatformDevice device{deviceOfSize(64, 64)};
    std::vector<HostAddress> firstPersonBegan;
};

}  // namespace trevik::test
