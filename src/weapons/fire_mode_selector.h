#pragma once
// The fire-selector lever of the seven weapons that switch between single shot and automatic. The
// angle the composition turns the model's selector bone by is FirstPersonState::selectorOffsetDegrees
// (weapon_state.h); this header gives the resting angle of each mode it is built from.

#include <cstdint>

#include "common/weapon_index.h"

namespace trevik {

// The lever's resting angle, in degrees, for fire mode `mode` (1 automatic, 0 single) of `weapon`.
// The MP5K, UMP45 and USAS12 have fixed positions on their models; every other weapon rests at
// `selectorAngle` (the weapon's setting) in automatic and at 0 in single shot.
float selectorModeAngle(WeaponIndex weapon, std::int32_t mode, float selectorAngle);

// Hermite ease over 0..1 ((3 - 2t) t², t clamped first): the lever, and the viewmodel's blends into
// a new clip, start and stop without a jolt.
float smooth(float t);

}  // namespace trevik
