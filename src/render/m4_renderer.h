#pragma once
// The plug-in's Direct3D 9 renderer. It owns two kinds of data: the asset data read once from the
// asset folder (DTX file images, muzzle-flash meshes, rigid models), and the Direct3D textures made
// from those images on the game's current device. The game owns the device; every entry point is
// given the device the game reports as current at that moment, and everything runs on the game's
// main thread.
//
// Textures live in the managed pool, so a device reset leaves them valid; while the device reports
// itself lost, prepare fails and nothing is drawn. A different device pointer releases everything
// and builds it again from the images, which stay for the renderer's whole life.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "common/hud_values.h"
#include "lithtech/math.h"
#include "lithtech/model.h"
#include "lithtech/rigid_models.h"
#include "lithtech/skinning.h"
#include "platform/d3d9_api.h"
#include "render/drawing_state.h"
#include "common/draw_inputs.h"
#include "common/weapon_index.h"

namespace trevik {

class M4Renderer;

// A DTX file exactly as stored and checked (header, then the mip levels largest first); empty when
// the asset is absent.
using DtxImage = std::vector<std::uint8_t>;

// A Direct3D texture in the managed pool holding exactly the file's mip levels, its pixel bytes
// copied as stored (BGRA into A8R8G8B8, BC1 into DXT1, BC3 into DXT5), row by row into the locked
// pitch. Null for an empty image or when a Direct3D call fails; the caller owns the one reference.
IDirect3DTexture9* createDtxTexture(IDirect3DDevice9* device, const DtxImage& image);

// The muzzle flash and the scope overlay: drawn by draw with the renderer's flash and scope
// textures and meshes (defined with the flash drawing).
void drawMuzzleFlash(IDirect3DDevice9* device, const M4Renderer& renderer, WeaponIndex weapon,
                     const LithTechModel& model, const std::vector<Transform>& pose, const ViewmodelSettings& settings,
                     const ViewmodelWalk& walk, const MuzzleFlashFrame& flash, const D3DVIEWPORT9& viewport);
bool drawScopeOverlay(IDirect3DDevice9* device, const M4Renderer& renderer, WeaponIndex weapon,
                      const D3DVIEWPORT9& viewport);

class M4Renderer {
public:
    M4Renderer() = default;
    // Holds one reference to each texture it stores: it has one place and is never copied.
    M4Renderer(const M4Renderer&) = delete;
    M4Renderer& operator=(const M4Renderer&) = delete;
    // releaseDevice, then the images, meshes and models go with the members.
    ~M4Renderer();

    // ---- Resources (defined with this class) ----

    // Makes sure every texture exists on `device`. True when the device is usable and the weapon
    // and hands textures exist. Null device, or a device that is lost or not yet reset: false, and
    // nothing changes. The same device with both required textures: true at once (the common path
    // of several calls a frame). Otherwise everything is released and created anew on `device`;
    // a required texture that cannot be made leaves the renderer fully released and returns false,
    // while an optional one simply stays null.
    bool prepare(IDirect3DDevice9* device);

    // Releases every Direct3D object the renderer holds and forgets the device and the depth probe,
    // so that the next device is probed again. Images, meshes and models stay. Called before the
    // game resets or replaces its device; harmless when nothing is held.
    void releaseDevice();

    // Reads every texture image and effect model from the asset folder `root`, in the fixed order,
    // with the size limit and rule of each file (render/image_loading.h). Throws std::runtime_error
    // with the loader's message on the first problem; then nothing of this load is kept.
    void loadImages(const std::filesystem::path& root);

    // The depth probe's log line, once after each probe, then null until the probe runs again.
    const char* takeDepthReport();

    // Whether the casing texture and the HUD atlas exist on the current device: the composition
    // throws no casings without the one, and the game's HUD stays unfiltered without the other.
    bool hasShellTexture() const { return shellTexture != nullptr; }
    bool hasHudTexture() const { return hudTexture != nullptr; }

    // ---- Drawing, defined with the drawing it belongs to ----

    // One first-person frame over the game's picture: the viewmodel (off screen with its own depth
    // buffer, then composited), its muzzle flash and casings, the scope overlay while scoped, then the
    // HUD. Leaves the device as it found it. False when the frame could not be drawn completely; the
    // caller then leaves first person. `hudBackgroundRestored` tells whether the captured right-HUD
    // area was drawn back during the call.
    bool draw(IDirect3DDevice9* device, const LithTechModel& model, const std::vector<Transform>& pose,
              const ViewmodelSettings& settings, const HudValues& hud, MagazineAnimation magazine, bool showTopBullet,
              const ViewmodelWalk& walk, bool ownScene, bool& hudBackgroundRestored, const MuzzleFlashFrame& flash,
              const std::vector<CasingPose>& casings);

    // The plug-in's HK69 grenades in flight, in the game's scene with the game's view, projection and
    // depth buffer. Draws nothing without the grenade model or the HK69 texture; reports nothing.
    void drawHk69Projectiles(IDirect3DDevice9* device, const D3DMATRIX& view, const D3DMATRIX& projection,
                             std::span<const Hk69Projectile> projectiles);

    // Bullet impact marks on surfaces, in the game's scene, fading out over four seconds after
    // `startMs`; `nowMs` is the plug-in's clock. Reports nothing.
    void drawSurfaceHitEffects(IDirect3DDevice9* device, const D3DMATRIX& view, const D3DMATRIX& projection,
                               std::span<const SurfaceImpactFx> impacts, std::uint64_t nowMs);

    // Copies the screen area behind the game's right-hand HUD from render target 0 before the game
    // draws its HUD, so that draw can paint it back while that HUD is hidden. True when copied.
    bool captureRightHudBackground(IDirect3DDevice9* device);
    // Draws the captured area back and keeps it; false when nothing was captured.
    bool restoreRightHudBackground(IDirect3DDevice9* device);
    // Releases the capture (a default-pool texture, which must not outlive the frame or a reset).
    void releaseHudBackground();

    // Whether the weapon's texture exists on the current device (the M4A1's is weaponTexture):
    // a weapon without one is not offered in first person.
    bool hasWeaponTexture(WeaponIndex weapon) const {
        if (weapon == 0) return weaponTexture != nullptr;
        return weapon < weaponCount && weaponTextures[weapon] != nullptr;
    }

private:
    // The probe of how this device compares and resets depth, run once per device by draw, after
    // its snapshot is taken and before anything is drawn. Stores the outcome in depthConvention and
    // depthPreparation and marks it probed and waiting to be reported. The targets it binds are put
    // back by the snapshot.
    void runDepthProbe(IDirect3DDevice9* device, DeviceStateSnapshot& snapshot);

    // The viewmodel's two vertex lists (weapon texture, hands texture) and then the casings, with the
    // viewmodel projection, into the bound and prepared target (defined with the viewmodel drawing).
    bool drawViewmodelPass(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport, const ViewmodelSettings& settings,
                           WeaponIndex weapon, const std::array<std::vector<ViewmodelVertex>, 2>& lists,
                           const std::vector<CasingPose>& casings);
    // The steps of draw (defined with the viewmodel drawing): the objects it makes, the right-HUD
    // background put back, the HUD layer, the off-screen viewmodel, and the layers in order.
    struct FrameSurfaces;
    void restoreHudBackground(IDirect3DDevice9* device, const D3DSURFACE_DESC& target, bool& restored);
    void drawHudLayer(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport, const ViewmodelSettings& settings,
                      const HudValues& hud);
    bool drawOffscreenViewmodel(IDirect3DDevice9* device, DeviceStateSnapshot& snapshot, FrameSurfaces& surfaces,
                                const D3DSURFACE_DESC& targetDesc, const D3DVIEWPORT9& viewport,
                                const DepthState& depth, const ViewmodelSettings& settings, WeaponIndex weapon,
                                const std::vector<CasingPose>& casings);
    bool drawLayers(IDirect3DDevice9* device, DeviceStateSnapshot& snapshot, FrameSurfaces& surfaces,
                    const LithTechModel& model, const std::vector<Transform>& pose, const ViewmodelSettings& settings,
                    const HudValues& hud, MagazineAnimation magazine, bool showTopBullet, const ViewmodelWalk& walk,
                    bool ownScene, bool& hudBackgroundRestored, const MuzzleFlashFrame& flash,
                    const std::vector<CasingPose>& casings);
    // The casings of the viewmodel pass: shotgun shells or procedural cartridges, shell texture
    // (defined with the casing drawing).
    void drawCasings(IDirect3DDevice9* device, WeaponIndex weapon, const std::vector<CasingPose>& casings);

    // Makes the texture of `image` into `texture` unless the image is empty.
    void createOptionalTexture(const DtxImage& image, IDirect3DTexture9*& texture);
    // Takes over the images, meshes and models of a completed load.
    void adoptImages(M4Renderer& loaded);

    friend void drawMuzzleFlash(IDirect3DDevice9*, const M4Renderer&, WeaponIndex, const LithTechModel&,
                                const std::vector<Transform>&, const ViewmodelSettings&, const ViewmodelWalk&,
                                const MuzzleFlashFrame&, const D3DVIEWPORT9&);
    friend bool drawScopeOverlay(IDirect3DDevice9*, const M4Renderer&, WeaponIndex, const D3DVIEWPORT9&);
    // Tests read and arrange the members through this (defined only in the tests).
    friend struct M4RendererTestAccess;

    // The device the textures below belong to; null while no resources exist. Borrowed from the
    // game: never AddRef'd or Released.
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* weaponTexture = nullptr;  // the M4A1's, from weaponImage; required
    IDirect3DTexture9* handsTexture = nullptr;   // shared by every viewmodel, from handsImage; required
    DtxImage weaponImage;                        // "weapons/M4A1/V_M4CARBINE.DTX"
    DtxImage handsImage;                         // "weapons/shared/VA_TYPEB0.DTX"
    std::array<DtxImage, weaponCount> weaponImages{};  // by WeaponIndex; entry 0 stays empty (weaponImage)
    std::array<IDirect3DTexture9*, weaponCount> weaponTextures{};  // one per non-empty weaponImages entry
    std::array<DtxImage, weaponCount> flashImages{};                // the weapon's own flash; mostly empty
    std::array<IDirect3DTexture9*, weaponCount> flashTextures{};   // one per non-empty flashImages entry
    // "MUZZLEFLASH.ABC" and "MUZZLEFLASH_5SPIKES.ABC" with the file's texture coordinates, for the
    // weapons' own flash textures.
    std::array<MuzzleMesh, 2> weaponFlashMeshes{};
    DtxImage hudImage;                         // the HUD atlas "hud/OrsaHud.DTX", 512 x 256
    IDirect3DTexture9* hudTexture = nullptr;
    DtxImage scopeImage;                       // "hud/SCOPE01.DTX"
    IDirect3DTexture9* scopeTexture = nullptr;
    DtxImage shellImage;                       // "effects/models/SHELL01.DTX", the casings' texture
    IDirect3DTexture9* shellTexture = nullptr;
    std::vector<RigidVertex> shotgunShellModel;  // "effects/models/V_SHOT.ABC"
    // The same two flash models with each triangle mapped onto its own image, for the sprites below.
    std::array<MuzzleMesh, 2> flashMeshes{};
    std::array<DtxImage, 2> flashSpriteImages{};  // "effects/flash/MUZZLEFLASH01.DTX", "...02.DTX"
    std::array<IDirect3DTexture9*, 2> flashSpriteTextures{};
    std::array<DtxImage, 2> softFlashImages{};    // "effects/flash/SOFTFLASH01.DTX", "...02.DTX"
    std::array<IDirect3DTexture9*, 2> softFlashTextures{};
    std::vector<RigidVertex> grenadeModel;        // "effects/models/W_69A1SHELL.ABC", on the HK69 texture
    // Scratch buffer that skinPiece refills for every piece of a draw; kept only for its capacity.
    std::vector<SkinnedVertex> skinned;
    // The viewmodel's two vertex lists (weapon texture, hands texture), rebuilt by every draw; kept
    // only for their capacity, so that a frame allocates nothing.
    std::array<std::vector<ViewmodelVertex>, 2> viewmodelLists;
    std::int32_t depthConvention = depthUndetermined;  // depth probe: 0 undetermined, 1 normal, 2 reversed
    std::int32_t depthPreparation = depthFill;         // depth probe: 0 depth fill, 1 clear 0, 2 clear 1
    bool depthProbed = false;         // the probe has run for the current device
    bool depthReportPending = false;  // a probe result waits for takeDepthReport
    // The captured right-HUD area: a render-target texture in the default pool.
    IDirect3DTexture9* hudBackground = nullptr;
    PixelRect hudBackgroundRect{};            // the screen rectangle of the capture
    bool hudBackgroundWholeSurface = false;   // hudBackground copies the whole target, not the rectangle
};

// The plug-in's one renderer, empty at load; images are loaded on the first activation.
extern M4Renderer m4Renderer;

}  // namespace trevik
