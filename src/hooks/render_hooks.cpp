#include "hooks/render_hooks.h"

#include <array>
#include <exception>

#include "audio/m4_audio.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
#include "hooks/diagnostics.h"
#include "game/game_device.h"
#include "game/game_interface.h"
#include "hooks/hook_installation.h"
#include "platform/clock.h"
#include "render/m4_renderer.h"
#include "weapons/first_person_camera.h"
#include "composition/frame_composition.h"
#include "weapons/hk69_projectiles.h"

namespace trevik {

namespace {

// How long an impact mark is drawn after its shot.
constexpr std::uint64_t impactLifeMs = 4000;

// The first-person camera holds the game camera for this frame.
bool firstPersonView() { return cameraRecord.present; }

// The plug-in's own HUD replaces the game's: in first person, with the stats and the atlas HUD on
// and the atlas on the device.
bool ownHud() { return firstPersonView() && settings.showHudStats && settings.orsaHud && m4Renderer.hasHudTexture(); }

// Copies the area behind the game's right-hand HUD once per frame, before the game draws it.
void captureRightHud() {
    if (!firstPersonView() || !settings.hideRightHud || hudBackgroundCaptured) return;
    hudBackgroundCaptured = true;
    m4Renderer.captureRightHudBackground(currentGameDevice());
}

template <class Work>
void guarded(Work work) {
    try {
        work();
    } catch (const std::exception& error) {
        stopAfterError(error.what());
    }
}

bool projectileLive(const Hk69Projectile& projectile) { return projectile.lifeMs != 0; }

bool impactLive(const SurfaceImpactFx& impact, std::uint64_t nowMs) {
    return impact.active && impact.startMs <= nowMs && nowMs - impact.startMs < impactLifeMs;
}

D3DMATRIX gameTransform(std::int32_t type) {
    D3DMATRIX matrix{};
    getDeviceTransform(type, &matrix.m[0][0]);
    return matrix;
}

}  // namespace

void composeGuarded(std::int32_t pass, HostAddress camera) {
    guarded([&] {
        if (!composeFrame(pass, camera)) leaveFirstPerson();
    });
}

void drawWorldEffects() {
    guarded([] {
        const std::uint64_t now = nowMs();
        bool anyProjectile = false;
        for (const Hk69Projectile& projectile : projectiles) anyProjectile = anyProjectile || projectileLive(projectile);
        // Impact marks belong to the first-person view; grenades fly in any view.
        bool anyImpact = false;
        if (firstPersonView())
            for (const SurfaceImpactFx& impact : impacts) anyImpact = anyImpact || impactLive(impact, now);
        if (!anyProjectile && !anyImpact) return;

        const D3DMATRIX view = gameTransform(viewTransform);
        const D3DMATRIX projection = gameTransform(projectionTransform);
        IDirect3DDevice9* device = currentGameDevice();
        if (anyProjectile) m4Renderer.drawHk69Projectiles(device, view, projection, projectiles);
        if (anyImpact) m4Renderer.drawSurfaceHitEffects(device, view, projection, impacts, now);
    });
}

void hudPassHook() {
    const HookVisit visit{HookId::hudPass};
    guarded(captureRightHud);
    HostRoutine<void()>{replacedRoutines.hudPass}();
    // Composed here only when neither later place exists.
    if (replacedRoutines.hudDraw != 0 || replacedRoutines.finalCameraPass != 0) return;
    composeGuarded(0, 0);
}

void hudDrawHook() {
    const HookVisit visit{HookId::hudDraw};
    HostRoutine<void()>{replacedRoutines.hudDraw}();
    if (replacedRoutines.finalCameraPass == 0) composeGuarded(0, 0);
}

HostAddress finalCameraPassHook(HostAddress camera) {
    const HookVisit visit{HookId::finalCameraPass};
    const HostAddress result = HostRoutine<HostAddress(HostAddress)>{replacedRoutines.finalCameraPass}(camera);
    if (result != 0) composeGuarded(1, camera);
    return result;
}

void effectsPassHook() {
    const HookVisit visit{HookId::effectsPass};
    drawWorldEffects();
    HostRoutine<void()>{replacedRoutines.effectsPass}();
}

void hudBackgroundHook() {
    const HookVisit visit{HookId::hudBackground};
    if (replacedRoutines.effectsPass == 0) drawWorldEffects();
    guarded(captureRightHud);
    HostRoutine<void()>{replacedRoutines.hudBackground}();
}

void hudFilter1() {
    const HookVisit visit{HookId::hudFilter1};
    // The first-person view has its own aim point: the game's crosshair is not drawn over it.
    if (firstPersonView()) return;
    HostRoutine<void()>{replacedRoutines.hudFilter1}();
}

void hudFilter2(HostAddress ped, std::int32_t x, std::int32_t y, float alpha) {
    const HookVisit visit{HookId::hudFilter2};
    // The player's ammunition is the plug-in's HUD's while it shows its stats; another
    // character's (the second player's) stays the game's.
    if (firstPersonView() && settings.showHudStats && ped != 0 && ped == findPlayerPed(-1)) return;
    HostRoutine<void(HostAddress, std::int32_t, std::int32_t, float)>{replacedRoutines.hudFilter2}(ped, x, y, alpha);
}

void hudFilter3() {
    const HookVisit visit{HookId::hudFilter3};
    // The plug-in's atlas HUD takes the radar's corner.
    if (ownHud()) return;
    HostRoutine<void()>{replacedRoutines.hudFilter3}();
}

void hudFilter4() {
    const HookVisit visit{HookId::hudFilter4};
    if (!ownHud()) {
        HostRoutine<void()>{replacedRoutines.hudFilter4}();
    } else if (replacedRoutines.hudFilter4Second != 0) {
        HostRoutine<void()>{replacedRoutines.hudFilter4Second}();
    }
}

void resetHook() {
    const HookVisit visit{HookId::reset};
    // Everything on the device goes before the game shuts RenderWare down and lets go of its
    // device; the sound device is opened again on an activation after it.
    guarded([] {
        clearHk69Projectiles();
        leaveFirstPerson();
        m4Renderer.releaseDevice();
        m4Audio.close();
        soundOpened = false;
    });
    HostRoutine<void()>{replacedRoutines.reset}();
}

}  // namespace trevik
