/*
 * Describes the weapons' timed actions as constant records, which makeClip checks at compile time.
 * A caller turns elapsed time into a position with clipPositionAt, fires what collectDueEvents
 * returns and finishes at clipEnded, so the milliseconds here set gameplay timing as well as
 * sound. The inline keyword gives each clip one address in the whole program, as comparing by
 * address requires. actionClips lists the clips by hand and clipName searches it, so a new clip
 * also needs a row there and a higher actionClipCount.
 */
#pragma once
// The 115 action clips of the 18 weapons, as global constants (clips are compared by address), and
// the list of all of them with their names in table order (weapon 0 to 17, each weapon's clips in
// its table's order), which the tools and the pack check iterate. Which role each clip plays for
// its weapon (draw, holster, reload...) is in weapon_catalogue.h.

#include <array>
#include <cstddef>
#include <string_view>

#include "weapons/action_clip.h"
#include "common/weapon_index.h"

namespace trevik {

// Plain sound names of the same family, played outside any clip by the sound bank's users.
inline constexpr std::string_view selectorClickSound = "CarbineSelector_Click.wav";
// The same file name as in drawClip's Cycle event, but written separately: changing it here leaves
// the clip's sound as it was.
inline constexpr std::string_view cycleHandleSound = "CarbineBarrel_OutIn.wav";

// 0 M4A1

inline constexpr ActionClip drawClip = makeClip("deploy1", 1834, {
    {709, ClipEventKind::Cycle, "CarbineBarrel_OutIn.wav"},
    {1667, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
});
// Like the other redraw clips in these tables it has no Cycle event, so nothing in it marks the
// weapon as made ready; only a draw clip with a Cycle does that.
inline constexpr ActionClip redrawClip = makeClip("deploy0", 792, {
    {542, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
});
// The click comes almost at once. With 16 ms frames at speed 1 it is not yet due at position 32
// and fires at 48, the first position not below 42.
inline constexpr ActionClip holsterClip = makeClip("stow0", 625, {
    {42, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
});
// ClipIn only plays a sound for this weapon, because collectDueEvents moves cartridges for the
// M870 alone. The reload itself counts at the clip's end, 583 ms after the magazine goes in.
inline constexpr ActionClip tacticalClip0 = makeClip("reload0_clip0", 1917, {
    {250, ClipEventKind::ClipOut, "CarbineClip_Out.wav"},
    {1334, ClipEventKind::ClipIn, "CarbineClip_In.wav"},
});
// The second magazine variant has its own animation and is 167 ms shorter than tacticalClip0 (1750
// against 1917), so choosing a variant also changes how long the reload takes.
inline constexpr ActionClip tacticalClip1 = makeClip("reload0_clip1", 1750, {
    {250, ClipEventKind::ClipOut, "CarbineClip_Out.wav"},
    {1000, ClipEventKind::ClipIn, "CarbineClip_In.wav"},
});
// The swap at 584 ms falls between ClipOut and ClipIn, while the magazine is out, so the change of
// its top cartridge belongs to the exchange. Keep it between those two when retiming.
inline constexpr ActionClip emptyClip0 = makeClip("reload1_clip0", 2875, {
    {250, ClipEventKind::ClipOut, "CarbineClip_Out.wav"},
    {584, ClipEventKind::MagazineSwap, ""},
    {1250, ClipEventKind::ClipIn, "CarbineClip_In.wav"},
    {1750, ClipEventKind::BarrelIn, "CarbineBarrel_In.wav"},
});
// One long frame can make several events due. Going from position 600 to 1010 collects the swap at
// 625 and the ClipIn at 1000 in that order, and the next-event index moves from 1 to 3.
inline constexpr ActionClip emptyClip1 = makeClip("reload1_clip1", 2459, {
    {250, ClipEventKind::ClipOut, "CarbineClip_Out.wav"},
    {625, ClipEventKind::MagazineSwap, ""},
    {1000, ClipEventKind::ClipIn, "CarbineClip_In.wav"},
    {1667, ClipEventKind::BarrelIn, "CarbineBarrel_In.wav"},
});
// The fire mode changes at the event, not at the end: collectDueEvents reports selectFire at 167
// ms, and the remaining 292 ms only finish the animation.
inline constexpr ActionClip selectSingleShot = makeClip("selectfire0", 459, {
    {167, ClipEventKind::SelectFire, "CarbineSelector_Click.wav"},
});
inline constexpr ActionClip selectAutomatic = makeClip("selectfire1", 459, {
    {209, ClipEventKind::SelectFire, "CarbineSelector_Click.wav"},
});

// 1 AK47

inline constexpr ActionClip akDrawClip = makeClip("deploy1", 1350, {
    {231, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
    {776, ClipEventKind::Cycle, "AK47Barrel_Out.wav"},
});
// The click at 375 ms is a Switch, so its volume follows selectorVolume rather than reloadVolume,
// as for SelectFire events.
inline constexpr ActionClip akRedrawClip = makeClip("deploy0", 959, {
    {375, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
});
// The click comes late in this holster, 250 ms before the end, so a clip replaced before position
// 459 never plays it.
inline constexpr ActionClip akHolsterClip = makeClip("stow0", 709, {
    {459, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
});
inline constexpr ActionClip akTacticalClip = makeClip("reload0_clip0", 2459, {
    {750, ClipEventKind::ClipOut, "AK47Clip_Out.wav"},
    {1667, ClipEventKind::ClipIn, "AK47Clip_In.wav"},
});
// The charging handle at 2459 ms is a Cycle event. In a reload clip that kind brings only its
// sound; its meaning of made ready belongs to draw clips. The empty reload takes 875 ms longer
// than akTacticalClip.
inline constexpr ActionClip akEmptyClip = makeClip("reload1_clip0", 3334, {
    {667, ClipEventKind::ClipOut, "AK47Clip_Out.wav"},
    {1000, ClipEventKind::MagazineSwap, ""},
    {1667, ClipEventKind::ClipIn, "AK47Clip_In.wav"},
    {2459, ClipEventKind::Cycle, "AK47Barrel_OutIn.wav"},
});
inline constexpr ActionClip akSelectSingleShot = makeClip("selectfire0", 1292, {
    {625, ClipEventKind::SelectFire, "CarbineSelector_Click.wav"},
});
// Length and event time equal those of akSelectSingleShot; the animation name differs. They stay
// two clips, since the address tells which one is playing.
inline constexpr ActionClip akSelectAutomatic = makeClip("selectfire1", 1292, {
    {625, ClipEventKind::SelectFire, "CarbineSelector_Click.wav"},
});

// 2 P90

inline constexpr ActionClip p90DrawClip = makeClip("deploy1", 792, {
    {209, ClipEventKind::Switch, "P90Switch_Off.wav"},
    {417, ClipEventKind::Cycle, "P90Barrel_OutIn.wav"},
});
// The switch sound comes 125 ms before the end, and p90HolsterClip has its own 125 ms after the
// start, so the two clips mirror each other over the same 375 ms.
inline constexpr ActionClip p90RedrawClip = makeClip("deploy0", 375, {
    {250, ClipEventKind::Switch, "P90Switch_Off.wav"},
});
inline constexpr ActionClip p90HolsterClip = makeClip("stow0", 375, {
    {125, ClipEventKind::Switch, "P90Switch_On.wav"},
});
inline constexpr ActionClip p90TacticalClip = makeClip("reload0_clip0", 2459, {
    {417, ClipEventKind::ClipOut, "P90Clip_Out.wav"},
    {1584, ClipEventKind::ClipIn, "P90Clip_In.wav"},
});
// No MagazineSwap here, so this reload leaves the drawn state of the top cartridge as it was. The
// handle is pulled at 2459 ms, the moment at which p90TacticalClip would already have ended.
inline constexpr ActionClip p90EmptyClip = makeClip("reload1_clip0", 3084, {
    {459, ClipEventKind::ClipOut, "P90Clip_Out.wav"},
    {1584, ClipEventKind::ClipIn, "P90Clip_In.wav"},
    {2459, ClipEventKind::Cycle, "P90Barrel_OutIn.wav"},
});
// Plays an idle animation, and one clip serves this weapon where others have a pair. The record
// holds no fire mode, so the mode to switch to has to be kept outside the clip. The event sits at
// the middle, 225 / 2 cut to 112.
inline constexpr ActionClip p90SelectMode = makeClip("idle0", 225, {
    {112, ClipEventKind::SelectFire, "P90Switch_Off.wav"},
});

// 3 M240G

inline constexpr ActionClip m240DrawClip = makeClip("deploy1", 1450, {
    {89, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
    {660, ClipEventKind::Cycle, "CarbineSpec_CockHandle.wav"},
});
// The click at 84 ms mirrors the one in m240HolsterClip: both clips last 792 ms, and 792 - 84 =
// 708.
inline constexpr ActionClip m240RedrawClip = makeClip("deploy0", 792, {
    {84, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
});
inline constexpr ActionClip m240HolsterClip = makeClip("stow0", 792, {
    {708, ClipEventKind::Switch, "CarbineSelector_Click.wav"},
});
// Here BarrelIn stands for the feed cover closing, the counterpart of LatchOpen at 209 ms. The
// belt is in at 2875 ms, yet the reload is not finished until 4792.
inline constexpr ActionClip m240TacticalClip = makeClip("reload0_clip0", 4792, {
    {209, ClipEventKind::LatchOpen, "FNM240AmmoLatchOpen.wav"},
    {417, ClipEventKind::ClipOut, "FNM240ChainRelease.wav"},
    {2875, ClipEventKind::ClipIn, "FNM240ChainAttach.wav"},
    {3959, ClipEventKind::BarrelIn, "FNM240AmmoLatchClose.wav"},
});
// The longest clip of the table. It has no ClipOut event; the charging handle at 2625 ms takes
// that place between opening the cover and attaching the new belt. Code that waits for a ClipOut
// in every reload would miss this one.
inline constexpr ActionClip m240EmptyClip = makeClip("reload1_clip0", 7459, {
    {209, ClipEventKind::LatchOpen, "FNM240AmmoLatchOpen.wav"},
    {2625, ClipEventKind::Cycle, "CarbineSpec_CockHandle.wav"},
    {5209, ClipEventKind::ClipIn, "FNM240ChainAttach.wav"},
    {6625, ClipEventKind::BarrelIn, "FNM240AmmoLatchClose.wav"},
});
// Selector clips of this weapon last 959 ms, but the mode is already changed at 375.
inline constexpr ActionClip m240SelectSingleShot = makeClip("selectfire0", 959, {
    {375, ClipEventKind::SelectFire, "CarbineSelector_Click.wav"},
});
inline constexpr ActionClip m240SelectAutomatic = makeClip("selectfire1", 959, {
    {375, ClipEventKind::SelectFire, "CarbineSelector_Click.wav"},
});

// 4 M9

inline constexpr ActionClip berettaDrawClip = makeClip("deploy1", 1250, {
    {119, ClipEventKind::Switch, "B92Switch_Off.wav"},
    {714, ClipEventKind::Cycle, "GlockBarrel_OutIn.wav"},
});
// The holster animation played backwards. Event times still count from the clip's start, so they
// must be mirrored by hand: at position 417 the pose is taken at 959 - 417 = 542 ms, which is
// where berettaHolsterClip has its own switch event.
inline constexpr ActionClip berettaRedrawClip = makeClip("stow0", 959, {
    {417, ClipEventKind::Switch, "B92Switch_Off.wav"},
}, playReversed);
// Has a Cycle event at 1000 ms like the normal draw, so it too marks the weapon as made ready, but
// with its own animation and another slide sound.
inline constexpr ActionClip berettaEmptyDrawClip = makeClip("deploy2", 1750, {
    {167, ClipEventKind::Switch, "B92Switch_Off.wav"},
    {1000, ClipEventKind::Cycle, "B92Barrel_Out.wav"},
});
// berettaRedrawClip plays this same animation in reverse, so a change of its length or event time
// has to be carried over there as well.
inline constexpr ActionClip berettaHolsterClip = makeClip("stow0", 959, {
    {542, ClipEventKind::Switch, "B92Switch_On.wav"},
});
// The slide closing is its single event; unlike berettaHolsterClip it has no Switch, so no sound
// here follows selectorVolume.
inline constexpr ActionClip berettaEmptyHolsterClip = makeClip("stow1", 1459, {
    {709, ClipEventKind::BarrelIn, "B92Barrel_In.wav"},
});
inline constexpr ActionClip berettaTacticalClip = makeClip("reload0_clip0", 3917, {
    {834, ClipEventKind::ClipOut, "B92Clip_Out.wav"},
    {2750, ClipEventKind::ClipIn, "B92Clip_In.wav"},
});
// The swap at 2250 ms lies in the long span with the magazine out, from 625 to 2959. The slide
// closes at 4209, and 750 ms more pass before the reload counts as finished.
inline constexpr ActionClip berettaEmptyClip = makeClip("reload1_clip0", 4959, {
    {625, ClipEventKind::ClipOut, "B92Clip_Out.wav"},
    {2250, ClipEventKind::MagazineSwap, ""},
    {2959, ClipEventKind::ClipIn, "B92Clip_In.wav"},
    {4209, ClipEventKind::BarrelIn, "B92Barrel_In.wav"},
});

// 5 P14

inline constexpr ActionClip p14DrawClip = makeClip("deploy1", 1875, {
    {833, ClipEventKind::Switch, "ParaOrdSwitch_Off.wav"},
    {1041, ClipEventKind::Cycle, "ParaOrdBarrel_OutIn.wav"},
});
// Longer than p14DrawClip (2250 against 1875 ms), so a redraw must not be taken for the quicker
// way to bring this weapon up.
inline constexpr ActionClip p14RedrawClip = makeClip("deploy0", 2250, {
    {1416, ClipEventKind::Switch, "ParaOrdSwitch_Off.wav"},
});
inline constexpr ActionClip p14EmptyDrawClip = makeClip("deploy2", 1750, {
    {833, ClipEventKind::Switch, "ParaOrdSwitch_Off.wav"},
    {1083, ClipEventKind::Cycle, "ParaOrdBarrel_Out.wav"},
});
inline constexpr ActionClip p14HolsterClip = makeClip("stow0", 541, {
    {208, ClipEventKind::Switch, "ParaOrdSwitch_On.wav"},
});
// The slide closes first, at 292 ms, and the safety follows at 500; the two sounds take different
// volume settings, reloadVolume and then selectorVolume.
inline constexpr ActionClip p14EmptyHolsterClip = makeClip("stow1", 959, {
    {292, ClipEventKind::BarrelIn, "ParaOrdBarrel_In.wav"},
    {500, ClipEventKind::Switch, "ParaOrdSwitch_On.wav"},
});
inline constexpr ActionClip p14TacticalClip = makeClip("reload0_clip0", 2916, {
    {436, ClipEventKind::ClipOut, "ParaOrdClip_Out.wav"},
    {2166, ClipEventKind::ClipIn, "ParaOrdClip_In.wav"},
});
// The magazine leaves at 436 ms exactly as in p14TacticalClip. The ways part afterwards: this clip
// adds the swap at 1375 and the closing slide at 2541, yet ends only 125 ms later.
inline constexpr ActionClip p14EmptyClip = makeClip("reload1_clip0", 3041, {
    {436, ClipEventKind::ClipOut, "ParaOrdClip_Out.wav"},
    {1375, ClipEventKind::MagazineSwap, ""},
    {1875, ClipEventKind::ClipIn, "ParaOrdClip_In.wav"},
    {2541, ClipEventKind::BarrelIn, "ParaOrdBarrel_In.wav"},
});

// 6 DesertEagle

inline constexpr ActionClip desertEagleDrawClip = makeClip("deploy1", 1250, {
    {59, ClipEventKind::Switch, "DesEagleSwitch_Off.wav"},
    {774, ClipEventKind::Cycle, "DesEagleBarrel_OutIn.wav"},
});
// Reverses desertEagleHolsterClip's animation, with the event mirrored: 959 - 459 = 500. Change
// one clip and the other's event time has to be worked out again.
inline constexpr ActionClip desertEagleRedrawClip = makeClip("stow0", 959, {
    {500, ClipEventKind::Switch, "DesEagleSwitch_Off.wav"},
}, playReversed);
// Takes more than twice as long as desertEagleDrawClip, and the Cycle that marks the weapon ready
// comes at 1042 ms instead of 774.
inline constexpr ActionClip desertEagleEmptyDrawClip = makeClip("deploy2", 2583, {
    {83, ClipEventKind::Switch, "DesEagleSwitch_Off.wav"},
    {1042, ClipEventKind::Cycle, "DesEagleBarrel_Out.wav"},
});
inline constexpr ActionClip desertEagleHolsterClip = makeClip("stow0", 959, {
    {459, ClipEventKind::Switch, "DesEagleSwitch_On.wav"},
});
inline constexpr ActionClip desertEagleEmptyHolsterClip = makeClip("stow1", 1125, {
    {709, ClipEventKind::BarrelIn, "DesEagleBarrel_In.wav"},
});
inline constexpr ActionClip desertEagleTacticalClip = makeClip("reload0_clip0", 3917, {
    {584, ClipEventKind::ClipOut, "DesEagleClip_Out.wav"},
    {2750, ClipEventKind::ClipIn, "DesEagleClip_In.wav"},
});
// Shorter than desertEagleTacticalClip (3375 against 3917 ms), so the rule that an empty reload
// costs more time does not hold for this weapon.
inline constexpr ActionClip desertEagleEmptyClip = makeClip("reload1_clip0", 3375, {
    {625, ClipEventKind::ClipOut, "DesEagleClip_Out.wav"},
    {959, ClipEventKind::MagazineSwap, ""},
    {2084, ClipEventKind::ClipIn, "DesEagleClip_In.wav"},
    {2792, ClipEventKind::BarrelIn, "DesEagleBarrel_In.wav"},
});

// 7 MP5K

inline constexpr ActionClip mp5kDrawClip = makeClip("deploy1", 1292, {
    {459, ClipEventKind::Cycle, "MP5KBarrel_Out.wav"},
    {709, ClipEventKind::Switch, "MP5KSwitch_Off.wav"},
});
inline constexpr ActionClip mp5kRedrawClip = makeClip("deploy0", 959, {
    {625, ClipEventKind::Switch, "MP5KSwitch_Off.wav"},
});
inline constexpr ActionClip mp5kHolsterClip = makeClip("stow0", 959, {
    {417, ClipEventKind::Switch, "MP5KSwitch_On.wav"},
});
inline constexpr ActionClip mp5kTacticalClip = makeClip("reload0_clip0", 2459, {
    {625, ClipEventKind::ClipOut, "MP5KClip_Out.wav"},
    {1542, ClipEventKind::ClipIn, "MP5KClip_In.wav"},
});
// BarrelIn comes first here, before the magazine is out. The kinds may stand in whatever order the
// animation needs; makeClip insists on ascending times alone, which collectDueEvents relies on
// when it stops at the first event not yet due.
inline constexpr ActionClip mp5kEmptyClip = makeClip("reload1_clip0", 3959, {
    {375, ClipEventKind::BarrelIn, "MP5KBarrel_In.wav"},
    {1209, ClipEventKind::ClipOut, "MP5KClip_Out.wav"},
    {1459, ClipEventKind::MagazineSwap, ""},
    {2292, ClipEventKind::ClipIn, "MP5KClip_In.wav"},
    {3042, ClipEventKind::Cycle, "MP5KBarrel_Out.wav"},
});
inline constexpr ActionClip mp5kSelectSingleShot = makeClip("selectfire0", 459, {
    {209, ClipEventKind::SelectFire, "MP5KSwitch_Off.wav"},
});
// The mode changes 83 ms later than in mp5kSelectSingleShot (292 against 209), though both clips
// last 459 ms.
inline constexpr ActionClip mp5kSelectAutomatic = makeClip("selectfire1", 459, {
    {292, ClipEventKind::SelectFire, "MP5KSwitch_Off.wav"},
});

// 8 UMP45

inline constexpr ActionClip ump45DrawClip = makeClip("deploy1", 2083, {
    {416, ClipEventKind::Cycle, "UMP45Barrel_OutIn.wav"},
    {1333, ClipEventKind::Switch, "UMP45Switch_Off.wav"},
});
inline constexpr ActionClip ump45RedrawClip = makeClip("deploy0", 833, {
    {541, ClipEventKind::Switch, "UMP45Switch_Off.wav"},
});
// An event at time 0 is due in the first frame: at position 0 the test 0 > 0 is false, so
// collectDueEvents takes it. The sound therefore starts with the holster itself.
inline constexpr ActionClip ump45HolsterClip = makeClip("stow0", 1084, {
    {0, ClipEventKind::Switch, "UMP45Switch_On.wav"},
});
inline constexpr ActionClip ump45TacticalClip = makeClip("reload0_clip0", 2708, {
    {541, ClipEventKind::ClipOut, "UMP45Clip_Out.wav"},
    {1583, ClipEventKind::ClipIn, "UMP45Clip_In.wav"},
});
// The handle is pulled at 291 ms and the bolt closes only at 3958, after the new magazine is in.
// Between them come the magazine's three steps, with the swap after ClipOut.
inline constexpr ActionClip ump45EmptyClip = makeClip("reload1_clip0", 5000, {
    {291, ClipEventKind::Cycle, "UMP45Barrel_Out.wav"},
    {1250, ClipEventKind::ClipOut, "UMP45Clip_Out.wav"},
    {2250, ClipEventKind::MagazineSwap, ""},
    {2708, ClipEventKind::ClipIn, "UMP45Clip_In.wav"},
    {3958, ClipEventKind::BarrelIn, "UMP45Barrel_In.wav"},
});
inline constexpr ActionClip ump45SelectSingleShot = makeClip("selectfire0", 375, {
    {250, ClipEventKind::SelectFire, "UMP45Switch_Off.wav"},
});
// This selector clip switches the mode at 125 ms, half the wait of ump45SelectSingleShot, within
// the same 375 ms.
inline constexpr ActionClip ump45SelectAutomatic = makeClip("selectfire1", 375, {
    {125, ClipEventKind::SelectFire, "UMP45Switch_Off.wav"},
});

// 9 LAW

inline constexpr ActionClip lawDrawClip = makeClip("deploy0", 2375, {
    {625, ClipEventKind::Switch, "LawPin_Open.wav"},
    {1542, ClipEventKind::Cycle, "LawBarrel_Out.wav"},
});
// A clip without events: collectDueEvents returns nothing and its length is all that counts.
// Played backwards, it starts at pose 459 and ends at pose 0 of lawSpentHolsterClip's animation.
// Without a Cycle it does not mark the weapon as made ready, as lawDrawClip does.
inline constexpr ActionClip lawSpentDrawClip = makeClip("stow1", 459, {}, playReversed);
// The tube closes at 667 ms and the pin at 1583, the reverse of the order in lawDrawClip, but with
// separate times of its own: this clip lasts 2292 ms, not 2375.
inline constexpr ActionClip lawHolsterClip = makeClip("stow0", 2292, {
    {667, ClipEventKind::BarrelIn, "LAWBarrel_In.wav"},
    {1583, ClipEventKind::Switch, "LawPin_Close.wav"},
});
inline constexpr ActionClip lawSpentHolsterClip = makeClip("stow1", 459, {});
// Equals lawSpentHolsterClip followed by lawDrawClip: 459 + 625 = 1084, 459 + 1542 = 2001 and 459
// + 2375 = 2834. The sums are written out, so a retiming of either clip does not reach this one.
inline constexpr ActionClip lawReloadClip = makeClip("reload_law", 2834, {
    {1084, ClipEventKind::Switch, "LawPin_Open.wav"},
    {2001, ClipEventKind::Cycle, "LawBarrel_Out.wav"},
});
// Arming is a Switch event, so its sound follows selectorVolume with a loudness factor of 1, and
// it changes no fire mode.
inline constexpr ActionClip lawArmClip = makeClip("primary", 709, {
    {375, ClipEventKind::Switch, "LAWArmSwitch.wav"},
});

// 10 HK69

inline constexpr ActionClip hk69DrawClip = makeClip("deploy0", 1459, {
    {459, ClipEventKind::Switch, "PistolSelectSwitch02.wav"},
});
inline constexpr ActionClip hk69HolsterClip = makeClip("stow0", 1292, {
    {584, ClipEventKind::Switch, "PistolSelectSwitch01.wav"},
});
// The swap stands at 0, so the top cartridge's drawn state toggles in the first frame, long before
// ClipOut at 2125 ms. An interruption of the reload after that frame finds it already toggled.
inline constexpr ActionClip hk69ReloadClip = makeClip("reload0_clip0", 6042, {
    {0, ClipEventKind::MagazineSwap, ""},
    {1209, ClipEventKind::Cycle, "LS6Barrel_Out.wav"},
    {2125, ClipEventKind::ClipOut, "LS6Clip_Out.wav"},
    {3542, ClipEventKind::ClipIn, "LS6Clip_In.wav"},
    {5042, ClipEventKind::BarrelIn, "LS6Barrel_In.wav"},
});

// 11 AW50

inline constexpr ActionClip aw50DrawClip = makeClip("deploy1", 3200, {
    {1067, ClipEventKind::Cycle, "PSG1Barrel_OutIn.wav"},
    {2267, ClipEventKind::Switch, "PSG1Switch_Off.wav"},
});
inline constexpr ActionClip aw50RedrawClip = makeClip("deploy0", 1633, {
    {733, ClipEventKind::Switch, "PSG1Switch_Off.wav"},
});
// The Switch sound of this weapon is lifted by 2.45: with the game's effects at 64 or more and
// selectorVolume 0.4 it goes to the mixer at 0.98.
inline constexpr ActionClip aw50HolsterClip = makeClip("stow0", 1166, {
    {600, ClipEventKind::Switch, "PSG1Switch_On.wav"},
});
inline constexpr ActionClip aw50TacticalClip = makeClip("reload0_clip0", 1967, {
    {633, ClipEventKind::ClipOut, "PSG1Clip_Out.wav"},
    {1100, ClipEventKind::ClipIn, "PSG1Clip_In.wav"},
});
// Uses all eight event places; one more does not compile unless maxClipEvents grows. The casing
// leaves at 1366 ms, after the bolt opens at 1100, which supplies the ejection that
// aw50LastFireClip lacks.
inline constexpr ActionClip aw50EmptyClip = makeClip("reload1_clip0", 4166, {
    {466, ClipEventKind::Switch, "PSG1Switch_On.wav"},
    {1100, ClipEventKind::Cycle, "PSG1Barrel_Out.wav"},
    {1366, ClipEventKind::EjectCasing, ""},
    {1833, ClipEventKind::ClipOut, "PSG1Clip_Out.wav"},
    {2100, ClipEventKind::MagazineSwap, ""},
    {2400, ClipEventKind::ClipIn, "PSG1Clip_In.wav"},
    {2900, ClipEventKind::BarrelIn, "PSG1Barrel_In.wav"},
    {3633, ClipEventKind::Switch, "PSG1Switch_Off.wav"},
});
// Working the bolt is part of the shot, and the casing leaves 134 ms after the bolt sound starts.
// At speed 1 the whole action lasts 2800 ms.
inline constexpr ActionClip aw50FireClip = makeClip("fire", 2800, {
    {1233, ClipEventKind::Cycle, "PSG1Barrel_OutIn.wav"},
    {1367, ClipEventKind::EjectCasing, ""},
});
// No bolt cycle and no casing: the clip is over after 467 ms, and the ejection is found in
// aw50EmptyClip instead.
inline constexpr ActionClip aw50LastFireClip = makeClip("fire_last", 467, {});

// 12 PSG1

inline constexpr ActionClip psg1DrawClip = makeClip("deploy1", 1542, {
    {292, ClipEventKind::Switch, "PSG1Switch_Off.wav"},
    {875, ClipEventKind::Cycle, "PSG1Barrel_In.wav"},
});
inline constexpr ActionClip psg1RedrawClip = makeClip("deploy0", 959, {
    {292, ClipEventKind::Switch, "PSG1Switch_Off.wav"},
});
// Mirrors the click of psg1RedrawClip over the same length, 959 - 292 = 667, though it runs its
// own animation forwards.
inline constexpr ActionClip psg1HolsterClip = makeClip("stow0", 959, {
    {667, ClipEventKind::Switch, "PSG1Switch_On.wav"},
});
inline constexpr ActionClip psg1TacticalClip = makeClip("reload0_clip0", 2625, {
    {1209, ClipEventKind::ClipOut, "PSG1Clip_Out.wav"},
    {2042, ClipEventKind::ClipIn, "PSG1Clip_In.wav"},
});
// Bolt open at 625 ms, bolt closed at 3459, with the whole magazine exchange in between. Unlike
// aw50EmptyClip it has no EjectCasing event.
inline constexpr ActionClip psg1EmptyClip = makeClip("reload1_clip0", 3959, {
    {625, ClipEventKind::Cycle, "PSG1Barrel_Out.wav"},
    {1792, ClipEventKind::ClipOut, "PSG1Clip_Out.wav"},
    {2125, ClipEventKind::MagazineSwap, ""},
    {2542, ClipEventKind::ClipIn, "PSG1Clip_In.wav"},
    {3459, ClipEventKind::BarrelIn, "PSG1Barrel_In.wav"},
});

// 13 SPAS15

inline constexpr ActionClip spas15DrawClip = makeClip("deploy1", 1750, {
    {629, ClipEventKind::Switch, "SPAS15Switch_Off.wav"},
    {1148, ClipEventKind::Cycle, "SPAS15Barrel_OutIn.wav"},
});
// Slower than spas15DrawClip (2333 against 1750 ms). Its click is lifted by the factor 3.25 that
// clipEventLoudness gives this weapon's Switch events.
inline constexpr ActionClip spas15RedrawClip = makeClip("deploy0", 2333, {
    {1000, ClipEventKind::Switch, "SPAS15Switch_Off.wav"},
});
inline constexpr ActionClip spas15HolsterClip = makeClip("stow0", 792, {
    {334, ClipEventKind::Switch, "SPAS15Switch_On.wav"},
});
inline constexpr ActionClip spas15TacticalClip = makeClip("reload0_clip0", 3292, {
    {709, ClipEventKind::ClipOut, "SPAS15Clip_Out.wav"},
    {1917, ClipEventKind::ClipIn, "SPAS15Clip_In.wav"},
});
// The swap comes 208 ms after the magazine leaves and 417 ms before the next one goes in. The
// empty reload is just 125 ms longer than spas15TacticalClip.
inline constexpr ActionClip spas15EmptyClip = makeClip("reload1_clip0", 3417, {
    {125, ClipEventKind::Cycle, "SPAS15Barrel_Out.wav"},
    {959, ClipEventKind::ClipOut, "SPAS15Clip_Out.wav"},
    {1167, ClipEventKind::MagazineSwap, ""},
    {1584, ClipEventKind::ClipIn, "SPAS15Clip_In.wav"},
    {2500, ClipEventKind::BarrelIn, "SPAS15Barrel_In.wav"},
});

// 14 USAS12

inline constexpr ActionClip usas12DrawClip = makeClip("deploy1", 1100, {
    {533, ClipEventKind::Cycle, "USAS12Barrel_OutIn.wav"},
    {900, ClipEventKind::Switch, "USAS12Switch_Semi.wav"},
});
inline constexpr ActionClip usas12RedrawClip = makeClip("deploy0", 800, {
    {500, ClipEventKind::Switch, "USAS12Switch_Semi.wav"},
});
inline constexpr ActionClip usas12HolsterClip = makeClip("stow0", 533, {
    {300, ClipEventKind::Switch, "USAS12Switch_Safe.wav"},
});
// The animation ends in clip1, where most other weapons use clip0. The name is looked up in the
// weapon's own model, so it cannot be copied over from another weapon.
inline constexpr ActionClip usas12TacticalClip = makeClip("reload0_clip1", 1967, {
    {300, ClipEventKind::ClipOut, "USAS12Clip_Out.wav"},
    {1067, ClipEventKind::ClipIn, "USAS12Clip_In.wav"},
});
// BarrelIn appears twice, at 233 and 2200 ms. The same kind may repeat in a clip, so code that
// needs one particular event has to go by its position, not by its kind.
inline constexpr ActionClip usas12EmptyClip = makeClip("reload1_clip1", 2633, {
    {233, ClipEventKind::BarrelIn, "USAS12Barrel_Out.wav"},
    {633, ClipEventKind::ClipOut, "USAS12Clip_Out.wav"},
    {933, ClipEventKind::MagazineSwap, ""},
    {1533, ClipEventKind::ClipIn, "USAS12Clip_In.wav"},
    {2200, ClipEventKind::BarrelIn, "USAS12Barrel_In.wav"},
});
// This weapon's SelectFire sound is the one lifted by 3.25. With the game's effects byte at 32 and
// selectorVolume 0.5 it plays at 0.5 x 3.25 x 0.5 = 0.8125.
inline constexpr ActionClip usas12SelectSingle = makeClip("selectfire0", 300, {
    {133, ClipEventKind::SelectFire, "USAS12Switch_Semi.wav"},
});
inline constexpr ActionClip usas12SelectAuto = makeClip("selectfire1", 367, {
    {133, ClipEventKind::SelectFire, "USAS12Switch_Semi.wav"},
});

// 15 M870

inline constexpr ActionClip r870DrawClip = makeClip("deploy1", 1125, {
    {84, ClipEventKind::Switch, "ShotgunSelectSwitch01.wav"},
    {584, ClipEventKind::Cycle, "R870Pump.wav"},
});
// Only the switch sound; the pump that marks the weapon as made ready is in r870DrawClip.
inline constexpr ActionClip r870RedrawClip = makeClip("deploy0", 459, {
    {84, ClipEventKind::Switch, "ShotgunSelectSwitch01.wav"},
});
inline constexpr ActionClip r870HolsterClip = makeClip("stow0", 709, {
    {292, ClipEventKind::Switch, "ShotgunSelectSwitch02.wav"},
});
// Pumping is part of the shot: the casing leaves 42 ms after the pump sound starts, and the action
// is over at 959 ms.
inline constexpr ActionClip r870FireClip = makeClip("fire", 959, {
    {542, ClipEventKind::Cycle, "R870Pump.wav"},
    {584, ClipEventKind::EjectCasing, ""},
});
// Has neither pump nor casing. Both come later, in r870EmptyFinishClip, so the spent casing is
// thrown out at the end of the reload.
inline constexpr ActionClip r870LastFireClip = makeClip("fire_last", 459, {});
// Already loads the first shell, at 1125 ms, if the weapon is below its reload target and the
// reserve is not empty. A reload broken off before that moment has loaded nothing.
inline constexpr ActionClip r870ReloadStartClip = makeClip("reload0_clip0", 2042, {
    {1125, ClipEventKind::ClipIn, "BM1Clip_In.wav"},
});
// Each play loads at most one shell. With a target of 7, 5 loaded and 1 in reserve, the event at
// 917 ms gives 6 and 0; another play would still sound but load nothing, so the caller has to
// decide when to stop repeating.
inline constexpr ActionClip r870ReloadLoopClip = makeClip("r10", 1583, {
    {917, ClipEventKind::ClipIn, "BM1Clip_In.wav"},
});
// Closes the reload without pumping. The start clip, two loops and this one take 2042 + 2 x 1583 +
// 450 = 5658 ms at speed 1 and can load three shells.
inline constexpr ActionClip r870ReloadFinishClip = makeClip("reload3", 450, {});
// Makes up for the pump missing from r870LastFireClip, with the casing 83 ms after the pump sound.
// That costs 967 ms more than r870ReloadFinishClip.
inline constexpr ActionClip r870EmptyFinishClip = makeClip("reload2", 1417, {
    {750, ClipEventKind::Cycle, "R870Pump.wav"},
    {833, ClipEventKind::EjectCasing, ""},
});

// 16 Grenade

inline constexpr ActionClip fragDrawClip = makeClip("deploy0", 792, {
    {334, ClipEventKind::Switch, "flashgrenade_pinring.wav"},
});
inline constexpr ActionClip fragHolsterClip = makeClip("stow0", 459, {
    {125, ClipEventKind::Switch, "flashgrenade_pinring.wav"},
});
// Pulling the pin is a Cycle event as well, but the release belongs to the Cycle in fragThrowClip.
// Code that handles Cycle must therefore know which clip is playing.
inline constexpr ActionClip fragPrepareClip = makeClip("pullpin", 959, {
    {542, ClipEventKind::Cycle, "FragGrenadePin.wav"},
});
// The event at 42 ms releases the grenade as well as sounding the spoon, so moving it moves the
// throw. The other 375 ms only complete the motion.
inline constexpr ActionClip fragThrowClip = makeClip("firehigh", 417, {
    {42, ClipEventKind::Cycle, "flashgrenade_spoon.wav"},
});

// 17 Knife

inline constexpr ActionClip knifeDrawClip = makeClip("deploy0", 584, {});
inline constexpr ActionClip knifeHolsterClip = makeClip("stow0", 500, {});
// The swipe sound comes at 250 ms, the middle of the clip. For the knife this Cycle has no
// made-ready meaning, as that is tied to draw clips.
inline constexpr ActionClip knifeVisualClip = makeClip("primary", 500, {
    {250, ClipEventKind::Cycle, "KnifeSwipe01.wav"},
});
inline constexpr ActionClip knifeAlternateVisualClip = makeClip("primary2", 625, {
    {250, ClipEventKind::Cycle, "KnifeSwipe02.wav"},
});
// The quickest of the three swings, with the swipe at 167 ms; it shares its sound file with
// knifeAlternateVisualClip.
inline constexpr ActionClip knifeSecondaryVisualClip = makeClip("secondary", 459, {
    {167, ClipEventKind::Cycle, "KnifeSwipe02.wav"},
});

// ---------------------------------------------------------------------------------------------
// Every clip by name.

struct NamedClip {
    // Typed by hand beside the address, so renaming a clip's constant does not rename it here.
    std::string_view name;  // the clip's name as the tools print it
    const ActionClip* clip;
    // Also typed by hand: the compiler does not check it against the group the clip stands in.
    WeaponIndex weapon;     // the weapon whose model plays it
};

// Has to equal the number of rows below. More rows than this do not compile, but fewer do, and
// leave entries at the end with a null clip pointer that code walking the list would meet.
inline constexpr std::size_t actionClipCount = 115;

// Stores addresses, not copies, so a clip taken from this list compares equal to the same clip
// used elsewhere. The rows run by weapon index from 0 to 17, and a new clip belongs at its place
// in its weapon's group.
inline constexpr std::array<NamedClip, actionClipCount> actionClips{{
    NamedClip{"drawClip", &drawClip, 0},
    NamedClip{"redrawClip", &redrawClip, 0},
    NamedClip{"holsterClip", &holsterClip, 0},
    NamedClip{"tacticalClip0", &tacticalClip0, 0},
    NamedClip{"tacticalClip1", &tacticalClip1, 0},
    NamedClip{"emptyClip0", &emptyClip0, 0},
    NamedClip{"emptyClip1", &emptyClip1, 0},
    NamedClip{"selectSingleShot", &selectSingleShot, 0},
    NamedClip{"selectAutomatic", &selectAutomatic, 0},
    NamedClip{"akDrawClip", &akDrawClip, 1},
    NamedClip{"akRedrawClip", &akRedrawClip, 1},
    NamedClip{"akHolsterClip", &akHolsterClip, 1},
    NamedClip{"akTacticalClip", &akTacticalClip, 1},
    NamedClip{"akEmptyClip", &akEmptyClip, 1},
    NamedClip{"akSelectSingleShot", &akSelectSingleShot, 1},
    NamedClip{"akSelectAutomatic", &akSelectAutomatic, 1},
    NamedClip{"p90DrawClip", &p90DrawClip, 2},
    NamedClip{"p90RedrawClip", &p90RedrawClip, 2},
    NamedClip{"p90HolsterClip", &p90HolsterClip, 2},
    NamedClip{"p90TacticalClip", &p90TacticalClip, 2},
    NamedClip{"p90EmptyClip", &p90EmptyClip, 2},
    NamedClip{"p90SelectMode", &p90SelectMode, 2},
    NamedClip{"m240DrawClip", &m240DrawClip, 3},
    NamedClip{"m240RedrawClip", &m240RedrawClip, 3},
    NamedClip{"m240HolsterClip", &m240HolsterClip, 3},
    NamedClip{"m240TacticalClip", &m240TacticalClip, 3},
    NamedClip{"m240EmptyClip", &m240EmptyClip, 3},
    NamedClip{"m240SelectSingleShot", &m240SelectSingleShot, 3},
    NamedClip{"m240SelectAutomatic", &m240SelectAutomatic, 3},
    NamedClip{"berettaDrawClip", &berettaDrawClip, 4},
    NamedClip{"berettaRedrawClip", &berettaRedrawClip, 4},
    NamedClip{"berettaEmptyDrawClip", &berettaEmptyDrawClip, 4},
    NamedClip{"berettaHolsterClip", &berettaHolsterClip, 4},
    NamedClip{"berettaEmptyHolsterClip", &berettaEmptyHolsterClip, 4},
    NamedClip{"berettaTacticalClip", &berettaTacticalClip, 4},
    NamedClip{"berettaEmptyClip", &berettaEmptyClip, 4},
    NamedClip{"p14DrawClip", &p14DrawClip, 5},
    NamedClip{"p14RedrawClip", &p14RedrawClip, 5},
    NamedClip{"p14EmptyDrawClip", &p14EmptyDrawClip, 5},
    NamedClip{"p14HolsterClip", &p14HolsterClip, 5},
    NamedClip{"p14EmptyHolsterClip", &p14EmptyHolsterClip, 5},
    NamedClip{"p14TacticalClip", &p14TacticalClip, 5},
    NamedClip{"p14EmptyClip", &p14EmptyClip, 5},
    NamedClip{"desertEagleDrawClip", &desertEagleDrawClip, 6},
    NamedClip{"desertEagleRedrawClip", &desertEagleRedrawClip, 6},
    NamedClip{"desertEagleEmptyDrawClip", &desertEagleEmptyDrawClip, 6},
    NamedClip{"desertEagleHolsterClip", &desertEagleHolsterClip, 6},
    NamedClip{"desertEagleEmptyHolsterClip", &desertEagleEmptyHolsterClip, 6},
    NamedClip{"desertEagleTacticalClip", &desertEagleTacticalClip, 6},
    NamedClip{"desertEagleEmptyClip", &desertEagleEmptyClip, 6},
    NamedClip{"mp5kDrawClip", &mp5kDrawClip, 7},
    NamedClip{"mp5kRedrawClip", &mp5kRedrawClip, 7},
    NamedClip{"mp5kHolsterClip", &mp5kHolsterClip, 7},
    NamedClip{"mp5kTacticalClip", &mp5kTacticalClip, 7},
    NamedClip{"mp5kEmptyClip", &mp5kEmptyClip, 7},
    NamedClip{"mp5kSelectSingleShot", &mp5kSelectSingleShot, 7},
    NamedClip{"mp5kSelectAutomatic", &mp5kSelectAutomatic, 7},
    NamedClip{"ump45DrawClip", &ump45DrawClip, 8},
    NamedClip{"ump45RedrawClip", &ump45RedrawClip, 8},
    NamedClip{"ump45HolsterClip", &ump45HolsterClip, 8},
    NamedClip{"ump45TacticalClip", &ump45TacticalClip, 8},
    NamedClip{"ump45EmptyClip", &ump45EmptyClip, 8},
    NamedClip{"ump45SelectSingleShot", &ump45SelectSingleShot, 8},
    NamedClip{"ump45SelectAutomatic", &ump45SelectAutomatic, 8},
    NamedClip{"lawDrawClip", &lawDrawClip, 9},
    NamedClip{"lawSpentDrawClip", &lawSpentDrawClip, 9},
    NamedClip{"lawHolsterClip", &lawHolsterClip, 9},
    NamedClip{"lawSpentHolsterClip", &lawSpentHolsterClip, 9},
    NamedClip{"lawReloadClip", &lawReloadClip, 9},
    NamedClip{"lawArmClip", &lawArmClip, 9},
    NamedClip{"hk69DrawClip", &hk69DrawClip, 10},
    NamedClip{"hk69HolsterClip", &hk69HolsterClip, 10},
    NamedClip{"hk69ReloadClip", &hk69ReloadClip, 10},
    NamedClip{"aw50DrawClip", &aw50DrawClip, 11},
    NamedClip{"aw50RedrawClip", &aw50RedrawClip, 11},
    NamedClip{"aw50HolsterClip", &aw50HolsterClip, 11},
    NamedClip{"aw50TacticalClip", &aw50TacticalClip, 11},
    NamedClip{"aw50EmptyClip", &aw50EmptyClip, 11},
    NamedClip{"aw50FireClip", &aw50FireClip, 11},
    NamedClip{"aw50LastFireClip", &aw50LastFireClip, 11},
    NamedClip{"psg1DrawClip", &psg1DrawClip, 12},
    NamedClip{"psg1RedrawClip", &psg1RedrawClip, 12},
    NamedClip{"psg1HolsterClip", &psg1HolsterClip, 12},
    NamedClip{"psg1TacticalClip", &psg1TacticalClip, 12},
    NamedClip{"psg1EmptyClip", &psg1EmptyClip, 12},
    NamedClip{"spas15DrawClip", &spas15DrawClip, 13},
    NamedClip{"spas15RedrawClip", &spas15RedrawClip, 13},
    NamedClip{"spas15HolsterClip", &spas15HolsterClip, 13},
    NamedClip{"spas15TacticalClip", &spas15TacticalClip, 13},
    NamedClip{"spas15EmptyClip", &spas15EmptyClip, 13},
    NamedClip{"usas12DrawClip", &usas12DrawClip, 14},
    NamedClip{"usas12RedrawClip", &usas12RedrawClip, 14},
    NamedClip{"usas12HolsterClip", &usas12HolsterClip, 14},
    NamedClip{"usas12TacticalClip", &usas12TacticalClip, 14},
    NamedClip{"usas12EmptyClip", &usas12EmptyClip, 14},
    NamedClip{"usas12SelectSingle", &usas12SelectSingle, 14},
    NamedClip{"usas12SelectAuto", &usas12SelectAuto, 14},
    NamedClip{"r870DrawClip", &r870DrawClip, 15},
    NamedClip{"r870RedrawClip", &r870RedrawClip, 15},
    NamedClip{"r870HolsterClip", &r870HolsterClip, 15},
    NamedClip{"r870FireClip", &r870FireClip, 15},
    NamedClip{"r870LastFireClip", &r870LastFireClip, 15},
    NamedClip{"r870ReloadStartClip", &r870ReloadStartClip, 15},
    NamedClip{"r870ReloadLoopClip", &r870ReloadLoopClip, 15},
    NamedClip{"r870ReloadFinishClip", &r870ReloadFinishClip, 15},
    NamedClip{"r870EmptyFinishClip", &r870EmptyFinishClip, 15},
    NamedClip{"fragDrawClip", &fragDrawClip, 16},
    NamedClip{"fragHolsterClip", &fragHolsterClip, 16},
    NamedClip{"fragPrepareClip", &fragPrepareClip, 16},
    NamedClip{"fragThrowClip", &fragThrowClip, 16},
    NamedClip{"knifeDrawClip", &knifeDrawClip, 17},
    NamedClip{"knifeHolsterClip", &knifeHolsterClip, 17},
    NamedClip{"knifeVisualClip", &knifeVisualClip, 17},
    NamedClip{"knifeAlternateVisualClip", &knifeAlternateVisualClip, 17},
    NamedClip{"knifeSecondaryVisualClip", &knifeSecondaryVisualClip, 17},
}};

// The clip's name in actionClips, or empty for a record that is not one of the system's clips.
constexpr std::string_view clipName(const ActionClip& clip) {
    // Searches from the first row and compares addresses, never contents, at the cost of up to 115
    // comparisons for each call.
    for (const NamedClip& named : actionClips)
        if (named.clip == &clip) return named.name;
    // Reached for a copy of a listed clip too, even when all its fields are equal, because the
    // copy has another address.
    return {};
}

}  // namespace trevik
