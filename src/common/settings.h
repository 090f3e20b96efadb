#pragma once
// Every user-tunable value of the plug-in, read once from "Velmar.ini" in the asset folder on the
// first frame. The file is optional: a missing file, section or key, or a value that does not
// convert, gives the default; numbers are clamped to fixed ranges. No write-back, no reload.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/weapon_index.h"

namespace trevik {

struct Settings {
    // Viewmodel placement (degrees, model units) and the HUD's scale and horizontal anchor.
    float verticalFov;
    float offsetRight;
    float offsetUp;
    float offsetForward;
    float yawDegrees;
    float pitchDegrees;
    float hudScale;
    float hudAnchorX;
    bool showHudStats;
    bool orsaHud;
    // Windows virtual-key codes, 1..254.
    std::uint32_t toggleKey;
    std::uint32_t reloadKey;
    std::uint32_t fireModeKey;
    // Fire-selector lever angle in the automatic position, degrees, by weapon.
    std::array<float, weaponCount> selectorAngle;
    // Sound volumes, 0..1.
    float shotVolume;
    float reloadVolume;
    float dryFireVolume;
    float selectorVolume;
    float walkSpeedScale;
    bool stockDamage;
    // Field of view of the world camera and of the two scopes, degrees.
    float worldFov;
    float aw50ScopeFov;
    float psg1ScopeFov;
    // Playback-speed multipliers of reload and bolt clips.
    float m240ReloadSpeed;
    float berettaReloadSpeed;
    float ump45ReloadSpeed;
    float hk69ReloadSpeed;
    float aw50ReloadSpeed;
    float aw50BoltAnimationSpeed;
    float psg1ReloadSpeed;
    float spas15ReloadSpeed;
    float usas12ReloadSpeed;
    float usas12EmptyReloadSpeed;
    float r870ReloadSpeed;
    // Milliseconds between shots, by weapon; 0..8 from the file, the rest fixed.
    std::array<std::uint32_t, weaponCount> shotIntervalMs;
    // Reload by itself once the magazine runs dry, by weapon; the grenade and knife never do.
    std::array<bool, weaponCount> autoReload;
    bool defaultAutomatic;
    bool hideRightHud;
};

// The built-in record: what every reader sees before the file has been read.
inline constexpr Settings defaultSettings{
    56.0f, 2.35f, -4.15f, 3.60f, -11.0f, -6.0f, 1.0f, 0.28f,
    true, true,
    121, 82, 66,
    {90.0f, -14.0f, 45.0f},
    0.24f, 0.28f, 0.30f, 0.36f,
    1.80f, true,
    74.0f, 18.0f, 18.0f,
    1.50f, 1.75f, 1.40f, 1.64f, 0.62f, 1.45f, 1.0f, 1.0f, 0.5621f, 0.5724f, 1.45f,
    {75, 100, 90, 90, 155, 155, 195, 83, 100, 375, 459, 2800, 542, 400, 433, 959, 0, 0},
    {},
    true, true,
};

// The process-wide settings, statically initialised with the defaults.
extern Settings settings;

// Reads "Velmar.ini" from the asset folder, replaces `settings` in one step, and resets the
// remembered fire mode of every weapon to `defaultAutomatic`. Throws what assetRoot() throws.
void loadSettings();

// Reads every key from `path` into a fresh record, exactly as loadSettings does.
Settings readSettingsFile(const std::filesystem::path& path);

// One float key: the text (at most 31 characters) converted with the standard conversion and
// clamped to [min, max]; `defaultText` converted the same way when the key is missing or does not
// convert to a finite number.
float readIniFloat(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* defaultText,
                   float min, float max);

}  // namespace trevik
