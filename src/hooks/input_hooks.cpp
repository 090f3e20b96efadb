#include "hooks/input_hooks.h"

#include "hooks/diagnostics.h"
#include "game/game_interface.h"
#include "game/memory_probes.h"
#include "session/session_state.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {

void padUpdateHook() {
    const HookVisit visit{HookId::padUpdate};
    padUpdate();
    suppressGameInputOnce();
}

bool VELMAR_THISCALL firingFilter(HostAddress slot, HostAddress shooter, const Vec3* origin, const Vec3* muzzle,
                                  HostAddress targetEntity, const Vec3* target, const Vec3* driveByOrigin) {
    const HookVisit visit{HookId::firingFilter};
    // The weapon's own record in hand, or any weapon of the character while a holster clip plays:
    // the plug-in alone fires it. The game's record is read only after the cheaper tests say it
    // is the active character's.
    const bool skipped = slot != 0 && firstPersonActive && shooter == activePed && activeWeaponIndex < weaponCount &&
                         isReadable(slot, weaponSlotSize) &&
                         readHost<std::int32_t>(slot + slotWeaponType) != gameWeaponTypes[knifeIndex] &&
                         ((slot == activeWeaponSlot &&
                           readHost<std::int32_t>(slot + slotWeaponType) == gameWeaponTypes[activeWeaponIndex]) ||
                          isHolsterClip(activeWeaponIndex, weaponState.clip));
    if (skipped) return false;
    return weaponFire(slot, shooter, origin, muzzle, targetEntity, target, driveByOrigin);
}

}  // namespace trevik
