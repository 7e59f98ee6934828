/*
 * Checks the box, plane, ray and sphere types against hand-worked values. Planes are built either
 * from a normal and a point or from three points, with separate rules for points that coincide and
 * points that are collinear. The ray against box test is driven by a table, each row giving the
 * result and the t that must be left behind, including rows where t must not be written. Neither
 * the ray nor the plane made from a given normal normalises its vector, so their distances scale
 * with its length.
 */
#include "engine/Math/kMath_Geometry.h"

#include "kMath_TestSupport.h"

#include <cmath>
#include <ostream>

TEST(kAABB, ExpandByPointGrowsPerAxis)
{
    kAABB box(kVectorF3(0, 0, 0), kVectorF3(1, 1, 1));
    box.expandByPoint(kVectorF3(-2, 0.5f, 3));
    EXPECT_EQ(box.min, kVectorF3(-2, 0, 0));
    EXPECT_EQ(box.max, kVectorF3(1, 1, 3));
    box.expandByPoint(kVectorF3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(box.min, kVectorF3(-2, 0, 0));
    EXPECT_EQ(box.max, kVectorF3(1, 1, 3));
}

// Bit 0 picks the minimum for x, bit 1 for y and bit 2 for z. Index 5 is binary 101, so x and z
// are minimums and y a maximum: (-1, 5, -3).
TEST(kAABB, CornerBitsSelectTheMinimum)
{
    const kAABB box(kVectorF3(-1, -2, -3), kVectorF3(4, 5, 6));
    const kVectorF3 expected[8] = {kVectorF3(4, 5, 6),    kVectorF3(-1, 5, 6),  kVectorF3(4, -2, 6),
                                   kVectorF3(-1, -2, 6),  kVectorF3(4, 5, -3),  kVectorF3(-1, 5, -3),
                                   kVectorF3(4, -2, -3),  kVectorF3(-1, -2, -3)};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(box.getCornerPoint(i), expected[i]) << i;
    }
}

TEST(kPlane, InitialiseKeepsTheNormalAsGiven)
{
    kPlane p;
    EXPECT_EQ(p, kPlane(kVectorF3(0, 0, 0), 0.0f));
    p.initialise(kVectorF3(0, 0, 2), kVectorF3(5, 5, 3));
    EXPECT_EQ(p.getNormal(), kVectorF3(0, 0, 2));
    // The distance is the dot product of normal and point, 2 * 3 = 6. At z = 4 the signed distance
    // is 2 * 4 - 6 = 2, twice the true distance of 1, because the normal has length 2.
    EXPECT_EQ(p.getDistance(), 6.0f);
    EXPECT_EQ(p.getSignedDistance(kVectorF3(0, 0, 4)), 2.0f);
}

TEST(kPlane, ThroughThreePoints)
{
    kPlane p;
    // Counter-clockwise seen from +Z: normal +Z.
    p.initialiseByPoints(kVectorF3(0, 0, 2), kVectorF3(1, 0, 2), kVectorF3(0, 1, 2));
    EXPECT_EQ(p, kPlane(kVectorF3(0, 0, 1), 2.0f));
    EXPECT_GT(p.getSignedDistance(kVectorF3(0, 0, 5)), 0.0f);
    EXPECT_LT(p.getSignedDistance(kVectorF3(0, 0, 0)), 0.0f);
    // Clockwise: normal -Z.
    p.initialiseByPoints(kVectorF3(0, 0, 2), kVectorF3(0, 1, 2), kVectorF3(1, 0, 2));
    EXPECT_EQ(p, kPlane(kVectorF3(0, 0, -1), -2.0f));
    // Normalised: a large triangle still gives a unit normal.
    p.initialiseByPoints(kVectorF3(0, 0, 0), kVectorF3(0, 300, 0), kVectorF3(0, 0, 300));
    EXPECT_TRUE(vecNear(p.getNormal(), kVectorF3(1, 0, 0), 1e-6f));
}

TEST(kPlane, CoincidingPointsLeaveThePlaneUnchanged)
{
    const kPlane before(kVectorF3(0, 1, 0), 7.0f);
    const kVectorF3 a(1, 2, 3);
    const kVectorF3 b(4, 0, 3);
    const kVectorF3 c(0, 5, -1);
    struct Row
    {
        kVectorF3 p0, p1, p2;
    };
    // One row for each pair that can coincide: first and second, second and third, first and
    // third.
    const Row rows[] = {{a, a, c}, {a, b, b}, {c, b, c}};
    for (const Row& r : rows)
    {
        kPlane p = before;
        p.initialiseByPoints(r.p0, r.p1, r.p2);
        EXPECT_EQ(p, before);
    }
    // z is compared by value, so -0 and +0 coincide in z ...
    kPlane p = before;
    p.initialiseByPoints(kVectorF3(1, 1, 0.0f), kVectorF3(1, 1, -0.0f), c);
    EXPECT_EQ(p, before);
    // ... but x is compared by its bits, so they do not in x: the points are
    // then distinct and collinear, which gives the zero normal.
    p.initialiseByPoints(kVectorF3(0.0f, 1, 1), kVectorF3(-0.0f, 1, 1), c);
    EXPECT_EQ(p.getNormal(), kVectorF3(0, 0, 0));
    EXPECT_EQ(p.getDistance(), 0.0f);
}

// Unlike coinciding points, distinct points on one line do overwrite the plane: normal and
// distance both become zero, so a caller cannot count on the old plane surviving.
TEST(kPlane, CollinearPointsGiveTheZeroNormal)
{
    kPlane p(kVectorF3(0, 1, 0), 7.0f);
    p.initialiseByPoints(kVectorF3(0, 0, 0), kVectorF3(1, 1, 1), kVectorF3(2, 2, 2));
    EXPECT_EQ(p.getNormal(), kVectorF3(0, 0, 0));
    EXPECT_EQ(p.getDistance(), 0.0f);
}

namespace
{
// One ray against one box. The t column is checked on misses too, since some of them write it.
struct RayRow
{
    const char* name;
    kVectorF3 origin;
    kVectorF3 direction;
    float length;
    kAABB box;
    bool hit;
    float t; // expected written t, or the untouched sentinel
};

// Negative, so it cannot be mistaken for a written t; a ray starting inside the box gives 0, not a
// negative entry point.
constexpr float kUntouched = -123.0f;
const kAABB unitBox(kVectorF3(-1, -1, -1), kVectorF3(1, 1, 1));
const kAABB swappedBox(kVectorF3(1, 1, 1), kVectorF3(-1, -1, -1));
constexpr float kFar = kMath::K_FLOAT_MAX;

// t counts in lengths of the direction vector: from -5 to the face at -1 is 4, or 2 with a
// direction of length 2. A hit past the ray's length returns false yet still writes t, so t alone
// proves nothing. The diagonal miss is in the x slab for t from 4 to 6 but in the y slab only from
// 20 to 30.
const RayRow rayRows[] = {
    {"straight in", kVectorF3(-5, 0, 0), kVectorF3(1, 0, 0), 100.0f, unitBox, true, 4.0f},
    {"direction not normalised", kVectorF3(-5, 0, 0), kVectorF3(2, 0, 0), 100.0f, unitBox, true, 2.0f},
    {"from inside", kVectorF3(0.5f, 0, 0), kVectorF3(1, 0, 0), 100.0f, unitBox, true, 0.0f},
    {"box behind", kVectorF3(5, 0, 0), kVectorF3(1, 0, 0), 100.0f, unitBox, false, kUntouched},
    {"beyond length", kVectorF3(-5, 0, 0), kVectorF3(1, 0, 0), 3.0f, unitBox, false, 4.0f},
    {"exactly at length", kVectorF3(-5, 0, 0), kVectorF3(1, 0, 0), 4.0f, unitBox, true, 4.0f},
    {"diagonal in", kVectorF3(-3, -3, -3), kVectorF3(1, 1, 1), 100.0f, unitBox, true, 2.0f},
    {"diagonal past", kVectorF3(-5, -5, 0), kVectorF3(1, 0.2f, 0), 100.0f, unitBox, false, kUntouched},
    // Parallel to a slab: the slab imposes no limit when the origin is inside it ...
    {"parallel inside slab", kVectorF3(0.5f, 0, -5), kVectorF3(0, 0, 1), 100.0f, unitBox, true, 4.0f},
    {"parallel on slab face", kVectorF3(1, -1, -5), kVectorF3(0, 0, 1), 100.0f, unitBox, true, 4.0f},
    // ... and the ray cannot meet the box when the origin is outside it.
    {"parallel outside x slab", kVectorF3(5, 0, -5), kVectorF3(0, 0, 1), 100.0f, unitBox, false, kUntouched},
    {"parallel outside y slab", kVectorF3(0, -3, -5), kVectorF3(0, 0, 1), kFar, unitBox, false, kUntouched},
    {"parallel outside z slab", kVectorF3(-5, 0, 1.5f), kVectorF3(1, 0, 0), kFar, unitBox, false, kUntouched},
    {"nearly parallel outside", kVectorF3(5, 0, -5), kVectorF3(1e-7f, 0, 1), kFar, unitBox, false, kUntouched},
    {"zero direction inside", kVectorF3(0, 0, 0), kVectorF3(0, 0, 0), 0.0f, unitBox, true, 0.0f},
    {"zero direction outside", kVectorF3(0, 2, 0), kVectorF3(0, 0, 0), 100.0f, unitBox, false, kUntouched},
    // Callers build boxes from corners in whatever order they come.
    {"swapped corners", kVectorF3(-5, 0, 0), kVectorF3(1, 0, 0), 100.0f, swappedBox, true, 4.0f},
    {"swapped parallel inside", kVectorF3(0.5f, 0, -5), kVectorF3(0, 0, 1), 100.0f, swappedBox, true, 4.0f},
    {"swapped parallel outside", kVectorF3(5, 0, -5), kVectorF3(0, 0, 1), 100.0f, swappedBox, false, kUntouched},
};

// GoogleTest finds this overload by argument type and prints the row's name in place of its raw
// bytes.
void PrintTo(const RayRow& r, std::ostream* os)
{
    *os << r.name;
}

class kRayBox : public ::testing::TestWithParam<RayRow>
{
};

// t starts as the sentinel, so a row that expects it back proves that nothing was written.
TEST_P(kRayBox, SlabMethod)
{
    const RayRow& r = GetParam();
    const kRay ray(r.origin, r.direction, r.length);
    float t = kUntouched;
    EXPECT_EQ(ray.getIntersectionPoint(r.box, t), r.hit) << r.name;
    EXPECT_FLOAT_EQ(t, r.t) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Table, kRayBox, ::testing::ValuesIn(rayRows), rowName<RayRow>);

TEST(kRay, KeepsItsParts)
{
    const kRay ray(kVectorF3(1, 2, 3), kVectorF3(0, 0, 5), 9.0f);
    EXPECT_EQ(ray.origin, kVectorF3(1, 2, 3));
    EXPECT_EQ(ray.getDirection(), kVectorF3(0, 0, 5)) << "the direction is not normalised";
    EXPECT_EQ(ray.length, 9.0f);
}

TEST(kSphere, HoldsCentreAndRadius)
{
    const kSphere s(kVectorF3(1, 2, 3), 4.0f);
    EXPECT_EQ(s.getCentre(), kVectorF3(1, 2, 3));
    EXPECT_EQ(s.radius, 4.0f);
    // Centre and radius fill exactly one 16-byte aligned block; an added member or a looser
    // alignment stops the build.
    static_assert(sizeof(kSphere) == 16 && alignof(kSphere) == 16);
}
} // namespace
