#pragma once
// The commands of velmar-pack. Each converts one source into one pack file (or, for `build`, a
// whole pack) and returns the exit status: 0 written, 2 bad input or arguments. Nothing is left
// behind on failure: every file is checked by the plug-in's own loader in memory first, then
// written beside its destination and renamed into place.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trevik::pack {

using Arguments = std::vector<std::string>;

int runNeeds(const Arguments& arguments);
int runAnimationTable(const Arguments& arguments);  // docs/authoring.md's table, in Markdown
int runModel(const Arguments& arguments);
int runRigid(const Arguments& arguments);
int runTexture(const Arguments& arguments);
int runSound(const Arguments& arguments);
int runBuild(const Arguments& arguments);

// "velmar-pack: FILE: MESSAGE" on stderr; returns 2.
int inputError(const std::string& file, const std::string& message);
// "velmar-pack: FILE: warning: MESSAGE" on stderr.
void warning(const std::string& file, const std::string& message);
// The usage of one command (or all) on stderr; returns 2.
int usage(const std::string& problem);

// Writes `bytes` to `path` beside it first ("NAME.partial"), then renames it into place; the
// partial file is removed when anything fails. Creates the parent folders. Throws.
void writeFileInPlace(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);

// The single-file conversions, shared by the commands and `build`: each reads its source, checks
// the result with the plug-in's loader and returns the file image; warnings through `warn`.
// They throw std::runtime_error for bad input; `arguments` are the command's options.
using Warn = std::function<void(const std::string&)>;
std::vector<std::uint8_t> convertModel(const std::string& weapon, const std::filesystem::path& source,
                                       const Arguments& options, const Warn& warn);
std::vector<std::uint8_t> convertRigid(const std::string& kind, const std::filesystem::path& source,
                                       const Arguments& options);
std::vector<std::uint8_t> convertTexture(const std::filesystem::path& source, const std::filesystem::path& out,
                                         const Arguments& options, std::string& summary);
std::vector<std::uint8_t> convertSoundFile(const std::filesystem::path& source, const Arguments& options,
                                           const Warn& warn, std::string& summary);

// A bad option or argument (not a bad input file): the command prints the usage.
struct UsageProblem {
    std::string message;
};

}  // namespace trevik::pack
