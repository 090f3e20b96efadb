// velmar-pack build MANIFEST OUTDIR: every file of the manifest converted into a fresh pack
// folder beside OUTDIR/Velmar, validated as velmar-check DIR validates it, renamed into place
// only when all of it passed, then previewed into OUTDIR/preview.

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "embedded_tools.h"
#include "manifest.h"
#include "render/image_files.h"

namespace trevik::pack {
namespace {

namespace fs = std::filesystem;

// Width and height stay strings because they are handed on as command-line words to the preview
// tool; parseBuild has checked them as numbers by then.
struct BuildOptions {
    fs::path manifest, out;
    bool preview = true;
    std::string width = "1280", height = "720";
};

BuildOptions parseBuild(const Arguments& arguments) {
    BuildOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--no-preview") {
            options.preview = false;
        } else if (a == "--width" || a == "--height") {
            if (i + 1 >= arguments.size()) throw UsageProblem{a + " needs a value"};
            const std::string& value = arguments[++i];
            // The preview's own limits, checked before anything is converted.
            const bool digits = !value.empty() && value.size() <= 4 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            // The digit test comes first, so std::stoi sees one to four digits and cannot throw.
            // 64 and 4096 pass, 63 and 4097 do not, and "0064" passes as 64. The value is the next
            // argument whatever it looks like, so "--width --height" fails here with "--height" as
            // the value.
            if (!digits || std::stoi(value) < 64 || std::stoi(value) > 4096)
                throw UsageProblem{a + " must be a whole number from 64 to 4096: " + value};
            (a == "--width" ? options.width : options.height) = value;
        } else if (a.starts_with("--")) {
            throw UsageProblem{"unknown option for build: " + a};
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) throw UsageProblem{"build needs MANIFEST OUTDIR"};
    options.manifest = positional[0];
    options.out = positional[1];
    return options;
}

// The table's wide paths are narrowed character by character and compared exactly, so case and
// separators must match the manifest's pack path. A path that is not in the table gets the
// small-asset limit.
std::uint32_t textureLimit(const std::string& packPath) {
    for (const ImageFile& file : imageFiles) {
        std::string path;
        for (const wchar_t c : file.path) path.push_back(static_cast<char>(c));
        if (path == packPath) return file.limit;
    }
    return smallAssetLimit;
}

// A bad option leaves here as UsageProblem and bad input as std::runtime_error; runBuild reports
// the first against the manifest line and the second against the source file.
std::vector<std::uint8_t> convertEntry(const ManifestEntry& entry, std::string& summary) {
    const Warn warn = [&](const std::string& w) { warning(entry.source.string(), w); };
    switch (entry.kind) {
        case EntryKind::model:
            summary = entry.detail + " viewmodel";
            return convertModel(entry.detail, entry.source, entry.options, warn);
        case EntryKind::rigid:
            summary = entry.detail + " model";
            return convertRigid(entry.detail, entry.source, entry.options);
        case EntryKind::texture: {
            // The pack path stands in for the output file: convertTexture looks at its file name
            // but writes nothing to it.
            std::vector<std::uint8_t> image = convertTexture(entry.source, entry.packPath, entry.options, summary);
            const std::uint32_t limit = textureLimit(entry.packPath);
            if (image.size() > limit)
                throw std::runtime_error("The texture takes " + std::to_string(image.size()) + " bytes; " + entry.packPath +
                                         " may hold at most " + std::to_string(limit) +
                                         ": make the image smaller or use --format bc1");
            return image;
        }
        case EntryKind::sound:
            return convertSoundFile(entry.source, entry.options, warn, summary);
    }
    return {};
}

// The arguments come by value because argv needs writable character pointers that live until the
// tool returns. The closing null is not counted: two arguments give argc 2 and three pointers.
int runTool(int (*tool)(int, char**), std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return tool(static_cast<int>(arguments.size()), argv.data());
}

// Errors are dropped on purpose of the signature: a path that does not exist is a normal case
// here.
void removeAll(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
}

}  // namespace

// A UsageProblem from parseBuild is not caught here; it reaches the caller before the disk is
// touched.
int runBuild(const Arguments& arguments) {
    const BuildOptions options = parseBuild(arguments);
    std::vector<ManifestEntry> entries;
    try {
        entries = readManifest(options.manifest);
    } catch (const std::runtime_error& error) {
        return inputError(options.manifest.string(), error.what());
    }
    std::error_code error;
    fs::create_directories(options.out, error);
    // A folder that already exists sets no error, so building again into the same OUTDIR works.
    if (error) return inputError(options.out.string(), "Cannot create the folder");
    const fs::path finalPack = options.out / "Velmar";
    const fs::path staging = options.out / "Velmar.partial";
    // Files left by an interrupted build would otherwise be validated and moved into place with
    // the new ones.
    removeAll(staging);

    std::size_t done = 0;
    for (const ManifestEntry& entry : entries) {
        std::string summary;
        try {
            const std::vector<std::uint8_t> image = convertEntry(entry, summary);
            writeFileInPlace(staging / entry.packPath, image);
        } catch (const UsageProblem& problem) {
            // The first entry that fails ends the build, and the files converted before it go too.
            removeAll(staging);
            return inputError(options.manifest.string(), "line " + std::to_string(entry.line) + ": " + problem.message);
        } catch (const std::runtime_error& failure) {
            removeAll(staging);
            return inputError(entry.source.string(), failure.what());
        }
        ++done;
        std::fprintf(stderr, "velmar-pack: [%zu/%zu] %s from %s (%s)\n", done, entries.size(), entry.packPath.c_str(),
                     entry.source.filename().string().c_str(), summary.c_str());
    }

    // The same validation as velmar-check DIR, its report on stdout.
    std::fflush(stderr);
    // The check runs on the staging folder, so a failure leaves the pack at finalPack as it was.
    const int checked = runTool(velmarCheckMain, {"velmar-check", staging.string()});
    std::fflush(stdout);
    if (checked != 0) {
        removeAll(staging);
        return inputError(options.manifest.string(),
                          "the pack fails validation (the errors are listed above); nothing was written");
    }
    // Into place: the old pack goes only once the new one is complete.
    const fs::path old = options.out / "Velmar.old";
    // A directory cannot be renamed onto one that holds files, so a leftover Velmar.old must go
    // before the current pack is set aside under that name.
    removeAll(old);
    if (fs::exists(finalPack, error)) fs::rename(finalPack, old, error);
    fs::rename(staging, finalPack, error);
    if (error) {
        removeAll(staging);
        return inputError(finalPack.string(), "Cannot move the finished pack into place");
    }
    removeAll(old);

    int previewed = 0;
    // The preview reads the pack at its final path, so it has to follow the renames. If it fails,
    // the pack stays and the exit status is 1 instead of 2.
    if (options.preview) {
        previewed = runTool(velmarPreviewMain, {"velmar-preview", finalPack.string(), (options.out / "preview").string(),
                                                "--width", options.width, "--height", options.height});
        std::fflush(stdout);
    }
    std::fprintf(stderr, "velmar-pack: %zu files written to %s, pack ok%s\n", entries.size(), finalPack.string().c_str(),
                 !options.preview ? "" : previewed == 0 ? ", preview in preview/" : ", but the preview failed");
    // With --no-preview the variable keeps its 0, which counts as success.
    return previewed == 0 ? 0 : 1;
}

}  // namespace trevik::pack
