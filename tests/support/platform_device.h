#pragma once
// "The platform's device" for a test: on Linux a software device (SimDevice, with any of its
// settings); on Win32 a real IDirect3DDevice9 on a hidden window (windowed, HAL, software vertex
// processing), as the wine runner provides one. Renderer tests written against this run on both.
//
//     test::PlatformDevice device({.width = 64, .height = 64});
//     ASSERT_TRUE(device) << device.error();
//     ... use device.get() ...
//     EXPECT_EQ(device.finish(), "");   // nothing leaked
//
// finish() releases the test's reference on the device and reports what is still referenced: on
// the software device every object by name, on a real device the number of references left. A
// device not finished by the test is finished by the destructor, which reports a leak as a fault
// of the code under test on Linux.

#include <string>
#include <vector>

#include "platform/d3d9_api.h"

#ifndef _WIN32
#include "sim/platform/sim_device.h"
#endif

namespace trevik::test {

struct PlatformDeviceOptions {
    UINT width = 64;                                // back buffer
    UINT height = 64;
    bool depthStencil = true;                       // an automatic D24S8 depth surface
#ifndef _WIN32
    // The software device's own settings; its size and depth surface come from the fields above.
    sim::SimDeviceOptions simulated;
#endif
};

class PlatformDevice {
public:
    explicit PlatformDevice(const PlatformDeviceOptions& options = {});
    ~PlatformDevice();
    PlatformDevice(const PlatformDevice&) = delete;
    PlatformDevice& operator=(const PlatformDevice&) = delete;

    IDirect3DDevice9* get() const { return device_; }
    IDirect3DDevice9* operator->() const { return device_; }
    explicit operator bool() const { return device_ != nullptr; }
    // Why the device could not be created ("" when it was).
    const std::string& error() const { return error_; }
#ifndef _WIN32
    sim::SimDevice& sim() const { return *sim_; }
#endif

    // Releases the device; "" when nothing else referenced it, otherwise what was left.
    std::string finish();

private:
    IDirect3DDevice9* device_ = nullptr;
    std::string error_;
#ifdef _WIN32
    IDirect3D9* direct3d_ = nullptr;
    HWND window_ = nullptr;
#else
    sim::SimDevice* sim_ = nullptr;
#endif
};

// The pixels of a render target (or the back buffer) as A8R8G8B8, row by row, read back the way
// the platform allows on every device: GetRenderTargetData into a system-memory surface, locked.
// False when any of those calls fails.
bool readRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* target, std::vector<D3DCOLOR>& pixels);

}  // namespace trevik::test
