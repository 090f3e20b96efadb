/*
 * Builds the constant settings table and hands it out as a read-only view. Four small makers, one
 * per setting type, fill only the fields their type uses and leave the rest at the defaults of
 * `SettingKey`. Exactly one of the three accessors is therefore set in an entry, and code that
 * walks the table must look at `type` before it calls one. Entries that fill an array element use
 * the weapon index: element 0 of the shot intervals and of the auto-reload flags belongs to the
 * M4A1, element 8 to the UMP45. A wrong index would still compile and quietly set another weapon.
 */
#include "core/settings_keys.h"

#include <array>

namespace trevik {
namespace {

// The field of `Settings` a key fills, as a plain function so the table stays a constant.
#define FIELD(member) [](Settings& s) -> decltype(auto) { return (s.member); }

// The default is kept as text, so `defaultValue` stays 0 and means nothing for these keys. `min`
// must not exceed `max`, and the default should lie between them: "VerticalFov" has 56 within 40
// to 95, so a configured 120 ends up as 95. The accessor type must match exactly, since a lambda
// returning a reference to an integer or boolean member does not convert to it; naming a field of
// the wrong type stops the build.
constexpr SettingKey floatKey(const wchar_t* section, const wchar_t* name, const wchar_t* defaultText, float min,
                              float max, float& (*field)(Settings&)) {
    // Designated initializers must follow the declaration order of `SettingKey`. Reordering its
    // members breaks these makers, while a new member with a default value needs no change here.
    return {.section = section, .name = name, .type = SettingType::Float, .defaultText = defaultText, .min = min,
            .max = max, .floatField = field};
}

// No range is passed, because the limits belong to the type: `min` and `max` stay 0 and must not
// be applied to the value. By the rule of the type, 0 becomes 1 and 300 becomes 254; a negative
// number, read as unsigned, is very large and also becomes 254.
constexpr SettingKey keyCodeKey(const wchar_t* section, const wchar_t* name, int defaultValue,
                                std::uint32_t& (*field)(Settings&)) {
    return {.section = section, .name = name, .type = SettingType::KeyCode, .defaultValue = defaultValue,
            .integerField = field};
}

// Uses the same integer accessor as a key code, so `type` alone tells which limits apply. An
// interval of 20 ms is raised to 55 and one of 500 ms lowered to 350; a negative number counts as
// a huge unsigned one and also gives 350.
constexpr SettingKey intervalKey(const wchar_t* section, const wchar_t* name, int defaultValue,
                                 std::uint32_t& (*field)(Settings&)) {
    return {.section = section, .name = name, .type = SettingType::Interval, .defaultValue = defaultValue,
            .integerField = field};
}

// The default is an integer like the value in the file, where 0 is false and 1, 2 or -1 are all
// true. The accessor returns a reference to a real `bool`, so the number has to be turned into a
// truth value before it is stored.
constexpr SettingKey booleanKey(const wchar_t* section, const wchar_t* name, int defaultValue,
                                bool& (*field)(Settings&)) {
    return {.section = section, .name = name, .type = SettingType::Boolean, .defaultValue = defaultValue,
            .booleanField = field};
}

// Reading order. Three keys share their default text with another key ("ReloadVolume" 0.28,
// "PSG1ReloadSpeed" and "SPAS15ReloadSpeed" 1.0, "R870ReloadSpeed" 1.45).
constexpr std::array keys{
    keyCodeKey(L"Controls", L"ToggleKey", 121, FIELD(toggleKey)),
    keyCodeKey(L"Controls", L"ReloadKey", 82, FIELD(reloadKey)),
    keyCodeKey(L"Controls", L"FireModeKey", 66, FIELD(fireModeKey)),
    floatKey(L"Viewmodel", L"VerticalFov", L"56", 40.0f, 95.0f, FIELD(verticalFov)),
    floatKey(L"Viewmodel", L"OffsetRight", L"2.35", -4.0f, 4.0f, FIELD(offsetRight)),
    floatKey(L"Viewmodel", L"OffsetUp", L"-4.15", -6.0f, 3.0f, FIELD(offsetUp)),
    floatKey(L"Viewmodel", L"OffsetForward", L"3.60", 0.0f, 8.0f, FIELD(offsetForward)),
    floatKey(L"Viewmodel", L"YawDegrees", L"-11", -20.0f, 20.0f, FIELD(yawDegrees)),
    floatKey(L"Viewmodel", L"PitchDegrees", L"-6", -15.0f, 15.0f, FIELD(pitchDegrees)),
    floatKey(L"Viewmodel", L"HudScale", L"1.0", 0.65f, 1.8f, FIELD(hudScale)),
    floatKey(L"Viewmodel", L"HudAnchorX", L"0.28", 0.0f, 1.0f, FIELD(hudAnchorX)),
    booleanKey(L"Viewmodel", L"ShowHudStats", 1, FIELD(showHudStats)),
    booleanKey(L"Viewmodel", L"OrsaHud", 1, FIELD(orsaHud)),
    floatKey(L"Viewmodel", L"SelectorAngle", L"90", -180.0f, 180.0f, FIELD(selectorAngle[0])),
    floatKey(L"Viewmodel", L"AkSelectorAngle", L"-14", -90.0f, 90.0f, FIELD(selectorAngle[1])),
    floatKey(L"Audio", L"ShotVolume", L"0.24", 0.0f, 1.0f, FIELD(shotVolume)),
    floatKey(L"Audio", L"ReloadVolume", L"0.28", 0.0f, 1.0f, FIELD(reloadVolume)),
    floatKey(L"Audio", L"DryFireVolume", L"0.30", 0.0f, 1.0f, FIELD(dryFireVolume)),
    floatKey(L"Audio", L"SelectorVolume", L"0.36", 0.0f, 1.0f, FIELD(selectorVolume)),
    floatKey(L"Gameplay", L"WalkSpeedScale", L"1.80", 0.5f, 2.1f, FIELD(walkSpeedScale)),
    booleanKey(L"Gameplay", L"StockDamage", 1, FIELD(stockDamage)),
    floatKey(L"Gameplay", L"M240ReloadSpeed", L"1.50", 0.5f, 3.0f, FIELD(m240ReloadSpeed)),
    floatKey(L"Gameplay", L"BerettaReloadSpeed", L"1.75", 0.5f, 3.0f, FIELD(berettaReloadSpeed)),
    floatKey(L"Gameplay", L"UMP45ReloadSpeed", L"1.40", 0.5f, 3.0f, FIELD(ump45ReloadSpeed)),
    floatKey(L"Gameplay", L"HK69ReloadSpeed", L"1.64", 0.5f, 3.0f, FIELD(hk69ReloadSpeed)),
    floatKey(L"Gameplay", L"AW50ReloadSpeed", L"0.62", 0.5f, 3.0f, FIELD(aw50ReloadSpeed)),
    floatKey(L"Gameplay", L"AW50BoltAnimationSpeed", L"1.45", 0.5f, 3.0f, FIELD(aw50BoltAnimationSpeed)),
    floatKey(L"Gameplay", L"PSG1ReloadSpeed", L"1.0", 0.5f, 3.0f, FIELD(psg1ReloadSpeed)),
    floatKey(L"Gameplay", L"SPAS15ReloadSpeed", L"1.0", 0.5f, 3.0f, FIELD(spas15ReloadSpeed)),
    floatKey(L"Gameplay", L"USAS12ReloadSpeed", L"0.5621", 0.25f, 3.0f, FIELD(usas12ReloadSpeed)),
    floatKey(L"Gameplay", L"USAS12EmptyReloadSpeed", L"0.5724", 0.25f, 3.0f, FIELD(usas12EmptyReloadSpeed)),
    floatKey(L"Gameplay", L"R870ReloadSpeed", L"1.45", 0.5f, 3.0f, FIELD(r870ReloadSpeed)),
    floatKey(L"Viewmodel", L"WorldFov", L"74", 50.0f, 105.0f, FIELD(worldFov)),
    floatKey(L"Viewmodel", L"AW50ScopeFov", L"18", 8.0f, 42.0f, FIELD(aw50ScopeFov)),
    floatKey(L"Viewmodel", L"PSG1ScopeFov", L"18", 8.0f, 42.0f, FIELD(psg1ScopeFov)),
    intervalKey(L"Gameplay", L"ShotIntervalMs", 75, FIELD(shotIntervalMs[0])),
    intervalKey(L"Gameplay", L"AkShotIntervalMs", 100, FIELD(shotIntervalMs[1])),
    intervalKey(L"Gameplay", L"P90ShotIntervalMs", 90, FIELD(shotIntervalMs[2])),
    intervalKey(L"Gameplay", L"M240ShotIntervalMs", 90, FIELD(shotIntervalMs[3])),
    intervalKey(L"Gameplay", L"BerettaShotIntervalMs", 155, FIELD(shotIntervalMs[4])),
    intervalKey(L"Gameplay", L"P14ShotIntervalMs", 155, FIELD(shotIntervalMs[5])),
    intervalKey(L"Gameplay", L"DesertEagleShotIntervalMs", 195, FIELD(shotIntervalMs[6])),
    intervalKey(L"Gameplay", L"MP5KShotIntervalMs", 83, FIELD(shotIntervalMs[7])),
    intervalKey(L"Gameplay", L"UMP45ShotIntervalMs", 100, FIELD(shotIntervalMs[8])),
    booleanKey(L"Gameplay", L"AutoReload", 0, FIELD(autoReload[0])),
    booleanKey(L"Gameplay", L"AkAutoReload", 0, FIELD(autoReload[1])),
    booleanKey(L"Gameplay", L"P90AutoReload", 0, FIELD(autoReload[2])),
    booleanKey(L"Gameplay", L"M240AutoReload", 0, FIELD(autoReload[3])),
    booleanKey(L"Gameplay", L"BerettaAutoReload", 0, FIELD(autoReload[4])),
    booleanKey(L"Gameplay", L"P14AutoReload", 0, FIELD(autoReload[5])),
    booleanKey(L"Gameplay", L"DesertEagleAutoReload", 0, FIELD(autoReload[6])),
    booleanKey(L"Gameplay", L"MP5KAutoReload", 0, FIELD(autoReload[7])),
    booleanKey(L"Gameplay", L"UMP45AutoReload", 0, FIELD(autoReload[8])),
    booleanKey(L"Gameplay", L"LAWAutoReload", 0, FIELD(autoReload[9])),
    booleanKey(L"Gameplay", L"HK69AutoReload", 0, FIELD(autoReload[10])),
    booleanKey(L"Gameplay", L"AW50AutoReload", 0, FIELD(autoReload[11])),
    booleanKey(L"Gameplay", L"PSG1AutoReload", 0, FIELD(autoReload[12])),
    booleanKey(L"Gameplay", L"SPAS15AutoReload", 0, FIELD(autoReload[13])),
    booleanKey(L"Gameplay", L"USAS12AutoReload", 0, FIELD(autoReload[14])),
    booleanKey(L"Gameplay", L"R870AutoReload", 0, FIELD(autoReload[15])),
    booleanKey(L"Gameplay", L"DefaultAutomatic", 1, FIELD(defaultAutomatic)),
    booleanKey(L"Viewmodel", L"HideRightHud", 1, FIELD(hideRightHud)),
};

#undef FIELD

}  // namespace

// The array has static storage, so the view stays valid for the whole run and callers may keep it.
// Its length is deduced from the entries: a key added to the list reaches every caller without a
// count to update, and its place in the list is its place in the reading order.
std::span<const SettingKey> settingKeys() { return keys; }

}  // namespace trevik
