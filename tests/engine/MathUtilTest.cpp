/*
 * Checks the rotation and vector helpers against hand-worked cases, mostly tables of inputs and
 * expected results run through one loop. Rotations are compared by where they send the three axes,
 * angles by their distance around the circle, because the same rotation has several
 * representations. Exact equality is reserved for places where the helper must return its target
 * or the identity unchanged. The stepping tests lean on that: their loops end only when the last
 * step lands on the target.
 */
#include "casework/engine/math/MathUtil.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

namespace casework::math {
namespace {

const glm::vec3 kRight(1, 0, 0);
const glm::vec3 kUp(0, 1, 0);
const glm::vec3 kForward(0, 0, 1);
// The constructor takes w first, so this is the rotation by nothing.
const glm::quat kIdentity(1, 0, 0, 0);

::testing::AssertionResult near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    // The tolerance is an absolute distance. A NaN in either vector makes the comparison false and
    // so counts as a failure.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// Same rotation: all three axes land in the same place (q and -q therefore count as equal).
::testing::AssertionResult sameRotation(glm::quat actual, glm::quat expected) {
    // Three axes are needed because a single one would not reveal a turn about itself.
    for (glm::vec3 axis : {kRight, kUp, kForward}) {
        auto result = near(actual * axis, expected * axis, 1e-4f);
        if (!result) return result << " for axis (" << axis.x << ", " << axis.y << ", " << axis.z << ")";
    }
    return ::testing::AssertionSuccess();
}

// Distance between two angles in degrees the short way round: 359.999 and 0 are 0.001 apart, not
// 359.999.
float circularDifference(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

bool isFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

TEST(MathUtilEuler, AppliesZThenXThenYInEngineAxes) {
    struct Case {
        glm::vec3 degrees, input, expected;
    };
    const std::vector<Case> cases = {
        {{0, 90, 0}, kForward, kRight},
        {{0, -90, 0}, kForward, -kRight},
        {{90, 0, 0}, kForward, -kUp},
        {{0, 0, 90}, kRight, kUp},
        // Order matters: x before y sends forward down (y first would give right).
        {{90, 90, 0}, kForward, -kUp},
        // z before y sends up to left, then y turns left to forward (y first would give left).
        {{0, 90, 90}, kUp, kForward},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(euler(c.degrees) * c.input, c.expected))
            << "euler(" << c.degrees.x << ", " << c.degrees.y << ", " << c.degrees.z << ")";
    }
    EXPECT_TRUE(near(angleAxis(90, {0, 2, 0}) * kForward, kRight)) << "axis need not be unit";
    // An axis of length 0 cannot be normalized; the result is the identity, not NaN.
    EXPECT_EQ(angleAxis(45, {0, 0, 0}), kIdentity);
}

TEST(MathUtilEuler, EulerAnglesInvertsEulerWithinTheCanonicalRange) {
    struct Case {
        glm::vec3 input, expected;
    };
    // Expected angles lie in 0 to 360, so -30 comes back as 330 and 810 as 90. At x = 90 only y -
    // z can be recovered (30 - 20 = 10), at x = -90 only y + z (30 + 20 = 50), and z is reported
    // as 0.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 200, 45}, {330, 200, 45}},
        {{45, -45, 170}, {45, 315, 170}},
        {{89, 10, 10}, {89, 10, 10}},
        {{0, 720 + 90, -90}, {0, 90, 270}},
        // Gimbal lock: z folds into y (x = +90 turns z about -y, x = -90 about +y).
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 actual = eulerAngles(euler(c.input));
        for (int i = 0; i < 3; ++i) {
            // Compared around the circle because an expected 0 may come back as a value just under
            // 360.
            EXPECT_LT(circularDifference(actual[i], c.expected[i]), 2e-3f)
                << "axis " << i << " of (" << c.input.x << ", " << c.input.y << ", " << c.input.z << ") gave "
                << actual[i];
        }
    }
}

TEST(MathUtilEuler, EulerAnglesRoundTripsEveryRotationIntoZeroTo360) {
    // Steps of 30 make x hit -90 and 90 exactly, so the sweep includes gimbal lock.
    for (float x = -180; x <= 180; x += 30) {
        for (float y = -180; y <= 180; y += 45) {
            for (float z = -180; z <= 180; z += 45) {
                const glm::quat q = euler({x, y, z});
                const glm::vec3 angles = eulerAngles(q);
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(angles[i], 0.0f);
                    // The upper bound is strict. Adding 360 to a tiny negative float rounds to 360
                    // itself, so wrapping needs care to stay below it.
                    ASSERT_LT(angles[i], 360.0f);
                }
                // The angles themselves may differ from the input: (120, 0, 0) and (60, 180, 180),
                // for example, are the same rotation. Only the rebuilt rotation can be compared.
                ASSERT_TRUE(sameRotation(euler(angles), q)) << "euler(" << x << ", " << y << ", " << z << ")";
            }
        }
    }
}

TEST(MathUtilLookRotation, PointsZAlongForwardWithYTowardUp) {
    struct Case {
        glm::vec3 forward, up;
        glm::quat expected;
    };
    // Neither vector has to be of unit length, as the rows with 3 and 5 show. A forward that
    // points down, such as (0, -1, 1), gives a positive x angle.
    const std::vector<Case> cases = {
        {{1, 0, 0}, kUp, euler({0, 90, 0})},
        {{3, 0, 0}, kUp, euler({0, 90, 0})},
        {{0, 0, 1}, kUp, kIdentity},
        {{0, 0, -1}, kUp, euler({0, 180, 0})},
        {{1, 0, 1}, kUp, euler({0, 45, 0})},
        {{0, -1, 1}, kUp, euler({45, 0, 0})},
        {{0, 0, 1}, {1, 0, 0}, euler({0, 0, -90})},
        {{0, 0, 1}, {0, 5, 0}, kIdentity},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameRotation(lookRotation(c.forward, c.up), c.expected))
            << "forward (" << c.forward.x << ", " << c.forward.y << ", " << c.forward.z << ")";
    }

    const glm::vec3 forward(1, 2, 3);
    const glm::quat q = lookRotation(forward);
    EXPECT_TRUE(near(q * kForward, glm::normalize(forward)));
    // With the default up direction the result has no roll, which shows as an x axis without
    // height.
    EXPECT_NEAR((q * kRight).y, 0.0f, 1e-6f) << "x axis stays horizontal";
    EXPECT_GT((q * kUp).y, 0.0f) << "y axis leans up, not down";
}

TEST(MathUtilLookRotation, DegenerateInputsGiveAValidRotation) {
    EXPECT_EQ(lookRotation({0, 0, 0}), kIdentity);

    struct Case {
        glm::vec3 forward, up, expectedRight;
    };
    // In these rows forward is parallel to up or there is no up at all, so the cross product of
    // the two is zero and gives no sideways direction. The expected right axis pins down which of
    // the possible rotations is chosen.
    const std::vector<Case> cases = {
        {{0, 1, 0}, kUp, kRight},          // pitched straight up from facing forward
        {{0, -5, 0}, kUp, kRight},         // straight down
        {{1, 0, 0}, {0, 0, 0}, -kForward}, // no up hint: shortest turn from forward
        {{0, 0, -1}, kForward, -kRight},   // forward against up: half a turn about y
    };
    for (const Case& c : cases) {
        const glm::quat q = lookRotation(c.forward, c.up);
        ASSERT_TRUE(isFinite(q));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(near(q * kForward, glm::normalize(c.forward)));
        EXPECT_TRUE(near(q * kRight, c.expectedRight));
    }
}

TEST(MathUtilRotation, AngleAndEqualityTreatNearlyEqualRotationsAsEqual) {
    const glm::quat quarter = euler({0, 90, 0});
    EXPECT_NEAR(angle(kIdentity, quarter), 90.0f, 1e-3f);
    EXPECT_NEAR(angle(kIdentity, euler({0, 180, 0})), 180.0f, 1e-3f);
    EXPECT_NEAR(angle(euler({0, 0, 30}), euler({0, 0, -20})), 50.0f, 1e-3f);
    EXPECT_EQ(angle(quarter, -quarter), 0.0f) << "q and -q are one rotation";
    // Differences as small as 0.1 degrees are reported as exactly 0, while 0.5 degrees still
    // registers.
    EXPECT_EQ(angle(kIdentity, euler({0, 0.1f, 0})), 0.0f);
    EXPECT_GT(angle(kIdentity, euler({0, 0.5f, 0})), 0.4f);

    EXPECT_TRUE(rotationsEqual(quarter, quarter));
    EXPECT_TRUE(rotationsEqual(quarter, euler({0, 90.05f, 0})));
    EXPECT_FALSE(rotationsEqual(quarter, euler({0, 91, 0})));
    // Unlike angle(), this comparison is sensitive to sign, so a quaternion and its negation count
    // as different here.
    EXPECT_FALSE(rotationsEqual(quarter, -quarter)) << "the plain dot-product test";
}

TEST(MathUtilRotation, RotateTowardsLimitsTheStepAndLandsExactlyOnTheTarget) {
    const glm::quat target = euler({0, 90, 0});
    const glm::quat step = rotateTowards(kIdentity, target, 30);
    EXPECT_TRUE(sameRotation(step, euler({0, 30, 0})));
    EXPECT_TRUE(sameRotation(rotateTowards(step, target, 30), euler({0, 60, 0})));

    // The sign-flipped target is the same rotation: the step still takes the short way round.
    EXPECT_TRUE(sameRotation(rotateTowards(kIdentity, -target, 30), euler({0, 30, 0})));

    EXPECT_EQ(rotateTowards(kIdentity, target, 90), target);
    // The target is returned with the sign it was given. A loop that ends on rotationsEqual()
    // depends on this, since the opposite sign would not compare as equal.
    EXPECT_EQ(rotateTowards(kIdentity, -target, 500), -target);
    EXPECT_EQ(rotateTowards(target, target, 0), target);
}

TEST(MathUtilRotation, TurningStepByStepReachesALookRotationInTheExpectedStepCount) {
    // A character turning on the spot until it faces a point, as the path mover does.
    const glm::quat facing = lookRotation(glm::vec3(-3, 0, -1));
    const float total = angle(kIdentity, facing);
    const float perStep = 7.3f;
    glm::quat q = kIdentity;
    int steps = 0;
    // The limit of 1000 turns a rotation that never arrives into a failed check instead of an
    // endless loop.
    while (!rotationsEqual(q, facing) && steps < 1000) {
        q = rotateTowards(q, facing, perStep);
        ++steps;
    }
    EXPECT_EQ(q, facing);
    // The turn is about 108.43 degrees; divided by 7.3 that is 14.85, so 15 steps, the last one
    // shorter.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / perStep)));
}

TEST(MathUtilMoveTowards, StepsByAtMostMaxDeltaAndLandsExactly) {
    struct Case {
        glm::vec3 current, target;
        float maxDelta;
        glm::vec3 expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},   // partial step
        {{1, 1, 1}, {1, 1, -4}, 2, {1, 1, -1}},  // partial step along -z
        {{0, 0, 0}, {10, 0, 0}, 10, {10, 0, 0}}, // exactly reaches
        {{0, 0, 0}, {10, 0, 0}, 25, {10, 0, 0}}, // would pass: stops on the target
        {{2, 2, 2}, {2, 2, 2}, 0, {2, 2, 2}},    // already there
        {{0, 0, 0}, {10, 0, 0}, -1, {-1, 0, 0}}, // negative step backs away
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(moveTowards(c.current, c.target, c.maxDelta), c.expected));
    }

    const glm::vec3 target(1.7f, -2.3f, 0.9f);
    glm::vec3 position(0.1f, 0.2f, 0.3f);
    const float step = 0.37f;
    // The distance is about 3.03, and 3.03 / 0.37 is about 8.2, so 9 steps are expected.
    const int expectedSteps = static_cast<int>(std::ceil(distance(position, target) / step));
    int steps = 0;
    // Exact comparison works here only because the final step returns the target itself and not a
    // sum that comes close to it.
    while (position != target && steps < 1000) {
        position = moveTowards(position, target, step);
        ++steps;
    }
    EXPECT_EQ(steps, expectedSteps);
    EXPECT_EQ(position, target) << "bit-for-bit landing";
}

TEST(MathUtilSlerpVectors, InterpolatesDirectionByAngleAndLengthLinearly) {
    // Sine and cosine of 45 degrees, the components of a unit vector halfway between x and y.
    const float h = std::sqrt(0.5f);
    // A third of the way through a 135-degree turn points at 45 degrees; the length goes a third of the
    // way from 1 to sqrt(2).
    const float thirdLength = 1.0f + (std::sqrt(2.0f) - 1.0f) / 3;
    struct Case {
        glm::vec3 a, b;
        float t;
        glm::vec3 expected;
    };
    // Direction and length are interpolated separately: halfway from length 2 to length 4 is 3 at
    // 45 degrees, hence 3 * h in both components. In the last three rows a zero vector, a shared
    // direction or opposite directions leave no usable turning plane, and opposite vectors at 0.25
    // give 0.75 - 0.25 = 0.5.
    const std::vector<Case> cases = {
        {{1, 0, 0}, {0, 1, 0}, 0.5f, {h, h, 0}}, // not the chord midpoint (0.5, 0.5, 0)
        {{2, 0, 0}, {0, 4, 0}, 0.5f, {3 * h, 3 * h, 0}},
        {{2, 0, 0}, {0, 4, 0}, 0.0f, {2, 0, 0}},
        {{2, 0, 0}, {0, 4, 0}, 1.0f, {0, 4, 0}},
        {{2, 0, 0}, {0, 4, 0}, 3.0f, {0, 4, 0}}, // t is clamped
        {{1, 0, 0}, {-1, 1, 0}, 1.0f / 3, {h * thirdLength, h * thirdLength, 0}},
        // Degenerate cases fall back to the straight line.
        {{0, 0, 0}, {2, 0, 0}, 0.5f, {1, 0, 0}},
        {{1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},
        {{1, 0, 0}, {-1, 0, 0}, 0.25f, {0.5f, 0, 0}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_TRUE(near(slerpVectors(c.a, c.b, c.t), c.expected)) << "case " << i;
    }
}

} // namespace
} // namespace casework::math
