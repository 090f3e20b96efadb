#pragma once
// The fixed bank of 127 weapon sounds: their file names in bank order, the sub-folder each lives
// in, which are required, and the loader that fills the bank (with the few files it polishes).
// Standard library only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace trevik {

inline constexpr std::size_t soundCount = 127;

// File names in bank order. Callers play a sound by one of these names; the bank keeps the view
// of the constant here, never a copy.
inline constexpr std::array<std::string_view, soundCount> soundNames = {
    // Mandatory: the plug-in refuses to run without them.
    "CarbineFire_Shot.wav", "CarbineFire_Dry.wav", "CarbineClip_Out.wav", "CarbineClip_In.wav",
    "CarbineBarrel_In.wav",
    // Each with a stand-in from the mandatory ones.
    "CarbineSelector_Click.wav", "CarbineBarrel_OutIn.wav",
    // Optional.
    "AK47Fire_Shot.wav", "AK47Fire_Dry.wav", "AK47Clip_Out.wav", "AK47Clip_In.wav", "AK47Barrel_In.wav",
    "AK47Barrel_Out.wav", "AK47Barrel_OutIn.wav", "P90Fire_Shot.wav", "P90Fire_Dry.wav", "P90Clip_Out.wav",
    "P90Clip_In.wav", "P90Barrel_In.wav", "P90Barrel_Out.wav", "P90Barrel_OutIn.wav", "P90Switch_Off.wav",
    "P90Switch_On.wav", "FNM240GFire_Shot.wav", "CarbineSpec_CockHandle.wav", "FNM240AmmoLatchClose.wav",
    "FNM240AmmoLatchOpen.wav", "FNM240ChainAttach.wav", "FNM240ChainRelease.wav", "B92FFire_Shot.wav",
    "B92Fire_Dry.wav", "B92Barrel_In.wav", "B92Barrel_Out.wav", "B92Clip_In.wav", "B92Clip_Out.wav",
    "B92Switch_Off.wav", "B92Switch_On.wav", "GlockBarrel_OutIn.wav", "PistolShot_Silencer.wav",
    "ParaOrdFire_Dry.wav", "ParaOrdBarrel_In.wav", "ParaOrdBarrel_Out.wav", "ParaOrdBarrel_OutIn.wav",
    "ParaOrdClip_In.wav", "ParaOrdClip_Out.wav", "ParaOrdSwitch_Off.wav", "ParaOrdSwitch_On.wav",
    "DesEagleFire_Shot.wav", "DesEagleFire_Dry.wav", "DesEagleBarrel_In.wav", "DesEagleBarrel_Out.wav",
    "DesEagleBarrel_OutIn.wav", "DesEagleClip_In.wav", "DesEagleClip_Out.wav", "DesEagleSwitch_Off.wav",
    "DesEagleSwitch_On.wav", "MP5KFire_Shot.wav", "MP5KFire_Dry.wav", "MP5KBarrel_In.wav", "MP5KBarrel_Out.wav",
    "MP5KClip_In.wav", "MP5KClip_Out.wav", "MP5KSwitch_Off.wav", "MP5KSwitch_On.wav", "UMP45Fire_Shot.wav",
    "UMP45Fire_Dry.wav", "UMP45Barrel_In.wav", "UMP45Barrel_Out.wav", "UMP45Barrel_OutIn.wav", "UMP45Clip_In.wav",
    "UMP45Clip_Out.wav", "UMP45Switch_Off.wav", "UMP45Switch_On.wav", "LAWFire_Shot.wav", "LAWFire_Dry.wav",
    "LawPin_Open.wav", "LawBarrel_Out.wav", "LAWBarrel_In.wav", "LawPin_Close.wav", "LAWArmSwitch.wav",
    "LS6Fire_Shot.wav", "MachFire_Dry.wav", "LS6Barrel_Out.wav", "LS6Clip_Out.wav", "LS6Clip_In.wav",
    "LS6Barrel_In.wav", "PistolSelectSwitch02.wav", "PistolSelectSwitch01.wav", "AWMFire_Shot.wav",
    "PSG1Fire_Dry.wav", "PSG1Clip_Out.wav", "PSG1Clip_In.wav", "PSG1Barrel_In.wav", "PSG1Barrel_Out.wav",
    "PSG1Barrel_OutIn.wav", "PSG1Switch_On.wav", "PSG1Switch_Off.wav", "PSG1Fire_Shot.wav", "SPAS15Fire_Shot.wav",
    "SPAS15Fire_Dry.wav", "SPAS15Barrel_In.wav", "SPAS15Barrel_Out.wav", "SPAS15Barrel_OutIn.wav",
    "SPAS15Clip_In.wav", "SPAS15Clip_Out.wav", "SPAS15Switch_Off.wav", "SPAS15Switch_On.wav",
    "USAS12Fire_Shot.wav", "USAS12Fire_Dry.wav", "USAS12Barrel_In.wav", "USAS12Barrel_Out.wav",
    "USAS12Barrel_OutIn.wav", "USAS12Clip_In.wav", "USAS12Clip_Out.wav", "USAS12Switch_Safe.wav",
    "USAS12Switch_Semi.wav", "R870Fire_Shot.wav", "ShotgunFire_Dry01.wav", "R870Pump.wav", "BM1Clip_In.wav",
    "ShotgunSelectSwitch01.wav", "ShotgunSelectSwitch02.wav", "FragGrenadePin.wav", "flashgrenade_spoon.wav",
    "flashgrenade_pinring.wav", "KnifeSwipe01.wav", "KnifeSwipe02.wav",
};

// How the loader treats a missing file, by bank index.
enum class SoundRequirement {
    mandatory,    // 0..4: a missing or broken file stops the load
    substituted,  // 5, 6: a missing file is replaced by a copy of a mandatory sound
    optional,     // 7..126: a missing file leaves the entry empty
};
SoundRequirement soundRequirement(std::size_t index);
// The bank index whose samples stand in for a missing substituted entry (5 -> 1, 6 -> 4).
std::size_t soundSubstitute(std::size_t index);

// The sub-folder of the sounds root that holds `name` ("M4A1", "AK47", ..., "shared"), chosen by
// the first matching name prefix, compared case-insensitively.
std::string_view soundFolder(std::string_view name);
// root / folder / name.
std::filesystem::path soundPath(const std::filesystem::path& soundsRoot, std::string_view name);

// One bank entry. An empty entry (a missing optional file) has an empty name and no samples.
struct Sound {
    std::string_view name;              // a view of soundNames[i]; empty while the entry holds nothing
    std::vector<std::int16_t> samples;  // mono, 22 050 Hz; never empty in an entry with a name
};
using SoundBank = std::array<Sound, soundCount>;

// The whole bank read from `soundsRoot` (the folder "sounds" of the asset root): mandatory files
// loaded or the load fails, the two substitutes, optional files when they are regular files, and
// the knife, shotgun-switch and PSG1-switch files post-processed. Throws the messages of loadWav
// (and of readAsset, with the file name) for the first file that fails.
SoundBank loadSoundBank(const std::filesystem::path& soundsRoot);

// The post-processing steps, applied by loadSoundBank to the files of those names.
// Knife swipes longer than 8599 samples: drop the wind-up (8379 samples), fade the first 66 in.
void trimKnifeSwipe(std::vector<std::int16_t>& samples);
// Shotgun fire-mode switches: soft saturation g * ((1 - |g|) * 0.4 + 1) in single precision.
void saturateSwitch(std::vector<std::int16_t>& samples);
// PSG1 switches: peak between 1 and 27 999 scaled up to 28 000.
void levelToPeak(std::vector<std::int16_t>& samples);

}  // namespace trevik
