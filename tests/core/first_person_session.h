#pragma once
// A player's session on the simulated game with the whole plug-in frame: the frame tick runs as
// the game's main-loop call and reaches the game's own frame routine through the replaced-routine
// pointer. Every frame, the sounds the plug-in started and the clips that became current are
// collected, so that a test can read a session as a player would have seen and heard it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "audio/m4_audio.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "sim/platform/sim_platform.h"
#include "sim/game_process.h"
#include "core/first_person_assets.h"
#include "render/m4_renderer.h"
#include "sim/game_camera.h"
#include "support/game_folder.h"
#include "support/platform_device.h"
#include "driver/weapon_assets.h"
#include "support/sim_game.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_state.h"

namespace trevik::test {

inline constexpr int toggleKey = 121;    // F10
inline constexpr int reloadKey = 82;     // R
inline constexpr int fireModeKey = 66;   // B

struct HeardSound {
    std::uint64_t atMs;  // nowMs of the frame that started it
    std::string name;
};

class FirstPersonSession : public testing::Test {
protected:
    void SetUp() override { begin(); }
    void TearDown() override {
        end();
        EXPECT_EQ(device.finish(), "") << "the renderer kept references to the device";
    }

    // A fresh game in the same folder, for the next case of a table.
    void restart() {
        end();
        game = GameScenario{};
        sim::setExecutablePath((folder.path() / "gta_sa.exe").wstring());
        begin();
    }

    // One press of a key: down for a frame, then up for a frame.
    void press(int key) {
        game.key(key, true);
        game.step();
        game.key(key, false);
        game.step();
    }
    // One pull of the trigger: held for a frame, then released.
    void tapFire() {
        game.holdFire(true);
        game.step();
        game.holdFire(false);
        game.step();
    }
    // The mode switched on with `weaponType` in hand, and the draw played out.
    void enterWith(std::int32_t weaponType, std::int32_t ammo) {
        game.equip(weaponType, ammo);
        press(toggleKey);
        ASSERT_TRUE(firstPersonActive);
        game.stepFor(3500);  // the longest draw, the AW50's, lasts 3200 ms
        ASSERT_TRUE(weaponState.idle());
    }

    void writeIni(const std::string& text) const { std::ofstream(folder.assetFolder() / "Velmar.ini") << text; }
    std::string logText() const {
        std::ifstream file(folder.assetFolder() / "Velmar.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    std::size_t timesHeard(std::string_view name) const {
        std::size_t n = 0;
        for (const HeardSound& sound : sounds) n += sound.name == name ? 1 : 0;
        return n;
    }
    bool started(const ActionClip* clip) const {
        for (const ActionClip* c : clips)
            if (c == clip) return true;
        return false;
    }

    GameScenario game;  // first: a fresh game resets the simulated platform
    GameFolder folder;
    PlatformDevice device{deviceOfSize(640, 480)};
    std::vector<HeardSound> sounds;
    std::vector<const ActionClip*> clips;  // every clip that became current, in order

private:
    void begin() {
        resetFrameDriver();
        settings = defaultSettings;
        replacedFrameRoutine = game::gameFrameRoutine.address;
        game.mainLoop([this] { frame(); });
        game::setGameDevice(device.get());
        // The asset folder is the sample pack (shared by every session, so its log and settings
        // file start afresh); the first activation loads it as the plug-in does in the game.
        std::error_code ignored;
        std::filesystem::remove(folder.assetFolder(), ignored);
        std::filesystem::create_directory_symlink(samplePackRoot(), folder.assetFolder());
        std::filesystem::remove(samplePackRoot() / "Velmar.log", ignored);
        std::filesystem::remove(samplePackRoot() / "Velmar.ini", ignored);
        weaponAssetsLoaded = false;
        bankReplaced = false;
        sounds.clear();
        clips.clear();
        lastClip = nullptr;
    }
    void end() {
        m4Renderer.releaseDevice();
        m4Audio.close();
        m4Audio.sounds = {};
        resetFrameDriver();
    }
    void frame() {
        frameTick();
        // The pack's sounds are a few milliseconds long: once loaded they are replaced by sounds
        // longer than one frame's mixing (four buffers of 256 samples), so that each sound the
        // plug-in starts still holds its voice when the frame is over.
        if (weaponAssetsLoaded && !bankReplaced) {
            for (std::size_t i = 0; i < soundCount; ++i)
                m4Audio.sounds[i] = {soundNames[i], std::vector<std::int16_t>(4096, 1)};
            bankReplaced = true;
        }
        if (weaponState.clip != lastClip && weaponState.clip != nullptr) clips.push_back(weaponState.clip);
        lastClip = weaponState.clip;
        for (Voice& voice : m4Audio.voices) {
            if (voice.sound == nullptr) continue;
            sounds.push_back({nowMs(), std::string(voice.sound->name)});
            voice = Voice{};
        }
    }
    const ActionClip* lastClip = nullptr;
    bool bankReplaced = false;
};

}  // namespace trevik::test
