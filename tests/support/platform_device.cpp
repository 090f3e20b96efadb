/*
 * Creates a Direct3D 9 device for a test, tears it down with a check for leaked references, and
 * reads render targets back to memory. On Windows the device is a real one behind a hidden window;
 * elsewhere it is the simulated one. Both builds share one flow: the constructor fills the device
 * pointer, finish releases everything and returns a description of what was still referenced, and
 * the destructor calls finish for tests that did not and reports the result.
 */
#include "support/platform_device.h"

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include "platform/linux/sim_fault.h"
#include "support/sim_fault_guard.h"
#endif

namespace trevik::test {

#ifdef _WIN32

namespace {

const wchar_t* windowClass() {
    // The static initialiser runs once per process, because registering the same class name a
    // second time would fail.
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelmarTestDevice";
        RegisterClassW(&wc);
        return L"VelmarTestDevice";
    }();
    return name;
}

std::string hresultText(const char* what, HRESULT hr) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed with 0x%08lX", what, static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

PlatformDevice::PlatformDevice(const PlatformDeviceOptions& options) {
    // A window that is never shown: the device renders into its back buffer only.
    window_ = CreateWindowExW(0, windowClass(), L"Velmar test device", WS_OVERLAPPEDWINDOW, 0, 0,
                              static_cast<int>(options.width), static_cast<int>(options.height), nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        error_ = "CreateWindowExW failed";
        return;
    }
    direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d_ == nullptr) {
        error_ = "Direct3DCreate9 failed";
        return;
    }
    D3DPRESENT_PARAMETERS present{};
    present.BackBufferWidth = options.width;
    present.BackBufferHeight = options.height;
    present.BackBufferFormat = D3DFMT_X8R8G8B8;
    present.BackBufferCount = 1;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = window_;
    present.Windowed = TRUE;
    present.EnableAutoDepthStencil = options.depthStencil ? TRUE : FALSE;
    present.AutoDepthStencilFormat = D3DFMT_D24S8;
    present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const HRESULT hr = direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present, &device_);
    // A failure leaves a null device and a message; the window and the Direct3D object stay for
    // finish to release.
    if (FAILED(hr)) {
        device_ = nullptr;
        error_ = hresultText("IDirect3D9::CreateDevice", hr);
    }
}

// Releases in reverse order of creation. Each pointer is nulled once released, so a second call,
// such as the destructor's after an explicit one, does nothing and returns an empty string.
std::string PlatformDevice::finish() {
    std::string leaks;
    if (device_ != nullptr) {
        // Release returns the count that remains, so anything above 0 means the test still holds
        // references.
        const ULONG left = device_->Release();
        device_ = nullptr;
        if (left != 0) leaks = "the device is still referenced " + std::to_string(left) + " times";
    }
    if (direct3d_ != nullptr) {
        direct3d_->Release();
        direct3d_ = nullptr;
    }
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    return leaks;
}

PlatformDevice::~PlatformDevice() {
    const std::string leaks = finish();
    if (!leaks.empty()) std::fprintf(stderr, "test device: %s\n", leaks.c_str());
}

#else

PlatformDevice::PlatformDevice(const PlatformDeviceOptions& options) {
    sim::SimDeviceOptions simulated = options.simulated;
    simulated.width = options.width;
    simulated.height = options.height;
    simulated.autoDepthStencil = options.depthStencil;
    sim_ = sim::SimDevice::create(simulated);
    device_ = sim_;
}

std::string PlatformDevice::finish() {
    if (sim_ == nullptr) return {};
    std::string leaks;
    for (const std::string& line : sim_->liveObjects()) leaks += (leaks.empty() ? "" : "\n") + line;
    const ULONG held = sim_->deviceReferences();
    // One reference is this object's own, so a count of 3 is reported as 2 more times. The count
    // is consulted only when no live objects were listed.
    if (leaks.empty() && held > 1) leaks = "the device is still referenced " + std::to_string(held - 1) + " more times";
    if (leaks.empty()) {
        sim_->Release();  // the last reference: the device goes with everything it made
    } else {
        // With references outstanding, a single Release would not bring the count to zero.
        sim::SimDevice::destroy(sim_);
    }
    sim_ = nullptr;
    device_ = nullptr;
    return leaks;
}

PlatformDevice::~PlatformDevice() {
    const std::string leaks = finish();
    if (leaks.empty()) return;
    // A destructor cannot let the fault's exception out; the runner has recorded the failure.
    try {
        sim::fault("Direct3D objects left referenced at the end of the test:\n" + leaks);
    } catch (const SimulatedFault&) {
    }
}

#endif

// Pixels are cleared first and filled only after the lock succeeds, so a false result leaves the
// vector empty.
bool readRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* target, std::vector<D3DCOLOR>& pixels) {
    pixels.clear();
    D3DSURFACE_DESC desc{};
    if (device == nullptr || target == nullptr || FAILED(target->GetDesc(&desc))) return false;
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system memory surface of the target's own size and format.
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr)))
        return false;
    bool ok = false;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(device->GetRenderTargetData(target, copy)) && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(std::size_t(desc.Width) * desc.Height);
        // Rows are copied one by one because the pitch may exceed the row's bytes: a 3 pixel row
        // holds 12 bytes, but the next may start 16 bytes on. Four bytes per pixel are assumed, so
        // the target needs a 32-bit format.
        for (UINT y = 0; y < desc.Height; ++y) {
            std::memcpy(pixels.data() + std::size_t(y) * desc.Width,
                        static_cast<const unsigned char*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                        std::size_t(desc.Width) * 4);
        }
        // The X8 byte is undefined, so it is set to opaque to let pixels compare equal: 0x00102030
        // becomes 0xFF102030.
        if (desc.Format == D3DFMT_X8R8G8B8) {
            for (D3DCOLOR& pixel : pixels) pixel |= 0xFF000000u;
        }
        copy->UnlockRect();
        ok = true;
    }
    copy->Release();
    return ok;
}

}  // namespace trevik::test
