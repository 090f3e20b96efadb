#include "render/m4_renderer.h"

#include <algorithm>
#include <cstring>

#include "lithtech/dtx.h"
#include "render/com_release.h"

namespace trevik {

M4Renderer m4Renderer;

namespace {

D3DFORMAT textureFormat(DtxFormat format) {
    switch (format) {
        case DtxFormat::bgra: return D3DFMT_A8R8G8B8;  // B, G, R, A in memory: the same byte order
        case DtxFormat::bc3: return D3DFMT_DXT5;
        case DtxFormat::bc1: break;
    }
    return D3DFMT_DXT1;
}

// Bytes of one row of level data and the number of rows, as the locked surface is laid out: pixel
// rows for BGRA, rows of 4 x 4 blocks for the compressed formats.
struct LevelLayout {
    std::size_t rowBytes;
    std::uint32_t rows;
};

LevelLayout levelLayout(DtxFormat format, std::uint32_t width, std::uint32_t height, std::uint32_t level) {
    const std::uint32_t w = std::max(1u, width >> level);
    const std::uint32_t h = std::max(1u, height >> level);
    if (format == DtxFormat::bgra) return {std::size_t{w} * 4, h};
    const std::size_t blockBytes = format == DtxFormat::bc3 ? 16 : 8;
    return {((w + 3) / 4) * blockBytes, (h + 3) / 4};
}

// Copies one level row by row: the device's pitch may be larger than a row of the file.
bool fillLevel(IDirect3DTexture9* texture, std::uint32_t level, const std::uint8_t* source, const LevelLayout& layout) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) return false;
    auto* destination = static_cast<std::uint8_t*>(locked.pBits);
    for (std::uint32_t row = 0; row < layout.rows; ++row)
        std::memcpy(destination + std::size_t{row} * static_cast<std::size_t>(locked.Pitch),
                    source + std::size_t{row} * layout.rowBytes, layout.rowBytes);
    // A level left locked could not be drawn with: a failed unlock fails the texture like a failed lock.
    return SUCCEEDED(texture->UnlockRect(level));
}

}  // namespace

IDirect3DTexture9* createDtxTexture(IDirect3DDevice9* device, const DtxImage& image) {
    if (image.empty()) return nullptr;
    const DtxHeader header = dtxHeader(image);
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(header.width, header.height, header.levels, 0, textureFormat(header.format),
                                     D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    // Only the levels in the file exist; none is generated.
    std::size_t offset = dtxHeaderSize;
    for (std::uint32_t level = 0; level < header.levels; ++level) {
        const LevelLayout layout = levelLayout(header.format, header.width, header.height, level);
        if (!fillLevel(texture, level, image.data() + offset, layout)) {
            safeRelease(texture);
            return nullptr;
        }
        offset += layout.rowBytes * layout.rows;
    }
    return texture;
}

M4Renderer::~M4Renderer() { releaseDevice(); }

void M4Renderer::createOptionalTexture(const DtxImage& image, IDirect3DTexture9*& texture) {
    if (!image.empty()) texture = createDtxTexture(device, image);
}

bool M4Renderer::prepare(IDirect3DDevice9* newDevice) {
    if (newDevice == nullptr) return false;
    // A lost device (or one not reset yet) cannot draw; the managed textures stay valid meanwhile.
    if (FAILED(newDevice->TestCooperativeLevel())) return false;
    if (newDevice == device && weaponTexture != nullptr && handsTexture != nullptr) return true;

    releaseDevice();
    device = newDevice;
    weaponTexture = createDtxTexture(device, weaponImage);
    if (weaponTexture != nullptr) handsTexture = createDtxTexture(device, handsImage);
    if (weaponTexture == nullptr || handsTexture == nullptr) {
        // Without the M4A1's or the hands' texture no viewmodel can be drawn: hold nothing, so that
        // the next call tries again from scratch.
        releaseDevice();
        return false;
    }
    // An optional texture that fails stays null; the drawing skips what needs it.
    createOptionalTexture(flashSpriteImages[0], flashSpriteTextures[0]);
    createOptionalTexture(flashSpriteImages[1], flashSpriteTextures[1]);
    createOptionalTexture(softFlashImages[0], softFlashTextures[0]);
    createOptionalTexture(softFlashImages[1], softFlashTextures[1]);
    for (std::size_t index = 0; index < weaponCount; ++index) {
        createOptionalTexture(weaponImages[index], weaponTextures[index]);
        createOptionalTexture(flashImages[index], flashTextures[index]);
    }
    createOptionalTexture(hudImage, hudTexture);
    createOptionalTexture(shellImage, shellTexture);
    createOptionalTexture(scopeImage, scopeTexture);
    return true;
}

void M4Renderer::releaseDevice() {
    safeRelease(hudBackground);
    for (IDirect3DTexture9*& texture : weaponTextures) safeRelease(texture);
    for (IDirect3DTexture9*& texture : flashTextures) safeRelease(texture);
    safeRelease(shellTexture);
    safeRelease(hudTexture);
    safeRelease(scopeTexture);
    safeRelease(softFlashTextures[0]);
    safeRelease(softFlashTextures[1]);
    safeRelease(flashSpriteTextures[0]);
    safeRelease(flashSpriteTextures[1]);
    safeRelease(weaponTexture);
    safeRelease(handsTexture);
    // The probe's result belongs to the device it ran on; the next device is probed and reported anew.
    device = nullptr;
    depthConvention = depthUndetermined;
    depthPreparation = depthFill;
    depthProbed = false;
    depthReportPending = false;
}

}  // namespace trevik
