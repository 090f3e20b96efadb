// libFuzzer target: any byte string as a viewmodel file image; a model that loads is posed in
// "idle0" (or its first animation), fitted, and drawn with its muzzle flash through
// M4Renderer::draw on the software device, with the sample pack's textures. Loading may only end
// in one of the readers' fixed messages; drawing may fail but must never crash, report to a
// sanitizer or leave the device's state changed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/settings.h"
#include "lithtech/model.h"
#include "lithtech_fuzzing.h"
#include "sim/platform/sim_device.h"
#include "render/m4_renderer.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

struct DrawingSetup {
    sim::SimDevice* device = nullptr;
    M4Renderer renderer;
    int draws = 0;

    DrawingSetup() {
        // The pack is read once and then kept in memory by the renderer; its folder can go.
        const test::TempDir folder;
        test::writeSamplePack(folder / "Velmar");
        renderer.loadImages(folder / "Velmar");
        renewDevice();
    }
    // The software device keeps a record of every object it ever made, and every draw makes a few:
    // a fresh device now and then keeps a long run's memory flat.
    void renewDevice() {
        renderer.releaseDevice();
        if (device != nullptr) sim::SimDevice::destroy(device);
        sim::SimDeviceOptions options;
        options.width = 64;
        options.height = 48;
        device = sim::SimDevice::create(options);
        device->setCallLogging(false);
    }
};

DrawingSetup& setup() {
    // Never destroyed: the process ends with the fuzzer, and the device outlives every input.
    static DrawingSetup* instance = new DrawingSetup;
    return *instance;
}

// The animation a frame at rest shows, or the first one the file has.
const Animation& restingAnimation(const LithTechModel& model) {
    for (const Animation& animation : model.animations)
        if (animation.name == "idle0") return animation;
    return model.animations.front();
}

void drawModel(const LithTechModel& model, WeaponIndex weapon) {
    std::vector<Transform> pose;
    const Animation& animation = restingAnimation(model);
    try {
        model.pose(animation.name, static_cast<float>(animation.keyTimes.back()) * 0.5f, 15.0f, pose);
    } catch (const std::runtime_error& error) {
        fuzz::requireKnownMessage(error.what());
        return;  // a degenerate interpolation: the frame composition stops the plug-in here
    }
    model.fitHands(pose);

    const ViewmodelPlacement& placement = viewmodelPlacement[weapon];
    ViewmodelSettings settings;
    settings.verticalFov = defaultSettings.verticalFov + placement.fovDelta;
    settings.offset = {defaultSettings.offsetRight + placement.offsetRight, defaultSettings.offsetUp + placement.offsetUp,
                       defaultSettings.offsetForward + placement.offsetForward};
    settings.yawDegrees = defaultSettings.yawDegrees + placement.yawDelta;
    settings.pitchDegrees = defaultSettings.pitchDegrees + placement.pitchDelta;
    settings.hudScale = defaultSettings.hudScale;
    settings.orsaHud = true;
    HudValues hud;
    hud.weaponIndex = weapon;
    hud.cartridges = 30;
    hud.reserve = 90;
    hud.health = 100;
    hud.maxHealth = 100;
    hud.maxArmour = 100;
    hud.beltCount = 50;
    MuzzleFlashFrame flash;
    flash.intensity = 1.0f;
    flash.rotation = 2.3999631f;

    DrawingSetup& s = setup();
    if (++s.draws % 512 == 0) s.renewDevice();
    const sim::SimDevice::Snapshot before = s.device->snapshot();
    bool restored = false;
    s.renderer.draw(s.device, model, pose, settings, hud, weapon == usas12Index ? 1 : 0, true, ViewmodelWalk{}, true,
                    restored, flash, {});
    // Whatever happened, the device is left as the renderer found it.
    const std::vector<std::string> changed = s.device->differences(before, s.device->snapshot());
    if (!changed.empty()) {
        std::fprintf(stderr, "draw left the device changed: %s\n", changed.front().c_str());
        std::abort();
    }
}

}  // namespace
}  // namespace trevik

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trevik::fuzz::writeSeedsIfAsked(argc, argv);
    trevik::setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the end is a sanitizer report.
    const std::vector<std::uint8_t> file(data, data + size);
    trevik::LithTechModel model;
    try {
        model.loadFromMemory(file);
    } catch (const std::runtime_error& error) {
        trevik::fuzz::requireKnownMessage(error.what());
        return 0;
    }
    // The weapon whose rules (pieces shown, texture, placement) the model is drawn under: the
    // M4A1's for a model with its hands, otherwise one chosen by the file's size, so that every
    // weapon's rules meet every model.
    const trevik::WeaponIndex weapon =
        model.fitsHands ? trevik::m4a1Index : static_cast<trevik::WeaponIndex>(size % trevik::weaponCount);
    trevik::drawModel(model, weapon);
    return 0;
}
