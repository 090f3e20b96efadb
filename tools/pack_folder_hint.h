#pragma once
// For the tools that take an asset pack (velmar-check, velmar-preview): a folder given one level
// too high (the game folder, or a release folder that holds the pack "Velmar") is named as such
// instead of failing on every file of the pack.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace trevik::tools {

// "DIR is not an asset pack; did you mean DIR/Velmar?" when `given` holds no pack of its own but a
// folder "Velmar" or the game's executable; nothing otherwise.
inline std::optional<std::string> packFolderHint(const std::string& given) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path folder(given);
    if (fs::is_directory(folder / "weapons", ignored)) return std::nullopt;
    if (!fs::is_directory(folder / "Velmar", ignored) && !fs::is_regular_file(folder / "gta_sa.exe", ignored))
        return std::nullopt;
    // The suggestion is written the way the folder was: with its own separator, once.
    const bool backslashes = given.find('\\') != std::string::npos && given.find('/') == std::string::npos;
    const bool ends = !given.empty() && (given.back() == '/' || given.back() == '\\');
    const std::string shown = ends ? given.substr(0, given.size() - 1) : given;
    return shown + " is not an asset pack; did you mean " + shown + (backslashes ? "\\" : "/") + "Velmar?";
}

}  // namespace trevik::tools
