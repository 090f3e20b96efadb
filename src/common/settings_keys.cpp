/*
 * Builds, at compile time, the table that ties each INI key to its section, description, default,
 * limits and the field of Settings it fills. Four small helpers make the entries, one for each
 * setting type, and settingKeys() hands the finished table to readers such as readSettingsFile,
 * which loops over it and switches on the type. No two entries fill the same field, so their order
 * does not affect the loaded values. The defaults here apply when a key is missing from the file,
 * while defaultSettings applies before any file is read; a changed default has to be changed in
 * both places to keep them equal.
 */
#include "common/settings_keys.h"

#include <array>

namespace trevik {
namespace {

// The field of `Settings` a key fills, as a plain function so the table stays a constant.
#define FIELD(member) [](Settings& s) -> decltype(auto) { return (s.member); }

// `field` is a plain function pointer, which a lambda converts to only because it captures
// nothing. The parentheses in FIELD matter: with decltype(auto) they make the lambda return a
// reference to the member, so the reader can assign through it, where a bare member name would
// return a copy and no longer fit this parameter. The reference type also guards the table:
// passing FIELD(orsaHud), a bool, to this helper does not compile.
constexpr SettingKey floatKey(const wchar_t* section, const wchar_t* name, const char* description, const wchar_t* defaultText, float min,
                              float max, float& (*field)(Settings&)) {
    // The default is kept as text because readIniFloat hands it to the profile reader as the
    // fallback and converts it just like a value from the file. For "VerticalFov", with default
    // "56" and limits 40 to 95, a missing key or the text "abc" gives 56, while "120" gives 95.
    // The default is clamped as well, so one outside its own limits would be moved to the nearer
    // limit without any message.
    return {.section = section, .name = name, .description = description, .type = SettingType::Float, .defaultText = defaultText, .min = min,
            .max = max, .floatField = field};
}

// Takes no limits: readKeyCode holds every key code to 1..254 itself. The field has the same type
// as in intervalKey, so the compiler cannot tell the two helpers apart; an interval entered
// through this one would be limited as a key code, and 300 ms would become 254.
constexpr SettingKey keyCodeKey(const wchar_t* section, const wchar_t* name, const char* description, int defaultValue,
                                std::uint32_t& (*field)(Settings&)) {
    // Designated initialisers have to follow the order in which SettingKey declares its members,
    // so reordering that type breaks these helpers at compile time. Members not named here, such
    // as the float limits, keep whatever SettingKey gives them by default.
    return {.section = section, .name = name, .description = description, .type = SettingType::KeyCode, .defaultValue = defaultValue,
            .integerField = field};
}

// Meant for the first nine weapons, indices 0 to 8. readSettingsFile copies the fixed intervals
// over the later indices once all keys are read, so an entry added here for one of those would be
// read and then overwritten.
constexpr SettingKey intervalKey(const wchar_t* section, const wchar_t* name, const char* description, int defaultValue,
                                 std::uint32_t& (*field)(Settings&)) {
    // The type alone selects the limits, which readInterval applies as 55 to 350 ms for every
    // weapon: a file value of 20 becomes 55, 500 becomes 350, and the MP5K's default of 83 passes
    // unchanged. A default outside that range would be limited in the same way.
    return {.section = section, .name = name, .description = description, .type = SettingType::Interval, .defaultValue = defaultValue,
            .integerField = field};
}

// The default is an int rather than a bool because it goes to the profile's integer reader, which
// returns it when the key is missing.
constexpr SettingKey booleanKey(const wchar_t* section, const wchar_t* name, const char* description, int defaultValue,
                                bool& (*field)(Settings&)) {
    // readSettingsFile compares the number with 0, so 2 turns a setting on just as 1 does. The
    // type and the field function have to agree, since the reader calls `booleanField` for this
    // type without checking it; setting both in one helper keeps them paired.
    return {.section = section, .name = name, .description = description, .type = SettingType::Boolean, .defaultValue = defaultValue,
            .booleanField = field};
}

// Reading order. Three keys share their default text with another key ("ReloadVolume" 0.28,
// "PSG1ReloadSpeed" and "SPAS15ReloadSpeed" 1.0, "R870ReloadSpeed" 1.45).
constexpr std::array keys{
    keyCodeKey(L"Controls", L"ToggleKey", "Key that switches the first-person mode on and off (Windows virtual-key code; 121 = F10)", 121, FIELD(toggleKey)),
    keyCodeKey(L"Controls", L"ReloadKey", "Key that reloads the weapon in hand (virtual-key code; 82 = R)", 82, FIELD(reloadKey)),
    keyCodeKey(L"Controls", L"FireModeKey", "Key that switches between automatic and single shot (virtual-key code; 66 = B)", 66, FIELD(fireModeKey)),
    floatKey(L"Viewmodel", L"VerticalFov", "Vertical field of view of the viewmodel, degrees", L"56", 40.0f, 95.0f, FIELD(verticalFov)),
    floatKey(L"Viewmodel", L"OffsetRight", "Viewmodel offset to the right, model units", L"2.35", -4.0f, 4.0f, FIELD(offsetRight)),
    floatKey(L"Viewmodel", L"OffsetUp", "Viewmodel offset upwards, model units", L"-4.15", -6.0f, 3.0f, FIELD(offsetUp)),
    floatKey(L"Viewmodel", L"OffsetForward", "Viewmodel offset forwards, model units", L"3.60", 0.0f, 8.0f, FIELD(offsetForward)),
    floatKey(L"Viewmodel", L"YawDegrees", "Viewmodel turn about the vertical axis, degrees", L"-11", -20.0f, 20.0f, FIELD(yawDegrees)),
    floatKey(L"Viewmodel", L"PitchDegrees", "Viewmodel tilt up or down, degrees", L"-6", -15.0f, 15.0f, FIELD(pitchDegrees)),
    floatKey(L"Viewmodel", L"HudScale", "Size of the first-person HUD", L"1.0", 0.65f, 1.8f, FIELD(hudScale)),
    floatKey(L"Viewmodel", L"HudAnchorX", "Horizontal position of the HUD, 0 = left edge, 1 = right edge", L"0.28", 0.0f, 1.0f, FIELD(hudAnchorX)),
    booleanKey(L"Viewmodel", L"ShowHudStats", "Show health, clock and money in the first-person HUD (1 = yes, 0 = no)", 1, FIELD(showHudStats)),
    booleanKey(L"Viewmodel", L"OrsaHud", "HUD style: 1 = the textured HUD from hud/OrsaHud.DTX when the pack has it, 0 = the plain built-in HUD", 1, FIELD(orsaHud)),
    floatKey(L"Viewmodel", L"SelectorAngle", "M4A1 fire-selector lever angle in the automatic position, degrees", L"90", -180.0f, 180.0f, FIELD(selectorAngle[0])),
    floatKey(L"Viewmodel", L"AkSelectorAngle", "AK47 fire-selector lever angle in the automatic position, degrees", L"-14", -90.0f, 90.0f, FIELD(selectorAngle[1])),
    floatKey(L"Audio", L"ShotVolume", "Volume of shots", L"0.24", 0.0f, 1.0f, FIELD(shotVolume)),
    floatKey(L"Audio", L"ReloadVolume", "Volume of reloads, bolts and knife swings", L"0.28", 0.0f, 1.0f, FIELD(reloadVolume)),
    floatKey(L"Audio", L"DryFireVolume", "Volume of the click of an empty weapon", L"0.30", 0.0f, 1.0f, FIELD(dryFireVolume)),
    floatKey(L"Audio", L"SelectorVolume", "Volume of fire-selector clicks", L"0.36", 0.0f, 1.0f, FIELD(selectorVolume)),
    floatKey(L"Gameplay", L"WalkSpeedScale", "Walking speed on foot in first person, a multiplier (higher is faster)", L"1.80", 0.5f, 2.1f, FIELD(walkSpeedScale)),
    booleanKey(L"Gameplay", L"StockDamage", "Damage of first-person shots: 1 = the original game's standard value for each weapon, 0 = what the game's weapon data holds (for example a modded weapon.dat)", 1, FIELD(stockDamage)),
    floatKey(L"Gameplay", L"M240ReloadSpeed", "M240G reload speed, times normal", L"1.50", 0.5f, 3.0f, FIELD(m240ReloadSpeed)),
    floatKey(L"Gameplay", L"BerettaReloadSpeed", "M9 reload speed, times normal", L"1.75", 0.5f, 3.0f, FIELD(berettaReloadSpeed)),
    floatKey(L"Gameplay", L"UMP45ReloadSpeed", "UMP45 reload speed, times normal", L"1.40", 0.5f, 3.0f, FIELD(ump45ReloadSpeed)),
    floatKey(L"Gameplay", L"HK69ReloadSpeed", "HK69 reload speed, times normal", L"1.64", 0.5f, 3.0f, FIELD(hk69ReloadSpeed)),
    floatKey(L"Gameplay", L"AW50ReloadSpeed", "AW50 reload speed, times normal", L"0.62", 0.5f, 3.0f, FIELD(aw50ReloadSpeed)),
    floatKey(L"Gameplay", L"AW50BoltAnimationSpeed", "AW50 bolt cycle speed, times normal", L"1.45", 0.5f, 3.0f, FIELD(aw50BoltAnimationSpeed)),
    floatKey(L"Gameplay", L"PSG1ReloadSpeed", "PSG1 reload speed, times normal", L"1.0", 0.5f, 3.0f, FIELD(psg1ReloadSpeed)),
    floatKey(L"Gameplay", L"SPAS15ReloadSpeed", "SPAS15 reload speed, times normal", L"1.0", 0.5f, 3.0f, FIELD(spas15ReloadSpeed)),
    floatKey(L"Gameplay", L"USAS12ReloadSpeed", "USAS12 reload speed, times normal", L"0.5621", 0.25f, 3.0f, FIELD(usas12ReloadSpeed)),
    floatKey(L"Gameplay", L"USAS12EmptyReloadSpeed", "USAS12 reload speed from empty, times normal", L"0.5724", 0.25f, 3.0f, FIELD(usas12EmptyReloadSpeed)),
    floatKey(L"Gameplay", L"R870ReloadSpeed", "M870 shell-by-shell reload speed, times normal", L"1.45", 0.5f, 3.0f, FIELD(r870ReloadSpeed)),
    floatKey(L"Viewmodel", L"WorldFov", "Field of view of the game camera in first person, degrees", L"74", 50.0f, 105.0f, FIELD(worldFov)),
    floatKey(L"Viewmodel", L"AW50ScopeFov", "Field of view through the AW50 scope, degrees", L"18", 8.0f, 42.0f, FIELD(aw50ScopeFov)),
    floatKey(L"Viewmodel", L"PSG1ScopeFov", "Field of view through the PSG1 scope, degrees", L"18", 8.0f, 42.0f, FIELD(psg1ScopeFov)),
    intervalKey(L"Gameplay", L"ShotIntervalMs", "M4A1 time between shots, milliseconds", 75, FIELD(shotIntervalMs[0])),
    intervalKey(L"Gameplay", L"AkShotIntervalMs", "AK47 time between shots, milliseconds", 100, FIELD(shotIntervalMs[1])),
    intervalKey(L"Gameplay", L"P90ShotIntervalMs", "P90 time between shots, milliseconds", 90, FIELD(shotIntervalMs[2])),
    intervalKey(L"Gameplay", L"M240ShotIntervalMs", "M240G time between shots, milliseconds", 90, FIELD(shotIntervalMs[3])),
    intervalKey(L"Gameplay", L"BerettaShotIntervalMs", "M9 time between shots, milliseconds", 155, FIELD(shotIntervalMs[4])),
    intervalKey(L"Gameplay", L"P14ShotIntervalMs", "P14 time between shots, milliseconds", 155, FIELD(shotIntervalMs[5])),
    intervalKey(L"Gameplay", L"DesertEagleShotIntervalMs", "Desert Eagle time between shots, milliseconds", 195, FIELD(shotIntervalMs[6])),
    intervalKey(L"Gameplay", L"MP5KShotIntervalMs", "MP5K time between shots, milliseconds", 83, FIELD(shotIntervalMs[7])),
    intervalKey(L"Gameplay", L"UMP45ShotIntervalMs", "UMP45 time between shots, milliseconds", 100, FIELD(shotIntervalMs[8])),
    booleanKey(L"Gameplay", L"AutoReload", "M4A1 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[0])),
    booleanKey(L"Gameplay", L"AkAutoReload", "AK47 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[1])),
    booleanKey(L"Gameplay", L"P90AutoReload", "P90 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[2])),
    booleanKey(L"Gameplay", L"M240AutoReload", "M240G reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[3])),
    booleanKey(L"Gameplay", L"BerettaAutoReload", "M9 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[4])),
    booleanKey(L"Gameplay", L"P14AutoReload", "P14 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[5])),
    booleanKey(L"Gameplay", L"DesertEagleAutoReload", "Desert Eagle reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[6])),
    booleanKey(L"Gameplay", L"MP5KAutoReload", "MP5K reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[7])),
    booleanKey(L"Gameplay", L"UMP45AutoReload", "UMP45 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[8])),
    booleanKey(L"Gameplay", L"LAWAutoReload", "LAW reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[9])),
    booleanKey(L"Gameplay", L"HK69AutoReload", "HK69 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[10])),
    booleanKey(L"Gameplay", L"AW50AutoReload", "AW50 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[11])),
    booleanKey(L"Gameplay", L"PSG1AutoReload", "PSG1 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[12])),
    booleanKey(L"Gameplay", L"SPAS15AutoReload", "SPAS15 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[13])),
    booleanKey(L"Gameplay", L"USAS12AutoReload", "USAS12 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[14])),
    booleanKey(L"Gameplay", L"R870AutoReload", "M870 reloads by itself when empty (1 = yes, 0 = no)", 0, FIELD(autoReload[15])),
    booleanKey(L"Gameplay", L"DefaultAutomatic", "Weapons start in automatic mode (1) or single shot (0)", 1, FIELD(defaultAutomatic)),
    booleanKey(L"Viewmodel", L"HideRightHud", "Hide the game's own weapon and ammunition display in first person (1 = yes, 0 = no)", 1, FIELD(hideRightHud)),
};

#undef FIELD

}  // namespace

// The span refers to the table itself, which lives as long as the program, so callers may keep it
// and nothing is copied. Its length follows from the entries, because the array's size is deduced:
// a new setting needs a field in Settings, a value at the matching position in defaultSettings and
// one entry in the table, but no count to update. Entries hold pointers to their texts, which
// therefore have to be string literals or live equally long.
std::span<const SettingKey> settingKeys() { return keys; }

}  // namespace trevik
