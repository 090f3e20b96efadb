#pragma once
// What the HUD shows in one frame. The frame composition fills it from the weapon state, the player
// character and the game clock; the atlas layout and the plain HUD read it. Floats may arrive
// non-finite from stale game records: the readers replace them by their documented defaults.

#include <cstdint>

namespace trevik {

struct HudValues {
    std::int32_t cartridges = 0;     // cartridges in the weapon, magazine plus chamber
    std::int32_t reserve = 0;        // cartridges outside the weapon
    float health = 0.0f;             // the character's health
    float armour = 0.0f;             // the character's armour
    std::uint32_t fireMode = 0;      // 1 automatic, anything else single shot
    float maxHealth = 0.0f;          // the player's maximum health; not positive counts as 100
    std::int32_t hours = 0;          // the game clock, 0..23 once clamped
    std::int32_t minutes = 0;        // 0..59 once clamped
    std::int32_t money = 0;          // the player's money
    float headingDegrees = 0.0f;     // the view heading for the compass; 0 faces the world's +y
    std::uint32_t weaponIndex = 0;   // the WeaponIndex in hand, 0..17
    std::int32_t beltCount = 0;      // M240G belt cartridges the model shows; the layout ignores it
    std::uint8_t scopeView = 0;      // AW50 or PSG1 fully zoomed: scope overlay instead of viewmodel
    std::uint8_t hideViewmodel = 0;  // no viewmodel piece is drawn; the layout ignores it
    float maxArmour = 0.0f;          // not positive counts as 100
    float spread = 0.0f;             // 0..1: how far the crosshair is opened
    float aimOffsetX = 0.0f;         // -1..1: sideways displacement of the crosshair (recoil)
    float aimOffsetY = 0.0f;         // -1..1: vertical displacement of the crosshair (recoil)
    std::int64_t moneyChange = 0;    // recent accumulated money change; 0 hides it
};

}  // namespace trevik
