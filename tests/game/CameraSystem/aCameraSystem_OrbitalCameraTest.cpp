// The orbital follow camera on a flat collision world: the polar limit by
// radius, the ceiling, the ground-tracking jump, orbiting against walls,
// seeking behind the movement, sight lost and the sweep given up, zooming,
// matching a zone camera, a frozen track and degenerate tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/CameraSystem/aCameraSystem_CameraScan.h"
#include "game/CameraSystem/aCameraSystem_GameCameras.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "tests/game/CameraSystem/aCameraSystem_CameraDoubles.h"
#include "tests/support/kTestSupport_FlatCollision.h"

namespace
{
using P = aOrbitalCameraParams;
using camtest::tPad;
using tFollowed = camtest::tAvatar;

constexpr float ORBIT_DEG = 0.0174532924f;
const kToken X_AXIS("CAMERA_MOVEMENT_HORIZONTAL_AXIS");
const kToken Y_AXIS("CAMERA_MOVEMENT_VERTICAL_AXIS");

void expectOrbitNear(const kVectorF3& got, const kVectorF3& want, float eps = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

bool finite(const kVectorF3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class OrbitalCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        followed.pad = &pad;
        followed.cameraType = kToken("aOrbitalCamera");
        followed.setPosition(kVectorF3(0.0f, 0.0f, 5.0f));
    }
    // Follows from the default place: behind the object (its local +Y),
    // 65.25 away at 70 degrees from up.
    void follow(aOrbitalCamera& camera)
    {
        camera.useWorld(world);
        camera.setToFollow(followed, false);
    }
    aSphericalCoords desired(const aOrbitalCamera& camera) const
    {
        return aSphericalCoords::fromVector(camera.getDesiredEye() - camera.getTrackPoint());
    }

    kWorld world;
    flattest::tFlatCollision flat{world};
    tFollowed followed;
    tPad pad;
};

TEST_F(OrbitalCamera, ThePolarLimitOpensToTheHorizontalNearTheObject)
{
    aOrbitalCamera camera;
    const struct
    {
        float r, degrees;
    } cases[] = {{0.0f, 90.0f},     {10.0f, 90.0f},  {19.575f, 90.0f},
                 {42.4125f, 80.0f}, {65.25f, 70.0f}, {200.0f, 70.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(camera.getMaxPhi(c.r) / ORBIT_DEG, c.degrees, 1e-3f) << c.r;
}

TEST_F(OrbitalCamera, ResetPutsTheEyeBehindTheObjectAndReportsTheLookAtHeight)
{
    aOrbitalCamera camera;
    // Turned a quarter about up: its back (+Y) points to -X.
    followed.setRotation(kQuatF4(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    follow(camera);
    const float r = 65.25f;
    const kVectorF3 eye = kVectorF3(0.0f, 0.0f, 5.0f) +
                          kVectorF3(-std::sin(70.0f * ORBIT_DEG), 0.0f, std::cos(70.0f * ORBIT_DEG)) * r;
    expectOrbitNear(camera.getEye(), eye);
    expectOrbitNear(camera.getDesiredEye(), eye);
    aCameraParams params;
    camera.updateCameraParams(params);
    expectOrbitNear(params.position, eye);
    expectOrbitNear(params.lookAt, kVectorF3(0.0f, 0.0f, 5.0f + 16.4f));
    EXPECT_EQ(params.fovVertical, 45.0f);
    EXPECT_EQ(camera.getLastClearance(), std::numeric_limits<float>::max());
    ASSERT_NE(camera.getScan(), nullptr);
    EXPECT_FALSE(camera.isScanning());
}

// The object's own values (a higher look-at point, other angles) reach
// neither the height the reset reports, which comes from the table as it
// stood before the object was asked, nor the scan, which keeps what it was
// given when following began, however often the object is asked again.
TEST_F(OrbitalCamera, TheObjectsValuesReachNeitherTheResetHeightNorTheScan)
{
    followed.floats = {{"eLookAtOffset", 30.0f}, {"eIdealAngle", 50.0f}, {"eMinAngle", 10.0f}};
    followed.updateParams = true;
    aOrbitalCamera camera;
    follow(camera);
    ASSERT_EQ(camera.param(P::eIdealAngle), 50.0f) << "the object's table is the camera's";
    aCameraParams params;
    camera.updateCameraParams(params);
    EXPECT_NEAR(params.lookAt.z, 5.0f + 16.4f, 1e-4f);
    // The default table's scan: from 25 degrees plus 0.1 radians up to 70
    // degrees in five steps.
    const auto expectDefaultScan = [&](const char* when)
    {
        ASSERT_NE(camera.getScan(), nullptr);
        const float lowest = 25.0f * ORBIT_DEG + 0.1f;
        const float step = (70.0f * ORBIT_DEG - lowest) / 5.0f;
        for (std::int32_t j = 0; j < aCameraScan::POLAR_STEPS; ++j)
            EXPECT_NEAR(camera.getScan()->getDirection(j).phi, lowest + static_cast<float>(j) * step, 1e-5f)
                << when << " " << j;
    };
    expectDefaultScan("after the reset");
    camera.tick(1.0f / 60.0f);
    expectDefaultScan("after a tick that asked the object");
}

TEST_F(OrbitalCamera, ACeilingKeepsTheEyeTheDoorwayBufferBelowIt)
{
    // Radius 50 and an ideal angle of 30 degrees, with and without a
    // ceiling 30 above the track point: 25 of height at radius 50 needs 60
    // degrees from up.
    for (bool ceiling : {false, true})
    {
        kWorld w;
        flattest::tFlatCollision f{w};
        if (ceiling)
            f.box(kVectorF3(0.0f, 0.0f, 45.0f), kVectorF3(300.0f, 300.0f, 10.0f),
                  flattest::mask("CameraSolid"));
        followed.floats = {{"eIdealRadius", 50.0f}, {"eIdealAngle", 30.0f}, {"eWeakMinRadius", 50.0f}};
        aOrbitalCamera camera;
        camera.useWorld(w);
        camera.setToFollow(followed, false);
        camera.tick(0.1f);
        const aSphericalCoords s = desired(camera);
        EXPECT_NEAR(s.r, 50.0f, 1e-3f) << ceiling;
        EXPECT_NEAR(s.phi / ORBIT_DEG, ceiling ? 60.0f : 30.0f, 1e-2f) << ceiling;
    }
}

TEST_F(OrbitalCamera, AJumpWhileTrackingTheGroundDoesNotLiftTheTrackPoint)
{
    aOrbitalCamera camera;
    follow(camera);
    followed.trackGround = true;
    camera.tick(0.1f);
    EXPECT_EQ(camera.getTrackPoint().z, 5.0f);
    const struct
    {
        float objectZ, trackZ;
    } heights[] = {{15.0f, 5.0f}, {25.0f, 5.0f}, {3.0f, 3.0f}, {5.0f, 5.0f}};
    for (const auto& h : heights)
    {
        followed.setPosition(kVectorF3(0.0f, 0.0f, h.objectZ));
        camera.tick(0.1f);
        EXPECT_EQ(camera.getTrackPoint().z, h.trackZ) << h.objectZ;
    }
    // Off the ground the point follows the object again.
    followed.trackGround = false;
    followed.setPosition(kVectorF3(0.0f, 0.0f, 25.0f));
    camera.tick(0.1f);
    EXPECT_EQ(camera.getTrackPoint().z, 25.0f);
}

TEST_F(OrbitalCamera, OrbitingNeedsTheMinimumRadiusOfRoom)
{
    // Full deflection for 0.1 s turns the azimuth by 0.26 rad; a wall on
    // the new bearing shortens the radius to its clearance less the
    // camera's radius, and refuses the turn below 25.
    const struct
    {
        float wallAt; // the near surface along the new bearing; 0: none
        bool turns;
        float r;
    } cases[] = {{0.0f, true, 65.25f}, {32.0f, true, 32.0f - 3.01f}, {17.0f, false, 65.25f}};
    const float theta = 0.5f * kMath::K_PI + 0.26f;
    for (const auto& c : cases)
    {
        kWorld w;
        flattest::tFlatCollision f{w};
        const kVectorF3 t(0.0f, 0.0f, 5.0f);
        if (c.wallAt > 0.0f)
            f.sphere(t + aSphericalCoords::direction(theta, 70.0f * ORBIT_DEG) * (c.wallAt + 3.0f), 3.0f,
                     flattest::mask("Wall"));
        pad.values[X_AXIS.str()] = 1.0f;
        aOrbitalCamera camera;
        camera.useWorld(w);
        camera.setToFollow(followed, false);
        camera.tick(0.1f);
        const aSphericalCoords s = desired(camera);
        EXPECT_NEAR(s.theta, c.turns ? theta : 0.5f * kMath::K_PI, 1e-4f) << c.wallAt;
        EXPECT_NEAR(s.r, c.r, 1e-2f) << c.wallAt;
    }
}

TEST_F(OrbitalCamera, TheEyeSeeksBehindTheMovementButNotWhenRunAt)
{
    // The camera is behind along +Y (90 degrees). The object steps one unit
    // in directions whose "behind" lies 0, 100 and 130 degrees from the
    // camera's bearing: the last is refused.
    const struct
    {
        float behindOffsetDegrees;
        bool seeks;
    } cases[] = {{100.0f, true}, {130.0f, false}, {180.0f, false}};
    for (const auto& c : cases)
    {
        followed.setPosition(kVectorF3(0.0f, 0.0f, 5.0f));
        aOrbitalCamera camera;
        follow(camera);
        camera.tick(0.1f);
        const float alpha = (90.0f + c.behindOffsetDegrees) * ORBIT_DEG;
        const kVectorF3 step(-std::cos(alpha), -std::sin(alpha), 0.0f);
        const kVectorF3 before = camera.getDesiredEye();
        followed.setPosition(kVectorF3(0.0f, 0.0f, 5.0f) + step);
        camera.tick(0.1f);
        const aSphericalCoords unmoved = aSphericalCoords::fromVector(before - followed.getPosition());
        const float theta = desired(camera).theta;
        if (c.seeks)
        {
            // w = 1 - 1 / (1 + 0.96 / 100) of the way toward behind.
            const float w = 1.0f - 1.0f / (1.0f + 0.0096f);
            EXPECT_NEAR(theta, unmoved.theta * (1.0f - w) + alpha * w, 1e-4f) << c.behindOffsetDegrees;
            EXPECT_GT(theta, unmoved.theta);
        }
        else
            EXPECT_NEAR(theta, unmoved.theta, 1e-5f) << c.behindOffsetDegrees;
    }
}

TEST_F(OrbitalCamera, AfterHalfASecondWithoutSightTheEyePassesTheWall)
{
    const float dt = 1.0f / 60.0f;
    aOrbitalCamera camera;
    follow(camera);
    camera.tick(dt);
    EXPECT_EQ(camera.getTimeWithoutSight(), 0.0f);
    // A wall across y = 30 to 40, between the object and the eye once the
    // object jumps 40 toward -Y; the desired eye then lies on the object's
    // side. (Sight is judged from the eye's unswept step, so the wall is
    // thicker than a frame's step.)
    flat.box(kVectorF3(0.0f, 35.0f, 50.0f), kVectorF3(300.0f, 5.0f, 100.0f), flattest::mask("Wall"));
    followed.setPosition(kVectorF3(0.0f, -40.0f, 5.0f));
    float lastBlocked = 0.0f;
    int frame = 0;
    for (; frame < 120 && camera.getEye().y > 30.0f - 3.01f; ++frame)
    {
        lastBlocked = camera.getTimeWithoutSight();
        camera.tick(dt);
        // Swept while out of sight: the camera's sphere rests against the
        // wall.
        const float t = camera.getTimeWithoutSight();
        if (t > 0.0f && t < 0.5f - 1e-4f)
        {
            EXPECT_GE(camera.getEye().y, 40.0f + 3.01f - 0.02f) << frame;
        }
    }
    EXPECT_LT(camera.getDesiredEye().y, 30.0f - 3.01f);
    // It went through once half a second had passed without sight, and
    // sees the object again.
    EXPECT_GE(lastBlocked, 0.5f - 1e-4f);
    EXPECT_LT(camera.getEye().y, 30.0f - 3.01f);
    EXPECT_EQ(camera.getTimeWithoutSight(), 0.0f);
    for (int i = 0; i < 60; ++i)
        camera.tick(dt);
    EXPECT_EQ(camera.getTimeWithoutSight(), 0.0f);
    expectOrbitNear(camera.getEye(), camera.getDesiredEye(), 0.1f);
}

TEST_F(OrbitalCamera, ZoomingInLowersThenClosesAndZoomingOutOpensThenRaises)
{
    aOrbitalCamera camera;
    follow(camera);
    // The vertical axis is negated: -1 on the pad pushes in.
    pad.values[Y_AXIS.str()] = -1.0f;
    for (int i = 0; i < 30; ++i)
        camera.tick(0.1f);
    aSphericalCoords s = desired(camera);
    EXPECT_NEAR(s.r, 25.0f, 1e-3f);
    // The limit at 25: u = (25 / 65.25 - 0.3) / 0.7, between 70 and 90.
    EXPECT_NEAR(s.phi / ORBIT_DEG, 87.625f, 1e-2f);
    pad.values[Y_AXIS.str()] = 1.0f;
    camera.tick(0.1f);
    s = desired(camera);
    EXPECT_NEAR(s.r, 39.0f, 1e-3f);
    EXPECT_NEAR(s.phi / ORBIT_DEG, 87.625f, 1e-2f);
    for (int i = 0; i < 30; ++i)
        camera.tick(0.1f);
    s = desired(camera);
    EXPECT_NEAR(s.r, 65.25f, 1e-3f);
    EXPECT_NEAR(s.phi / ORBIT_DEG, 25.0f, 1e-2f);
}

TEST_F(OrbitalCamera, MatchingTakesTheZoneViewWithinTheLimits)
{
    const struct
    {
        kVectorF3 zoneEye;
        float r, phiDegrees;
    } cases[] = {
        // Level, 50 away: down to the limit at 50.
        {kVectorF3(0.0f, -50.0f, 5.0f), 50.0f,
         90.0f * (1.0f - (50.0f / 65.25f - 0.3f) / 0.7f) + 70.0f * ((50.0f / 65.25f - 0.3f) / 0.7f)},
        // Far and high: the ideal radius, the smallest angle.
        {kVectorF3(0.0f, -10.0f, 205.0f), 65.25f, 25.0f},
    };
    for (const auto& c : cases)
    {
        aOrbitalCamera camera;
        follow(camera);
        camera.tickToMatch(0.1f, c.zoneEye, kVectorF3(0.0f, 0.0f, 5.0f));
        const aSphericalCoords s = desired(camera);
        EXPECT_NEAR(s.r, c.r, 1e-3f);
        EXPECT_NEAR(s.phi / ORBIT_DEG, c.phiDegrees, 1e-2f);
        EXPECT_NEAR(s.theta, -0.5f * kMath::K_PI, 1e-4f);
    }
    // A zone view the object cannot see from is not taken.
    flat.box(kVectorF3(0.0f, -20.0f, 50.0f), kVectorF3(300.0f, 1.0f, 100.0f), flattest::mask("Wall"));
    aOrbitalCamera camera;
    follow(camera);
    camera.tickToMatch(0.1f, kVectorF3(0.0f, -50.0f, 5.0f), kVectorF3(0.0f, 0.0f, 5.0f));
    EXPECT_NEAR(desired(camera).theta, 0.5f * kMath::K_PI, 1e-4f);
}

TEST_F(OrbitalCamera, AFrozenTrackChangesNothing)
{
    aOrbitalCamera camera;
    follow(camera);
    camera.tick(0.1f);
    const kVectorF3 eye = camera.getEye();
    const kVectorF3 desiredEye = camera.getDesiredEye();
    const kVectorF3 lookAt = camera.getLookAt();
    followed.freeze = true;
    followed.setPosition(kVectorF3(30.0f, 10.0f, 5.0f));
    pad.values[X_AXIS.str()] = 1.0f;
    for (int i = 0; i < 5; ++i)
        camera.tick(0.1f);
    EXPECT_EQ(camera.getEye(), eye);
    EXPECT_EQ(camera.getDesiredEye(), desiredEye);
    EXPECT_EQ(camera.getLookAt(), lookAt);
    followed.freeze = false;
    camera.tick(0.1f);
    EXPECT_NE(camera.getTrackPoint(), kVectorF3(0.0f, 0.0f, 5.0f));
}

TEST_F(OrbitalCamera, ABlockedViewScansAndTakesTheFreePlaceMostInLineWithIt)
{
    // A post 30 behind the object on the eye's bearing: the clearance is
    // below the radius, so a scan starts about the track point.
    flat.sphere(kVectorF3(0.0f, 0.0f, 5.0f) +
                    aSphericalCoords::direction(0.5f * kMath::K_PI, 70.0f * ORBIT_DEG) * 33.0f,
                3.0f, flattest::mask("CameraSolid"));
    aOrbitalCamera camera;
    follow(camera);
    camera.tick(0.1f);
    EXPECT_NEAR(camera.getLastClearance(), 30.0f, 1e-3f);
    EXPECT_TRUE(camera.isScanning());
    for (int i = 0; i < 5 && camera.isScanning(); ++i)
        camera.tick(0.1f);
    EXPECT_FALSE(camera.isScanning());
    // The scan's direction on the same bearing one step below the ideal
    // angle: 25 degrees + 0.1 rad + 4 steps of a fifth of the rest.
    const float lowest = 25.0f * ORBIT_DEG + 0.1f;
    const float phi = lowest + 4.0f * (70.0f * ORBIT_DEG - lowest) / 5.0f;
    expectOrbitNear(
        camera.getDesiredEye(),
        kVectorF3(0.0f, 0.0f, 5.0f) + aSphericalCoords::direction(0.5f * kMath::K_PI, phi) * 65.25f, 1e-2f);
}

TEST_F(OrbitalCamera, TheLeadFollowsTheFacingAndScalesWithSpeedWhenAsked)
{
    // One tick of 0.1 s: the lead eases all the way (12 per second).
    const struct
    {
        bool scale;
        float moved; // units in the tick
        float lead;
    } cases[] = {{false, 0.0f, 0.0f},
                 {false, 0.05f, 7.6f},
                 {true, 0.0f, 0.0f},
                 {true, 0.05f, 7.6f * 0.1f},
                 {true, 2.0f, 7.6f}};
    for (const auto& c : cases)
    {
        followed.floats = {};
        followed.impulse = kVectorF3(c.moved, 0.0f, 0.0f);
        aOrbitalCamera camera;
        follow(camera);
        camera.getParams().createBoolParam(P::eScaleLookAheadByVelocity, "eScaleLookAheadByVelocity",
                                           c.scale);
        camera.tick(0.1f);
        // The object faces -Y.
        expectOrbitNear(camera.getLookAheadOffset(), kVectorF3(0.0f, -c.lead, 0.0f));
    }
}

TEST_F(OrbitalCamera, DegenerateTablesAndNoTimeKeepEveryPositionFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<std::pair<std::string, float>>> tables = {
        {{"ePhiScale", 100.0f}},
        {{"eIdealRadius", 0.0f}},
        {{"eIdealRadius", 0.0f}, {"eWeakMinRadius", 0.0f}, {"eMinimumRadius", 0.0f}},
        {{"eEyeVelocity", nan}},
        {{"eIdealRadius", nan}, {"eMaxVelocityOfObject", 0.0f}},
    };
    for (std::size_t i = 0; i < tables.size(); ++i)
        for (float dt : {0.0f, 1.0f / 60.0f})
        {
            followed.floats = tables[i];
            followed.setPosition(kVectorF3(0.0f, 0.0f, 5.0f));
            followed.impulse = kVectorF3(1.0f, 0.0f, 0.0f);
            pad.values[X_AXIS.str()] = 1.0f;
            pad.values[Y_AXIS.str()] = -1.0f;
            aOrbitalCamera camera;
            follow(camera);
            for (int frame = 0; frame < 30; ++frame)
            {
                followed.setPosition(followed.getPosition() + kVectorF3(1.0f, 0.5f, 0.0f));
                camera.tick(dt);
                camera.tickToMatch(dt, kVectorF3(10.0f, 10.0f, 40.0f), followed.getPosition());
                aCameraParams params;
                camera.updateCameraParams(params);
                ASSERT_TRUE(finite(params.position)) << i << " " << dt << " " << frame;
                ASSERT_TRUE(finite(params.lookAt)) << i << " " << dt << " " << frame;
                ASSERT_TRUE(finite(camera.getDesiredEye())) << i << " " << dt << " " << frame;
                ASSERT_TRUE(std::isfinite(params.fovVertical));
            }
        }
}
} // namespace
