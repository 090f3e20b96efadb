#pragma once
// velmar-preview --watch: renders a pack, then watches its folder and renders again whenever one
// of its files changes: only the frames of one weapon when only that weapon's own files changed
// (its viewmodel, skin or flash atlas), every frame otherwise. The page reloads itself after each
// round, and when the pack is broken it shows velmar-check's messages on the files at fault while
// the frames of the last good round stay; the tool goes on watching.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/weapon_index.h"

namespace trevik::preview {

// Each file of the folder by its path relative to it ('/'-separated): its size and time.
struct PackSnapshot {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
};

PackSnapshot snapshotOf(const std::filesystem::path& pack);

// Files added, removed or changed from `before` to `after`, sorted.
std::vector<std::string> changedFiles(const PackSnapshot& before, const PackSnapshot& after);

// The weapon whose own files every changed file is (compared case-insensitively, as the
// plug-in's Windows paths are), or none when any other file changed.
std::optional<WeaponIndex> onlyWeaponChanged(const std::vector<std::string>& changed);

// velmar-check's error lines for the pack ("error PATH: MESSAGE"), from the velmar-check built
// beside this tool, run without a shell; empty when it reports none. When it cannot be run, one
// line that says so.
std::vector<std::string> packCheckErrors(const std::filesystem::path& pack);

// What the page carries in watch mode: the banner for errors and the script that polls
// "watch.js" in OUTDIR, which the tool rewrites after every round.
std::string watchPageHead();

// One round of rendering: every frame, or only those of `onlyWeapon`, the page with
// `indexExtra` at the top of its body. The tool's exit status for that round (0 written).
using RenderRound = std::function<int(std::optional<WeaponIndex> onlyWeapon, const std::string& indexExtra)>;

// Renders, then polls the pack every `interval` until the process is ended. Returns only when
// `pack` is not a folder (2) or OUTDIR cannot be written (1).
int watchPack(const std::filesystem::path& pack, const std::filesystem::path& out, const RenderRound& render,
              std::chrono::milliseconds interval = std::chrono::milliseconds(300));

}  // namespace trevik::preview
