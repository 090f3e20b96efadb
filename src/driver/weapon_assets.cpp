#include "driver/weapon_assets.h"

#include <utility>

#include "audio/m4_audio.h"
#include "common/log.h"
#include "render/m4_renderer.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {

bool weaponAssetsLoaded = false;

void loadWeaponAssets() { loadWeaponAssetsFrom(assetRoot()); }

void loadWeaponAssetsFrom(const std::filesystem::path& root) {
    if (weaponAssetsLoaded) return;
    // The models are read into slots of their own and put in place only when everything has loaded,
    // so a failed load never leaves some weapons of it in first person.
    ViewmodelSlots loaded;
    for (WeaponIndex index = 0; index < weaponCount; ++index)
        loadViewmodel(loaded, root, index, viewmodelPaths[index], clipTimingList[index]);
    m4Renderer.loadImages(root);
    m4Audio.load(root / "sounds");
    viewmodels = std::move(loaded);
    weaponAssetsLoaded = true;
    writeLog("First-person viewmodels, textures, and audio loaded.");
}

void resetWeaponAssets() {
    weaponAssetsLoaded = false;
    for (std::optional<LithTechModel>& slot : viewmodels) slot.reset();
    m4Renderer.releaseDevice();
}

}  // namespace trevik
