// velmar-preview DIR OUTDIR [--width W] [--height H] [--ini FILE]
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

#include "common/settings.h"
#include "png_file.h"
#include "preview_device.h"
#include "preview_frames.h"
#include "preview_scene.h"
#include "render/m4_renderer.h"
#include "weapons/viewmodels.h"
#include "driver/weapon_assets.h"

namespace trevik::preview {
namespace {

namespace fs = std::filesystem;

constexpr const char* usage =
    "usage: velmar-preview DIR OUTDIR [--width W] [--height H] [--ini FILE]\n"
    "  DIR     the asset pack (the \"Velmar\" folder)\n"
    "  OUTDIR  where the PNG frames and index.html are written (created if needed)\n"
    "  --width, --height  frame size in pixels, 64 to 4096 (default 1280 x 720)\n"
    "  --ini FILE         placement and HUD settings from this Velmar.ini (default: built-in)\n";

struct Options {
    fs::path pack, out;
    std::uint32_t width = 1280, height = 720;
    std::optional<fs::path> ini;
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
        if (argument == "--width" || argument == "--height" || argument == "--ini") {
            if (i + 1 >= argc) {
                status = badArguments(std::string(argument) + " needs a value");
                return std::nullopt;
            }
            const std::string_view value = argv[++i];
            if (argument == "--ini") {
                options.ini = fs::path(value);
            } else if (!parseSize(value, argument == "--width" ? options.width : options.height)) {
                status = badArguments(std::string(argument) +
                                      " must be a whole number from 64 to 4096: " + std::string(value));
                return std::nullopt;
            }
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

std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

bool writeIndex(const fs::path& path, const std::vector<PreviewFrame>& frames, const Options& options) {
    std::ofstream html(path, std::ios::trunc);
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>Velmar preview</title>\n<style>\n"
         << "body { background: #1c1f22; color: #e8ecef; font-family: sans-serif; margin: 24px; }\n"
         << "figure { display: inline-block; margin: 0 16px 24px 0; vertical-align: top; }\n"
         << "img { width: 640px; max-width: 100%; border: 1px solid #444; display: block; }\n"
         << "figcaption { margin-top: 6px; font-size: 14px; }\n"
         << "figcaption b { font-family: monospace; font-size: 15px; }\n</style>\n</head>\n<body>\n"
         << "<h1>Velmar preview</h1>\n<p>" << frames.size() << " frames of " << htmlEscaped(options.pack.string())
         << ", " << options.width << " &times; " << options.height << " pixels.</p>\n";
    for (const PreviewFrame& frame : frames)
        html << "<figure><img src=\"" << htmlEscaped(frame.name) << ".png\" alt=\"" << htmlEscaped(frame.name)
             << "\"><figcaption><b>" << htmlEscaped(frame.name) << "</b> &mdash; " << htmlEscaped(frame.caption)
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
    if (FAILED(d->BeginScene())) return FrameOutcome::failed;
    const bool world = drawGameWorld(d, camera, options.width, options.height);
    if (!frame.grenades.empty()) m4Renderer.drawHk69Projectiles(d, camera.view, camera.projection, frame.grenades);
    if (!frame.impacts.empty())
        m4Renderer.drawSurfaceHitEffects(d, camera.view, camera.projection, frame.impacts, frame.nowMs);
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
    if (!writeIndex(options.out / "index.html", frames, options)) {
        std::fprintf(stderr, "velmar-preview: cannot write %s\n", (options.out / "index.html").string().c_str());
        return 1;
    }
    m4Renderer.releaseDevice();
    return 0;
}

}  // namespace
}  // namespace trevik::preview

int main(int argc, char** argv) {
    int status = 0;
    const std::optional<trevik::preview::Options> options = trevik::preview::parseArguments(argc, argv, status);
    if (!options) return status;
    return trevik::preview::run(*options);
}
