// velmar-check DIR over the sample pack and broken copies of it: one line per file, every problem
// of a broken pack at once, and the verdict on the last line.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lithtech/model.h"
#include "render/image_files.h"
#include "support/abc_writer.h"
#include "support/dtx_writer.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"
#include "tools/tool_runner.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

// Runs velmar-check on copies of a generated sample pack, damaged differently for each case, and
// checks the printed lines, the verdict and the exit status. File lines start with ok, missing or
// error: a missing optional file leaves the verdict at pack ok with status 0, while a single error
// line makes the pack unusable with status 1. The verdict is also checked against the number of
// error lines, so an unexpected error fails a case that does not list it. The last test compares
// two lists of weapon texture paths.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    const std::string text = test::readTextFile(path);
    return {text.begin(), text.end()};
}

// Reads the whole file before writing it back, since the write replaces what is being read. A size
// above the file's length leaves the contents as they were.
void truncateFile(const fs::path& path, std::size_t size) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    test::writeFile(path, bytes.data(), std::min(size, bytes.size()));
}

// Takes the expected text from the loader itself, so a case with a cut model does not fix which
// check fails first. Without an exception the result is "(loads)", which is no message of the
// loader and makes the expected line fail to match.
std::string loaderMessage(const std::vector<std::uint8_t>& file) {
    try {
        LithTechModel().loadFromMemory(file);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(loads)";
}

std::size_t countLines(const std::vector<std::string>& lines, const std::string& wanted) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), wanted));
}

// Pins the number of lines as well as their wording, so a file added to or dropped from the check
// shows up here even while the pack still passes.
TEST(PackCheck, TheIntactSamplePackIsAcceptedWithOneLinePerFile) {
    const test::TempDir dir;
    test::writeSamplePack(dir.path());
    const test::ToolResult result = test::runTool("velmar-check", {dir.path().string()});
    EXPECT_EQ(result.status, 0);
    // 18 viewmodels, every texture and effect model, 127 sounds, then the verdict.
    ASSERT_EQ(result.lines.size(), weaponCount + std::size(imageFiles) + 127 + 1);
    EXPECT_EQ(result.lines.front(), "ok weapons/M4A1/V_M4CARBINE.ABC");
    EXPECT_EQ(countLines(result.lines, "ok hud/OrsaHud.DTX"), 1u);
    EXPECT_EQ(countLines(result.lines, "ok sounds/shared/PistolSelectSwitch01.wav"), 1u);
    EXPECT_EQ(result.lines.back(), "pack ok");
    for (std::size_t i = 0; i + 1 < result.lines.size(); ++i)
        EXPECT_TRUE(result.lines[i].starts_with("ok ")) << result.lines[i];
}

// The sample pack is written once and copied for each case, so no case sees the damage of another.
// A case passes when its lines appear once each, none of the absent texts occurs, and the number
// of error lines gives exactly its verdict.
TEST(PackCheck, ABrokenCopyIsReportedFileByFile) {
    const std::string unopenable = "Could not open asset or asset size is invalid: ";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> breakPack;
        std::vector<std::string> lines;   // each must appear exactly once
        std::vector<std::string> absent;  // no line may contain these
        std::string verdict;
    };
    // Returns a pack breaker that captures by value; only the pointer is copied, so the argument
    // has to outlive the case, as a string literal does.
    const auto remove = [](const char* relative) { return [=](const fs::path& root) { fs::remove(root / relative); }; };
    // The expected message comes from the first half of this image in memory, and the case cuts
    // the file in the pack to the same length. The messages agree only while both hold the same
    // bytes.
    const std::vector<std::uint8_t> ak47 = test::abcImage(test::sampleViewmodel(1));
    const std::vector<std::uint8_t> ak47Half(ak47.begin(), ak47.begin() + static_cast<std::ptrdiff_t>(ak47.size() / 2));

    const Case cases[] = {
        {"a missing required texture and a truncated model",
         [&](const fs::path& root) {
             fs::remove(root / "weapons/shared/VA_TYPEB0.DTX");
             truncateFile(root / "weapons/AK47/V_AK47.ABC", ak47Half.size());
         },
         {"error weapons/AK47/V_AK47.ABC: " + loaderMessage(ak47Half),
          "error weapons/shared/VA_TYPEB0.DTX: " + unopenable + "VA_TYPEB0.DTX"},
         {},
         "pack unusable: 2 errors"},
        {"every clip mismatch of a viewmodel, not only the first",
         [](const fs::path& root) {
             test::AbcModel m4 = test::sampleViewmodel(0);
             // The length of a clip is its last key time, so moving that one key to 1835 is a
             // single millisecond over the expected 1834 and enough for an error.
             for (test::AbcAnimation& animation : m4.animations)
                 if (animation.name == "deploy1") animation.keyTimes.back() = 1835;
             std::erase_if(m4.animations, [](const test::AbcAnimation& a) { return a.name == "stow0"; });
             test::writeAbc(root / "weapons/M4A1/V_M4CARBINE.ABC", m4);
         },
         {"error weapons/M4A1/V_M4CARBINE.ABC: clip drawClip animation deploy1 lasts 1835 ms, expected 1834",
          "error weapons/M4A1/V_M4CARBINE.ABC: M4A1 animation is missing: stow0"},
         {"ok weapons/M4A1/V_M4CARBINE.ABC"},
         "pack unusable: 2 errors"},
        {"the M4A1 viewmodel is required",
         remove("weapons/M4A1/V_M4CARBINE.ABC"),
         {"error weapons/M4A1/V_M4CARBINE.ABC: " + unopenable + "V_M4CARBINE.ABC"},
         {},
         "pack unusable: 1 errors"},
        {"other viewmodels and textures are optional",
         [](const fs::path& root) {
             fs::remove(root / "weapons/Knife/V_KNIFE.ABC");
             fs::remove(root / "weapons/AK47/V_AK47.DTX");
         },
         {"missing weapons/Knife/V_KNIFE.ABC (optional)", "missing weapons/AK47/V_AK47.DTX (optional)"},
         {},
         "pack ok"},
        {"a HUD atlas of the wrong size",
         [](const fs::path& root) { test::writeDtx(root / "hud/OrsaHud.DTX", {.width = 256, .height = 256}); },
         {"error hud/OrsaHud.DTX: Orsa HUD atlas dimensions do not match"},
         {},
         "pack unusable: 1 errors"},
        {"no HUD atlas at all", remove("hud/OrsaHud.DTX"), {"missing hud/OrsaHud.DTX (optional)"}, {}, "pack ok"},
        {"a texture above its limit",
         [](const fs::path& root) { test::writeDtx(root / "hud/SCOPE01.DTX", {.width = 512, .height = 256}); },
         {"error hud/SCOPE01.DTX: " + unopenable + "SCOPE01.DTX"},
         {},
         "pack unusable: 1 errors"},
        {"a texture in an unsupported format",
         [](const fs::path& root) { test::writeDtx(root / "effects/models/SHELL01.DTX", {.format = 5}); },
         {"error effects/models/SHELL01.DTX: Expected a BGRA, BC1 or BC3 LithTech DTX texture"},
         {},
         "pack unusable: 1 errors"},
        {"a broken flash model while the flash set is complete",
         [](const fs::path& root) {
             // A model of another kind rather than a cut file: it is refused for not being a
             // muzzle flash. The grenade case below does the reverse with a flash model.
             test::writeAbc(root / "effects/flash/MUZZLEFLASH.ABC", test::rigidModel({{}, {}, {}}));
         },
         {"error effects/flash/MUZZLEFLASH.ABC: Expected a LithTech ABC version 106 muzzle flash"},
         {},
         "pack unusable: 1 errors"},
        {"without its second sprite the flash set is not read, broken model or not",
         [](const fs::path& root) {
             fs::remove(root / "effects/flash/MUZZLEFLASH02.DTX");
             // Ten bytes would be an error if the model were read, so the absence of any line
             // about it shows that the set was skipped.
             truncateFile(root / "effects/flash/MUZZLEFLASH.ABC", 10);
         },
         {"missing effects/flash/MUZZLEFLASH02.DTX (optional)"},
         {"effects/flash/MUZZLEFLASH.ABC", "MUZZLEFLASH_5SPIKES", "MUZZLEFLASH01"},
         "pack ok"},
        {"a broken grenade model",
         [](const fs::path& root) {
             test::writeAbc(root / "effects/models/W_69A1SHELL.ABC", test::flashModel({{}, {}, {}}));
         },
         {"error effects/models/W_69A1SHELL.ABC: Expected a LithTech ABC version 108 projectile"},
         {},
         "pack unusable: 1 errors"},
        {"a mandatory sound is missing",
         remove("sounds/M4A1/CarbineClip_In.wav"),
         {"error sounds/M4A1/CarbineClip_In.wav: " + unopenable + "CarbineClip_In.wav"},
         {},
         "pack unusable: 1 errors"},
        {"the selector click has a stand-in",
         remove("sounds/M4A1/CarbineSelector_Click.wav"),
         {"missing sounds/M4A1/CarbineSelector_Click.wav (optional)"},
         {},
         "pack ok"},
        // The plug-in reads the selector click whenever its name exists, but an optional sound only
        // when it is a file: a folder of that name fails the load in the first case only.
        {"a folder in place of a sound",
         [](const fs::path& root) {
             // The file has to go first, since a directory cannot be created under a name that a
             // file holds.
             fs::remove(root / "sounds/M4A1/CarbineSelector_Click.wav");
             fs::create_directory(root / "sounds/M4A1/CarbineSelector_Click.wav");
             fs::remove(root / "sounds/AK47/AK47Fire_Dry.wav");
             fs::create_directory(root / "sounds/AK47/AK47Fire_Dry.wav");
         },
         {"error sounds/M4A1/CarbineSelector_Click.wav: " + unopenable + "CarbineSelector_Click.wav",
          "missing sounds/AK47/AK47Fire_Dry.wav (optional)"},
         {},
         "pack unusable: 1 errors"},
        {"a stereo sound and a sound with a broken header",
         [](const fs::path& root) {
             test::writeWav(root / "sounds/AK47/AK47Fire_Shot.wav", {.channels = 2, .samples = {1, 2, 3, 4}});
             test::writeTextFile(root / "sounds/Knife/KnifeSwipe01.wav", "RIFX....WAVE");
         },
         {"error sounds/AK47/AK47Fire_Shot.wav: First-person audio must be mono 18, 22.05 or 44.1 kHz 16-bit PCM",
          "error sounds/Knife/KnifeSwipe01.wav: Invalid first-person WAV header"},
         {},
         "pack unusable: 2 errors"},
    };

    const test::TempDir base;
    test::writeSamplePack(base.path() / "Velmar");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        // Copies the contents of Velmar into the existing folder, so the temporary folder itself
        // is the pack root that breakPack and the tool receive.
        fs::copy(base.path() / "Velmar", dir.path(), fs::copy_options::recursive);
        c.breakPack(dir.path());
        const test::ToolResult result = test::runTool("velmar-check", {dir.path().string()});
        // Calling back() on an empty vector is undefined, so the case must stop here when nothing
        // was printed.
        ASSERT_FALSE(result.lines.empty());
        EXPECT_EQ(result.lines.back(), c.verdict);
        EXPECT_EQ(result.status, c.verdict == "pack ok" ? 0 : 1);
        for (const std::string& line : c.lines) EXPECT_EQ(countLines(result.lines, line), 1u) << line;
        std::size_t errors = 0;
        for (const std::string& line : result.lines) {
            errors += line.starts_with("error ") ? 1 : 0;
            for (const std::string& absent : c.absent) EXPECT_EQ(line.find(absent), std::string::npos) << line;
        }
        // Rebuilds the verdict from the counted lines. The wording has no singular, hence "1
        // errors".
        EXPECT_EQ(errors == 0 ? "pack ok" : "pack unusable: " + std::to_string(errors) + " errors", c.verdict);
    }
}

// The single line has a colon right after error, unlike the lines about a file in a pack, and no
// verdict follows. The status is 1, the same as for an unusable pack.
TEST(PackCheck, AFolderThatIsNotThereIsNoPack) {
    const test::TempDir dir;
    const test::ToolResult result = test::runTool("velmar-check", {(dir.path() / "nothing").string()});
    EXPECT_EQ(result.status, 1);
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0], "error: Not an asset folder: " + (dir.path() / "nothing").string());
}

// The renderer's list and the catalogue name the weapon textures independently; they must agree.
TEST(PackCheck, ImageListAgreesWithTheCatalogue) {
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const std::wstring_view wide = weaponTextureFiles[w];
        // Both tables are indexed by weapon, so their order must agree as well as their paths. The
        // copy narrows one wide character at a time, which is exact for ASCII paths.
        EXPECT_EQ(std::string(wide.begin(), wide.end()), weaponTexturePaths[w]);
    }
    // Held outside the per-weapon tables, so the loop does not reach it.
    const std::wstring_view hands = handsTextureFile;
    EXPECT_EQ(std::string(hands.begin(), hands.end()), handsTexturePath);
}

}  // namespace
}  // namespace trevik
