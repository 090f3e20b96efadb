#pragma once
// Key-framed animations of a viewmodel skeleton, as read from the "Animation" section of an ABC
// version 108 file, and the cross-fade of two poses.
//
// A pose is a std::vector<Transform> with one entry per skeleton node, in node order, each in model
// space (its parent chain already applied). Sampling an animation into a pose is
// LithTechModel::pose (model.h), since it needs the skeleton and the selector bone.

#include <cstdint>
#include <string>
#include <vector>

#include "lithtech/math.h"
#include "lithtech/sections.h"

namespace trevik {

struct Animation {
    std::string name;                     // compared exactly (case-sensitive) by LithTechModel::animation
    std::vector<std::uint32_t> keyTimes;  // milliseconds from the start, non-decreasing; 1 to 2000 keys
    std::vector<Transform> frames;        // key-major: node n at key k is frames[k * nodeCount + n]; each
                                          // the node's transform relative to its parent (a root's
                                          // relative to the model), rotations of unit length
};

// The "Animation" section: uint32 count (1..128), then per animation: skip 12, name, skip 8, uint32
// key count (1..2000), per key a uint32 time and a skipped string, then per node an int32 track kind
// (-1) and per key 3 floats translation, 4 floats rotation (x, y, z, w), skip 8. Nothing may follow
// the last animation. Throws the truncation message, "Invalid LithTech animation count", "Invalid
// LithTech animation length", "LithTech animation times are out of order", "Unsupported LithTech
// animation track", "Invalid model quaternion" or "Unexpected trailing animation data".
std::vector<Animation> readAnimations(SectionView section, std::uint32_t nodeCount);

// Replaces `to` by the bone-by-bone blend of `from` (t = 0) and `to` (t = 1): translations linearly,
// rotations by the shorter way, renormalised. t is not clamped. Leaves `to` unchanged when the two
// differ in size or are empty. Throws "Invalid model quaternion" only for a degenerate blend (two
// opposite zero-length inputs); allocates nothing.
void blendPose(const std::vector<Transform>& from, std::vector<Transform>& to, float t);

}  // namespace trevik
