/*
 * Pins the vector and quaternion helpers to results worked out by hand, with vectors compared per
 * component through expectNear. Degenerate input is treated in two ways: a vector too short to
 * have a direction becomes zero, while a quaternion that cannot be normalised throws.
 */
#include "lithtech/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace trevik {
namespace {

void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

// A length of 1e-5 still gives zero and 2e-5 is scaled up to 1, so the limit itself is excluded. A
// NaN component gives the zero vector instead of spreading into later results.
TEST(Math, NormalizedHasAStrictThreshold) {
    struct Case {
        Vec3 in;
        Vec3 expected;
    } const cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{1e-6f, 0, 0}, {0, 0, 0}},
        {{1e-5f, 0, 0}, {0, 0, 0}},
        {{2e-5f, 0, 0}, {1, 0, 0}},
        {{std::nanf(""), 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) expectNear(normalized(c.in), c.expected);
}

TEST(Math, QuatNormalizedRejectsDegenerateInput) {
    const Quat unit = quatNormalized({0, 0, 0, 2});
    EXPECT_EQ(unit.w, 1.0f);
    EXPECT_EQ(unit.x, 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // The last one has finite components, but its length of about 4.2e38 is beyond the float
    // range.
    for (const Quat bad : {Quat{0, 0, 0, 0}, Quat{inf, 0, 0, 1}, Quat{0, std::nanf(""), 0, 1}, Quat{0, 0, 0, 1e-6f},
                           Quat{3e38f, 3e38f, 0, 0}}) {
        try {
            quatNormalized(bad);
            ADD_FAILURE() << "no exception for " << bad.x << " " << bad.y << " " << bad.z << " " << bad.w;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid model quaternion");
        }
    }
}

TEST(Math, QuaternionProductAndRotation) {
    const Quat q{0.1f, -0.3f, 0.5f, 0.8f};
    for (const Quat product : {quatMultiply(q, {0, 0, 0, 1}), quatMultiply({0, 0, 0, 1}, q)}) {
        EXPECT_FLOAT_EQ(product.x, q.x);
        EXPECT_FLOAT_EQ(product.y, q.y);
        EXPECT_FLOAT_EQ(product.z, q.z);
        EXPECT_FLOAT_EQ(product.w, q.w);
    }
    const float h = std::sqrt(0.5f);
    const Quat quarterTurnZ{0, 0, h, h};
    expectNear(quatRotate(quarterTurnZ, {1, 0, 0}), {0, 1, 0});
    // b first, then a: a quarter turn about x after one about z sends x to z.
    const Quat quarterTurnX{h, 0, 0, h};
    expectNear(quatRotate(quatMultiply(quarterTurnX, quarterTurnZ), {1, 0, 0}), {0, 0, 1});
}

TEST(Math, TransformPointRotatesThenTranslates) {
    expectNear(transformPoint({{1, 2, 3}, {0, 0, 0, 1}}, {4, 5, 6}), {5, 7, 9});
    const float h = std::sqrt(0.5f);
    // The point (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 1, 0). Translating first would
    // give (0, 2, 0).
    expectNear(transformPoint({{1, 0, 0}, {0, 0, h, h}}, {1, 0, 0}), {1, 1, 0});
    expectNear(Vec3{1, 2, 3} * 2.0f - Vec3{1, 1, 1} + Vec3{0, 0, 1}, {1, 3, 6});
    EXPECT_FLOAT_EQ(dot({1, 2, 3}, {4, -5, 6}), 12.0f);
}

}  // namespace
}  // namespace trevik
