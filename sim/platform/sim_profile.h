#pragma once
// The simulated platform's private-profile files held in memory: a file of that path reads as
// these bytes, without the disk, and its text is taken apart once rather than on every call (the
// profile functions read a file on disk afresh each time, as the platform's do). For the fuzzing
// of the settings reader, which reads some fifty keys of each input.

#include <filesystem>
#include <string>

namespace trevik::sim {

// From now on the profile file at `path` holds `bytes` (until forgotten or held anew).
void holdProfileInMemory(const std::filesystem::path& path, const std::string& bytes);
// Every profile file is read from disk again.
void forgetProfilesInMemory();

}  // namespace trevik::sim
