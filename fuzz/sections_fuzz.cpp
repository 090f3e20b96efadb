// libFuzzer target: any byte string as a viewmodel file image: the section walk, the lookups, and
// the whole model load. A model that loads is then posed, skinned and fitted as a frame would do
// it. A malformed file may only ever end in one of the readers' fixed messages; anything else (a
// crash, a sanitizer report, another exception or message) is a defect.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "lithtech/model.h"
#include "lithtech/sections.h"
#include "lithtech/skinning.h"
#include "lithtech_fuzzing.h"

namespace {

// What the rest of the plug-in relies on in a model that loaded.
void checkLoaded(const trevik::LithTechModel& model) {
    const std::size_t nodeCount = model.nodes.size();
    for (std::size_t i = 0; i < nodeCount; ++i)
        if (model.nodes[i].parent >= static_cast<std::int32_t>(i)) __builtin_trap();
    if (model.weaponBone >= nodeCount || model.selectorBone > nodeCount) __builtin_trap();
    for (const trevik::ModelPiece& piece : model.pieces) {
        for (const trevik::TriangleCorner& corner : piece.corners)
            if (corner.vertex >= piece.vertices.size()) __builtin_trap();
        for (const trevik::ModelVertex& vertex : piece.vertices)
            for (std::uint32_t i = 0; i < vertex.influenceCount; ++i)
                if (vertex.influences[i].bone >= nodeCount) __builtin_trap();
    }
    for (const trevik::Animation& animation : model.animations)
        if (animation.keyTimes.empty() || animation.frames.size() != animation.keyTimes.size() * nodeCount)
            __builtin_trap();
}

// One frame's work on the model: sample, blend, fit, skin, attach.
void exercise(const trevik::LithTechModel& model) {
    std::vector<trevik::Transform> pose;
    std::vector<trevik::Transform> other;
    std::vector<trevik::SkinnedVertex> skinned;
    const trevik::Animation& first = model.animations.front();
    model.pose(first.name, static_cast<float>(first.keyTimes.back()) * 0.5f, 30.0f, pose);
    model.pose(model.animations.back().name, 1e9f, -90.0f, other);
    trevik::blendPose(other, pose, 0.25f);
    model.fitHands(pose);
    for (const trevik::ModelPiece& piece : model.pieces) trevik::skinPiece(piece, pose, skinned);
    trevik::Transform socket{};
    model.muzzleTransform(pose, socket);
    model.caseTransform(pose, socket);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trevik::fuzz::writeSeedsIfAsked(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the end is a sanitizer report.
    const std::vector<std::uint8_t> file(data, data + size);
    try {
        const std::vector<trevik::LithTechSection> sections = trevik::readSections(file);
        for (const trevik::LithTechSection& section : sections)
            if (section.begin > section.end || section.end > size) __builtin_trap();
        // The lookups' own checks; a missing required section is the load's first error below.
        // (findSection rather than requireSection: a throw under the sanitizers costs as much as
        // the rest of a run, and a missing section is the common case.)
        for (const char* name : {"Header", "Nodes", "Pieces", "Animation", "Sockets"}) {
            try {
                if (const std::optional<trevik::SectionView> view = trevik::findSection(file, sections, name))
                    if (view->begin > view->end || view->end > size) __builtin_trap();
            } catch (const std::runtime_error& error) {
                trevik::fuzz::requireKnownMessage(error.what());
            }
        }
        trevik::LithTechModel model;
        model.loadFromMemory(file);
        checkLoaded(model);
        exercise(model);
    } catch (const std::runtime_error& error) {
        trevik::fuzz::requireKnownMessage(error.what());
    }
    return 0;
}
