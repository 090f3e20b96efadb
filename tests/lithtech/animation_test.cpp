/*
 * Builds small models in memory, loads them through the real loader and checks the poses sampled
 * from them. Most tests share a five-bone chain with a second root, so a wrong parent, a skipped
 * bone or a turn applied to the wrong branch shows up as a wrong position. Sampling picks two keys
 * and interpolates, then composes each bone with its parent, with the selector's extra turn added
 * on the way. The later tests cover what surrounds that path: normalising keys on loading, looking
 * up animations by name, and blending two finished poses in place.
 */
#include "lithtech/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "lithtech/model.h"
#include "lithtech_fixtures.h"
#include "support/abc_writer.h"

namespace trevik {
namespace {

using namespace test;

// The tolerance is absolute and applies to each component, and a NaN in any of them fails.
void expectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Poses are filled with NaN before sampling. A bone that pose() does not write keeps its NaN and
// fails the comparison, where zeros could pass for a correct result.
std::vector<Transform> junk(std::size_t count) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return std::vector<Transform>(count, Transform{{nan, nan, nan}, {nan, nan, nan, nan}});
}

// arms -> ak47_b -> j_safety -> lever_tip, and a second root "sling".
enum ChainNode : std::uint32_t { chainArms, chainWeapon, chainSafety, chainLever, chainSling, chainCount };

// The model is written to an image and read back by the loader, so these tests cover the file path
// as well. The number beside each name is the parent's index in the list, and -1 marks a root.
LithTechModel chainModel(std::vector<AbcAnimation> animations) {
    AbcModel description;
    description.nodes = skeleton({{"arms", -1}, {"ak47_b", 0}, {"j_safety", 1}, {"lever_tip", 2}, {"sling", -1}});
    description.pieces = {boxPiece("gun", chainWeapon)};
    description.animations = std::move(animations);
    LithTechModel model;
    model.loadFromMemory(abcImage(description));
    return model;
}

// Keys at the given times where only the weapon bone moves along x, to the given positions.
AbcAnimation weaponSlide(std::string name, std::vector<std::uint32_t> times, std::vector<float> xs) {
    AbcAnimation animation{.name = std::move(name), .keyTimes = std::move(times)};
    // Frames are stored key by key, with one transform for each bone in node order. There must be
    // as many positions as key times.
    for (const float x : xs)
        for (std::uint32_t n = 0; n < chainCount; ++n)
            animation.frames.push_back({{n == chainWeapon ? x : 0.0f, 0, 0}, identity});
    return animation;
}

// Times before the first key or after the last take that key's pose. Between keys the position is
// linear: at 150 the slide is halfway from 10 to 30, so x is 20.
TEST(Animation, SamplingClampsAndInterpolatesBetweenKeys) {
    const LithTechModel model =
        chainModel({weaponSlide("slide", {0, 100, 200}, {0, 10, 30}), weaponSlide("repeat", {0, 0, 100}, {0, 5, 10}),
                    weaponSlide("still", {40}, {7})});
    struct Case {
        const char* animation;
        float time;
        float x;
    } const cases[] = {
        {"slide", 50, 5},
        {"slide", 100, 10},
        {"slide", 150, 20},
        {"slide", 250, 30},
        {"slide", -10, 0},
        {"slide", 200, 30},
        {"slide", 99.5f, 9.95f},
        // Equal key times: time 0 lies between keys 1 and 2 with alpha 0, so it is key 1.
        {"repeat", 0, 5},
        {"repeat", 50, 7.5f},
        {"repeat", -1, 0},
        {"still", 0, 7},
        {"still", 1e6f, 7},
    };
    // Two entries are too few for five bones, so the first call has to grow the vector.
    std::vector<Transform> pose = junk(2);
    for (const Case& c : cases) {
        // Without the refill a bone left unwritten would still hold the previous case's values.
        pose = junk(pose.size());
        model.pose(c.animation, c.time, 0, pose);
        ASSERT_EQ(pose.size(), std::size_t{chainCount});
        EXPECT_NEAR(pose[chainWeapon].translation.x, c.x, 1e-4f) << c.animation << " at " << c.time;
        // The lever has no offset of its own, so the weapon's slide must reach it through two
        // levels of parents.
        expectVec(pose[chainLever].translation, {c.x, 0, 0});
        expectRotation(pose[chainLever].rotation, identity);
    }
}

// A single key at time 0 leaves nothing to interpolate, so only the composition of parents and
// children is tested.
TEST(Animation, PoseComposesParentsAndWritesEveryNode) {
    AbcAnimation turn{.name = "turn", .keyTimes = {0}};
    const Quat quarterZ = axisAngle({0, 0, 1}, pi / 2);
    turn.frames = {{{1, 0, 0}, quarterZ},
                   {{1, 0, 0}, quarterZ},
                   {{0, 2, 0}, identity},
                   {{0, 0, 3}, identity},
                   {{5, 5, 5}, identity}};
    const LithTechModel model = chainModel({turn});
    // This vector is longer than the skeleton, so pose() must also shrink it.
    std::vector<Transform> pose = junk(40);
    model.pose("turn", 0, 0, pose);
    ASSERT_EQ(pose.size(), std::size_t{chainCount});
    expectVec(pose[chainArms].translation, {1, 0, 0});
    expectVec(pose[chainWeapon].translation, {1, 1, 0});  // (1, 0, 0) turned a quarter about z
    // The arms' quarter turn and the weapon's own add up to a half turn.
    expectRotation(pose[chainWeapon].rotation, axisAngle({0, 0, 1}, pi));
    expectVec(pose[chainSafety].translation, {1, -1, 0});  // (0, 2, 0) turned half about z
    // Turning about z leaves the offset of 3 along z as it is, so it is simply added to the
    // safety's position.
    expectVec(pose[chainLever].translation, {1, -1, 3});
    // The sling is a root, and the arms' transform must not touch it.
    expectVec(pose[chainSling].translation, {5, 5, 5});
    expectRotation(pose[chainSling].rotation, identity);

    // Once the vector has its size, posing again reuses its storage.
    const Transform* storage = pose.data();
    model.pose("turn", 0, 0, pose);
    EXPECT_EQ(pose.data(), storage);
}

// Poses the same key with the selector at 0 and at 90 degrees and compares the two, so any
// difference comes from the selector alone.
TEST(Animation, SelectorTurnsItsBoneAndChildrenOnly) {
    AbcAnimation still{.name = "still", .keyTimes = {0}};
    still.frames = {{{0, 0, 0}, identity},
                    {{0, 0, 0}, axisAngle({0, 0, 1}, pi / 2)},
                    {{1, 0, 0}, identity},
                    {{0, 1, 0}, identity},
                    {{0, 0, 0}, identity}};
    const LithTechModel model = chainModel({still});
    // The loader picked this bone out by itself; the rest of the test relies on the lever being
    // its child.
    ASSERT_EQ(model.selectorBone, std::uint32_t{chainSafety});
    expectVec(model.selectorAxis, {1, 0, 0});
    std::vector<Transform> straight;
    std::vector<Transform> turned;
    model.pose("still", 0, 0, straight);
    model.pose("still", 0, 90, turned);
    // These bones are not below the selector and must be the same in both poses.
    for (const std::uint32_t bone : {chainArms, chainWeapon, chainSling}) {
        expectVec(turned[bone].translation, straight[bone].translation);
        expectRotation(turned[bone].rotation, straight[bone].rotation);
    }
    // The selector keeps its place; its child, one unit along the selector's own y, swings onto the
    // selector's own z, which the weapon's quarter turn about z leaves pointing along model z.
    expectVec(turned[chainSafety].translation, straight[chainSafety].translation);
    // The weapon's quarter turn takes the safety's offset (1, 0, 0) to (0, 1, 0) and the lever's
    // (0, 1, 0) to (-1, 0, 0), which add up to (-1, 1, 0).
    expectVec(straight[chainLever].translation, {-1, 1, 0});
    expectVec(turned[chainLever].translation, {0, 1, 1});
    // The turn is multiplied on the right, so it acts about the bone's own x axis and not the
    // model's.
    expectRotation(turned[chainSafety].rotation,
                   quatMultiply(straight[chainSafety].rotation, axisAngle({1, 0, 0}, pi / 2)));
}

TEST(Animation, WeaponsWithoutSelectorTurnNothing) {
    AbcModel description = flatViewmodel({"knifebone", "j_safety"});
    LithTechModel model;
    model.loadFromMemory(abcImage(description));
    ASSERT_EQ(model.selectorBone, 3u);
    std::vector<Transform> pose;
    // An angle of 45 is requested, yet no bone may turn.
    model.pose("idle0", 500, 45, pose);
    for (const Transform& t : pose) expectRotation(t.rotation, identity);
}

// q and -q are the same rotation, so moving from one to the other must not turn the bone at any
// time.
TEST(Animation, OppositeQuaternionsInterpolateTheShortWay) {
    const Quat q = quatNormalized({0.2f, 0.1f, 0.3f, 0.9f});
    const Quat minusQ{-q.x, -q.y, -q.z, -q.w};
    AbcAnimation flip{.name = "flip", .keyTimes = {0, 100}};
    for (const Quat key : {q, minusQ})
        for (std::uint32_t n = 0; n < chainCount; ++n)
            flip.frames.push_back({{0, 0, 0}, n == chainSling ? key : identity});
    const LithTechModel model = chainModel({flip});
    std::vector<Transform> pose;
    // Time 50 is the hard one: a plain average of q and -q is zero there and has no direction to
    // normalise.
    for (const float time : {0.0f, 25.0f, 50.0f, 100.0f}) {
        model.pose("flip", time, 0, pose);
        expectRotation(pose[chainSling].rotation, q);
    }
}

// The keys as loaded: translations as stored, rotations quatNormalized's results to the bit, for
// runs of keys of every length around the groups of four the loader reads at once.
TEST(Animation, LoadedKeysAreTheStoredOnesNormalisedToTheBit) {
    std::vector<AbcAnimation> animations;
    // One to nine keys cover no, one and two full groups of four, with each possible remainder.
    for (std::uint32_t keys = 1; keys <= 9; ++keys) {
        AbcAnimation animation{.name = "a" + std::to_string(keys), .keyTimes = {}};
        for (std::uint32_t k = 0; k < keys; ++k) {
            animation.keyTimes.push_back(10 * k);
            for (std::uint32_t n = 0; n < chainCount; ++n) {
                // A different number for each key and bone makes swapped transforms visible. Key
                // 3, bone 2 gives 3 x 5 + 2 = 17, stored as x = 17 and y = -8.5.
                const float f = static_cast<float>(k * chainCount + n);
                // The rotations are deliberately not of unit length, so the loader has something
                // to normalise.
                animation.frames.push_back({{f, -0.5f * f, 1e-3f}, {0.1f * f, -0.7f, 0.33f, 1.0f + 0.01f * f}});
            }
        }
        animations.push_back(std::move(animation));
    }
    // The list is copied into the call, so the original is still there to compare against.
    const LithTechModel model = chainModel(animations);
    ASSERT_EQ(model.animations.size(), animations.size());
    for (std::size_t a = 0; a < animations.size(); ++a) {
        const std::vector<Transform>& frames = model.animations[a].frames;
        ASSERT_EQ(frames.size(), animations[a].frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Transform& stored = animations[a].frames[i];
            const Transform expected{stored.translation, quatNormalized(stored.rotation)};
            // Comparing bytes is stricter than comparing floats: the first y is -0.0, and a loader
            // that turned it into 0.0 would fail.
            EXPECT_EQ(std::memcmp(&frames[i], &expected, sizeof expected), 0) << "animation " << a << ", frame " << i;
        }
    }
}

TEST(Animation, LookupAndDuration) {
    const LithTechModel model = chainModel({weaponSlide("fire", {0, 20, 1500}, {0, 1, 2}),
                                            weaponSlide("fire", {0, 7}, {0, 1}), weaponSlide("Fire", {0, 9}, {0, 1})});
    // The duration is the time of the last key.
    EXPECT_EQ(model.duration("fire"), 1500u);  // the first of two with the same name
    EXPECT_EQ(model.duration("Fire"), 9u);
    EXPECT_EQ(&model.animation("fire"), &model.animations[0]);
    std::vector<Transform> pose = junk(3);
    // Looking up, measuring and posing must fail alike, with the name that was asked for in the
    // message.
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { model.animation("reload"); }, [&] { model.duration("reload"); },
                                            [&] { model.pose("reload", 0, 0, pose); }}) {
        EXPECT_EQ(errorOf(call), "M4A1 animation is missing: reload");
    }
    // Names must match whole; the beginning of an existing one is not enough.
    EXPECT_EQ(errorOf([&] { model.duration("fir"); }), "M4A1 animation is missing: fir");
}

TEST(Animation, BlendPose) {
    const Quat quarterZ = axisAngle({0, 0, 1}, pi / 2);
    const std::vector<Transform> from{{{0, 0, 0}, identity}, {{2, 0, 0}, quarterZ}};
    // The second bone's target is the negated quaternion of its start, so blending it must leave
    // the rotation alone.
    const std::vector<Transform> target{{{10, 0, 0}, quarterZ},
                                        {{4, 4, 0}, {-quarterZ.x, -quarterZ.y, -quarterZ.z, -quarterZ.w}}};
    struct Case {
        float t;
        Vec3 first;
        Quat firstRotation;
    } const cases[] = {
        {0, {0, 0, 0}, identity},
        {1, {10, 0, 0}, quarterZ},
        {0.5f, {5, 0, 0}, axisAngle({0, 0, 1}, pi / 4)},
    };
    for (const Case& c : cases) {
        // blendPose reads its target from `to` and overwrites it with the result, so each case
        // needs a fresh copy.
        std::vector<Transform> to = target;
        blendPose(from, to, c.t);
        expectVec(to[0].translation, c.first);
        expectRotation(to[0].rotation, c.firstRotation);
        // At 0.5 the second bone goes from (2, 0, 0) towards (4, 4, 0) and arrives at (3, 2, 0).
        expectVec(to[1].translation, from[1].translation + (target[1].translation - from[1].translation) * c.t);
        // q against -q: the same rotation all the way.
        expectRotation(to[1].rotation, quarterZ);
    }
    // Different sizes, or nothing to blend: `to` is left alone.
    std::vector<Transform> longer = target;
    // A third bone makes the sizes differ, three against two.
    longer.push_back({{7, 7, 7}, identity});
    const std::vector<Transform> before = longer;
    blendPose(from, longer, 0.5f);
    for (std::size_t i = 0; i < before.size(); ++i) expectVec(longer[i].translation, before[i].translation);
    std::vector<Transform> empty;
    blendPose({}, empty, 0.5f);
    EXPECT_TRUE(empty.empty());
}

// A degenerate rotation in the middle of a group the vector form blends at once: as bone by bone,
// the bones before it are blended, its translation too, its rotation and the bones after it are
// left, and the error is the same.
TEST(Animation, DegenerateBlendStopsAtItsBone) {
    std::vector<Transform> from;
    std::vector<Transform> target;
    // Nine bones make two groups of four and one left over. Bone 5 is the second of the middle
    // group, with good bones on both sides of it.
    for (int i = 0; i < 9; ++i) {
        const float f = static_cast<float>(i);
        from.push_back({{f, 0, 0}, axisAngle({0, 0, 1}, 0.1f * f)});
        target.push_back({{0, f, 0}, axisAngle({1, 0, 0}, 0.2f * f)});
    }
    // Both ends are zero, so the blend is zero at any t and cannot be normalised.
    from[5].rotation = {0, 0, 0, 0};
    target[5].rotation = {0, 0, 0, 0};
    std::vector<Transform> to = target;
    EXPECT_EQ(errorOf([&] { blendPose(from, to, 0.3f); }), "Invalid model quaternion");
    std::vector<Transform> firstFive(target.begin(), target.begin() + 5);
    // The five bones before the bad one are blended by themselves as the reference, and the failed
    // blend must have produced the same bits for them.
    blendPose(std::vector<Transform>(from.begin(), from.begin() + 5), firstFive, 0.3f);
    EXPECT_EQ(std::memcmp(to.data(), firstFive.data(), 5 * sizeof(Transform)), 0);
    // The translation of bone 5 is blended before its rotation fails: 5 x 0.7 = 3.5 and 5 x 0.3 =
    // 1.5.
    expectVec(to[5].translation, {3.5f, 1.5f, 0});
    EXPECT_EQ(std::memcmp(&to[5].rotation, &target[5].rotation, sizeof(Quat)), 0);
    // Bones 6 to 8 still hold the target they started with.
    EXPECT_EQ(std::memcmp(to.data() + 6, target.data() + 6, 3 * sizeof(Transform)), 0);
}

}  // namespace
}  // namespace trevik
