#pragma once
// The device the preview renders on: the software Direct3D 9 device in the Linux build, a real one
// (windowed, on a hidden window) in the Windows build. Either way the plug-in's renderer draws into
// it exactly as it draws into the game's device.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9_api.h"

namespace trevik::preview {

class PreviewDevice {
public:
    // A device whose back buffer is width x height, A8R8G8B8 or X8R8G8B8, with a D24S8 depth
    // surface. On failure `get()` is null and `error()` says why.
    PreviewDevice(std::uint32_t width, std::uint32_t height);
    ~PreviewDevice();
    PreviewDevice(const PreviewDevice&) = delete;
    PreviewDevice& operator=(const PreviewDevice&) = delete;

    IDirect3DDevice9* get() const { return device_; }
    const std::string& error() const { return error_; }

    // The back buffer's pixels, row by row, as A8R8G8B8 (read back through a system-memory
    // surface, the way every device allows). False when a call fails.
    bool readBackBuffer(std::vector<std::uint32_t>& pixels) const;

private:
    IDirect3DDevice9* device_ = nullptr;
    std::uint32_t width_ = 0, height_ = 0;
    std::string error_;
#ifdef _WIN32
    IDirect3D9* direct3d_ = nullptr;
    HWND window_ = nullptr;
#endif
};

// What readBackBuffer does, for any device (the playground's, on its own window).
bool readDeviceBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>& pixels);

}  // namespace trevik::preview
