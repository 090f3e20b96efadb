// The grenade and the knife on the simulated game: their clips follow the player's input, the
// game throws its own grenade and the plug-in re-aims it, and the knife's visual swings alternate.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_interface.h"
#include "platform/linux/sim_routines.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_world.h"
#include "support/game_folder.h"
#include "weapons/firing_scenario.h"
#include "weapons/grenade_knife.h"

namespace trevik {
namespace {

using test::FiringScenario;
using Clips = std::vector<const ActionClip*>;
using Times = std::vector<std::uint64_t>;

// Reads the log as raw bytes, so that a test can look for a message together with its exact "\r\n"
// ending. If there is no log file the result is an empty string, and a search in it fails like
// that for a missing message.
std::string logText(const test::GameFolder& folder) {
    std::ifstream file(folder.assetFolder() / "Velmar.log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The camera looks along `front` from above the player.
void lookAlong(Vec3 front) {
    game::setCameraFollowsPlayer(false);
    // The up vector must not be parallel to the view direction, or the two would span no sideways
    // axis. {0, 0, 1} therefore gets +y as up, while {0, 1, -0.2} keeps +z. The 0.9 limit is
    // compared with `front` before it is normalized, so callers pass vectors of roughly unit
    // length.
    const Vec3 up = std::fabs(front.z) > 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
    game::setCameraMatrix(normalized(front), up, {0.0f, 0.0f, 1.7f});
}

// The button is down for one frame only, yet the pull clip plays to its end before the throw
// begins: the release is remembered and acted on when "pullpin" is over. The test then follows the
// same grenade through its release, the log, the ammunition count and the draw of the next one.
TEST(Grenade, ATapPullsThePinPlaysThePullAndThrowsAtItsEnd) {
    FiringScenario session(grenadeIndex, 3);
    const test::GameFolder folder;
    folder.createAssetFolder();
    lookAlong({0.0f, 1.0f, -0.2f});
    session.hold(true, 1);
    EXPECT_TRUE(grenadeState.pinPulled);
    session.hold(false, 60);  // 960 ms: "pullpin" (959 ms) has ended, the throw starts in that frame
    EXPECT_EQ(session.clipsStarted, (Clips{&fragPrepareClip, &fragThrowClip}));
    EXPECT_FALSE(grenadeState.pinPulled);
    // The throw clip has started but its release moment has not come, so the game must not have
    // been asked for a grenade yet.
    EXPECT_TRUE(game::createdObjects().empty());
    // Three frames are 48 ms, the first multiple of 16 beyond 42; after two frames, at 32 ms,
    // there would be no object to look at.
    session.hold(false, 3);  // the throw's release moment at 42 ms
    ASSERT_EQ(game::createdObjects().size(), 1u);
    // The game's grenade now flies along the line of sight at the speed the game gave it.
    const Vec3 velocity = game::objectVelocity(game::createdObjects()[0]);
    const Vec3 aim = normalized({0.0f, 1.0f, -0.2f});
    // Both vectors have unit length, so their dot product is 1 only when they point the same way.
    // This compares the direction alone and says nothing about the speed.
    EXPECT_NEAR(dot(normalized(velocity), aim), 1.0f, 1e-4f);
    // The log line shows that the direction comes from the plug-in's own turn of the grenade and
    // not from a throw that happened to point along the aim.
    EXPECT_NE(logText(folder).find("First-person grenade game motion aligned.\r\n"), std::string::npos);
    EXPECT_EQ(session.game.total(), 2);
    session.hold(false, 30);  // the throw clip ends and the next grenade comes up
    EXPECT_EQ(session.clipsStarted, (Clips{&fragPrepareClip, &fragThrowClip, &fragDrawClip}));
    EXPECT_EQ(weaponState.loaded, 1);
    // Counted over the whole sequence, so a sound repeated by a later frame or by the next
    // grenade's draw would show here.
    EXPECT_EQ(session.timesOf("flashgrenade_spoon.wav").size(), 1u);
}

// 188 frames of 16 ms are 3008 ms, far beyond the 959 ms of the pull clip. In that time the clip
// runs out and the weapon state turns idle, but `pinPulled` stays set and holds back both a second
// pull and the throw.
TEST(Grenade, AHeldPinWaitsForTheRelease) {
    FiringScenario session(grenadeIndex, 2);
    session.hold(true, 188);  // three seconds
    EXPECT_EQ(session.clipsStarted, Clips{&fragPrepareClip});
    EXPECT_TRUE(weaponState.idle());
    EXPECT_TRUE(grenadeState.pinPulled);  // the "pullpin" pose holds
    // One frame is enough here because the pull clip is long over; after a tap the throw has to
    // wait for that clip.
    session.hold(false, 1);
    EXPECT_EQ(weaponState.clip, &fragThrowClip);  // in the frame of the release
}

TEST(Grenade, NoGrenadeNoPin) {
    FiringScenario session(grenadeIndex, 1);
    // The scenario starts with one grenade, so both counts are emptied: the loaded one in the
    // plug-in's state and the total in the game's weapon slot.
    weaponState.loaded = 0;
    writeHost<std::int32_t>(session.slot + slotTotalAmmo, 0);
    session.hold(true, 5);
    session.hold(false, 5);
    EXPECT_TRUE(session.clipsStarted.empty());
    EXPECT_FALSE(grenadeState.pinPulled);
}

// The plug-in finds the thrown grenade by comparing the objects around the throw before and after
// the game's fire routine. With two new objects it cannot tell which is the grenade, and it must
// then leave both alone instead of turning the wrong one.
TEST(Grenade, DoubtAboutTheNewObjectLeavesTheGamesMotion) {
    FiringScenario session(grenadeIndex, 3);
    const test::GameFolder folder;
    folder.createAssetFolder();
    lookAlong({0.0f, 1.0f, 0.0f});
    // Another explosive appears in the same frame as the grenade.
    using Fire = bool(HostAddress, HostAddress, const Vec3*, const Vec3*, HostAddress, const Vec3*, const Vec3*);
    // Fetched before the wrapper is registered at the same address, because the wrapper has to
    // call the routine it replaces.
    const std::function<Fire> gameFire = sim::routineAt<Fire>(weaponFire.address);
    sim::registerRoutine<Fire>(weaponFire.address, [gameFire](HostAddress slot, HostAddress shooter, const Vec3* origin,
                                                              const Vec3* muzzle, HostAddress entity,
                                                              const Vec3* target, const Vec3* driveBy) {
        // The game's routine runs first, so the grenade is object 0 and the extra one is object 1;
        // the velocity check below relies on that order.
        const bool fired = gameFire(slot, shooter, origin, muzzle, entity, target, driveBy);
        game::addMovingObject(*origin + Vec3{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return fired;
    });
    session.hold(true, 1);
    // 60 frames finish the pull clip and 3 more pass the release moment, as in the tap test.
    session.hold(false, 63);
    ASSERT_EQ(game::createdObjects().size(), 2u);  // the grenade, then the other object
    const Vec3 velocity = game::objectVelocity(game::createdObjects()[0]);
    EXPECT_GT(velocity.z, 0.0f);  // thrown upwards by the game, not turned onto the level aim
    EXPECT_NE(logText(folder).find("Grenade scene object could not be uniquely identified; native motion retained.\r\n"),
              std::string::npos);
}

// The aim has no horizontal part, so a division by its horizontal length would give NaN. The near
// checks on x and y would fail on NaN as well as on a sideways drift.
TEST(Grenade, ThrownStraightUpKeepsTheGamesSpeed) {
    FiringScenario session(grenadeIndex, 3);
    lookAlong({0.0f, 0.0f, 1.0f});
    session.hold(true, 1);
    session.hold(false, 63);
    ASSERT_EQ(game::createdObjects().size(), 1u);
    const Vec3 velocity = game::objectVelocity(game::createdObjects()[0]);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(velocity.y, 0.0f, 1e-5f);
    EXPECT_GT(velocity.z, 0.0f);
}

// The function returns the one address that is in `after` but not in `before`, and 0 when there is
// none or more than one.
TEST(Grenade, SingleNewGameObject) {
    constexpr HostAddress a = 0x1000, b = 0x2000, c = 0x3000, d = 0x4000;
    struct Case {
        std::vector<HostAddress> before, after;
        HostAddress expected;
    };
    // In order: a new object listed twice still counts as one; two different new objects are
    // ambiguous even though an old one vanished; nothing new gives 0; null entries are skipped; an
    // empty second list gives 0.
    const Case cases[] = {
        {{a, b}, {a, b, c, c}, c},
        {{a, b}, {a, c, d}, 0},
        {{a, b}, {a, b}, 0},
        {{}, {0, c, 0}, c},
        {{a}, {}, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(singleNewGameObject(k.before, k.after), k.expected);
}

TEST(Grenade, TheObjectSearchNeedsItsRoutineAndAFiniteCentre) {
    FiringScenario session(grenadeIndex, 1);
    game::addMovingObject({0.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    const GameObjectSnapshot near = gameObjectsAround({0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(near.valid);
    EXPECT_EQ(near.objectCount, 1);
    EXPECT_FALSE(gameObjectsAround({NAN, 0.0f, 0.0f}).valid);
    // With the object added above this makes 65 around the same centre. A list that may be cut
    // short cannot prove that an object is new, so the whole snapshot is refused.
    for (int i = 0; i < 64; ++i) game::addMovingObject({0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(gameObjectsAround({0.0f, 0.0f, 1.0f}).valid);  // 64 or more: some may be missing
}

// ---------------------------------------------------------------------------------------------
// Knife.

struct Press {
    int frame;  // 16 ms frames from the start
    bool primary;
    bool secondary;
};

// Presses of one frame each; returns the swings started and the knife sounds with their times.
struct KnifeRun {
    Clips swings;
    std::vector<std::pair<std::uint64_t, std::string>> sounds;
};

// Feeds the presses to the session frame by frame and watches the knife state after each step.
// Frame numbers start at 0 on each call, while the session's clock runs on, so a test can stop
// halfway, check the state and continue with a second call.
KnifeRun runKnife(FiringScenario& session, const std::vector<Press>& presses, int frames) {
    KnifeRun run;
    // Starts empty on each call, so a swing still running from an earlier call is listed again in
    // the first frame.
    const ActionClip* last = nullptr;
    std::uint64_t lastStart = 0;
    for (int frame = 0; frame < frames; ++frame) {
        bool primary = false, secondary = false;
        // A frame without an entry releases both buttons. Entries for consecutive frames therefore
        // act as one long hold, and of two entries for the same frame the later one counts.
        for (const Press& press : presses)
            if (press.frame == frame) {
                primary = press.primary;
                secondary = press.secondary;
            }
        session.game.mouse(primary, secondary);
        session.game.step(1);
        // A swing is recognized by its clip and its start time together, so the same clip started
        // twice in a row counts as two swings. A null clip means that no swing is running.
        if (knifeState.knifeSwingClip != nullptr &&
            (knifeState.knifeSwingClip != last || knifeState.knifeSwingStartMs != lastStart))
            run.swings.push_back(knifeState.knifeSwingClip);
        last = knifeState.knifeSwingClip;
        lastStart = knifeState.knifeSwingStartMs;
    }
    // The sounds are those of the whole session so far, not just of this call.
    for (const test::PlayedSound& sound : session.sounds) run.sounds.emplace_back(sound.atMs, sound.name);
    return run;
}

TEST(Knife, SwingsFollowThePresses) {
    using Sounds = std::vector<std::pair<std::uint64_t, std::string>>;
    struct Case {
        const char* what;
        std::vector<Press> presses;
        int frames;
        Clips swings;
        Sounds sounds;
    };
    // Frame n falls at n * 16 ms and a primary swing sounds 256 ms after its start. The click in
    // frame 63 comes at 1008 ms and is heard at 1264. In the second case the click at 160 ms waits
    // until the first swing ends at 512 ms, so its sound comes at 768 and not at 416.
    const Case cases[] = {
        {"four clicks a second apart alternate the two primary swings",
         {{0, true, false}, {63, true, false}, {125, true, false}, {188, true, false}},
         240,
         {&knifeVisualClip, &knifeAlternateVisualClip, &knifeVisualClip, &knifeAlternateVisualClip},
         {{256, "KnifeSwipe01.wav"}, {1264, "KnifeSwipe02.wav"}, {2256, "KnifeSwipe01.wav"},
          {3264, "KnifeSwipe02.wav"}}},
        {"a second click within 200 ms starts the next swing when the first ends",
         {{0, true, false}, {10, true, false}},
         80,
         {&knifeVisualClip, &knifeAlternateVisualClip},
         {{256, "KnifeSwipe01.wav"}, {768, "KnifeSwipe02.wav"}}},
        {"both buttons at once give a secondary swing", {{0, true, true}}, 40, {&knifeSecondaryVisualClip},
         {{176, "KnifeSwipe02.wav"}}},
        {"the right button alone too", {{0, false, true}}, 40, {&knifeSecondaryVisualClip}, {{176, "KnifeSwipe02.wav"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FiringScenario session(knifeIndex, 1);
        const KnifeRun run = runKnife(session, c.presses, c.frames);
        EXPECT_EQ(run.swings, c.swings);
        EXPECT_EQ(run.sounds, c.sounds);
    }
}

TEST(Knife, AChainedSwingStartsExactlyAtTheEndAndBlendsFromTheEndPose) {
    FiringScenario session(knifeIndex, 1);
    // The three transforms stand for the pose on screen when the swings change; the size of
    // `knifeFromPose` is compared with this count at the end.
    pose.assign(3, Transform{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    runKnife(session, {{0, true, false}, {10, true, false}}, 32);  // up to 496 ms: the first still runs
    EXPECT_EQ(knifeState.knifeSwingClip, &knifeVisualClip);
    EXPECT_TRUE(knifeState.knifeSwingPending);
    EXPECT_TRUE(knifeFromPose.empty());  // a fresh "primary" starts from the idle pose
    runKnife(session, {}, 1);  // 512 ms: the first has ended, the second starts in the same step
    EXPECT_EQ(knifeState.knifeSwingClip, &knifeAlternateVisualClip);
    // The start is the time of the current step and the position is 0, so the chained swing loses
    // none of its opening to the frame that ended the first.
    EXPECT_EQ(knifeState.knifeSwingStartMs, nowMs());
    EXPECT_EQ(knifeState.knifeSwingPositionMs, 0);
    EXPECT_EQ(knifeFromPose.size(), 3u);
    // `pose` is shared by all tests in the program, so it must not keep these transforms.
    pose.clear();
}

TEST(Knife, AButtonHeldThroughTheDrawGivesNoSwingUntilPressedAgain) {
    FiringScenario session(knifeIndex, 1);
    weaponState.startClip(knifeDrawClip, nowMs(), 1.0);
    std::vector<Press> held;
    // Frames 0 to 59 form one unbroken hold, frame 60 is the release, and frame 61 is a new press
    // in the last frame of the run.
    for (int frame = 0; frame < 60; ++frame) held.push_back({frame, true, false});
    held.push_back({61, true, false});
    const KnifeRun run = runKnife(session, held, 62);
    EXPECT_EQ(run.swings, Clips{&knifeVisualClip});  // only the press after the release
    EXPECT_EQ(knifeState.knifeSwingStartMs, knifeInputMs);
}

TEST(GrenadeAndKnife, ASlotThatNoLongerHoldsTheWeaponResetsTheStep) {
    {
        SCOPED_TRACE("grenade");
        FiringScenario session(grenadeIndex, 3);
        session.hold(true, 1);
        ASSERT_TRUE(grenadeState.pinPulled);
        // Set by hand so that the reset has a pending release to clear; left in place, it could
        // cause a throw from the changed slot.
        grenadeReleased = true;
        writeHost<std::int32_t>(session.slot + slotWeaponType, gameWeaponTypes[m9Index]);
        // Called directly instead of through a game step, so the reset can be put down to this
        // function alone.
        updateGrenade(nowMs());
        EXPECT_FALSE(grenadeState.pinPulled);
        EXPECT_FALSE(grenadeState.fireWasHeld);
        EXPECT_FALSE(grenadeReleased);
        EXPECT_TRUE(game::createdObjects().empty());  // nothing thrown from a slot that changed
    }
    {
        SCOPED_TRACE("knife: everything but which primary swing comes next");
        FiringScenario session(knifeIndex, 1);
        runKnife(session, {{0, true, false}}, 5);
        ASSERT_EQ(knifeState.knifeSwingClip, &knifeVisualClip);
        // The flag flips when a primary swing starts, not when it ends: after 5 frames the first
        // swing is still running and the next is already chosen.
        ASSERT_TRUE(knifeState.knifeAlternate);
        writeHost<std::int32_t>(session.slot + slotWeaponType, gameWeaponTypes[m9Index]);
        updateKnife(nowMs());
        EXPECT_EQ(knifeState.knifeSwingClip, nullptr);
        EXPECT_FALSE(knifeState.primaryLatched);
        EXPECT_TRUE(knifeState.knifeAlternate);
        resetKnifeState();  // the end of the activation forgets that too
        EXPECT_FALSE(knifeState.knifeAlternate);
    }
}

TEST(Knife, TheGamesAttackAnimationsAreWatchedThroughGuardedReads) {
    FiringScenario session(knifeIndex, 1);
    const HostAddress ped = session.game.player();
    EXPECT_FALSE(gameKnifeAttackRunning(ped));
    game::startAnimation(ped, "knife_2");
    EXPECT_TRUE(gameKnifeAttackRunning(ped));
    game::startAnimation(ped, "fight_1");
    EXPECT_FALSE(gameKnifeAttackRunning(0));
    EXPECT_FALSE(gameKnifeAttackRunning(0x7000000));  // a character record that is gone
    // Holding the primary button while the game's attack runs marks it as seen.
    session.game.mouse(true, false);
    session.game.step(1);
    EXPECT_TRUE(knifeState.swingStarted);
    EXPECT_TRUE(knifeState.gameAttackSeen);
    // Both marks last only as long as the press: letting go clears them, so the next press begins
    // without memory of this attack.
    session.game.mouse(false, false);
    session.game.step(1);
    EXPECT_FALSE(knifeState.swingStarted);
    EXPECT_FALSE(knifeState.gameAttackSeen);
}

}  // namespace
}  // namespace trevik
