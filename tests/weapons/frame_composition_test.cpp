// The frame composition's choices for a frame: the viewmodel placement, the muzzle flash, and the
// animation with its time and weight from the weapon's state, on the sample pack's viewmodels.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "driver/frame_driver.h"
#include "common/settings.h"
#include "weapons/input_sampling.h"
#include "support/abc_writer.h"
#include "support/sample_pack.h"
#include "weapons/action_clips.h"
#include "weapons/firing.h"
#include "weapons/first_person_camera.h"
#include "composition/frame_composition.h"
#include "weapons/grenade_knife.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

// The wanted view is limited and then fitted to the weapon: 200 is held at 95 for the M4A1, while
// the P90 gets less than was asked, 84 for 95 and 34 for 40.
TEST(FrameCompositionSettings, FieldOfViewAndPlacementFollowTheWeapon) {
    settings = defaultSettings;
    struct Case {
        float verticalFov;
        WeaponIndex weapon;
        float expected;
    };
    for (const Case& c : {Case{95.0f, p90Index, 84.0f}, Case{40.0f, p90Index, 34.0f}, Case{200.0f, m4a1Index, 95.0f}}) {
        settings.verticalFov = c.verticalFov;
        EXPECT_EQ(composeViewmodelSettings(c.weapon).verticalFov, c.expected) << c.verticalFov;
    }
    settings.offsetRight = 1.0f;
    const ViewmodelSettings p90 = composeViewmodelSettings(p90Index);
    // The user's offset and the weapon's own placement are added, so neither replaces the other.
    // The yaw works the same way.
    EXPECT_FLOAT_EQ(p90.offset.x, 1.0f + viewmodelPlacement[p90Index].offsetRight);
    EXPECT_FLOAT_EQ(p90.yawDegrees, settings.yawDegrees + viewmodelPlacement[p90Index].yawDelta);
    // A plain TEST has no TearDown, so the global settings are put back by hand.
    settings = defaultSettings;
}

// The cases fit one rule: intensity is the time left in the weapon's window divided by 13 ms, at
// most 1. The M4A1's window ends at 40 ms, so 30 ms leaves 10/13; the M870's ends at 52, so 45
// leaves 7/13.
TEST(FrameCompositionFlash, WindowIntensityTurnAndShape) {
    struct Case {
        WeaponIndex weapon;
        std::uint64_t sinceShot;
        // The shot number picks the turn, in steps of 2.3999631 that start over after 24 shots:
        // shot 24 has no turn and shot 25 has the same as shot 1.
        std::uint32_t counter;
        float intensity, rotation;
        // The shape changes at 13 ms while the flash is still at full intensity, and goes back to
        // false once the window is over.
        bool fiveSpike;
    };
    const Case cases[] = {
        {m4a1Index, 0, 1, 1.0f, 2.3999631f, false},
        {m4a1Index, 12, 2, 1.0f, 2 * 2.3999631f, false},
        {m4a1Index, 13, 24, 1.0f, 0.0f, true},
        {m4a1Index, 30, 25, 10.0f / 13.0f, 2.3999631f, true},
        {m4a1Index, 40, 3, 0.0f, 0.0f, false},       // the window is over
        {m870Index, 45, 3, 7.0f / 13.0f, 3 * 2.3999631f, true},
        {m870Index, 52, 3, 0.0f, 0.0f, false},
        {aw50Index, 60, 1, 4.0f / 13.0f, 2.3999631f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << " after " << c.sinceShot);
        const MuzzleFlashFrame flash = composeMuzzleFlash(c.weapon, 5000, c.counter, 5000 + c.sinceShot);
        EXPECT_FLOAT_EQ(flash.intensity, c.intensity);
        // A dark flash has no turn either, although shot 3 would give one.
        EXPECT_FLOAT_EQ(flash.rotation, c.intensity == 0.0f ? 0.0f : c.rotation);
        EXPECT_EQ(flash.fiveSpike, c.fiveSpike);
    }
    // A shot time of 0 means no shot. Without that rule, 20 ms would fall inside the M4A1's window
    // and light a flash.
    EXPECT_EQ(composeMuzzleFlash(m4a1Index, 0, 1, 20).intensity, 0.0f);  // no shot yet
}

// The sample pack's viewmodels in the plug-in's slots for the test's duration.
class AnimationChoiceTest : public testing::Test {
protected:
    void SetUp() override {
        // chooseAnimation() works on the loaded models, so each weapon gets one, built in memory
        // without reading a file.
        for (WeaponIndex w = 0; w < weaponCount; ++w) viewmodels[w].emplace().loadFromMemory(test::abcImage(test::sampleViewmodel(w)));
    }
    void TearDown() override {
        // The slots are global; emptied here so later tests do not find the sample models.
        for (auto& model : viewmodels) model.reset();
        resetFrameDriver();
    }
};

// One case for each way an animation is chosen. Where several could apply, the case shows which
// wins, such as a dry click 100 ms ago over a shot 20 ms ago.
TEST_F(AnimationChoiceTest, EachWeaponStateShowsItsAnimation) {
    constexpr std::uint64_t now = 100000;
    struct Case {
        const char* what;
        WeaponIndex weapon;
        // Run after all resets, so it names only what differs from an idle weapon with no rounds
        // loaded. That is why the empty M9 needs no change at all.
        std::function<void()> state;
        std::string_view animation;
        float timeMs;
        float weight;
    };
    const auto shotAgo = [](std::uint64_t ms) { firingState.lastShotMs = now - ms; };
    // The elapsed part of the weapon's shot interval. Shot animations are stretched by it to fill
    // the interval: the M240G's single shot runs from 83 at q = 0 to 300 at q = 1, whatever the
    // rate of fire.
    const auto q = [](WeaponIndex w, std::int32_t mode, float ms) {
        return ms / static_cast<float>(shotInterval(w, mode));
    };
    // A released M240G keeps full weight until 0.42 of the interval is left and then fades to 0 at
    // its end; the USAS12 does so over the last 0.3. Lowering the PSG1's scope plays its clip from
    // the other end, 459 - 200 = 259. The LAW's reload is one clip shown as two animations:
    // position 500 is 41 ms into the deploying, so stowing takes the first 459.
    const Case cases[] = {
        {"the M4A1 rests after a shot", m4a1Index, [&] { shotAgo(20); }, "idle0", 0.0f, 1.0f},
        {"AK47 automatic shot", ak47Index, [&] { weaponState.fireMode = 1; shotAgo(30); }, "fire_auto",
         150.0f * q(ak47Index, 1, 30), 1.0f},
        {"P90 automatic shot", p90Index, [&] { weaponState.fireMode = 1; shotAgo(20); }, "fire_auto",
         90.0f * q(p90Index, 1, 20), 1.0f},
        {"M240G single shot", m240gIndex, [&] { shotAgo(40); }, "fire", 217.0f * q(m240gIndex, 0, 40) + 83.0f, 1.0f},
        {"MP5K single shot", mp5kIndex, [&] { shotAgo(40); }, "fire", q(mp5kIndex, 0, 40) * 250.0f + 84.0f, 1.0f},
        {"M240G automatic, trigger held", m240gIndex,
         [&] { weaponState.fireMode = 1; weaponState.loaded = 50; fireHeld = true; shotAgo(30); }, "fire_auto",
         q(m240gIndex, 1, 30) * 83.0f, 1.0f},
        {"M240G automatic, released", m240gIndex, [&] { weaponState.fireMode = 1; weaponState.loaded = 50; shotAgo(30); },
         "fire_auto", q(m240gIndex, 1, 30) * 83.0f, std::clamp((1.0f - q(m240gIndex, 1, 30)) / 0.42f, 0.0f, 1.0f)},
        {"USAS12 automatic", usas12Index, [&] { weaponState.fireMode = 1; shotAgo(50); }, "fire_auto",
         q(usas12Index, 1, 50) * 100.0f, std::clamp((1.0f - q(usas12Index, 1, 50)) / 0.3f, 0.0f, 1.0f)},
        {"a dry click wins over the shot", p90Index,
         [&] { shotAgo(20); firingState.lastDryFireMs = now - 100; }, "dryfire", 100.0f, 1.0f},
        {"an empty M9 keeps its slide back", m9Index, [] {}, "fire_last", 300.0f, 1.0f},
        {"HK69 shot", hk69Index, [&] { weaponState.loaded = 1; shotAgo(100); }, "fire_last",
         300.0f * q(hk69Index, 0, 100), 1.0f},
        {"AW50 shows no shot animation", aw50Index, [&] { shotAgo(50); }, "idle0", 0.0f, 1.0f},
        {"M870 shows no shot animation", m870Index, [&] { shotAgo(50); }, "idle0", 0.0f, 1.0f},
        {"PSG1 raising the scope", psg1Index,
         [] { cameraState.zoomDurationMs = 459; cameraState.zoomProgressMs = 200; }, "zoom0", 200.0f, 1.0f},
        {"PSG1 lowering it from full zoom", psg1Index,
         [] { cameraState.zoomDurationMs = 459; cameraState.zoomProgressMs = 200; cameraState.zoomOutFromFull = true; },
         "zoom1", 259.0f, 1.0f},
        {"grenade with the pin pulled", grenadeIndex, [] { grenadeState.pinPulled = true; }, "pullpin", 959.0f, 1.0f},
        {"a clip plays", m4a1Index, [] { weaponState.clip = &tacticalClip0; weaponState.clipPositionMs = 700; },
         "reload0_clip0", 700.0f, 1.0f},
        {"the LAW reload stows first", lawIndex, [] { weaponState.clip = &lawReloadClip; weaponState.clipPositionMs = 300; },
         "stow1", 300.0f, 1.0f},
        {"then deploys", lawIndex, [] { weaponState.clip = &lawReloadClip; weaponState.clipPositionMs = 500; }, "deploy0",
         41.0f, 1.0f},
        {"a knife swing", knifeIndex,
         [] { knifeState.knifeSwingClip = &knifeVisualClip; knifeState.knifeSwingPositionMs = 120; }, "primary", 120.0f,
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        weaponState = FirstPersonState{};
        weaponState.weaponIndex = c.weapon;
        firingState = FiringState{};
        resetFirstPersonCamera();
        resetGrenadeState();
        resetKnifeState();
        // The case with the trigger held sets this, and the released one right after it must not
        // inherit it.
        fireHeld = false;
        activeWeaponIndex = c.weapon;
        // Has to come after the resets, which would otherwise wipe the state it sets.
        c.state();
        const AnimationChoice choice = chooseAnimation(now);
        EXPECT_EQ(choice.animation, c.animation);
        EXPECT_NEAR(choice.timeMs, c.timeMs, 1e-3f);
        EXPECT_NEAR(choice.weight, c.weight, 1e-6f);
    }
}

}  // namespace
}  // namespace trevik

#include "../core/first_person_session.h"
#include "weapons/casing_emitter.h"

namespace trevik {
namespace {

// Whole frames of the plug-in on the simulated game, each composed once at the HUD pass as the
// render hooks do when the game has no final camera pass.
class CompositionSession : public test::FirstPersonSession {
protected:
    // The step may fire a shot; composing afterwards in the same frame is what throws its casing.
    void composedFrame() {
        game.step();
        composeFrame(0, 0);
    }
    static int liveCasings() {
        int live = 0;
        // A start time of 0 marks a free slot.
        for (const EjectedCasing& casing : casingEmitter.slots) live += casing.startMs != 0 ? 1 : 0;
        return live;
    }
};

TEST_F(CompositionSession, EachAutomaticShotThrowsOneCasing) {
    enterWith(gameWeaponTypes[m4a1Index], 90);
    if (weaponState.fireMode != 1) {
        press(test::fireModeKey);
        // Time for the switch to finish before the trigger is pulled.
        game.stepFor(1500);
    }
    ASSERT_EQ(weaponState.fireMode, 1);
    const std::uint32_t first = firingState.shotCounter;
    game.holdFire(true);
    // Composed on every frame, including those between shots, which must not throw a casing. The
    // loop ends on the frame that fires the fifth shot, and the release comes before another step.
    while (firingState.shotCounter < first + 5) {
        composedFrame();
        // A second pass in the same frame throws nothing more.
        const int afterFirstPass = liveCasings();
        composeFrame(0, 0);
        EXPECT_EQ(liveCasings(), afterFirstPass);
    }
    game.holdFire(false);
    // Five live slots also mean that none of the earlier casings has expired by the fifth shot.
    EXPECT_EQ(liveCasings(), 5);
    EXPECT_EQ(lastEmittedShot, firingState.shotCounter);
}

TEST_F(CompositionSession, NothingIsComposedOutsideTheFirstPersonCamera) {
    enterWith(gameWeaponTypes[m4a1Index], 90);
    game.holdFire(true);
    game.step();
    game.holdFire(false);
    // Without a shot waiting for its casing, the checks below could not tell a composed pass from
    // a skipped one.
    ASSERT_NE(firingState.shotCounter, 0u);
    const std::uint32_t shots = firingState.shotCounter;
    // At the camera pass only the camera the first-person camera changed is composed.
    composeFrame(1, cameraRecord.camera + 4);
    EXPECT_NE(lastEmittedShot, shots);
    composeFrame(1, cameraRecord.camera);
    // The same shot is picked up once the pass belongs to the right camera, so the skipped pass
    // has not lost it.
    EXPECT_EQ(lastEmittedShot, shots);
}

}  // namespace
}  // namespace trevik
