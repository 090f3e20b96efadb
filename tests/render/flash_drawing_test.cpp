// The muzzle flash and the scope overlay on the software device, with the sample pack's textures
// and viewmodels: which style each weapon gets from the textures it has, what the player sees,
// every Direct3D call failing in turn, and stale values that must draw nothing wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/flash_drawing.h"
#include "render/m4_renderer.h"
#include "render/overlay_checks.h"
#include "support/renderer_access.h"
#include "support/dtx_writer.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

using test::PlatformDevice;
using test::pixelAt;

// A NaN compares false with every number, so a check such as "strength <= 0" alone would let it
// through. The tests put it into the strength, the rotation, the field of view and the pose.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// Unlike NaN, infinity can be clamped to a usable value: as a strength it is expected to draw like
// 1, while as an offset it must stop the drawing.
constexpr float inf = std::numeric_limits<float>::infinity();

// The sample pack, written once for all the tests here.
const std::filesystem::path& packRoot() {
    // Function-local statics are initialised once, in order: the directory exists before the pack
    // is written into it. It lives until the program ends, so the returned path stays good for
    // every test.
    static const test::TempDir dir;
    static const bool written = [] {
        test::writeSamplePack(dir.path());
        return true;
    }();
    (void)written;
    return dir.path();
}

// A model with the bone transforms computed from it. The two belong together: a pose is only
// meaningful with the model that filled it.
struct PosedWeapon {
    LithTechModel model;
    std::vector<Transform> pose;
};

// Loads and poses a weapon on first use and hands out the same object afterwards. The returned
// reference stays valid while other weapons are added, because each object is allocated on its own
// and is not moved when the map grows.
const PosedWeapon& posedWeapon(WeaponIndex w) {
    static std::map<WeaponIndex, std::unique_ptr<PosedWeapon>> cache;
    // Indexing creates an empty slot for a weapon not seen yet, and the null pointer in it is what
    // triggers the loading below.
    std::unique_ptr<PosedWeapon>& entry = cache[w];
    if (!entry) {
        entry = std::make_unique<PosedWeapon>();
        entry->model.load(packRoot() / viewmodelPaths[w]);
        entry->model.pose("idle0", 0.0f, 0.0f, entry->pose);
    }
    return *entry;
}

// The settings file's default placement with the weapon's own, as the frame composition builds it.
ViewmodelSettings settingsFor(WeaponIndex w) {
    const ViewmodelPlacement& p = viewmodelPlacement[w];
    ViewmodelSettings settings;
    // Only the field of view is clamped after the weapon's delta is added; the offsets and angles
    // are passed on as summed.
    settings.verticalFov = std::clamp(56.0f + p.fovDelta, minVerticalFov, maxVerticalFov);
    settings.offset = {2.35f + p.offsetRight, -4.15f + p.offsetUp, 3.6f + p.offsetForward};
    settings.yawDegrees = -11.0f + p.yawDelta;
    settings.pitchDegrees = -6.0f + p.pitchDelta;
    settings.hudScale = 1.0f;
    settings.hudAnchorX = 0.28f;
    return settings;
}

// The members are X, Y, Width, Height, MinZ and MaxZ: the whole target with the full depth range.
D3DVIEWPORT9 viewportOf(UINT width, UINT height) { return {0, 0, width, height, 0.0f, 1.0f}; }

// Which of the pack's flash textures to leave out.
enum Missing : unsigned { none = 0, sprite0 = 1, sprite1 = 2, soft = 4, weaponFlash = 8 };

// Fixture for drawing one flash at a time and reading back which textures it used. A test calls
// load first, since that is what gives the renderer its images and device textures; it may call
// load again with other textures left out, and the device stays the same.
class FlashDrawing : public testing::Test {
protected:
    // The device is made here and not in a constructor, because googletest calls SetUp after the
    // derived constructors have run, so a derived fixture can still change the size.
    void SetUp() override {
        screen = std::make_unique<PlatformDevice>(test::deviceOptions(width, height));
        ASSERT_TRUE(*screen) << screen->error();
    }
    void TearDown() override {
        // The renderer gives up its device objects while the device still exists, before finish
        // makes the closing check; the text must be empty.
        renderer.releaseDevice();
        EXPECT_EQ(screen->finish(), "");
    }

    // The order matters: the images are read afresh, which undoes what an earlier call cleared or
    // replaced, then arrange may swap some, then the missing ones are emptied, and only then are
    // the textures made. A change to an image after prepare would come too late for the textures.
    void load(unsigned missing = none, const std::function<void()>& arrange = {}) {
        ASSERT_NO_THROW(renderer.loadImages(packRoot()));
        if (arrange) arrange();
        // The flags are single bits and can be combined: sprite0 | sprite1 is 3, so this test and
        // the next both hold, while 3 & soft is 0 and the soft images stay.
        if (missing & sprite0) M4RendererTestAccess::flashSpriteImage(renderer, 0).clear();
        if (missing & sprite1) M4RendererTestAccess::flashSpriteImage(renderer, 1).clear();
        if (missing & soft) {
            M4RendererTestAccess::softFlashImage(renderer, 0).clear();
            M4RendererTestAccess::softFlashImage(renderer, 1).clear();
        }
        if (missing & weaponFlash)
            for (WeaponIndex w = 0; w < weaponCount; ++w) M4RendererTestAccess::flashImage(renderer, w).clear();
        // Textures from an earlier load are given up first, so that prepare makes them from the
        // images as they are now.
        renderer.releaseDevice();
        ASSERT_TRUE(renderer.prepare(screen->get()));
    }

    // The names the call log gives the renderer's flash textures.
    std::string name(IDirect3DTexture9* texture) const { return texture ? screen->sim().nameOf(texture) : "null"; }
    // Maps the simulator's texture names to the short labels used in the expectations. Textures
    // that do not exist all share the key "null" and so leave a single entry. The names belong to
    // the current load; the map has to be built again after the next one.
    std::map<std::string, std::string> textureNames(WeaponIndex w) const {
        return {{name(M4RendererTestAccess::flashSpriteTexture(renderer, 0)), "S0"},
                {name(M4RendererTestAccess::flashSpriteTexture(renderer, 1)), "S1"},
                {name(M4RendererTestAccess::softFlashTexture(renderer, 0)), "soft0"},
                {name(M4RendererTestAccess::softFlashTexture(renderer, 1)), "soft1"},
                {name(M4RendererTestAccess::flashTexture(renderer, w)), "own"}};
    }

    // Draws one flash with the weapon's normal settings and pose unless a test passes its own. The
    // callback returns true because the flash has no result to hand on.
    void flashOf(WeaponIndex w, const MuzzleFlashFrame& flash, const ViewmodelSettings* settings = nullptr,
                 const std::vector<Transform>* pose = nullptr) {
        const PosedWeapon& weapon = posedWeapon(w);
        test::underSnapshot(screen->get(), [&] {
            drawMuzzleFlash(screen->get(), renderer, w, weapon.model, pose ? *pose : weapon.pose,
                            settings ? *settings : settingsFor(w), {}, flash, viewportOf(width, height));
            return true;
        });
    }

    // The textures of the flash's draw calls, in order, by the names above.
    std::vector<std::string> drawnTextures(WeaponIndex w, const MuzzleFlashFrame& flash,
                                           const ViewmodelSettings* settings = nullptr,
                                           const std::vector<Transform>* pose = nullptr) {
        // Emptied first so that the calls of load or of an earlier flash are not counted.
        screen->sim().clearCallLog();
        flashOf(w, flash, settings, pose);
        const std::map<std::string, std::string> names = textureNames(w);
        std::vector<std::string> drawn;
        // Stays "?" until stage 0 gets a texture, so a draw without one shows up in the
        // comparison.
        std::string bound = "?";
        for (const sim::SimCall& call : screen->sim().callLog()) {
            // Only texture stage 0 counts. The arguments are text of the form "0, name", so
            // dropping three characters leaves the name; one that is not in the map is kept as it
            // is and makes the comparison fail readably.
            if (call.method == "SetTexture" && call.arguments.starts_with("0, ")) {
                const auto found = names.find(call.arguments.substr(3));
                bound = found == names.end() ? call.arguments.substr(3) : found->second;
            }
            // A draw call is noted with the texture bound at that moment, so one SetTexture
            // followed by five draws gives five equal entries.
            if (call.method == "DrawPrimitiveUP") drawn.push_back(bound);
        }
        return drawn;
    }

    // Both the device and the viewport take their size from these two, which keeps them in
    // agreement.
    UINT width = 640;
    UINT height = 480;
    // Declared before the renderer and therefore destroyed after it.
    std::unique_ptr<PlatformDevice> screen;
    M4Renderer renderer;
};

using Textures = std::vector<std::string>;

// The table also fixes how the styles fall back. The M4A1's star draws with the soft textures, or
// with the sprites when those are missing; yet without the second sprite it becomes the mesh
// although the soft textures are there. So the sprites help to choose the style, and the soft
// textures only replace the picture.
TEST_F(FlashDrawing, EachWeaponGetsItsStyleFromTheTexturesItHas) {
    // Differs from the late frame only in the last value, which adds the five spikes to the star:
    // one draw for the M4A1 here, six with it set. Other styles, such as the AK47's double square,
    // keep their number of draws.
    const MuzzleFlashFrame early{1.0f, 0.7f, false};
    const MuzzleFlashFrame late{1.0f, 0.7f, true};
    struct Case {
        const char* what;
        WeaponIndex weapon;
        unsigned missing;
        MuzzleFlashFrame flash;
        Textures drawn;
    } const cases[] = {
        {"M4A1 star: the core", m4a1Index, none, early, {"soft1"}},
        {"M4A1 star: five spikes, then the core", m4a1Index, none, late,
         {"soft0", "soft0", "soft0", "soft0", "soft0", "soft1"}},
        {"M240G star", m240gIndex, none, early, {"soft1"}},
        {"MP5K star without soft textures", mp5kIndex, soft, late, {"S0", "S0", "S0", "S0", "S0", "S1"}},
        {"AK47 double square", ak47Index, none, late, {"soft1", "soft1"}},
        {"AK47 double square without soft textures", ak47Index, soft, early, {"S1", "S1"}},
        {"UMP45 double square", ump45Index, none, early, {"soft1", "soft1"}},
        {"P90 sprite from its own atlas", p90Index, none, early, {"own", "own"}},
        {"Desert Eagle sprite from its own atlas, even without sprites", desertEagleIndex, sprite0 | sprite1, early,
         {"own", "own"}},
        {"M9 sprite from the second sprite", m9Index, none, early, {"S1", "S1"}},
        {"M9 without sprites: none", m9Index, sprite0 | sprite1, early, {}},
        {"M9 with only the first sprite: the mesh", m9Index, sprite1, early, {"S0"}},
        {"P14: never", p14Index, none, late, {}},
        {"AW50 brake", aw50Index, none, early, {"S1", "S0", "S1", "S0", "S1"}},
        {"PSG1 squares", psg1Index, none, early, {"S1", "S1", "S1"}},
        {"M870 squares", m870Index, none, late, {"S1", "S1", "S1"}},
        {"PSG1 without the second sprite: the mesh, its side list left out", psg1Index, sprite1, early, {"S0"}},
        {"LAW mesh", lawIndex, none, early, {"S0", "S1"}},
        {"HK69 mesh, five spikes", hk69Index, none, late, {"S0", "S1"}},
        {"AK47 without the first sprite: its own atlas on the flash model", ak47Index, sprite0, early,
         {"own", "own"}},
        {"M4A1 without the second sprite: the mesh", m4a1Index, sprite1, early, {"S0"}},
        {"no sprites and no own atlas: none", m4a1Index, sprite0 | sprite1, late, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.missing);
        EXPECT_EQ(drawnTextures(c.weapon, c.flash), c.drawn);
    }
}

// Counts draws only; the textures are the previous test's business. Each stale value is tried on a
// style that uses it: NaN rotation stops the turned spikes, the mesh and the sprite, but not the
// star's core, which is not turned.
TEST_F(FlashDrawing, OnlyWhileTheFlashHasStrengthAndEverythingIsANumber) {
    load();
    const MuzzleFlashFrame full{1.0f, 0.7f, true};
    std::vector<Transform> stalePose = posedWeapon(m4a1Index).pose;
    // Every transform is spoilt, so the test does not depend on which one the flash reads.
    for (Transform& t : stalePose) t.translation.x = nan;
    ViewmodelSettings staleFov = settingsFor(m9Index);
    staleFov.verticalFov = nan;
    ViewmodelSettings staleOffset = settingsFor(aw50Index);
    staleOffset.offset.z = inf;
    struct Case {
        const char* what;
        WeaponIndex weapon;
        MuzzleFlashFrame flash;
        const ViewmodelSettings* settings;
        const std::vector<Transform>* pose;
        std::size_t draws;
    } const cases[] = {
        {"no strength", m4a1Index, {0.0f, 0.7f, true}, nullptr, nullptr, 0},
        {"negative", m4a1Index, {-1.0f, 0.7f, true}, nullptr, nullptr, 0},
        {"NaN strength", m4a1Index, {nan, 0.7f, true}, nullptr, nullptr, 0},
        {"infinite strength draws like full", m4a1Index, {inf, 0.7f, true}, nullptr, nullptr, 6},
        {"NaN rotation turns the spikes: none", m4a1Index, {1.0f, nan, true}, nullptr, nullptr, 0},
        {"NaN rotation, the unturned core alone is fine", m4a1Index, {1.0f, nan, false}, nullptr, nullptr, 1},
        {"NaN rotation on the mesh", lawIndex, {1.0f, nan, false}, nullptr, nullptr, 0},
        {"NaN rotation on the sprite", m9Index, {1.0f, nan, false}, nullptr, nullptr, 0},
        {"NaN field of view", m9Index, full, &staleFov, nullptr, 0},
        {"infinite offset", aw50Index, full, &staleOffset, nullptr, 0},
        {"NaN pose", m4a1Index, full, nullptr, &stalePose, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawnTextures(c.weapon, c.flash, c.settings, c.pose).size(), c.draws);
    }
    // Beyond full strength nothing grows or brightens further.
    test::clearPicture(*screen, 0xFF000000);
    // Strength 3 must give the same pixels as strength 1. Both pictures start from the same black,
    // so any difference comes from the flash.
    flashOf(m4a1Index, {3.0f, 0.7f, true});
    const std::vector<D3DCOLOR> strong = test::backBufferPixels(*screen);
    test::clearPicture(*screen, 0xFF000000);
    flashOf(m4a1Index, full);
    EXPECT_TRUE(test::backBufferPixels(*screen) == strong);
}

// Checks the picture itself, not the calls: each style must brighten a visible area.
TEST_F(FlashDrawing, LightsThePictureAroundTheMuzzle) {
    // A P90 atlas whose rightmost quarter alone holds a sprite: the sprite style must cut it out.
    load(none, [&] {
        // Four bytes a pixel, all zero except columns 96 to 127 of 128. In the first row the first
        // byte set is 96 x 4 = 384.
        std::vector<std::uint8_t> bgra(128 * 64 * 4, 0);
        for (std::size_t y = 0; y < 64; ++y)
            for (std::size_t x = 96; x < 128; ++x)
                for (std::size_t c = 0; c < 4; ++c) bgra[(y * 128 + x) * 4 + c] = 0xFF;
        // Runs inside load, after the images are read and before the textures are made; otherwise
        // reading them would overwrite this atlas.
        M4RendererTestAccess::flashImage(renderer, p90Index) =
            test::dtxImage({.width = 128, .height = 64, .bgra = bgra});
    });
    for (const WeaponIndex w : {m4a1Index, ak47Index, p90Index, m9Index, aw50Index, psg1Index, m870Index, lawIndex}) {
        SCOPED_TRACE(weaponKeys[w]);
        test::clearPicture(*screen, 0xFF101010);
        flashOf(w, {1.0f, 2.4f, true});
        test::saveFrameForInspection(*screen, std::string("flash-") + std::string(weaponKeys[w]));
        // Counts by the red channel. The background has 0x10, so a pixel counts only when the
        // flash lifts it by more than 0x30.
        std::size_t lit = 0;
        for (const D3DCOLOR p : test::backBufferPixels(*screen))
            if (((p >> 16) & 0xFF) > 0x40) ++lit;
        EXPECT_GT(lit, 50u);
        // The picture's alpha is the game's: the flash writes colour only.
        EXPECT_EQ(sim::simPixel(screen->sim().backBuffer(), 0, 0) >> 24, 0xFFu);
    }
}

// A small screen: every call of every style fails in turn, and the flash's size follows the screen.
class FlashDrawingFaults : public FlashDrawing {
protected:
    // Set in the constructor, before SetUp makes the device. The 4:3 shape of the larger screen is
    // kept with a sixteenth of its pixels, which helps because the drawing is repeated for the
    // failing calls.
    FlashDrawingFaults() {
        width = 160;
        height = 120;
    }
};

TEST_F(FlashDrawingFaults, EachFailingCallLeavesTheDeviceAsItWas) {
    load();
    // One weapon for each style: star, double square, sprite, brake, squares and mesh.
    for (const WeaponIndex w : {m4a1Index, ak47Index, m9Index, aw50Index, psg1Index, lawIndex}) {
        SCOPED_TRACE(weaponKeys[w]);
        // The flash reports nothing, and a draw call that fails only leaves its quad out.
        test::runEachCallFailing(
            *screen, [&] { test::clearPicture(*screen, 0xFF101010); },
            [&] {
                flashOf(w, {1.0f, 0.7f, true});
                return true;
            },
            [] {}, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Scope overlay.

// The sample pack's scope picture, one that is clear everywhere (so that only the bars and the
// reticle show), or none.
enum class Scope { sample, clear, none };

// Fixture for the scope overlay. The device comes from open, not from SetUp, because each test
// picks its own screen size; every test must call open, since TearDown uses the device without
// checking for one.
class ScopeOverlay : public testing::Test {
protected:
    void TearDown() override {
        renderer.releaseDevice();
        EXPECT_EQ(device->finish(), "");
    }
    void open(UINT width, UINT height, Scope kind) {
        // A second open in the same test closes the first device with the same check as TearDown.
        // The renderer is shared by both, so it must let go of the old device first.
        if (device) {
            renderer.releaseDevice();
            EXPECT_EQ(device->finish(), "");
        }
        device = std::make_unique<PlatformDevice>(test::deviceOptions(width, height));
        ASSERT_TRUE(*device) << device->error();
        // Read again on every open, so that a scope picture emptied or replaced earlier does not
        // carry over.
        ASSERT_NO_THROW(renderer.loadImages(packRoot()));
        DtxImage& scope = M4RendererTestAccess::scopeImage(renderer);
        if (kind == Scope::none) scope.clear();
        if (kind == Scope::clear)
            scope = test::dtxImage({.width = 64, .height = 64, .bgra = std::vector<std::uint8_t>(64 * 64 * 4, 0)});
        // Comes after the scope picture is chosen, because the texture is made from the image as
        // it is at this point.
        ASSERT_TRUE(renderer.prepare(device->get()));
        test::clearPicture(*device, 0xFF3060A0);
        viewport = viewportOf(width, height);
    }
    // Passes on the overlay's own result, which the tests use to see whether a failure is
    // reported.
    bool scope(WeaponIndex w) {
        return test::underSnapshot(device->get(), [&] { return drawScopeOverlay(device->get(), renderer, w, viewport); });
    }

    std::unique_ptr<PlatformDevice> device;
    D3DVIEWPORT9 viewport{};
    M4Renderer renderer;
};

// The colour open clears to, without its alpha, since pixelAt is compared with colours that have
// none. A pixel still showing it was not covered by the overlay.
constexpr D3DCOLOR picture = 0x3060A0;

TEST_F(ScopeOverlay, Psg1OnAWideScreen) {
    // The sample picture is drawn only for a frame to look at; the checks below use the clear one,
    // where any change of colour comes from the bars or the reticle.
    if (test::framesWanted()) {
        open(2560, 1080, Scope::sample);
        ASSERT_TRUE(scope(psg1Index));
        test::saveFrameForInspection(*device, "scope-PSG1-wide");
    }
    open(2560, 1080, Scope::clear);
    ASSERT_TRUE(scope(psg1Index));
    // 16:9 of 1080 lines is 1920 wide: black bars left of 320 and from 2240.
    EXPECT_EQ(pixelAt(*device, 100, 540), 0x000000u);
    // The bars are (2560 - 1920) / 2 = 320 wide, so 319 is the last black column on the left and
    // 2239 the last open one on the right.
    EXPECT_EQ(pixelAt(*device, 319, 300), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 320, 300), picture);
    EXPECT_EQ(pixelAt(*device, 2239, 300), picture);
    EXPECT_EQ(pixelAt(*device, 2240, 300), 0x000000u);
    // The red dot in the middle; the thin line above it (t1 = 3.24 wide) down to t5 = 20.5 above the
    // centre; the thin line below to t6 = 102.6, then the thick post (t3 = 15.1) to the bottom.
    EXPECT_EQ(pixelAt(*device, 1280, 540), 0xED2020u);
    EXPECT_EQ(pixelAt(*device, 1280, 200), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 1284, 200), picture);
    // Ten lines above the centre lies inside the gap, as the upper line ends 20.5 above it.
    EXPECT_EQ(pixelAt(*device, 1280, 530), picture);
    EXPECT_EQ(pixelAt(*device, 1280, 600), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 1285, 1000), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 1285, 600), picture);
    // Horizontally: the gap of t4 = 31.3 either side of the centre, the thin lines to g = 151.2, then
    // the thick posts (t2 = 9.7 high) to the scope's edges.
    EXPECT_EQ(pixelAt(*device, 1280 + 20, 540), picture);
    EXPECT_EQ(pixelAt(*device, 1280 - 60, 540), 0x000000u);
    // Two lines below the centre is already outside the thin line's 1.62, while further out the
    // next check, three below, is still within the thick post's 4.85.
    EXPECT_EQ(pixelAt(*device, 1280 + 100, 542), picture);
    EXPECT_EQ(pixelAt(*device, 1280 + 300, 543), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 400, 537), 0x000000u);
}

TEST_F(ScopeOverlay, Aw50CrossOnANarrowScreenHasNoBars) {
    if (test::framesWanted()) {
        open(1280, 1024, Scope::sample);
        ASSERT_TRUE(scope(aw50Index));
        test::saveFrameForInspection(*device, "scope-AW50-narrow");
    }
    open(1280, 1024, Scope::clear);
    ASSERT_TRUE(scope(aw50Index));
    // Narrower than 4:3: the scope picture takes the full width, no bars. The cross is one pixel
    // thick (1024 lines) and reaches min(0.34 x 1280, 0.47 x 1024) = 435.2 from the centre.
    EXPECT_EQ(pixelAt(*device, 0, 100), picture);
    // The one-pixel line lies in row 511, just above the middle of 1024, and the rows on both
    // sides must stay open.
    EXPECT_EQ(pixelAt(*device, 640 + 300, 511), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 640 + 300, 512), picture);
    EXPECT_EQ(pixelAt(*device, 640 + 300, 510), picture);
    // The arm ends at 640 + 435.2 = 1075.2, so the pixel with its centre at 1074.5 is covered and
    // the one at 1075.5 is not. On the left it ends at 204.8, which covers pixel 205 but not 204.
    EXPECT_EQ(pixelAt(*device, 640 + 434, 511), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 640 + 435, 511), picture);
    EXPECT_EQ(pixelAt(*device, 640 - 435, 511), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 640 - 436, 511), picture);
    // The upright arm takes column 639, left of the middle, as the level one takes the row above
    // it.
    EXPECT_EQ(pixelAt(*device, 639, 512 - 300), 0x000000u);
    EXPECT_EQ(pixelAt(*device, 640, 512 - 300), picture);
}

// The caller must learn that there is no scope, and the picture must be untouched: no bars or
// reticle without the scope picture.
TEST_F(ScopeOverlay, WithoutTheScopePictureItFails) {
    open(640, 480, Scope::none);
    const std::vector<D3DCOLOR> before = test::backBufferPixels(*device);
    EXPECT_FALSE(scope(psg1Index));
    EXPECT_TRUE(test::backBufferPixels(*device) == before);
}

TEST_F(ScopeOverlay, EachFailingCallIsReportedAndLeavesTheDeviceAsItWas) {
    // 160 by 90 is exactly 16:9, so the scope fills the width and leaves no room for side bars.
    open(160, 90, Scope::sample);
    for (const WeaponIndex w : {psg1Index, aw50Index}) {
        const auto runs = test::runEachCallFailing(
            *device, [&] { test::clearPicture(*device, 0xFF3060A0); }, [&] { return scope(w); });
        // Only failures of calls that put the overlay on the screen must turn the result false;
        // for other methods this loop asks nothing of the result.
        for (const test::FailedCallRun& run : runs)
            if (run.method == "DrawPrimitiveUP" || run.method == "SetFVF" || run.method == "SetTexture") {
                EXPECT_FALSE(run.result) << run.method;
            }
    }
}

}  // namespace
}  // namespace trevik
