#include "render/hud_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "hud/orsa_hud.h"
#include "render/com_release.h"
#include "render/drawing_state.h"
#include "render/m4_renderer.h"

namespace trevik {
namespace {

// ---------------------------------------------------------------------------------------------
// The block font: 5 columns x 7 rows per glyph, bit 4 of a row the leftmost column.

struct BlockGlyph {
    char character;
    std::array<std::uint8_t, 7> rows;
};

constexpr std::array<BlockGlyph, 23> blockFont{{
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11110, 0b00001, 0b00001, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b10000, 0b11110, 0b00001, 0b00001, 0b11110}},
    {'6', {0b01110, 0b10000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00001, 0b01110}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'/', {0b00001, 0b00010, 0b00010, 0b00100, 0b01000, 0b01000, 0b10000}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
}};

const BlockGlyph* findGlyph(char c) {
    for (const BlockGlyph& glyph : blockFont)
        if (glyph.character == c) return &glyph;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The atlas HUD.

constexpr float atlasWidth = 512.0f;
constexpr float atlasHeight = 256.0f;

bool finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Two triangles per quad; the left edge takes leftColor, the right edge rightColor. The half-pixel
// shift puts texel centres on pixel centres, as Direct3D 9 samples them. A quad whose corners are
// not finite numbers (a HUD scale that is not one) is left out rather than sent to the device.
void appendHudQuad(std::vector<ColorScreenVertex>& vertices, const OrsaHudQuad& q, const D3DVIEWPORT9& viewport) {
    const float ul = static_cast<float>(q.srcX) / atlasWidth;
    const float ur = static_cast<float>(q.srcX + q.srcW) / atlasWidth;
    const float vt = static_cast<float>(q.srcY) / atlasHeight;
    const float vb = static_cast<float>(q.srcY + q.srcH) / atlasHeight;
    const float xl = static_cast<float>(viewport.X) + q.x - 0.5f;
    const float yt = static_cast<float>(viewport.Y) + q.y - 0.5f;
    const float xr = xl + q.width;
    const float yb = yt + q.height;
    if (!finite(xl, yt, xr, yb)) return;
    const D3DCOLOR left = q.leftColor;
    const D3DCOLOR right = q.rightColor;
    vertices.push_back({xl, yt, 0.0f, 1.0f, left, ul, vt});
    vertices.push_back({xr, yt, 0.0f, 1.0f, right, ur, vt});
    vertices.push_back({xl, yb, 0.0f, 1.0f, left, ul, vb});
    vertices.push_back({xr, yt, 0.0f, 1.0f, right, ur, vt});
    vertices.push_back({xr, yb, 0.0f, 1.0f, right, ur, vb});
    vertices.push_back({xl, yb, 0.0f, 1.0f, left, ul, vb});
}

// Texture times vertex colour, blended over the picture; point sampling keeps the atlas art crisp
// and clamping keeps neighbouring atlas pieces out of the edges.
bool setOrsaHudState(IDirect3DDevice9* device, IDirect3DTexture9* hudTexture) {
    resetDrawState(device);
    bool ok = SUCCEEDED(device->SetFVF(colorScreenVertexFvf));
    ok = SUCCEEDED(device->SetTexture(0, hudTexture)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE)) && ok;
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The plain HUD.

constexpr D3DCOLOR plainAccent = 0xFF7CE9CC;
constexpr D3DCOLOR plainText = 0xFFF4FBF8;
constexpr D3DCOLOR plainPanel = 0xDF0D1C1C;
constexpr D3DCOLOR plainTrack = 0xFF293A3A;
constexpr D3DCOLOR plainArmour = 0xFF74B0E8;

// Flat colour from the vertices, blended, never depth-tested against the game's scene.
bool setPlainHudState(IDirect3DDevice9* device) {
    resetDrawState(device);
    bool ok = SUCCEEDED(device->SetTexture(0, nullptr));
    ok = SUCCEEDED(device->SetFVF(flatScreenVertexFvf)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ZENABLE, FALSE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE)) && ok;
    return ok;
}

// A crosshair value as the plain HUD uses it: finite, within the given range, else 0.
float plainSpread(float spread) { return std::isfinite(spread) && spread >= 0.0f ? std::min(spread, 1.0f) : 0.0f; }
float plainAimOffset(float offset) { return std::isfinite(offset) ? 2.2f * std::clamp(offset, -1.0f, 1.0f) : 0.0f; }
float plainStat(float value) { return std::isfinite(value) && value >= 0.0f ? std::min(value, 999.0f) : 0.0f; }
float plainMaximum(float value) { return std::isfinite(value) && value > 0.0f ? value : 100.0f; }

struct PlainFrame {
    float x;
    float y;
    float width;
    float height;
    float k;  // the HUD's scale: the screen height against 1080 lines, at least 0.62, times HudScale
};

void appendPlainCrosshair(std::vector<FlatScreenVertex>& list, const PlainFrame& f, const HudValues& hud) {
    const float s = plainSpread(hud.spread);
    const float p = 14.0f + 30.0f * s;
    const float q = 12.0f + 25.0f * s;
    const float r = 8.0f + 2.0f * s;
    const float dx = s * plainAimOffset(hud.aimOffsetX);
    const float dy = s * plainAimOffset(hud.aimOffsetY);
    const float k = f.k;
    const float cx = f.x + f.width / 2.0f;
    const float cy = f.y + f.height / 2.0f;
    appendScreenRect(list, plainAccent, cx - k * (p + dx) - r * k, cy - k, r * k, 2.0f * k);
    appendScreenRect(list, plainAccent, cx + k * (p - dx), cy - k, r * k, 2.0f * k);
    appendScreenRect(list, plainAccent, cx - k, cy - k * (q + dy) - r * k, 2.0f * k, r * k);
    appendScreenRect(list, plainAccent, cx - k, cy + k * (q - dy), 2.0f * k, r * k);
}

void appendText(std::vector<FlatScreenVertex>& list, const std::string& text, float x, float y, float pixel,
                D3DCOLOR argb) {
    drawBlockText(list, text.size(), text.c_str(), x, y, pixel, argb);
}

void appendPlainStats(std::vector<FlatScreenVertex>& list, const PlainFrame& f, const ViewmodelSettings& settings,
                      const HudValues& hud) {
    const float m = std::min(f.k, f.width / 280.0f);
    // The panel centres on the anchor but never leaves the viewport; the left limit goes first, so
    // on a viewport too narrow for both the right one wins.
    float x = f.x + f.width * settings.hudAnchorX - 130.0f * m;
    x = std::max(x, f.x + 8.0f * m);
    x = std::min(x, f.x + f.width - 260.0f * m - 8.0f * m);
    const float y = f.y + f.height - 116.0f * m;
    appendScreenRect(list, plainPanel, x, y, 260.0f * m, 96.0f * m);
    appendScreenRect(list, plainAccent, x, y, 4.0f * m, 96.0f * m);

    const std::string ammunition = std::to_string(hud.cartridges) + " / " + std::to_string(hud.reserve);
    const float ammunitionPixel = m * std::min(160.0f / (6.0f * static_cast<float>(ammunition.size())), 2.65f);
    appendText(list, ammunition, x + 16.0f * m, y + 14.0f * m, ammunitionPixel, plainText);
    appendText(list, hud.fireMode == 1 ? "AUTO" : "SEMI", x + 190.0f * m, y + 16.0f * m, 2.0f * m, plainAccent);
    appendText(list, "HP", x + 16.0f * m, y + 49.0f * m, 1.64f * m, plainText);
    appendText(list, "ARM", x + 16.0f * m, y + 74.0f * m, 1.64f * m, plainText);

    const float h = plainStat(hud.health);
    const float a = plainStat(hud.armour);
    const float fh = std::clamp(h / plainMaximum(hud.maxHealth), 0.0f, 1.0f);
    const float fa = std::clamp(a / plainMaximum(hud.maxArmour), 0.0f, 1.0f);
    const float barX = x + 57.0f * m;
    appendScreenRect(list, plainTrack, barX, y + 50.0f * m, 139.0f * m, 8.0f * m);
    appendScreenRect(list, plainTrack, barX, y + 75.0f * m, 139.0f * m, 8.0f * m);
    appendScreenRect(list, plainAccent, barX, y + 50.0f * m, 139.0f * m * fh, 8.0f * m);
    appendScreenRect(list, plainArmour, barX, y + 75.0f * m, 139.0f * m * fa, 8.0f * m);
    appendText(list, std::to_string(static_cast<int>(h + 0.5f)), x + 207.0f * m, y + 49.0f * m, 1.55f * m, plainText);
    appendText(list, std::to_string(static_cast<int>(a + 0.5f)), x + 207.0f * m, y + 74.0f * m, 1.55f * m, plainText);
}

// ---------------------------------------------------------------------------------------------
// The right-HUD background.

// The screen area the game's right-hand HUD (weapon icon, ammunition, money) covers, as shares of
// the viewport in thousandths, in 64 bits so that no viewport size can overflow.
PixelRect rightHudRect(const D3DVIEWPORT9& viewport) {
    const auto share = [](DWORD origin, DWORD size, std::uint64_t thousandths) {
        return static_cast<std::int32_t>(std::uint64_t{origin} + std::uint64_t{size} * thousandths / 1000);
    };
    return {share(viewport.X, viewport.Width, 800), share(viewport.Y, viewport.Height, 818),
            share(viewport.X, viewport.Width, 993), share(viewport.Y, viewport.Height, 970)};
}

// One copy of `source` (the rectangle, or the whole target when `rect` is null) into a new
// render-target texture of the target's format; the texture, or null when any step fails.
IDirect3DTexture9* copyTarget(IDirect3DDevice9* device, IDirect3DSurface9* target, D3DFORMAT format,
                              const RECT* rect, UINT width, UINT height) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                                     nullptr)))
        return nullptr;
    IDirect3DSurface9* surface = nullptr;
    const bool copied = SUCCEEDED(texture->GetSurfaceLevel(0, &surface)) &&
                        SUCCEEDED(device->StretchRect(target, rect, surface, nullptr, D3DTEXF_NONE));
    safeRelease(surface);
    if (!copied) safeRelease(texture);
    return texture;
}

}  // namespace

void drawBlockText(std::vector<FlatScreenVertex>& list, std::size_t length, const char* text, float x, float y,
                   float pixel, D3DCOLOR argb) {
    for (std::size_t i = 0; i < length; ++i) {
        if (const BlockGlyph* glyph = findGlyph(text[i])) {
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if ((glyph->rows[static_cast<std::size_t>(row)] >> (4 - column)) & 1)
                        appendScreenRect(list, argb, x + static_cast<float>(column) * pixel,
                                         y + static_cast<float>(row) * pixel, pixel, pixel);
        }
        x += 6.0f * pixel;
    }
}

bool drawOrsaHud(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport, IDirect3DTexture9* hudTexture, float hudScale,
                 bool showHudStats, const HudValues& hud) {
    // Both kept for their capacity, so that a frame allocates nothing; drawing runs on the game's
    // one render thread.
    static std::vector<OrsaHudQuad> quads;
    static std::vector<ColorScreenVertex> vertices;
    buildOrsaHud(static_cast<float>(viewport.Width), static_cast<float>(viewport.Height), hudScale * 1.1f, showHudStats,
                 hud, quads);
    vertices.clear();
    vertices.reserve(quads.size() * 6);
    for (const OrsaHudQuad& quad : quads) appendHudQuad(vertices, quad, viewport);
    // A state that did not take would draw the atlas unblended or with the game's texture.
    if (!setOrsaHudState(device, hudTexture)) return false;
    if (vertices.empty()) return true;
    return SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3),
                                            vertices.data(), sizeof(ColorScreenVertex)));
}

bool drawPlainHud(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport, const ViewmodelSettings& settings,
                  const HudValues& hud) {
    if (!setPlainHudState(device)) return false;
    const PlainFrame f{static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                       static_cast<float>(viewport.Width), static_cast<float>(viewport.Height),
                       std::max(static_cast<float>(viewport.Height) / 1080.0f, 0.62f) * settings.hudScale};
    // A scale or anchor that is not a number has no sensible picture: draw nothing.
    if (!std::isfinite(f.k) || !std::isfinite(settings.hudAnchorX)) return true;
    static std::vector<FlatScreenVertex> list;  // kept for its capacity, as the atlas HUD's lists
    list.clear();
    list.reserve(32000 / sizeof(FlatScreenVertex));
    if (hud.scopeView == 0) appendPlainCrosshair(list, f, hud);
    if (settings.showHudStats) appendPlainStats(list, f, settings, hud);
    if (list.empty()) return true;
    return SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(list.size() / 3), list.data(),
                                            sizeof(FlatScreenVertex)));
}

bool M4Renderer::captureRightHudBackground(IDirect3DDevice9* device) {
    releaseHudBackground();
    if (device == nullptr) return false;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetRenderTarget(0, &target)) || target == nullptr) return false;
    D3DSURFACE_DESC desc{};
    D3DVIEWPORT9 viewport{};
    // Too small a viewport has no HUD worth keeping; one reaching beyond the target is stale.
    const bool usable = SUCCEEDED(target->GetDesc(&desc)) && SUCCEEDED(device->GetViewport(&viewport)) &&
                        viewport.Width > 63 && viewport.Height > 63 &&
                        std::uint64_t{viewport.X} + viewport.Width <= desc.Width &&
                        std::uint64_t{viewport.Y} + viewport.Height <= desc.Height;
    if (usable) {
        hudBackgroundRect = rightHudRect(viewport);
        const RECT rect{hudBackgroundRect.left, hudBackgroundRect.top, hudBackgroundRect.right,
                        hudBackgroundRect.bottom};
        // A multisampled target can only be resolved whole; otherwise the rectangle alone is cheaper,
        // and the whole copy is the fallback where a driver refuses the rectangle.
        if (desc.MultiSampleType == D3DMULTISAMPLE_NONE) {
            hudBackground = copyTarget(device, target, desc.Format, &rect,
                                       static_cast<UINT>(rect.right - rect.left),
                                       static_cast<UINT>(rect.bottom - rect.top));
            hudBackgroundWholeSurface = false;
        }
        if (hudBackground == nullptr) {
            hudBackground = copyTarget(device, target, desc.Format, nullptr, desc.Width, desc.Height);
            hudBackgroundWholeSurface = true;
        }
    }
    safeRelease(target);
    return hudBackground != nullptr;
}

bool M4Renderer::restoreRightHudBackground(IDirect3DDevice9* device) {
    if (device == nullptr || hudBackground == nullptr) return false;
    // Called on its own, outside draw: the blit's states must not stay behind in the game's device.
    DeviceStateSnapshot snapshot(device);
    const bool drawn =
        snapshot.valid && blitTexture(device, hudBackground, hudBackgroundRect, !hudBackgroundWholeSurface, false);
    snapshot.restore();
    return drawn;
}

void M4Renderer::releaseHudBackground() { safeRelease(hudBackground); }

}  // namespace trevik
