/*
 * Defines the movement hooks' shared variables, one of them per thread.
 */
#include "session/frame_movement.h"

namespace trevik {

Vec3 frameMovement{};
thread_local HostAddress firstPersonShooter = 0;

}  // namespace trevik
