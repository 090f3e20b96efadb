// velmar-check DIR: runs the plug-in's own loaders, with their limits and rules, over every file
// of an asset pack (the folder "Velmar") and reports each one. The plug-in stops at the first error
// and runs without its first-person mode; a modder needs every problem at once, so this goes on
// through the viewmodels, textures, effect models and sounds and counts the errors.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "audio/sound_bank.h"
#include "audio/wav.h"
#include "../pack_folder_hint.h"
#include "commands.h"
#include "lithtech/dtx.h"
#include "lithtech/model.h"
#include "render/image_files.h"
#include "render/image_loading.h"
#include "weapons/action_clips.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::check {
namespace {

// One line per file on stdout; errors are counted for the verdict.
struct PackReport {
    int errors = 0;

    void ok(const std::string& path) { std::printf("ok %s\n", path.c_str()); }
    void missing(const std::string& path) { std::printf("missing %s (optional)\n", path.c_str()); }
    void error(const std::string& path, const std::string& message) {
        std::printf("error %s: %s\n", path.c_str(), message.c_str());
        ++errors;
    }
};

// The pack's paths are plain ASCII.
std::string narrow(std::wstring_view text) {
    std::string result;
    for (const wchar_t c : text) result.push_back(static_cast<char>(c));
    return result;
}

// A viewmodel loads as the plug-in loads it; then every clip of its timing list is compared with
// its animation.
void checkViewmodel(const std::filesystem::path& root, WeaponIndex index, PackReport& report) {
    const std::string relative(viewmodelPaths[index]);
    const std::filesystem::path path = root / viewmodelPaths[index];
    LithTechModel model;
    try {
        // Only the M4A1 is required; any other weapon without a model stays in the game's view.
        std::error_code unknown;  // a path that cannot be queried counts as absent, as in the plug-in
        if (index != 0 && !std::filesystem::exists(path, unknown)) return report.missing(relative);
        model.load(path);
    } catch (const std::runtime_error& error) {
        return report.error(relative, error.what());
    }
    // The plug-in's own timing check, but every problem reported rather than the first.
    const std::vector<ClipTimingProblem> problems = clipTimingProblems(model, clipTimingList[index]);
    for (const ClipTimingProblem& problem : problems) {
        if (problem.animationMissing) {
            try {
                model.animation(problem.clip->animation);  // throws the loader's message for it
            } catch (const std::runtime_error& error) {
                report.error(relative, error.what());
            }
            continue;
        }
        report.error(relative, "clip " + std::string(clipName(*problem.clip)) + " animation " +
                                   std::string(problem.clip->animation) + " lasts " + std::to_string(problem.actualMs) +
                                   " ms, expected " + std::to_string(problem.clip->durationMs));
    }
    if (problems.empty()) report.ok(relative);
    // The loader asks for "idle0" only on the M4A1, but every weapon is posed with it while idle,
    // and a missing animation then stops the first-person mode in the middle of play.
    const bool idles = std::any_of(model.animations.begin(), model.animations.end(),
                                   [](const Animation& animation) { return animation.name == "idle0"; });
    if (!idles)
        std::fprintf(stderr, "velmar-check: note: %s has no animation \"idle0\", which the weapon shows while idle\n",
                     relative.c_str());
}

bool isPresent(const std::filesystem::path& path) { return std::filesystem::is_regular_file(path); }

// A compressed texture whose full-size level is not a whole number of 4 x 4 blocks passes the
// loader's check, but Direct3D 9 devices refuse to create it (wine's does), so the game would draw
// without it, or, for the M4A1's or the hands' texture, not enter first person at all.
void noteUnusableTexture(const std::string& relative, const DtxHeader& header) {
    if (header.format == DtxFormat::bgra || (header.width % 4 == 0 && header.height % 4 == 0)) return;
    std::fprintf(stderr,
                 "velmar-check: note: %s is a %s texture of %u x %u; Direct3D 9 refuses compressed textures "
                 "whose sides are not multiples of 4\n",
                 relative.c_str(), header.format == DtxFormat::bc1 ? "BC1" : "BC3", unsigned{header.width},
                 unsigned{header.height});
}

// Each file is decided, read and checked by the renderer's own image rules; where the renderer
// would stop at the first problem, every file is reported here.
void checkImageFile(const std::filesystem::path& root, const ImageFile& file, PackReport& report) {
    const std::string relative = narrow(file.path);
    try {
        // Required files are read without asking, so that their absence gets the loader's message.
        if (file.rule != ImageFileRule::required && !imageFilePresent(root, file)) return report.missing(relative);
        if (!imageFileIsRead(root, file)) {
            std::fprintf(stderr,
                         "velmar-check: %s is not used: the muzzle flash needs effects/flash/MUZZLEFLASH.ABC, "
                         "MUZZLEFLASH01.DTX and MUZZLEFLASH02.DTX\n",
                         relative.c_str());
            return;
        }
        const ImageFileContents contents = readImageFile(root, file);
        report.ok(relative);
        if (file.kind == ImageFileKind::texture) noteUnusableTexture(relative, dtxHeader(contents.image));
    } catch (const std::runtime_error& error) {
        report.error(relative, error.what());
    }
}

void checkSound(const std::filesystem::path& soundsRoot, std::size_t index, PackReport& report) {
    const std::string_view name = soundNames[index];
    const std::string relative = "sounds/" + std::string(soundFolder(name)) + "/" + std::string(name);
    const std::filesystem::path path = soundPath(soundsRoot, name);
    try {
        switch (soundRequirement(index)) {
            case SoundRequirement::mandatory:
                break;
            case SoundRequirement::substituted:
                if (!std::filesystem::exists(path)) return report.missing(relative);
                break;
            case SoundRequirement::optional:
                if (!isPresent(path)) return report.missing(relative);
                break;
        }
        loadWav(path);
        report.ok(relative);
    } catch (const std::runtime_error& error) {
        report.error(relative, error.what());
    }
}

}  // namespace

int runPack(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("DIR");
    const std::filesystem::path root(arguments[0]);
    std::error_code queryError;
    if (!std::filesystem::is_directory(root, queryError)) return loaderError("Not an asset folder: " + arguments[0]);
    if (const std::optional<std::string> hint = tools::packFolderHint(arguments[0])) {
        std::fprintf(stderr, "%s\n", hint->c_str());
        return 1;
    }

    PackReport report;
    // In the plug-in's load order: viewmodels, textures and effect models, sounds.
    for (WeaponIndex index = 0; index < weaponCount; ++index) checkViewmodel(root, index, report);
    for (const ImageFile& file : imageFiles) checkImageFile(root, file, report);
    for (std::size_t index = 0; index < soundCount; ++index) checkSound(root / "sounds", index, report);

    if (report.errors == 0) {
        std::puts("pack ok");
        return 0;
    }
    std::printf("pack unusable: %d errors\n", report.errors);
    return 1;
}

}  // namespace trevik::check
