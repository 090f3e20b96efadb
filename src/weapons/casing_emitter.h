#pragma once
// Ejected casings: after a shot, or at the EjectCasing event of a bolt or pump clip, the weapon
// throws out an empty case. Each one is thrown in world space, relative to the camera at the moment
// of ejection, and then follows a fixed ballistic path for 710 ms, so it stays behind in the world
// when the player turns. Every frame the live casings are posed in the viewmodel's view space for
// the renderer. No random source: start angle and speed vary with the shot counter.

#include <array>
#include <cstdint>
#include <vector>

#include "lithtech/math.h"
#include "common/draw_inputs.h"

namespace trevik {

inline constexpr std::uint32_t casingSlotCount = 12;
// A casing is posed for ages 0 to casingLifeMs inclusive, then left spent in its slot.
inline constexpr std::uint64_t casingLifeMs = 709;
// World units per model unit where casings leave the viewmodel.
inline constexpr float casingWorldScale = 0.065f;

// One thrown casing; all zero while the slot is empty.
struct EjectedCasing {
    Vec3 position{};            // world: where the casing was at ejection
    Vec3 velocity{};            // world units per second at ejection
    std::uint64_t startMs = 0;  // nowMs of the ejection; 0 marks an empty slot
    float spin = 0.0f;          // start angle in radians, from the shot counter
};

struct CasingEmitter {
    std::array<EjectedCasing, casingSlotCount> slots{};
    std::uint32_t nextSlot = 0;  // 0..11: the slot the next casing overwrites (the oldest when all are used)

    // Throws one casing from `localPoint`, the ejection point in the viewmodel's view space (model
    // units). `seed` is the shot counter; `downward` drops the case under the weapon (P90, M240G)
    // instead of throwing it out to the right.
    void emit(const CasingCamera& camera, Vec3 localPoint, std::uint64_t nowMs, std::uint32_t seed, bool downward);

    // Replaces the content of `out` with the poses of the casings that are live at `nowMs` and
    // between 0.4 and 76 model units in front of the eye, in slot order. No side effect: a second
    // render pass of the same frame gets the same poses. `out` keeps its storage.
    void poses(const CasingCamera& camera, std::uint64_t nowMs, std::vector<CasingPose>& out) const;
};

// The process's emitter; leaving first person zeroes it.
extern CasingEmitter casingEmitter;

// The shot counter of the last shot that threw a casing: a second pass in the same frame throws
// none again.
extern std::uint32_t lastEmittedShot;

}  // namespace trevik
