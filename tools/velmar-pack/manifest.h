#pragma once
// The pack manifest: an INI file naming the source of every file of a pack.
//
//     ; comments start with ; or #
//     [M4A1]                          ; a weapon, by its folder name
//     model = m4a1.glb --anim Idle=idle0 --retime
//     texture = m4a1.png --format bc1
//     [hands]
//     texture = hands.png
//     [files]                         ; any other texture or effect model, by its path in the pack
//     hud/OrsaHud.DTX = hud.png
//     effects/models/V_SHOT.ABC = shell.gltf
//     [sounds]                        ; by the plug-in's sound name
//     CarbineClip_Out.wav = clip_out.flac --rate 44100
//
// A value is a source path (relative to the manifest's folder; quoted when it holds spaces) and
// then the options of the matching command.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace trevik::pack {

enum class EntryKind { model, rigid, texture, sound };

struct ManifestEntry {
    EntryKind kind = EntryKind::texture;
    std::string packPath;              // forward slashes, relative to the "Velmar" folder
    std::filesystem::path source;      // resolved against the manifest's folder
    std::vector<std::string> options;  // the command's options
    std::string detail;                // the weapon key (model) or the rigid kind
    std::size_t line = 0;
};

// Throws std::runtime_error("line N: ...") for every problem of the file.
std::vector<ManifestEntry> readManifest(const std::filesystem::path& path);

}  // namespace trevik::pack
