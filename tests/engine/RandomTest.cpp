#include "casework/engine/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace casework {
namespace {

std::vector<uint32_t> draw(Random& random, int count) {
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.next());
    return values;
}

TEST(Random, MatchesThePublishedGeneratorOutput) {
    // Reference output of the generator for seed 42 on stream 54; pins the sequence across platforms.
    Random random(42, 54);
    const std::vector<uint32_t> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                            0x83d2f293, 0xbfa4784b, 0xcbed606e};
    EXPECT_EQ(draw(random, 6), expected);
}

TEST(Random, SameSeedRepeatsTheSequenceAndReseedRestartsIt) {
    Random a(2024);
    Random b(2024);
    const std::vector<uint32_t> first = draw(a, 50);
    EXPECT_EQ(draw(b, 50), first);

    a.reseed(2024);
    EXPECT_EQ(draw(a, 50), first);

    Random other(2025);
    EXPECT_NE(draw(other, 50), first);

    // The draws built on next() are reproducible too.
    Random c(7);
    Random d(7);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(c.range(-5, 100), d.range(-5, 100));
        EXPECT_EQ(c.range(-1.5f, 2.5f), d.range(-1.5f, 2.5f));
    }
}

TEST(Random, IntegerRangeExcludesTheUpperBound) {
    Random random(1);
    std::array<int, 3> seen{};
    for (int i = 0; i < 3000; ++i) {
        const int value = random.range(-1, 2);
        ASSERT_GE(value, -1);
        ASSERT_LT(value, 2);
        ++seen[static_cast<std::size_t>(value + 1)];
    }
    for (int count : seen)
        EXPECT_GT(count, 0) << "every value in range is drawn";

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(random.range(4, 5), 4);
    EXPECT_EQ(random.range(3, 3), 3) << "empty range";
    EXPECT_EQ(random.range(8, -2), 8) << "reversed range is empty";

    const int full = random.range(INT_MIN, INT_MAX);
    EXPECT_LT(full, INT_MAX);
}

TEST(Random, IntegerRangeIsUniformAndUnbiased) {
    Random random(99);
    constexpr int kBuckets = 10;
    constexpr int kDraws = 100000;
    std::array<int, kBuckets> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[static_cast<std::size_t>(random.range(0, kBuckets))];
    double chiSquare = 0;
    for (int count : counts) {
        const double expected = kDraws / kBuckets;
        chiSquare += (count - expected) * (count - expected) / expected;
    }
    EXPECT_LT(chiSquare, 27.9) << "beyond the 0.1% tail for 9 degrees of freedom";

    // A span of 3 * 2^30 is where reducing a 32-bit draw modulo the span is worst: the lowest third
    // would come up half the time instead of a third.
    int lowThird = 0;
    constexpr int kWideDraws = 30000;
    for (int i = 0; i < kWideDraws; ++i) {
        if (random.range(INT_MIN, 1 << 30) < INT_MIN + (1 << 30)) ++lowThird;
    }
    EXPECT_NEAR(static_cast<double>(lowThird) / kWideDraws, 1.0 / 3, 0.015);
}

TEST(Random, FloatRangeStaysInsideTheClosedRange) {
    Random random(5);
    float lowest = 10;
    float highest = -10;
    double sum = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const float value = random.range(2.5f, -1.5f); // reversed bounds mean [-1.5, 2.5]
        ASSERT_GE(value, -1.5f);
        ASSERT_LE(value, 2.5f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        sum += value;
    }
    EXPECT_LT(lowest, -1.45f);
    EXPECT_GT(highest, 2.45f);
    EXPECT_NEAR(sum / kDraws, 0.5, 0.05);
    EXPECT_EQ(random.range(0.3f, 0.3f), 0.3f);
}

TEST(Random, FloatRangeReachesBothEnds) {
    // The first draw of these seeds is the lowest and the highest that next() gives a float draw (its top
    // 24 bits all clear, all set): found once by a search over seeds, so the test draws once each.
    constexpr uint64_t kLowestFirstDraw = 15621964;
    constexpr uint64_t kHighestFirstDraw = 7263974;
    struct Case {
        float a, b;
    };
    for (const Case& c : {Case{0.1f, 0.7f}, Case{0.7f, 0.1f}, Case{-3e38f, 3e38f}}) {
        const float low = std::min(c.a, c.b), high = std::max(c.a, c.b);
        EXPECT_EQ(Random(kLowestFirstDraw).range(c.a, c.b), low) << c.a << " " << c.b;
        EXPECT_EQ(Random(kHighestFirstDraw).range(c.a, c.b), high) << c.a << " " << c.b;
    }
}

} // namespace
} // namespace casework
