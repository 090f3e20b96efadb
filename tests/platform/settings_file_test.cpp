// Reading "Velmar.ini": defaults, ranges and conversions, through the platform's own reader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/settings.h"
#include "common/settings_keys.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

// The byte comparison is stricter than the loop below: it takes in padding and tells 0.0f from
// -0.0f, which EXPECT_EQ on the fields does not.
void expectSameSettings(const Settings& actual, const Settings& expected) {
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(Settings)), 0);
    // Field by field as well, so that a failure names the key.
    for (const SettingKey& key : settingKeys()) {
        Settings a = actual;
        Settings e = expected;
        switch (key.type) {
            case SettingType::Float: EXPECT_EQ(key.floatField(a), key.floatField(e)) << "key"; break;
            case SettingType::KeyCode:
            case SettingType::Interval: EXPECT_EQ(key.integerField(a), key.integerField(e)); break;
            case SettingType::Boolean: EXPECT_EQ(key.booleanField(a), key.booleanField(e)); break;
        }
    }
}

class SettingsFile : public testing::Test {
protected:
    // Goes through a real file at one fixed path, so a test can call it repeatedly, one case after
    // another, and compare the Settings returned each time.
    Settings read(const std::string& text) {
        test::writeTextFile(dir_ / "Velmar.ini", text);
        return readSettingsFile(dir_ / "Velmar.ini");
    }

    test::TempDir dir_;
};

TEST_F(SettingsFile, EmptyOrMissingFileGivesTheDefaults) {
    expectSameSettings(read(""), defaultSettings);
    // Nothing in the fixture writes this name, so the read meets a missing file, while the line
    // above meets one that exists but is empty.
    expectSameSettings(readSettingsFile(dir_ / "absent.ini"), defaultSettings);
    // Literal values pin the default table itself; comparing with defaultSettings alone would
    // still pass if an entry there changed.
    EXPECT_EQ(defaultSettings.selectorAngle[2], 45.0f);
    EXPECT_EQ(defaultSettings.shotIntervalMs[11], 2800u);
}

// The cases fix a range of 40 to 95 and a default of 56. A finite number outside the range moves
// to the nearer bound (200 gives 95), but text without a finite number takes the default: 1e39 is
// too large for a float, so it gives 56 and not 95. Text after the number is ignored.
TEST_F(SettingsFile, FloatsAreConvertedAndClamped) {
    struct Case {
        const char* text;
        float expected;
    } const cases[] = {
        {"200", 95.0f},  {"abc", 56.0f},  {"nan", 56.0f},     {"  60xyz", 60.0f}, {"-1e9", 40.0f},
        {"1e39", 56.0f}, {"inf", 56.0f},  {"\"70.5\"", 70.5f}, {"", 56.0f},
        // Only 31 characters are seen: the "5" of 45 is cut, and 4 is clamped to 40.
        {"00000000000000000000000000000045", 40.0f},
        {"0000000000000000000000000000045", 45.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(std::string("[Viewmodel]\nVerticalFov=") + c.text + "\n").verticalFov, c.expected) << c.text;
}

// Key codes are held to 1 to 254. A negative number counts as a huge unsigned one, so -1 ends at
// 254, not 1. Text that is no number counts as 0 and is raised to 1, whereas an empty value keeps
// the default, 66 here.
TEST_F(SettingsFile, IntegersFollowTheirRules) {
    struct Case {
        const char* key;
        const char* text;
        std::uint32_t Settings::*field;
        std::uint32_t expected;
    } const cases[] = {
        {"ToggleKey", "0", &Settings::toggleKey, 1},       {"ToggleKey", "-1", &Settings::toggleKey, 254},
        {"ToggleKey", "300", &Settings::toggleKey, 254},   {"ToggleKey", "0x70", &Settings::toggleKey, 0x70},
        {"ReloadKey", "abc", &Settings::reloadKey, 1},     {"FireModeKey", "", &Settings::fireModeKey, 66},
    };
    for (const Case& c : cases) {
        const Settings s = read(std::string("[Controls]\n") + c.key + "=" + c.text + "\n");
        EXPECT_EQ(s.*c.field, c.expected) << c.key << "=" << c.text;
    }
    const Settings intervals = read("[Gameplay]\nShotIntervalMs=10\nAkShotIntervalMs=-5\nUMP45ShotIntervalMs=200\n");
    // 10 is raised to the lower bound 55, and -5 wraps round to the upper bound 350.
    EXPECT_EQ(intervals.shotIntervalMs[0], 55u);
    EXPECT_EQ(intervals.shotIntervalMs[1], 350u);
    EXPECT_EQ(intervals.shotIntervalMs[8], 200u);
    // No key in the text sets this entry, so it keeps its default.
    EXPECT_EQ(intervals.shotIntervalMs[2], 90u);
}

TEST_F(SettingsFile, BooleansAndPerWeaponKeys) {
    const Settings s = read(
        "[Gameplay]\nStockDamage=0\nAutoReload=2\nR870AutoReload=1\nDefaultAutomatic=0\n"
        "[Viewmodel]\nShowHudStats=0\nOrsaHud=-1\nHideRightHud=0\nSelectorAngle=200\nAkSelectorAngle=-30\n");
    EXPECT_FALSE(s.stockDamage);
    EXPECT_TRUE(s.autoReload[0]);
    EXPECT_TRUE(s.autoReload[15]);
    // Entries 1 and 16 would show a value stored one place too far.
    EXPECT_FALSE(s.autoReload[1]);
    EXPECT_FALSE(s.autoReload[16]);
    EXPECT_FALSE(s.defaultAutomatic);
    EXPECT_FALSE(s.showHudStats);
    // Any number but 0 is true, negative ones included.
    EXPECT_TRUE(s.orsaHud);
    EXPECT_FALSE(s.hideRightHud);
    EXPECT_EQ(s.selectorAngle[0], 180.0f);
    // Negative angles are within the range, so -30 is kept, while 200 above is cut to 180.
    EXPECT_EQ(s.selectorAngle[1], -30.0f);
    EXPECT_EQ(s.selectorAngle[2], 45.0f);
    EXPECT_EQ(s.selectorAngle[3], 0.0f);
}

TEST_F(SettingsFile, SharedDefaultTextsAndRanges) {
    const Settings s = read("[Gameplay]\nUSAS12ReloadSpeed=0.3\nR870ReloadSpeed=9\n[Audio]\nReloadVolume=x\n");
    // Exact equality holds only if the text converts to the same nearest float as the literal.
    EXPECT_EQ(s.usas12ReloadSpeed, 0.3f);  // its range starts at 0.25
    EXPECT_EQ(s.r870ReloadSpeed, 3.0f);
    EXPECT_EQ(s.reloadVolume, 0.28f);
    EXPECT_EQ(s.psg1ReloadSpeed, 1.0f);
    EXPECT_EQ(s.spas15ReloadSpeed, 1.0f);
}

}  // namespace
}  // namespace trevik
