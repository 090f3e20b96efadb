// The HUD on the software device: the atlas HUD and the plain HUD as a player sees them, the block
// font, the right-HUD capture and its restore, each with every Direct3D call failing in turn, and
// stale non-finite values that must not draw anything wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "render/com_release.h"
#include "render/hud_drawing.h"
#include "render/m4_renderer.h"
#include "render/overlay_checks.h"
#include "support/renderer_access.h"

namespace trevik {
namespace {

using test::PlatformDevice;
using test::pixelAt;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr D3DCOLOR grey = 0xFF404040;

D3DVIEWPORT9 viewportOf(UINT width, UINT height, DWORD x = 0, DWORD y = 0) { return {x, y, width, height, 0.0f, 1.0f}; }

HudValues sampleValues() {
    HudValues values;
    values.cartridges = 30;
    values.reserve = 90;
    values.health = 80.0f;
    values.maxHealth = 100.0f;
    values.armour = 50.0f;
    values.maxArmour = 100.0f;
    values.hours = 14;
    values.minutes = 7;
    values.money = 25000;
    values.moneyChange = 250;
    values.fireMode = 1;
    values.headingDegrees = 30.0f;
    values.spread = 0.3f;
    return values;
}

ViewmodelSettings plainSettings(float hudScale = 1.0f, float hudAnchorX = 0.28f, bool stats = true) {
    ViewmodelSettings settings;
    settings.hudScale = hudScale;
    settings.hudAnchorX = hudAnchorX;
    settings.showHudStats = stats;
    return settings;
}

// ---------------------------------------------------------------------------------------------
// Block font.

TEST(BlockText, LightsTheGlyphBitsAndAdvancesSixPixels) {
    struct Case {
        const char* text;
        std::size_t litPixels;
    } const cases[] = {
        {"0", 19}, {"1", 10}, {"/", 7}, {"AUTO", 18 + 15 + 11 + 16}, {" ", 0}, {"B", 0}, {"b", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<FlatScreenVertex> list;
        drawBlockText(list, std::strlen(c.text), c.text, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF);
        EXPECT_EQ(list.size(), c.litPixels * 6);
    }
    // "B" is not in the font: it leaves its 6-pixel gap, so "1" starts at 10 + 6 x 2; the first lit
    // pixel of "1" is its third column, and the rectangle starts half a pixel before it.
    std::vector<FlatScreenVertex> list;
    drawBlockText(list, 2, "B1", 10.0f, 20.0f, 2.0f, 0xFF123456);
    ASSERT_EQ(list.size(), 10u * 6);
    EXPECT_FLOAT_EQ(list[0].x, 10.0f + 12.0f + 4.0f - 0.5f);
    EXPECT_FLOAT_EQ(list[0].y, 20.0f - 0.5f);
    EXPECT_FLOAT_EQ(list[4].x, 10.0f + 12.0f + 6.0f - 0.5f);
    EXPECT_EQ(list[0].diffuse, 0xFF123456u);
    // Only `length` characters are read.
    list.clear();
    drawBlockText(list, 1, "11", 0.0f, 0.0f, 1.0f, 0xFFFFFFFF);
    EXPECT_EQ(list.size(), 10u * 6);
}

// ---------------------------------------------------------------------------------------------
// Plain HUD.

TEST(PlainHud, CrosshairAndStatsPanelWhereThePlayerExpectsThem) {
    PlatformDevice device(test::deviceOptions(1920, 1080));
    ASSERT_TRUE(device) << device.error();
    test::clearPicture(device, 0xFF000000);
    HudValues values = sampleValues();
    values.spread = 0.0f;
    values.health = 150.0f;  // above its maximum: a full bar
    values.armour = 25.0f;
    EXPECT_TRUE(test::underSnapshot(device.get(), [&] {
        return drawPlainHud(device.get(), viewportOf(1920, 1080), plainSettings(), values);
    }));
    test::saveFrameForInspection(device, "plain-hud");
    // k = 1: the left tick spans x 938..945 and rows 539..540, 14 pixels left of the centre.
    EXPECT_EQ(pixelAt(device, 940, 539), 0x7CE9CCu);
    EXPECT_EQ(pixelAt(device, 940, 540), 0x7CE9CCu);
    EXPECT_EQ(pixelAt(device, 940, 541), 0x000000u);
    EXPECT_EQ(pixelAt(device, 950, 539), 0x000000u);
    EXPECT_EQ(pixelAt(device, 976, 539), 0x7CE9CCu);  // right tick from 974
    EXPECT_EQ(pixelAt(device, 960, 522), 0x7CE9CCu);  // top tick 520..527
    // The panel, 260 x 96 at x = 1920 x 0.28 - 130 = 407.6, 116 above the bottom: its accent bar, its
    // translucent background over black, the full health bar and the armour bar a quarter full.
    EXPECT_EQ(pixelAt(device, 409, 1000), 0x7CE9CCu);
    const D3DCOLOR background = pixelAt(device, 640, 1055);
    EXPECT_NEAR(static_cast<int>((background >> 16) & 0xFF), 0x0D * 0xDF / 255, 2);
    EXPECT_NEAR(static_cast<int>(background & 0xFF), 0x1C * 0xDF / 255, 2);
    EXPECT_EQ(pixelAt(device, 408 + 57 + 137, 964 + 53), 0x7CE9CCu);  // health fill to its end
    EXPECT_EQ(pixelAt(device, 408 + 57 + 30, 964 + 78), 0x74B0E8u);   // armour fill
    EXPECT_EQ(pixelAt(device, 408 + 57 + 40, 964 + 78), 0x293A3Au);   // armour track beyond a quarter
}

TEST(PlainHud, PanelFollowsTheAnchorAndStaysOnScreen) {
    struct Case {
        float anchor;
        UINT accentX;  // a pixel of the panel's accent bar, on its left edge
    } const cases[] = {
        {0.0f, 8},       // 8 m from the left edge
        {1.0f, 1652},    // 8 m from the right edge: 1920 - 260 - 8
        {-5.0f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        PlatformDevice device(test::deviceOptions(1920, 1080));
        ASSERT_TRUE(device);
        test::clearPicture(device, 0xFF000000);
        EXPECT_TRUE(test::underSnapshot(device.get(), [&] {
            return drawPlainHud(device.get(), viewportOf(1920, 1080), plainSettings(1.0f, c.anchor), sampleValues());
        }));
        EXPECT_EQ(pixelAt(device, c.accentX, 1000), 0x7CE9CCu);
        EXPECT_NE(pixelAt(device, c.accentX - 1, 1000), 0x7CE9CCu);
    }
}

// The ammunition text fills at most 160 m of the panel: short texts at 2.65 m a font pixel, longer
// ones smaller. At 1920 x 1080 (m = 1) it starts at 407.6 + 16; its last lit column is the right
// column of its last digit.
TEST(PlainHud, AmmunitionTextShrinksToFitThePanel) {
    struct Case {
        std::int32_t cartridges, reserve;
        UINT rightmost;  // the rightmost pixel of the text
    } const cases[] = {
        {7, 0, 499},        // "7 / 0": 423.6 + 29 x 2.65 - 0.5 = 499.95
        {30, 90, 531},      // "30 / 90": 423.6 + 41 x 2.65 - 0.5 = 531.75
        {1234, 5678, 580},  // "1234 / 5678", 160 / 66 = 2.42 a pixel: 423.6 + 65 x 2.42 - 0.5 = 580.7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightmost);
        PlatformDevice device(test::deviceOptions(1920, 1080));
        ASSERT_TRUE(device);
        test::clearPicture(device, 0xFF000000);
        HudValues values = sampleValues();
        values.cartridges = c.cartridges;
        values.reserve = c.reserve;
        EXPECT_TRUE(test::underSnapshot(device.get(), [&] {
            return drawPlainHud(device.get(), viewportOf(1920, 1080), plainSettings(), values);
        }));
        UINT rightmost = 0;
        for (UINT y = 978; y < 1000; ++y)
            for (UINT x = 420; x < 700; ++x)
                if (pixelAt(device, x, y) == 0xF4FBF8u) rightmost = std::max(rightmost, x);
        EXPECT_EQ(rightmost, c.rightmost);
    }
}

TEST(PlainHud, ScopeViewWithoutStatsDrawsNothing) {
    PlatformDevice device(test::deviceOptions(320, 240));
    ASSERT_TRUE(device);
    test::clearPicture(device, grey);
    const std::vector<D3DCOLOR> before = test::backBufferPixels(device);
    HudValues values = sampleValues();
    values.scopeView = 1;
    EXPECT_TRUE(test::underSnapshot(device.get(), [&] {
        return drawPlainHud(device.get(), viewportOf(320, 240), plainSettings(1.0f, 0.28f, false), values);
    }));
    EXPECT_TRUE(test::backBufferPixels(device) == before);
}

// Stale values draw the same picture as their defaults; a scale or anchor that is not a number
// draws nothing.
TEST(PlainHud, NonFiniteValuesDrawTheirDefaults) {
    const auto picture = [](const ViewmodelSettings& settings, const HudValues& values) {
        PlatformDevice device(test::deviceOptions(640, 480));
        test::clearPicture(device, grey);
        EXPECT_TRUE(test::underSnapshot(device.get(), [&] {
            return drawPlainHud(device.get(), viewportOf(640, 480), settings, values);
        }));
        return test::backBufferPixels(device);
    };
    HudValues defaults = sampleValues();
    defaults.spread = 0.0f;
    defaults.aimOffsetX = 0.0f;
    defaults.health = 0.0f;
    defaults.armour = 0.0f;
    defaults.maxHealth = 100.0f;
    defaults.maxArmour = 100.0f;
    HudValues stale = defaults;
    stale.spread = nan;
    stale.aimOffsetX = inf;
    stale.health = nan;
    stale.armour = -inf;
    stale.maxHealth = nan;
    stale.maxArmour = 0.0f;
    EXPECT_TRUE(picture(plainSettings(), stale) == picture(plainSettings(), defaults));

    const std::vector<D3DCOLOR> empty = [] {
        PlatformDevice device(test::deviceOptions(640, 480));
        test::clearPicture(device, grey);
        return test::backBufferPixels(device);
    }();
    EXPECT_TRUE(picture(plainSettings(nan), defaults) == empty);
    EXPECT_TRUE(picture(plainSettings(inf), defaults) == empty);
    EXPECT_TRUE(picture(plainSettings(1.0f, nan), defaults) == empty);
}

TEST(PlainHud, EachFailingCallIsReportedAndLeavesTheDeviceAsItWas) {
    PlatformDevice device(test::deviceOptions(320, 240));
    ASSERT_TRUE(device);
    const auto runs = test::runEachCallFailing(
        device, [&] { test::clearPicture(device, grey); },
        [&] {
            return test::underSnapshot(device.get(), [&] {
                return drawPlainHud(device.get(), viewportOf(320, 240), plainSettings(), sampleValues());
            });
        });
    ASSERT_FALSE(runs.empty());
    for (const test::FailedCallRun& run : runs)
        if (run.method == "DrawPrimitiveUP" || run.method == "SetFVF" || run.method == "SetTexture") {
            EXPECT_FALSE(run.result) << run.method;
        }
}

// ---------------------------------------------------------------------------------------------
// Atlas HUD.

class AtlasHud : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device) << device.error();
        atlas = test::textureFrom(device.get(), test::hudAtlasArt());
        ASSERT_NE(atlas, nullptr);
    }
    void TearDown() override {
        safeRelease(atlas);
        EXPECT_EQ(device.finish(), "");
    }
    bool draw(const HudValues& values, float hudScale, bool stats = true) {
        return test::underSnapshot(device.get(), [&] {
            return drawOrsaHud(device.get(), viewportOf(1250, 1080), atlas, hudScale, stats, values);
        });
    }

    PlatformDevice device{test::deviceOptions(1250, 1080)};
    IDirect3DTexture9* atlas = nullptr;
};

// At 1250 x 1080 with HudScale 1 / 1.1 the layout's scale is 1: every quad lands on whole pixels.
TEST_F(AtlasHud, QuadsLandWhereTheLayoutPutsThem) {
    test::clearPicture(device, 0xFF000000);
    HudValues values = sampleValues();
    values.spread = 0.0f;
    EXPECT_TRUE(draw(values, 1.0f / 1.1f));
    test::saveFrameForInspection(device, "atlas-hud");
    // The crosshair: the atlas's plain texel tinted red, left tick over x 603..610 on row 539.
    EXPECT_EQ(pixelAt(device, 605, 539), 0xD80B0Bu);
    EXPECT_EQ(pixelAt(device, 605, 541), 0x000000u);
    EXPECT_EQ(pixelAt(device, 612, 539), 0x000000u);
    // The health fill (80 %) over x 517..584 and the track beyond it, from row 1049.
    EXPECT_EQ(pixelAt(device, 520, 1060), 0x00F909u);
    EXPECT_EQ(pixelAt(device, 590, 1060), 0x74C9F0u);  // armour continues where health ends
}

TEST_F(AtlasHud, NonFiniteScaleDrawsNothingAndStaleValuesTheirDefaults) {
    test::clearPicture(device, grey);
    const std::vector<D3DCOLOR> empty = test::backBufferPixels(device);
    EXPECT_TRUE(draw(sampleValues(), nan));
    EXPECT_TRUE(test::backBufferPixels(device) == empty);
    EXPECT_TRUE(draw(sampleValues(), -inf));
    EXPECT_TRUE(test::backBufferPixels(device) == empty);

    HudValues defaults = sampleValues();
    defaults.spread = 0.0f;
    defaults.health = 0.0f;
    defaults.headingDegrees = 0.0f;
    HudValues stale = defaults;
    stale.spread = nan;
    stale.health = nan;
    stale.headingDegrees = inf;
    EXPECT_TRUE(draw(defaults, 1.0f));
    const std::vector<D3DCOLOR> expected = test::backBufferPixels(device);
    test::clearPicture(device, grey);
    EXPECT_TRUE(draw(stale, 1.0f));
    EXPECT_TRUE(test::backBufferPixels(device) == expected);
}

// On a small screen, where every layer of the layout is still drawn.
TEST(AtlasHudFaults, EachFailingCallIsReportedAndLeavesTheDeviceAsItWas) {
    PlatformDevice device(test::deviceOptions(320, 240));
    ASSERT_TRUE(device) << device.error();
    IDirect3DTexture9* atlas = test::textureFrom(device.get(), test::hudAtlasArt());
    ASSERT_NE(atlas, nullptr);
    const auto runs = test::runEachCallFailing(
        device, [&] { test::clearPicture(device, grey); },
        [&] {
            return test::underSnapshot(device.get(), [&] {
                return drawOrsaHud(device.get(), viewportOf(320, 240), atlas, 1.0f, true, sampleValues());
            });
        });
    for (const test::FailedCallRun& run : runs)
        if (run.method == "DrawPrimitiveUP" || run.method == "SetFVF" || run.method == "SetTexture") {
            EXPECT_FALSE(run.result) << run.method;
        }
    safeRelease(atlas);
    EXPECT_EQ(device.finish(), "");
}

// ---------------------------------------------------------------------------------------------
// Right-HUD background.

class RightHudBackground : public testing::Test {
protected:
    void TearDown() override {
        renderer.releaseHudBackground();
        EXPECT_EQ(device.finish(), "");
    }
    // A picture in which no two pixels are alike: what the game drew under its HUD.
    void paintPicture() {
        test::Canvas canvas(640, 480);
        for (UINT y = 0; y < 480; ++y)
            for (UINT x = 0; x < 640; ++x) canvas.set(static_cast<int>(x), static_cast<int>(y), 0xFF000000 | (x << 10) | y);
        IDirect3DTexture9* texture = test::textureFrom(device.get(), canvas);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(blitTexture(device.get(), texture, {0, 0, 640, 480}, true, false));
        texture->Release();
    }

    PlatformDevice device{test::deviceOptions(640, 480)};
    M4Renderer renderer;
};

TEST_F(RightHudBackground, CapturesTheRectangleAndPutsItBack) {
    paintPicture();
    const std::vector<D3DCOLOR> game = test::backBufferPixels(device);
    ASSERT_TRUE(renderer.captureRightHudBackground(device.get()));
    // 640 x 480: (512, 392) to (635, 465).
    test::clearPicture(device, 0xFF0000FF);
    EXPECT_TRUE(renderer.restoreRightHudBackground(device.get()));
    test::saveFrameForInspection(device, "right-hud-restored");
    for (UINT y = 380; y < 480; y += 3)
        for (UINT x = 500; x < 640; x += 3) {
            const bool inside = x >= 512 && x < 635 && y >= 392 && y < 465;
            ASSERT_EQ(pixelAt(device, x, y), inside ? game[y * 640 + x] & 0xFFFFFF : 0x0000FFu) << x << "," << y;
        }
    // The capture stays for another restore until it is released.
    EXPECT_TRUE(renderer.restoreRightHudBackground(device.get()));
    renderer.releaseHudBackground();
    EXPECT_FALSE(renderer.restoreRightHudBackground(device.get()));
}

// The copy is of the rectangle alone where the target allows it; a multisampled target can only be
// resolved whole, and the restore then takes the rectangle out of the whole copy.
TEST(RightHudBackgroundCopy, RectangleOrWholeTargetAndTheSamePictureBack) {
    for (const D3DMULTISAMPLE_TYPE sampling : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}) {
        SCOPED_TRACE(sampling);
        test::PlatformDeviceOptions options = test::deviceOptions(640, 480);
        options.simulated.backBufferMultiSample = sampling;
        PlatformDevice device(options);
        ASSERT_TRUE(device) << device.error();
        M4Renderer renderer;
        test::Canvas canvas(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) canvas.set(x, y, 0xFF000000 | (static_cast<std::uint32_t>(x) << 10) | y);
        IDirect3DTexture9* game = test::textureFrom(device.get(), canvas);
        ASSERT_TRUE(blitTexture(device.get(), game, {0, 0, 640, 480}, true, false));
        safeRelease(game);
        const std::vector<D3DCOLOR> picture = test::backBufferPixels(device);

        ASSERT_TRUE(renderer.captureRightHudBackground(device.get()));
        D3DSURFACE_DESC copy{};
        ASSERT_EQ(M4RendererTestAccess::hudBackground(renderer)->GetLevelDesc(0, &copy), D3D_OK);
        EXPECT_EQ(copy.Width, sampling == D3DMULTISAMPLE_NONE ? 123u : 640u);
        EXPECT_EQ(copy.Height, sampling == D3DMULTISAMPLE_NONE ? 73u : 480u);
        EXPECT_EQ(copy.Pool, D3DPOOL_DEFAULT);

        test::clearPicture(device, 0xFF0000FF);
        ASSERT_TRUE(renderer.restoreRightHudBackground(device.get()));
        const std::vector<D3DCOLOR> restored = test::backBufferPixels(device);
        for (UINT y = 380; y < 480; ++y)
            for (UINT x = 500; x < 640; ++x) {
                const bool inside = x >= 512 && x < 635 && y >= 392 && y < 465;
                ASSERT_EQ(restored[y * 640 + x] & 0xFFFFFF, (inside ? picture[y * 640 + x] : 0xFF0000FF) & 0xFFFFFF)
                    << x << "," << y;
            }
        renderer.releaseHudBackground();
        EXPECT_EQ(device.finish(), "");
    }
}

TEST_F(RightHudBackground, ViewportMustBeLargerThan63PixelsAndInsideTheTarget) {
    struct Case {
        D3DVIEWPORT9 viewport;
        bool captured;
    } const cases[] = {
        {viewportOf(64, 64), true},   {viewportOf(63, 200), false},         {viewportOf(200, 63), false},
        {viewportOf(640, 480), true}, {viewportOf(600, 400, 40, 80), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.viewport.Width) + "x" + testing::PrintToString(c.viewport.Height));
        ASSERT_EQ(device->SetViewport(&c.viewport), D3D_OK);
        EXPECT_EQ(renderer.captureRightHudBackground(device.get()), c.captured);
        EXPECT_EQ(M4RendererTestAccess::hudBackground(renderer) != nullptr, c.captured);
    }
    EXPECT_FALSE(renderer.captureRightHudBackground(nullptr));
    EXPECT_EQ(M4RendererTestAccess::hudBackground(renderer), nullptr);  // the earlier capture went first
}

TEST_F(RightHudBackground, EachFailingCallOfTheCaptureLeavesNoTextureButTheCapture) {
    const auto runs = test::runEachCallFailing(
        device, [&] { paintPicture(); }, [&] { return renderer.captureRightHudBackground(device.get()); },
        [&] { renderer.releaseHudBackground(); });
    // Nothing of the target can be read: no capture. A failing rectangle copy falls back to a copy
    // of the whole target.
    for (const test::FailedCallRun& run : runs) {
        SCOPED_TRACE(run.method);
        const bool targetRead =
            run.method != "GetRenderTarget" && run.method != "IDirect3DSurface9::GetDesc" && run.method != "GetViewport";
        EXPECT_EQ(run.result, targetRead);
    }
}

TEST_F(RightHudBackground, EachFailingCallOfTheRestore) {
    paintPicture();
    ASSERT_TRUE(renderer.captureRightHudBackground(device.get()));
    // The blit's own state setters are not checked by it, so a run that reports success may still
    // differ in its picture; the draw call failing is reported.
    const auto runs = test::runEachCallFailing(
        device, [&] { test::clearPicture(device, 0xFF0000FF); },
        [&] { return renderer.restoreRightHudBackground(device.get()); }, [] {}, false);
    for (const test::FailedCallRun& run : runs)
        if (run.method == "DrawPrimitiveUP") { EXPECT_FALSE(run.result); }
}

}  // namespace
}  // namespace trevik
