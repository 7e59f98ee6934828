/*
 * Checks the scalar constants and function wrappers without tolerances, mostly by bit pattern, so
 * that a difference in the last place counts as a failure. Inputs on or past the edge of a
 * function's domain, signed zeros and NaNs record what the wrappers do with them.
 */
#include "engine/Math/kMath.h"

#include "kMath_TestSupport.h"

#include <cmath>
#include <limits>

TEST(kMathConstants, HaveTheirSinglePrecisionBitPatterns)
{
    struct Row
    {
        const char* name;
        float value;
        std::uint32_t bits;
    };
    const Row rows[] = {
        {"K_PI", kMath::K_PI, 0x40490FDBu},
        {"K_TWO_PI", kMath::K_TWO_PI, 0x40C90FDBu},
        {"K_HALF_PI", kMath::K_HALF_PI, 0x3FC90FDBu},
        {"K_QUARTER_PI", kMath::K_QUARTER_PI, 0x3F490FDBu},
        {"K_DEG_TO_RAD", kMath::K_DEG_TO_RAD, 0x3C8EFA35u},
        // 180 / K_PI in single precision, one unit in the last place below
        // the float nearest 180 / pi.
        {"K_RAD_TO_DEG", kMath::K_RAD_TO_DEG, 0x42652EE0u},
        {"K_FLOAT_MAX", kMath::K_FLOAT_MAX, 0x7F7FFFFFu},
        {"K_ZERO_MARGIN", kMath::K_ZERO_MARGIN, 0x358637BDu},
        {"K_EPSILON", kMath::K_EPSILON, 0x34000000u},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(bitsOf(r.value), r.bits) << r.name;
    }
    EXPECT_EQ(kMath::K_FLOAT_MAX, std::numeric_limits<float>::max());
}

TEST(kMathWrappers, EvaluateInDoubleThenRound)
{
    const float angles[] = {0.0f, 0.1f, 1.0f, kMath::K_HALF_PI, kMath::K_PI, -2.5f, 100.0f};
    for (float a : angles)
    {
        float s = 0.0f;
        float c = 0.0f;
        kMath::sinCos(a, s, c);
        // The cast selects the double overload; the float overload of std::sin could round
        // differently in the last bit.
        EXPECT_EQ(bitsOf(s), bitsOf(static_cast<float>(std::sin(static_cast<double>(a))))) << a;
        EXPECT_EQ(bitsOf(c), bitsOf(static_cast<float>(std::cos(static_cast<double>(a))))) << a;
        EXPECT_EQ(bitsOf(kMath::sin(a)), bitsOf(s)) << a;
    }
    EXPECT_EQ(kMath::arcCos(1.0f), 0.0f);
    EXPECT_EQ(bitsOf(kMath::arcCos(-1.0f)), bitsOf(kMath::K_PI));
    // The literal rounds to the next float above 1, the smallest step outside the domain of the
    // arc cosine.
    EXPECT_TRUE(std::isnan(kMath::arcCos(1.0000001f))) << "out-of-range input is not clamped";
    EXPECT_EQ(kMath::fabsf(-0.0f), 0.0f);
    EXPECT_EQ(kMath::fabsf(-3.5f), 3.5f);
}

TEST(kMathWrappers, MinimumTakesFirstOnlyWhenStrictlySmaller)
{
    EXPECT_EQ(kMath::minimum(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(kMath::minimum(2.0f, 1.0f), 1.0f);
    // Ties and NaNs give the second argument.
    EXPECT_EQ(bitsOf(kMath::minimum(-0.0f, 0.0f)), bitsOf(0.0f));
    // A comparison with NaN is false, so the second argument wins: a NaN in first place vanishes,
    // one in second place comes through.
    EXPECT_EQ(kMath::minimum(std::nanf(""), 3.0f), 3.0f);
    EXPECT_TRUE(std::isnan(kMath::minimum(3.0f, std::nanf(""))));
}
