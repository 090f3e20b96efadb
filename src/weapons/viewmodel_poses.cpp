/*
 * Defines the pose buffers as globals, so they outlive each frame and any new one needs its own
 * clear below.
 */
#include "weapons/viewmodel_poses.h"

namespace trevik {

std::vector<Transform> pose;
std::vector<Transform> holsterFromPose;
// Written by continueShellLoop only when stopReloadLoop is set; a loop that runs out leaves it
// untouched.
std::vector<Transform> reloadFinishFromPose;
std::vector<Transform> throwFromPose;
std::vector<Transform> knifeFromPose;
std::vector<Transform> idlePose;
std::vector<CasingPose> casingPoses;

void clearViewmodelPoses() {
    pose.clear();
    holsterFromPose.clear();
    reloadFinishFromPose.clear();
    throwFromPose.clear();
    knifeFromPose.clear();
    idlePose.clear();
}

}  // namespace trevik
