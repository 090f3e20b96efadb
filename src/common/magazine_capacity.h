#pragma once
// The magazine size of each weapon, apart from the rest of the catalogue so that the HUD layout,
// which must stay free of the platform, can limit its cartridge column with it.

#include <array>
#include <cstdint>

#include "common/weapon_index.h"

namespace trevik {

// Cartridges a reload fills the magazine up to.
inline constexpr std::array<std::int32_t, weaponCount> magazineCapacity{
    30, 30, 50, 100, 15, 14, 7, 30, 25, 1, 1, 5, 5, 6, 20, 6, 1, 0,
};

}  // namespace trevik
