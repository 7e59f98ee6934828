// The follow cameras' common part: the camera-control axes and their
// inversions, the camera factory, and the strafe camera's rig.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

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
    auto* strafe =
        static_cast<aiGameCamera*>(aiGameCamera::getFactory().create(kToken("aStrafeCamera"), heap));
    auto* vehicle =
        static_cast<aiGameCamera*>(aiGameCamera::getFactory().create(kToken("aVehiclelCamera"), heap));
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

TEST_F(StrafeCamera, AWallBehindPullsTheEyeInLessTheCorrectionBeyondTheMinimum)
{
    struct Case
    {
        float wall, wantY;
    };
    // Walls at 10 and 2 units behind (the box's near face).
    for (const Case& c : {Case{10.0f, 9.0f}, Case{2.0f, 2.0f}})
    {
        kWorld w;
        flattest::tFlatCollision f{w};
        f.box(kVectorF3(0.0f, c.wall + 1.0f, 5.0f), kVectorF3(50.0f, 1.0f, 50.0f), flattest::mask("Wall"));
        aStrafeCamera cam;
        cam.useWorld(w);
        cam.setToFollow(avatar, false);
        expectCameraNear(cam.getEye(), kVectorF3(0.0f, c.wantY, 20.0f));
    }
}

// The angle, in degrees, between a line of sight and the line from the eye
// to a point.
float degreesOffSight(const kVectorF3& eye, const kVectorF3& lookAt, const kVectorF3& point)
{
    const kVectorF3 sight = (lookAt - eye).normalized();
    const kVectorF3 to = (point - eye).normalized();
    return std::acos(std::fmin(1.0f, sight.dot(to))) * 180.0f / 3.14159265f;
}

// The angle off the sight at which the vehicle camera holds the rider's
// figure: 0.95 of the half picture, of the half field of view's 22.5
// degrees.
float heldEdgeDegrees()
{
    return std::atan(0.95f * std::tan(22.5f * 3.14159265f / 180.0f)) * 180.0f / 3.14159265f;
}

// The rider's figure about a vehicle's origin (his feet): the vehicle
// under them reaches half a unit below, his head 2.5 above.
kVectorF3 figureBottom(const kVectorF3& origin)
{
    return origin - kVectorF3(0.0f, 0.0f, 0.5f);
}

// The vehicle camera's sight, shown from the eye, turned in the X = 0 plane
// (up or down from the rig's aim) just far enough to hold the point `held`
// at the held edge, with `inside` inside it.
void expectTurnedToHold(const kVectorF3& eye, const kVectorF3& shown, const kVectorF3& held,
                        const kVectorF3& inside, const kVectorF3& rigLookAt, bool up)
{
    const float edge = heldEdgeDegrees();
    EXPECT_NEAR(degreesOffSight(eye, shown, held), edge, 0.02f);
    EXPECT_LT(degreesOffSight(eye, shown, inside), edge);
    EXPECT_NEAR(shown.x, 0.0f, 1e-3f);
    if (up)
        EXPECT_GT(shown.z, rigLookAt.z) << "turned up";
    else
        EXPECT_LT(shown.z, rigLookAt.z) << "turned down";
}

// The look-at point a camera proposes this frame.
kVectorF3 shownLookAt(aStrafeCamera& camera)
{
    aCameraParams params;
    camera.updateCameraParams(params);
    return params.lookAt;
}

// Ordinary play that takes the object more than 20 degrees off the sight:
// the strafe camera (a hero's) proposes the eased rig's look-at point
// whatever it does, and so does the vehicle camera while the rider's
// figure stays inside 0.95 of the picture (its lowest point, half a unit
// below the vehicle's origin, within 0.95 of the half picture's height,
// 21.5 of the half field of view's 22.5 degrees), as it does at rest.
TEST_F(StrafeCamera, InOrdinaryPlayTheCamerasProposeTheRigsAim)
{
    struct Case
    {
        const char* what;
        kVectorF3 moved; // where the object goes after the camera took it up
        float stick;     // the vertical camera-control axis, held from the start
        float dt;
        bool vehicleToo; // the vehicle stays inside the picture
    };
    const Case cases[] = {
        {"standing", kVectorF3(0.0f, 0.0f, 5.0f), 0.0f, 0.0f, true},
        {"walking backwards", kVectorF3(0.0f, 1.2f, 5.0f), 0.0f, 1.0f / 60.0f, true},
        {"falling", kVectorF3(0.0f, 0.0f, 4.0f), 0.0f, 1.0f / 60.0f, true},
        {"a touch of pitch stick", kVectorF3(0.0f, 0.0f, 5.0f), 0.1f, 1.0f / 60.0f, true},
        // The rig looks up, its eye pulled in by the floor: the hero is
        // out of the picture, as the player asked.
        {"full pitch stick", kVectorF3(0.0f, 0.0f, 5.0f), 1.0f, 1.0f / 60.0f, false},
    };
    for (const Case& c : cases)
        for (const bool vehicle : {false, true})
        {
            if (vehicle && !c.vehicleToo)
                continue;
            SCOPED_TRACE(std::string(c.what) + (vehicle ? " (vehicle)" : " (hero)"));
            tAvatar a;
            tPad p;
            a.pad = &p;
            a.setPosition(kVectorF3(0.0f, 0.0f, 5.0f));
            p.values["CAMERA_MOVEMENT_VERTICAL_AXIS"] = c.stick;
            std::unique_ptr<aStrafeCamera> cam(vehicle ? new aVehiclelCamera : new aStrafeCamera);
            cam->useWorld(world);
            cam->setToFollow(a, false);
            kVectorF3 eye = cam->getEye(), lookAt = cam->getLookAt();
            a.setPosition(c.moved);
            if (c.dt > 0.0f)
            {
                // The rig eases as it always has: 7 and 12 of the way per second.
                kVectorF3 rigEye, rigLookAt;
                cam->calcNewPositions(rigEye, rigLookAt);
                eye = eye * (1.0f - 7.0f * c.dt) + rigEye * (7.0f * c.dt);
                lookAt = lookAt * (1.0f - 12.0f * c.dt) + rigLookAt * (12.0f * c.dt);
                cam->tick(c.dt);
            }
            const float off = degreesOffSight(eye, lookAt, a.getPosition());
            EXPECT_GT(off, c.dt == 0.0f ? 19.6f : 20.25f);
            if (c.vehicleToo)
            {
                EXPECT_LT(off, 21.4f) << "inside the picture";
            }
            expectCameraNear(cam->getEye(), eye);
            expectCameraNear(cam->getLookAt(), lookAt);
            // The vehicle camera keeps the rig's aim while the rider's whole
            // figure lies inside 0.95 of the half picture. A one-frame jump
            // of a unit back or down takes the figure's lowest point a little
            // past that (0.96 to 0.98 of the half picture, still in the
            // picture): there it shows the sight turned, by well under a
            // degree, just far enough to hold that point at 0.95.
            const float bottom = degreesOffSight(eye, lookAt, figureBottom(a.getPosition()));
            if (!vehicle || bottom <= heldEdgeDegrees())
                expectCameraNear(shownLookAt(*cam), lookAt);
            else
            {
                const kVectorF3 shown = shownLookAt(*cam);
                EXPECT_NEAR(degreesOffSight(eye, shown, figureBottom(a.getPosition())), heldEdgeDegrees(),
                            0.02f);
                EXPECT_LT(degreesOffSight(eye, shown, eye + (lookAt - eye).normalized()), 1.0f);
            }
        }
}

// A wall close behind pulls the eye in under its fixed height and leaves
// the vehicle below the picture (59 degrees down from an eye 9 behind and
// 15 above, the sight falling 14 degrees). The vehicle camera shows the
// sight turned down towards it, in the plane of the two, just far enough
// to hold the rider's figure, its lowest point half a unit below the
// vehicle's origin, 0.95 of the half picture's height below the middle;
// the eased look-at point stays the rig's. The strafe camera shows the
// rig's aim.
TEST_F(StrafeCamera, TheVehicleCameraTurnsItsAimOnlyForAVehicleOutsideThePicture)
{
    kWorld w;
    flattest::tFlatCollision f{w};
    f.box(kVectorF3(0.0f, 11.0f, 5.0f), kVectorF3(50.0f, 1.0f, 50.0f), flattest::mask("Wall"));
    const kVectorF3 rigLookAt(0.0f, -50.0f, 5.0f);
    const float edge = heldEdgeDegrees();
    for (const bool vehicle : {false, true})
    {
        SCOPED_TRACE(vehicle ? "vehicle" : "hero");
        std::unique_ptr<aStrafeCamera> cam(vehicle ? new aVehiclelCamera : new aStrafeCamera);
        cam->useWorld(w);
        cam->setToFollow(avatar, false);
        expectCameraNear(cam->getEye(), kVectorF3(0.0f, 9.0f, 20.0f));
        expectCameraNear(cam->getLookAt(), rigLookAt);
        const kVectorF3 shown = shownLookAt(*cam);
        if (!vehicle)
        {
            expectCameraNear(shown, rigLookAt);
            continue;
        }
        EXPECT_NEAR(degreesOffSight(cam->getEye(), shown, figureBottom(avatar.getPosition())), edge, 0.02f);
        EXPECT_NEAR(shown.x, 0.0f, 1e-3f);
        EXPECT_LT(shown.z, rigLookAt.z) << "turned down, towards the vehicle";
        EXPECT_NEAR((shown - cam->getEye()).length(), (rigLookAt - cam->getEye()).length(), 1e-2f);
        // The next frame eases from the rig's aim, not the turned one.
        cam->tick(0.1f);
        expectCameraNear(cam->getLookAt(), rigLookAt);
        EXPECT_NEAR(degreesOffSight(cam->getEye(), shownLookAt(*cam), figureBottom(avatar.getPosition())),
                    edge, 0.02f);
    }
}

// A vehicle that rises fast above the rig's eye (a jump off a ramp, the
// speeder climbing) before the eye follows: its origin, the rider's feet,
// stays 0.74 of the half picture above the middle, but his head, 2.5 above
// them, would stand at the picture's top edge (1.0). The vehicle camera
// turns the sight up, in the plane of the two, just far enough to hold
// his head 0.95 of the half picture above the middle, his feet lower; the
// strafe camera shows the rig's aim.
TEST_F(StrafeCamera, TheVehicleCameraKeepsTheRidersHeadInThePicture)
{
    const kVectorF3 rigEye(0.0f, 25.0f, 20.0f), rigLookAt(0.0f, -50.0f, 5.0f);
    const kVectorF3 feet(0.0f, 0.0f, 22.5f), head(0.0f, 0.0f, 25.0f);
    const float edge = heldEdgeDegrees();
    for (const bool vehicle : {false, true})
    {
        SCOPED_TRACE(vehicle ? "vehicle" : "hero");
        tAvatar a;
        tPad p;
        a.pad = &p;
        a.setPosition(kVectorF3(0.0f, 0.0f, 5.0f));
        std::unique_ptr<aStrafeCamera> cam(vehicle ? new aVehiclelCamera : new aStrafeCamera);
        cam->useWorld(world);
        cam->setToFollow(a, false);
        a.setPosition(feet);
        expectCameraNear(cam->getEye(), rigEye);
        ASSERT_LT(degreesOffSight(rigEye, rigLookAt, feet), edge) << "the feet inside";
        ASSERT_GT(degreesOffSight(rigEye, rigLookAt, head), 22.4f) << "the head at the top edge";
        const kVectorF3 shown = shownLookAt(*cam);
        expectCameraNear(cam->getLookAt(), rigLookAt);
        if (!vehicle)
        {
            expectCameraNear(shown, rigLookAt);
            continue;
        }
        expectTurnedToHold(rigEye, shown, head, feet, rigLookAt, true);
    }
}

// A vehicle falling fast (the scooter dropped from the speeder's height at
// the swap back): the camera ticks before the vehicle moves in its frame
// and the engine draws with what it wrote a frame later, so the rider is
// drawn two of his moves lower than the camera sees him. Falling half a
// unit a frame, his figure's lowest point is inside the held edge where the
// camera sees it (20.5 degrees off the rig's sight) but a unit lower it
// would be outside (22.1): the vehicle camera turns the sight down just far
// enough to hold that lower point at the edge. A still vehicle (no move
// between ticks) keeps the rig's aim; the strafe camera shows the rig's aim.
TEST_F(StrafeCamera, TheVehicleCameraHoldsAFallingRiderWhereHeIsDrawn)
{
    const kVectorF3 rigEye(0.0f, 25.0f, 20.0f), rigLookAt(0.0f, -50.0f, 5.0f);
    const kVectorF3 seen(0.0f, 0.0f, 5.0f), below(0.0f, 0.0f, 0.5f), fall(0.0f, 0.0f, -0.5f);
    const float edge = heldEdgeDegrees();
    for (const bool vehicle : {false, true})
        for (const bool falling : {false, true})
        {
            SCOPED_TRACE(std::string(vehicle ? "vehicle" : "hero") + (falling ? " falling" : " still"));
            tAvatar a;
            tPad p;
            a.pad = &p;
            a.setPosition(seen);
            std::unique_ptr<aStrafeCamera> cam(vehicle ? new aVehiclelCamera : new aStrafeCamera);
            cam->useWorld(world);
            cam->setToFollow(a, false);
            // Ticks of no time: the rig's eye stays where it was made.
            a.setPosition(falling ? seen - fall : seen);
            cam->tick(0.0f);
            a.setPosition(seen);
            cam->tick(0.0f);
            expectCameraNear(cam->getEye(), rigEye);
            expectCameraNear(cam->getLookAt(), rigLookAt);
            const kVectorF3 lowest = seen - below, drawnLowest = lowest + fall * 2.0f;
            ASSERT_LT(degreesOffSight(rigEye, rigLookAt, lowest), edge) << "seen inside";
            ASSERT_GT(degreesOffSight(rigEye, rigLookAt, drawnLowest), edge) << "drawn outside";
            const kVectorF3 shown = shownLookAt(*cam);
            if (!vehicle || !falling)
            {
                expectCameraNear(shown, rigLookAt);
                continue;
            }
            expectTurnedToHold(rigEye, shown, drawnLowest, lowest, rigLookAt, false);
        }
}

// A move the vehicle did not make in one frame gives no lead: one longer
// than any vehicle travels in a frame (put elsewhere, as by a teleport), or
// one measured across frames a zone or override camera showed (the vehicle
// camera was matched, not ticked, meanwhile). Each would place the drawn
// figure a unit or more below and turn the aim down for a frame; the rig's
// aim is kept. The fall of half a unit a frame beside them still turns it.
TEST_F(StrafeCamera, TheVehicleCameraTakesNoLeadFromAMoveItDidNotSeeInAFrame)
{
    const kVectorF3 rigEye(0.0f, 25.0f, 20.0f), rigLookAt(0.0f, -50.0f, 5.0f);
    const kVectorF3 seen(0.0f, 0.0f, 5.0f), below(0.0f, 0.0f, 0.5f);
    struct tCase
    {
        const char* name;
        float drop; // how far above `seen` the last tick saw the vehicle
        bool matchedBetween;
        bool turns;
    };
    const tCase cases[] = {
        {"teleported 20 units down", 20.0f, false, false},
        {"2 units down, more than a frame's move", 2.0f, false, false},
        {"half a unit down over zone frames", 0.5f, true, false},
        {"falling half a unit a frame", 0.5f, false, true},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        tAvatar a;
        tPad p;
        a.pad = &p;
        a.setPosition(seen);
        aVehiclelCamera cam;
        cam.useWorld(world);
        cam.setToFollow(a, false);
        a.setPosition(seen + kVectorF3(0.0f, 0.0f, c.drop));
        cam.tick(0.0f);
        if (c.matchedBetween)
            cam.tickToMatch(0.0f, rigEye, rigLookAt);
        a.setPosition(seen);
        cam.tick(0.0f);
        expectCameraNear(cam.getEye(), rigEye);
        expectCameraNear(cam.getLookAt(), rigLookAt);
        const kVectorF3 shown = shownLookAt(cam);
        if (!c.turns)
        {
            expectCameraNear(shown, rigLookAt);
            continue;
        }
        const kVectorF3 lowest = seen - below;
        expectTurnedToHold(rigEye, shown, lowest - kVectorF3(0.0f, 0.0f, 1.0f), lowest, rigLookAt, false);
    }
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
