/*
 * Writes small WAV files into temporary folders, loads them as a sound bank, and compares the
 * entries with values worked out by hand. Entries sit at the positions of soundNames: 0 to 4 must
 * have a file, 5 and 6 fall back to another entry, and the rest may stay empty. Loads that are
 * meant to succeed therefore start from writeMandatory and then add the files their case needs.
 * Trimming, saturation and levelling are tested alone on bare vectors and again through a load,
 * where the entry's name decides which of them runs.
 */
#include "audio/sound_bank.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "audio/m4_audio.h"
#include "audio/wav.h"
#include "support/temp_dir.h"
#include "support/error_of.h"
#include "support/wav_writer.h"

namespace trevik {
namespace {

using Samples = std::vector<std::int16_t>;

// A sounds root with the five mandatory files, each a short ramp that tells them apart.
void writeMandatory(const std::filesystem::path& root) {
    // Relies on the mandatory names being the first five of soundNames. File i holds {i + 1, 7},
    // so entry 1 reads {2, 7} and entry 4 reads {5, 7}, and a mix-up shows in the first sample.
    for (std::size_t i = 0; i < 5; ++i)
        test::writeWav(soundPath(root, soundNames[i]), {.samples = Samples{static_cast<std::int16_t>(i + 1), 7}});
}

std::size_t indexOf(std::string_view name) {
    for (std::size_t i = 0; i < soundCount; ++i)
        if (soundNames[i] == name) return i;
    // ADD_FAILURE fails the test but lets it run on, so 0 is returned to keep the caller's
    // subscript in range.
    ADD_FAILURE() << "no bank entry " << name;
    return 0;
}

std::string loadError(const std::filesystem::path& root) {
    return test::errorOf([&] { loadSoundBank(root); });
}

// Case does not matter: cArBiNe.wav goes with the other Carbine names. PistolShot and
// PistolSelectSwitch land in different folders although they share seven letters, so a prefix cut
// down to "Pistol" would break one of them. The empty name and "ls", which is shorter than the LS6
// it begins like, come out as shared.
TEST(SoundBank, FolderByFirstMatchingPrefix) {
    struct Case {
        std::string_view name;
        std::string_view folder;
    } const cases[] = {
        {"CarbineFire_Shot.wav", "M4A1"},       {"CarbineSpec_CockHandle.wav", "M4A1"},
        {"AK47Clip_In.wav", "AK47"},            {"P90Switch_On.wav", "P90"},
        {"B92FFire_Shot.wav", "M9"},            {"FNM240GFire_Shot.wav", "M240G"},
        {"MP5KFire_Dry.wav", "MP5K"},           {"ParaOrdClip_In.wav", "P14"},
        {"DesEagleFire_Shot.wav", "DesertEagle"}, {"UMP45Clip_Out.wav", "UMP45"},
        {"LAWFire_Shot.wav", "LAW"},            {"LawPin_Open.wav", "LAW"},
        {"LS6Fire_Shot.wav", "HK69"},           {"AWMFire_Shot.wav", "AW50"},
        {"PSG1Switch_On.wav", "PSG1"},          {"SPAS15Switch_Off.wav", "SPAS15"},
        {"USAS12Switch_Semi.wav", "USAS12"},    {"R870Pump.wav", "M870"},
        {"FragGrenadePin.wav", "Grenade"},      {"KnifeSwipe01.wav", "Knife"},
        {"flashgrenade_spoon.wav", "Grenade"},  {"PistolShot_Silencer.wav", "P14"},
        {"BM1Clip_In.wav", "M870"},             {"PistolSelectSwitch01.wav", "shared"},
        {"MachFire_Dry.wav", "shared"},         {"GlockBarrel_OutIn.wav", "shared"},
        {"ShotgunFire_Dry01.wav", "shared"},    {"cArBiNe.wav", "M4A1"},
        {"", "shared"},                         {"ls", "shared"},
    };
    for (const Case& c : cases) EXPECT_EQ(soundFolder(c.name), c.folder) << c.name;
}

TEST(SoundBank, MandatorySubstitutedAndOptionalEntries) {
    test::TempDir root;
    writeMandatory(root.path());
    test::writeWav(soundPath(root.path(), "AK47Fire_Shot.wav"), {.samples = {42, 43}});
    // A folder where an optional file should be is not a sound.
    std::filesystem::create_directories(soundPath(root.path(), "P90Fire_Shot.wav"));

    const SoundBank bank = loadSoundBank(root.path());
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bank[i].name, soundNames[i]);
        EXPECT_EQ(bank[i].samples, (Samples{static_cast<std::int16_t>(i + 1), 7}));
    }
    // Missing selector click: the dry fire; missing cycle handle: the bolt release.
    EXPECT_EQ(bank[5].name, "CarbineSelector_Click.wav");
    // Entry 1 was written as {2, 7} and entry 4 as {5, 7}, so the two fallbacks can't be swapped
    // unnoticed. The entry keeps its own name and borrows only the samples.
    EXPECT_EQ(bank[5].samples, bank[1].samples);
    EXPECT_EQ(bank[6].name, "CarbineBarrel_OutIn.wav");
    EXPECT_EQ(bank[6].samples, bank[4].samples);
    // The bank keeps views of the plug-in's own names.
    EXPECT_EQ(bank[5].name.data(), soundNames[5].data());

    // The folder named P90Fire_Shot.wav ends in the else branch as well: it gives an empty entry,
    // not an error. An empty name marks an optional sound that was not loaded, even though
    // soundNames has a name for that position.
    for (std::size_t i = 7; i < soundCount; ++i) {
        if (soundNames[i] == "AK47Fire_Shot.wav") {
            EXPECT_EQ(bank[i].name, soundNames[i]);
            EXPECT_EQ(bank[i].samples, (Samples{42, 43}));
        } else {
            EXPECT_TRUE(bank[i].name.empty()) << soundNames[i];
            EXPECT_TRUE(bank[i].samples.empty()) << soundNames[i];
        }
    }
}

// With files of their own, entries 5 and 6 must not take the fallback. The values -1 and -2 occur
// in none of the mandatory ramps, so borrowed samples would be noticed.
TEST(SoundBank, SubstitutedEntriesLoadTheirOwnFile) {
    test::TempDir root;
    writeMandatory(root.path());
    test::writeWav(soundPath(root.path(), "CarbineSelector_Click.wav"), {.samples = {-1}});
    test::writeWav(soundPath(root.path(), "CarbineBarrel_OutIn.wav"), {.samples = {-2}});
    const SoundBank bank = loadSoundBank(root.path());
    EXPECT_EQ(bank[5].samples, Samples{-1});
    EXPECT_EQ(bank[6].samples, Samples{-2});
}

// Absence and damage are treated differently: an optional or substituted file may be absent, but
// once it exists and can't be decoded, the whole load throws. Only the message for a missing
// mandatory file carries the file name.
TEST(SoundBank, FirstBrokenFileStopsTheLoad) {
    struct Case {
        const char* what;
        std::string_view name;
        bool remove;  // else: replaced by a stereo file
        std::string message;
    } const cases[] = {
        {"missing mandatory", "CarbineClip_In.wav", true,
         "Could not open asset or asset size is invalid: CarbineClip_In.wav"},
        {"broken mandatory", "CarbineFire_Shot.wav", false, wavFormatMessage},
        {"broken substitute", "CarbineBarrel_OutIn.wav", false, wavFormatMessage},
        {"broken optional", "KnifeSwipe02.wav", false, wavFormatMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case keeps the damage of one case out of the next, where an earlier bad
        // file would throw first.
        test::TempDir root;
        writeMandatory(root.path());
        const std::filesystem::path path = soundPath(root.path(), c.name);
        if (c.remove)
            std::filesystem::remove(path);
        else
            test::writeWav(path, {.channels = 2, .samples = {1, 2}});
        EXPECT_EQ(loadError(root.path()), c.message);
    }
}

// 8600 samples is the shortest length tested that is cut: the first 8379 go and 221 remain. One
// sample less leaves the sound untouched. The test signal runs from -500 to 499, so the fade is
// checked on both signs; at j = 1 the source is -120, and -120 / 66 = -1.8 gives -1.
TEST(SoundBank, KnifeSwipesLoseTheirWindUp) {
    Samples longSwipe(8600);
    for (std::size_t i = 0; i < longSwipe.size(); ++i) longSwipe[i] = static_cast<std::int16_t>(i % 1000 - 500);
    Samples trimmed = longSwipe;
    trimKnifeSwipe(trimmed);
    ASSERT_EQ(trimmed.size(), 221u);
    // Faded in over 66 samples (j * s / 66, truncated toward zero), then the original.
    for (std::size_t j = 0; j < trimmed.size(); ++j) {
        const std::int32_t original = longSwipe[8379 + j];
        const std::int32_t expected = j < 66 ? static_cast<std::int32_t>(j) * original / 66 : original;
        EXPECT_EQ(trimmed[j], expected) << j;
    }
    Samples shortSwipe(8599, 1234);
    trimKnifeSwipe(shortSwipe);
    EXPECT_EQ(shortSwipe, Samples(8599, 1234));
}

TEST(SoundBank, ShotgunSwitchesAreSoftlySaturated) {
    // Single-precision g * ((1 - |g|) * 0.4 + 1), truncated toward zero.
    Samples samples{0, 1000, -1000, 16384, -16384, 32767, -32768, 30000, -1, 1};
    // For 16384, g is 0.5, and 0.5 * (0.5 * 0.4 + 1) = 0.6, which scales back to 19660.8 and is
    // cut to 19660. The boost fades out towards full scale, so 32767 and -32768 keep their values
    // and nothing wraps.
    saturateSwitch(samples);
    EXPECT_EQ(samples, (Samples{0, 1387, -1387, 19660, -19660, 32767, -32768, 31013, -1, 1}));
}

// The largest magnitude, of either sign, is raised to 28000 and the other samples follow by the
// same factor: a peak of 14000 doubles everything. Sounds already at or above 28000 are left
// alone, not turned down. Silence has no peak to divide by and stays silent. At a peak of 27999
// the factor is so close to 1 that -1 is still -1 after truncation.
TEST(SoundBank, LevelToPeak) {
    struct Case {
        Samples in;
        Samples expected;
    } const cases[] = {
        {{14000, -7000, 3}, {28000, -14000, 6}},
        {{-14000, 7001}, {-28000, 14002}},
        {{30000, -5}, {30000, -5}},
        {{28000, 1}, {28000, 1}},
        {{27999, -1}, {28000, -1}},
        {{0, 0}, {0, 0}},
        {{-32768, 100}, {-32768, 100}},
        {{1}, {28000}},
    };
    // Each case is copied because levelToPeak changes the samples in place and the table is const.
    for (Case c : cases) {
        levelToPeak(c.in);
        EXPECT_EQ(c.in, c.expected);
    }
}

TEST(SoundBank, PostProcessingByName) {
    test::TempDir root;
    writeMandatory(root.path());
    const Samples swipe(9000, 100);
    for (const char* name : {"KnifeSwipe01.wav", "KnifeSwipe02.wav"})
        test::writeWav(soundPath(root.path(), name), {.samples = swipe});
    for (const char* name : {"SPAS15Switch_Off.wav", "SPAS15Switch_On.wav", "USAS12Switch_Safe.wav",
                             "USAS12Switch_Semi.wav"})
        test::writeWav(soundPath(root.path(), name), {.samples = {16384}});
    // Not post-processed: same data under other names.
    test::writeWav(soundPath(root.path(), "P90Switch_On.wav"), {.samples = {16384}});
    test::writeWav(soundPath(root.path(), "FragGrenadePin.wav"), {.samples = swipe});
    // PSG1 On borrows the shared pistol switch 01 and levels it; Off keeps its own file (there is no
    // switch 02) and levels it; a loud PSG1 file stays as it is.
    test::writeWav(soundPath(root.path(), "PistolSelectSwitch01.wav"), {.samples = {7000, -3500}});
    // The file's own sample 5 must not reach the bank; the entry is filled from the shared switch
    // instead.
    test::writeWav(soundPath(root.path(), "PSG1Switch_On.wav"), {.samples = {5}});
    test::writeWav(soundPath(root.path(), "PSG1Switch_Off.wav"), {.samples = {-14000, 70}});
    // At a peak of 14000 this would double if levelling went by the PSG1 prefix alone, so it shows
    // that only the switches are levelled.
    test::writeWav(soundPath(root.path(), "PSG1Fire_Shot.wav"), {.samples = {14000}});

    const SoundBank bank = loadSoundBank(root.path());
    for (const char* name : {"KnifeSwipe01.wav", "KnifeSwipe02.wav"}) {
        const Samples& samples = bank[indexOf(name)].samples;
        // 621 samples remain. With a constant input of 100 the fade reads off directly: 0 at the
        // start, 33 * 100 / 66 = 50 halfway, and the full 100 from sample 66 on.
        ASSERT_EQ(samples.size(), 9000u - 8379u) << name;
        EXPECT_EQ(samples[0], 0);
        EXPECT_EQ(samples[33], 50);
        EXPECT_EQ(samples[66], 100);
    }
    for (const char* name : {"SPAS15Switch_Off.wav", "SPAS15Switch_On.wav", "USAS12Switch_Safe.wav",
                             "USAS12Switch_Semi.wav"})
        EXPECT_EQ(bank[indexOf(name)].samples, Samples{19660}) << name;
    EXPECT_EQ(bank[indexOf("P90Switch_On.wav")].samples, Samples{16384});
    EXPECT_EQ(bank[indexOf("FragGrenadePin.wav")].samples, swipe);
    // The lender keeps its quiet samples: levelling works on the borrowed copy, where 7000 becomes
    // 28000 and -3500 becomes -14000.
    EXPECT_EQ(bank[indexOf("PistolSelectSwitch01.wav")].samples, (Samples{7000, -3500}));
    EXPECT_EQ(bank[indexOf("PSG1Switch_On.wav")].samples, (Samples{28000, -14000}));
    EXPECT_EQ(bank[indexOf("PSG1Switch_Off.wav")].samples, (Samples{-28000, 140}));
    EXPECT_EQ(bank[indexOf("PSG1Fire_Shot.wav")].samples, Samples{14000});
}

TEST(SoundBank, PsgSwitchWithoutItsOwnFileStaysEmpty) {
    test::TempDir root;
    writeMandatory(root.path());
    // This file is on disk, yet the Off switch does not borrow it, unlike the On switch with
    // number 01.
    test::writeWav(soundPath(root.path(), "PistolSelectSwitch02.wav"), {.samples = {100}});
    const SoundBank bank = loadSoundBank(root.path());
    EXPECT_TRUE(bank[indexOf("PSG1Switch_Off.wav")].name.empty());
    EXPECT_TRUE(bank[indexOf("PSG1Switch_Off.wav")].samples.empty());
}

// The empty folder makes the load throw for want of the mandatory files. The pump sound, found
// only in the first folder, tells which bank is in place: it survives the failed load and
// disappears after the next good one.
TEST(SoundBank, AudioLoadReplacesTheBankOnlyOnSuccess) {
    test::TempDir first;
    writeMandatory(first.path());
    test::writeWav(soundPath(first.path(), "R870Pump.wav"), {.samples = {9}});
    test::TempDir second;
    writeMandatory(second.path());
    test::TempDir broken;

    M4Audio audio;
    audio.load(first.path());
    EXPECT_EQ(audio.sounds[indexOf("R870Pump.wav")].samples, Samples{9});
    EXPECT_THROW(audio.load(broken.path()), std::runtime_error);
    EXPECT_EQ(audio.sounds[indexOf("R870Pump.wav")].samples, Samples{9});
    // A second load leaves no trace of files that are gone.
    audio.load(second.path());
    EXPECT_TRUE(audio.sounds[indexOf("R870Pump.wav")].name.empty());
}

}  // namespace
}  // namespace trevik
