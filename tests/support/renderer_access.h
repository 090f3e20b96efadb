/*
 * Static functions hand the tests an M4Renderer's members, so that a test can arrange images
 * before the renderer runs and inspect textures and depth results afterwards. The struct keeps no
 * state of its own: each call works on the renderer passed in. A const renderer gives values to
 * inspect, while the functions that take a non-const one return references to write through or
 * change the renderer themselves.
 */
#pragma once
// The renderer's private members as the tests see them: images and meshes to arrange, textures and
// probe results to inspect, the probe to run. Product code never includes this.

#include "render/m4_renderer.h"

namespace trevik {

// Access depends on M4Renderer naming this struct, so a rename or a move to another namespace has
// to be matched there. The texture getters add no reference, so a test must not release what it
// merely reads. Indices go to the arrays unchecked.
struct M4RendererTestAccess {
    static IDirect3DDevice9* device(const M4Renderer& r) { return r.device; }
    static IDirect3DTexture9* weaponTexture(const M4Renderer& r) { return r.weaponTexture; }
    static IDirect3DTexture9* handsTexture(const M4Renderer& r) { return r.handsTexture; }
    static IDirect3DTexture9* weaponTexture(const M4Renderer& r, WeaponIndex w) { return r.weaponTextures[w]; }
    static IDirect3DTexture9* flashTexture(const M4Renderer& r, WeaponIndex w) { return r.flashTextures[w]; }
    static IDirect3DTexture9* hudTexture(const M4Renderer& r) { return r.hudTexture; }
    static IDirect3DTexture9* scopeTexture(const M4Renderer& r) { return r.scopeTexture; }
    static IDirect3DTexture9* shellTexture(const M4Renderer& r) { return r.shellTexture; }
    static IDirect3DTexture9* flashSpriteTexture(const M4Renderer& r, int i) { return r.flashSpriteTextures[i]; }
    static IDirect3DTexture9* softFlashTexture(const M4Renderer& r, int i) { return r.softFlashTextures[i]; }
    // Returned by reference so that a test can put its own texture here or clear it; the
    // assignment changes no reference count.
    static IDirect3DTexture9*& hudBackground(M4Renderer& r) { return r.hudBackground; }

    static DtxImage& weaponImage(M4Renderer& r) { return r.weaponImage; }
    static DtxImage& handsImage(M4Renderer& r) { return r.handsImage; }
    static DtxImage& weaponImage(M4Renderer& r, WeaponIndex w) { return r.weaponImages[w]; }
    static DtxImage& flashImage(M4Renderer& r, WeaponIndex w) { return r.flashImages[w]; }
    static DtxImage& hudImage(M4Renderer& r) { return r.hudImage; }
    static DtxImage& scopeImage(M4Renderer& r) { return r.scopeImage; }
    static DtxImage& shellImage(M4Renderer& r) { return r.shellImage; }
    static DtxImage& flashSpriteImage(M4Renderer& r, int i) { return r.flashSpriteImages[i]; }
    static DtxImage& softFlashImage(M4Renderer& r, int i) { return r.softFlashImages[i]; }
    static const MuzzleMesh& flashMesh(const M4Renderer& r, int i) { return r.flashMeshes[i]; }
    static const MuzzleMesh& weaponFlashMesh(const M4Renderer& r, int i) { return r.weaponFlashMeshes[i]; }
    static const std::vector<RigidVertex>& grenadeModel(const M4Renderer& r) { return r.grenadeModel; }
    static const std::vector<RigidVertex>& shotgunShellModel(const M4Renderer& r) { return r.shotgunShellModel; }

    // Back to the state at the plug-in's load: no image, mesh or model.
    static void forgetImages(M4Renderer& r) {
        // A default-constructed renderer serves as the source of the empty state; it lives only
        // until this function returns.
        M4Renderer empty;
        r.adoptImages(empty);
    }

    static DepthState depthState(const M4Renderer& r) { return {r.depthConvention, r.depthPreparation}; }
    static bool depthProbed(const M4Renderer& r) { return r.depthProbed; }
    // The probe runs on the device given here, which is not taken from r.device.
    static void runDepthProbe(M4Renderer& r, IDirect3DDevice9* device, DeviceStateSnapshot& snapshot) {
        r.runDepthProbe(device, snapshot);
    }
};

}  // namespace trevik
