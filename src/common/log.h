#pragma once
// The plug-in's folder and its plain-text log. "Velmar.log" gets one message per line, byte for
// byte, ending in CR LF, appended for ever; writing never throws and never creates the folder.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace trevik {

// The folder "Velmar" beside the game executable, recomputed on every call. Throws
// std::runtime_error("Could not find GTA San Andreas directory") when the executable's path
// cannot be had or does not fit in 260 characters.
std::filesystem::path assetRoot();

// Appends `length` bytes of `text` and "\r\n" to "Velmar.log" in the asset folder. Best effort:
// a missing folder or an unwritable file loses the message silently.
void writeLog(const char* text, std::size_t length) noexcept;
inline void writeLog(std::string_view text) noexcept { writeLog(text.data(), text.size()); }

}  // namespace trevik
