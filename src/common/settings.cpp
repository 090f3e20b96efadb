/*
 * Fills a Settings record from an INI file by walking the table from settingKeys() and storing
 * each value through the field function of its entry. The type of an entry picks both the reader
 * and the field function, and numbers are brought into range before they are stored. loadSettings
 * builds the whole record first and then assigns it to the shared one, so a throw from assetRoot()
 * leaves the old values in place.
 */
#include "common/settings.h"

#include <cmath>
#include <cwchar>
#include <limits>

#include "common/frame_state.h"
#include "common/log.h"
#include "common/settings_keys.h"
#include "platform/windows_api.h"

namespace trevik {

Settings settings = defaultSettings;

namespace {

// Floats are read into 32 wide characters, so at most 31 characters of a value are seen.
constexpr DWORD floatTextCapacity = 32;

constexpr std::uint32_t minimumKeyCode = 1;
constexpr std::uint32_t maximumKeyCode = 254;
constexpr std::uint32_t minimumShotIntervalMs = 55;
constexpr std::uint32_t maximumShotIntervalMs = 350;

// The weapons whose shot interval is not a setting: LAW to knife.
constexpr std::uint32_t fixedShotIntervalMs[weaponCount] = {0,   0,   0,    0,   0,   0,   0,   0,   0,
                                                            375, 459, 2800, 542, 400, 433, 959, 0,   0};
// Intervals before this index come from the file, so the leading zeros of the table are never
// copied.
constexpr std::size_t firstFixedShotInterval = lawIndex;
constexpr float p90SelectorAngle = 45.0f;

// The standard conversion; false when nothing converted or the result is not a finite float.
bool convertFloat(const wchar_t* text, float& value) {
    wchar_t* end = nullptr;
    const float converted = std::wcstof(text, &end);
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with infinity. Text after the number is ignored: "2.5x" gives 2.5.
    if (end == text || !(std::fabs(converted) <= std::numeric_limits<float>::max())) return false;
    value = converted;
    return true;
}

float clamp(float value, float min, float max) { return value < min ? min : value > max ? max : value; }

std::uint32_t readKeyCode(const std::wstring& path, const SettingKey& key) {
    const UINT value = GetPrivateProfileIntW(key.section, key.name, key.defaultValue, path.c_str());
    // A 0 becomes 1 and 300 becomes 254, so the stored code stays within 1..254.
    return value == 0 ? minimumKeyCode : value > maximumKeyCode ? maximumKeyCode : value;
}

std::uint32_t readInterval(const std::wstring& path, const SettingKey& key) {
    const UINT value = GetPrivateProfileIntW(key.section, key.name, key.defaultValue, path.c_str());
    // The default passes through the same limits: 20 gives 55, 500 gives 350.
    return value < minimumShotIntervalMs ? minimumShotIntervalMs
           : value > maximumShotIntervalMs ? maximumShotIntervalMs
                                           : value;
}

}  // namespace

float readIniFloat(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* defaultText,
                   float min, float max) {
    wchar_t text[floatTextCapacity] = {};
    GetPrivateProfileStringW(section, key, defaultText, text, floatTextCapacity, path.c_str());
    float value = 0.0f;
    // A failed conversion leaves `value` alone and moves on to the default text, which is clamped
    // too.
    if (convertFloat(text, value) || convertFloat(defaultText, value)) return clamp(value, min, max);
    return clamp(0.0f, min, max);
}

Settings readSettingsFile(const std::filesystem::path& file) {
    const std::wstring path = file.wstring();
    Settings fresh{};
    // `fresh` starts zeroed, so fields without a key, such as autoReload for the last two weapons,
    // stay false or 0.
    for (const SettingKey& key : settingKeys()) {
        switch (key.type) {
            case SettingType::Float:
                key.floatField(fresh) = readIniFloat(path, key.section, key.name, key.defaultText, key.min, key.max);
                break;
            case SettingType::KeyCode:
                key.integerField(fresh) = readKeyCode(path, key);
                break;
            case SettingType::Interval:
                key.integerField(fresh) = readInterval(path, key);
                break;
            case SettingType::Boolean:
                key.booleanField(fresh) =
                    GetPrivateProfileIntW(key.section, key.name, key.defaultValue, path.c_str()) != 0;
                break;
        }
    }
    // Values that are fixed rather than read.
    fresh.selectorAngle[p90Index] = p90SelectorAngle;
    // Runs after the keys, so the fixed intervals win over anything a table entry stored at these
    // indices.
    for (std::size_t weapon = firstFixedShotInterval; weapon < weaponCount; ++weapon)
        fresh.shotIntervalMs[weapon] = fixedShotIntervalMs[weapon];
    return fresh;
}

void loadSettings() {
    settings = readSettingsFile(assetRoot() / L"Velmar.ini");
    // Must follow the assignment, since it reads the freshly loaded `defaultAutomatic`.
    rememberedFireMode.fill(settings.defaultAutomatic ? 1u : 0u);
}

}  // namespace trevik
