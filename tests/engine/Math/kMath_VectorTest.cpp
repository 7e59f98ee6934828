/*
 * Covers the three- and four-component vectors, with most weight on float details that a tidy-up
 * could change: signed zeros, NaNs, a tolerance that excludes its own bound, and division through
 * a reciprocal. kVectorF3 carries a fourth word, w, which its arithmetic takes from the left
 * operand and its equality ignores, while in kVectorF4 that word is an ordinary component.
 * Equality compares bits in both, so the exact checks are stricter than float comparison.
 */
#include "engine/Math/kMath_Vector.h"

#include "kMath_TestSupport.h"

#include <cmath>

TEST(kVectorF3, DefaultIsZero)
{
    const kVectorF3 v;
    EXPECT_EQ(v, kVectorF3(0.0f, 0.0f, 0.0f));
}

TEST(kVectorF3, GuardedNormalise)
{
    struct Row
    {
        kVectorF3 in;
        kVectorF3 out;
    };
    // The guard acts on the squared length, so short vectors become zero instead of being scaled
    // up: (-0.0005, 0.0005, 0.0005) has 7.5e-7 and is cleared, while 0.002 gives 4e-6 and becomes
    // a unit vector.
    const Row rows[] = {
        // Squared length 8.1e-7 is below the margin: no direction.
        {kVectorF3(0.0f, 0.0f, 0.0009f), kVectorF3(0.0f, 0.0f, 0.0f)},
        {kVectorF3(0.0f, 0.0f, 0.002f), kVectorF3(0.0f, 0.0f, 1.0f)},
        {kVectorF3(0.0f, 0.0f, 0.0f), kVectorF3(0.0f, 0.0f, 0.0f)},
        {kVectorF3(-0.0005f, 0.0005f, 0.0005f), kVectorF3(0.0f, 0.0f, 0.0f)},
        {kVectorF3(3.0f, 4.0f, 0.0f), kVectorF3(0.6f, 0.8f, 0.0f)},
        {kVectorF3(0.0f, -250.0f, 0.0f), kVectorF3(0.0f, -1.0f, 0.0f)},
    };
    for (const Row& r : rows)
    {
        kVectorF3 v = r.in;
        // A value that would upset the length if w were counted; the comparison with r.in still
        // holds because equality skips w.
        v.w = 7.0f;
        const kVectorF3 copy = v.normalized();
        EXPECT_EQ(v, r.in) << "normalized() must not change its source";
        v.normalize();
        EXPECT_TRUE(vecNear(v, r.out, 1e-6f));
        EXPECT_EQ(v, copy) << "in place and on a copy agree bit for bit";
        EXPECT_EQ(v.w, 7.0f) << "the fourth word is untouched";
        EXPECT_EQ(copy.w, 7.0f);
    }
}

TEST(kVectorF3, EqualityIsBitwiseOverXYZ)
{
    const float nan = std::nanf("");
    EXPECT_NE(kVectorF3(0.0f, 1.0f, 2.0f), kVectorF3(-0.0f, 1.0f, 2.0f));
    EXPECT_EQ(kVectorF3(nan, 1.0f, 2.0f), kVectorF3(nan, 1.0f, 2.0f));
    kVectorF3 a(1.0f, 2.0f, 3.0f);
    kVectorF3 b = a;
    b.w = 5.0f;
    EXPECT_EQ(a, b) << "the fourth word is not part of the vector";
}

TEST(kVectorF3, EqualWithToleranceIsStrict)
{
    const kVectorF3 a(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(a.equal(a, 0.0f)) << "tolerance 0 never matches, even itself";
    EXPECT_TRUE(a.equal(kVectorF3(1.25f, 2.0f, 3.0f), 0.5f));
    // These values are exact in binary, so the 0.5 difference meets the tolerance with no rounding
    // to blur it.
    EXPECT_FALSE(a.equal(kVectorF3(1.5f, 2.0f, 3.0f), 0.5f)) << "a difference equal to the tolerance fails";
    EXPECT_FALSE(a.equal(kVectorF3(1.0f, 2.0f, 3.75f), 0.5f));
}

TEST(kVectorF3, ArithmeticCarriesTheFourthWordOfThis)
{
    kVectorF3 a(1.0f, 2.0f, 3.0f);
    a.w = 9.0f;
    const kVectorF3 b(0.5f, -1.0f, 4.0f);
    EXPECT_EQ(a + b, kVectorF3(1.5f, 1.0f, 7.0f));
    EXPECT_EQ(a - b, kVectorF3(0.5f, 3.0f, -1.0f));
    EXPECT_EQ(a * 2.0f, kVectorF3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(a.negated(), kVectorF3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ((a + b).w, 9.0f);
    EXPECT_EQ(a.negated().w, 9.0f);
}

TEST(kVectorF3, DivisionMultipliesByOneReciprocal)
{
    // Division by 3 and multiplication by the rounded 1/3 differ for some
    // values; the engine always takes the reciprocal.
    const kVectorF3 v(1.0f, 10.0f, 7.0f);
    const float r = 1.0f / 3.0f;
    const kVectorF3 q = v / 3.0f;
    EXPECT_EQ(q, kVectorF3(1.0f * r, 10.0f * r, 7.0f * r));
    bool anyDiffers = false;
    // At least one whole number from 1 to 63 must give different bits from a true division by 3,
    // which rules out an operator that simply divides.
    for (float x = 1.0f; x < 64.0f; x += 1.0f)
    {
        anyDiffers |= bitsOf((kVectorF3(x, 0.0f, 0.0f) / 3.0f).x) != bitsOf(x / 3.0f);
    }
    EXPECT_TRUE(anyDiffers) << "the table does not tell reciprocal from division";
}

TEST(kVectorF3, MinimumMaximumAndAbs)
{
    const float nan = std::nanf("");
    const kVectorF3 a(1.0f, -0.0f, nan);
    const kVectorF3 b(2.0f, 0.0f, 5.0f);
    const kVectorF3 mn = a.minimum(b);
    EXPECT_EQ(mn.x, 1.0f);
    EXPECT_EQ(bitsOf(mn.y), bitsOf(0.0f)) << "a tie takes the other's component";
    EXPECT_EQ(mn.z, 5.0f) << "NaN is never strictly smaller";
    // The same strict comparison decides here: -0 is not greater than 0 and NaN is not greater
    // than 5, so y and z come from b.
    const kVectorF3 mx = a.maximum(b);
    EXPECT_EQ(mx, kVectorF3(2.0f, 0.0f, 5.0f));

    kVectorF3 v(-1.0f, 2.0f, -0.0f);
    v.abs();
    EXPECT_EQ(v, kVectorF3(1.0f, 2.0f, 0.0f));
}

TEST(kVectorF3, DotAndRightHandedCross)
{
    const kVectorF3 x(1.0f, 0.0f, 0.0f);
    const kVectorF3 y(0.0f, 1.0f, 0.0f);
    const kVectorF3 z(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(x.cross(y), z);
    EXPECT_EQ(y.cross(z), x);
    EXPECT_EQ(z.cross(x), y);
    EXPECT_EQ(y.cross(x), kVectorF3(0.0f, 0.0f, -1.0f));
    const kVectorF3 a(1.0f, 2.0f, 3.0f);
    const kVectorF3 b(-4.0f, 5.0f, 0.5f);
    EXPECT_EQ(a.dot(b), 7.5f);
    // The components are (-14, -12.5, 13); with a the dot product is -14 - 25 + 39 = 0, exact in
    // binary, so perpendicularity can be tested without a tolerance.
    EXPECT_EQ(a.cross(b), kVectorF3(2.0f * 0.5f - 3.0f * 5.0f, 3.0f * -4.0f - 1.0f * 0.5f, 1.0f * 5.0f - 2.0f * -4.0f));
    EXPECT_EQ(a.cross(b).dot(a), 0.0f);
    EXPECT_EQ(kVectorF3(3.0f, 4.0f, 12.0f).length(), 13.0f);
}

TEST(kVectorF4, RawWordsRoundTripExactly)
{
    const kRaw128 raw = {{0x3F800000u, 0x80000000u, 0x7FC00001u, 0xDEADBEEFu}};
    const kVectorF4 v(raw);
    EXPECT_EQ(bitsOf(v.x), 0x3F800000u);
    EXPECT_EQ(bitsOf(v.y), 0x80000000u);
    EXPECT_EQ(bitsOf(v.z), 0x7FC00001u) << "a NaN payload survives";
    EXPECT_EQ(bitsOf(v.w), 0xDEADBEEFu);
    EXPECT_EQ(v.toRaw(), raw);
}

TEST(kVectorF4, DotOverFourAndClear)
{
    kVectorF4 v(1.0f, 2.0f, 3.0f, 4.0f);
    // 1 + 2 + 3 + 40 = 46: the large last factor makes a dropped w obvious.
    EXPECT_EQ(v.dot(kVectorF4(1.0f, 1.0f, 1.0f, 10.0f)), 46.0f);
    v.clear();
    EXPECT_EQ(v, kVectorF4());
    // Unlike kVectorF3, a difference in w alone is enough.
    EXPECT_NE(kVectorF4(0.0f, 0.0f, 0.0f, -0.0f), kVectorF4());
}
