#pragma once

#include <cstdint>

namespace casework {

/// A seeded, deterministic source of random numbers (the PCG32 generator, XSH-RR output on a 64-bit LCG).
/// Every draw is computed with fixed integer steps and IEEE float arithmetic, so a given seed produces the
/// same sequence on every machine, compiler and standard library. Each draw consumes exactly one next()
/// value except the integer range(), which may reject and redraw to stay unbiased.
class Random {
public:
    /// Stream used when none is given; any value selects an independent sequence for the same seed.
    static constexpr uint64_t kDefaultStream = 0xda3e39cb94b95bdbULL;

    /// Starts the sequence of `seed` on `stream`.
    explicit Random(uint64_t seed, uint64_t stream = kDefaultStream);

    /// Restarts the sequence as if newly constructed with `seed` and this source's stream.
    void reseed(uint64_t seed);

    /// Next raw 32-bit value, uniform over [0, 2^32).
    uint32_t next();

    /// Uniform integer in [lowInclusive, highExclusive), without modulo bias. An empty range
    /// (highExclusive <= lowInclusive) returns lowInclusive and consumes no value. Any pair of ints works,
    /// including the full [INT_MIN, INT_MAX) span.
    int range(int lowInclusive, int highExclusive);

    /// Uniform float in the closed range between `a` and `b`, both ends included (a > b is allowed and
    /// means [b, a]; a == b returns a). The draw has 2^24 evenly spaced steps from the lower end to the
    /// upper end, and the result never leaves the range.
    float range(float a, float b);

private:
    uint64_t state_ = 0;
    uint64_t increment_ = 0;
    uint64_t stream_ = 0;
};

} // namespace casework
