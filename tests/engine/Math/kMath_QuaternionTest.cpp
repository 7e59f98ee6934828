/*
 * Fixes the quaternion conventions the matrix and transform tests build on: scalar part last,
 * Hamilton multiplication, and a product whose right operand rotates first. The early tests use
 * exact unit elements and quarter turns, where the answer can be read off by hand. Interpolation
 * is driven by a table fed through a parameterised fixture, followed by edge cases where the angle
 * between the operands is zero or not a number.
 */
#include "engine/Math/kMath_Quaternion.h"

#include "kMath_TestSupport.h"

#include <cmath>
#include <ostream>

TEST(kQuatF4, HamiltonProductConvention)
{
    const kQuatF4 i(1.0f, 0.0f, 0.0f, 0.0f);
    const kQuatF4 j(0.0f, 1.0f, 0.0f, 0.0f);
    const kQuatF4 k(0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * k, i);
    EXPECT_EQ(k * i, j);
    EXPECT_EQ(j * i, kQuatF4(0.0f, 0.0f, -1.0f, 0.0f));
    EXPECT_EQ(i * i, kQuatF4(0.0f, 0.0f, 0.0f, -1.0f));
}

TEST(kQuatF4, PositiveAnglesTurnAxesForward)
{
    struct Row
    {
        kQuatF4 q;
        kVectorF3 from;
        kVectorF3 to;
    };
    const float a = kMath::K_HALF_PI;
    const Row rows[] = {
        {axisAngleQuat(0, 0, 1, a), kVectorF3(1, 0, 0), kVectorF3(0, 1, 0)},
        {axisAngleQuat(1, 0, 0, a), kVectorF3(0, 1, 0), kVectorF3(0, 0, 1)},
        {axisAngleQuat(0, 1, 0, a), kVectorF3(0, 0, 1), kVectorF3(1, 0, 0)},
        {axisAngleQuat(0, 0, 1, -a), kVectorF3(1, 0, 0), kVectorF3(0, -1, 0)},
    };
    for (const Row& r : rows)
    {
        EXPECT_TRUE(vecNear(r.q.rotate(r.from), r.to));
    }
}

TEST(kQuatF4, ProductAppliesRightOperandFirst)
{
    const kQuatF4 qa = axisAngleQuat(0, 0, 1, kMath::K_HALF_PI);
    const kQuatF4 qb = axisAngleQuat(1, 0, 0, kMath::K_HALF_PI);
    const kVectorF3 v(1.0f, 0.0f, 0.0f);
    // X -> (qa) Y -> (qb) Z.
    EXPECT_TRUE(vecNear((qb * qa).rotate(v), kVectorF3(0, 0, 1)));
    EXPECT_TRUE(vecNear((qb * qa).rotate(v), qb.rotate(qa.rotate(v))));
    // In this order qb acts first and leaves X alone, since it turns about X; qa then takes X to
    // Y.
    EXPECT_TRUE(vecNear((qa * qb).rotate(v), kVectorF3(0, 1, 0)));
}

TEST(kQuatF4, RotateOfNonUnitScalesBySquaredLength)
{
    // Doubling the quaternion makes its squared length 4, and rotate neither normalises nor
    // divides, so the turned vector (0, 1, 0) comes out as (0, 4, 0).
    const kQuatF4 q = axisAngleQuat(0, 0, 1, kMath::K_HALF_PI) * 2.0f;
    EXPECT_TRUE(vecNear(q.rotate(kVectorF3(1, 0, 0)), kVectorF3(0, 4, 0), 1e-5f));
    EXPECT_EQ(kQuatF4(1, 2, 3, 4).squaredLength(), 30.0f);
}

TEST(kQuatF4, NormalizeExactHasNoGuard)
{
    kQuatF4 q(0.0f, 0.0f, 3.0f, 4.0f);
    q.normalizeExact();
    EXPECT_EQ(q, kQuatF4(0.0f, 0.0f, 0.6f, 0.8f));
    kQuatF4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    zero.normalizeExact();
    EXPECT_FALSE(std::isfinite(zero.x));
    EXPECT_FALSE(std::isfinite(zero.w));
}

TEST(kQuatF4, ArithmeticActsOnAllFourAndRawCopiesWords)
{
    EXPECT_EQ(kQuatF4(1, 2, 3, 4) + kQuatF4(0.5f, 0.5f, 0.5f, 0.5f), kQuatF4(1.5f, 2.5f, 3.5f, 4.5f));
    EXPECT_EQ(kQuatF4(1, 2, 3, 4) * 0.5f, kQuatF4(0.5f, 1.0f, 1.5f, 2.0f));
    EXPECT_EQ(kQuatF4(), kQuatF4(0, 0, 0, 1));
    const kRaw128 raw = {{0x80000000u, 0x3F000000u, 0x7F800000u, 0x3F800000u}};
    const kQuatF4 q(raw);
    EXPECT_EQ(q.toRaw(), raw);
    EXPECT_EQ(bitsOf(q.x), 0x80000000u);
    // As floats 0 and -0 compare equal, so this holds only if the comparison looks at the bits.
    EXPECT_NE(kQuatF4(0, 0, 0, 1), kQuatF4(-0.0f, 0, 0, 1));
}

namespace
{
struct SlerpRow
{
    const char* name;
    kQuatF4 from;
    kQuatF4 to;
    float t;
    kQuatF4 expected;
};

// GoogleTest finds this by argument lookup in the namespace of SlerpRow and prints the row's name
// in place of a dump of its bytes.
void PrintTo(const SlerpRow& r, std::ostream* os)
{
    *os << r.name;
}

class kQuatF4Slerp : public ::testing::TestWithParam<SlerpRow>
{
};

// These must stay above slerpRows: objects at namespace scope that need run-time initialisation
// are set up in order of definition, and the table reads both.
const float s45 = static_cast<float>(std::sin(kMath::K_QUARTER_PI));
const float c45 = static_cast<float>(std::cos(kMath::K_QUARTER_PI));

// In the long way row the dot product is -0.707, so the arc is 135 degrees in quaternion space.
// Half of it gives (0, 0, -sin 67.5, cos 67.5), a turn of -135 degrees. The last row uses t = 2,
// which carries the 90 degree turn on to 180.
const SlerpRow slerpRows[] = {
    {"start", kQuatF4(), axisAngleQuat(0, 0, 1, kMath::K_HALF_PI), 0.0f, kQuatF4()},
    {"end", kQuatF4(), axisAngleQuat(0, 0, 1, kMath::K_HALF_PI), 1.0f,
     axisAngleQuat(0, 0, 1, kMath::K_HALF_PI)},
    {"half", kQuatF4(), axisAngleQuat(0, 0, 1, kMath::K_HALF_PI), 0.5f,
     axisAngleQuat(0, 0, 1, kMath::K_QUARTER_PI)},
    {"quarter", kQuatF4(), axisAngleQuat(0, 0, 1, kMath::K_HALF_PI), 0.25f,
     axisAngleQuat(0, 0, 1, kMath::K_QUARTER_PI * 0.5f)},
    {"across axes", axisAngleQuat(1, 0, 0, kMath::K_HALF_PI), axisAngleQuat(0, 1, 0, kMath::K_HALF_PI), 0.5f,
     // Halfway along the great arc: (sx, sy, 0, 2c) / |..| with s = c = sin 45.
     kQuatF4(s45, s45, 0.0f, 2.0f * c45) * (1.0f / std::sqrt(s45 * s45 * 2.0f + 4.0f * c45 * c45))},
    // No shortest-path flip: towards -q the path is the long way round. The
    // target is +90 degrees about Z written negated; halfway is -135 degrees
    // about Z, not +45.
    {"long way", kQuatF4(), kQuatF4(0.0f, 0.0f, -s45, -c45), 0.5f,
     axisAngleQuat(0, 0, 1, -3.0f * kMath::K_QUARTER_PI)},
    {"beyond end", kQuatF4(), axisAngleQuat(0, 0, 1, kMath::K_HALF_PI), 2.0f,
     axisAngleQuat(0, 0, 1, kMath::K_PI)},
};

TEST_P(kQuatF4Slerp, FollowsTheGreatArc)
{
    const SlerpRow& r = GetParam();
    EXPECT_TRUE(quatNear(r.from.slerped(r.to, r.t), r.expected, 2e-6f)) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Table, kQuatF4Slerp, ::testing::ValuesIn(slerpRows), rowName<SlerpRow>);

TEST(kQuatF4SlerpEdges, LongWayRotatesTheOtherWay)
{
    const kQuatF4 q = kQuatF4().slerped(kQuatF4(0.0f, 0.0f, -s45, -c45), 0.5f);
    // +45 about Z would send X to (0.707, 0.707); the long way sends it to
    // (-0.707, -0.707).
    EXPECT_TRUE(vecNear(q.rotate(kVectorF3(1, 0, 0)), kVectorF3(-s45, -s45, 0.0f), 1e-5f));
}

TEST(kQuatF4SlerpEdges, NoAngleOrNaNAngleReturnsThisExactly)
{
    // Dot exactly 1: theta 0.
    const kQuatF4 id;
    EXPECT_EQ(id.slerped(id, 0.3f), id);
    // Dot past 1 (not clamped): theta is NaN, and the copy is returned.
    const kQuatF4 big(0.0f, 0.0f, 0.0f, 1.0001f);
    EXPECT_EQ(big.slerped(big, 0.7f), big);
    // The dot product is about 1.0101. Two different operands are needed to show that the result
    // is the object called on and not the target.
    const kQuatF4 other(0.0f, 0.0f, 0.0f, 1.01f);
    EXPECT_EQ(big.slerped(other, 0.5f), big);
    // Identical unit quaternions whose self-dot rounds below 1 still land on
    // themselves within float precision.
    const kQuatF4 q = axisAngleQuat(0.6f, 0.0f, 0.8f, 1.0f);
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        EXPECT_TRUE(quatNear(q.slerped(q, t), q, 1e-6f)) << t;
    }
}
} // namespace
