#pragma once
// The synthetic sample pack: a complete asset root ("Velmar" folder) written from code, which the
// plug-in and velmar-check accept as it stands. It shows modders what a pack holds, feeds demos
// and scenario tests, and contains nothing from any existing game.
//
// - 18 viewmodels: each skeleton holds its weapon's identifying root and selector bones, arms with
//   "l_wrist" and "r_wrist", the sockets "barrel_tip" ("barrel_tip2" on the P14) and "case_eject";
//   weapon pieces use texture 0 and hands texture 1; the pieces the renderer switches are there
//   ("clip0", "clip1", "clip2", "topbullet", "taclight", "bull1".."bull10", "silencer", "scope0"),
//   and one piece of each kind that loading drops ("laser", "cHand_low"). Every animation of the
//   weapon's clip timing list lasts exactly its clip's duration; the idle, fire, dry-fire and zoom
//   animations the frame composition plays are there too. Geometry is boxes and cylinders
//   skinned to the bones, and every animation moves them visibly. Each weapon has a silhouette of
//   its own (curved, straight, top-mounted or drum magazines, scopes, belt, tubes, pump), mapped
//   onto furniture, metal, finish and name-plate areas of its skin; the right hand closes on the
//   grip and the left hand holds the fore-end, fore-grip or the right hand, as the default
//   placement shows them (the M4A1's rest pose holds its hands turned back by what the hand
//   fitting turns them).
// - every texture and effect model the renderer loads, in a mix of BGRA, BC1 and BC3; the
//   muzzle-flash models with triangles in all three texture regions, with and without five spikes;
//   a 512 x 256 HUD atlas whose rectangles hold readable glyphs and icons.
// - all 127 sounds, short synthesised tones, clicks and bursts, at 22 050, 18 000 and 44 100 Hz in
//   turn, in the sub-folders the sound bank looks in.
//
// The same bytes come out on every run.

#include <filesystem>

#include "support/abc_writer.h"
#include "common/weapon_index.h"

namespace trevik::test {

// Writes the whole pack under `root` (created if needed); existing files are overwritten.
void writeSamplePack(const std::filesystem::path& root);

// The viewmodel of one weapon, as writeSamplePack writes it.
AbcModel sampleViewmodel(WeaponIndex weapon);

}  // namespace trevik::test
