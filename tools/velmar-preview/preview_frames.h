#pragma once
// The frames of a preview: for each one, everything the frame composition would hand the renderer
// in the game at that moment (pose, placement, HUD record, magazine piece, walk, flash, casings)
// and the world effects in the scene.

#include <string>
#include <vector>

#include "common/settings.h"
#include "common/hud_values.h"
#include "lithtech/model.h"
#include "common/draw_inputs.h"
#include "common/weapon_index.h"

namespace trevik::preview {

struct PreviewFrame {
    std::string name;  // the PNG's name without ".png"
    std::string caption;
    WeaponIndex weapon = 0;
    std::vector<Transform> pose;
    ViewmodelSettings settings{};
    HudValues hud{};
    MagazineAnimation magazine = 0;
    bool showTopBullet = true;
    ViewmodelWalk walk{};
    MuzzleFlashFrame flash{};
    std::vector<CasingPose> casings;
    std::vector<Hk69Projectile> grenades;
    std::vector<SurfaceImpactFx> impacts;
    std::uint64_t nowMs = 0;
};

// Every frame of the preview for the loaded viewmodels (weapons without a model have none), with
// the placement and HUD settings of `settings`: each weapon at rest, each weapon that flashes with
// its flash, the AW50 and PSG1 through the scope, a burst's casings, shotgun shells, HK69 grenades
// and impact marks, and the plain HUD.
std::vector<PreviewFrame> previewFrames(const Settings& settings, const CasingCamera& camera);

}  // namespace trevik::preview
