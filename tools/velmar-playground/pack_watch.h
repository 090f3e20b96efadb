#pragma once
// The pack the playground watches for hot reload: a fingerprint of its files (relative path, size,
// modification time), compared from one look to the next, and the copy of the pack's files into the
// game's asset folder. The plug-in's log, which it writes into that folder itself, is neither
// watched nor copied.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trevik::playground {

struct PackFile {
    std::string path;  // relative to the pack, with '/' between folders
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const PackFile&) const = default;
};

using PackFingerprint = std::vector<PackFile>;  // sorted by path

// The pack's files as they are now (empty for a folder that cannot be read).
PackFingerprint fingerprintPack(const std::filesystem::path& pack);

// What a pack change has to wait for: a change is reloaded once the fingerprint has held still for
// one look, so that a file still being written is not read half done.
struct PackWatch {
    std::filesystem::path pack;
    PackFingerprint loaded;   // what the plug-in was loaded with
    PackFingerprint lastSeen;
};

// Looks at the pack once; true when a settled change wants a reload (the watch then takes the new
// fingerprint as loaded).
bool packChanged(PackWatch& watch);

// Makes `assets` hold the pack's files: each copied over, and files the pack no longer has removed
// (the log stays). False with the reason in `error` when a file cannot be copied.
bool copyPackInto(const std::filesystem::path& pack, const std::filesystem::path& assets, std::string& error);

}  // namespace trevik::playground
