#pragma once
// What one weapon's viewmodel must hold for the plug-in, as `velmar-pack needs` prints it and the
// model command looks for it: the bones the plug-in reads or turns itself, the two sockets, the
// pieces the renderer switches, the M4A1's hand-fit wrists, the hands' material and every
// animation of the weapon's clip-timing list with its length.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/weapon_index.h"

namespace trevik::pack {

struct NeededItem {
    std::string kind;  // "bone", "socket", "piece", "handfit", "material", "animation"
    std::string role;  // ROLE, SIDE, or the animation's name
    std::string name;  // NAME (empty for "material hands"), or the length in ms for an animation
};

// The weapon by its catalogue key ("M4A1", "AK47" ...), case-insensitive.
std::optional<WeaponIndex> weaponByKey(std::string_view key);

// The items in their stable order: bones, sockets, pieces, hand fits, material, animations.
std::vector<NeededItem> weaponNeeds(WeaponIndex weapon);

// One line of `needs`: "KIND ROLE NAME", "material hands" or "animation NAME MS".
std::string neededLine(const NeededItem& item);

// The animations of the weapon's clip-timing list, each once, with the clip's length.
struct RequiredAnimation {
    std::string name;
    std::uint32_t durationMs;
};
std::vector<RequiredAnimation> requiredAnimations(WeaponIndex weapon);

// The loader's socket names for the muzzle node (the P14 fires from "barrel_tip2") and the
// ejection node; the muzzle node of the P14 gives both of its sockets.
std::vector<std::string> muzzleSocketNames(WeaponIndex weapon);
inline constexpr std::string_view ejectionSocketName = "case_eject";
// Whether the weapon has a muzzle and an ejection port at all (the grenade and the knife have none).
bool weaponHasSockets(WeaponIndex weapon);

}  // namespace trevik::pack
