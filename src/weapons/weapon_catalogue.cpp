#include "weapons/weapon_catalogue.h"

#include <cstdint>
#include <limits>

#include "host/game_interface.h"
#include "platform/windows_api.h"

namespace trevik {
namespace {

// Whether [at, at + size) is committed, not a guard page, readable, and inside one region. Reading
// through a character pointer the game has already freed would crash the game, so nothing behind
// such a pointer is read before this says yes.
bool gameMemoryReadable(HostAddress at, std::uint32_t size) {
    if (at == 0) return false;
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(at)), &region, sizeof region) == 0)
        return false;
    if (region.State != MEM_COMMIT || (region.Protect & PAGE_GUARD) != 0) return false;
    switch (region.Protect & 0xFF) {
        case PAGE_READONLY:
        case PAGE_READWRITE:
        case PAGE_WRITECOPY:
        case PAGE_EXECUTE_READ:
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY: break;
        default: return false;
    }
    const std::uintptr_t regionEnd = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    return at < regionEnd && regionEnd - at >= size;
}

}  // namespace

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
    if (!gameMemoryReadable(ped + pedCurrentSlot, 1)) return 0;
    const std::uint8_t slot = readHost<std::uint8_t>(ped + pedCurrentSlot);
    if (slot >= pedWeaponSlotCount) return 0;
    const HostAddress record = ped + pedWeaponSlots + slot * weaponSlotSize;
    if (!gameMemoryReadable(record, weaponSlotSize)) return 0;
    if (weaponIndexForType(readHost<std::int32_t>(record + slotWeaponType)) >= weaponCount) return 0;
    return record;
}

}  // namespace trevik
