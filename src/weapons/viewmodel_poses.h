#pragma once
// The viewmodel poses the weapon logic and the frame composition share. Each is a model-space pose
// (one Transform per skeleton node of the weapon's model). The four start poses are copies of the
// pose last drawn, taken when an action begins so that the composition can blend from where the
// hands were into the new clip; each is used for one blend window and then emptied. Emptying keeps
// the storage: these are refilled every few frames and should not allocate each time.

#include <vector>

#include "lithtech/math.h"
#include "common/draw_inputs.h"

namespace trevik {

// The pose drawn this frame (the pose last shown, for the copies below).
extern std::vector<Transform> pose;
// Copied by the holster start: blended from during the first 84 ms of the holster clip.
extern std::vector<Transform> holsterFromPose;
// The interrupted clip of the M870 shell loop posed at its end: blended from at the finish clip's start.
extern std::vector<Transform> reloadFinishFromPose;
// Copied when the grenade throw starts: blended from during the first 90 ms of the throw.
extern std::vector<Transform> throwFromPose;
// Copied when a knife swing starts: blended from during its first 60 ms.
extern std::vector<Transform> knifeFromPose;
// "idle0" at time 0, for the weight blends of the shot animations.
extern std::vector<Transform> idlePose;

// The live casings posed for this frame's draw (refilled by the composition every frame).
extern std::vector<CasingPose> casingPoses;

// Empties the six pose lists above, keeping their storage (the end of an activation). The casing
// poses go with the casings, when first person ends.
void clearViewmodelPoses();

}  // namespace trevik
