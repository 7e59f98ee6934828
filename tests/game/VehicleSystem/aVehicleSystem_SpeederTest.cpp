// The speeder: its pad controller's commands, speed with drag and the
// reverse limit, the pitch limit, thrusters and bank turning at their rates
// with the retarget threshold, the handbrake's turn amount, its three prop
// models, the aim following it, and a missing prop model or item.
#include <gtest/gtest.h>

#include <cmath>

#include "aVehicleSystem_VehicleSupport.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "support/kTestSupport_FlatCollision.h"
#include "tests/support/aTestSupport_AvatarControl.h"

namespace
{
using Lines = std::vector<std::string>;
constexpr float SPEEDER_DT = 1.0f / 64.0f;
constexpr float SPEEDER_PI = 3.14159265358979f;

TEST(SpeederController, CommandsFromTheStickAndButtons)
{
    struct
    {
        float h, v;
        const char* press;
        Lines lines;
    } cases[] = {
        {0.0f,
         0.0f,
         nullptr,
         {"speed 0", "cmd message_lift(float:0,float:0.015625)", "cmd message_lean(float:0)"}},
        {0.5f,
         -0.25f,
         nullptr,
         {"speed 0.75", "cmd message_lift(float:0.25,float:0.015625)", "cmd message_lean(float:0.5)"}},
        // Small deflections count as none; the ratio stays below 1.
        {0.01f,
         -0.02f,
         nullptr,
         {"speed 0.03", "cmd message_lift(float:0,float:0.015625)", "cmd message_lean(float:0)"}},
        {0.005f,
         0.005f,
         nullptr,
         {"speed 0", "cmd message_lift(float:0,float:0.015625)", "cmd message_lean(float:0)"}},
        {-0.8f,
         0.9f,
         nullptr,
         {"speed 1", "cmd message_lift(float:-0.9,float:0.015625)", "cmd message_lean(float:-0.8)"}},
        {0.0f,
         0.0f,
         "ACCELERATE",
         {"speed 0", "cmd message_lift(float:0,float:0.015625)", "cmd message_lean(float:0)",
          "cmd message_accelerate(float:0.015625)"}},
        {0.0f,
         0.0f,
         "HANDBRAKE_TURN",
         {"speed 0", "cmd message_lift(float:0,float:0.015625)", "cmd message_lean(float:0)",
          "cmd message_brake(float:0.015625)", "cmd message_setTurnAmount(float:1.7)"}},
        {0.0f,
         0.0f,
         "RANGED_ATTACK",
         {"speed 0", "event RANGED_ATTACK", "cmd message_lift(float:0,float:0.015625)",
          "cmd message_lean(float:0)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.press ? c.press : "stick");
        aSpeederController controller;
        aControllerCommandStructure setup;
        kString error;
        ASSERT_TRUE(controller.initialise(setup, error));
        playertest::tPad pad{"pad"};
        controller.assignController(&pad);
        pad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = c.h;
        pad.values["PLAYER_MOVEMENT_VERTICAL_AXIS"] = c.v;
        if (c.press)
        {
            pad.triggered.insert(c.press);
            pad.active.insert(c.press);
        }
        aControllerCommandStructure record;
        controller.tick(SPEEDER_DT, kTransform(), record);
        EXPECT_EQ(avtest::describe(record), c.lines);
        if (c.press && std::string(c.press) == "HANDBRAKE_TURN")
        {
            pad.triggered.clear();
            pad.active.clear();
            pad.released.insert(c.press);
            aControllerCommandStructure released;
            controller.tick(SPEEDER_DT, kTransform(), released);
            const Lines lines = avtest::describe(released);
            EXPECT_EQ(lines.back(), "cmd message_setTurnAmount(float:1)");
        }
    }
}

class Speeder : public vehicletest::VehicleFixture
{
protected:
    void SetUp() override
    {
        VehicleFixture::SetUp();
        makeVehicles({}, true);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            speeder->tick(SPEEDER_DT);
    }
};

TEST_F(Speeder, StartsHeadingDownYWithItsThreeModels)
{
    EXPECT_FLOAT_EQ(speeder->getHeading(), -SPEEDER_PI / 2.0f);
    EXPECT_EQ(speeder->getSpeed(), 0.0f);
    EXPECT_EQ(speeder->getTurnAmount(), 0.02f);
    for (kPropInstance* prop :
         {speeder->getLeftThruster(), speeder->getRightThruster(), speeder->getTurret()})
    {
        ASSERT_NE(prop, nullptr);
        EXPECT_TRUE(prop->getPendingPropertyMask() & kInstance::PROPERTY_VISIBLE);
    }
    EXPECT_EQ(speeder->getBody()->m_slideDampingDirection.z, 0.8f);
    EXPECT_FALSE(speeder->isHeightSynching());
}

TEST_F(Speeder, ASecondOfThrottleGainsTheAccelerationLessTheDrag)
{
    for (int i = 0; i < 64; ++i)
    {
        speeder->message_accelerate(SPEEDER_DT);
        speeder->doMovement(SPEEDER_DT);
    }
    EXPECT_NEAR(speeder->getSpeed(), 10.0f - 2.0f, 1e-4f);
    speeder->message_accelerate(100.0f);
    EXPECT_EQ(speeder->getSpeed(), 50.0f) << "never beyond the maximum";
}

TEST_F(Speeder, BrakingGoesIntoReverseDownToTwentyAndDragBringsItBack)
{
    float lowest = 0.0f;
    for (int i = 0; i < 64 * 5; ++i)
    {
        speeder->message_brake(SPEEDER_DT);
        lowest = std::min(lowest, speeder->getSpeed());
        speeder->doMovement(SPEEDER_DT);
    }
    EXPECT_EQ(lowest, -20.0f);
    EXPECT_NEAR(speeder->getSpeed(), -20.0f + 2.0f * SPEEDER_DT, 1e-4f);
    for (int i = 0; i < 64 * 11; ++i)
        speeder->doMovement(SPEEDER_DT);
    EXPECT_EQ(speeder->getSpeed(), 0.0f) << "drag stops at rest";
}

TEST_F(Speeder, ThePitchStopsAtAnEighthTurn)
{
    for (int i = 0; i < 64; ++i)
        speeder->message_lift(1.0f, SPEEDER_DT);
    EXPECT_FLOAT_EQ(speeder->getPitch(), 0.785398f);
    for (int i = 0; i < 200; ++i)
        speeder->message_lift(-1.0f, SPEEDER_DT);
    EXPECT_FLOAT_EQ(speeder->getPitch(), -0.785398f);
}

TEST_F(Speeder, ThrustersAndBankFollowTheLeanAtTheirRates)
{
    speederPad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = 0.5f;
    ticks(1); // the controller's lean arrives for the next frame
    EXPECT_EQ(speeder->getLeftTiltTarget(), 0.0f);
    int frames = 0;
    while (speeder->getRightTilt() < SPEEDER_PI / 4.0f && frames < 100)
    {
        speeder->tick(SPEEDER_DT);
        ++frames;
    }
    EXPECT_FLOAT_EQ(speeder->getLeftTiltTarget(), -SPEEDER_PI / 4.0f);
    EXPECT_FLOAT_EQ(speeder->getRightTiltTarget(), SPEEDER_PI / 4.0f);
    // pi/4 at 6 a second is 0.131 s: the ninth step of 1/64 passes it.
    EXPECT_EQ(frames, 9);
    EXPECT_FLOAT_EQ(speeder->getLeftTilt(), -9.0f * 6.0f * SPEEDER_DT);
    // A target held beyond the threshold is set again each frame, so the
    // tilt steps back and forth across it, never more than a step away.
    for (int i = 0; i < 20; ++i)
    {
        ticks(1);
        EXPECT_LE(std::fabs(speeder->getRightTilt() - SPEEDER_PI / 4.0f), 6.0f * SPEEDER_DT);
        EXPECT_FLOAT_EQ(speeder->getRightTilt(), -speeder->getLeftTilt());
    }
    // The bank reached 0.5 after 0.125 s (8 steps of 4/64) and stays.
    EXPECT_FLOAT_EQ(speeder->getRoll(), 0.5f);
}

TEST_F(Speeder, SmallLeanChangesDoNotRetargetALevelThruster)
{
    struct
    {
        float lean;
        float leftTarget;
    } steps[] = {
        {0.05f, 0.0f}, {0.09f, 0.0f}, {0.1f, -0.1f * SPEEDER_PI / 2.0f}, {0.15f, -0.15f * SPEEDER_PI / 2.0f}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.lean);
        speederPad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = s.lean;
        ticks(2);
        EXPECT_FLOAT_EQ(speeder->getLeftTiltTarget(), s.leftTarget);
    }
}

TEST_F(Speeder, TheHandbrakeTurnsFasterAndTheLeanTurnsTheHeading)
{
    speederPad.triggered.insert("HANDBRAKE_TURN");
    speederPad.active.insert("HANDBRAKE_TURN");
    ticks(1);
    speederPad.triggered.clear();
    EXPECT_FLOAT_EQ(speeder->getTurnAmount(), 1.7f * 0.02f);
    speederPad.active.clear();
    speederPad.released.insert("HANDBRAKE_TURN");
    ticks(1);
    speederPad.released.clear();
    EXPECT_FLOAT_EQ(speeder->getTurnAmount(), 0.02f);
    const float heading = speeder->getHeading();
    speeder->message_lean(0.5f);
    EXPECT_FLOAT_EQ(speeder->getHeading(), heading - 0.5f * 0.02f);
}

TEST_F(Speeder, TheAimFollowsTheSpeeder)
{
    speeder->setPosition(kVectorF3(120.0f, 30.0f, 4.0f));
    tickFrame(SPEEDER_DT);
    // The eye sits the pull-back distance (5) behind the speeder.
    const kTransform& eye = speeder->getAutoAim().getEyeTransform();
    const kVectorF3 expected = speeder->getPosition() - speeder->getForward() * 5.0f;
    EXPECT_NEAR(eye.x, expected.x, 1e-3f);
    EXPECT_NEAR(eye.y, expected.y, 1e-3f);
    EXPECT_GT(eye.x, 100.0f) << "not the spawn place";
}

TEST_F(Speeder, ItsRangedAttackFiresTheFirstProjectileFromTheTurret)
{
    ASSERT_TRUE(speeder->processMessage(kToken("RANGED_ATTACK"), kMessageVariantArray()));
    EXPECT_EQ(countOf("Bolt"), 1);
    EXPECT_EQ(countOf("Bolt2"), 0) << "only the first name";
}

class SpeederErrors : public vehicletest::VehicleFixture
{
protected:
    void SetUp() override
    {
        withTurret = false;
        VehicleFixture::SetUp();
    }
};

TEST_F(SpeederErrors, AMissingModelOrItemFailsNamingFileAndRecord)
{
    EXPECT_EQ(creationErrorOf("Speeder", vehicletest::speederDDF()),
              "file Speeder, record Speeder: Prop element creation failed while trying to create from file "
              "GAMEDATA\\GAMEOBJECT\\AVATAR\\PLAYER\\SPEEDER\\TURRET.XML.");
    fresh();
    EXPECT_EQ(creationErrorOf("Speeder", vehicletest::speederDDF({{"turnAmount", ""}})),
              "file Speeder, record Speeder: Could not get item: turnAmount");
    fresh();
    EXPECT_EQ(creationErrorOf("Speeder", vehicletest::speederDDF({{"drag", "int drag = 2;"}})),
              "file Speeder, record Speeder: Could not get item: drag");
}
// A speeder over ground and before a wall as a level builds them: the ground
// a floor (which the ground probe finds, not the sweeps), the wall a wall.
// Its height synch is off, so no ground snap holds it above the floor.
class SpeederOverTheGround : public vehicletest::VehicleFixture
{
protected:
    void SetUp() override
    {
        VehicleFixture::SetUp();
        kDynamicsSystem& dynamics = heroLevel.dynamics;
        dynamics.initialise(*world);
        dynamics.setWallMask(flattest::mask("Wall"));
        dynamics.setFloorMask(flattest::mask("Floor"));
        place(kVectorF3(0.0f, 0.0f, -1.0f), kVectorF3(100.0f, 100.0f, 1.0f), "Floor");
        place(kVectorF3(-6.0f, 0.0f, 5.0f), kVectorF3(1.0f, 100.0f, 10.0f), "Wall"); // its face: x = -5
        // As the ride gallery's speeder: it pitches in three dimensions.
        makeVehicles({}, true, {{"movesIn3D", "bool movesIn3D = true;"}});
        speeder->setPosition(kVectorF3(3.0f, 0.0f, 3.0f));
        tickFrame(SPEEDER_DT);
    }
    void place(const kVectorF3& centre, const kVectorF3& half, const char* mask)
    {
        kCollisionElement* element = bodyCollision->loadCollisionBox(half, flattest::mask(mask), 0);
        ASSERT_NE(element, nullptr);
        kInstance* instance = element->createInstance(kTransform(centre, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
        instance->submitActivationTransaction();
        for (int i = 0; i < 4; ++i)
            world->flushSceneDatabase();
    }
    // How far the body's sphere sinks into the floor's top (z = 0).
    float sunk() const
    {
        const kDynamicsBody& body = *speeder->getBody();
        const float centre = body.getPosition().z - body.m_gravityDirection.z * body.m_sphereOffset;
        return body.m_sphereRadius - centre;
    }
};

TEST_F(SpeederOverTheGround, NoseDownItStopsAtTheFloorInTheOpenAndAgainstAWall)
{
    ASSERT_NE(speeder->getBody(), nullptr);
    ASSERT_FALSE(speeder->isHeightSynching());
    const kDynamicsBody& body = *speeder->getBody();
    EXPECT_NEAR(sunk(), -2.0f, 0.3f) << "3 above the floor";
    // The nose down as far as it goes, at rest.
    for (int i = 0; i < 64; ++i)
    {
        speeder->message_lift(1.0f, SPEEDER_DT);
        tickFrame(SPEEDER_DT);
    }
    EXPECT_FLOAT_EQ(speeder->getPitch(), aSpeeder::PITCH_LIMIT);
    // Full throttle: it dives west, meets the floor well short of the wall,
    // and stops there.
    float deepest = -1.0f;
    int frame = 0;
    for (; frame < 240 && sunk() < -0.05f; ++frame)
    {
        speeder->message_accelerate(SPEEDER_DT);
        tickFrame(SPEEDER_DT);
        deepest = std::max(deepest, sunk());
    }
    ASSERT_LT(frame, 240) << "it reached the floor";
    EXPECT_GT(body.getPosition().x, -2.0f) << "in the open";
    // Pressed on with the throttle open it goes along the floor to the wall,
    // then slides down the wall's face into the corner: the floor stops it
    // there too.
    for (int i = 0; i < 240; ++i)
    {
        speeder->message_accelerate(SPEEDER_DT);
        tickFrame(SPEEDER_DT);
        deepest = std::max(deepest, sunk());
    }
    EXPECT_LT(deepest, 0.02f) << "the sphere never sinks into the floor beyond the sweep's skin";
    EXPECT_GT(sunk(), -0.05f) << "it rests on the floor";
    EXPECT_NEAR(body.getPosition().x - body.m_gravityDirection.x * body.m_sphereOffset, -5.0f + body.m_sphereRadius,
                0.05f)
        << "in the corner, against the wall";
}

} // namespace
