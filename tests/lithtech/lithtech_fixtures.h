#pragma once
// Small viewmodels for the LithTech tests, built with the ABC writers.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "lithtech/math.h"
#include "support/abc_writer.h"
#include "support/error_of.h"

namespace trevik::test {

inline constexpr float pi = 3.14159265f;
inline constexpr Quat identity{0, 0, 0, 1};

// The same rotation (q and -q are).
inline void expectRotation(Quat actual, Quat expected, float tolerance = 1e-5f) {
    const float d = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(d), 1.0f, tolerance) << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

inline Quat axisAngle(Vec3 axis, float radians) {
    const float s = std::sin(radians / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2)};
}

// A viewmodel of a root "arms" and the given bones as its children, with one box piece and an
// "idle0" animation of identity keys at 0 and 1000 ms.
inline AbcModel flatViewmodel(const std::vector<std::string>& bones) {
    std::vector<AbcBone> skeletonBones{{"arms", -1}};
    for (const std::string& name : bones) skeletonBones.push_back({name, 0});
    AbcModel model;
    model.nodes = skeleton(skeletonBones);
    model.pieces = {boxPiece("arms", 0)};
    model.animations = {{.name = "idle0", .keyTimes = {0, 1000}}};
    return model;
}

// Node indices of m4Viewmodel().
enum M4Node : std::uint32_t {
    m4Root,
    m4Weapon,
    m4Safety,
    m4LeftForearm,
    m4LeftWrist,
    m4LeftFinger,
    m4RightForearm,
    m4RightWrist,
    m4RightFinger,
    m4NodeCount
};

// An M4A1 viewmodel: the weapon bone turned 90 degrees about z and lifted to z = 10, both arms
// hanging from the root, and "idle0" (one key) holding the wrists at (-7, -2, 7) and (3, -3, 5).
inline AbcModel m4Viewmodel() {
    AbcModel model;
    model.nodes = skeleton({{"root", -1},
                            {"j_M4", 0},
                            {"j_safety", 1},
                            {"l_forearm", 0},
                            {"l_wrist", 3},
                            {"l_finger", 4},
                            {"r_forearm", 0},
                            {"r_wrist", 6},
                            {"r_finger", 7}});
    model.pieces = {boxPiece("weapon", m4Weapon), boxPiece("hands", m4LeftWrist, 1)};
    const Quat identity{0, 0, 0, 1};
    std::vector<Transform> idle{
        {{0, 0, 0}, identity},  {{0, 0, 10}, axisAngle({0, 0, 1}, 1.5707964f)},
        {{0, 1, 0}, identity},  {{-5, -2, 5}, identity},
        {{-2, 0, 2}, identity}, {{0, 0, 1}, identity},
        {{2, -3, 3}, identity}, {{1, 0, 2}, identity},
        {{0, 0, 1}, identity},
    };
    model.animations = {{.name = "idle0", .keyTimes = {0}, .frames = idle}};
    model.sockets = std::vector<AbcSocket>{{.node = m4Weapon, .name = "barrel_tip", .position = {0, 20, 0}},
                                           {.node = m4Weapon, .name = "case_eject", .position = {1, 2, 0}}};
    return model;
}

}  // namespace trevik::test
