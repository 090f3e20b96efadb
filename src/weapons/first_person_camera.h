#pragma once
// The first-person camera: while a weapon is held in first person, the per-frame weapon update
// takes the game camera over for the frame. It chooses the field of view (the world's, or the
// sniper scope's once the scope-raise animation has completed), puts the camera at the
// character's eyes with a smoothed crouch height, computes the walk bob the viewmodel sways with,
// hides the player character's own model, and after a scoped PSG1 shot tilts the view up for a
// moment. Every game value it changes is recorded in cameraRecord first; the frame driver's
// restoreHostCamera() writes them back at the start of the next frame and whenever first person
// ends, so the game never keeps the first-person camera on its own.

#include <array>
#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"
#include "common/draw_inputs.h"
#include "common/weapon_index.h"

namespace trevik {

inline constexpr std::int32_t defaultZoomDurationMs = 666;  // the AW50's, and every weapon's that cannot zoom
inline constexpr std::int32_t psg1ZoomDurationMs = 459;
inline constexpr float defaultEyeHeight = 0.64f;

// Process-wide camera state; releaseWeapon() resets the zoom part (resetZoom) and the frame driver
// the eye height (resetEyeHeight).
struct CameraState {
    std::int32_t zoomDurationMs = defaultZoomDurationMs;
    std::int32_t zoomProgressMs = 0;    // 0..zoomDurationMs; the scope-raise animation's position
    bool zoomOutFromFull = false;       // the zoom-out began from full zoom ("zoom1" plays)
    std::uint64_t zoomUpdateMs = 0;     // nowMs of the last zoom update; 0 = none
    float eyeHeight = defaultEyeHeight;  // above the character's position; measured once per activation
    bool eyeHeightMeasured = false;
    float smoothedEyeHeight = defaultEyeHeight;
    Vec3 eyePosition{};                 // the camera position of this frame
    std::uint64_t cameraUpdateMs = 0;   // nowMs of the last camera update; 0 = none
    float walkPhase = 0.0f;             // radians, 0..2 pi
    float walkAmplitude = 0.0f;         // 0..1
    ViewmodelWalk walk{};               // the walk bob of this frame, before the composition adds to it
    bool scopeKickActive = false;
    std::uint64_t scopeKickStartMs = 0;
};
extern CameraState cameraState;

// The game values the camera changed this frame, as they were before. restoreHostCamera() writes
// them back and clears `present`.
struct CameraRecord {
    bool present = false;
    HostAddress ped = 0;                   // the player character whose model was hidden
    HostAddress camera = 0;                // the rendering camera changed (renderingCamera's value)
    Vec3 position{};                       // cameraPosition
    Vec3 positionCopy{};                   // cameraPositionCopy
    std::array<float, 2> viewWindow{};     // camera + rwCameraViewWindow
    std::array<float, 2> viewOffset{};     // camera + rwCameraViewOffset
    float nearPlane = 0.0f;                // camera + rwCameraNearPlane
    float fieldOfView = 0.0f;              // fieldOfView
    bool pedVisible = false;               // pedVisibleBit of ped + pedRenderFlags
    bool frontUpSaved = false;             // the scope kick tilted the camera this frame:
    Vec3 front{};                          //   cameraFront before the tilt
    Vec3 up{};                             //   cameraUp before the tilt
};
extern CameraRecord cameraRecord;

// All camera state and the record back to the state at load.
void resetFirstPersonCamera();

// Zoom state back to none (progress 0, duration 666, no update yet).
void resetZoom();
// Eye height and its smoothing back to 0.64, to be measured again; the camera and walk timing
// start afresh.
void resetEyeHeight();
// What the camera composed for the last frame of an activation: the eye height as above, and the
// eye position, walk phase, walk amplitude and walk offsets back to 0, so that the next
// activation starts without the last one's sway.
void resetCameraComposition();

// The zoom step of a frame: advances the scope-raise animation of the AW50 and PSG1 while
// zoomToggled is set (at most 100 ms of it per frame) and lowers it when it is cleared; any clip
// cancels it. Returns the field of view the camera gets, in degrees.
float updateZoom(std::uint64_t nowMs, WeaponIndex weapon, bool clipPlaying);

// The camera write of a frame: eye position, walk bob, field of view, the player's model hidden,
// everything changed recorded first. False when the game's camera data is unusable (non-finite,
// more than 20 units from the character, no rendering camera, implausible near plane or view
// window): the caller then leaves first person. A non-finite eye position writes nothing and
// still returns true.
bool writeFirstPersonCamera(std::uint64_t nowMs, HostAddress ped, float fov);

// Starts the PSG1 scope kick (a shot fired at full zoom).
void startScopeKick(std::uint64_t nowMs);

// The scope-kick step of a frame, after the firing step: tilts the camera up about its right axis
// (0.55 degrees at most, back to 0 at 210 ms), once per frame.
void updateScopeKick(std::uint64_t nowMs, WeaponIndex weapon, bool holsterPlaying);

// The angle of the scope kick (degrees) `elapsedMs` after the shot; 0 from 210 ms on.
float scopeKickDegrees(std::uint64_t elapsedMs);

}  // namespace trevik
