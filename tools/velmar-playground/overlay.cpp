/*
 * Draws lines of text over the current frame from one cached texture. drawOverlay calls prepare,
 * which makes a texture when the device or panel height changes and refills it only when the text
 * differs, through renderText and then fillTexture. The quad is drawn between capturing and
 * reapplying the device's state. The cache is one static Overlay without a lock, so calls must not
 * overlap. releaseOverlay empties it, and a later draw builds it again.
 */
#include "overlay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/windows_api.h"

namespace trevik::playground {
namespace {

constexpr int panelWidth = 640;
constexpr int lineHeight = 16;
constexpr int margin = 6;

struct Overlay {
    // Kept for comparison only: no reference is taken on the device here, while the texture is
    // owned and released by releaseOverlay.
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    int height = 0;
    std::vector<std::string> lines;  // what the texture shows
};

Overlay& overlay() {
    static Overlay instance;
    return instance;
}

// The lines as white text on black, grey levels in a 32-bit top-down bitmap.
std::vector<std::uint32_t> renderText(const std::vector<std::string>& lines, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(panelWidth) * static_cast<std::size_t>(height), 0);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = panelWidth;
    // A negative height puts the top row first, so pixel (x, y) is at y * panelWidth + x. Rows of
    // 32-bit pixels need no padding, which lets one memcpy take the whole bitmap.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without a usable bitmap the zeroed pixels are returned, which fillTexture turns into a panel
    // without text.
    if (dc == nullptr || bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
        return pixels;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    int y = margin;
    for (const std::string& line : lines) {
        TextOutA(dc, margin, y, line.c_str(), static_cast<int>(line.size()));
        y += lineHeight;
    }
    // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    // The old objects go back into the DC first, because a GDI object should not be deleted while
    // it is selected.
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (font != nullptr) DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// The text's grey level becomes coverage over a translucent dark panel.
bool fillTexture(IDirect3DTexture9* texture, const std::vector<std::uint32_t>& text, int height) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
    for (int y = 0; y < height; ++y) {
        // Pitch is in bytes and may exceed panelWidth * 4, so the row address is stepped in bytes
        // before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < panelWidth; ++x) {
            const std::uint32_t grey = text[static_cast<std::size_t>(y) * panelWidth + static_cast<std::size_t>(x)] & 0xFF;
            // Black background, grey 0, becomes 0xA0000000, and full white becomes 0xFFFFFFFF:
            // text is opaque, and the panel never falls below alpha 160 of 255.
            const std::uint32_t alpha = std::max<std::uint32_t>(grey, 0xA0);
            row[x] = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
        }
    }
    texture->UnlockRect(0);
    return true;
}

bool prepare(IDirect3DDevice9* device, const std::vector<std::string>& lines) {
    Overlay& state = overlay();
    // Three lines give 3 * 16 + 2 * 6 = 60 pixels. The height depends on the line count alone, so
    // changed words reuse the texture and an added line replaces it.
    const int height = static_cast<int>(lines.size()) * lineHeight + 2 * margin;
    if (state.device != device || state.height != height) {
        // This also clears the stored device, so a failed CreateTexture leaves a mismatch and the
        // next call tries again.
        releaseOverlay();
        if (FAILED(device->CreateTexture(panelWidth, static_cast<UINT>(height), 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, &state.texture, nullptr)))
            return false;
        state.device = device;
        state.height = height;
        state.lines.clear();
    }
    // A new texture starts with no stored lines and drawOverlay passes at least one, so its first
    // fill is not skipped.
    if (state.lines == lines) return true;
    if (!fillTexture(state.texture, renderText(lines, height), height)) return false;
    state.lines = lines;
    return true;
}

// The field order must match the FVF set in drawOverlay: XYZRHW takes the first four floats, TEX1
// the last two.
struct Vertex {
    float x, y, z, rhw;
    float u, v;
};

}  // namespace

void drawOverlay(IDirect3DDevice9* device, const std::vector<std::string>& lines) {
    if (lines.empty() || !prepare(device, lines)) return;
    IDirect3DStateBlock9* saved = nullptr;
    // Nothing is drawn unless the state could be captured, since it could not be put back
    // afterwards.
    if (FAILED(device->CreateStateBlock(D3DSBT_ALL, &saved))) return;
    if (SUCCEEDED(device->BeginScene())) {
        const float w = panelWidth, h = static_cast<float>(overlay().height);
        // Pixel centres on texel centres.
        const Vertex quad[4] = {
            {-0.5f, -0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
            {w - 0.5f, -0.5f, 0.0f, 1.0f, 1.0f, 0.0f},
            {-0.5f, h - 0.5f, 0.0f, 1.0f, 0.0f, 1.0f},
            {w - 0.5f, h - 0.5f, 0.0f, 1.0f, 1.0f, 1.0f},
        };
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->SetTexture(0, overlay().texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // With these factors a background pixel keeps 95/255, about 37 percent, of the frame
        // beneath it, and a white text pixel replaces it.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        device->EndScene();
    }
    // Apply also runs when BeginScene failed; the block is released on both paths.
    saved->Apply();
    saved->Release();
}

void releaseOverlay() {
    Overlay& state = overlay();
    if (state.texture != nullptr) state.texture->Release();
    state = Overlay{};
}

}  // namespace trevik::playground
