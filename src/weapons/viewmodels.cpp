#include "weapons/viewmodels.h"

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace trevik {

ViewmodelSlots viewmodels;

namespace {

bool hasAnimation(const LithTechModel& model, std::string_view name) {
    for (const Animation& animation : model.animations)
        if (animation.name == name) return true;
    return false;
}

// Stops the plug-in's load at the first problem, with the message a player sees in the log.
void throwFirstProblem(const LithTechModel& model, const std::vector<ClipTimingProblem>& problems) {
    if (problems.empty()) return;
    const ClipTimingProblem& first = problems.front();
    if (first.animationMissing) model.animation(first.clip->animation);  // throws the model's own message
    throw std::runtime_error("Viewmodel animation does not match its action timing");
}

}  // namespace

std::vector<ClipTimingProblem> clipTimingProblems(const LithTechModel& model,
                                                  std::span<const ActionClip* const> clips) {
    std::vector<ClipTimingProblem> problems;
    for (const ActionClip* clip : clips) {
        if (!hasAnimation(model, clip->animation)) {
            problems.push_back({clip, true, 0});
            continue;
        }
        const std::uint32_t actual = model.duration(clip->animation);
        if (actual != clip->durationMs) problems.push_back({clip, false, actual});
    }
    return problems;
}

void loadViewmodel(ViewmodelSlots& models, const std::filesystem::path& assetRoot, WeaponIndex index,
                   std::string_view relativePath, std::span<const ActionClip* const> clips) {
    std::optional<LithTechModel>& slot = models.at(index);
    slot.reset();
    const std::filesystem::path path = assetRoot / std::filesystem::path(relativePath);
    // Every weapon but the M4A1 is optional: without its model it is simply not offered in first
    // person. The M4A1's model is loaded unconditionally, so its absence fails the whole load.
    std::error_code ignored;
    if (index != m4a1Index && !std::filesystem::exists(path, ignored)) return;

    LithTechModel model;
    model.load(path);
    throwFirstProblem(model, clipTimingProblems(model, clips));
    slot = std::move(model);
}

}  // namespace trevik
