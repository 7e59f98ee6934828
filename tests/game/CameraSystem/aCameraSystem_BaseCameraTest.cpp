// The follow cameras' common part: the camera-control axes and their
// inversions, the camera factory, and the strafe camera's rig.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/CameraSystem/aCameraSystem_GameCameras.h"
#include "tests/game/CameraSystem/aCameraSystem_CameraDoubles.h"
#include "tests/support/kTestSupport_FlatCollision.h"

namespace
{
using camtest::tAvatar;
using camtest::tPad;

void expectCameraNear(const kVectorF3& got, const kVectorF3& want, float eps = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

TEST(BaseCamera, AxesAreInvertedAsThePlayerChoseAndSilentWithoutAHumanPad)
{
    struct Case
    {
        bool human, pad, invertX, invertY;
        float rawX, rawY, wantX, wantY;
    };
    const Case cases[] = {
        {true, true, false, false, 0.5f, 0.25f, 0.5f, -0.25f}, // vertical negated by default
        {true, true, true, false, 0.5f, 0.25f, -0.5f, -0.25f},
        {true, true, false, true, 0.5f, 0.25f, 0.5f, 0.25f},
        {true, true, true, true, -1.0f, -0.75f, 1.0f, -0.75f},
        {false, true, false, false, 0.5f, 0.25f, 0.0f, 0.0f}, // computer player
        {true, false, false, false, 0.5f, 0.25f, 0.0f, 0.0f}, // no pad
    };
    for (const Case& c : cases)
    {
        tPad pad;
        pad.values["CAMERA_MOVEMENT_HORIZONTAL_AXIS"] = c.rawX;
        pad.values["CAMERA_MOVEMENT_VERTICAL_AXIS"] = c.rawY;
        tAvatar avatar;
        avatar.human = c.human;
        avatar.pad = c.pad ? &pad : nullptr;
        aStrafeCamera camera;
        camera.setControllerRotationInversionXAxis(c.invertX);
        camera.setControllerRotationInversionYAxis(c.invertY);
        camera.setToFollow(avatar, false);
        float x = 7.0f, y = 7.0f;
        camera.readCameraControlAxis(x, y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST(BaseCamera, TheFactoryMakesEveryConcreteCameraByNameAndNothingForTheInterface)
{
    registerFactory_aiGameCamera();
    registerFactory_aOrbitalCamera();
    registerFactory_aStrafeCamera();
    registerFactory_aVehiclelCamera();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    EXPECT_EQ(aiGameCamera::getFactory().create(kToken("aiGameCamera"), heap), nullptr);
    EXPECT_EQ(aiGameCamera::getFactory().create(kToken("aBaseCamera"), heap), nullptr);
    auto* strafe = static_cast<aiGameCamera*>(aiGameCamera::getFactory().create(kToken("aStrafeCamera"), heap));
    auto* vehicle = static_cast<aiGameCamera*>(aiGameCamera::getFactory().create(kToken("aVehiclelCamera"), heap));
    ASSERT_NE(strafe, nullptr);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_NE(dynamic_cast<aStrafeCamera*>(strafe), nullptr);
    EXPECT_EQ(dynamic_cast<aVehiclelCamera*>(strafe), nullptr);
    EXPECT_NE(dynamic_cast<aVehiclelCamera*>(vehicle), nullptr);
    // Following nothing: inactive, and the proposal is left alone.
    aCameraParams params;
    params.fovVertical = 99.0f;
    strafe->updateCameraParams(params);
    EXPECT_FALSE(strafe->isActive());
    EXPECT_EQ(params.fovVertical, 99.0f);
    EXPECT_EQ(strafe->getFovVertical(), 45.0f);
    delete strafe;
    delete vehicle;
}

// A followed object that dies (a script destroyed it) is followed no more:
// the camera answers as one following nothing, for every kind of camera.
TEST(BaseCamera, AFollowedObjectThatDiesIsFollowedNoMore)
{
    registerFactory_aiGameCamera();
    registerFactory_aOrbitalCamera();
    registerFactory_aStrafeCamera();
    registerFactory_aVehiclelCamera();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    for (const char* kind : {"aStrafeCamera", "aOrbitalCamera", "aVehiclelCamera"})
    {
        SCOPED_TRACE(kind);
        kWorld world;
        flattest::tFlatCollision flat{world};
        tPad pad;
        pad.values["CAMERA_MOVEMENT_HORIZONTAL_AXIS"] = 0.5f;
        auto avatar = std::make_unique<tAvatar>();
        avatar->pad = &pad;
        avatar->setPosition(kVectorF3(0.0f, 0.0f, 5.0f));
        auto* made = static_cast<aiGameCamera*>(aiGameCamera::getFactory().create(kToken(kind), heap));
        ASSERT_NE(made, nullptr);
        auto* camera = static_cast<aBaseCamera*>(made);
        if (auto* strafe = dynamic_cast<aStrafeCamera*>(made))
            strafe->useWorld(world);
        if (auto* orbital = dynamic_cast<aOrbitalCamera*>(made))
            orbital->useWorld(world);
        camera->setToFollow(*avatar, false);
        camera->tick(0.1f);
        ASSERT_TRUE(camera->isActive());
        ASSERT_NE(camera->getPlayer(), nullptr);

        avatar.reset();
        EXPECT_FALSE(camera->isActive());
        EXPECT_EQ(camera->getFollowTarget(), nullptr);
        EXPECT_EQ(camera->getPlayer(), nullptr);
        EXPECT_EQ(camera->getTrackedObject(), nullptr);
        float x = 7.0f, y = 7.0f;
        camera->readCameraControlAxis(x, y);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
        camera->tick(0.1f);
        camera->tickToMatch(0.1f, kVectorF3(1.0f, 2.0f, 3.0f), kVectorF3());
        aCameraParams params;
        params.fovVertical = 99.0f;
        camera->updateCameraParams(params);
        EXPECT_EQ(params.fovVertical, 99.0f);
        delete made;
    }
}

class StrafeCamera : public ::testing::Test
{
protected:
    kWorld world;
    flattest::tFlatCollision flat{world};
    tAvatar avatar;
    tPad pad;
    aStrafeCamera camera;

    void SetUp() override
    {
        avatar.pad = &pad;
        avatar.setPosition(kVectorF3(0.0f, 0.0f, 5.0f));
        camera.useWorld(world);
    }
};

TEST_F(StrafeCamera, TheRigSitsBehindAndAboveLookingAhead)
{
    camera.setToFollow(avatar, false);
    // The nine tuning values were offered to the followed object.
    EXPECT_EQ(avatar.offered, 9u);
    expectCameraNear(camera.getEye(), kVectorF3(0.0f, 25.0f, 20.0f));
    expectCameraNear(camera.getLookAt(), kVectorF3(0.0f, -50.0f, 5.0f));
}

// The angle, in degrees, between the camera's line of sight and the line
// from its eye to a point.
float degreesOffSight(const aStrafeCamera& camera, const kVectorF3& point)
{
    const kVectorF3 sight = (camera.getLookAt() - camera.getEye()).normalized();
    const kVectorF3 to = (point - camera.getEye()).normalized();
    return std::acos(std::fmin(1.0f, sight.dot(to))) * 180.0f / 3.14159265f;
}

// The eye is pulled in under its fixed height, which would leave the object
// below the view (59 degrees down from an eye 9 behind and 15 above, where
// the sight falls 14 degrees): the look-at point turns down towards it, in
// the plane of the two, until it lies 0.9 of half the field of view (45)
// off the sight, as far from the eye as before. The free rig holds the
// object 19.7 degrees off and is left as it is.
TEST_F(StrafeCamera, AWallBehindPullsTheEyeInLessTheCorrectionBeyondTheMinimum)
{
    struct Case
    {
        float wall, wantY;
    };
    // Walls at 10 and 2 units behind (the box's near face).
    for (const Case& c : {Case{10.0f, 9.0f}, Case{2.0f, 2.0f}})
    {
        SCOPED_TRACE(c.wall);
        kWorld w;
        flattest::tFlatCollision f{w};
        f.box(kVectorF3(0.0f, c.wall + 1.0f, 5.0f), kVectorF3(50.0f, 1.0f, 50.0f), flattest::mask("Wall"));
        aStrafeCamera cam;
        cam.useWorld(w);
        cam.setToFollow(avatar, false);
        expectCameraNear(cam.getEye(), kVectorF3(0.0f, c.wantY, 20.0f));
        const kVectorF3 rigLookAt(0.0f, -50.0f, 5.0f);
        EXPECT_NEAR(degreesOffSight(cam, avatar.getPosition()), 0.9f * 22.5f, 0.01f);
        EXPECT_NEAR(cam.getLookAt().x, 0.0f, 1e-3f);
        EXPECT_LT(cam.getLookAt().z, rigLookAt.z) << "turned down, towards the object";
        EXPECT_NEAR((cam.getLookAt() - cam.getEye()).length(), (rigLookAt - cam.getEye()).length(), 1e-2f);
        // Ticked on, the proposal keeps it there.
        cam.tick(0.1f);
        EXPECT_NEAR(degreesOffSight(cam, avatar.getPosition()), 0.9f * 22.5f, 0.01f);
    }
    camera.setToFollow(avatar, false);
    EXPECT_NEAR(degreesOffSight(camera, avatar.getPosition()), 19.65f, 0.01f);
    expectCameraNear(camera.getLookAt(), kVectorF3(0.0f, -50.0f, 5.0f));
}

TEST_F(StrafeCamera, TheAxesTurnTheRigInTheObjectsFrameAndTheEyeEasesBack)
{
    // The object faces +X (turned a quarter about Z).
    const float s = std::sqrt(0.5f);
    avatar.setRotation(kQuatF4(0.0f, 0.0f, s, s));
    pad.values["CAMERA_MOVEMENT_HORIZONTAL_AXIS"] = 1.0f;
    camera.setToFollow(avatar, false);
    // Behind in the object's frame is +Y turned by -1.2 about Z, then the
    // object's quarter turn: (-25 cos 1.2, 25 sin 1.2).
    const float c12 = std::cos(1.2f), s12 = std::sin(1.2f);
    expectCameraNear(camera.getEye(), kVectorF3(-25.0f * c12, 25.0f * s12, 20.0f));
    // Released: the eye eases toward the straight rig at 7 per second.
    pad.values.clear();
    const kVectorF3 start = camera.getEye();
    const kVectorF3 rig(-25.0f, 0.0f, 20.0f);
    camera.tick(0.1f);
    expectCameraNear(camera.getEye(), start * 0.3f + rig * 0.7f);
    // A long frame reaches it.
    camera.tick(1.0f);
    expectCameraNear(camera.getEye(), rig);
}

TEST_F(StrafeCamera, MatchingSnapsThenTheLookAtEasesAtTwelvePerSecond)
{
    camera.setToFollow(avatar, false);
    camera.tickToMatch(0.1f, kVectorF3(1.0f, 2.0f, 3.0f), kVectorF3(4.0f, 5.0f, 6.0f));
    expectCameraNear(camera.getEye(), kVectorF3(1.0f, 2.0f, 3.0f));
    expectCameraNear(camera.getLookAt(), kVectorF3(4.0f, 5.0f, 6.0f));
    camera.tick(0.05f);
    expectCameraNear(camera.getLookAt(),
                     kVectorF3(4.0f, 5.0f, 6.0f) * 0.4f + kVectorF3(0.0f, -50.0f, 5.0f) * 0.6f);
    expectCameraNear(camera.getEye(),
                     kVectorF3(1.0f, 2.0f, 3.0f) * 0.65f + kVectorF3(0.0f, 25.0f, 20.0f) * 0.35f);
    aCameraParams params;
    camera.updateCameraParams(params);
    EXPECT_EQ(params.fovVertical, 45.0f);
    EXPECT_EQ(params.farPlane, world.getRecommendedFarPlane());
}
} // namespace
