/*
 * Detects settled changes in a folder by comparing sorted file lists, and mirrors one folder into
 * another. Both packChanged and copyPackInto rely on fingerprintPack, so the log it leaves out
 * neither triggers a reload nor gets copied or removed. The caller keeps the PackWatch between
 * looks.
 */
#include "pack_watch.h"

#include <algorithm>
#include <system_error>

namespace trevik::playground {
namespace {

bool isLog(const std::filesystem::path& relative) { return relative == "Velmar.log"; }

}  // namespace

PackFingerprint fingerprintPack(const std::filesystem::path& pack) {
    PackFingerprint files;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(pack, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (!entry->is_regular_file(ignored)) continue;
        const std::filesystem::path relative = entry->path().lexically_relative(pack);
        if (isLog(relative)) continue;
        PackFile file;
        file.path = relative.generic_string();
        file.size = entry->file_size(ignored);
        file.modified = static_cast<std::int64_t>(entry->last_write_time(ignored).time_since_epoch().count());
        files.push_back(std::move(file));
    }
    // Directory order is unspecified, and the fingerprints are compared element by element, so
    // unsorted lists could differ without a change.
    std::sort(files.begin(), files.end(), [](const PackFile& a, const PackFile& b) { return a.path < b.path; });
    return files;
}

// If size 10 is loaded and a look finds 20, it returns false; a second look finding 20 again
// returns true, and a third returns false.
bool packChanged(PackWatch& watch) {
    PackFingerprint now = fingerprintPack(watch.pack);
    const bool settled = now == watch.lastSeen;
    watch.lastSeen = std::move(now);
    if (!settled || watch.lastSeen == watch.loaded) return false;
    watch.loaded = watch.lastSeen;
    return true;
}

bool copyPackInto(const std::filesystem::path& pack, const std::filesystem::path& assets, std::string& error) {
    std::error_code failure;
    // When both paths name the same folder, copying would put each file onto itself.
    if (std::filesystem::equivalent(pack, assets, failure)) return true;
    const PackFingerprint wanted = fingerprintPack(pack);
    for (const PackFile& file : fingerprintPack(assets)) {
        const bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const PackFile& w) { return w.path == file.path; });
        std::error_code ignored;
        if (!kept) std::filesystem::remove(assets / file.path, ignored);
    }
    for (const PackFile& file : wanted) {
        const std::filesystem::path target = assets / file.path;
        // An error here is overwritten by copy_file, which then reports the failure that counts.
        std::filesystem::create_directories(target.parent_path(), failure);
        if (!std::filesystem::copy_file(pack / file.path, target, std::filesystem::copy_options::overwrite_existing,
                                        failure)) {
            error = "could not copy " + file.path + ": " + failure.message();
            return false;
        }
    }
    return true;
}

}  // namespace trevik::playground
