// M4Renderer::draw on the software device: the frame over the game's picture, never cut by the
// game's depth; its order of work; its fallbacks; every Direct3D call failing in turn; draw inputs
// that are not a number.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "lithtech/rigid_models.h"
#include "render/drawing_fixture.h"

namespace trevik {
namespace {

using test::FrameInputs;
using test::restingFrame;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// 160 x 120 by default; the sweeps over every call use 64 x 48, which the software device fills
// four times as fast.
sim::SimDevice* makeDevice(sim::SimDeviceOptions options) {
    if (options.width == sim::SimDeviceOptions{}.width) {
        options.width = 160;
        options.height = 120;
    }
    return sim::SimDevice::create(options);
}

// A device per case, prepared by the renderer, holding the game's picture; released at the end
// with the renderer's textures, after checking that only those were left.
class FrameOnDevice {
public:
    explicit FrameOnDevice(M4Renderer& renderer, sim::SimDeviceOptions options = {})
        : renderer_(renderer), device_(makeDevice(options)) {
        EXPECT_TRUE(renderer_.prepare(device_));
        test::clearGamePicture(device_);
        before_ = device_->snapshot();
        liveBefore_ = device_->liveObjects();
    }
    ~FrameOnDevice() {
        renderer_.releaseDevice();
        EXPECT_EQ(test::joinedLines(device_->liveObjects()), "");
        sim::SimDevice::destroy(device_);
    }
    sim::SimDevice& device() { return *device_; }
    // Everything the call under test must have left as it found it.
    std::string leftBehind() { return test::leftBehind(*device_, before_, liveBefore_); }

private:
    M4Renderer& renderer_;
    sim::SimDevice* device_;
    sim::SimDevice::Snapshot before_;
    std::vector<std::string> liveBefore_;
};

std::size_t callsOf(const sim::SimDevice& device, const std::string& method) {
    std::size_t count = 0;
    for (const sim::SimCall& call : device.callLog()) count += call.method == method;
    return count;
}

// Whether the call that failed (the first whose result differs from the clean run's `clean` log)
// is one of the snapshot's restore at the end of the draw: the targets put back just before the
// state block is applied, the apply, and the viewport after it.
bool failedWhileRestoring(const std::vector<sim::SimCall>& clean, const std::vector<sim::SimCall>& log) {
    std::size_t apply = clean.size();
    for (std::size_t i = 0; i < clean.size(); ++i)
        if (clean[i].method == "IDirect3DStateBlock9::Apply") apply = i;
    for (std::size_t i = 0; i < log.size() && i < clean.size(); ++i)
        if (log[i].result != clean[i].result) return apply < clean.size() && i + 3 >= apply && i <= apply + 1;
    return false;
}

TEST(FrameDrawing, TheViewmodelShowsOverTheGamePictureWhateverTheGameDepthSays) {
    const auto renderer = test::loadedRenderer();
    for (const WeaponIndex w : {WeaponIndex{0}, WeaponIndex{3}, WeaponIndex{13}, WeaponIndex{17}}) {
        SCOPED_TRACE(std::string(weaponKeys[w]));
        FrameOnDevice frame(*renderer);
        // The game's depth buffer holds 0 everywhere: depth-tested against it, nothing would show.
        EXPECT_TRUE(test::drawFrame(*renderer, &frame.device(), restingFrame(w)));
        EXPECT_GT(test::changedPixels(frame.device()), 160u * 120u / 20);
        EXPECT_EQ(frame.leftBehind(), "");
        // The game's depth buffer is not written.
        EXPECT_EQ(sim::simDepth(frame.device().implicitDepthStencil(), 120, 100), 0.0f);
        EXPECT_NE(renderer->takeDepthReport(), nullptr);  // each device is probed
    }
}

TEST(FrameDrawing, OrderOfWorkIsProbeOffScreenViewmodelBackgroundFlashCompositeHud) {
    const auto renderer = test::loadedRenderer();
    FrameOnDevice frame(*renderer);
    ASSERT_TRUE(renderer->captureRightHudBackground(&frame.device()));
    FrameInputs in = restingFrame(0);
    in.flash = {.intensity = 1, .rotation = 0.5f, .fiveSpike = true};
    in.casings = test::casingsInView();
    frame.device().clearCallLog();
    bool restored = false;
    ASSERT_TRUE(test::drawFrame(*renderer, &frame.device(), in, restored));
    EXPECT_TRUE(restored);
    // The draws in their order: the probe's quads into its 8 x 8 target, the weapon, hands and
    // casings into the off-screen target, the background blit, the flash, the viewmodel blit,
    // then the HUD. Every draw is recorded with the target it went to.
    std::vector<std::string> targets;
    std::string target = "?";
    for (const sim::SimCall& call : frame.device().callLog()) {
        if (call.method == "SetRenderTarget" && call.arguments.rfind("0, ", 0) == 0) target = call.arguments.substr(3);
        if (call.method == "DrawPrimitiveUP" && call.result == D3D_OK) targets.push_back(target);
    }
    ASSERT_GE(targets.size(), 8u);
    const std::string backBuffer = targets.back();
    const std::size_t firstBack = std::find(targets.begin(), targets.end(), backBuffer) - targets.begin();
    // Before the first draw into the back buffer: the probe (one target) and the off-screen pass
    // (weapon, hands, casings: three draws into another).
    ASSERT_GE(firstBack, 3u);
    EXPECT_EQ(std::count(targets.begin(), targets.begin() + firstBack, targets[firstBack - 1]), 3);
    // Then only the back buffer: background, flash quads, composite, HUD.
    EXPECT_EQ(static_cast<std::size_t>(std::count(targets.begin() + firstBack, targets.end(), backBuffer)),
              targets.size() - firstBack);
    EXPECT_GE(targets.size() - firstBack, 4u);
    EXPECT_EQ(frame.leftBehind(), "");
}

TEST(FrameDrawing, ResultsAndFallbacksOfTheParts) {
    const auto renderer = test::loadedRenderer();
    struct Case {
        const char* what;
        std::string failing;  // method of the call that fails, "" for none
        std::size_t nth;
        HRESULT error;
        bool ownScene;
        bool drawn;      // draw's result
        bool viewmodel;  // the viewmodel is on the picture
        int endScenes;   // EndScene calls of the draw
    } const cases[] = {
        {"a frame", "", 0, 0, false, true, true, 0},
        {"own scene", "", 0, 0, true, true, true, 1},
        {"a scene already open", "BeginScene", 1, D3DERR_INVALIDCALL, true, true, true, 0},
        {"a device lost at BeginScene", "BeginScene", 1, D3DERR_DEVICELOST, true, false, false, 0},
        {"no back buffer: render target 0", "GetBackBuffer", 1, 0, true, true, true, 1},
        {"no state block", "CreateStateBlock", 1, 0, false, false, false, 0},
        {"no viewport", "GetViewport", 1, 0, false, false, false, 0},
        {"no render target", "GetRenderTarget", 1, 0, false, false, false, 0},
        {"no off-screen target: drawn directly", "CreateTexture", 1, D3DERR_OUTOFVIDEOMEMORY, false, true, true, 0},
        {"no D24S8 depth: D16", "CreateDepthStencilSurface", 1, 0, false, true, true, 0},
        {"off-screen list draw fails: drawn directly", "DrawPrimitiveUP", 1, 0, false, true, true, 0},
        {"back to the target fails", "SetRenderTarget", 2, 0, false, false, false, 0},
        {"the composite fails", "DrawPrimitiveUP", 3, 0, false, false, false, 0},
        {"the HUD fails", "DrawPrimitiveUP", 4, 0, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameOnDevice frame(*renderer);
        ASSERT_TRUE(test::drawFrame(*renderer, &frame.device(), restingFrame(0)));  // the probe's frame
        test::clearGamePicture(&frame.device());
        frame.device().clearCallLog();
        if (!c.failing.empty()) frame.device().failCall(c.failing, c.nth, c.error);
        FrameInputs in = restingFrame(0);
        in.ownScene = c.ownScene;
        EXPECT_EQ(test::drawFrame(*renderer, &frame.device(), in), c.drawn);
        EXPECT_EQ(test::changedPixels(frame.device()) > 500, c.viewmodel);
        EXPECT_EQ(callsOf(frame.device(), "EndScene"), static_cast<std::size_t>(c.endScenes));
        EXPECT_EQ(frame.leftBehind(), "");
    }
}

TEST(FrameDrawing, UnusableViewportsAndMissingTexturesAndRefusedWeapons) {
    const auto renderer = test::loadedRenderer();
    {
        // Drawing outside the game's scene goes to the back buffer; a captured viewport that does
        // not fit it (the game's own render target is larger) is replaced by the whole back buffer.
        FrameOnDevice frame(*renderer);
        IDirect3DTexture9* large = nullptr;
        IDirect3DSurface9* largeSurface = nullptr;
        ASSERT_EQ(frame.device().CreateTexture(320, 240, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                               &large, nullptr),
                  D3D_OK);
        ASSERT_EQ(large->GetSurfaceLevel(0, &largeSurface), D3D_OK);
        ASSERT_EQ(frame.device().SetRenderTarget(0, largeSurface), D3D_OK);
        const sim::SimDevice::Snapshot before = frame.device().snapshot();
        FrameInputs in = restingFrame(0);
        in.ownScene = true;
        EXPECT_TRUE(test::drawFrame(*renderer, &frame.device(), in));
        EXPECT_GT(test::changedPixels(frame.device()), 500u);
        EXPECT_EQ(test::joinedLines(frame.device().differences(before, frame.device().snapshot())), "");
        ASSERT_EQ(frame.device().SetRenderTarget(0, frame.device().backBuffer()), D3D_OK);
        largeSurface->Release();
        large->Release();
    }
    {
        // A weapon index outside the tables, and a lost device, draw nothing.
        FrameOnDevice frame(*renderer);
        FrameInputs in = restingFrame(0);
        in.hud.weaponIndex = 18;
        EXPECT_FALSE(test::drawFrame(*renderer, &frame.device(), in));
        frame.device().setCooperativeLevel(D3DERR_DEVICELOST);
        EXPECT_FALSE(test::drawFrame(*renderer, &frame.device(), restingFrame(0)));
        frame.device().setCooperativeLevel(D3D_OK);
        EXPECT_EQ(test::changedPixels(frame.device()), 0u);
        EXPECT_EQ(frame.leftBehind(), "");
    }
    {
        // Without its own texture a weapon is not drawn; without the shell texture the frame is,
        // with no casings.
        test::PackWithout pack({"weapons/AK47/V_AK47.DTX", "effects/models/SHELL01.DTX"});
        const auto partial = test::loadedRenderer(pack.root());
        FrameOnDevice frame(*partial);
        EXPECT_FALSE(test::drawFrame(*partial, &frame.device(), restingFrame(1)));
        EXPECT_TRUE(test::drawFrame(*partial, &frame.device(), restingFrame(0)));
        FrameInputs in = restingFrame(0);
        in.casings = test::casingsInView();
        frame.device().clearCallLog();
        EXPECT_TRUE(test::drawFrame(*partial, &frame.device(), in));
        EXPECT_EQ(callsOf(frame.device(), "DrawPrimitiveUP"), 4u);  // weapon, hands, composite, HUD
        EXPECT_EQ(frame.leftBehind(), "");
    }
}

// The triangle counts of the draws into the off-screen target, in order.
std::vector<std::string> offscreenDraws(const sim::SimDevice& device) {
    std::vector<std::string> draws;
    std::string target;
    int bindings = 0;
    for (const sim::SimCall& call : device.callLog()) {
        if (call.method == "SetRenderTarget" && call.arguments.rfind("0, ", 0) == 0) ++bindings;
        // The probed draw binds the off-screen target first, then the back buffer.
        if (bindings == 1 && call.method == "DrawPrimitiveUP") draws.push_back(call.arguments);
    }
    return draws;
}

TEST(FrameDrawing, CasingsAreTheLastDrawOfTheViewmodelPass) {
    const auto renderer = test::loadedRenderer();
    test::PackWithout noShell({"effects/models/V_SHOT.ABC"});
    const std::size_t shellTriangles = readRigidModel(test::samplePackRoot() / "effects/models/V_SHOT.ABC").size() / 3;
    const auto withoutShell = test::loadedRenderer(noShell.root());
    struct Case {
        const char* what;
        M4Renderer* renderer;
        WeaponIndex weapon;
        std::size_t casings;
        std::string lastDraw;  // of the off-screen pass
    } const cases[] = {
        {"one cartridge", renderer.get(), 0, 1, "4, 96, 24"},
        {"three cartridges", renderer.get(), 0, 3, "4, 288, 24"},
        {"shotgun shells", renderer.get(), 15, 3, ""},
        {"shotgun without the shell model", withoutShell.get(), 15, 2, "4, 192, 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameOnDevice frame(*c.renderer);
        ASSERT_TRUE(test::drawFrame(*c.renderer, &frame.device(), restingFrame(c.weapon)));  // the probe's frame
        FrameInputs in = restingFrame(c.weapon);
        std::vector<CasingPose> casings = test::casingsInView();
        casings.resize(c.casings, casings.front());
        frame.device().clearCallLog();
        ASSERT_TRUE(test::drawFrame(*c.renderer, &frame.device(), in));
        const std::vector<std::string> without = offscreenDraws(frame.device());
        in.casings = casings;
        frame.device().clearCallLog();
        ASSERT_TRUE(test::drawFrame(*c.renderer, &frame.device(), in));
        const std::vector<std::string> with = offscreenDraws(frame.device());
        ASSERT_EQ(with.size(), without.size() + 1);  // one draw for all casings, after the viewmodel
        EXPECT_TRUE(std::equal(without.begin(), without.end(), with.begin()));
        // Shells: the model's triangles per casing, not the cartridge's 96.
        EXPECT_EQ(with.back(), c.lastDraw.empty() ? "4, " + std::to_string(shellTriangles * 3) + ", 24" : c.lastDraw);
        EXPECT_EQ(frame.leftBehind(), "");
    }
}

TEST(FrameDrawing, HiddenViewmodelStillDrawsFlashAndHud) {
    const auto renderer = test::loadedRenderer();
    FrameOnDevice frame(*renderer);
    FrameInputs in = restingFrame(0);
    in.hud.hideViewmodel = 1;
    in.flash = {.intensity = 1};
    EXPECT_TRUE(test::drawFrame(*renderer, &frame.device(), in));
    const std::size_t hidden = test::changedPixels(frame.device());
    EXPECT_GT(hidden, 0u);  // flash and HUD
    test::clearGamePicture(&frame.device());
    in.hud.hideViewmodel = 0;
    EXPECT_TRUE(test::drawFrame(*renderer, &frame.device(), in));
    EXPECT_GT(test::changedPixels(frame.device()), hidden + 500);
    EXPECT_EQ(frame.leftBehind(), "");
}

TEST(FrameDrawing, EveryFailingCallEndsTheDrawCleanly) {
    const auto renderer = test::loadedRenderer();
    FrameInputs in = restingFrame(0);
    in.flash = {.intensity = 1, .rotation = 1, .fiveSpike = true};
    in.casings = test::casingsInView();
    const sim::SimDeviceOptions small{.width = 64, .height = 48};
    // The first draw on a device runs the probe; a later one outside the game's scene brackets
    // itself with BeginScene and EndScene and targets the back buffer. Between them every call a
    // draw can make is made.
    for (const bool probed : {false, true}) {
        {
            const bool ownScene = probed;
            in.ownScene = ownScene;
            // Count the calls of a complete draw, then fail each of them in turn.
            std::size_t calls = 0;
            std::vector<sim::SimCall> clean;
            {
                FrameOnDevice frame(*renderer, small);
                if (probed) {
                    ASSERT_TRUE(test::drawFrame(*renderer, &frame.device(), in));
                }
                test::clearGamePicture(&frame.device());
                frame.device().clearCallLog();
                const std::size_t start = frame.device().callCount();
                ASSERT_TRUE(test::drawFrame(*renderer, &frame.device(), in));
                calls = frame.device().callCount() - start;
                clean = frame.device().callLog();
            }
            ASSERT_GT(calls, 50u);
            for (std::size_t n = 1; n <= calls; ++n) {
                SCOPED_TRACE("call " + std::to_string(n) + (probed ? ", probed" : ", first draw") +
                             (ownScene ? ", own scene" : ""));
                FrameOnDevice frame(*renderer, small);
                if (probed) {
                    ASSERT_TRUE(test::drawFrame(*renderer, &frame.device(), in));
                }
                test::clearGamePicture(&frame.device());
                frame.device().clearCallLog();
                frame.device().failNthCall(n);
                bool drawn = false;
                EXPECT_NO_THROW(drawn = test::drawFrame(*renderer, &frame.device(), in));
                // A frame reported drawn has its viewmodel on the picture.
                if (drawn) {
                    EXPECT_GT(test::changedPixels(frame.device()), 64u * 48 / 20);
                }
                // A failure of the restore's own calls cannot be put right by the restore; every
                // other leaves the game's state exactly as it was.
                if (failedWhileRestoring(clean, frame.device().callLog()))
                    EXPECT_EQ(frame.leftBehind().find("referenced afterwards"), std::string::npos);
                else
                    EXPECT_EQ(frame.leftBehind(), "");
                if (HasFailure()) {
                    const auto& log = frame.device().callLog();
                    for (std::size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i)
                        ADD_FAILURE() << log[i].method << "(" << log[i].arguments << ") = " << log[i].result;
                    return;
                }
            }
        }
    }
}

TEST(FrameDrawing, DrawInputsThatAreNotANumberDrawNothingWrong) {
    const auto renderer = test::loadedRenderer();
    const auto reference = [&] {
        FrameOnDevice frame(*renderer);
        EXPECT_TRUE(test::drawFrame(*renderer, &frame.device(), restingFrame(0)));
        return test::backBufferPixels(frame.device());
    }();
    struct Case {
        const char* what;
        void (*spoil)(FrameInputs&);
        bool viewmodel;  // the viewmodel is still on the picture, as in the reference
    } const cases[] = {
        {"pose", [](FrameInputs& in) { in.pose[3].translation.x = nan; }, false},
        {"whole pose",
         [](FrameInputs& in) {
             for (Transform& t : in.pose) t.rotation = {nan, nan, nan, nan};
         },
         false},
        {"walk", [](FrameInputs& in) { in.walk.rollDegrees = nan; }, false},
        {"walk offset", [](FrameInputs& in) { in.walk.walkOffset.y = std::numeric_limits<float>::infinity(); }, false},
        {"flash", [](FrameInputs& in) { in.flash = {.intensity = nan, .rotation = nan, .fiveSpike = true}; }, true},
        {"flash rotation", [](FrameInputs& in) { in.flash = {.intensity = 1, .rotation = nan}; }, true},
        {"casing",
         [](FrameInputs& in) {
             in.casings = test::casingsInView();
             in.casings[1].position.x = nan;
             in.casings[2].axisY = {std::numeric_limits<float>::infinity(), 0, 0};
         },
         true},
        {"HUD values",
         [](FrameInputs& in) {
             in.hud.health = nan;
             in.hud.spread = std::numeric_limits<float>::infinity();
             in.hud.aimOffsetX = nan;
             in.hud.headingDegrees = nan;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameOnDevice frame(*renderer);
        FrameInputs in = restingFrame(0);
        c.spoil(in);
        bool drawn = false;
        EXPECT_NO_THROW(drawn = test::drawFrame(*renderer, &frame.device(), in));
        EXPECT_TRUE(drawn);
        EXPECT_EQ(frame.leftBehind(), "");
        // Nothing shows where the reference frame shows the game's picture, except what the HUD
        // and flash draw in either; and the viewmodel is as in the reference where its input was sound.
        const std::vector<D3DCOLOR> pixels = test::backBufferPixels(frame.device());
        std::size_t strays = 0, same = 0, viewmodel = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const bool referenceShowsGame = (reference[i] | 0xFF000000u) == test::gamePictureColour;
            if (!referenceShowsGame) {
                ++viewmodel;
                same += pixels[i] == reference[i];
            }
            if (referenceShowsGame && (pixels[i] | 0xFF000000u) != test::gamePictureColour) ++strays;
        }
        EXPECT_LT(strays, pixels.size() / 10) << "pixels drawn where nothing belongs";
        if (c.viewmodel) {
            EXPECT_GT(same, viewmodel * 9 / 10);
        }
    }
}

}  // namespace
}  // namespace trevik
