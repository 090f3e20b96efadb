#pragma once
// Process-wide state of the frame driver that other parts share.

#include <array>
#include <cstdint>

#include "common/weapon_index.h"

namespace trevik {

// The fire mode each weapon had when its last activation ended: 1 automatic, 0 single shot.
// Loading the settings sets every entry to `defaultAutomatic`.
extern std::array<std::uint32_t, weaponCount> rememberedFireMode;

}  // namespace trevik
