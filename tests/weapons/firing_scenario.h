#pragma once
// One weapon held in first person on the simulated game, without the assets: the activation state
// is set up as an activation would leave it, and every frame runs the weapon's share of the frame
// (clip machine, ammunition sync, the game's frame, input sampling, grenades in flight, then the
// firing, grenade or knife step). The sounds the plug-in starts are collected with their times.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <string>
#include <string_view>
#include <vector>

#include "audio/m4_audio.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_interface.h"
#include "game/memory_probes.h"
#include "weapons/input_sampling.h"
#include "platform/clock.h"
#include "sim/platform/sim_memory.h"
#include "platform/linux/sim_objects.h"
#include "platform/linux/sim_routines.h"
#include "support/platform_device.h"
#include "sim/game_process.h"
#include "support/sim_game.h"
#include "weapons/firing.h"
#include "weapons/grenade_knife.h"
#include "weapons/hk69_projectiles.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/weapon_catalogue.h"
#include "driver/weapon_activation.h"
#include "weapons/weapon_state.h"

namespace trevik::test {

struct PlayedSound {
    std::uint64_t atMs;  // from the first scripted frame
    std::string name;
    std::int32_t volume;  // the mixer's 0..256
};

class FiringScenario {
public:
    FiringScenario(WeaponIndex weapon, std::int32_t ammo, std::int32_t fireMode = 1) {
        settings = defaultSettings;
        resetFiringState();
        resetGrenadeState();
        resetKnifeState();
        clearHk69Projectiles();
        clearSurfaceImpacts();
        projectileOwner = 0;
        ammoDirty = false;
        for (std::size_t i = 0; i < soundCount; ++i)
            m4Audio.sounds[i] = {soundNames[i], std::vector<std::int16_t>(4, 1000)};
        EXPECT_TRUE(m4Audio.open());

        slot = game.equip(gameWeaponTypes[weapon], ammo);
        activePed = game.player();
        activeWeaponSlot = slot;
        activeWeaponIndex = weapon;
        firstPersonEnabled = true;
        firstPersonActive = true;
        weaponState = FirstPersonState{};
        weaponState.weaponIndex = weapon;
        weaponState.fireMode = fireMode;
        weaponState.loaded = fitMagazine(weapon);
        syncAmmoToGame();
        game.mainLoop([this] { frame(); });
        // The game's code pages of the routines the plug-in probes before it calls them.
        for (const HostAddress routine : {findObjectsAround.address, clumpAnimation.address})
            if (!isExecutable(routine))
                sim::mapRegion(routine & ~0xFFFu, 0x1000, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE, 0x400000);
    }
    ~FiringScenario() {
        if (device) sim::registerRoutine<HostAddress()>(gameDevice.address, [] { return HostAddress{0}; });
        m4Audio.close();
        m4Audio.sounds = {};
        firstPersonActive = false;
        activePed = 0;
        activeWeaponSlot = 0;
        weaponState = FirstPersonState{};
        settings = defaultSettings;
    }
    FiringScenario(const FiringScenario&) = delete;

    // The game's clip fitted to the magazine as an activation fits it (the game's clips are
    // larger); returns the cartridges in the weapon.
    std::int32_t fitMagazine(WeaponIndex weapon) {
        if (weapon == grenadeIndex) return game.total() != 0 ? 1 : 0;
        if (weapon == knifeIndex) return 0;
        const std::int32_t total = game.total();
        const std::int32_t clipNow = std::min(game.clip(), total);
        const bool startsFull = weapon >= aw50Index && weapon <= m870Index;
        const std::int32_t given = startsFull ? (clipNow == 0 ? 0 : std::min(magazineCapacity[weapon], total))
                                              : std::min({magazineCapacity[weapon], total, clipNow});
        writeHost<std::int32_t>(slot + slotClipAmmo, given);
        return given;
    }
    FiringScenario& operator=(const FiringScenario&) = delete;

    // `frames` frames of `frameMs` (16 by default) with the fire control held or not.
    void hold(bool fire, int frames = 1, std::uint32_t frameMs = frame60Hz) {
        game.holdFire(fire);
        game.step(frames, frameMs);
    }

    // The times of the sounds called `name`.
    std::vector<std::uint64_t> timesOf(std::string_view name) const {
        std::vector<std::uint64_t> times;
        for (const PlayedSound& sound : sounds)
            if (sound.name == name) times.push_back(sound.atMs);
        return times;
    }
    std::vector<std::uint64_t> shotTimes() const { return timesOf(shotSounds[activeWeaponIndex]); }
    std::vector<std::string> soundNamesPlayed() const {
        std::vector<std::string> names;
        for (const PlayedSound& sound : sounds) names.push_back(sound.name);
        return names;
    }

    // Gives the game a software device of `width` x `height`, so that shots can be turned through
    // the viewport (without one every shot goes straight).
    void useDevice(UINT width, UINT height) {
        PlatformDeviceOptions options;
        options.width = width;
        options.height = height;
        device = std::make_unique<PlatformDevice>(options);
        ASSERT_TRUE(*device) << device->error();
        const HostAddress address = sim::addressOfObject(device->get());
        sim::registerRoutine<HostAddress()>(gameDevice.address, [address] { return address; });
    }

    GameScenario game;
    std::unique_ptr<PlatformDevice> device;
    HostAddress slot = 0;
    std::vector<PlayedSound> sounds;
    std::vector<const ActionClip*> clipsStarted;  // every clip that became current, in order

private:
    void frame() {
        const std::uint64_t now = nowMs();
        if (firstFrameMs == 0) firstFrameMs = now;
        restoreGameInput();
        clearFrameInput();
        advanceClip(now);
        noteClip();
        if (firstPersonActive) syncAmmoToGame();
        game::gameFrame();
        suppressGameInputOnce();
        updateProjectiles();
        if (firstPersonActive && !isHolsterClip(activeWeaponIndex, weaponState.clip)) {
            if (activeWeaponIndex == grenadeIndex)
                updateGrenade(now);
            else if (activeWeaponIndex == knifeIndex)
                updateKnife(now);
            else
                updateFiring(now);
        }
        noteClip();
        for (Voice& voice : m4Audio.voices) {
            if (voice.sound == nullptr) continue;
            sounds.push_back({now - firstFrameMs, std::string(voice.sound->name), voice.volume});
            voice = Voice{};
        }
    }
    void noteClip() {
        if (weaponState.clip != lastClip && weaponState.clip != nullptr) clipsStarted.push_back(weaponState.clip);
        lastClip = weaponState.clip;
    }

    std::uint64_t firstFrameMs = 0;
    const ActionClip* lastClip = nullptr;
};

}  // namespace trevik::test
