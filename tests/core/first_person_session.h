#pragma once
// A player's session on the simulated game with the whole plug-in frame: the frame tick runs as
// the game's main-loop call and reaches the game's own frame routine through the replaced-routine
// pointer. Every frame, the sounds the plug-in started and the clips that became current are
// collected, so that a test can read a session as a player would have seen and heard it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "audio/m4_audio.h"
#include "core/frame_driver.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/sim/sim_platform.h"
#include "sim/game_process.h"
#include "support/abc_writer.h"
#include "support/game_folder.h"
#include "support/sample_pack.h"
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
    void SetUp() override {
        viewmodels = sampleViewmodels();
        begin();
    }
    void TearDown() override {
        end();
        for (auto& model : viewmodels) model.reset();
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

    // The sample pack's 18 viewmodels, built once per test run.
    static const ViewmodelSlots& sampleViewmodels() {
        static const ViewmodelSlots models = [] {
            ViewmodelSlots loaded;
            for (WeaponIndex w = 0; w < weaponCount; ++w) loaded[w].emplace().loadFromMemory(abcImage(sampleViewmodel(w)));
            return loaded;
        }();
        return models;
    }

    GameScenario game;  // first: a fresh game resets the simulated platform
    GameFolder folder;
    std::vector<HeardSound> sounds;
    std::vector<const ActionClip*> clips;  // every clip that became current, in order

private:
    void begin() {
        resetFrameDriver();
        settings = defaultSettings;
        replacedFrameRoutine = game::gameFrameRoutine.address;
        game.mainLoop([this] { frame(); });
        folder.createAssetFolder();
        // A bank with every sound longer than one frame's mixing (four buffers of 256 samples), so
        // that each one the plug-in starts still holds its voice when the frame is over.
        for (std::size_t i = 0; i < soundCount; ++i) m4Audio.sounds[i] = {soundNames[i], std::vector<std::int16_t>(4096, 1)};
        sounds.clear();
        clips.clear();
        lastClip = nullptr;
    }
    void end() {
        m4Audio.close();
        m4Audio.sounds = {};
        resetFrameDriver();
    }
    void frame() {
        frameTick();
        if (weaponState.clip != lastClip && weaponState.clip != nullptr) clips.push_back(weaponState.clip);
        lastClip = weaponState.clip;
        for (Voice& voice : m4Audio.voices) {
            if (voice.sound == nullptr) continue;
            sounds.push_back({nowMs(), std::string(voice.sound->name)});
            voice = Voice{};
        }
    }
    const ActionClip* lastClip = nullptr;
};

}  // namespace trevik::test
