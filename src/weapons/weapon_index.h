#pragma once
// The index every per-weapon table uses: 0..17 in catalogue order, 18 for an unsupported weapon.

#include <cstddef>
#include <cstdint>

namespace trevik {

using WeaponIndex = std::uint32_t;

inline constexpr std::size_t weaponCount = 18;
inline constexpr WeaponIndex unsupportedWeapon = 18;

}  // namespace trevik
