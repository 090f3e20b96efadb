#pragma once
// Where a point of the viewmodel's model space lands in its view space (x right, y up, z forward,
// model units): turned about a pivot near the grip by the settings' and the walk's yaw, pitch and
// roll, then moved by the placement offset and the walk offset. The viewmodel's vertices, the muzzle
// flash and the casing ejection point all go through it, so that they stay together on screen.

#include "lithtech/math.h"
#include "common/draw_inputs.h"

namespace trevik {

// The turn and shift of one frame, worked out once for all the points drawn with it.
struct ViewmodelFrame {
    float cosYaw, sinYaw;      // about the view's up axis: the settings' yaw plus the walk's
    float cosPitch, sinPitch;  // about the right axis: the settings' pitch plus the walk's
    float cosRoll, sinRoll;    // about the view axis: the walk's roll
    Vec3 offset;               // the settings' placement offset
    Vec3 walkOffset;           // the walk's offset
};

// The point the model turns about, in model units.
inline constexpr Vec3 viewmodelPivot{2.172f, 0.35f, 5.25f};

ViewmodelFrame viewmodelFrame(const ViewmodelSettings& settings, const ViewmodelWalk& walk);

// Yaw first, then pitch, then roll, each about the pivot.
Vec3 placeViewmodelPoint(const ViewmodelFrame& placement, Vec3 point);

// The same for a single point.
inline Vec3 viewmodelPoint(Vec3 point, const ViewmodelSettings& settings, const ViewmodelWalk& walk) {
    return placeViewmodelPoint(viewmodelFrame(settings, walk), point);
}

}  // namespace trevik
