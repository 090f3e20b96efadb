#include "hud/orsa_hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/magazine_capacity.h"

namespace trevik {
namespace {

namespace art = orsa_hud_art;

constexpr std::uint32_t crosshairColor = 0xFFD80B0B;
constexpr std::uint32_t barTrackColor = 0xFF270800;
constexpr std::uint32_t healthFillColor = 0xFF00F909;
constexpr std::uint32_t armourFillColor = 0xFF74C9F0;
constexpr std::uint32_t moneyGainColor = 0xFF34DC47;
constexpr std::uint32_t moneyLossColor = 0xFFFF5555;

// The scale and centre every piece of the layout is placed with.
struct Frame {
    float width;
    float height;
    float s;
    float cx;
    float cy;
};

void appendRect(std::vector<OrsaHudQuad>& quads, const AtlasRect& rect, float x, float y, float width,
                float height, std::uint32_t color = hudUntinted) {
    quads.push_back({rect.x, rect.y, rect.width, rect.height, x, y, width, height, color, color});
}

void appendArt(std::vector<OrsaHudQuad>& quads, float scale, const AtlasRect& rect, float x, float y) {
    appendQuad(quads, scale, rect.x, rect.y, rect.width, rect.height, x, y);
}

// A solid shape: the plain texel stretched over the rectangle and tinted.
void appendSolid(std::vector<OrsaHudQuad>& quads, float x, float y, float width, float height, std::uint32_t color) {
    appendRect(quads, art::plainTexel, x, y, width, height, color);
}

const AtlasRect& glyphOf(char c, bool largeFont) {
    if (c >= '0' && c <= '9') return largeFont ? art::generis[c - '0'] : art::oracle[c - '0'];
    if (c == ':') return art::oracle[art::oracleColon];
    if (c == '-') return art::oracle[art::oracleMinus];
    return art::oracle[art::oracleOther];
}

bool isShotgun(std::uint32_t w) { return w == spas15Index || w == usas12Index || w == m870Index; }
bool isPistolClass(std::uint32_t w) { return w >= m9Index && w <= ump45Index; }
bool isSniper(std::uint32_t w) { return w == aw50Index || w == psg1Index; }

// A recoil offset of -1..1 as the crosshair's displacement factor; beyond the range it saturates,
// and a stale non-finite value centres the crosshair.
float clampAimOffset(float value) {
    if (!std::isfinite(value)) return 0.0f;
    if (value > 1.0f) return 2.2f;
    if (value < -1.0f) return -2.2f;
    return value * 2.2f;
}

// A health or armour value as the bar shows it: 0..999, a non-finite value as 0.
float barValue(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 999.0f) : 0.0f; }

// A maximum that is not a positive finite number would make the fraction meaningless: 100 instead.
float barMaximum(float value) { return std::isfinite(value) && value > 0.0f ? value : 100.0f; }

void appendCrosshair(std::vector<OrsaHudQuad>& quads, const Frame& f, const HudValues& values) {
    // Non-finite or negative spread closes the crosshair; beyond 1 it stays fully open.
    float spread = values.spread;
    if (!std::isfinite(spread) || spread < 0.0f) spread = 0.0f;
    spread = std::min(spread, 1.0f);
    const float s = f.s;
    const float a = spread * 30.0f + 14.0f;
    const float b = spread * 25.0f + 12.0f;
    const float t = (spread * 2.0f + 8.0f) * s;
    const float dx = spread * clampAimOffset(values.aimOffsetX);
    const float dy = spread * clampAimOffset(values.aimOffsetY);
    const float d = std::max(s, 1.0f);  // never thinner than a pixel
    appendSolid(quads, f.cx - s * (a + dx) - t, f.cy - d / 2.0f, t, d, crosshairColor);
    appendSolid(quads, f.cx + s * (a - dx), f.cy - d / 2.0f, t, d, crosshairColor);
    appendSolid(quads, f.cx - d / 2.0f, f.cy - s * (b + dy) - t, d, t, crosshairColor);
    appendSolid(quads, f.cx - d / 2.0f, f.cy + s * (b - dy), d, t, crosshairColor);
}

// How many cartridges the panel counts: the column would run off the panel beyond the magazine
// (and the chamber, where there is one), and the AK47 and M4A1 column stops at 31.
std::int32_t shownCartridges(std::uint32_t w, std::int32_t cartridges) {
    std::int32_t limit = magazineCapacity[w] + 1;
    if (w == m4a1Index || w == ak47Index) limit = 31;
    if (w == m240gIndex || w == lawIndex || w == hk69Index) limit = magazineCapacity[w];
    return std::min(std::max(cartridges, 0), limit);
}

void appendWeaponIcon(std::vector<OrsaHudQuad>& quads, float s, float pc, float py, std::uint32_t w) {
    if (isShotgun(w))
        appendArt(quads, s, art::shotgunShell, pc - 22.5f * s, py + 16.0f * s);
    else if (isSniper(w))
        appendArt(quads, s, art::sniperBullet, pc - 32.0f * s, py + 20.0f * s);
    else if (isPistolClass(w))
        appendRect(quads, art::pistolBullet, pc - 20.0f * s, py + 16.0f * s, 40.0f * s, 15.0f * s);
    else
        appendRect(quads, art::rifleIcon, pc - 29.0f * s, py + 16.0f * s, 58.0f * s, 15.0f * s);
    const AtlasRect& label = art::weaponLabelRects[w];
    appendArt(quads, s, label, pc - s * static_cast<float>(label.width) / 2.0f, py + 34.0f * s);
}

void appendCartridgeColumn(std::vector<OrsaHudQuad>& quads, const Frame& f, std::uint32_t w, std::int32_t n) {
    const float s = f.s;
    if (isShotgun(w)) {
        for (std::int32_t i = 0; i < n; ++i)
            appendArt(quads, s, art::shotgunShell, 26.0f * s, f.height - static_cast<float>(149 + 16 * i) * s);
        return;
    }
    // The belt-fed M240G holds up to 100: one icon stands for two cartridges.
    const std::int32_t icons = w == m240gIndex ? (n + 1) / 2 : n;
    const AtlasRect& icon = isSniper(w) ? art::sniperBullet : isPistolClass(w) ? art::pistolBullet : art::bullet;
    for (std::int32_t i = 0; i < icons; ++i)
        appendArt(quads, s, icon, 26.0f * s, f.height - static_cast<float>(141 + 8 * i) * s);
}

void appendWeaponPanel(std::vector<OrsaHudQuad>& quads, const Frame& f, const HudValues& values) {
    const std::uint32_t w = values.weaponIndex;
    // The knife has nothing to count; through the PSG1's scope the panel would cover the view.
    if (w >= weaponCount || w == knifeIndex || (w == psg1Index && values.scopeView != 0)) return;
    const float s = f.s;
    const float px = 7.0f * s;
    const float py = f.height - 101.0f * s;
    appendArt(quads, s, art::weaponPanel, px, py);
    const float pc = px + 48.0f * s;
    if (w == grenadeIndex) {
        appendRect(quads, art::grenadeIcon, pc - 28.0f * s, py + 4.0f * s, 56.0f * s, 56.0f * s);
        // In 64 bits: both counts may be near the 32-bit limit in a stale record.
        const std::int64_t grenades =
            std::max<std::int64_t>(0, std::int64_t{values.cartridges} + std::int64_t{values.reserve});
        appendOrsaNumber(quads, std::to_string(grenades), pc - 12.0f * s, py + 68.0f * s, s, 56.0f * s, false, true,
                         hudUntinted);
        return;
    }
    appendWeaponIcon(quads, s, pc, py, w);
    const std::int32_t n = shownCartridges(w, values.cartridges);
    appendCartridgeColumn(quads, f, w, n);
    appendOrsaNumber(quads, std::to_string(n), px + 17.0f * s, py + 68.0f * s, s, 36.0f * s, false, true,
                     hudUntinted);
    appendOrsaNumber(quads, std::to_string(std::max(values.reserve, 0)), px + 83.0f * s, py + 69.0f * s, s, 42.0f * s,
                     true, false, hudUntinted);
}

void appendHealthBar(std::vector<OrsaHudQuad>& quads, const Frame& f, const HudValues& values) {
    const float s = f.s;
    const float bx = f.cx - 142.0f * s;
    const float by = f.height - 35.0f * s;
    appendArt(quads, s, art::barFrame, bx, by);
    const float hf = std::clamp(barValue(values.health) / barMaximum(values.maxHealth), 0.0f, 1.0f);
    const float af = std::clamp(barValue(values.armour) / barMaximum(values.maxArmour), 0.0f, 1.0f);
    const float trackX = bx + 34.0f * s;
    const float trackY = by + 4.0f * s;
    appendSolid(quads, trackX, trackY, 168.0f * s, 21.0f * s, barTrackColor);
    const float healthWidth = 84.0f * s * hf;
    const float armourWidth = 84.0f * s * af;
    if (healthWidth > 0.0f) appendSolid(quads, trackX, trackY, healthWidth, 21.0f * s, healthFillColor);
    // Armour continues the bar where health ends.
    if (armourWidth > 0.0f) appendSolid(quads, trackX + healthWidth, trackY, armourWidth, 21.0f * s, armourFillColor);
    const int percent = std::clamp(static_cast<int>(std::floor((hf + af) * 100.0f + 0.5f)), 0, 200);
    appendOrsaNumber(quads, std::to_string(percent), bx + 28.0f * s, by + 7.0f * s, s, 26.0f * s, true, false,
                     hudUntinted);
}

void appendClock(std::vector<OrsaHudQuad>& quads, const Frame& f, const HudValues& values) {
    const float s = f.s;
    appendArt(quads, s, art::clockPanel, f.cx - 80.0f * s, 5.0f * s);
    const std::int32_t minutes = std::clamp(values.minutes, 0, 59);
    const std::string text =
        std::to_string(std::clamp(values.hours, 0, 23)) + (minutes <= 9 ? ":0" : ":") + std::to_string(minutes);
    appendOrsaNumber(quads, text, f.cx + 4.0f * s, 10.0f * s, s, 55.0f * s, true, false, hudUntinted);
}

// The magnitude of a 64-bit value as decimal text; the most negative value has no positive twin.
std::string magnitudeText(std::int64_t value) {
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    return std::to_string(value < 0 ? ~bits + 1 : bits);
}

void appendMoney(std::vector<OrsaHudQuad>& quads, const Frame& f, const HudValues& values) {
    const float s = f.s;
    const float mx = f.width - 132.0f * s;
    const float my = f.height - 71.0f * s;
    appendArt(quads, s, art::moneyPanel, mx, my);
    appendOrsaNumber(quads, "$", mx + 12.0f * s, my + 5.0f * s, s, 9.0f * s, false, false, hudUntinted);
    appendOrsaNumber(quads, std::to_string(values.money), mx + 93.0f * s, my + 5.0f * s, s, 68.0f * s, true, false,
                     hudUntinted);
    if (values.moneyChange == 0) return;
    // A plus or a minus drawn from bars, then the amount in the same colour.
    const bool gain = values.moneyChange > 0;
    const std::uint32_t color = gain ? moneyGainColor : moneyLossColor;
    appendSolid(quads, mx + 12.0f * s, my + 29.25f * s, 6.0f * s, 1.5f * s, color);
    if (gain) appendSolid(quads, mx + 14.25f * s, my + 27.0f * s, 1.5f * s, 6.0f * s, color);
    appendOrsaNumber(quads, magnitudeText(values.moneyChange), mx + 93.0f * s, my + 23.0f * s, s, 68.0f * s, true,
                     false, color);
}

void appendFireMode(std::vector<OrsaHudQuad>& quads, const Frame& f, const HudValues& values) {
    if (values.weaponIndex == grenadeIndex || values.weaponIndex == knifeIndex) return;
    const AtlasRect& label = values.fireMode == 1 ? art::automatic : art::semi;
    const float s = f.s;
    appendArt(quads, s, label, f.width - s * (static_cast<float>(label.width) + 42.0f), f.height - 24.0f * s);
}

// The compass shows a 176-texel window of the 352-texel strip (north half, then south half); the
// window starts 44 texels before the heading, and may wrap from one half into the other.
void appendCompass(std::vector<OrsaHudQuad>& quads, const Frame& f, const HudValues& values) {
    constexpr std::int32_t strip = 352;
    constexpr std::int32_t half = 176;
    const float s = f.s;
    const float frameX = f.width - 224.0f * s;
    appendArt(quads, s, art::compassFrame, frameX, 4.0f * s);
    std::int32_t g = 308;  // a stale heading shows north in the middle of the window
    if (std::isfinite(values.headingDegrees)) {
        const auto h = static_cast<std::int32_t>(std::fmod(values.headingDegrees, 360.0f) * 352.0f / 360.0f);
        g = ((h - 44) % strip + strip) % strip;
    }
    for (std::int32_t done = 0; done < half;) {
        const AtlasRect& halfRect = g < half ? art::compassNorth : art::compassSouth;
        const std::int32_t o = g % half;
        const std::int32_t w = std::min(half - o, half - done);
        appendQuad(quads, s, halfRect.x + o, halfRect.y, w, 22, frameX + static_cast<float>(done + 3) * s, 7.0f * s);
        done += w;
        g = (g + w) % strip;
    }
}

}  // namespace

void appendQuad(std::vector<OrsaHudQuad>& quads, float scale, std::int32_t srcX, std::int32_t srcY, std::int32_t srcW,
                std::int32_t srcH, float x, float y) {
    quads.push_back({srcX, srcY, srcW, srcH, x, y, scale * static_cast<float>(srcW), scale * static_cast<float>(srcH),
                     hudUntinted, hudUntinted});
}

void appendOrsaNumber(std::vector<OrsaHudQuad>& quads, std::string_view text, float x, float y, float maxScale,
                      float maxWidth, bool alignRight, bool largeFont, std::uint32_t color) {
    float sum = 0.0f;
    for (const char c : text) sum += static_cast<float>(glyphOf(c, largeFont).width);
    if (!(sum > 0.0f)) return;
    const float k = std::min(maxScale, maxWidth / sum);
    if (alignRight) x -= sum * k;
    for (const char c : text) {
        const AtlasRect& glyph = glyphOf(c, largeFont);
        const float glyphWidth = k * static_cast<float>(glyph.width);
        appendRect(quads, glyph, x, y, glyphWidth, k * static_cast<float>(glyph.height), color);
        x += glyphWidth;
    }
}

std::vector<OrsaHudQuad> buildOrsaHud(float width, float height, float scale, bool showStats,
                                      const HudValues& values) {
    std::vector<OrsaHudQuad> quads;
    buildOrsaHud(width, height, scale, showStats, values, quads);
    return quads;
}

void buildOrsaHud(float width, float height, float scale, bool showStats, const HudValues& values,
                  std::vector<OrsaHudQuad>& quads) {
    quads.clear();
    quads.reserve(80);
    const Frame f{width, height, std::min(width / 1250.0f, height / 1080.0f) * scale, width / 2.0f, height / 2.0f};
    // Through a scope the overlay has its own reticle.
    if (values.scopeView == 0) appendCrosshair(quads, f, values);
    if (!showStats) return;
    appendWeaponPanel(quads, f, values);
    appendHealthBar(quads, f, values);
    appendClock(quads, f, values);
    appendMoney(quads, f, values);
    appendFireMode(quads, f, values);
    appendCompass(quads, f, values);
}

}  // namespace trevik
