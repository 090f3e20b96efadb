#include "weapons/first_person_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/settings.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "game/memory_probes.h"
#include "session/frame_movement.h"

namespace trevik {

CameraState cameraState;
CameraRecord cameraRecord;

namespace {

constexpr std::uint64_t maxZoomStepMs = 100;
constexpr std::uint64_t maxCameraStepMs = 50;
constexpr float crouchDrop = 0.34f;
constexpr float eyeSmoothingPerSecond = 14.0f;
constexpr float eyeForward = 0.06f;  // the eye sits a little in front of the character's centre
constexpr float eyeLift = 0.04f;
constexpr float maxCameraDistanceSquared = 400.0f;  // 20 units: a camera further away is not ours to move
constexpr float walkFullSpeed = 0.098f;
constexpr float firstPersonNearPlane = 0.07f;
constexpr std::uint64_t scopeKickMs = 210;
constexpr float scopeKickPeakDegrees = 0.55f;
// The rendering camera's fields the camera reads, up to and including the near plane.
constexpr std::uint32_t rwCameraReadSize = rwCameraNearPlane + 4;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return (3.0f - 2.0f * t) * t * t;
}

bool zooms(WeaponIndex weapon) { return weapon == aw50Index || weapon == psg1Index; }

// The character's position: the translation of its matrix, or its own position without one.
// False when the matrix pointer leads nowhere readable.
bool characterPosition(HostAddress ped, Vec3& out) {
    const HostAddress matrix = readHost<HostAddress>(ped + pedMatrix);
    const HostAddress at = matrix != 0 ? matrix + matrixPosition : ped + pedPosition;
    if (!isReadable(at, 12)) return false;
    out = readVec3(at);
    return true;
}

// Measures the eye height once per activation from the head bone; an implausible height keeps
// the default.
void measureEyeHeight(HostAddress ped, Vec3 position) {
    Vec3 bone{std::nanf(""), 0.0f, 0.0f};
    pedBonePosition(ped, &bone, pedHeadBone, true);
    const float height = bone.z - position.z;
    if (finite(bone) && height > 0.26f && height < 1.1f) cameraState.eyeHeight = height;
    cameraState.eyeHeightMeasured = true;
}

// The walk bob: the amplitude follows the walking speed (faster up than down), the phase runs
// with it, and a bob that has faded below 0.004 stops exactly at rest.
void updateWalkBob(float dt) {
    CameraState& s = cameraState;
    const float speed = std::clamp(std::sqrt(dot(frameMovement, frameMovement)) / walkFullSpeed, 0.0f, 1.0f);
    const float step = std::clamp(dt, 0.0f, 0.05f);
    const float rate = speed > s.walkAmplitude ? 0.08f : 0.045f;
    s.walkAmplitude += std::min(step / rate, 1.0f) * (speed - s.walkAmplitude);
    constexpr float fullTurn = 2.0f * std::numbers::pi_v<float>;
    if (speed > 0.0f) s.walkPhase = std::fmod(s.walkPhase + step * (speed + 5.8f), fullTurn);
    if (s.walkAmplitude < 0.004f) s.walkAmplitude = s.walkPhase = 0.0f;
    const float sway = std::sin(s.walkPhase) * s.walkAmplitude;
    const float bounce = std::cos(2.0f * s.walkPhase) * s.walkAmplitude;
    s.walk = ViewmodelWalk{{0.24f * sway, 0.037f * bounce, 0.018f * bounce}, 1.25f * sway, 0.26f * bounce, 0.9f * sway};
}

// The rendering camera, when it is one the first-person view can be put into: it has a frame, a
// plausible near plane and positive view slopes.
HostAddress usableRenderingCamera() {
    const HostAddress camera = readHost<HostAddress>(renderingCamera);
    if (!isReadable(camera, rwCameraReadSize)) return 0;
    if (readHost<std::uint32_t>(camera + rwCameraFrame) == 0) return 0;
    const float nearPlane = readHost<float>(camera + rwCameraNearPlane);
    if (!std::isfinite(nearPlane) || nearPlane <= 0.0f || nearPlane > 50.0f) return 0;
    for (const HostAddress slope : {camera + rwCameraViewWindow, camera + rwCameraViewWindow + 4}) {
        const float value = readHost<float>(slope);
        if (!std::isfinite(value) || value <= 0.0f) return 0;
    }
    return camera;
}

// Saves every value the camera write changes, once per frame: a second write before the next
// restore must not save values that are already the first person's.
void recordCamera(HostAddress ped, HostAddress camera) {
    if (cameraRecord.present) return;
    CameraRecord& r = cameraRecord;
    r = CameraRecord{};
    r.present = true;
    r.ped = ped;
    r.camera = camera;
    r.position = readVec3(cameraPosition);
    r.positionCopy = readVec3(cameraPositionCopy);
    r.viewWindow = {readHost<float>(camera + rwCameraViewWindow), readHost<float>(camera + rwCameraViewWindow + 4)};
    r.viewOffset = {readHost<float>(camera + rwCameraViewOffset), readHost<float>(camera + rwCameraViewOffset + 4)};
    r.nearPlane = readHost<float>(camera + rwCameraNearPlane);
    r.fieldOfView = readHost<float>(fieldOfView);
    r.pedVisible = (readHost<std::uint32_t>(ped + pedRenderFlags) & pedVisibleBit) != 0;
}

// The game recomputes what hangs off the camera matrix and hands it to the rendering camera.
void commitCameraMatrix() {
    copyCameraMatrix(cameraObject, true);
    updateCameraDerived(cameraObject, false, false);
}

}  // namespace

void resetFirstPersonCamera() {
    cameraState = CameraState{};
    cameraRecord = CameraRecord{};
}

void resetZoom() {
    cameraState.zoomProgressMs = 0;
    cameraState.zoomOutFromFull = false;
    cameraState.zoomUpdateMs = 0;
    cameraState.zoomDurationMs = defaultZoomDurationMs;
}

void resetEyeHeight() {
    cameraState.eyeHeight = defaultEyeHeight;
    cameraState.eyeHeightMeasured = false;
    cameraState.smoothedEyeHeight = defaultEyeHeight;
    cameraState.cameraUpdateMs = 0;
}

void resetCameraComposition() {
    resetEyeHeight();
    cameraState.eyePosition = Vec3{};
    cameraState.walkPhase = 0.0f;
    cameraState.walkAmplitude = 0.0f;
    cameraState.walk = ViewmodelWalk{};
}

float updateZoom(std::uint64_t nowMs, WeaponIndex weapon, bool clipPlaying) {
    CameraState& s = cameraState;
    if (!zooms(weapon)) {
        s.zoomDurationMs = defaultZoomDurationMs;
        s.zoomProgressMs = 0;
        s.zoomOutFromFull = false;
        s.zoomUpdateMs = nowMs;
        return settings.worldFov;
    }
    s.zoomDurationMs = weapon == psg1Index ? psg1ZoomDurationMs : defaultZoomDurationMs;
    std::int32_t dt = 0;
    if (s.zoomUpdateMs != 0 && nowMs >= s.zoomUpdateMs)
        dt = static_cast<std::int32_t>(std::min(nowMs - s.zoomUpdateMs, maxZoomStepMs));
    s.zoomUpdateMs = nowMs;

    if (clipPlaying) {
        s.zoomProgressMs = 0;
        s.zoomOutFromFull = false;
        return settings.worldFov;
    }
    if (s.zoomProgressMs == 0) {
        if (zoomToggled) {
            s.zoomOutFromFull = false;
            s.zoomProgressMs = dt;
        }
        return settings.worldFov;
    }
    if (!zoomToggled) {
        if (s.zoomProgressMs == s.zoomDurationMs) s.zoomOutFromFull = true;
        dt = -dt;
    }
    s.zoomProgressMs = std::clamp(s.zoomProgressMs + dt, 0, s.zoomDurationMs);
    // The scope's own field of view only once the scope-raise animation has completed.
    if (s.zoomProgressMs < s.zoomDurationMs) return settings.worldFov;
    return weapon == psg1Index ? settings.psg1ScopeFov : settings.aw50ScopeFov;
}

bool writeFirstPersonCamera(std::uint64_t nowMs, HostAddress ped, float fov) {
    CameraState& s = cameraState;

    // Where the character and the camera are. The character and camera pointers come from the
    // game and may be stale for a frame: nothing behind them is touched before a probe says yes
    // (the character's record is written too: its model is hidden).
    if (!isWritable(ped, pedStanceFlags + 1)) return false;
    Vec3 position{};
    if (!characterPosition(ped, position)) return false;
    const Vec3 rawFront = readVec3(cameraFront);
    const Vec3 front = normalized(rawFront);
    const Vec3 cameraAt = readVec3(cameraPosition);
    const Vec3 offset = cameraAt - position;
    if (!finite(position) || !finite(rawFront) || !finite(cameraAt) || dot(front, front) < 0.5f ||
        !(dot(offset, offset) <= maxCameraDistanceSquared))
        return false;

    // Eye height, lowered smoothly while crouching.
    const bool crouching = (readHost<std::uint8_t>(ped + pedStanceFlags) & pedCrouchingBit) != 0;
    if (!s.eyeHeightMeasured && !crouching) measureEyeHeight(ped, position);
    const float target = crouching ? s.eyeHeight - crouchDrop : s.eyeHeight;
    float dt = 0.016f;
    if (s.cameraUpdateMs != 0) {
        const std::uint64_t elapsed = nowMs >= s.cameraUpdateMs ? nowMs - s.cameraUpdateMs : 0;
        dt = static_cast<float>(std::min(elapsed, maxCameraStepMs)) * 0.001f;
        s.smoothedEyeHeight += std::min(eyeSmoothingPerSecond * dt, 1.0f) * (target - s.smoothedEyeHeight);
    } else {
        s.smoothedEyeHeight = target;
    }
    s.eyePosition = position + front * eyeForward + Vec3{0.0f, 0.0f, s.smoothedEyeHeight + eyeLift};

    updateWalkBob(dt);
    s.cameraUpdateMs = nowMs;

    // The rendering camera must be one we can use.
    const HostAddress camera = usableRenderingCamera();
    if (camera == 0) return false;
    if (!finite(s.eyePosition)) return true;

    // Record, then write.
    recordCamera(ped, camera);
    writeHost<std::uint32_t>(ped + pedRenderFlags, readHost<std::uint32_t>(ped + pedRenderFlags) & ~pedVisibleBit);
    writeVec3(cameraPosition, s.eyePosition);
    writeVec3(cameraPositionCopy, s.eyePosition);
    const float slope = std::tan(fov * std::numbers::pi_v<float> / 360.0f);
    setFieldOfView(fov);
    const float window[2] = {slope, slope * readHost<float>(camera + rwCameraViewWindow + 4) /
                                        readHost<float>(camera + rwCameraViewWindow)};
    setCameraViewWindow(camera, window);
    if (readHost<float>(camera + rwCameraViewOffset) != 0.0f || readHost<float>(camera + rwCameraViewOffset + 4) != 0.0f) {
        const float centred[2] = {0.0f, 0.0f};
        setCameraViewOffset(camera, centred);
    }
    setCameraNearPlane(camera, firstPersonNearPlane);
    commitCameraMatrix();
    return true;
}

void startScopeKick(std::uint64_t nowMs) {
    cameraState.scopeKickActive = true;
    cameraState.scopeKickStartMs = nowMs;
}

float scopeKickDegrees(std::uint64_t elapsedMs) {
    if (elapsedMs >= scopeKickMs) return 0.0f;
    const float d = static_cast<float>(elapsedMs);
    if (elapsedMs <= 23) return scopeKickPeakDegrees * (0.35f + 0.65f * smooth(d / 24.0f));
    return scopeKickPeakDegrees * (1.0f - smooth((d - 24.0f) / 186.0f));
}

void updateScopeKick(std::uint64_t nowMs, WeaponIndex weapon, bool holsterPlaying) {
    CameraState& s = cameraState;
    if (weapon != psg1Index || s.zoomProgressMs != s.zoomDurationMs || holsterPlaying) {
        s.scopeKickActive = false;
        return;
    }
    if (!s.scopeKickActive || nowMs < s.scopeKickStartMs || nowMs - s.scopeKickStartMs >= scopeKickMs) return;
    const float radians = scopeKickDegrees(nowMs - s.scopeKickStartMs) * std::numbers::pi_v<float> / 180.0f;

    // Once per frame, and only on the camera this frame's write changed.
    if (!cameraRecord.present || cameraRecord.frontUpSaved) return;
    if (readHost<HostAddress>(renderingCamera) != cameraRecord.camera) return;
    const Vec3 front = readVec3(cameraFront);
    const Vec3 up = readVec3(cameraUp);
    if (!finite(front) || !finite(up) || dot(front, front) < 0.5f || dot(up, up) < 0.5f) return;
    cameraRecord.frontUpSaved = true;
    cameraRecord.front = front;
    cameraRecord.up = up;
    // Rotation about the camera's right axis: the view tilts up.
    const float c = std::cos(radians);
    const float n = std::sin(radians);
    writeVec3(cameraFront, front * c + up * n);
    writeVec3(cameraUp, up * c - front * n);
    commitCameraMatrix();
}

}  // namespace trevik
