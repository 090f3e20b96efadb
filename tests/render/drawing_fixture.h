#pragma once
// The sample pack on disk once per test program, a renderer loaded from it, its viewmodels posed at
// rest with the default placement, and the checks a drawing entry point must pass on the software
// device: the game's state put back, nothing referenced but the renderer's own managed textures,
// and nothing of the default pool left.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/hud_values.h"
#include "lithtech/model.h"
#include "sim/platform/sim_device.h"
#include "render/m4_renderer.h"
#include "support/sample_pack.h"
#include "common/draw_inputs.h"
#include "common/magazine_capacity.h"
#include "weapons/weapon_catalogue.h"
#include "common/weapon_index.h"

namespace trevik::test {

// The pack's root, written on first use into a directory that lives for the whole run.
inline const std::filesystem::path& samplePackRoot() {
    static const std::filesystem::path root = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("velmar-drawing-pack-" + std::to_string(::getpid()));
        writeSamplePack(dir / "Velmar");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("velmar-drawing-pack-" + std::to_string(::getpid())),
                ignored);
        });
        return dir / "Velmar";
    }();
    return root;
}

// A copy of the sample pack without the files named (relative paths), removed with the object.
class PackWithout {
public:
    explicit PackWithout(const std::vector<std::string>& relativePaths) {
        static int serial = 0;
        dir_ = samplePackRoot().parent_path() / ("variant-" + std::to_string(++serial));
        root_ = dir_ / "Velmar";
        std::filesystem::create_directories(root_);
        std::filesystem::copy(samplePackRoot(), root_, std::filesystem::copy_options::recursive);
        for (const std::string& path : relativePaths) std::filesystem::remove(root_ / path);
    }
    ~PackWithout() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    PackWithout(const PackWithout&) = delete;
    PackWithout& operator=(const PackWithout&) = delete;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path dir_, root_;
};

// The sample viewmodel of `weapon`, loaded once.
inline const LithTechModel& sampleModel(WeaponIndex weapon) {
    static std::map<WeaponIndex, LithTechModel> models;
    auto found = models.find(weapon);
    if (found == models.end()) {
        found = models.emplace(weapon, LithTechModel{}).first;
        found->second.load(samplePackRoot() / viewmodelPaths[weapon]);
    }
    return found->second;
}

// Everything draw takes.
struct FrameInputs {
    WeaponIndex weapon = 0;
    const LithTechModel* model = nullptr;
    std::vector<Transform> pose;
    ViewmodelSettings settings{};
    HudValues hud{};
    MagazineAnimation magazine = 0;
    bool showTopBullet = true;
    ViewmodelWalk walk{};
    bool ownScene = false;
    MuzzleFlashFrame flash{};
    std::vector<CasingPose> casings;
};

// A weapon at rest with a full magazine, with the default settings and the weapon's placement.
inline FrameInputs restingFrame(WeaponIndex weapon) {
    FrameInputs in;
    in.weapon = weapon;
    in.model = &sampleModel(weapon);
    in.model->pose("idle0", 0, 0, in.pose);
    in.model->fitHands(in.pose);
    const Settings& s = defaultSettings;
    const ViewmodelPlacement& p = viewmodelPlacement[weapon];
    in.settings = {
        .verticalFov = std::clamp(s.verticalFov + p.fovDelta, 34.0f, 95.0f),
        .offset = Vec3{s.offsetRight + p.offsetRight, s.offsetUp + p.offsetUp, s.offsetForward + p.offsetForward},
        .yawDegrees = s.yawDegrees + p.yawDelta,
        .pitchDegrees = s.pitchDegrees + p.pitchDelta,
        .hudScale = s.hudScale,
        .hudAnchorX = s.hudAnchorX,
        .showHudStats = s.showHudStats,
        .orsaHud = s.orsaHud};
    in.hud = {.cartridges = magazineCapacity[weapon],
              .reserve = 90,
              .health = 100,
              .armour = 50,
              .maxHealth = 100,
              .weaponIndex = weapon,
              .beltCount = weapon == 3 ? magazineCapacity[weapon] : 0,
              .maxArmour = 100};
    in.magazine = weapon == 14 ? 1 : 0;
    return in;
}

// Casings in front of the eye, tumbling, in the viewmodel's view space.
inline std::vector<CasingPose> casingsInView() {
    std::vector<CasingPose> casings;
    for (int i = 0; i < 3; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        const Vec3 x{std::cos(a), std::sin(a), 0}, y{-std::sin(a), std::cos(a), 0};
        casings.push_back({.position = {0.6f + 0.4f * static_cast<float>(i), -0.3f, 3.0f},
                           .axisX = x,
                           .axisY = y,
                           .axisZ = {0, 0, 1}});
    }
    return casings;
}

inline std::unique_ptr<M4Renderer> loadedRenderer(const std::filesystem::path& root = samplePackRoot()) {
    auto renderer = std::make_unique<M4Renderer>();
    renderer->loadImages(root);
    return renderer;
}

// The game's picture before the plug-in draws: a flat colour, and a depth buffer cleared to 0 (the
// nearest value), so that anything depth-tested against the game's world would not show at all.
inline constexpr D3DCOLOR gamePictureColour = 0xFF204060;
inline void clearGamePicture(IDirect3DDevice9* device) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, gamePictureColour, 0.0f, 0), D3D_OK);
}

inline bool drawFrame(M4Renderer& renderer, IDirect3DDevice9* device, const FrameInputs& in, bool& restored) {
    return renderer.draw(device, *in.model, in.pose, in.settings, in.hud, in.magazine, in.showTopBullet, in.walk,
                         in.ownScene, restored, in.flash, in.casings);
}
inline bool drawFrame(M4Renderer& renderer, IDirect3DDevice9* device, const FrameInputs& in) {
    bool restored = false;
    return drawFrame(renderer, device, in, restored);
}

// The back buffer's pixels, and those of them that differ from the game's picture.
inline std::vector<D3DCOLOR> backBufferPixels(sim::SimDevice& device) { return sim::simPixels(device.backBuffer()); }
inline std::size_t changedPixels(sim::SimDevice& device) {
    const std::vector<D3DCOLOR> pixels = backBufferPixels(device);
    return static_cast<std::size_t>(
        std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return (p | 0xFF000000u) != gamePictureColour; }));
}

inline std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// What an entry point must leave behind, compared with the moment `before`: no state difference,
// the same objects referenced as `liveBefore` (so nothing leaked and nothing of the default pool
// survives the call). Empty when all holds.
inline std::string leftBehind(sim::SimDevice& device, const sim::SimDevice::Snapshot& before,
                              const std::vector<std::string>& liveBefore) {
    std::string problems = joinedLines(device.differences(before, device.snapshot()));
    const std::vector<std::string> live = device.liveObjects();
    if (live != liveBefore) problems += "referenced afterwards:\n" + joinedLines(live);
    for (const std::string& line : live)
        if (line.find("default") != std::string::npos) problems += "default pool object alive: " + line + "\n";
    return problems;
}

}  // namespace trevik::test
