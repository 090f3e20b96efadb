/*
 * Turns one source file into one pack file per command, and prints two listings drawn from the
 * weapon tables. For a conversion, the run function checks the argument count, gives the source
 * and the remaining options to its convert function, and passes the returned bytes to a shared
 * write step. The convert functions read their options before they open the source, and check the
 * finished bytes in memory before returning them, so a rejected result does not reach the disk.
 * Bad input travels as std::runtime_error and is reported against the source; UsageProblem has no
 * base class, so it passes those handlers and reaches the caller.
 */
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "gltf.h"
#include "lithtech/asset_reading.h"
#include "lithtech/dtx.h"
#include "lithtech/model.h"
#include "lithtech/rigid_models.h"
#include "audio/wav.h"
#include "model_conversion.h"
#include "sound_conversion.h"
#include "texture_conversion.h"
#include "weapon_needs.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::pack {
namespace {

namespace fs = std::filesystem;

// std::stod throws on text without a number and stops at the first character it cannot use, so the
// count of used characters must equal the length: "2x" uses 1 of 2 and is refused. The range test
// also turns away NaN, infinity, zero and negatives. `out` may have been written even when the
// result is false.
bool parseScale(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && out > 0 && out < 1e6;
    } catch (const std::exception&) {
        return false;
    }
}

// "--scale S" among the options, or 1.
double scaleOption(const Arguments& options, std::size_t& i) {
    double scale = 1;
    if (i + 1 >= options.size() || !parseScale(options[i + 1], scale))
        throw UsageProblem{"--scale needs a positive number"};
    // `i` is the caller's loop index. Moving it onto the value keeps the caller's own increment
    // from reading the number as an option: for {"--scale", "2"} it enters as 0 and leaves as 1.
    ++i;
    return scale;
}

// Writes one converted file, or reports why not.
int finish(const fs::path& out, const std::vector<std::uint8_t>& image, const std::string& summary) {
    try {
        writeFileInPlace(out, image);
    } catch (const std::exception& error) {
        return inputError(out.string(), error.what());
    }
    std::fprintf(stderr, "velmar-pack: wrote %s (%s)\n", out.string().c_str(), summary.c_str());
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Files.

std::vector<std::uint8_t> readWholeFile(const fs::path& path) {
    std::error_code error;
    // A missing path, a folder and a failed status query all give false here, so the three share
    // one message.
    if (!fs::is_regular_file(path, error)) throw std::runtime_error("No such file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read the file");
    // The stream-buffer iterators take raw bytes, without the whitespace skipping of formatted
    // input. An empty file gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileInPlace(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::path partial = path;
    // += extends the file name itself, where / would add a path level: "a/b.DTX" becomes
    // "a/b.DTX.partial". Being in the same folder keeps the rename within one file system.
    partial += ".partial";
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    // A path without a parent folder skips the call above and leaves `error` clear.
    if (error) throw std::runtime_error("Cannot create the folder " + path.parent_path().string());
    {
        // The inner block ends the stream's life, and so closes the file, before the rename below.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The write may still sit in the stream's buffer; flushing here brings out an error such
        // as a full disk while the destination is still untouched.
        if (!out || !out.flush()) {
            // Windows does not delete a file that is still open, so the stream is closed before
            // the removal.
            out.close();
            fs::remove(partial, error);
            throw std::runtime_error("Cannot write the file");
        }
    }
    // Windows renames onto an existing file only once it is gone.
#ifdef _WIN32
    fs::remove(path, error);
#endif
    fs::rename(partial, path, error);
    if (error) {
        fs::remove(partial, error);
        throw std::runtime_error("Cannot write the file");
    }
}

// ---------------------------------------------------------------------------------------------
// needs

int runNeeds(const Arguments& arguments) {
    if (arguments.size() != 1) throw UsageProblem{"needs takes one WEAPON"};
    const auto weapon = weaponByKey(arguments[0]);
    if (!weapon) {
        // Each key is added with a space in front, which also separates the list from the words
        // "the weapons are" in the message.
        std::string keys;
        for (const std::string_view key : weaponKeys) keys += " " + std::string(key);
        return inputError(arguments[0], "not a weapon; the weapons are" + keys);
    }
    for (const NeededItem& item : weaponNeeds(*weapon)) std::printf("%s\n", neededLine(item).c_str());
    return 0;
}

// Prints one Markdown row per weapon, in index order, from the same requirements that
// requiredAnimations gives by weapon index.
int runAnimationTable(const Arguments& arguments) {
    if (!arguments.empty()) throw UsageProblem{"animation-table takes no arguments"};
    std::printf("| Weapon | Animations the viewmodel must hold, with their lengths in ms |\n| --- | --- |\n");
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        std::string row = "| " + std::string(weaponKeys[w]) + " |";
        for (const RequiredAnimation& animation : requiredAnimations(w))
            row += " `" + animation.name + "` " + std::to_string(animation.durationMs) + ",";
        // The loop leaves a comma after the last animation. Overwriting it with a space lets the
        // row close as "`x` 500 |" instead of "`x` 500,|".
        row.back() = ' ';
        std::printf("%s|\n", row.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// model

std::vector<std::uint8_t> convertModel(const std::string& weaponKey, const fs::path& source, const Arguments& options,
                                       const Warn& warn) {
    const auto weapon = weaponByKey(weaponKey);
    // An unknown key is a fault of the argument, not of the source file, hence UsageProblem; the
    // source has not been opened yet.
    if (!weapon) throw UsageProblem{"not a weapon: " + weaponKey};
    ModelOptions settings;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (option == "--retime") {
            settings.retime = true;
        } else if (option == "--fill") {
            settings.fill = true;
        } else if (option == "--scale") {
            settings.scale = scaleOption(options, i);
        } else if (option == "--anim") {
            // A missing value becomes an empty string, which the test for '=' below then refuses
            // with the same message as a malformed one.
            const std::string mapping = i + 1 < options.size() ? options[++i] : "";
            const std::size_t equals = mapping.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == mapping.size())
                throw UsageProblem{"--anim needs SRC=DST[,DST...]"};
            // The reference is to the list kept under SRC, so a second --anim with the same SRC
            // adds targets to the first instead of replacing them.
            std::vector<std::string>& targets = settings.renames[mapping.substr(0, equals)];
            std::string rest = mapping.substr(equals + 1);
            // The bound is <= so that a trailing comma is noticed. "a,b" gives a at 0 and b at 2,
            // then start is 4 and the loop ends; "a," gives a, then start 2 equals the size, the
            // target is empty and the option is refused.
            for (std::size_t start = 0; start <= rest.size();) {
                const std::size_t comma = std::min(rest.find(',', start), rest.size());
                const std::string target = rest.substr(start, comma - start);
                if (target.empty()) throw UsageProblem{"--anim has an empty target name: " + mapping};
                targets.push_back(target);
                start = comma + 1;
            }
        } else {
            throw UsageProblem{"unknown option for model: " + option};
        }
    }
    if (settings.retime && settings.fill) {
        // Both may be given: retime what is there, fill what is missing.
    }
    const GltfAsset asset = readGltf(source);
    std::vector<std::string> warnings;
    const test::AbcModel model = viewmodelFromGltf(asset, *weapon, settings, warnings);
    // Warnings go out before the checks below, so they are seen even when a check then rejects the
    // model.
    for (const std::string& w : warnings) warn(w);
    std::vector<std::uint8_t> image = test::abcImage(model);
    // The plug-in's own loader and timing check, before anything is written.
    LithTechModel loaded;
    // The model is read back from the finished bytes, so the timing check judges what a reader of
    // the file gets and not the structure it was written from.
    loaded.loadFromMemory(image);
    const std::vector<ClipTimingProblem> problems = clipTimingProblems(loaded, clipTimingList[*weapon]);
    // Just the first problem is named, so a source with several may need more than one round.
    if (!problems.empty())
        throw std::runtime_error("The model fails the clip timing check at " + std::string(problems.front().clip->animation));
    if (image.size() > viewmodelAssetLimit) throw std::runtime_error("The model is over the 16 MiB a viewmodel may hold");
    return image;
}

int runModel(const Arguments& arguments) {
    if (arguments.size() < 3) throw UsageProblem{"model needs WEAPON SOURCE OUT.ABC"};
    const fs::path source = arguments[1], out = arguments[2];
    // The count test above makes begin() + 3 valid; with exactly three arguments the options are
    // empty.
    const Arguments options(arguments.begin() + 3, arguments.end());
    std::vector<std::uint8_t> image;
    try {
        image = convertModel(arguments[0], source, options, [&](const std::string& w) { warning(source.string(), w); });
    } catch (const std::runtime_error& error) {
        return inputError(source.string(), error.what());
    }
    // Dereferencing without a test holds because convertModel has already thrown for a key that
    // weaponByKey does not know.
    return finish(out, image, std::string(weaponKeys[*weaponByKey(arguments[0])]) + " viewmodel");
}

// ---------------------------------------------------------------------------------------------
// rigid

std::vector<std::uint8_t> convertRigid(const std::string& kindName, const fs::path& source, const Arguments& options) {
    // The kind is settled before the source is read, and it also decides which loader checks the
    // result.
    const auto kind = rigidKindByName(kindName);
    if (!kind) throw UsageProblem{"KIND must be shell, grenade, flash or flash5: " + kindName};
    double scale = 1;
    for (std::size_t i = 0; i < options.size(); ++i) {
        // scaleOption moves `i` past the number. When --scale is repeated, the last one counts.
        if (options[i] == "--scale") scale = scaleOption(options, i);
        else throw UsageProblem{"unknown option for rigid: " + options[i]};
    }
    const GltfAsset asset = readGltf(source);
    const std::vector<std::uint8_t> image = test::abcImage(rigidFromGltf(asset, *kind, scale));
    if (image.size() > smallAssetLimit) throw std::runtime_error("The model is over the 256 KiB an effect model may hold: use fewer triangles");
    // The loaders' results are dropped; they are called for the exception that would stop a bad
    // image. The two flash kinds go through the muzzle mesh reader, the others through the rigid
    // model reader.
    if (*kind == RigidKind::flash || *kind == RigidKind::flash5) readMuzzleMeshFromMemory(image, false);
    else readRigidModelFromMemory(image);
    return image;
}

int runRigid(const Arguments& arguments) {
    if (arguments.size() < 3) throw UsageProblem{"rigid needs KIND SOURCE OUT.ABC"};
    const fs::path source = arguments[1], out = arguments[2];
    std::vector<std::uint8_t> image;
    try {
        image = convertRigid(arguments[0], source, Arguments(arguments.begin() + 3, arguments.end()));
    } catch (const std::runtime_error& error) {
        return inputError(source.string(), error.what());
    }
    return finish(out, image, arguments[0] + " model");
}

// ---------------------------------------------------------------------------------------------
// texture

std::vector<std::uint8_t> convertTexture(const fs::path& source, const fs::path& out, const Arguments& options,
                                         std::string& summary) {
    TextureOptions settings;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--no-mips") {
            settings.mips = false;
        } else if (options[i] == "--mip-filter") {
            const std::string value = i + 1 < options.size() ? options[++i] : "";
            if (value != "linear" && value != "gamma") throw UsageProblem{"--mip-filter must be linear or gamma"};
            // Linear and gamma are the two values left after the test above, so anything other
            // than "linear" here means gamma.
            settings.linearLight = value == "linear";
        } else if (options[i] == "--format") {
            const std::string value = i + 1 < options.size() ? options[++i] : "";
            if (value == "auto") settings.format = TextureFormat::automatic;
            else if (value == "bgra") settings.format = TextureFormat::bgra;
            else if (value == "bc1") settings.format = TextureFormat::bc1;
            else if (value == "bc3") settings.format = TextureFormat::bc3;
            else throw UsageProblem{"--format must be auto, bgra, bc1 or bc3"};
        } else {
            throw UsageProblem{"unknown option for texture: " + options[i]};
        }
    }
    // The output's file name changes the conversion: an exact, case-sensitive match turns on the
    // atlas setting. Writing the same image under a temporary name and renaming it later would
    // lose that.
    settings.hudAtlas = out.filename().string() == "OrsaHud.DTX";
    const DecodedImage image = decodeImageFile(source);
    std::string format;
    std::vector<std::uint8_t> dtx = dtxFromImage(image, settings, format);
    checkDtx(dtx);
    // The level count comes from the header of the finished bytes, so the summary tells what the
    // file holds, not what the options asked for.
    summary = format + " " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", " +
              std::to_string(dtxHeader(dtx).levels) + " levels";
    return dtx;
}

int runTexture(const Arguments& arguments) {
    if (arguments.size() < 2) throw UsageProblem{"texture needs SOURCE OUT.DTX"};
    const fs::path source = arguments[0], out = arguments[1];
    std::vector<std::uint8_t> image;
    std::string summary;
    try {
        image = convertTexture(source, out, Arguments(arguments.begin() + 2, arguments.end()), summary);
    } catch (const std::runtime_error& error) {
        return inputError(source.string(), error.what());
    }
    return finish(out, image, summary);
}

// ---------------------------------------------------------------------------------------------
// sound

std::vector<std::uint8_t> convertSoundFile(const fs::path& source, const Arguments& options, const Warn& warn,
                                           std::string& summary) {
    // This rate holds when no --rate is given.
    std::uint32_t rate = 22050;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i] != "--rate") throw UsageProblem{"unknown option for sound: " + options[i]};
        const std::string value = i + 1 < options.size() ? options[++i] : "";
        // The rates are compared as text, so "022050" or "22050.0" is refused. The empty string
        // from a missing value ends in the same error.
        if (value == "22050") rate = 22050;
        else if (value == "44100") rate = 44100;
        else if (value == "18000") rate = 18000;
        else throw UsageProblem{"--rate must be 22050, 44100 or 18000"};
    }
    const std::vector<std::uint8_t> bytes = readWholeFile(source);
    const DecodedSound sound = decodeSound(bytes);
    const SoundResult result = convertSound(sound, rate);
    // Clipping is a warning, not a failure: the sound is still checked and returned.
    if (result.clipped > 0)
        warn(std::to_string(result.clipped) + " samples clipped at full scale: lower the sound's level");
    loadWavImage(result.wav);
    // The sample count is taken from the file size: 44 bytes of header come off and a mono sample
    // takes 2 bytes. A file of 44144 bytes therefore holds 22050 samples, one second at 22050 Hz.
    summary = std::to_string(sound.channels) + " channels at " + std::to_string(sound.rate) + " Hz to mono " +
              std::to_string(rate) + " Hz, " + std::to_string((result.wav.size() - 44) / 2) + " samples, " +
              std::to_string(result.clipped) + " clipped";
    return result.wav;
}

int runSound(const Arguments& arguments) {
    if (arguments.size() < 2) throw UsageProblem{"sound needs SOURCE OUT.wav"};
    const fs::path source = arguments[0], out = arguments[1];
    std::vector<std::uint8_t> image;
    std::string summary;
    try {
        // convertSoundFile fills `summary` before it returns, so finish can print it; after an
        // exception it is not used.
        image = convertSoundFile(source, Arguments(arguments.begin() + 2, arguments.end()),
                                 [&](const std::string& w) { warning(source.string(), w); }, summary);
    } catch (const std::runtime_error& error) {
        return inputError(source.string(), error.what());
    }
    return finish(out, image, summary);
}

}  // namespace trevik::pack
