#pragma once
// The records the weapon logic fills every frame and the renderer draws from: viewmodel placement,
// walk sway, magazine piece, muzzle flash, ejected casings, HK69 grenades in flight and bullet
// impacts. Plain values; nothing here allocates or touches the device.

#include <cstdint>

#include "lithtech/math.h"

namespace trevik {

// The viewmodel placement of one frame: the INI settings after the weapon's own placement deltas.
struct ViewmodelSettings {
    float verticalFov = 0.0f;   // degrees, already clamped to 34..95 by the composition
    Vec3 offset{};              // model units along the view axes: right, up, forward
    float yawDegrees = 0.0f;    // turn of the model about the view's up axis
    float pitchDegrees = 0.0f;  // tilt of the model about the view's right axis
    float hudScale = 0.0f;      // the HUD size setting, multiplied into the screen-height factor
    float hudAnchorX = 0.0f;    // 0..1: where the plain HUD's stats panel centres, as a share of the width
    bool showHudStats = false;  // show health, armour, clock and money besides the ammunition
    bool orsaHud = false;       // draw the atlas HUD when its texture is loaded, else the plain HUD
};

// The walk sway of one frame: the camera's walk values plus the draw lowering and the shot kick.
// The renderer adds `walkOffset` to the settings' offset and the angles to the settings' angles.
struct ViewmodelWalk {
    Vec3 walkOffset{};          // model units along the view axes: right, up, forward
    float rollDegrees = 0.0f;   // about the view axis
    float pitchDegrees = 0.0f;  // added to ViewmodelSettings::pitchDegrees
    float yawDegrees = 0.0f;    // added to ViewmodelSettings::yawDegrees
};

// Which magazine piece the viewmodel shows: 0 shows "clip0", 1 shows "clip1" (the USAS12's drum).
using MagazineAnimation = std::uint32_t;

// The muzzle flash of one frame; an intensity of 0 draws no flash.
struct MuzzleFlashFrame {
    float intensity = 0.0f;  // 0..1: full for the first part of the flash window, then fading
    float rotation = 0.0f;   // radians about the barrel axis; steps by the golden angle per shot
    bool fiveSpike = false;  // the late, five-pointed shape of the flash (after 12 ms)
};

// The first-person camera frame a casing is thrown from and posed against.
struct CasingCamera {
    Vec3 position{};  // world: the eye position
    Vec3 right{};     // world, unit length; the three axes are mutually perpendicular
    Vec3 up{};        // world, unit length
    Vec3 forward{};   // world, unit length
};

// One visible casing in the viewmodel's view space (x right, y up, z forward, model units). The axes
// are unit vectors, not scaled to the casing's size: the renderer sizes the casing itself.
struct CasingPose {
    Vec3 position{};  // the casing's centre, model units
    Vec3 axisX{};     // the long axis, from head to mouth, in the view axes
    Vec3 axisY{};     // the second axis, in the view axes
    Vec3 axisZ{};     // axisX x axisY (taken in world space before the conversion), in the view axes
};

// One of the plug-in's own HK69 grenades in flight. The renderer and the render-pass hooks read the
// array of these directly; a record is live while `lifeMs` is not 0.
struct Hk69Projectile {
    // The grenades' own gravity, world units per second squared (the world's z axis points up).
    static constexpr Vec3 gravity{0.0f, 0.0f, -17.0f};

    Vec3 position{};          // world
    Vec3 velocity{};          // world units per second
    std::int32_t lifeMs = 0;  // remaining flight time in milliseconds; 0 marks a free record
};

// A bullet impact on a surface, drawn as a dark mark with a short bright flash for four seconds.
struct SurfaceImpactFx {
    Vec3 position{};            // world: the hit point
    Vec3 normal{};              // unit surface normal, facing the shooter
    std::uint64_t startMs = 0;  // nowMs of the shot; the mark is drawn for 4000 ms from here
    std::uint32_t seed = 0;     // the shot counter of the bullet; varies the mark between impacts
    bool active = false;        // the record holds an impact; zeroed records are inactive
};

// What one bullet of the plug-in hit; all zero when it hit nothing readable. The first five fields
// match those of SurfaceImpactFx one to one (`timeMs` as `startMs`, `hit` as `active`).
struct BulletHit {
    Vec3 position{};           // world: the hit point
    Vec3 normal{};             // unit surface normal, facing the shooter
    std::uint64_t timeMs = 0;  // nowMs of the shot
    std::uint32_t seed = 0;    // the shot counter of the bullet
    bool hit = false;          // the bullet hit something
    bool surface = false;      // a building or suitable object: the hit leaves an impact mark
};

}  // namespace trevik
