// The camera scan on a flat collision world: its 60 directions, an empty
// space, the sorting of many shapes over several steps, one direction a
// step among 400 shapes, a hit too near to leave room for the camera, a
// box-shaped wall, and a shape destroyed while the scan holds it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/CameraSystem/aCameraSystem_CameraScan.h"
#include "tests/support/kTestSupport_FlatCollision.h"

namespace
{
constexpr float SCAN_DEG = 0.0174532924f;
const kVectorF3 CENTRE(0.0f, 0.0f, 10.0f);
constexpr float RADIUS = 65.25f;
// Half of 50 + 25; the camera's sphere 3.11.
constexpr float MINIMUM_REACH = 37.5f;
constexpr float SPHERE = 3.11f;

class CameraScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scan.initialise(*flat.component, flattest::mask("Wall"));
        scan.setParameters(RADIUS, MINIMUM_REACH, 70.0f, 25.0f, SPHERE);
        world.addView(scan);
    }
    void TearDown() override { world.removeView(scan); }
    kCollisionInstance& ball(const kVectorF3& at, float radius = 0.5f)
    {
        return flat.sphere(at, radius, flattest::mask("Wall"));
    }
    // Steps until the scan completes; the number of steps.
    int finish()
    {
        int steps = 1;
        while (!scan.scan() && steps < 1000)
            ++steps;
        return steps;
    }

    kWorld world;
    flattest::tFlatCollision flat{world};
    aCameraScan scan;
};

TEST_F(CameraScan, SixtyDirectionsAzimuthOuterNeverReachingTheHighestAngle)
{
    // From 25 degrees + 0.1 rad in five steps toward 70 degrees.
    const float lowest = 25.0f * SCAN_DEG + 0.1f;
    const float step = (70.0f * SCAN_DEG - lowest) / 5.0f;
    const struct
    {
        int index;
        float thetaDegrees;
        int j;
    } cases[] = {{0, 0.0f, 0}, {4, 0.0f, 4}, {5, 30.0f, 0}, {32, 180.0f, 2}, {59, 330.0f, 4}};
    for (const auto& c : cases)
    {
        const aCameraScan::tDirection& d = scan.getDirection(c.index);
        EXPECT_NEAR(d.theta / SCAN_DEG, c.thetaDegrees, 1e-3f) << c.index;
        EXPECT_NEAR(d.phi, lowest + static_cast<float>(c.j) * step, 1e-5f) << c.index;
        EXPECT_NEAR(d.vector.z, std::cos(d.phi), 1e-5f) << c.index;
        EXPECT_NEAR(d.vector.length(), 1.0f, 1e-5f) << c.index;
    }
    for (int i = 0; i < aCameraScan::DIRECTION_COUNT; ++i)
        EXPECT_LT(scan.getDirection(i).phi, 70.0f * SCAN_DEG - 0.1f) << i;
    const struct
    {
        float degrees;
        int quadrant;
    } quadrants[] = {{0.0f, 0}, {89.0f, 0}, {90.0f, 1}, {180.0f, 2}, {300.0f, 3}, {359.9f, 3}};
    for (const auto& q : quadrants)
        EXPECT_EQ(aCameraScan::quadrantOf(q.degrees * SCAN_DEG), q.quadrant) << q.degrees;
}

TEST_F(CameraScan, EmptySpaceGivesEveryDirectionAtFullRadiusInOneStep)
{
    scan.beginScan(CENTRE);
    EXPECT_TRUE(scan.isScanning());
    EXPECT_TRUE(scan.scan());
    EXPECT_FALSE(scan.isScanning());
    ASSERT_EQ(scan.getResult().getCount(), 60);
    for (int i = 0; i < 60; ++i)
    {
        const kVectorF3 want = CENTRE + scan.getDirection(i).vector * RADIUS;
        EXPECT_NEAR((scan.getResult()[i] - want).length(), 0.0f, 1e-3f) << i;
    }
    scan.reset();
    EXPECT_TRUE(scan.getResult().isEmpty());
}

TEST_F(CameraScan, TwoHundredFiftyShapesTakeThreeSortingSteps)
{
    // Low shapes beside the centre, out of every ray's way.
    for (int i = 0; i < 250; ++i)
        ball(CENTRE + kVectorF3(static_cast<float>(i % 25) - 12.0f, static_cast<float>(i / 25) - 5.0f, 1.0f));
    scan.beginScan(CENTRE);
    EXPECT_EQ(scan.getPendingCount(), 250);
    for (int step = 1; step <= 3; ++step)
    {
        EXPECT_FALSE(scan.scan()) << step;
        EXPECT_EQ(scan.getDirectionIndex(), 0) << step;
        EXPECT_EQ(scan.getPendingCount(), step < 3 ? 250 : 0) << step;
    }
    EXPECT_GT(scan.getBucketSize(0), 0);
    scan.scan();
    EXPECT_GT(scan.getDirectionIndex(), 0);
}

TEST_F(CameraScan, FourHundredShapesSpreadOverTheQuadrantsTestOneDirectionAStep)
{
    // A hundred small shapes well inside each quadrant's box.
    const float sx[4] = {1, -1, -1, 1};
    const float sy[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 100; ++i)
            ball(CENTRE + kVectorF3(sx[k] * (10.0f + static_cast<float>(i % 10) * 2.0f),
                                    sy[k] * (10.0f + static_cast<float>(i / 10) * 2.0f), 20.0f));
    scan.beginScan(CENTRE);
    EXPECT_EQ(scan.getPendingCount(), 400);
    for (int step = 0; step < 4; ++step)
        EXPECT_FALSE(scan.scan());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(scan.getBucketSize(k), 100) << k;
    for (int direction = 1; direction < 60; ++direction)
    {
        EXPECT_FALSE(scan.scan());
        EXPECT_EQ(scan.getDirectionIndex(), direction);
    }
    EXPECT_TRUE(scan.scan());
}

TEST_F(CameraScan, AHitLeavingLessThanTheMinimumReachAddsNoCandidate)
{
    // On the first direction a surface 40 away leaves 36.89 of reach; on
    // the second one 45 away leaves 41.89.
    const kVectorF3 first = scan.getDirection(0).vector;
    const kVectorF3 second = scan.getDirection(1).vector;
    ball(CENTRE + first * 42.0f, 2.0f);
    ball(CENTRE + second * 47.0f, 2.0f);
    scan.beginScan(CENTRE);
    finish();
    ASSERT_EQ(scan.getResult().getCount(), 59);
    const kVectorF3 got = scan.getResult()[0];
    EXPECT_NEAR((got - (CENTRE + second * (45.0f - SPHERE))).length(), 0.0f, 1e-3f);
    for (const kVectorF3& result : scan.getResult())
        EXPECT_LT((result - CENTRE).normalized().dot(first), 1.0f - 1e-4f);
    EXPECT_NEAR((scan.getResult()[1] - CENTRE).length(), RADIUS, 1e-3f);
}

TEST_F(CameraScan, AWallAcrossTheFirstAzimuthIsSortedAndHitAsABox)
{
    // A slab whose near face is the plane x = 30 (from the centre), 20
    // wide across y = 0 and 60 high: it touches quadrants 0 and 3; its
    // bounding sphere reaches quadrant 1's box but the box itself does not.
    // Only the five rays at azimuth 0 reach it (at 30 degrees the plane is
    // met at y = 17.3, past its edge), each 30 / d.x along the ray.
    flat.box(CENTRE + kVectorF3(30.5f, 0.0f, 30.0f), kVectorF3(0.5f, 10.0f, 30.0f), flattest::mask("Wall"));
    scan.beginScan(CENTRE);
    EXPECT_EQ(scan.getPendingCount(), 1);
    EXPECT_FALSE(scan.scan());
    const int sizes[4] = {1, 0, 0, 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(scan.getBucketSize(k), sizes[k]) << k;
    EXPECT_TRUE(scan.scan());
    // Reaches 55.6, 45.0, 38.3 keep the first three; 33.8 and 30.8 fall
    // short of 37.5.
    ASSERT_EQ(scan.getResult().getCount(), 58);
    for (int i = 0; i < 3; ++i)
    {
        const kVectorF3 d = scan.getDirection(i).vector;
        const kVectorF3 want = CENTRE + d * (30.0f / d.x - SPHERE);
        EXPECT_NEAR((scan.getResult()[i] - want).length(), 0.0f, 1e-3f) << i;
    }
    const kVectorF3 next = CENTRE + scan.getDirection(5).vector * RADIUS;
    EXPECT_NEAR((scan.getResult()[3] - next).length(), 0.0f, 1e-3f);
}

TEST_F(CameraScan, AShapeDestroyedMidScanIsDroppedBeforeTheNextStep)
{
    kCollisionInstance* balls[6];
    for (int i = 0; i < 6; ++i)
        balls[i] = &ball(CENTRE + kVectorF3(5.0f + 4.0f * static_cast<float>(i), 5.0f, 20.0f), 1.0f);
    scan.beginScan(CENTRE);
    ASSERT_EQ(scan.getPendingCount(), 6);
    // Still waiting to be sorted.
    balls[0]->submitDestroyTransaction();
    flat.commit();
    EXPECT_EQ(scan.getPendingCount(), 5);
    EXPECT_FALSE(scan.scan());
    EXPECT_EQ(scan.getBucketSize(0), 5);
    // Sorted already.
    balls[1]->submitDestroyTransaction();
    balls[2]->submitDestroyTransaction();
    flat.commit();
    EXPECT_EQ(scan.getBucketSize(0), 3);
    finish();
    EXPECT_FALSE(scan.isScanning());
}
} // namespace
