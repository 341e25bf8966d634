#include "casework/engine/math/Random.h"

#include <algorithm>
#include <utility>

namespace casework {

Random::Random(uint64_t seed, uint64_t stream) : stream_(stream) {
    reseed(seed);
}

void Random::reseed(uint64_t seed) {
    // The reference seeding procedure: the increment must be odd, and two steps mix the seed into the state.
    state_ = 0;
    increment_ = (stream_ << 1u) | 1u;
    next();
    state_ += seed;
    next();
}

uint32_t Random::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

int Random::range(int lowInclusive, int highExclusive) {
    if (highExclusive <= lowInclusive) return lowInclusive;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(highExclusive) - lowInclusive);
    // Values below 2^32 mod span would make the lowest results one draw more likely; they are redrawn.
    const uint32_t threshold = (0u - span) % span;
    uint32_t value = next();
    while (value < threshold)
        value = next();
    return static_cast<int>(static_cast<int64_t>(lowInclusive) + value % span);
}

float Random::range(float a, float b) {
    if (a > b) std::swap(a, b);
    constexpr uint32_t kSteps = (1u << 24) - 1u;
    // 24 bits fit a float exactly, and dividing by the largest step count gives both 0 and 1.
    const float u = static_cast<float>(next() >> 8u) / static_cast<float>(kSteps);
    // Blending rather than a + (b - a) * u reaches b exactly at u = 1 and cannot overflow for wide ranges;
    // the clamp removes the last-bit overshoot that rounding can cause in between.
    const float value = a * (1.0f - u) + b * u;
    return std::min(std::max(value, a), b);
}

} // namespace casework
