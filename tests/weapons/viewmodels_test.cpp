/*
 * Builds small models whose animations match the clip tables, spoils chosen lengths or names, and
 * checks what loading makes of them. The LoadViewmodel tests write a model into a temporary
 * folder, load it through the fixture's `load`, and compare the error text and whether the
 * weapon's slot is filled. A failed load must leave the slot empty, even if it held a model
 * before. The last test calls clipTimingProblems directly on models loaded from memory, where the
 * whole list of problems is visible and not just the first.
 */
#include "weapons/viewmodels.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/abc_writer.h"
#include "support/error_of.h"
#include "support/temp_dir.h"
#include "weapons/action_clips.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

using test::AbcAnimation;
using test::AbcModel;

// A viewmodel with one animation per clip of `clips`, each lasting its clip's duration, except
// for the lengths in `lengths` and the animations named in `missing`.
AbcModel viewmodelFor(std::span<const ActionClip* const> clips,
                      const std::map<std::string, std::uint32_t>& lengths = {},
                      const std::set<std::string>& missing = {}) {
    AbcModel model;
    model.nodes = test::skeleton({{"root", -1}, {"ak47_b", 0}, {"j_safety", 1}});
    model.pieces = {test::boxPiece("gun", 1)};
    // Several clips may name the same animation. It is written once, with the duration of the
    // first clip that names it.
    std::set<std::string> written;
    for (const ActionClip* clip : clips) {
        const std::string name(clip->animation);
        // The order of the two conditions keeps a missing name out of `written`.
        if (missing.contains(name) || !written.insert(name).second) continue;
        const auto length = lengths.find(name);
        AbcAnimation animation;
        animation.name = name;
        // The last key time sets the animation's length. Names in `lengths` that no clip uses have
        // no effect.
        animation.keyTimes = {0, length == lengths.end() ? clip->durationMs : length->second};
        model.animations.push_back(animation);
    }
    return model;
}

using test::errorOf;

class LoadViewmodel : public testing::Test {
protected:
    void write(WeaponIndex index, const AbcModel& model) {
        // `index` picks the path here and both the path and the clip list in `load`, so the file
        // written is the one looked for.
        test::writeAbc(root_ / std::string(viewmodelPaths[index]), model);
    }
    std::string load(WeaponIndex index) {
        // Turns the outcome into text, "(no error)" on success, so that success and failure can be
        // compared in the same way.
        return errorOf(
            [&] { loadViewmodel(models_, root_.path(), index, viewmodelPaths[index], clipTimingList[index]); });
    }

    test::TempDir root_;
    ViewmodelSlots models_;
};

TEST_F(LoadViewmodel, LoadsAModelWhoseAnimationsMatchItsClips) {
    for (const WeaponIndex index : {m4a1Index, lawIndex, knifeIndex}) {
        write(index, viewmodelFor(clipTimingList[index]));
        EXPECT_EQ(load(index), "(no error)") << index;
        ASSERT_TRUE(models_[index].has_value()) << index;
        EXPECT_EQ(models_[index]->duration("stow0"), holsterClips[index]->durationMs);
    }
    // The model was written from the clip table, so comparing the two would agree whatever the
    // table said. The literal 1834 pins the table's own value.
    EXPECT_EQ(models_[m4a1Index]->duration("deploy1"), 1834u);
    // Loading one weapon leaves the slots of others alone.
    EXPECT_FALSE(models_[ak47Index].has_value());
}

TEST_F(LoadViewmodel, OnlyTheM4A1IsRequired) {
    // No file has been written yet: for the knife that is an empty slot, for the M4A1 an error.
    EXPECT_EQ(load(knifeIndex), "(no error)");
    EXPECT_FALSE(models_[knifeIndex].has_value());
    EXPECT_EQ(load(m4a1Index), "Could not open asset or asset size is invalid: V_M4CARBINE.ABC");
    EXPECT_FALSE(models_[m4a1Index].has_value());

    // A model that was there before and is gone now leaves its slot empty.
    write(knifeIndex, viewmodelFor(clipTimingList[knifeIndex]));
    // Must succeed first, or the empty slot checked below would prove nothing.
    ASSERT_EQ(load(knifeIndex), "(no error)");
    std::filesystem::remove(root_ / std::string(viewmodelPaths[knifeIndex]));
    EXPECT_EQ(load(knifeIndex), "(no error)");
    EXPECT_FALSE(models_[knifeIndex].has_value());
}

TEST_F(LoadViewmodel, TheFirstTimingProblemStopsTheLoad) {
    const std::string mismatch = "Viewmodel animation does not match its action timing";
    // `lengths` and `missing` go to viewmodelFor. Cases that contain two problems show which one
    // is reported.
    struct Case {
        WeaponIndex index;
        std::map<std::string, std::uint32_t> lengths;
        std::set<std::string> missing;
        std::string error;
    } const cases[] = {
        {m4a1Index, {{"deploy1", 1835}}, {}, mismatch},  // one millisecond is enough
        {m4a1Index, {{"deploy1", 1833}}, {}, mismatch},
        {knifeIndex, {}, {"secondary"}, "M4A1 animation is missing: secondary"},
        // In list order: the M4A1 compares "reload0_clip0" before "deploy1", the knife "deploy0"
        // before "secondary".
        {m4a1Index, {{"deploy1", 1}}, {"reload0_clip0"}, "M4A1 animation is missing: reload0_clip0"},
        {knifeIndex, {{"deploy0", 1}}, {"secondary"}, mismatch},
        // Clips that are in no list are never compared.
        {p90Index, {{"idle0", 1}}, {}, "(no error)"},
        {lawIndex, {}, {"reload_law"}, "(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        AbcModel model = viewmodelFor(clipTimingList[c.index], c.lengths, c.missing);
        // `idle0` is in no timing list, so viewmodelFor cannot write it from `lengths`. It is
        // added by hand, 1 ms long, to show that its length is ignored.
        if (c.index == p90Index) {
            AbcAnimation idle;
            idle.name = "idle0";
            idle.keyTimes = {0, 1};
            model.animations.push_back(idle);
        }
        write(c.index, model);
        models_[c.index].emplace();  // a model from before; a failed load must not leave it behind
        EXPECT_EQ(load(c.index), c.error);
        // The slot is filled exactly when the load succeeded, which also proves that the model
        // placed above was removed on failure.
        EXPECT_EQ(models_[c.index].has_value(), c.error == "(no error)");
    }
}

TEST_F(LoadViewmodel, AnUnreadableOptionalModelStillFails) {
    // Being optional excuses an absent file, not one that is present but cannot be parsed.
    test::writeTextFile(root_ / std::string(viewmodelPaths[aw50Index]), "not a model");
    EXPECT_NE(load(aw50Index), "(no error)");
    EXPECT_FALSE(models_[aw50Index].has_value());
    // Called without `load`, because errorOf would give the text and lose the exception's type.
    EXPECT_THROW(loadViewmodel(models_, root_.path(), unsupportedWeapon, "x.ABC", {}), std::out_of_range);
}

TEST(ClipTimingProblems, ListsEveryProblemInListOrder) {
    const auto clips = clipTimingList[m4a1Index];
    LithTechModel model;
    // Three problems are planted in a different order from the list's: two wrong lengths and one
    // missing animation.
    model.loadFromMemory(test::abcImage(viewmodelFor(clips, {{"deploy1", 1835}, {"selectfire0", 400}}, {"stow0"})));
    const std::vector<ClipTimingProblem> problems = clipTimingProblems(model, clips);
    // Asserted, so that a shorter result stops the test before the elements are indexed.
    ASSERT_EQ(problems.size(), 3u);
    // Compares addresses: a problem points to the clip object itself, not to a copy.
    EXPECT_EQ(problems[0].clip, &selectSingleShot);
    EXPECT_FALSE(problems[0].animationMissing);
    EXPECT_EQ(problems[0].actualMs, 400u);
    EXPECT_EQ(problems[1].clip, &drawClip);
    EXPECT_EQ(problems[1].actualMs, 1835u);
    EXPECT_EQ(problems[2].clip, &holsterClip);
    EXPECT_TRUE(problems[2].animationMissing);
    // A missing animation has no length to report, so 0 is given and `animationMissing` tells it
    // apart.
    EXPECT_EQ(problems[2].actualMs, 0u);

    // The same list with nothing changed must yield no problems, which shows that those above came
    // from the planted changes.
    LithTechModel matching;
    matching.loadFromMemory(test::abcImage(viewmodelFor(clips)));
    EXPECT_TRUE(clipTimingProblems(matching, clips).empty());
}

}  // namespace
}  // namespace trevik
