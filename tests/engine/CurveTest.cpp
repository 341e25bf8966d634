/*
 * Pins down how a curve reads its keys and evaluates between them: cubic Hermite blending inside a
 * segment, the nearest end value outside the keys, and 0 when there are none. Keys are listed as
 * time, value, incoming tangent and outgoing tangent, with omitted tangents flat.
 */
#include "casework/engine/math/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace casework {
namespace {

Curve curveOf(std::vector<CurveKey> keys) {
    Curve curve;
    curve.keys = std::move(keys);
    return curve;
}

TEST(Curve, KeyAccessorsReportTheAuthoredKeys) {
    const Curve curve = curveOf({{0.5f, 2}, {1.5f, -3}});
    EXPECT_EQ(curve.keyCount(), 2);
    EXPECT_EQ(curve.keyTime(1), 1.5f);
    EXPECT_EQ(curve.keyValue(0), 2.0f);
    EXPECT_EQ(curve.keyTime(2), 0.0f) << "out of range reads as 0";
    EXPECT_EQ(curve.keyValue(-1), 0.0f);
    EXPECT_EQ(Curve().keyCount(), 0);
}

TEST(Curve, EvaluatesHermiteSegmentsAndClampsOutsideTheKeys) {
    // An infinite outgoing tangent marks a stepped segment, which keeps its start value until the
    // next key.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<CurveKey> keys;
        float t, expected;
    };
    // With flat tangents, a quarter of the way from 0 to 1 gives 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625. An outgoing tangent of 4 has weight 0.125 at the midpoint, which lifts the value to
    // 0.5.
    const std::vector<Case> cases = {
        {"no keys", {}, 1, 0},
        {"single key", {{2, 7}}, -100, 7},
        {"single key after", {{2, 7}}, 100, 7},
        {"before first", {{1, 3}, {2, 5}}, 0, 3},
        {"after last", {{1, 3}, {2, 5}}, 9, 5},
        {"at a key", {{0, 0}, {1, 10}, {3, 4}}, 1, 10},
        {"flat tangents ease in and out", {{0, 0}, {1, 1}}, 0.25f, 0.15625f},
        {"flat tangents, midpoint", {{0, 0}, {1, 1}}, 0.5f, 0.5f},
        // Slope-1 tangents on a segment 2 long trace the straight line only if tangents scale by duration.
        {"tangents scale with duration", {{0, 0, 0, 1}, {2, 2, 1, 0}}, 0.5f, 0.5f},
        {"outgoing tangent lifts the start", {{0, 0, 0, 4}, {1, 0, 0, 0}}, 0.5f, 0.5f},
        {"picks the segment around t", {{0, 0}, {1, 10}, {3, 4}}, 2, 7},
        {"stepped segment holds the start", {{0, 1, 0, inf}, {1, 5}}, 0.9f, 1},
        {"NaN time reads the first key", {{0, 1}, {1, 5}}, std::nanf(""), 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(curveOf(c.keys).evaluate(c.t), c.expected, 1e-5f) << c.name;
    }
}

} // namespace
} // namespace casework
