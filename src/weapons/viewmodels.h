#pragma once
// The 18 loaded viewmodels, one slot per WeaponIndex, and their loading with the clip-timing
// check: a model is only usable when every clip of its weapon's clipTimingList lasts exactly as
// long as its animation, because a reload is counted in when its clip ends, not when the animation
// looks finished.
//
// Two callers share the one check. The plug-in's loader (loadViewmodel) stops at the first
// problem with its fixed message. The pack check lists every problem of a model at once: it loads
// the model itself with LithTechModel::load and calls clipTimingProblems, then for each problem
// prints the clip's name (clipName), its animation, the animation's length and the clip's
// durationMs; for a problem with `animationMissing`, LithTechModel::animation(clip->animation)
// throws the loader's own message for it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lithtech/model.h"
#include "weapons/action_clip.h"
#include "common/weapon_index.h"

namespace trevik {

// A slot is empty while its weapon has no model (not loaded yet, or an optional model that is not
// in the asset folder); such a weapon stays in the game's own view.
using ViewmodelSlots = std::array<std::optional<LithTechModel>, weaponCount>;

// The plug-in's models, empty at load and filled the first time a weapon enters first person.
extern ViewmodelSlots viewmodels;

// One clip whose timing the model does not match.
struct ClipTimingProblem {
    const ActionClip* clip = nullptr;  // the clip, one of the list passed in
    bool animationMissing = false;     // the model has no animation of the clip's name
    std::uint32_t actualMs = 0;        // the animation's length (its last key time); 0 when missing
};

// Every clip of `clips` whose animation is missing from `model` or whose length differs from the
// clip's durationMs, in list order. Empty when the model matches.
std::vector<ClipTimingProblem> clipTimingProblems(const LithTechModel& model, std::span<const ActionClip* const> clips);

// Loads `assetRoot / relativePath` into `models[index]` and checks it against `clips`. The M4A1
// (index 0) is required: its model is always loaded, so a missing file throws the asset reader's
// error. Any other weapon's model is loaded only if the file exists; otherwise its slot is left
// empty. The first timing problem in list order throws: a missing animation with the model's own
// "M4A1 animation is missing: NAME", a length that differs with "Viewmodel animation does not
// match its action timing". On any throw the slot is left empty, never holding a model that
// failed. An index above 17 throws std::out_of_range.
void loadViewmodel(ViewmodelSlots& models, const std::filesystem::path& assetRoot, WeaponIndex index,
                   std::string_view relativePath, std::span<const ActionClip* const> clips);

}  // namespace trevik
