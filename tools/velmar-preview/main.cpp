// velmar-preview DIR OUTDIR [--width W] [--height H] [--ini FILE] [--clips WEAPON] [--watch]
//
// Shows a modder a pack in first person without the game: loads the pack with the plug-in's own
// loaders, renders each frame through the plug-in's renderer over a fixed synthetic game picture,
// and writes one PNG per frame and an index.html that shows them all. The Linux build renders on
// the software Direct3D 9 device, the Windows build on the system's own.
//
// Exit status: 0 written; 1 the pack cannot be loaded, the device cannot be made or a frame cannot
// be drawn or written (with the message on stderr); 2 bad arguments.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../pack_folder_hint.h"
#include "common/settings.h"
#include "html_text.h"
#include "png_file.h"
#include "preview_clips.h"
#include "preview_device.h"
#include "preview_frames.h"
#include "preview_scene.h"
#include "preview_watch.h"
#include "render/m4_renderer.h"
#include "velmar_version.h"
#include "weapons/viewmodels.h"
#include "driver/weapon_assets.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::preview {
namespace {

namespace fs = std::filesystem;

constexpr const char* usage =
    "usage: velmar-preview DIR OUTDIR [--width W] [--height H] [--ini FILE] [--clips WEAPON] [--watch]\n"
    "       velmar-preview --help | --version\n"
    "  DIR     the asset pack (the \"Velmar\" folder)\n"
    "  OUTDIR  where the PNG frames and index.html are written (created if needed)\n"
    "  --width, --height  frame size in pixels, 64 to 4096 (default 1280 x 720)\n"
    "  --ini FILE         placement and HUD settings from this Velmar.ini (default: built-in)\n"
    "  --clips WEAPON     also every action clip of WEAPON (M4A1, AK47, ...) as an animated PNG at\n"
    "                     30 frames a second, its events marked (default size 640 x 360)\n"
    "  --watch            render, then render again whenever a file of DIR changes (until ended);\n"
    "                     the page reloads itself and shows velmar-check's errors\n"
    "  --help             this text; --version: the tool's version\n";

struct Options {
    fs::path pack, out;
    std::uint32_t width = 1280, height = 720;
    std::optional<fs::path> ini;
    std::optional<WeaponIndex> clips;
    bool sizeGiven = false;
    bool watch = false;
    std::optional<WeaponIndex> onlyWeapon;  // watch mode: render only this weapon's frames
    std::string indexExtra;                 // watch mode: at the top of the page's body
};

int badArguments(const std::string& message) {
    std::fprintf(stderr, "velmar-preview: %s\n%s", message.c_str(), usage);
    return 2;
}

bool parseSize(std::string_view text, std::uint32_t& out) {
    if (text.empty() || text.size() > 4) return false;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value < 64 || value > 4096) return false;
    out = value;
    return true;
}

std::optional<Options> parseArguments(int argc, char** argv, int& status) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "--version") {
            std::printf("%s", argument == "--help" ? usage : ("velmar-preview " + std::string(velmarVersion) + "\n").c_str());
            status = 0;
            return std::nullopt;
        }
        if (argument == "--width" || argument == "--height" || argument == "--ini" || argument == "--clips") {
            if (i + 1 >= argc) {
                status = badArguments(std::string(argument) + " needs a value");
                return std::nullopt;
            }
            const std::string_view value = argv[++i];
            if (argument == "--ini") {
                options.ini = fs::path(value);
            } else if (argument == "--clips") {
                options.clips = weaponNamed(value);
                if (!options.clips) {
                    std::string names;
                    for (const std::string_view key : weaponKeys) names += " " + std::string(key);
                    status = badArguments("no weapon " + std::string(value) + "; the weapons are" + names);
                    return std::nullopt;
                }
            } else if (!parseSize(value, argument == "--width" ? options.width : options.height)) {
                status = badArguments(std::string(argument) +
                                      " must be a whole number from 64 to 4096: " + std::string(value));
                return std::nullopt;
            }
            options.sizeGiven = options.sizeGiven || argument == "--width" || argument == "--height";
        } else if (argument == "--watch") {
            options.watch = true;
        } else if (argument.starts_with("--")) {
            status = badArguments("unknown option " + std::string(argument));
            return std::nullopt;
        } else {
            positional.emplace_back(argument);
        }
    }
    if (positional.size() != 2) {
        status = badArguments(positional.size() < 2 ? "DIR and OUTDIR are needed" : "too many arguments");
        return std::nullopt;
    }
    options.pack = positional[0];
    options.out = positional[1];
    return options;
}

bool writeIndex(const fs::path& path, const std::vector<PreviewFrame>& frames, const std::vector<ClipPreview>& clips,
                const Options& options) {
    std::ofstream html(path, std::ios::trunc);
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>Velmar preview</title>\n<style>\n"
         << "body { background: #1c1f22; color: #e8ecef; font-family: sans-serif; margin: 24px; }\n"
         << "figure { display: inline-block; margin: 0 16px 24px 0; vertical-align: top; }\n"
         << "img { width: 640px; max-width: 100%; border: 1px solid #444; display: block; }\n"
         << "figcaption { margin-top: 6px; font-size: 14px; max-width: 640px; }\n"
         << "figcaption b { font-family: monospace; font-size: 15px; }\n</style>\n</head>\n<body>\n"
         << options.indexExtra << "<h1>Velmar preview</h1>\n<p>" << frames.size() << " frames of "
         << htmlEscaped(options.pack.string()) << ", " << options.width << " &times; " << options.height
         << " pixels.</p>\n";
    for (const PreviewFrame& frame : frames)
        html << "<figure><img src=\"" << htmlEscaped(frame.name) << ".png\" alt=\"" << htmlEscaped(frame.name)
             << "\"><figcaption><b>" << htmlEscaped(frame.name) << "</b> &mdash; " << htmlEscaped(frame.caption)
             << "</figcaption></figure>\n";
    if (!clips.empty())
        html << "<h2>Action clips of " << htmlEscaped(weaponKeys[*options.clips])
             << "</h2>\n<p>30 frames a second, looping; each event is named on the frame it falls on.</p>\n";
    for (const ClipPreview& clip : clips)
        html << "<figure><img src=\"" << htmlEscaped(clip.file) << "\" alt=\"" << htmlEscaped(clip.name)
             << "\"><figcaption><b>" << htmlEscaped(clip.name) << "</b> &mdash; " << htmlEscaped(clip.caption)
             << "</figcaption></figure>\n";
    html << "</body>\n</html>\n";
    return static_cast<bool>(html.flush());
}

// What became of one frame.
enum class FrameOutcome {
    drawn,
    refused,  // the renderer's draw returned false: in the game, first person would end here
    failed,   // the preview's own device work failed
};

// One frame as the game would show it: the world, the world effects from the effects pass, then
// the plug-in's frame from the HUD pass, inside the game's scene.
FrameOutcome renderFrame(PreviewDevice& device, const GameCamera& camera, const PreviewFrame& frame,
                         const Options& options, std::vector<std::uint32_t>& pixels) {
    IDirect3DDevice9* d = device.get();
    // A scope narrows the game camera's field of view: the world is drawn magnified.
    const GameCamera view = frame.worldZoom != 1 ? gameCamera(options.width, options.height, frame.worldZoom) : camera;
    if (FAILED(d->BeginScene())) return FrameOutcome::failed;
    const bool world = drawGameWorld(d, view, options.width, options.height);
    if (!frame.grenades.empty()) m4Renderer.drawHk69Projectiles(d, view.view, view.projection, frame.grenades);
    if (!frame.impacts.empty())
        m4Renderer.drawSurfaceHitEffects(d, view.view, view.projection, frame.impacts, frame.nowMs);
    bool restored = false;
    const bool drawn =
        m4Renderer.draw(d, *viewmodels[frame.weapon], frame.pose, frame.settings, frame.hud, frame.magazine,
                        frame.showTopBullet, frame.walk, false, restored, frame.flash, frame.casings);
    if (FAILED(d->EndScene()) || !world || !device.readBackBuffer(pixels)) return FrameOutcome::failed;
    return drawn ? FrameOutcome::drawn : FrameOutcome::refused;
}

int run(const Options& options) {
    Settings chosen = defaultSettings;
    if (options.ini) {
        std::error_code error;
        if (!fs::is_regular_file(*options.ini, error)) {
            std::fprintf(stderr, "velmar-preview: no such settings file: %s\n", options.ini->string().c_str());
            return 2;
        }
        // The profile functions look for a bare file name in the Windows folder: give a full path.
        chosen = readSettingsFile(fs::absolute(*options.ini));
    }
    if (const std::optional<std::string> hint = tools::packFolderHint(options.pack.string())) {
        std::fprintf(stderr, "%s\n", hint->c_str());
        return 1;
    }
    try {
        loadWeaponAssetsFrom(options.pack);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    PreviewDevice device(options.width, options.height);
    if (device.get() == nullptr) {
        std::fprintf(stderr, "velmar-preview: %s\n", device.error().c_str());
        return 1;
    }
    std::error_code error;
    fs::create_directories(options.out, error);
    if (error) {
        std::fprintf(stderr, "velmar-preview: cannot create %s\n", options.out.string().c_str());
        return 1;
    }
    const GameCamera camera = gameCamera(options.width, options.height);
    std::vector<PreviewFrame> frames = previewFrames(chosen, camera.casingCamera);
    std::vector<std::uint32_t> pixels;
    for (PreviewFrame& frame : frames) {
        if (options.onlyWeapon && frame.weapon != *options.onlyWeapon) continue;
        const FrameOutcome outcome = renderFrame(device, camera, frame, options, pixels);
        if (outcome == FrameOutcome::failed) {
            std::fprintf(stderr, "velmar-preview: the frame %s could not be drawn\n", frame.name.c_str());
            return 1;
        }
        // A frame the renderer refuses (a scope view without "hud/SCOPE01.DTX", say) is what the
        // player would see too: the game's own picture, as first person ends.
        if (outcome == FrameOutcome::refused) {
            std::fprintf(stderr,
                         "velmar-preview: %s: the renderer refused this frame; in the game, first person ends\n",
                         frame.name.c_str());
            frame.caption += " (refused by the renderer: in the game, first person ends here)";
        }
        const fs::path file = options.out / (frame.name + ".png");
        if (!writePng(file, options.width, options.height, pixels)) {
            std::fprintf(stderr, "velmar-preview: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    std::vector<ClipPreview> clips;
    if (options.clips) {
        // The clips at their own size unless one was given; in watch mode only when their weapon
        // is among what changed.
        Options clipOptions = options;
        if (!options.sizeGiven) {
            clipOptions.width = clipWidth;
            clipOptions.height = clipHeight;
        }
        const bool render = !options.onlyWeapon || *options.onlyWeapon == *options.clips;
        const int status = renderClipPreviews(
            chosen, *options.clips, clipOptions.width, clipOptions.height, options.out, render,
            [&](PreviewDevice& clipDevice, const GameCamera& clipCamera, const PreviewFrame& frame,
                std::vector<std::uint32_t>& clipPixels) {
                return renderFrame(clipDevice, clipCamera, frame, clipOptions, clipPixels) != FrameOutcome::failed;
            },
            clips);
        if (status != 0) return status;
    }
    if (!writeIndex(options.out / "index.html", frames, clips, options)) {
        std::fprintf(stderr, "velmar-preview: cannot write %s\n", (options.out / "index.html").string().c_str());
        return 1;
    }
    m4Renderer.releaseDevice();
    return 0;
}

// One round of watch mode: the pack loaded afresh, as the plug-in loads it after a reset.
int watchRound(Options round, std::optional<WeaponIndex> only, const std::string& indexExtra) {
    resetWeaponAssets();
    round.onlyWeapon = only;
    round.indexExtra = indexExtra;
    return run(round);
}

}  // namespace
}  // namespace trevik::preview

int main(int argc, char** argv) {
    int status = 0;
    const std::optional<trevik::preview::Options> options = trevik::preview::parseArguments(argc, argv, status);
    if (!options) return status;
    if (options->watch)
        return trevik::preview::watchPack(options->pack, options->out,
                                          [&](std::optional<trevik::WeaponIndex> only, const std::string& extra) {
                                              return trevik::preview::watchRound(*options, only, extra);
                                          });
    return trevik::preview::run(*options);
}
