#pragma once
// Shared by the HUD, flash and scope drawing tests on the software device: textures from sample
// art, the pictures of the back buffer, a drawing run the way M4Renderer::draw runs it (under a
// device-state snapshot), and the checks every drawing entry point must pass with each of its
// Direct3D calls failing in turn.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "sim/platform/sim_device.h"
#include "render/drawing_state.h"
#include "support/platform_device.h"
#include "support/sample_art.h"

namespace trevik::test {

// A software device with a back buffer of the given size.
inline PlatformDeviceOptions deviceOptions(UINT width, UINT height) {
    PlatformDeviceOptions options;
    options.width = width;
    options.height = height;
    return options;
}

// A managed A8R8G8B8 texture holding the canvas (the canvas is BGRA in memory, as the format is).
inline IDirect3DTexture9* textureFrom(IDirect3DDevice9* device, const Canvas& canvas) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(canvas.width, canvas.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                     nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return nullptr;
    }
    for (std::uint32_t y = 0; y < canvas.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * static_cast<std::size_t>(locked.Pitch),
                    canvas.bgra.data() + y * canvas.width * 4u, canvas.width * 4u);
    texture->UnlockRect(0);
    return texture;
}

inline std::vector<D3DCOLOR> backBufferPixels(PlatformDevice& device) {
    return sim::simPixels(device.sim().backBuffer());
}

inline D3DCOLOR pixelAt(PlatformDevice& device, UINT x, UINT y) {
    return sim::simPixel(device.sim().backBuffer(), x, y) & 0x00FFFFFF;
}

// Fills the back buffer with one colour, as the game's picture under the overlay.
inline void clearPicture(PlatformDevice& device, D3DCOLOR color) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
}

// A drawing that belongs inside M4Renderer::draw, run as draw runs it: under a snapshot that
// puts the device back afterwards, and not at all when the snapshot could not be taken.
inline bool underSnapshot(IDirect3DDevice9* device, const std::function<bool()>& drawing) {
    DeviceStateSnapshot snapshot(device);
    const bool drawn = snapshot.valid && drawing();
    snapshot.restore();
    return drawn;
}

// One run of a drawing with one Direct3D call failing.
struct FailedCallRun {
    std::string method;  // the call that failed, as the call log names it
    bool result = false;
};

// Runs `drawing` once without failures, then once with each of its Direct3D calls failing in turn
// (`prepare` before each run puts the picture back). Every run must end without an exception, with
// the device state as it was (unless the failing call is one of the snapshot's own restoring calls,
// which by their nature cannot put it back) and with no object left referenced beyond those there
// before (`cleanUp` runs first, to release what the entry point may keep); with
// `successMeansSamePicture`, a run that reports success must leave the same picture as the run
// without failures. Returns every failing run.
inline std::vector<FailedCallRun> runEachCallFailing(PlatformDevice& device, const std::function<void()>& prepare,
                                                     const std::function<bool()>& drawing,
                                                     const std::function<void()>& cleanUp = [] {},
                                                     bool successMeansSamePicture = true) {
    sim::SimDevice& sim = device.sim();
    const auto run = [&]() {
        try {
            return drawing();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "exception: " << error.what();
        } catch (...) {
            ADD_FAILURE() << "exception";
        }
        return false;
    };
    prepare();
    const std::vector<std::string> objectsBefore = sim.liveObjects();
    const sim::SimDevice::Snapshot stateBefore = sim.snapshot();
    const std::size_t firstCall = sim.callCount();
    sim.clearCallLog();
    EXPECT_TRUE(run()) << "the drawing fails without any failing call";
    const std::size_t calls = sim.callCount() - firstCall;
    // Some calls fail by nature (a render target the device does not have); the injected failure
    // is the first call whose result differs from this run's.
    const std::vector<sim::SimCall> cleanLog = sim.callLog();
    const std::vector<D3DCOLOR> picture = backBufferPixels(device);
    cleanUp();
    EXPECT_EQ(sim.liveObjects(), objectsBefore);

    std::vector<FailedCallRun> runs;
    for (std::size_t n = 1; n <= calls; ++n) {
        prepare();
        sim.clearCallLog();
        sim.failNthCall(n);
        FailedCallRun failed;
        failed.result = run();
        sim.clearFailures();
        // The failed call, and whether it came once the snapshot had begun putting the device back.
        bool restoring = false;
        const std::vector<sim::SimCall>& log = sim.callLog();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].method == "IDirect3DStateBlock9::Apply") restoring = true;
            if (FAILED(log[i].result) && (i >= cleanLog.size() || cleanLog[i].result != log[i].result)) {
                failed.method = log[i].method;
                break;
            }
        }
        SCOPED_TRACE("call " + std::to_string(n) + " failing: " + failed.method);
        if (!restoring) {
            EXPECT_EQ(sim.differences(stateBefore, sim.snapshot()), std::vector<std::string>{});
        }
        // State setters whose results the drawing does not test by design (the baseline of every
        // drawing) may leave a picture that differs while the drawing succeeds.
        const bool uncheckedSetter = failed.method == "SetRenderState" || failed.method == "SetTextureStageState" ||
                                     failed.method == "SetSamplerState" || failed.method == "SetTransform" ||
                                     failed.method == "SetVertexShader" || failed.method == "SetPixelShader";
        if (failed.result && successMeansSamePicture && !uncheckedSetter) {
            EXPECT_TRUE(backBufferPixels(device) == picture) << "success reported, picture differs";
        }
        cleanUp();
        EXPECT_EQ(sim.liveObjects(), objectsBefore);
        runs.push_back(failed);
    }
    return runs;
}

// Whether a developer asked for the frames (VELMAR_TEST_FRAMES names a folder for them), to look
// at them as a player would; frames drawn only for that are skipped otherwise.
inline bool framesWanted() { return std::getenv("VELMAR_TEST_FRAMES") != nullptr; }

// Writes the back buffer as a PNG file into that folder, when it is set.
inline void saveFrameForInspection(PlatformDevice& device, const std::string& name) {
    if (const char* folder = std::getenv("VELMAR_TEST_FRAMES"))
        sim::simWritePng(device.sim().backBuffer(), std::string(folder) + "/" + name + ".png");
}

}  // namespace trevik::test
