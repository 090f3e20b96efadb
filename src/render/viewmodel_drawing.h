#pragma once
// The viewmodel's geometry for one frame: which pieces are shown, and the two vertex lists (weapon
// texture, hands texture) that M4Renderer::draw sends to the device. Skinning, the fixed light,
// the tint of the M4A1's magazine, the placement into view space and the P90's hand clamp all
// happen here on the CPU, because the device draws them with the fixed-function pipeline and no
// hardware lighting or vertex blending.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/hud_values.h"
#include "lithtech/math.h"
#include "lithtech/model.h"
#include "lithtech/skinning.h"
#include "render/drawing_state.h"
#include "common/draw_inputs.h"
#include "common/weapon_index.h"

namespace trevik {

// Whether the piece `name` is drawn for weapon `weapon` showing `beltCount` belt cartridges: the
// magazine pieces follow `magazine`, "topbullet" follows `showTopBullet`, the UMP45 never shows its
// "taclight", and the M240G's box ("clip0") and belt cartridges ("bull1".."bull10") disappear as
// the belt runs down. Names compare exactly.
bool viewmodelPieceShown(std::string_view name, WeaponIndex weapon, std::int32_t beltCount, MagazineAnimation magazine,
                         bool showTopBullet);

// Index 0: the pieces of texture 0 (weapon), index 1: those of texture 1 (hands).
using ViewmodelLists = std::array<std::vector<ViewmodelVertex>, 2>;

// Fills `lists` (emptied first; room for 5200 and 1150 vertices reserved) with every shown piece of
// `model` under `pose`, three vertices per triangle, in model order. `skinned` is scratch storage.
// A triangle with a corner that does not come out finite (a pose, placement or walk value that is
// not a number) is left out, so that it can never reach the device as a stray shape. Nothing is
// built while `hud.hideViewmodel` is set.
void buildViewmodelLists(const LithTechModel& model, const std::vector<Transform>& pose,
                         const ViewmodelSettings& settings, const HudValues& hud, MagazineAnimation magazine,
                         bool showTopBullet, const ViewmodelWalk& walk, std::vector<SkinnedVertex>& skinned,
                         ViewmodelLists& lists);

}  // namespace trevik
