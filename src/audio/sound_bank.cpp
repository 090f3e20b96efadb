/*
 * Turns the WAV files under a sounds root into the bank of sample vectors that voices play from.
 * loadSoundBank walks soundNames by index in three runs, mandatory, substituted, then optional;
 * soundPath finds each file through the prefix table and loadWav reads it. The order matters,
 * because substituted entries copy samples the first run has loaded. Optional sounds also pass
 * through postProcess, which edits a few of them in place, chosen by exact name. The bank is built
 * in a local, so an exception on the way hands back no partial bank.
 */
#include "audio/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "audio/wav.h"

namespace trevik {
namespace {

// A name dropped from the list would leave an empty view at the end; the bank must be full.
static_assert(!soundNames[soundCount - 1].empty());

// These two bounds split soundNames by position, so reordering that list changes which files are
// required.
constexpr std::size_t mandatoryCount = 5;
constexpr std::size_t firstOptional = 7;

struct FolderRule {
    // An uppercase letter here would never match, since only the file name is lowered before the
    // compare.
    std::string_view prefix;  // lowercase
    std::string_view folder;
};

// First match wins; everything else lives in "shared".
constexpr FolderRule folderRules[] = {
    {"carbine", "M4A1"},    {"ak47", "AK47"},     {"p90", "P90"},       {"b92", "M9"},
    {"fnm240", "M240G"},    {"mp5k", "MP5K"},     {"paraord", "P14"},   {"deseagle", "DesertEagle"},
    {"ump45", "UMP45"},     {"law", "LAW"},       {"ls6", "HK69"},      {"awm", "AW50"},
    {"psg1", "PSG1"},       {"spas15", "SPAS15"}, {"usas12", "USAS12"}, {"r870", "M870"},
    {"frag", "Grenade"},    {"knife", "Knife"},   {"flashgrenade", "Grenade"},
    {"pistolshot", "P14"},  {"bm1", "M870"},
};

bool startsWithIgnoringCase(std::string_view name, std::string_view lowerPrefix) {
    if (name.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

bool isAny(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool pathExists(const std::filesystem::path& path) {
    // The error_code overload does not throw: a path that can't be queried counts as absent.
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The PSG1 switches sound like the pistol switches of the shared folder when those exist.
void borrowPistolSwitch(std::vector<std::int16_t>& samples, const std::filesystem::path& soundsRoot,
                        std::string_view pistolName) {
    const std::filesystem::path pistol = soundsRoot / "shared" / pistolName;
    if (!isRegularFile(pistol)) return;
    std::vector<std::int16_t> borrowed = loadWav(pistol);
    // An empty result keeps the PSG1 recording already loaded.
    if (!borrowed.empty()) samples = std::move(borrowed);
}

void postProcess(std::string_view name, std::vector<std::int16_t>& samples, const std::filesystem::path& soundsRoot) {
    if (isAny(name, {"KnifeSwipe01.wav", "KnifeSwipe02.wav"})) {
        trimKnifeSwipe(samples);
    } else if (isAny(name, {"SPAS15Switch_Off.wav", "SPAS15Switch_On.wav", "USAS12Switch_Safe.wav",
                            "USAS12Switch_Semi.wav"})) {
        saturateSwitch(samples);
    } else if (name == "PSG1Switch_On.wav") {
        borrowPistolSwitch(samples, soundsRoot, "PistolSelectSwitch01.wav");
        levelToPeak(samples);
    } else if (name == "PSG1Switch_Off.wav") {
        borrowPistolSwitch(samples, soundsRoot, "PistolSelectSwitch02.wav");
        levelToPeak(samples);
    }
}

}  // namespace

SoundRequirement soundRequirement(std::size_t index) {
    if (index < mandatoryCount) return SoundRequirement::mandatory;
    if (index < firstOptional) return SoundRequirement::substituted;
    return SoundRequirement::optional;
}

// Meaningful for 5 and 6 only; both results lie below mandatoryCount, so their samples are loaded
// first.
std::size_t soundSubstitute(std::size_t index) { return index == 5 ? 1 : 4; }

std::string_view soundFolder(std::string_view name) {
    for (const FolderRule& rule : folderRules)
        if (startsWithIgnoringCase(name, rule.prefix)) return rule.folder;
    return "shared";
}

std::filesystem::path soundPath(const std::filesystem::path& soundsRoot, std::string_view name) {
    return soundsRoot / soundFolder(name) / name;
}

void trimKnifeSwipe(std::vector<std::int16_t>& samples) {
    // The recorded swipes start with a long wind-up; the knife's swing clip starts at the cut.
    if (samples.size() <= 8599) return;
    // More than 8599 samples came in, so at least 221 remain and the 66-sample fade stays in
    // range.
    samples.erase(samples.begin(), samples.begin() + 8379);
    for (std::int32_t j = 0; j < 66; ++j) {
        std::int16_t& sample = samples[static_cast<std::size_t>(j)];
        // Multiplying before dividing keeps the ramp in integers: factor 0 at j = 0, one half at
        // 33, 65/66 at 65.
        sample = static_cast<std::int16_t>(j * sample / 66);
    }
}

void saturateSwitch(std::vector<std::int16_t>& samples) {
    for (std::int16_t& sample : samples) {
        float g = static_cast<float>(sample) / 32768.0f;
        // Quiet samples gain almost 1.4 times, full scale stays put: 16384 is g = 0.5, becomes 0.6
        // and is stored as 19660.
        g = g * ((1.0f - std::fabs(g)) * 0.4f + 1.0f);
        const float scaled = std::clamp(g * 32768.0f, -32768.0f, 32767.0f);
        sample = static_cast<std::int16_t>(scaled);  // truncates toward zero
    }
}

void levelToPeak(std::vector<std::int16_t>& samples) {
    std::int32_t peak = 0;
    // Widened before abs, so -32768 counts as 32768.
    for (const std::int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<std::int32_t>(sample)));
    // A peak of 0 would divide by zero below; 28000 or more is left alone, so this never
    // attenuates.
    if (peak < 1 || peak > 27999) return;
    // The product is at most 27999 * 28000, which fits 32 bits. With a peak of 14000 every sample
    // doubles.
    for (std::int16_t& sample : samples) sample = static_cast<std::int16_t>(sample * 28000 / peak);
}

SoundBank loadSoundBank(const std::filesystem::path& soundsRoot) {
    SoundBank bank{};
    // Mandatory sounds.
    for (std::size_t i = 0; i < mandatoryCount; ++i)
        bank[i] = {soundNames[i], loadWav(soundPath(soundsRoot, soundNames[i]))};
    // The selector click and the cycle-handle sound fall back to the dry fire and the bolt release.
    for (std::size_t i = mandatoryCount; i < firstOptional; ++i) {
        const std::filesystem::path path = soundPath(soundsRoot, soundNames[i]);
        bank[i].name = soundNames[i];
        // Only absence triggers the copy; a path that exists goes to loadWav, whatever its
        // content.
        bank[i].samples = pathExists(path) ? loadWav(path) : bank[soundSubstitute(i)].samples;
    }
    // Optional sounds: an absent file leaves its entry empty and playing it does nothing.
    for (std::size_t i = firstOptional; i < soundCount; ++i) {
        const std::filesystem::path path = soundPath(soundsRoot, soundNames[i]);
        if (!isRegularFile(path)) continue;
        std::vector<std::int16_t> samples = loadWav(path);
        // Runs only for files found above, so a missing PSG1 switch stays empty even when the
        // pistol switch exists.
        postProcess(soundNames[i], samples, soundsRoot);
        bank[i] = {soundNames[i], std::move(samples)};
    }
    return bank;
}

}  // namespace trevik
