// Numbers read from timelines and flags: the reading of a C++ library without floating-point from_chars
// (the WebAssembly build's) gives what from_chars gives, to the bit, or the transcripts of the two builds
// would part. Positions the explorer writes with tenths() are fmt's text, or its timelines would part.
#include "tool/NumberText.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using casework::number_text::real;
using casework::number_text::realWithoutFromChars;
using casework::number_text::tenths;

// Texts near every edge of the reading: the form (signs, points, exponents, what strtod reads besides),
// rounding (halfway cases, more digits than a double holds), and the range (largest, smallest normal and
// subnormal, past either end).
const char* const kTexts[] = {
    "0", "-0", "1", "-1", "1.", ".5", "-.5", "0.1", "3.14159", "1e5", "1E5", "1e+5", "1e-5", "-2.5e-3", "007",
    "1.000000000000000000000000000001", "0.30000000000000004", "9007199254740993", "9007199254740992.5",
    "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9406564584124654e-324",
    "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-320", "1e-400", "1.7976931348623157e308",
    "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "-1e309", "0e999999", "-0.000e-99999",
    "123456789012345678901234567890", "0.000000000000000000000000000000000000000000001234",
    // refused by both
    "", "-", ".", "-.", "+1", " 1", "1 ", "1e", "1e+", "e5", "1.2.3", "0x10", "0x1p3", "inf", "-inf",
    "infinity", "nan", "NaN", "1,5", "1_000", "--1", "1e5.0", "١"};

TEST(NumberText, ReadsEveryTextToTheBitsOfFromChars) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        double a = -7.0, b = -7.0;
        const bool ra = real(text, a), rb = realWithoutFromChars(text, b);
        ASSERT_EQ(ra, rb);
        if (!ra) {
            EXPECT_EQ(b, -7.0); // a refused text leaves the output alone
            continue;
        }
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " vs " << b;
#if defined(__cpp_lib_to_chars)
        double c = 0.0; // real() must be from_chars itself here, not the fallback read twice
        const std::string s(text);
        std::from_chars(s.data(), s.data() + s.size(), c);
        EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0);
#endif
    }
}

TEST(NumberText, ReadsTheNumbersATimelineHolds) {
    struct Case {
        const char* text;
        bool read;
        double value;
    } cases[] = {{"540", true, 540.0},
                 {"-0.25", true, -0.25},
                 {"1e309", false, 0.0},
                 {"+3", false, 0.0},
                 {"3 ", false, 0.0}};
    for (const Case& c : cases) {
        double out = 0.0;
        EXPECT_EQ(realWithoutFromChars(c.text, out), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

TEST(NumberText, WritesTenthsAsFmtDoes) {
    // Halfway cases (a quarter is exactly between two tenths: fmt rounds to even), negative zero, the edge
    // where fmt takes over, and what only fmt writes.
    using limits = std::numeric_limits<float>;
    const float edges[] = {0.25f,
                           0.75f,
                           -0.25f,
                           2.25f,
                           -0.04f,
                           -0.0f,
                           0.05f,
                           539.95f,
                           1e14f,
                           1e15f,
                           3.4e38f,
                           limits::infinity(),
                           -limits::infinity(),
                           limits::quiet_NaN(),
                           limits::denorm_min()};
    for (float f : edges)
        EXPECT_EQ(tenths(f), fmt::format("{:.1f}", f)) << f;
    // Every quarter from -2,000 to 2,000 and a spread of screen positions between them.
    for (int q = -8000; q <= 8000; ++q)
        ASSERT_EQ(tenths(static_cast<float>(q) / 4.0f), fmt::format("{:.1f}", static_cast<float>(q) / 4.0f));
    for (std::uint32_t i = 0; i < 200000; ++i) {
        const float f = static_cast<float>(i) * 0.0137f - 1000.0f;
        ASSERT_EQ(tenths(f), fmt::format("{:.1f}", f)) << f;
    }
}

} // namespace
