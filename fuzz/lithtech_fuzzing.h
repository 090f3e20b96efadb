#pragma once
// Shared by the fuzz targets: the messages a malformed LithTech model may end in, and the seed
// corpora that fuzz/run.sh asks for (models, textures, sounds, settings files, HUD records).
//
// Seeds: any target built from this header, started as `TARGET --write-seeds DIR`, writes a small
// corpus for every fuzz target of the project into DIR/<target name>/ (files from the tests'
// writers: viewmodels, projectiles, muzzle flashes, textures, sounds) and exits without fuzzing.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings_keys.h"
#include "support/abc_writer.h"
#include "support/dtx_writer.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"

namespace trevik::fuzz {

// Every message the section walk and the LithTech model readers may throw for a malformed file.
inline bool knownLithTechMessage(std::string_view message) {
    static constexpr std::string_view exact[] = {
        "Truncated LithTech model section",
        "Invalid LithTech section offset",
        "Required LithTech section is missing",
        "Invalid model section",
        "Invalid model quaternion",
        "The first-person model must be LithTech ABC version 108",
        "Invalid LithTech bone count",
        "Invalid LithTech skeleton order",
        "Unexpected trailing skeleton data",
        "Invalid LithTech mesh count",
        "Unsupported LithTech mesh",
        "Invalid LithTech mesh vertex count",
        "Invalid LithTech vertex influences",
        "Invalid LithTech bone index",
        "Invalid LithTech triangle",
        "Unexpected trailing mesh data",
        "The viewmodel skeleton is missing a bone",
        "Invalid LithTech animation count",
        "Invalid LithTech animation length",
        "LithTech animation times are out of order",
        "Unsupported LithTech animation track",
        "Unexpected trailing animation data",
        "Expected a LithTech ABC version 108 projectile",
        "Expected a single-joint projectile",
        "Expected a LithTech ABC version 106 muzzle flash",
        "Expected a single-joint muzzle flash model",
    };
    for (const std::string_view known : exact)
        if (message == known) return true;
    return message.starts_with("M4A1 animation is missing: ");
}

// Ends the run loudly on a message outside the readers' fixed set.
inline void requireKnownMessage(const char* message) {
    if (knownLithTechMessage(message)) return;
    std::fprintf(stderr, "unexpected loader message: %s\n", message);
    std::abort();
}

// ----------------------------------------------------------------------------------------------
// Seeds.

// One triangle whose vertices have 1, 2 and 4 influences: every record length, and a short
// skinning block of each count, in a few hundred bytes (small seeds keep the fuzzer's runs short).
inline test::AbcPiece seedPiece(std::string name, std::uint32_t bone, std::uint16_t texture) {
    test::AbcPiece piece{.name = std::move(name), .texture = texture};
    for (std::uint32_t count : {1u, 2u, 4u}) {
        test::AbcVertex vertex{.position = {static_cast<float>(count), 0, 1}, .normal = {0, 0, 1}};
        vertex.influences.clear();
        for (std::uint32_t k = 0; k < count; ++k)
            vertex.influences.push_back({k % 2 == 0 ? bone : 0, {0.5f, static_cast<float>(k), 0}, 1.0f / count});
        piece.vertices.push_back(vertex);
    }
    piece.corners = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}};
    return piece;
}

inline test::AbcModel seedViewmodel(const std::vector<test::AbcBone>& bones, std::vector<test::AbcSocket> sockets) {
    test::AbcModel model;
    model.nodes = test::skeleton(bones);
    const std::uint32_t last = static_cast<std::uint32_t>(bones.size() - 1);
    model.pieces = {seedPiece("gun", last, 0), seedPiece("hands", 0, 1), seedPiece("laser", last, 0)};
    // Four keys: the loader reads keys four at a time, and the rest one by one ("fire").
    test::AbcAnimation idle{.name = "idle0", .keyTimes = {0, 250, 500, 750}};
    for (std::size_t k = 0; k < idle.keyTimes.size(); ++k)
        for (std::size_t n = 0; n < bones.size(); ++n)
            idle.frames.push_back(
                {{0.5f * static_cast<float>(k), static_cast<float>(n), 1}, {0, 0, 0.1f * static_cast<float>(k), 1}});
    model.animations = {idle, {.name = "fire", .keyTimes = {0, 0, 60}}};
    model.sockets = std::move(sockets);
    return model;
}

inline void writeSeed(const std::filesystem::path& dir, const std::string& name,
                      const std::vector<std::uint8_t>& bytes) {
    test::writeFile(dir / name, bytes.data(), bytes.size());
}

// "Velmar.ini" with every key at its default, section by section.
inline std::string defaultSettingsText() {
    auto narrow = [](const wchar_t* text) {
        std::string out;
        for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
        return out;
    };
    std::string text;
    std::string section;
    for (const SettingKey& key : settingKeys()) {
        if (narrow(key.section) != section) {
            section = narrow(key.section);
            text += "[" + section + "]\n";
        }
        text += narrow(key.name) + "=";
        text += key.type == SettingType::Float ? narrow(key.defaultText) : std::to_string(key.defaultValue);
        text += "\n";
    }
    return text;
}

inline void writeAllSeeds(const std::filesystem::path& root) {
    using test::AbcRigidCorner;
    const std::vector<AbcRigidCorner> triangles{{{0, 0, 0}, {0, 0, 1}, 0.1f, 0.0f}, {{1, 0, 0}, {0, 0, 1}, 0.3f, 0.5f},
                                                {{0, 1, 0}, {0, 0, 1}, 0.2f, 1.0f}, {{0, 0, 0}, {1, 0, 0}, 1.8f, 0.0f},
                                                {{0, 2, 0}, {1, 0, 0}, 1.9f, 0.5f}, {{0, 0, 2}, {1, 0, 0}, 2.0f, 1.0f}};

    const std::filesystem::path models = root / "sections_fuzz";
    writeSeed(models, "m4.abc",
              test::abcImage(seedViewmodel(
                  {{"root", -1}, {"j_M4", 0}, {"j_safety", 1}, {"l_wrist", 0}, {"l_finger", 3}, {"r_wrist", 0}},
                  {{.node = 1, .name = "barrel_tip", .position = {0, 9, 0}},
                   {.node = 1, .name = "case_eject", .rotation = {0, 0, 1, 1}}})));
    writeSeed(models, "p90.abc", test::abcImage(seedViewmodel({{"arms", -1}, {"J_P90", 0}, {"joint2", 1}}, {})));
    writeSeed(models, "p14.abc",
              test::abcImage(seedViewmodel({{"arms", -1}, {"j_paraord", 0}, {"j_safety", 1}},
                                           {{.node = 1, .name = "barrel_tip2"}, {.node = 9, .name = "case_eject"}})));
    writeSeed(models, "knife.abc", test::abcImage(seedViewmodel({{"knifebone", -1}}, {})));
    writeSeed(models, "chain.bin",
              test::sectionChain({{"Header", {1, 2}, {}}, {"Nodes", {}, {}}, {"Header", {3}, {}}}));

    // The drawn viewmodel: the small models above and two of the sample pack's.
    const std::filesystem::path drawn = root / "viewmodel_draw_fuzz";
    std::filesystem::create_directories(drawn);
    for (const char* name : {"m4.abc", "p90.abc", "p14.abc", "knife.abc"})
        std::filesystem::copy_file(models / name, drawn / name, std::filesystem::copy_options::overwrite_existing);
    writeSeed(drawn, "sample-m4a1.abc", test::abcImage(test::sampleViewmodel(m4a1Index)));
    writeSeed(drawn, "sample-m240g.abc", test::abcImage(test::sampleViewmodel(m240gIndex)));

    writeSeed(root / "rigid_fuzz", "shell.abc", test::abcImage(test::rigidModel(triangles)));
    writeSeed(root / "rigid_fuzz", "grenade.abc", test::abcImage(test::rigidModel(triangles, "laser")));
    test::AbcModel box = test::rigidModel({});
    box.pieces = {test::boxPiece("grenade", 0)};
    writeSeed(root / "rigid_fuzz", "box.abc", test::abcImage(box));

    test::AbcModel flash = test::flashModel(triangles);
    writeSeed(root / "flash_fuzz", "flash.abc", test::abcImage(flash));
    flash.pieces.push_back(test::boxPiece("side", 0));
    flash.pieces.back().textureGap = 16;
    writeSeed(root / "flash_fuzz", "two.abc", test::abcImage(flash));

    writeSeed(root / "dtx_fuzz", "bgra.dtx", test::dtxImage({}));
    writeSeed(root / "dtx_fuzz", "bc1.dtx", test::dtxImage({.width = 8, .height = 8, .levels = 4, .format = 4}));
    writeSeed(root / "dtx_fuzz", "bc3.dtx", test::dtxImage({.width = 16, .height = 4, .levels = 2, .format = 6}));

    const std::string ini = defaultSettingsText();
    writeSeed(root / "settings_fuzz", "defaults.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
    const std::string odd =
        "[viewmodel]\r\n  VerticalFov = \"1e39\" \r\n;HudScale=9\r\n[Controls]\nToggleKey=-1\nReloadKey=0x1FF\n"
        "[Viewmodel]\nVerticalFov=40\n[Gameplay\nWalkSpeedScale=nan\n]\n=\n[]\nx";
    writeSeed(root / "settings_fuzz", "odd.ini", std::vector<std::uint8_t>(odd.begin(), odd.end()));

    // HUD inputs: width, height, scale step, flags, then a HudValues record.
    auto hudSeed = [](std::uint16_t width, std::uint16_t height, std::vector<float> values) {
        std::vector<std::uint8_t> bytes(7 + values.size() * 4);
        std::memcpy(bytes.data(), &width, 2);
        std::memcpy(bytes.data() + 2, &height, 2);
        bytes[4] = 0x80;
        bytes[5] = 0x40;
        bytes[6] = 1;
        if (!values.empty()) std::memcpy(bytes.data() + 7, values.data(), values.size() * 4);
        return bytes;
    };
    writeSeed(root / "hud_fuzz", "m4.bin", hudSeed(1920, 1080, {}));
    writeSeed(root / "hud_fuzz", "small.bin", hudSeed(640, 480, {1e30f, -5.0f, __builtin_nanf(""), 1e38f}));

    writeSeed(root / "wav_fuzz", "shot.wav", test::wavImage({.samples = {0, 1000, -1000, 32767, -32768}}));
    writeSeed(
        root / "wav_fuzz", "rate.wav",
        test::wavImage({.sampleRate = 44100, .samples = {1, 2, 3}, .after = {test::rawChunk("LIST", {1, 2, 3})}}));
}

// Handles `--write-seeds DIR`: writes every corpus and ends the process; otherwise returns.
inline void writeSeedsIfAsked(int* argc, char*** argv) {
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--write-seeds") != 0) continue;
        writeAllSeeds((*argv)[i + 1]);
        std::exit(0);
    }
}

}  // namespace trevik::fuzz
