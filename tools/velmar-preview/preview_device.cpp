/*
 * Makes a Direct3D 9 device of a given size without showing anything, and reads its back buffer
 * out as 32-bit pixels. The constructors report failure only by leaving device_ null and filling
 * error_, so a caller has to test get() before it renders or reads back. On Windows the window,
 * the Direct3D object and the device are made in that order and the first failure ends the chain;
 * elsewhere the software device is all there is.
 */
#include "preview_device.h"

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include "sim/platform/sim_device.h"
#endif

namespace trevik::preview {

#ifdef _WIN32

namespace {

const wchar_t* windowClass() {
    // The static initialiser registers the class on the first call only; registering the same name
    // again would fail.
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelmarPreview";
        RegisterClassW(&wc);
        return L"VelmarPreview";
    }();
    return name;
}

}  // namespace

PreviewDevice::PreviewDevice(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    // A window that is never shown: the device renders into its back buffer only.
    window_ = CreateWindowExW(0, windowClass(), L"velmar-preview", WS_OVERLAPPEDWINDOW, 0, 0, static_cast<int>(width),
                              static_cast<int>(height), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        error_ = "Could not create the preview window";
        // The handles start null, so after an early return the destructor releases just what was
        // made.
        return;
    }
    direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d_ == nullptr) {
        error_ = "Direct3D 9 is not available";
        return;
    }
    // Zeroing leaves multisampling off, which the read-back relies on: GetRenderTargetData fails
    // on a multisampled source.
    D3DPRESENT_PARAMETERS present{};
    present.BackBufferWidth = width;
    present.BackBufferHeight = height;
    present.BackBufferFormat = D3DFMT_X8R8G8B8;
    present.BackBufferCount = 1;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = window_;
    present.Windowed = TRUE;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D24S8;
    present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const HRESULT hr = direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present, &device_);
    if (FAILED(hr)) {
        device_ = nullptr;
        char text[96];
        std::snprintf(text, sizeof text, "Could not create a Direct3D 9 device (0x%08lX)",
                      static_cast<unsigned long>(hr));
        error_ = text;
    }
}

// Reverse order of creation: the device presents to the window, so the window goes last.
PreviewDevice::~PreviewDevice() {
    if (device_ != nullptr) device_->Release();
    if (direct3d_ != nullptr) direct3d_->Release();
    if (window_ != nullptr) DestroyWindow(window_);
}

#else

PreviewDevice::PreviewDevice(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    sim::SimDeviceOptions options;
    options.width = width;
    options.height = height;
    device_ = sim::SimDevice::create(options);
    if (device_ == nullptr) error_ = "Could not create the software device";
}

PreviewDevice::~PreviewDevice() {
    if (device_ != nullptr) device_->Release();
}

#endif

bool PreviewDevice::readBackBuffer(std::vector<std::uint32_t>& pixels) const {
    return readDeviceBackBuffer(device_, pixels);
}

bool readDeviceBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>& pixels) {
    // Clearing first means that a false return leaves `pixels` empty, not holding an earlier
    // frame. The device itself must not be null.
    pixels.clear();
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || backBuffer == nullptr)
        return false;
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* copy = nullptr;
    bool ok = false;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source.
    if (SUCCEEDED(backBuffer->GetDesc(&desc)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(device->GetRenderTargetData(backBuffer, copy)) &&
            SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // Rows are copied one by one because Pitch may exceed the row's own bytes: 640 pixels
            // take 2560 bytes, but the next row can start later.
            pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(
                    pixels.data() + static_cast<std::size_t>(y) * desc.Width,
                    static_cast<const unsigned char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                    static_cast<std::size_t>(desc.Width) * 4);
            // X8R8G8B8 leaves the top byte undefined.
            for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000u;
            copy->UnlockRect();
            ok = true;
        }
        copy->Release();
    }
    backBuffer->Release();
    return ok;
}

}  // namespace trevik::preview
