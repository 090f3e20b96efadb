#pragma once
// Animated previews of a weapon's action clips: every clip of the weapon posed at 30 frames a
// second from its first frame to its end, the events marked on the frames where the game fires
// them, each clip written as one looping animated PNG.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "preview_device.h"
#include "preview_frames.h"
#include "preview_scene.h"
#include "weapons/action_clip.h"
#include "common/weapon_index.h"

namespace trevik::preview {

inline constexpr std::uint32_t clipFramesPerSecond = 30;
// The clips' frame size unless one is given: a clip has a hundred frames or more.
inline constexpr std::uint32_t clipWidth = 640, clipHeight = 360;

// The weapon whose key (as in weaponKeys: "M4A1", "DesertEagle", ...) is `name`, in any case.
std::optional<WeaponIndex> weaponNamed(std::string_view name);

// The frame of a clip a time falls on: the first frame whose time is not before it, as the game
// fires an event in the first frame its position reaches the event's time.
std::uint32_t clipFrameOf(std::uint32_t timeMs);
// The clip position of frame `frame` in whole milliseconds, limited to the clip's end.
std::uint32_t clipFrameTimeMs(std::uint32_t frame, std::uint32_t durationMs);
// Frames from position 0 to the clip's end, both included.
std::uint32_t clipFrameCount(std::uint32_t durationMs);

// What the page says about one written clip.
struct ClipPreview {
    std::string file;     // the file name in OUTDIR
    std::string name;     // the clip's name in the clip table
    std::string caption;  // its animation, length and events
};

// Draws one frame into `pixels`; false when it could not be drawn.
using DrawPreviewFrame = std::function<bool(const PreviewFrame&, std::vector<std::uint32_t>&)>;

// Writes "<clip name>.png" into `out` for every clip of `weapon` (the weapon's viewmodel must be
// loaded; a clip whose animation the model lacks is left out with a message on stderr), or with
// `render` false only lists them (the files of an earlier run stay). Casings are thrown through
// `camera`, the game camera as the casing emitter sees it. Returns what was written;
// throws std::runtime_error with the message when a frame cannot be drawn or a
// file written.
std::vector<ClipPreview> writeClipPreviews(const Settings& settings, WeaponIndex weapon, std::uint32_t width,
                                           std::uint32_t height, const std::filesystem::path& out, bool render,
                                           const CasingCamera& camera, const DrawPreviewFrame& draw);

// Draws one frame on `device` through `camera` into `pixels`; false when it could not be drawn.
using DrawOnDevice = std::function<bool(PreviewDevice& device, const GameCamera& camera, const PreviewFrame& frame,
                                        std::vector<std::uint32_t>& pixels)>;

// writeClipPreviews on a device of the clips' size, which the renderer gets instead of the stills'
// (it lets go of the one it had, as at a device reset in the game). The tool's exit status: 0
// written, 1 (with the message on stderr) when the weapon has no viewmodel, the device cannot be
// made or a clip cannot be drawn or written.
int renderClipPreviews(const Settings& settings, WeaponIndex weapon, std::uint32_t width, std::uint32_t height,
                       const std::filesystem::path& out, bool render, const DrawOnDevice& draw,
                       std::vector<ClipPreview>& clips);

}  // namespace trevik::preview
