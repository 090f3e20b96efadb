#pragma once
// The simulated game's camera: the camera object's globals (active camera, camera modes and aim
// vectors, the camera matrix, the fade value), the rendering camera record with its view window,
// view offset and near plane, the field of view, the device accessor and transforms, and the
// camera routines the plug-in calls. The game's camera follows the player character from behind
// each frame unless a test holds it still.

#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik::game {

inline constexpr float defaultFieldOfView = 70.0f;
inline constexpr float defaultNearPlane = 0.5f;
inline constexpr float defaultViewWindow[2] = {0.7002f, 0.5252f};  // tan(35 degrees), 4:3

// The rendering camera record (what renderingCamera points to).
HostAddress renderingCameraRecord();
// Makes the rendering camera pointer null, or points it at a new record (the old one freed).
void removeRenderingCamera();
HostAddress replaceRenderingCamera();

void setActiveCamera(std::uint8_t index);
// The mode of the active camera (of camera `index` for the second form).
std::uint16_t cameraMode();
void setCameraMode(std::uint16_t mode);
void setCameraMode(std::uint8_t index, std::uint16_t mode);

// The camera matrix: front and up (right follows), and position (its copy too).
void setCameraMatrix(Vec3 front, Vec3 up, Vec3 position);
Vec3 cameraFrontVector();
Vec3 cameraUpVector();
Vec3 cameraPositionVector();
// Puts the camera 3 units behind and 0.8 above the character, looking along +y.
void placeCameraBehind(HostAddress ped);
// Whether the game frame moves the camera behind the player (default true).
void setCameraFollowsPlayer(bool follows);
// The game's own camera step of a frame.
void updateGameCamera();

// The Direct3D device the game's device accessor returns: a native device object (the software
// device of the simulated platform), handed out at its stable 32-bit address; null for none (the
// default).
void setGameDevice(void* device);

void installCamera();
void resetCamera();

}  // namespace trevik::game
