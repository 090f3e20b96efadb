#include "hooks/render_hooks.h"

#include <array>
#include <exception>

#include "audio/m4_audio.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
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
    guarded(captureRightHud);
    HostRoutine<void()>{replacedRoutines.hudPass}();
    // Composed here only when neither later place exists.
    if (replacedRoutines.hudDraw != 0 || replacedRoutines.finalCameraPass != 0) return;
    composeGuarded(0, 0);
}

void VELMAR_THISCALL hudDrawHook(HostAddress receiver) {
    HostMethod<void(HostAddress)>{replacedRoutines.hudDraw}(receiver);
    if (replacedRoutines.finalCameraPass == 0) composeGuarded(0, 0);
}

HostAddress finalCameraPassHook(HostAddress camera) {
    const HostAddress result = HostRoutine<HostAddress(HostAddress)>{replacedRoutines.finalCameraPass}(camera);
    if (result != 0) composeGuarded(1, camera);
    return result;
}

void effectsPassHook() {
    drawWorldEffects();
    HostRoutine<void()>{replacedRoutines.effectsPass}();
}

void hudBackgroundHook() {
    if (replacedRoutines.effectsPass == 0) drawWorldEffects();
    guarded(captureRightHud);
    HostRoutine<void()>{replacedRoutines.hudBackground}();
}

HostAddress VELMAR_THISCALL hudFilter1(HostAddress receiver) {
    // Any non-zero answer will do: the game's check is skipped.
    if (firstPersonView()) return cameraObject;
    return HostMethod<HostAddress(HostAddress)>{replacedRoutines.hudFilter1}(receiver);
}

HostAddress hudFilter2(HostAddress ped, HostAddress a, HostAddress b, HostAddress c) {
    if (firstPersonView() && settings.showHudStats && ped != 0 && ped == findPlayerPed(-1)) return ped;
    return HostRoutine<HostAddress(HostAddress, HostAddress, HostAddress, HostAddress)>{replacedRoutines.hudFilter2}(
        ped, a, b, c);
}

void hudFilter3() {
    if (ownHud()) return;
    HostRoutine<void()>{replacedRoutines.hudFilter3}();
}

void hudFilter4() {
    if (!ownHud()) {
        HostRoutine<void()>{replacedRoutines.hudFilter4}();
    } else if (replacedRoutines.hudFilter4Second != 0) {
        HostRoutine<void()>{replacedRoutines.hudFilter4Second}();
    }
}

void resetHook() {
    // Everything on the device goes before the game shuts RenderWare down (or the simulated game
    // resets its device here); the sound device is opened again on the next activation.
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
