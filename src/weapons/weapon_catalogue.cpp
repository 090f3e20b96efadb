#include "weapons/weapon_catalogue.h"

#include <cstdint>
#include <limits>

#include "game/game_interface.h"
#include "game/memory_probes.h"

namespace trevik {

WeaponIndex weaponIndexForType(std::int32_t gameWeaponType) {
    // The grenade and the knife sit at the end of the catalogue but are matched apart from the
    // firearms, as the game's own type list puts them elsewhere.
    for (WeaponIndex index = 0; index < grenadeIndex; ++index)
        if (gameWeaponTypes[index] == gameWeaponType) return index;
    if (gameWeaponType == gameWeaponTypes[grenadeIndex]) return grenadeIndex;
    if (gameWeaponType == gameWeaponTypes[knifeIndex]) return knifeIndex;
    return unsupportedWeapon;
}

HostAddress currentWeaponSlot(HostAddress ped) {
    // A character record so close to the top of the address space that its fields would wrap is
    // no character.
    if (ped == 0 || ped > std::numeric_limits<HostAddress>::max() - pedCurrentSlot) return 0;
    if (!isReadable(ped + pedCurrentSlot, 1)) return 0;
    const std::uint8_t slot = readHost<std::uint8_t>(ped + pedCurrentSlot);
    if (slot >= pedWeaponSlotCount) return 0;
    const HostAddress record = ped + pedWeaponSlots + slot * weaponSlotSize;
    if (!isReadable(record, weaponSlotSize)) return 0;
    if (weaponIndexForType(readHost<std::int32_t>(record + slotWeaponType)) >= weaponCount) return 0;
    return record;
}

}  // namespace trevik
