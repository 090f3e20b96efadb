/*
 * Keeps the simulated game's camera in host memory, where the setters here and the routines
 * registered by installCamera work on the same fields. Direction, up vector and position live in
 * the camera globals, while the view window and clip planes live in a separate rendering camera
 * record, reached through a pointer that may be null. deviceTransform draws on both to build the
 * view and projection matrices. What has no host field, such as the device address and the follow
 * switch, stays in one static Camera.
 */
#include "sim/game_camera.h"

#include <cmath>
#include <numbers>

#include "game/game_interface.h"
#include "sim/game_character.h"
#include "sim/game_platform.h"

namespace trevik::game {
namespace {

constexpr std::uint32_t rwCameraSize = 0x100;
constexpr HostAddress rwCameraFarPlane = 0x84;
constexpr float defaultFarPlane = 800.0f;
constexpr float followDistance = 3.0f;
constexpr float followHeight = 0.8f;

// The frame is allocated once and shared by successive rendering cameras, so replacing a camera
// frees its record but not its frame.
struct Camera {
    HostAddress record = 0;
    HostAddress frame = 0;
    bool followsPlayer = true;
    HostAddress device = 0;
};

Camera& camera() {
    static Camera instance;
    return instance;
}

// The operand order fixes the handedness: front (0, 1, 0) crossed with up (0, 0, 1) gives right
// (1, 0, 0), and swapping them would mirror the view.
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

HostAddress newRenderingCamera() {
    const HostAddress record = allocateRecord(rwCameraSize);
    if (camera().frame == 0) camera().frame = allocateRecord(0x100);
    writeHost<HostAddress>(record + rwCameraFrame, camera().frame);
    writeHost<float>(record + rwCameraViewWindow, defaultViewWindow[0]);
    writeHost<float>(record + rwCameraViewWindow + 4, defaultViewWindow[1]);
    writeHost<float>(record + rwCameraNearPlane, defaultNearPlane);
    writeHost<float>(record + rwCameraFarPlane, defaultFarPlane);
    return record;
}

// The device's view and projection transforms, from the camera matrix and the rendering camera:
// a left-handed view looking along the camera front, and a perspective with its view window.
void deviceTransform(std::int32_t type, float* matrix) {
    // Indices 0, 5, 10 and 15 are the diagonal, so a type that is neither view nor projection
    // comes back as the identity.
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    if (type == viewTransform) {
        const Vec3 front = normalized(cameraFrontVector());
        const Vec3 up = normalized(cameraUpVector());
        const Vec3 right = normalized(cross(front, up));
        const Vec3 eye = cameraPositionVector();
        const Vec3 axes[3] = {right, up, front};
        for (int column = 0; column < 3; ++column) {
            matrix[0 * 4 + column] = axes[column].x;
            matrix[1 * 4 + column] = axes[column].y;
            matrix[2 * 4 + column] = axes[column].z;
            // The last row moves the eye to the origin. For the camera installCamera sets, with
            // its eye at (0, -3, 1.8) looking along +y, it is (0, -1.8, 3): the world origin lies
            // 1.8 below the eye and 3 ahead.
            matrix[3 * 4 + column] = -dot(axes[column], eye);
        }
    } else if (type == projectionTransform) {
        const HostAddress record = readHost<HostAddress>(renderingCamera);
        // After removeRenderingCamera there is no record to read, so each value falls back on its
        // default.
        const float x = record != 0 ? readHost<float>(record + rwCameraViewWindow) : defaultViewWindow[0];
        const float y = record != 0 ? readHost<float>(record + rwCameraViewWindow + 4) : defaultViewWindow[1];
        const float nearPlane = record != 0 ? readHost<float>(record + rwCameraNearPlane) : defaultNearPlane;
        const float farPlane = record != 0 ? readHost<float>(record + rwCameraFarPlane) : defaultFarPlane;
        matrix[0] = 1.0f / x;
        matrix[5] = 1.0f / y;
        // Together with matrix[14] this maps depth to 0 at the near plane and 1 at the far plane
        // after the divide by w; the two planes must therefore differ.
        matrix[10] = farPlane / (farPlane - nearPlane);
        matrix[11] = 1.0f;
        matrix[14] = -nearPlane * farPlane / (farPlane - nearPlane);
        // Clears the 1 left by the identity, so that w is the view depth alone.
        matrix[15] = 0.0f;
    }
}

}  // namespace

HostAddress renderingCameraRecord() { return readHost<HostAddress>(renderingCamera); }

void removeRenderingCamera() {
    GameScope game;
    writeHost<HostAddress>(renderingCamera, 0);
}

// The new record is made and the pointer switched before the old one is freed, so the pointer does
// not name a freed record in between.
HostAddress replaceRenderingCamera() {
    GameScope game;
    const HostAddress old = renderingCameraRecord();
    const HostAddress record = newRenderingCamera();
    writeHost<HostAddress>(renderingCamera, record);
    if (old != 0) freeRecord(old, rwCameraSize);
    camera().record = record;
    return record;
}

void setActiveCamera(std::uint8_t index) {
    GameScope game;
    writeHost<std::uint8_t>(activeCameraIndex, index);
}

std::uint16_t cameraMode() {
    const std::uint8_t index = readHost<std::uint8_t>(activeCameraIndex);
    return index <= 2 ? readHost<std::uint16_t>(cameraModes + index * cameraModeStride) : 0;
}

// An active index above 2 has no mode of its own: the write goes to camera 0, while cameraMode()
// reports 0 for such an index.
void setCameraMode(std::uint16_t mode) {
    const std::uint8_t index = readHost<std::uint8_t>(activeCameraIndex);
    setCameraMode(index <= 2 ? index : std::uint8_t{0}, mode);
}

// The index goes straight into the address, so callers must keep it between 0 and 2.
void setCameraMode(std::uint8_t index, std::uint16_t mode) {
    GameScope game;
    writeHost<std::uint16_t>(cameraModes + index * cameraModeStride, mode);
}

// Front and up are stored as given and only right is normalised; deviceTransform and
// updateGameCamera normalise what they read back.
void setCameraMatrix(Vec3 front, Vec3 up, Vec3 at) {
    GameScope game;
    writeVec3(cameraRight, normalized(cross(front, up)));
    writeVec3(cameraFront, front);
    writeVec3(cameraUp, up);
    writeVec3(cameraPosition, at);
    writeVec3(cameraPositionCopy, at);
}

Vec3 cameraFrontVector() { return readVec3(cameraFront); }
Vec3 cameraUpVector() { return readVec3(cameraUp); }
Vec3 cameraPositionVector() { return readVec3(cameraPosition); }

void placeCameraBehind(HostAddress ped) {
    const Vec3 at = position(ped);
    setCameraMatrix({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, at + Vec3{0.0f, -followDistance, followHeight});
}

void setCameraFollowsPlayer(bool follows) { camera().followsPlayer = follows; }

void updateGameCamera() {
    GameScope game;
    const HostAddress ped = playerCharacter();
    if (!camera().followsPlayer || ped == 0) return;
    const Vec3 front = normalized(cameraFrontVector());
    // Only the position follows; the direction is kept. The offset uses the horizontal part of the
    // front, so a camera looking up along (0, 0.6, 0.8) sits 1.8 units behind the player, not 3.
    writeVec3(cameraPosition, position(ped) - Vec3{front.x, front.y, 0.0f} * followDistance +
                                  Vec3{0.0f, 0.0f, followHeight});
    writeVec3(cameraPositionCopy, cameraPositionVector());
}

void setGameDevice(void* device) { camera().device = nativeObjectAddress(device); }

void installCamera() {
    GameScope game;
    writeHost<float>(fieldOfView, defaultFieldOfView);
    setActiveCamera(0);
    for (std::uint8_t index = 0; index <= 2; ++index) setCameraMode(index, cameraModeFollowPed);
    // The same place placeCameraBehind would choose for a character at (0, 0, 1).
    setCameraMatrix({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -3.0f, 1.8f});
    replaceRenderingCamera();

    provide(gameroutines::setFov, "set-fov", [](float fov) { writeHost<float>(fieldOfView, fov); });
    provide(gameroutines::rwCameraSetViewWindow, "set-view-window", [](HostAddress record, const float* pair) {
        writeHost<float>(record + rwCameraViewWindow, pair[0]);
        writeHost<float>(record + rwCameraViewWindow + 4, pair[1]);
        return record;
    });
    provide(gameroutines::rwCameraSetViewOffset, "set-view-offset", [](HostAddress record, const float* pair) {
        writeHost<float>(record + rwCameraViewOffset, pair[0]);
        writeHost<float>(record + rwCameraViewOffset + 4, pair[1]);
        return record;
    });
    provide(gameroutines::rwCameraSetNearClipPlane, "set-near-plane", [](HostAddress record, float nearPlane) {
        writeHost<float>(record + rwCameraNearPlane, nearPlane);
        return record;
    });
    // What these two do inside the game (the rendering camera's frame takes the matrix, derived
    // values are recomputed) has no field the plug-in reads afterwards; the log shows the calls.
    provide(gameroutines::copyCameraMatrixToRwCam, "copy-camera-matrix", [](HostAddress, bool) {});
    provide(gameroutines::calculateDerivedValues, "update-camera-derived", [](HostAddress, bool, bool) {});
    // The address is read at each call, so a device set after installation is still the one
    // returned.
    provide(gameroutines::getD3DDevice, "device", []() { return camera().device; });
    provide(gameroutines::getTransform, "device-transform", deviceTransform);
}

// Forgets the static state only: following is on again, the device is null, and the next rendering
// camera allocates a new frame. Host memory is not touched.
void resetCamera() { camera() = Camera{}; }

}  // namespace trevik::game
