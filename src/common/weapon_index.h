#pragma once
// The index every per-weapon table uses: 0..17 in catalogue order, 18 for an unsupported weapon.

#include <cstddef>
#include <cstdint>

namespace trevik {

using WeaponIndex = std::uint32_t;

inline constexpr std::size_t weaponCount = 18;
inline constexpr WeaponIndex unsupportedWeapon = 18;

// Catalogue positions by name, for the rules that single out one weapon. The order is fixed: every
// per-weapon table, the loaded models and the textures follow it.
inline constexpr WeaponIndex m4a1Index = 0;
inline constexpr WeaponIndex ak47Index = 1;
inline constexpr WeaponIndex p90Index = 2;
inline constexpr WeaponIndex m240gIndex = 3;
inline constexpr WeaponIndex m9Index = 4;
inline constexpr WeaponIndex p14Index = 5;
inline constexpr WeaponIndex desertEagleIndex = 6;
inline constexpr WeaponIndex mp5kIndex = 7;
inline constexpr WeaponIndex ump45Index = 8;
inline constexpr WeaponIndex lawIndex = 9;
inline constexpr WeaponIndex hk69Index = 10;
inline constexpr WeaponIndex aw50Index = 11;
inline constexpr WeaponIndex psg1Index = 12;
inline constexpr WeaponIndex spas15Index = 13;
inline constexpr WeaponIndex usas12Index = 14;
inline constexpr WeaponIndex m870Index = 15;
inline constexpr WeaponIndex grenadeIndex = 16;
inline constexpr WeaponIndex knifeIndex = 17;

}  // namespace trevik
