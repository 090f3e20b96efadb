// libFuzzer target: any byte string as "Velmar.ini" in the asset folder, held in memory by the
// simulated profile reader and read by loadSettings. Afterwards every value must lie in its range:
// floats finite and clamped, key codes 1..254, shot intervals 55..350 (the fixed ones as fixed),
// booleans true or false, and every remembered fire mode the default one. Anything else is a defect.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/frame_state.h"
#include "common/settings.h"
#include "common/settings_keys.h"
#include "lithtech_fuzzing.h"
#include "sim/platform/sim_profile.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace {

std::unique_ptr<trevik::test::GameFolder> game;

bool isBool(const bool& value) {
    unsigned char byte;
    std::memcpy(&byte, &value, 1);
    return byte <= 1;
}

void checkRanges(const trevik::Settings& s) {
    using trevik::SettingKey;
    using trevik::SettingType;
    trevik::Settings copy = s;
    for (const SettingKey& key : trevik::settingKeys()) {
        switch (key.type) {
            case SettingType::Float: {
                const float value = key.floatField(copy);
                if (!std::isfinite(value) || value < key.min || value > key.max) __builtin_trap();
                break;
            }
            case SettingType::KeyCode: {
                const std::uint32_t value = key.integerField(copy);
                if (value < 1 || value > 254) __builtin_trap();
                break;
            }
            case SettingType::Interval: {
                const std::uint32_t value = key.integerField(copy);
                if (value < 55 || value > 350) __builtin_trap();
                break;
            }
            case SettingType::Boolean:
                if (!isBool(key.booleanField(copy))) __builtin_trap();
                break;
        }
    }
    // What the file cannot change.
    if (s.selectorAngle[trevik::p90Index] != trevik::defaultSettings.selectorAngle[trevik::p90Index])
        __builtin_trap();
    for (std::size_t weapon = trevik::lawIndex; weapon < trevik::weaponCount; ++weapon)
        if (s.shotIntervalMs[weapon] != trevik::defaultSettings.shotIntervalMs[weapon]) __builtin_trap();
    for (const std::uint32_t mode : trevik::rememberedFireMode)
        if (mode != (s.defaultAutomatic ? 1u : 0u)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trevik::fuzz::writeSeedsIfAsked(argc, argv);
    game = std::make_unique<trevik::test::GameFolder>();
    game->createAssetFolder();
    return 0;
}

// A settings file is a few kilobytes at most; longer inputs only slow the search.
constexpr std::size_t maxFileSize = 8192;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxFileSize) return -1;  // not added to the corpus
    // Held in memory: each input is taken apart once for the fifty-odd keys, without the disk.
    trevik::sim::holdProfileInMemory(game->assetFolder() / "Velmar.ini",
                                     std::string(reinterpret_cast<const char*>(data), size));
    trevik::rememberedFireMode.fill(7);
    trevik::loadSettings();
    checkRanges(trevik::settings);
    return 0;
}
