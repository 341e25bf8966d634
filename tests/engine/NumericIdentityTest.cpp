// The same manifest, timeline and seed give the same transcript on every CPU only while the compiler does
// arithmetic as written. These fail when a build turns on a flag that lets it do otherwise: -ffast-math
// (reordered sums, no NaN or infinity) or -ffp-contract=fast, which fuses a * b + c into one FMA
// instruction with a single rounding where the CPU has one (every ARM64 phone; x86-64 with -mfma or
// -march=native), so that the same source computes other last bits on another CPU.
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Kept out of line and fed through volatiles, so the product and the sum are compiled as the engine's
// own arithmetic is, not folded away as constants.
[[gnu::noinline]] double productPlus(double a, double b, double c) {
    return a * b + c;
}

TEST(NumericIdentity, TheBuildDoesNotAllowFastMath) {
#ifdef __FAST_MATH__
    ADD_FAILURE() << "built with -ffast-math: results would differ between CPUs and compilers";
#endif
#ifdef __FINITE_MATH_ONLY__
    EXPECT_EQ(__FINITE_MATH_ONLY__, 0) << "built assuming no NaN or infinity (-ffinite-math-only)";
#endif
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isnan(zero / zero)) << "NaN must stay NaN";
}

TEST(NumericIdentity, AProductAndASumAreRoundedApartNotFused) {
    // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60: rounded to a double, the 2^-60 is lost and adding -(1 + 2^-29)
    // gives 0; fused into one FMA it survives.
    volatile double a = 1.0 + std::ldexp(1.0, -30), c = -(1.0 + std::ldexp(1.0, -29));
    EXPECT_EQ(productPlus(a, a, c), 0.0) << "a * b + c was contracted into a fused multiply-add";
    EXPECT_EQ(std::fma(a, a, c), std::ldexp(1.0, -60)) << "the probe's values no longer tell the two apart";
}

} // namespace
