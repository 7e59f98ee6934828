/*
 * Checks a view frustum built in two steps: initialise stores the distances, opening and aspect
 * ratio, and lookAt then places it and builds the planes. Most tests share one perspective frustum
 * whose size at any depth is easy to work out, and compare its corners, planes and bounding sphere
 * with hand-worked values. Plane normals point outwards, so a positive signed distance means
 * outside. The remaining tests cover the orthographic form, the state before lookAt and a
 * degenerate up vector.
 */
#include "engine/Math/kMath_Frustum.h"

#include "kMath_TestSupport.h"

#include <cmath>

namespace
{
// Looking along +Z from the origin with +Y up: 90 degrees vertical, twice as
// wide as high, so the half height at distance d is d and the half width 2d.
// The side vector direction x up is -X.
class kFrustumView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frustum.initialise(1.0f, 100.0f, kMath::K_HALF_PI, 2.0f, false);
        // The second argument is a direction, not a target point. It and the up vector have
        // lengths 5 and 3, so the fixture also depends on lookAt normalising them.
        frustum.lookAt(kVectorF3(0, 0, 0), kVectorF3(0, 0, 5), kVectorF3(0, 3, 0));
    }

    // The planes a point lies outside of, as a bit set.
    unsigned outsideOf(const kVectorF3& p) const
    {
        unsigned bits = 0;
        for (int i = 0; i < kFrustum::PLANE_COUNT; ++i)
        {
            // Strictly greater, so a point lying exactly on a plane counts as inside.
            if (frustum.getPlane(static_cast<kFrustum::keFrustumPlane>(i)).getSignedDistance(p) > 0.0f)
            {
                bits |= 1u << i;
            }
        }
        return bits;
    }

    kFrustum frustum;
};

// A point and the exact set of planes it must lie outside of; 0 means inside the volume.
struct PointRow
{
    kVectorF3 p;
    unsigned outside;
};

// At depth 50 the half width is 100 and the half height 50, so 99 and 49 are just inside while 101
// and 51 are just outside. At depth 150 they are 300 and 150, so (400, 300) misses left and top,
// and the depth itself passes the far plane at 100.
const PointRow pointRows[] = {
    {kVectorF3(0, 0, 50), 0u},
    {kVectorF3(0, 0, 1.5f), 0u},
    {kVectorF3(0, 0, 99), 0u},
    {kVectorF3(99, 49, 50), 0u},
    {kVectorF3(-99, -49, 50), 0u},
    {kVectorF3(101, 0, 50), 1u << kFrustum::PLANE_LEFT},
    {kVectorF3(-101, 0, 50), 1u << kFrustum::PLANE_RIGHT},
    {kVectorF3(0, 51, 50), 1u << kFrustum::PLANE_TOP},
    {kVectorF3(0, -51, 50), 1u << kFrustum::PLANE_BOTTOM},
    {kVectorF3(0, 0, 0.5f), 1u << kFrustum::PLANE_NEAR},
    {kVectorF3(0, 0, 101), 1u << kFrustum::PLANE_FAR},
    // Behind the eye: the side planes meet at the eye, so it is outside all
    // four of them as well as the near plane.
    {kVectorF3(0, 0, -10), 0x1Fu},
    {kVectorF3(400, 300, 150),
     (1u << kFrustum::PLANE_LEFT) | (1u << kFrustum::PLANE_TOP) | (1u << kFrustum::PLANE_FAR)},
};

TEST_F(kFrustumView, NormalisesTheViewVectors)
{
    EXPECT_EQ(frustum.getDirection(), kVectorF3(0, 0, 1));
    EXPECT_EQ(frustum.getUp(), kVectorF3(0, 1, 0));
    EXPECT_EQ(frustum.getFieldOfView(), kMath::K_HALF_PI);
    EXPECT_EQ(frustum.getNearDistance(), 1.0f);
    EXPECT_EQ(frustum.getFarDistance(), 100.0f);
    EXPECT_EQ(frustum.getAspectRatio(), 2.0f);
}

TEST_F(kFrustumView, CornersStartAtPlusXPlusYNear)
{
    // Four near corners come first, then the four far ones in the same order around the view axis.
    kVectorF3 c[8];
    frustum.getDefiningPoints(c);
    const kVectorF3 expected[8] = {kVectorF3(2, 1, 1),     kVectorF3(2, -1, 1),     kVectorF3(-2, -1, 1),
                                   kVectorF3(-2, 1, 1),    kVectorF3(200, 100, 100), kVectorF3(200, -100, 100),
                                   kVectorF3(-200, -100, 100), kVectorF3(-200, 100, 100)};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(vecNear(c[i], expected[i], 1e-4f)) << i;
    }
}

TEST_F(kFrustumView, PlanesPointOutOfTheVolume)
{
    for (const PointRow& r : pointRows)
    {
        EXPECT_EQ(outsideOf(r.p), r.outside) << r.p.x << ", " << r.p.y << ", " << r.p.z;
    }
    for (int i = 0; i < kFrustum::PLANE_COUNT; ++i)
    {
        EXPECT_NEAR(frustum.getPlane(static_cast<kFrustum::keFrustumPlane>(i)).getNormal().length(), 1.0f, 1e-6f);
    }
    EXPECT_TRUE(vecNear(frustum.getPlane(kFrustum::PLANE_NEAR).getNormal(), kVectorF3(0, 0, -1)));
    EXPECT_NEAR(frustum.getPlane(kFrustum::PLANE_FAR).getDistance(), 100.0f, 1e-4f);
}

TEST_F(kFrustumView, BoundingSphereHoldsEveryCorner)
{
    // The centre lies midway between near and far, (1 + 100) / 2 = 50.5. The radius reaches a far
    // corner: 200 across, 100 up and 49.5 in depth, about 229.02.
    const kSphere s = frustum.getBoundingSphere();
    EXPECT_TRUE(vecNear(s.getCentre(), kVectorF3(0, 0, 50.5f), 1e-4f));
    EXPECT_NEAR(s.radius, std::sqrt(200.0f * 200.0f + 100.0f * 100.0f + 49.5f * 49.5f), 1e-3f);
    kVectorF3 c[8];
    frustum.getDefiningPoints(c);
    for (const kVectorF3& p : c)
    {
        // No tolerance here: a radius rounded below the distance to a corner would fail.
        EXPECT_LE((p - s.getCentre()).length(), s.radius);
    }
}

TEST_F(kFrustumView, FollowsAMovedCamera)
{
    // Looking along -X from (10, 0, 0): the same volume turned and moved.
    frustum.lookAt(kVectorF3(10, 0, 0), kVectorF3(-1, 0, 0), kVectorF3(0, 1, 0));
    // This point is 50 ahead of the eye. The next is only 0.5 ahead, short of the near distance 1,
    // and the last is 60 up where the half height is 50.
    EXPECT_EQ(outsideOf(kVectorF3(-40, 0, 0)), 0u);
    EXPECT_EQ(outsideOf(kVectorF3(9.5f, 0, 0)), 1u << kFrustum::PLANE_NEAR);
    EXPECT_EQ(outsideOf(kVectorF3(-40, 60, 0)), 1u << kFrustum::PLANE_TOP);
}

TEST(kFrustum, OrthographicUsesTheHeight)
{
    kFrustum f;
    // With the last argument true, the third is the full height, not an angle: half height 4 / 2 =
    // 2, half width 2 * 1.5 = 3, the same at the near and far ends.
    f.initialise(1.0f, 10.0f, 4.0f, 1.5f, true);
    EXPECT_EQ(f.getFieldOfView(), 0.0f);
    f.lookAt(kVectorF3(0, 0, 0), kVectorF3(0, 0, 1), kVectorF3(0, 1, 0));
    kVectorF3 c[8];
    f.getDefiningPoints(c);
    EXPECT_EQ(c[0], kVectorF3(3, 2, 1));
    EXPECT_EQ(c[6], kVectorF3(-3, -2, 10));
    // Side planes are parallel to the view direction.
    EXPECT_TRUE(vecNear(f.getPlane(kFrustum::PLANE_LEFT).getNormal(), kVectorF3(1, 0, 0)));
    EXPECT_NEAR(f.getPlane(kFrustum::PLANE_LEFT).getDistance(), 3.0f, 1e-6f);
}

TEST(kFrustum, StartsZeroAndPlanesWaitForLookAt)
{
    kFrustum f;
    EXPECT_EQ(f.getBoundingSphere().radius, 0.0f);
    EXPECT_EQ(f.getPlane(kFrustum::PLANE_NEAR), kPlane());
    f.initialise(1.0f, 10.0f, 1.0f, 1.0f, false);
    EXPECT_EQ(f.getPlane(kFrustum::PLANE_NEAR), kPlane()) << "initialise does not rebuild the planes";
}

// The side vector is the cross product of direction and up, which is zero when they are parallel.
// The side normals must then come out as zero, not as NaN from dividing by a zero length.
TEST(kFrustum, UpAlongTheDirectionCollapsesTheSides)
{
    kFrustum f;
    f.initialise(1.0f, 10.0f, 1.0f, 1.0f, false);
    f.lookAt(kVectorF3(0, 0, 0), kVectorF3(0, 0, 2), kVectorF3(0, 0, 1));
    EXPECT_EQ(f.getPlane(kFrustum::PLANE_LEFT).getNormal(), kVectorF3(0, 0, 0));
    EXPECT_EQ(f.getPlane(kFrustum::PLANE_RIGHT).getNormal(), kVectorF3(0, 0, 0));
}
} // namespace
