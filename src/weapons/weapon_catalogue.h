#pragma once
// The 18 weapons of the first-person mode and everything that is constant per weapon: the game's
// weapon type, asset paths, magazine, fixed sounds, the roles of the action clips, the viewmodel's
// placement on screen and the clips whose timing a model must match. Every table has 18 entries
// indexed by WeaponIndex in catalogue order (weapon_index.h); the loaded viewmodels (viewmodels.h)
// and the textures follow the same order.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/host_process.h"
#include "weapons/action_clip.h"
#include "weapons/action_clips.h"
#include "common/magazine_capacity.h"
#include "common/weapon_index.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// Identity and assets.

// The catalogue key of each weapon: the name of its folder under "weapons" in the asset root.
inline constexpr std::array<std::string_view, weaponCount> weaponKeys{
    "M4A1", "AK47", "P90", "M240G", "M9", "P14", "DesertEagle", "MP5K", "UMP45",
    "LAW", "HK69", "AW50", "PSG1", "SPAS15", "USAS12", "M870", "Grenade", "Knife",
};

// The game's weapon type id of each weapon. Only entries 0..15 are searched by
// weaponIndexForType; the grenade (16) and the knife (4) are matched by their own rule.
inline constexpr std::array<std::int32_t, weaponCount> gameWeaponTypes{
    31, 30, 32, 38, 22, 23, 24, 28, 29, 36, 35, 34, 33, 26, 27, 25, 16, 4,
};

// The viewmodel of each weapon, relative to the asset root. Only the M4A1's is required; a weapon
// whose model is absent stays in the game's own view.
inline constexpr std::array<std::string_view, weaponCount> viewmodelPaths{
    "weapons/M4A1/V_M4CARBINE.ABC",
    "weapons/AK47/V_AK47.ABC",
    "weapons/P90/V_FNP90.ABC",
    "weapons/M240G/V_M240G.ABC",
    "weapons/M9/V_BERETTA92F.ABC",
    "weapons/P14/V_PARAORDNANCE.ABC",
    "weapons/DesertEagle/V_DESERTEAGLE.ABC",
    "weapons/MP5K/V_MP5KPDW.ABC",
    "weapons/UMP45/V_HKUMP45.ABC",
    "weapons/LAW/V_LAW.ABC",
    "weapons/HK69/V_69A1.ABC",
    "weapons/AW50/V_AWM.ABC",
    "weapons/PSG1/V_PSG1.ABC",
    "weapons/SPAS15/V_SPAS15.ABC",
    "weapons/USAS12/V_USAS12.ABC",
    "weapons/M870/V_REMINGTON870.ABC",
    "weapons/Grenade/V_FRAG.ABC",
    "weapons/Knife/V_KNIFE.ABC",
};

// The weapon texture of each viewmodel: its model path with the extension ".DTX".
inline constexpr std::array<std::string_view, weaponCount> weaponTexturePaths{
    "weapons/M4A1/V_M4CARBINE.DTX",
    "weapons/AK47/V_AK47.DTX",
    "weapons/P90/V_FNP90.DTX",
    "weapons/M240G/V_M240G.DTX",
    "weapons/M9/V_BERETTA92F.DTX",
    "weapons/P14/V_PARAORDNANCE.DTX",
    "weapons/DesertEagle/V_DESERTEAGLE.DTX",
    "weapons/MP5K/V_MP5KPDW.DTX",
    "weapons/UMP45/V_HKUMP45.DTX",
    "weapons/LAW/V_LAW.DTX",
    "weapons/HK69/V_69A1.DTX",
    "weapons/AW50/V_AWM.DTX",
    "weapons/PSG1/V_PSG1.DTX",
    "weapons/SPAS15/V_SPAS15.DTX",
    "weapons/USAS12/V_USAS12.DTX",
    "weapons/M870/V_REMINGTON870.DTX",
    "weapons/Grenade/V_FRAG.DTX",
    "weapons/Knife/V_KNIFE.DTX",
};

// The hands of every viewmodel (texture 1 of each model).
inline constexpr std::string_view handsTexturePath = "weapons/shared/VA_TYPEB0.DTX";

// ---------------------------------------------------------------------------------------------
// Cartridges and fixed sounds.

// The magazine sizes, `magazineCapacity`, are in magazine_capacity.h.

// Whether a reload that starts with cartridges still in the weapon may load one more than the
// magazine holds: the one in the chamber. The belt-fed M240G, the single-shot LAW and HK69, the
// grenade and the knife have none.
inline constexpr std::array<bool, weaponCount> chambersExtraCartridge{
    true, true, true, false, true, true, true, true, true,
    false, false, true, true, true, true, true, false, false,
};

// The shot and the empty-trigger sound of each weapon; empty for none (grenade, knife). Every
// other sound a weapon makes comes from its action clips.
inline constexpr std::array<std::string_view, weaponCount> shotSounds{
    "CarbineFire_Shot.wav", "AK47Fire_Shot.wav", "P90Fire_Shot.wav", "FNM240GFire_Shot.wav",
    "B92FFire_Shot.wav", "PistolShot_Silencer.wav", "DesEagleFire_Shot.wav", "MP5KFire_Shot.wav",
    "UMP45Fire_Shot.wav", "LAWFire_Shot.wav", "LS6Fire_Shot.wav", "AWMFire_Shot.wav",
    "PSG1Fire_Shot.wav", "SPAS15Fire_Shot.wav", "USAS12Fire_Shot.wav", "R870Fire_Shot.wav",
    "", "",
};
inline constexpr std::array<std::string_view, weaponCount> dryFireSounds{
    "CarbineFire_Dry.wav", "AK47Fire_Dry.wav", "P90Fire_Dry.wav", "CarbineFire_Dry.wav",
    "B92Fire_Dry.wav", "ParaOrdFire_Dry.wav", "DesEagleFire_Dry.wav", "MP5KFire_Dry.wav",
    "UMP45Fire_Dry.wav", "LAWFire_Dry.wav", "MachFire_Dry.wav", "PSG1Fire_Dry.wav",
    "PSG1Fire_Dry.wav", "SPAS15Fire_Dry.wav", "USAS12Fire_Dry.wav", "ShotgunFire_Dry01.wav",
    "", "",
};

// ---------------------------------------------------------------------------------------------
// Clip roles.

// The clips each weapon plays in its fixed roles. A null entry means the weapon has no such clip.
// Clips outside these roles (the LAW's arming, the bolt and pump cycles, the shotgun's shell loop,
// grenade and knife actions) are named directly by the logic that plays them.
struct WeaponClips {
    const ActionClip* draw;            // the full first draw: the weapon is made ready
    const ActionClip* redraw;          // the draw once made ready; the draw itself where the weapon
                                       // always plays its full draw (LAW, HK69, grenade, knife)
    double redrawSpeed;                // playback speed of the redraw
    const ActionClip* emptyDraw;       // the draw while the weapon holds no cartridge (M9, P14, Desert
                                       // Eagle; the LAW's spent draw)
    const ActionClip* holster;         // the normal holster; equals holsterClips[index]
    const ActionClip* emptyHolster;    // replaces it while the weapon holds no cartridge (M9, P14,
                                       // Desert Eagle; the LAW's spent holster)
    const ActionClip* tacticalReload;  // reload with cartridges left; the M870 starts its shell loop
    const ActionClip* emptyReload;     // reload from empty
    const ActionClip* selectSingle;    // fire-mode switch to single shot; null without a selector
    const ActionClip* selectAutomatic; // fire-mode switch to automatic (the P90 uses one clip both ways)
};

inline constexpr std::array<WeaponClips, weaponCount> weaponClips{{
    {&drawClip, &redrawClip, 1.0, nullptr, &holsterClip, nullptr, &tacticalClip0, &emptyClip0, &selectSingleShot,
     &selectAutomatic},
    {&akDrawClip, &akRedrawClip, 1.0, nullptr, &akHolsterClip, nullptr, &akTacticalClip, &akEmptyClip,
     &akSelectSingleShot, &akSelectAutomatic},
    {&p90DrawClip, &p90RedrawClip, 1.0, nullptr, &p90HolsterClip, nullptr, &p90TacticalClip, &p90EmptyClip,
     &p90SelectMode, &p90SelectMode},
    {&m240DrawClip, &m240RedrawClip, 1.0, nullptr, &m240HolsterClip, nullptr, &m240TacticalClip, &m240EmptyClip,
     &m240SelectSingleShot, &m240SelectAutomatic},
    {&berettaDrawClip, &berettaRedrawClip, 1.0, &berettaEmptyDrawClip, &berettaHolsterClip, &berettaEmptyHolsterClip,
     &berettaTacticalClip, &berettaEmptyClip, nullptr, nullptr},
    {&p14DrawClip, &p14RedrawClip, 1.0, &p14EmptyDrawClip, &p14HolsterClip, &p14EmptyHolsterClip, &p14TacticalClip,
     &p14EmptyClip, nullptr, nullptr},
    {&desertEagleDrawClip, &desertEagleRedrawClip, 1.0, &desertEagleEmptyDrawClip, &desertEagleHolsterClip,
     &desertEagleEmptyHolsterClip, &desertEagleTacticalClip, &desertEagleEmptyClip, nullptr, nullptr},
    {&mp5kDrawClip, &mp5kRedrawClip, 1.0, nullptr, &mp5kHolsterClip, nullptr, &mp5kTacticalClip, &mp5kEmptyClip,
     &mp5kSelectSingleShot, &mp5kSelectAutomatic},
    {&ump45DrawClip, &ump45RedrawClip, 1.0, nullptr, &ump45HolsterClip, nullptr, &ump45TacticalClip, &ump45EmptyClip,
     &ump45SelectSingleShot, &ump45SelectAutomatic},
    {&lawDrawClip, &lawDrawClip, 1.0, &lawSpentDrawClip, &lawHolsterClip, &lawSpentHolsterClip, &lawReloadClip,
     &lawReloadClip, nullptr, nullptr},
    {&hk69DrawClip, &hk69DrawClip, 1.0, nullptr, &hk69HolsterClip, nullptr, &hk69ReloadClip, &hk69ReloadClip, nullptr,
     nullptr},
    {&aw50DrawClip, &aw50RedrawClip, 1.0, nullptr, &aw50HolsterClip, nullptr, &aw50TacticalClip, &aw50EmptyClip,
     nullptr, nullptr},
    {&psg1DrawClip, &psg1RedrawClip, 1.0, nullptr, &psg1HolsterClip, nullptr, &psg1TacticalClip, &psg1EmptyClip,
     nullptr, nullptr},
    {&spas15DrawClip, &spas15RedrawClip, 1.65, nullptr, &spas15HolsterClip, nullptr, &spas15TacticalClip,
     &spas15EmptyClip, nullptr, nullptr},
    {&usas12DrawClip, &usas12RedrawClip, 1.0, nullptr, &usas12HolsterClip, nullptr, &usas12TacticalClip,
     &usas12EmptyClip, &usas12SelectSingle, &usas12SelectAuto},
    {&r870DrawClip, &r870RedrawClip, 0.65, nullptr, &r870HolsterClip, nullptr, &r870ReloadStartClip,
     &r870ReloadStartClip, nullptr, nullptr},
    {&fragDrawClip, &fragDrawClip, 1.0, nullptr, &fragHolsterClip, nullptr, nullptr, nullptr, nullptr, nullptr},
    {&knifeDrawClip, &knifeDrawClip, 1.0, nullptr, &knifeHolsterClip, nullptr, nullptr, nullptr, nullptr, nullptr},
}};

// The normal holster clip of each weapon.
inline constexpr std::array<const ActionClip*, weaponCount> holsterClips{
    &holsterClip, &akHolsterClip, &p90HolsterClip, &m240HolsterClip, &berettaHolsterClip, &p14HolsterClip,
    &desertEagleHolsterClip, &mp5kHolsterClip, &ump45HolsterClip, &lawHolsterClip, &hk69HolsterClip,
    &aw50HolsterClip, &psg1HolsterClip, &spas15HolsterClip, &usas12HolsterClip, &r870HolsterClip,
    &fragHolsterClip, &knifeHolsterClip,
};

// Whether the weapon has a fire-mode selector (M4A1, AK47, P90, M240G, MP5K, UMP45, USAS12).
inline constexpr std::array<bool, weaponCount> hasFireSelector{
    true, true, true, true, false, false, false, true, true,
    false, false, false, false, false, true, false, false, false,
};

// True when `clip` is a draw, redraw or empty draw of `weapon`: a Cycle event in it makes the
// weapon ready. False for an index above 17.
constexpr bool isDrawClip(WeaponIndex weapon, const ActionClip* clip) {
    if (weapon >= weaponCount || clip == nullptr) return false;
    const WeaponClips& clips = weaponClips[weapon];
    return clip == clips.draw || clip == clips.redraw || clip == clips.emptyDraw;
}

// True when `clip` is the normal holster clip of `weapon` or its empty or spent holster clip.
constexpr bool isHolsterClip(WeaponIndex weapon, const ActionClip* clip) {
    if (weapon >= weaponCount || clip == nullptr) return false;
    return clip == holsterClips[weapon] || clip == weaponClips[weapon].emptyHolster;
}

// ---------------------------------------------------------------------------------------------
// Viewmodel placement.

// Per-weapon amounts added to the user's placement settings (model units and degrees).
struct ViewmodelPlacement {
    float offsetRight;    // added to OffsetRight
    float offsetUp;       // added to OffsetUp
    float offsetForward;  // added to OffsetForward
    float fovDelta;       // added to VerticalFov; the sum is clamped to 34..95
    float yawDelta;       // added to YawDegrees
    float pitchDelta;     // added to PitchDegrees
};

inline constexpr std::array<ViewmodelPlacement, weaponCount> viewmodelPlacement{{
    {0.13f, -0.17f, 0.14f, -8.0f, 0.95f, -0.15f},
    {0.18f, -0.07f, 0.2f, -8.0f, 1.0f, -0.25f},
    {1.15f, 1.14f, -2.85f, -11.0f, 0.8f, 1.0f},
    {0.08f, 0.5f, 1.05f, -9.0f, 1.65f, 1.65f},
    {3.4f, -1.2f, -3.65f, -8.0f, -9.0f, -11.0f},
    {1.35f, -0.75f, -2.4f, -8.0f, -6.5f, -8.0f},
    {3.7f, -1.12f, -4.0f, -8.0f, -8.0f, -10.0f},
    {0.65f, 1.45f, -1.6f, -8.0f, 0.65f, 0.3f},
    {-0.45f, 0.75f, -1.8f, -8.0f, 0.65f, 0.3f},
    {-1.15f, 0.6f, 3.6f, -8.0f, 9.5f, 3.6f},
    {-2.15f, 0.95f, -0.1f, -8.0f, 1.0f, 0.0f},
    {1.3f, -0.25f, -1.5f, -8.0f, 14.0f, 3.0f},
    {-3.75f, -0.65f, -0.15f, -8.0f, 7.0f, 2.0f},
    {0.3f, 0.6f, -1.0f, -8.0f, 2.5f, 0.0f},
    {-0.85f, 0.5f, -0.6f, -8.0f, -1.0f, 0.0f},
    {-0.2f, 0.55f, -0.7f, -8.0f, 0.0f, 0.0f},
    {-0.5f, 0.15f, -0.5f, -8.0f, 10.0f, 5.0f},
    {-1.25f, 2.1f, 0.0f, -8.0f, 11.0f, 6.0f},
}};

inline constexpr float minVerticalFov = 34.0f;
inline constexpr float maxVerticalFov = 95.0f;

// ---------------------------------------------------------------------------------------------
// Clip timing lists.

namespace timed_clips {
inline constexpr const ActionClip* m4a1[] = {&tacticalClip0, &tacticalClip1, &emptyClip0, &emptyClip1,
                                             &selectSingleShot, &selectAutomatic, &drawClip, &redrawClip,
                                             &holsterClip};
inline constexpr const ActionClip* ak47[] = {&akDrawClip, &akRedrawClip, &akHolsterClip, &akSelectSingleShot,
                                             &akSelectAutomatic, &akTacticalClip, &akEmptyClip};
inline constexpr const ActionClip* p90[] = {&p90DrawClip, &p90RedrawClip, &p90HolsterClip, &p90TacticalClip,
                                            &p90EmptyClip};
inline constexpr const ActionClip* m240g[] = {&m240DrawClip, &m240RedrawClip, &m240HolsterClip,
                                              &m240SelectSingleShot, &m240SelectAutomatic, &m240TacticalClip,
                                              &m240EmptyClip};
inline constexpr const ActionClip* m9[] = {&berettaDrawClip, &berettaEmptyDrawClip, &berettaHolsterClip,
                                           &berettaEmptyHolsterClip, &berettaTacticalClip, &berettaEmptyClip};
inline constexpr const ActionClip* p14[] = {&p14DrawClip, &p14RedrawClip, &p14EmptyDrawClip, &p14HolsterClip,
                                            &p14EmptyHolsterClip, &p14TacticalClip, &p14EmptyClip};
inline constexpr const ActionClip* desertEagle[] = {&desertEagleDrawClip, &desertEagleEmptyDrawClip,
                                                    &desertEagleHolsterClip, &desertEagleEmptyHolsterClip,
                                                    &desertEagleTacticalClip, &desertEagleEmptyClip};
inline constexpr const ActionClip* mp5k[] = {&mp5kDrawClip, &mp5kRedrawClip, &mp5kHolsterClip,
                                             &mp5kSelectSingleShot, &mp5kSelectAutomatic, &mp5kTacticalClip,
                                             &mp5kEmptyClip};
inline constexpr const ActionClip* ump45[] = {&ump45DrawClip, &ump45RedrawClip, &ump45HolsterClip,
                                              &ump45SelectSingleShot, &ump45SelectAutomatic, &ump45TacticalClip,
                                              &ump45EmptyClip};
inline constexpr const ActionClip* law[] = {&lawDrawClip, &lawHolsterClip, &lawSpentHolsterClip, &lawArmClip};
inline constexpr const ActionClip* hk69[] = {&hk69DrawClip, &hk69HolsterClip, &hk69ReloadClip};
inline constexpr const ActionClip* aw50[] = {&aw50DrawClip, &aw50RedrawClip, &aw50HolsterClip, &aw50TacticalClip,
                                             &aw50EmptyClip, &aw50FireClip, &aw50LastFireClip};
inline constexpr const ActionClip* psg1[] = {&psg1DrawClip, &psg1RedrawClip, &psg1HolsterClip, &psg1TacticalClip,
                                             &psg1EmptyClip};
inline constexpr const ActionClip* spas15[] = {&spas15DrawClip, &spas15RedrawClip, &spas15HolsterClip,
                                               &spas15TacticalClip, &spas15EmptyClip};
inline constexpr const ActionClip* usas12[] = {&usas12DrawClip, &usas12RedrawClip, &usas12HolsterClip,
                                               &usas12TacticalClip, &usas12EmptyClip, &usas12SelectSingle,
                                               &usas12SelectAuto};
inline constexpr const ActionClip* m870[] = {&r870DrawClip, &r870RedrawClip, &r870HolsterClip, &r870FireClip,
                                             &r870LastFireClip, &r870ReloadStartClip, &r870ReloadLoopClip,
                                             &r870ReloadFinishClip, &r870EmptyFinishClip};
inline constexpr const ActionClip* grenade[] = {&fragDrawClip, &fragHolsterClip, &fragPrepareClip, &fragThrowClip};
inline constexpr const ActionClip* knife[] = {&knifeDrawClip, &knifeHolsterClip, &knifeVisualClip,
                                              &knifeAlternateVisualClip, &knifeSecondaryVisualClip};
}  // namespace timed_clips

// For each weapon, the clips whose durationMs must equal the length of their animation in the
// weapon's model, in the order they are compared. Five clips are in no list: the P90's mode
// switch (it plays "idle0"), the M9 and Desert Eagle redraws (their holster played backwards), and
// the LAW's spent draw and reload.
inline constexpr std::array<std::span<const ActionClip* const>, weaponCount> clipTimingList{
    timed_clips::m4a1,  timed_clips::ak47,  timed_clips::p90,  timed_clips::m240g,       timed_clips::m9,
    timed_clips::p14,   timed_clips::desertEagle, timed_clips::mp5k, timed_clips::ump45, timed_clips::law,
    timed_clips::hk69,  timed_clips::aw50,  timed_clips::psg1, timed_clips::spas15,      timed_clips::usas12,
    timed_clips::m870,  timed_clips::grenade, timed_clips::knife,
};

// ---------------------------------------------------------------------------------------------
// The game's weapon.

// The catalogue index of a game weapon type: the first of entries 0..15 of gameWeaponTypes that
// matches, 16 for type 16 (grenade), 17 for type 4 (knife), 18 (unsupportedWeapon) for any other.
WeaponIndex weaponIndexForType(std::int32_t gameWeaponType);

// The weapon-slot record the character `ped` holds, or 0: 0 for a null character, a current slot
// number above 12, or a slot whose weapon type is not in the catalogue. The character pointer may
// be stale, so the current-slot byte and the slot record are read only after a memory probe says
// they are committed and readable; a caller may then read the record's fields (slotWeaponType,
// slotState, slotClipAmmo, slotTotalAmmo, slotStateTimer) within the same frame.
HostAddress currentWeaponSlot(HostAddress ped);

}  // namespace trevik
