// The first-person camera on the simulated game: the scope-raise timing and the field of view it
// gives, the eye position and its crouch smoothing, the walk bob dying out, what the camera write
// records and calls, the cases where the game's camera is unusable, and the PSG1 scope kick.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "driver/frame_driver.h"
#include "common/settings.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "session/frame_movement.h"
#include "platform/clock.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "sim/game_platform.h"
#include "support/sim_game.h"
#include "weapons/firing.h"
#include "weapons/first_person_camera.h"
#include "weapons/weapon_catalogue.h"
#include "driver/weapon_activation.h"
#include "weapons/weapon_state.h"
#include "common/weapon_index.h"

namespace trevik {
namespace {

// The code under test keeps its state in globals (settings, cameraState, cameraRecord,
// zoomToggled, frameMovement), so whatever a test leaves there would reach the next one. SetUp
// fixes the settings the tests depend on and TearDown resets what they can touch.
class FirstPersonCamera : public testing::Test {
protected:
    // The three fields of view differ, so a result of 74, 15 or 12 tells which setting was used.
    void SetUp() override {
        settings.worldFov = 74.0f;
        settings.aw50ScopeFov = 15.0f;
        settings.psg1ScopeFov = 12.0f;
    }
    // Runs even when an ASSERT ends a test early, so a half-finished zoom, kick or walk cannot
    // leak into the next test.
    void TearDown() override {
        resetFrameDriver();
        resetFiringState();
        settings = defaultSettings;
        resetFirstPersonCamera();
        resetInputState();
        frameMovement = Vec3{};
    }

    // One camera frame of `ms` with the field of view `fov`: the game's frame, then the write.
    bool cameraFrame(std::uint32_t ms = test::frame60Hz, float fov = 74.0f) {
        // A write keeps a record that is already present. Without this line every later frame
        // would hold on to the values recorded in the first one.
        cameraRecord = CameraRecord{};  // as restoreHostCamera leaves it at the frame's start
        game_.step(1, ms);
        // The step moves the clock first, so nowMs() lies `ms` after the previous write, and the
        // smoothing takes its elapsed time from that. False means the game's camera could not be
        // used.
        return writeFirstPersonCamera(nowMs(), game_.player(), fov);
    }

    // googletest builds a new fixture object for each test, so each one starts with its own
    // simulated game.
    test::GameScenario game_;
};

// Drives updateZoom() directly with made-up times, without running game frames.
TEST_F(FirstPersonCamera, TheScopeRisesInItsOwnTimeThenTheViewSwitchesInOneStep) {
    // The first three fields are the input of one update; the last three are what must hold after
    // it.
    struct Step {
        std::uint32_t ms;      // since the previous step
        bool toggled;
        bool clip;
        std::int32_t progress;
        // Set once the scope is lowered from the complete zoom. It stays set when the raise
        // resumes partway, as at 259 ms, and a clip clears it.
        bool fromFull;
        float fov;
    };
    // The steps of a case form one continuous run, so each expected progress builds on the step
    // before: 16 + 4 x 100 + 42 = 458, and the next 16 ms stop at 459 instead of reaching 474.
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::vector<Step> steps;
        std::int32_t duration;
    } const cases[] = {
        {"PSG1 up and down",
         psg1Index,
         {{16, false, false, 0, false, 74.0f},
          {16, true, false, 16, false, 74.0f},    // the first step counts from the previous update
          {150, true, false, 116, false, 74.0f},  // at most 100 ms a frame
          {100, true, false, 216, false, 74.0f},
          {100, true, false, 316, false, 74.0f},
          {100, true, false, 416, false, 74.0f},
          {42, true, false, 458, false, 74.0f},
          {16, true, false, 459, false, 12.0f},   // complete: the scope's view
          {16, true, false, 459, false, 12.0f},
          {16, false, false, 443, true, 74.0f},   // lowered from full zoom
          {100, false, false, 343, true, 74.0f},
          {500, false, false, 243, true, 74.0f},
          {16, true, false, 259, true, 74.0f},
          {16, true, true, 0, false, 74.0f}},     // a clip cancels it at once
         459},
        {"AW50 takes 666 ms",
         aw50Index,
         {{16, true, false, 0, false, 74.0f},
          {100, true, false, 100, false, 74.0f},
          {100, true, false, 200, false, 74.0f},
          {100, true, false, 300, false, 74.0f},
          {100, true, false, 400, false, 74.0f},
          {100, true, false, 500, false, 74.0f},
          {100, true, false, 600, false, 74.0f},
          {66, true, false, 666, false, 15.0f}},
         666},
        {"the M4 never zooms", m4a1Index, {{16, true, false, 0, false, 74.0f}, {100, true, false, 0, false, 74.0f}}, 666},
    };
    for (const Case& c : cases) {
        // Also forgets the time of the previous update, so the first step after a reset adds
        // nothing. The AW50 is toggled in its first step and still stands at 0.
        resetZoom();
        std::uint64_t now = 100000;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            now += s.ms;
            // The toggle is a global that updateZoom() reads, not an argument, so it has to be set
            // before the call.
            zoomToggled = s.toggled;
            const float fov = updateZoom(now, c.weapon, s.clip);
            EXPECT_EQ(cameraState.zoomProgressMs, s.progress) << c.what << ", step " << i;
            EXPECT_EQ(cameraState.zoomOutFromFull, s.fromFull) << c.what << ", step " << i;
            // Exact comparison works because the result is one of the settings, never a blend: at
            // 458 of 459 ms the view is still 74, and one step later it is 12.
            EXPECT_EQ(fov, s.fov) << c.what << ", step " << i;
            // Checked from the first step on, since the duration has to fit the weapon before any
            // progress is made. The M4, which does not zoom, still reports 666.
            EXPECT_EQ(cameraState.zoomDurationMs, c.duration) << c.what;
        }
    }
}

// Covers three rules in turn: where the eye sits, how it eases down when crouching, and when the
// head bone is measured. Later parts call resetEyeHeight() because a measurement otherwise lasts.
TEST_F(FirstPersonCamera, TheEyeSitsAtTheHeadAndCrouchingLowersItSmoothly) {
    const Vec3 centre = game::position(game_.player());
    ASSERT_TRUE(cameraFrame());
    // Measured from the head bone (0.7 above the centre), a little in front of the character.
    EXPECT_FLOAT_EQ(cameraState.eyeHeight, 0.7f);
    // Copied now, because the crouching frames below move the live value.
    const Vec3 eye = cameraState.eyePosition;
    EXPECT_FLOAT_EQ(eye.x, centre.x);
    // The camera looks along +y here, so the step in front of the character shows up in y alone
    // and x stays at the centre.
    EXPECT_FLOAT_EQ(eye.y, centre.y + 0.06f);
    EXPECT_FLOAT_EQ(eye.z, centre.z + 0.7f + 0.04f);
    EXPECT_FLOAT_EQ(game::cameraPositionVector().z, eye.z);
    // The game holds the camera position in a second place too. Both must get the eye, and offset
    // 8 is the z of the three floats.
    EXPECT_FLOAT_EQ(readHost<float>(cameraPositionCopy + 8), eye.z);

    // Crouching: 14 per second of the remaining drop, at most 50 ms a frame.
    game::setCrouching(game_.player(), true);
    // The test repeats the smoothing by hand. Crouching lowers the target by 0.34 to 0.36, and a
    // 20 ms frame covers 14 x 0.02 = 0.28 of the gap, so the first frame gives 0.7 - 0.28 x 0.34 =
    // 0.6048 and the second 0.5363.
    float expected = 0.7f;
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(cameraFrame(20));
        expected += 14.0f * 0.02f * ((0.7f - 0.34f) - expected);
        EXPECT_NEAR(cameraState.smoothedEyeHeight, expected, 1e-6f) << frame;
    }
    // Without the cap, 14 x 0.2 = 2.8 would carry the eye far past its target.
    ASSERT_TRUE(cameraFrame(200));  // a long frame counts as 50 ms: 0.7 of the way
    expected += 0.7f * ((0.7f - 0.34f) - expected);
    EXPECT_NEAR(cameraState.smoothedEyeHeight, expected, 1e-6f);

    // A head bone at an implausible height keeps the default for the activation.
    for (const float head : {0.2f, 1.2f}) {
        // Allows a new measurement. The character must stand up as well, because a crouching one
        // is not measured.
        resetEyeHeight();
        game::setCrouching(game_.player(), false);
        game::setHeadHeight(game_.player(), head);
        ASSERT_TRUE(cameraFrame());
        EXPECT_FLOAT_EQ(cameraState.eyeHeight, defaultEyeHeight) << head;
        // A rejected height still counts as measured, so the default stays and the bone is not
        // tried again on each frame.
        EXPECT_TRUE(cameraState.eyeHeightMeasured);
    }
    // Measured once: a crouching start waits for the character to stand.
    resetEyeHeight();
    game::setHeadHeight(game_.player(), 0.8f);
    game::setCrouching(game_.player(), true);
    ASSERT_TRUE(cameraFrame());
    // The crouching frame must leave this unset; otherwise the standing frame below would skip the
    // measurement and never find 0.8.
    EXPECT_FALSE(cameraState.eyeHeightMeasured);
    game::setCrouching(game_.player(), false);
    ASSERT_TRUE(cameraFrame());
    EXPECT_FLOAT_EQ(cameraState.eyeHeight, 0.8f);
}

// Looks at a single write from both sides: what it saves in cameraRecord, and which game routines
// it calls, in which order and with which arguments.
TEST_F(FirstPersonCamera, TheWriteRecordsTheGamesValuesThenSetsTheFirstPersonView) {
    const HostAddress camera = game::renderingCameraRecord();
    // Not zero, so the write has an offset to record and a reason to centre it. The end of the
    // test covers the opposite case.
    const float offset[2] = {0.1f, -0.05f};
    writeHost<float>(camera + rwCameraViewOffset, offset[0]);
    writeHost<float>(camera + rwCameraViewOffset + 4, offset[1]);
    const Vec3 gamePosition = game::cameraPositionVector();
    game::clearGameLog();
    // Called without a game step, so the log holds the calls of this write alone.
    ASSERT_TRUE(writeFirstPersonCamera(nowMs(), game_.player(), 60.0f));

    ASSERT_TRUE(cameraRecord.present);
    EXPECT_EQ(cameraRecord.ped, game_.player());
    EXPECT_EQ(cameraRecord.camera, camera);
    EXPECT_FLOAT_EQ(cameraRecord.position.y, gamePosition.y);
    EXPECT_FLOAT_EQ(cameraRecord.fieldOfView, game::defaultFieldOfView);
    EXPECT_FLOAT_EQ(cameraRecord.nearPlane, game::defaultNearPlane);
    EXPECT_FLOAT_EQ(cameraRecord.viewWindow[1], game::defaultViewWindow[1]);
    EXPECT_FLOAT_EQ(cameraRecord.viewOffset[0], 0.1f);
    EXPECT_TRUE(cameraRecord.pedVisible);
    // The character is hidden in the game's own flags while the record remembers that it was
    // visible, which is what lets the write-back show it again.
    EXPECT_EQ(readHost<std::uint32_t>(game_.player() + pedRenderFlags) & pedVisibleBit, 0u);

    // Half of the 60 degree view: tan(30 degrees) is about 0.577. This is the horizontal extent,
    // and the vertical one is scaled by the proportions of the game's own window, so the picture
    // is not stretched.
    const float t = std::tan(60.0f * 3.14159265f / 360.0f);
    // Order matters here, since the calls are compared index by index. The first entries set the
    // lens on the rendering camera's record; the last two work on the camera object.
    const std::vector<std::pair<HostAddress, std::vector<double>>> expected = {
        {setFieldOfView.address, {60.0}},
        {setCameraViewWindow.address,
         {static_cast<double>(camera), t, t * game::defaultViewWindow[1] / game::defaultViewWindow[0]}},
        {setCameraViewOffset.address, {static_cast<double>(camera), 0.0, 0.0}},
        {setCameraNearPlane.address, {static_cast<double>(camera), static_cast<double>(0.07f)}},
        {copyCameraMatrix.address, {static_cast<double>(cameraObject), 1.0}},
        {updateCameraDerived.address, {static_cast<double>(cameraObject), 0.0, 0.0}},
    };
    const auto& calls = game::gameCalls();
    std::vector<game::GameCall> cameraCalls;
    // Bone reads only serve to find the eye, so they are left out and the remaining list holds the
    // camera calls.
    for (const auto& call : calls)
        if (call.routine != pedBonePosition.address) cameraCalls.push_back(call);
    // An ASSERT, because the loop below indexes both lists by the same counter and would run past
    // the end of a shorter one. The argument count is handled the same way.
    ASSERT_EQ(cameraCalls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cameraCalls[i].routine, expected[i].first) << cameraCalls[i].name;
        ASSERT_EQ(cameraCalls[i].arguments.size(), expected[i].second.size()) << cameraCalls[i].name;
        for (std::size_t a = 0; a < expected[i].second.size(); ++a)
            EXPECT_NEAR(cameraCalls[i].arguments[a], expected[i].second[a], 1e-6) << cameraCalls[i].name << " " << a;
    }

    // A second write in the frame keeps the game's values, not the first person's.
    ASSERT_TRUE(writeFirstPersonCamera(nowMs(), game_.player(), 60.0f));
    // If the second write recorded again, it would save 60 degrees and a hidden character as the
    // game's own values, and the write-back would leave both in place.
    EXPECT_FLOAT_EQ(cameraRecord.fieldOfView, game::defaultFieldOfView);
    EXPECT_TRUE(cameraRecord.pedVisible);
    // With the view offset already centred it is not set again.
    game::clearGameLog();
    // Emptied so that the third write records anew. It then finds the offset at 0, 0, where the
    // first write left it.
    cameraRecord = CameraRecord{};
    ASSERT_TRUE(writeFirstPersonCamera(nowMs(), game_.player(), 60.0f));
    EXPECT_EQ(game::callCount(setCameraViewOffset.address), 0u);
}

// The camera's record and the frame driver's write-back together: after a write and a scope kick,
// restoreHostCamera() leaves every game value as it was.
TEST_F(FirstPersonCamera, TheWriteBackGivesTheGameItsCameraExactlyAsItWas) {
    const HostAddress camera = game::renderingCameraRecord();
    writeHost<float>(camera + rwCameraViewOffset, 0.125f);
    // The two vectors are perpendicular (their dot product is 0.2 - 0.2 = 0) but not along the
    // axes, so values that were recomputed instead of saved would likely show rounding in the
    // exact comparisons below.
    game::setCameraMatrix(normalized(Vec3{0.3f, 1.0f, -0.2f}), normalized(Vec3{0.0f, 0.2f, 1.0f}),
                          game::position(game_.player()) + Vec3{0.5f, -2.0f, 0.9f});
    struct Values {
        Vec3 front, up, position, copy;
        float fov, windowX, windowY, offsetX, nearPlane;
        std::uint32_t renderFlags;
    };
    // Reads the live game memory at each call, so the same lambda serves before, during and after
    // the write.
    const auto values = [&] {
        return Values{game::cameraFrontVector(), game::cameraUpVector(), game::cameraPositionVector(),
                      readHost<Vec3>(cameraPositionCopy), readHost<float>(fieldOfView),
                      readHost<float>(camera + rwCameraViewWindow), readHost<float>(camera + rwCameraViewWindow + 4),
                      readHost<float>(camera + rwCameraViewOffset), readHost<float>(camera + rwCameraNearPlane),
                      readHost<std::uint32_t>(game_.player() + pedRenderFlags)};
    };
    const Values before = values();
    // Progress equal to duration means fully zoomed, without which updateScopeKick() drops the
    // kick.
    cameraState.zoomDurationMs = cameraState.zoomProgressMs = psg1ZoomDurationMs;
    ASSERT_TRUE(writeFirstPersonCamera(nowMs(), game_.player(), 12.0f));
    // At 30 ms the kick is just past its peak, so the tilt is clearly not zero.
    startScopeKick(nowMs() - 30);
    updateScopeKick(nowMs(), psg1Index, false);
    ASSERT_TRUE(cameraRecord.frontUpSaved);
    // Makes sure the write and the kick really changed the camera; otherwise the comparisons after
    // the write-back would pass without proving anything.
    EXPECT_NE(values().position.z, before.position.z);
    EXPECT_NE(values().front.z, before.front.z);

    restoreHostCamera();
    const Values after = values();
    EXPECT_FALSE(cameraRecord.present);
    // Exact equality on purpose: the write-back must return the saved floats, not something close
    // to them.
    for (const auto& [got, want] : {std::pair{after.front, before.front}, std::pair{after.up, before.up},
                                    std::pair{after.position, before.position}, std::pair{after.copy, before.copy}}) {
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
    }
    EXPECT_EQ(after.fov, before.fov);
    EXPECT_EQ(after.windowX, before.windowX);
    EXPECT_EQ(after.windowY, before.windowY);
    EXPECT_EQ(after.offsetX, before.offsetX);
    EXPECT_EQ(after.nearPlane, before.nearPlane);
    EXPECT_EQ(after.renderFlags, before.renderFlags);
}

// Each case spoils one thing the write depends on: a vector that is not finite or has no length, a
// distance or near plane out of range, or a record that is gone. All must be noticed before the
// first write to the game.
TEST_F(FirstPersonCamera, UnusableCameraDataEndsFirstPersonWithoutWritingOrFaulting) {
    struct Case {
        const char* what;
        // Applied to a newly built game before the write is tried.
        std::function<void(test::GameScenario&)> change;
    } const cases[] = {
        {"non-finite front", [](auto&) { writeHost<float>(cameraFront, std::nanf("")); }},
        {"zero front", [](auto&) { game::setCameraMatrix({0, 0, 0}, {0, 0, 1}, {0, -3, 1.8f}); }},
        {"infinite camera position", [](auto&) { writeHost<float>(cameraPosition, INFINITY); }},
        {"camera 21 units away", [](auto&) { game::setCameraMatrix({0, 1, 0}, {0, 0, 1}, {0, -21, 1.0f}); }},
        {"no rendering camera", [](auto&) { game::removeRenderingCamera(); }},
        {"a freed rendering camera",
         [](auto&) {
             const HostAddress camera = game::renderingCameraRecord();
             game::freeRecord(camera, 0x100);
         }},
        {"camera without a frame", [](auto&) { writeHost<HostAddress>(game::renderingCameraRecord() + rwCameraFrame, 0); }},
        {"near plane 0", [](auto&) { writeHost<float>(game::renderingCameraRecord() + rwCameraNearPlane, 0.0f); }},
        {"near plane 60", [](auto&) { writeHost<float>(game::renderingCameraRecord() + rwCameraNearPlane, 60.0f); }},
        {"near plane NaN",
         [](auto&) { writeHost<float>(game::renderingCameraRecord() + rwCameraNearPlane, std::nanf("")); }},
        {"zero slope", [](auto&) { writeHost<float>(game::renderingCameraRecord() + rwCameraViewWindow + 4, 0.0f); }},
        {"character matrix freed",
         [](auto& g) { writeHost<HostAddress>(g.player() + pedMatrix, 0x7FFE0000); }},
    };
    for (const Case& c : cases) {
        // A game of its own for each case, so the damage of one does not carry over into the next.
        test::GameScenario fresh;
        game::setCameraFollowsPlayer(false);
        c.change(fresh);
        // The change itself writes to game memory, so the log is cleared after it and only writes
        // made by the camera code can fail the check.
        game::clearGameLog();
        resetFirstPersonCamera();
        EXPECT_FALSE(writeFirstPersonCamera(nowMs(), fresh.player(), 74.0f)) << c.what;
        // A record left present after a refused write would make restoreHostCamera() put back
        // values that were never taken from the game.
        EXPECT_FALSE(cameraRecord.present) << c.what;
        EXPECT_TRUE(game::gameWrites().empty()) << c.what;
    }
    // A camera just inside 20 units is still used.
    test::GameScenario nearby;
    game::setCameraFollowsPlayer(false);
    // Placed relative to the player, so the distance is 19.9 whatever the player's position is.
    game::setCameraMatrix({0, 1, 0}, {0, 0, 1}, game::position(nearby.player()) + Vec3{0, -19.9f, 0});
    EXPECT_TRUE(writeFirstPersonCamera(nowMs(), nearby.player(), 74.0f));
}

TEST_F(FirstPersonCamera, TheWalkBobFollowsTheMovementAndStopsExactlyAtRest) {
    // Sets the time of the previous update, so the first moving frame has a normal length.
    ASSERT_TRUE(cameraFrame());
    // Set once for the whole loop, as nothing in cameraFrame() clears it. In the full loop of the
    // last test it is cleared on every frame.
    frameMovement = Vec3{0.0f, 0.098f, 0.0f};  // full walking speed
    float previousPhase = cameraState.walkPhase;
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(cameraFrame());
        EXPECT_GT(cameraState.walkPhase, previousPhase == 0 ? -1.0f : 0.0f);
        previousPhase = cameraState.walkPhase;
    }
    EXPECT_GT(cameraState.walkAmplitude, 0.99f);
    // Sideways shift, roll and yaw swing once per cycle with the sine; forward shift, height and
    // pitch move twice per cycle with the cosine of the doubled phase. At full amplitude and a
    // phase of pi/2, s = 1 and k = -1, so the eye is 0.24 to the side and 0.018 lower.
    const float s = std::sin(cameraState.walkPhase) * cameraState.walkAmplitude;
    const float k = std::cos(2.0f * cameraState.walkPhase) * cameraState.walkAmplitude;
    EXPECT_FLOAT_EQ(cameraState.walk.walkOffset.x, 0.24f * s);
    EXPECT_FLOAT_EQ(cameraState.walk.walkOffset.y, 0.037f * k);
    EXPECT_FLOAT_EQ(cameraState.walk.walkOffset.z, 0.018f * k);
    EXPECT_FLOAT_EQ(cameraState.walk.rollDegrees, 1.25f * s);
    EXPECT_FLOAT_EQ(cameraState.walk.pitchDegrees, 0.26f * k);
    EXPECT_FLOAT_EQ(cameraState.walk.yawDegrees, 0.9f * s);

    // Standing still: the phase holds while the amplitude fades, then both are exactly 0.
    frameMovement = Vec3{};
    // Kept from the last moving frame, to show that stopping freezes the phase. A phase that ran
    // on, or jumped to 0 at once, would make the view jerk while the bob still has weight.
    const float phase = cameraState.walkPhase;
    ASSERT_TRUE(cameraFrame());
    EXPECT_FLOAT_EQ(cameraState.walkPhase, phase);
    EXPECT_LT(cameraState.walkAmplitude, 1.0f);
    for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(cameraFrame());
    // EXPECT_EQ asks for a true zero, so a fade that only comes near it would fail.
    EXPECT_EQ(cameraState.walkAmplitude, 0.0f);
    EXPECT_EQ(cameraState.walkPhase, 0.0f);
    EXPECT_EQ(cameraState.walk.walkOffset.x, 0.0f);
    EXPECT_EQ(cameraState.walk.rollDegrees, 0.0f);
}

// First the curve by itself, then its effect on the camera, then the conditions that cancel it.
TEST_F(FirstPersonCamera, ThePsg1ScopeKickRisesWithin24MsAndIsGoneAt210) {
    // The kick starts at 0.35 of its 0.55 degree peak, so 0.1925 at once, and reaches the peak at
    // 24 ms. It then falls over 186 ms along the smooth curve u x u x (3 - 2u): 117 ms is u =
    // 93/186 = 0.5 and gives half the peak, and 209 ms is u = 185/186, just above zero.
    struct Point {
        std::uint64_t ms;
        float degrees;
    } const points[] = {
        {0, 0.55f * 0.35f}, {12, 0.55f * (0.35f + 0.65f * 0.5f)}, {24, 0.55f}, {117, 0.55f * 0.5f},
        {209, 0.55f * (1.0f - (3.0f - 2.0f * (185.0f / 186.0f)) * (185.0f / 186.0f) * (185.0f / 186.0f))},
        {210, 0.0f}, {5000, 0.0f},
    };
    for (const Point& p : points) EXPECT_NEAR(scopeKickDegrees(p.ms), p.degrees, 1e-6f) << p.ms;

    // Fully zoomed PSG1: the camera tilts up once per frame about its right axis.
    cameraState.zoomDurationMs = cameraState.zoomProgressMs = psg1ZoomDurationMs;
    ASSERT_TRUE(cameraFrame());
    const Vec3 front = game::cameraFrontVector();
    // 24 ms ago is the peak, so the expected angle is the full 0.55 degrees.
    startScopeKick(nowMs() - 24);
    game::clearGameLog();
    // Called twice at the same time on purpose. A second tilt in the frame would double the angle
    // to 1.1 degrees and copy the matrix again.
    updateScopeKick(nowMs(), psg1Index, false);
    updateScopeKick(nowMs(), psg1Index, false);
    const float angle = 0.55f * 3.14159265f / 180.0f;
    // Turning about the right axis takes front (0, 1, 0) to (0, cos, sin) and up (0, 0, 1) to (0,
    // -sin, cos), so up leans back as front rises.
    EXPECT_NEAR(game::cameraFrontVector().y, front.y * std::cos(angle), 1e-6f);
    EXPECT_NEAR(game::cameraFrontVector().z, std::sin(angle), 1e-6f);
    EXPECT_NEAR(game::cameraUpVector().y, -std::sin(angle), 1e-6f);
    EXPECT_TRUE(cameraRecord.frontUpSaved);
    // The record holds the front from before the tilt, which is the one the write-back needs.
    EXPECT_FLOAT_EQ(cameraRecord.front.y, 1.0f);
    EXPECT_EQ(game::callCount(copyCameraMatrix.address), 1u);

    // Not zoomed, another weapon or the holster: the kick is dropped.
    for (const auto& [weapon, holster, progress] : {std::tuple{psg1Index, true, psg1ZoomDurationMs},
                                                     std::tuple{aw50Index, false, psg1ZoomDurationMs},
                                                     std::tuple{psg1Index, false, 100}}) {
        // Started again for each case, because the previous one has just dropped it. Each case
        // breaks a single condition and keeps the other two.
        startScopeKick(nowMs());
        cameraState.zoomProgressMs = progress;
        updateScopeKick(nowMs(), weapon, holster);
        EXPECT_FALSE(cameraState.scopeKickActive);
    }
}

// Through the per-frame weapon update on the simulated game: a press of the PSG1's zoom control
// raises the scope in 459 ms, the view then switches to the scope's field of view, and a shot at
// full zoom tilts the camera in the same frame.
TEST_F(FirstPersonCamera, ThePsg1ScopeThroughTheWeaponUpdate) {
    const HostAddress slot = game_.equip(gameWeaponTypes[psg1Index], 20);
    // Sets by hand the state of an active PSG1. The loaded count comes before syncAmmoToGame(), so
    // that the game is given the 5 rounds.
    activePed = game_.player();
    activeWeaponSlot = slot;
    activeWeaponIndex = psg1Index;
    firstPersonEnabled = firstPersonActive = true;
    weaponState = FirstPersonState{};
    weaponState.weaponIndex = psg1Index;
    weaponState.loaded = 5;
    syncAmmoToGame();
    // The order of a frame: the input and camera changed in the previous frame are given back
    // before the game runs, and the weapon update comes last, so the game never works with the
    // first-person view and its own camera update is done before the view is written.
    game_.mainLoop([] {
        restoreGameInput();
        restoreHostCamera();
        clearFrameInput();
        frameMovement = Vec3{};
        game::gameFrame();
        updateWeapon();
    });

    // A frame with the control up, so that the next one sees a new press.
    game_.step();
    game_.holdTarget(true);
    game_.step();
    // One held frame is enough: the zoom is a toggle and keeps rising after the release.
    game_.holdTarget(false);
    game_.step(27);
    // The press frame and the 27 after it give 28 x 16 = 448 ms, still short of 459. The next
    // frame would make 464 and stops at 459, where the view switches.
    EXPECT_EQ(cameraState.zoomProgressMs, 16 * 28);
    EXPECT_EQ(readHost<float>(fieldOfView), 74.0f);
    game_.step();
    EXPECT_EQ(cameraState.zoomProgressMs, psg1ZoomDurationMs);
    EXPECT_EQ(readHost<float>(fieldOfView), 12.0f);
    // Still level, so the tilt checked below can only come from the shot.
    EXPECT_FLOAT_EQ(game::cameraFrontVector().z, 0.0f);

    game_.holdFire(true);
    game_.step();
    EXPECT_EQ(weaponState.loaded, 4);
    EXPECT_TRUE(cameraState.scopeKickActive);
    EXPECT_TRUE(cameraRecord.frontUpSaved);
    // The shot and the camera update share a frame, so the kick has an age of 0 and stands at 0.35
    // of its peak, 0.1925 degrees.
    EXPECT_NEAR(game::cameraFrontVector().z, std::sin(0.55f * 0.35f * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_EQ(readHost<float>(fieldOfView), 12.0f);
}

}  // namespace
}  // namespace trevik
