/*
 * Checks that a gradient blends its colour keys and its alpha keys as two separate tracks, holds
 * the end values outside each track's range, and falls back to opaque white where a track has no
 * keys. Blended results go through near(), which compares the four channels with a small
 * tolerance.
 */
#include "casework/engine/math/ColorGradient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace casework {
namespace {

::testing::AssertionResult near(const Color& actual, const Color& expected) {
    const float tolerance = 1e-5f;
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ") is not ("
           << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

TEST(ColorGradient, InterpolatesRgbAndAlphaIndependently) {
    ColorGradient gradient;
    // rgb keys ignore their alpha; the alpha keys sit at other times.
    gradient.colorKeys = {{{1, 0, 0, 0.2f}, 0.0f}, {{0, 0, 1, 0.2f}, 0.5f}, {{0, 1, 1, 0.2f}, 1.0f}};
    gradient.alphaKeys = {{1.0f, 0.2f}, {0.0f, 0.6f}};

    struct Case {
        float t;
        Color expected;
    };
    // At 0.25 the colour is halfway from red to blue, while alpha is (0.25 - 0.2) / 0.4 = 0.125 of
    // the way from 1 to 0, giving 0.875.
    const Case cases[] = {
        {-1.0f, {1, 0, 0, 1}},      // clamped below both key ranges
        {0.1f, {0.8f, 0, 0.2f, 1}}, // alpha still before its first key
        {0.25f, {0.5f, 0, 0.5f, 0.875f}},
        {0.5f, {0, 0, 1, 0.25f}},
        {0.75f, {0, 0.5f, 1, 0}}, // alpha past its last key
        {2.0f, {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(gradient.evaluate(c.t), c.expected)) << "t = " << c.t;
    }
}

TEST(ColorGradient, MissingKeysDefaultToOpaqueWhite) {
    EXPECT_EQ(ColorGradient().evaluate(0.5f), Color::white());

    ColorGradient alphaOnly;
    alphaOnly.alphaKeys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    EXPECT_TRUE(near(alphaOnly.evaluate(0.3f), {1, 1, 1, 0.3f}));

    ColorGradient rgbOnly;
    // The key's own alpha of 0 is ignored, so transparent black comes out as opaque black.
    rgbOnly.colorKeys = {{Color::clear(), 0.4f}};
    EXPECT_EQ(rgbOnly.evaluate(0.9f), Color::black()) << "a single key holds everywhere, alpha stays 1";
}

} // namespace
} // namespace casework
