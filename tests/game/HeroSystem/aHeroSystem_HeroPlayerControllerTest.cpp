// The hero's pad controller: camera-relative movement with its dead zone,
// strafe blending, the nearest actionable object taking an up-attack press,
// the charged up attack and smash-down cycle on one-second deadlines (the
// clock is moved by hand), and the area attack's cool-down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "game/HeroSystem/aHeroSystem_HeroPlayerController.h"
#include "game/HeroSystem/aHeroSystem_LedgeItems.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerTestSupport.h"
#include "platform/Time/plTime_Sim.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
using playertest::tPad;

// Hands the same camera to every player number. It is null until a test sets it, which is the case
// of a level without a camera.
class tCameraLevel : public objtest::kTestLevel
{
public:
    kCamera* getCamera(std::int32_t) const override { return camera; }
    kCamera* camera = nullptr;
};

// Runs the controller without a hero object: each test sets the pad, calls frame() and reads the
// commands in record. Two times are kept apart. Holding a button and the area attack's cool-down
// count the seconds given to frame(), while the one-second deadlines follow the clock, which only
// advance() moves.
class HeroController : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // From here the clock stands still until advance() is called, so the deadlines do not
        // depend on how fast the test runs.
        pl::setManualTimeBase(1000000);
        kTimer::initialise();
        // Objects 11 and 12 lie 5 and 2 units from the origin, where the hero stands, so 12 is the
        // nearer one in the actionable test.
        addRecord("Thing", "far", 11, kVectorF3(5.0f, 0.0f, 0.0f));
        addRecord("Thing", "near", 12, kVectorF3(2.0f, 0.0f, 0.0f));
        addRecord("Thing", "hero", 13);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);

        fillControllerItems(items);
        kGameObjectRecord object(items, kTransform(), kToken("hero"), 13);
        kString message;
        aControllerCommandStructure setup;
        ASSERT_TRUE(controller.initialise(object, body, manager, setup, message)) << message.c_str();
        controller.onPostCreate(manager, cameraLevel, collision, 0.5f);
        controller.assignController(&pad);

        // The camera looks along +y with +x to its right, so stick up means world +y and stick
        // right means world +x in the expected values.
        kCameraParams params;
        params.m_position = kVectorF3(0.0f, -10.0f, 3.0f);
        params.m_direction = kVectorF3(0.0f, 1.0f, 0.0f);
        params.m_right = kVectorF3(1.0f, 0.0f, 0.0f);
        params.m_up = kVectorF3(0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(camera.initialise(kToken("view"), params));
    }
    void TearDown() override
    {
        controller.processResetMessage(false, *std::make_unique<aControllerCommandStructure>());
        // The time base outlives the fixture, so the steady clock is put back for the tests that
        // follow.
        pl::useSteadyTimeBase();
        ObjectFixture::TearDown();
    }
    // One frame; the pad's presses and releases last this frame only.
    aControllerCommandStructure& frame(float seconds = 1.0f / 60.0f)
    {
        // A new structure each frame keeps the commands of earlier frames out of the checks. The
        // reference returned, and any taken into record, ends with the next call.
        record = std::make_unique<aControllerCommandStructure>();
        controller.tick(seconds, kTransform(), *record);
        // Only the edges are cleared. A pressed button stays in pad.active, and so counts as held,
        // until release() removes it.
        pad.triggered.clear();
        pad.released.clear();
        return *record;
    }
    void advance(double seconds)
    {
        // Moves the clock alone; no frame runs and no held time builds up.
        pl::advanceTimeBase(static_cast<std::uint64_t>(seconds * kTimer::getTimeBaseFrequency()));
    }
    bool raised(const kToken& event) const { return record->events.exists(event); }
    std::vector<std::string> events() const
    {
        std::vector<std::string> out;
        for (const kToken& e : record->events)
            out.push_back(e.str());
        return out;
    }
    void press(const char* action)
    {
        // A press is both an edge for this frame and the start of a hold, as on a real pad.
        pad.triggered.insert(action);
        pad.active.insert(action);
    }
    void release(const char* action)
    {
        pad.active.erase(action);
        pad.released.insert(action);
    }
    // A tap of the up-attack button; whether its press started a charge.
    bool tapStartsCharge()
    {
        press("UP_ATTACK");
        frame();
        // Read before the release, because the next frame() replaces the record.
        const bool charging = raised(aHeroPlayerController::EVENT_CHARGING);
        release("UP_ATTACK");
        frame();
        return charging;
    }

    kItemArchetypeRecord items;
    kDynamicsBody body;
    kCollisionComponent collision;
    tCameraLevel cameraLevel;
    kCamera camera;
    tPad pad{"pad"};
    aHeroPlayerController controller;
    // The commands of the last frame; null until the first frame(), so raised() and events() need
    // one before them.
    std::unique_ptr<aControllerCommandStructure> record;
};

using Events = std::vector<std::string>;

void expectControllerVector(const kVectorF3& got, float x, float y, float z)
{
    EXPECT_NEAR(got.x, x, 1e-5f);
    EXPECT_NEAR(got.y, y, 1e-5f);
    EXPECT_NEAR(got.z, z, 1e-5f);
}

TEST_F(HeroController, StickBecomesACameraRelativeDirectionAndSpeed)
{
    const float d = std::sqrt(0.5f);
    // The speed is the length of the stick vector, at most 1: (0.3, 0.4) gives 0.5 and (1, 1)
    // gives 1 instead of 1.41. The first case has a length of about 0.009 and counts as no input.
    const struct
    {
        float h, v;
        bool withCamera;
        kVectorF3 direction;
        float speed;
        bool turns;
    } cases[] = {
        {0.005f, -0.007f, true, {0.0f, 0.0f, 0.0f}, 0.0f, false}, // dead zone
        {0.0f, 0.5f, true, {0.0f, 1.0f, 0.0f}, 0.5f, true},
        {1.0f, 1.0f, true, {d, d, 0.0f}, 1.0f, true}, // diagonal: clamped to 1
        {-0.3f, 0.0f, true, {-1.0f, 0.0f, 0.0f}, 0.3f, true},
        // No camera: no direction, but the speed follows the stick.
        {0.3f, 0.4f, false, {0.0f, 0.0f, 0.0f}, 0.5f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.h);
        cameraLevel.camera = c.withCamera ? &camera : nullptr;
        pad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = c.h;
        pad.values["PLAYER_MOVEMENT_VERTICAL_AXIS"] = c.v;
        frame();
        expectControllerVector(record->controllerDirection, c.direction.x, c.direction.y, c.direction.z);
        // The speed is requested in the dead zone too, with the value 0.
        EXPECT_TRUE(record->moveSpeedRatioRequested);
        EXPECT_NEAR(record->moveSpeedRatio, c.speed, 1e-5f);
        EXPECT_EQ(record->turnRequested, c.turns);
        if (c.turns)
        {
            expectControllerVector(record->faceDirection, c.direction.x, c.direction.y, c.direction.z);
            EXPECT_FALSE(record->instantTurn);
        }
    }
    // The direction pad adds to the stick.
    cameraLevel.camera = &camera;
    // Empties the stick axes left by the last case, so only the direction pad counts: right 1.0
    // less left 0.5 gives a speed of 0.5 towards +x.
    pad.values.clear();
    pad.values["PLAYER_MOVEMENT_DPAD_RIGHT"] = 1.0f;
    pad.values["PLAYER_MOVEMENT_DPAD_LEFT"] = 0.5f;
    frame();
    expectControllerVector(record->controllerDirection, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(record->moveSpeedRatio, 0.5f, 1e-5f);
}

TEST_F(HeroController, ACameraLookingStraightDownUsesItsUpAxis)
{
    cameraLevel.camera = &camera;
    // A view straight down has no part along the ground to serve as forward. Right (1, 0, 0)
    // crossed with (0, 0, -1) gives (0, 1, 0), so stick up still moves along +y.
    camera.getBaseParams().m_direction = kVectorF3(0.0f, 0.0f, -1.0f);
    kCameraParams params = camera.getBaseParams();
    // The camera is initialised again from a copy, so that it takes up the changed direction.
    ASSERT_TRUE(camera.initialise(kToken("view"), params));
    pad.values["PLAYER_MOVEMENT_VERTICAL_AXIS"] = 1.0f;
    frame();
    expectControllerVector(record->controllerDirection, 0.0f, 1.0f, 0.0f); // right x forward
}

TEST_F(HeroController, StrafingBlendsSideAndFrontBackAnimations)
{
    cameraLevel.camera = &camera;
    controller.useStrafeMovement(true);
    pad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = 1.0f;
    pad.values["PLAYER_MOVEMENT_VERTICAL_AXIS"] = 1.0f;
    frame();
    // The hero faces -y; the stick points to +x+y in the world, which is to
    // its left and behind it.
    ASSERT_EQ(record->genericCommands.getCount(), 1);
    const auto& command = record->genericCommands[0];
    EXPECT_EQ(command.name, aHeroPlayerController::COMMAND_PLAY_BLENDED_ANIMATIONS);
    ASSERT_EQ(command.arguments.getCount(), 4);
    EXPECT_EQ(command.arguments[0].get<kToken>(), kToken("left"));
    EXPECT_EQ(command.arguments[1].get<kToken>(), kToken("backwards"));
    // The blend weight is the sideways share of the stick: 1 / (1 + 1) = 0.5 here and 1 / (1 + 3)
    // = 0.25 in the second frame.
    EXPECT_NEAR(command.arguments[2].get<float>(), 0.5f, 1e-5f);
    EXPECT_NEAR(command.arguments[3].get<float>(), std::sqrt(2.0f), 1e-5f); // not clamped
    // The movement speed is still held to 1, unlike the animation's value above.
    EXPECT_NEAR(record->moveSpeedRatio, 1.0f, 1e-5f);
    EXPECT_FALSE(record->turnRequested); // no ranged target

    pad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = -1.0f;
    pad.values["PLAYER_MOVEMENT_VERTICAL_AXIS"] = -3.0f;
    frame();
    // Fetched anew because frame() replaced the record that command referred to.
    const auto& second = record->genericCommands[0];
    EXPECT_EQ(second.arguments[0].get<kToken>(), kToken("right"));
    EXPECT_EQ(second.arguments[1].get<kToken>(), kToken("forwards"));
    EXPECT_NEAR(second.arguments[2].get<float>(), 0.25f, 1e-5f);
}

TEST_F(HeroController, UpAttackNextToAnActionableActsInstead)
{
    controller.addActionableObject(11);
    controller.addActionableObject(12);
    controller.addActionableObject(12);
    controller.addActionableObject(99); // unknown
    // The second 12 and the unknown 99 are not added, which leaves 11 and 12.
    EXPECT_EQ(controller.getActionableObjects().getCount(), 2);
    press("UP_ATTACK");
    frame();
    ASSERT_EQ(record->genericCommands.getCount(), 1);
    EXPECT_EQ(record->genericCommands[0].name, aHeroPlayerController::COMMAND_ON_ACTION);
    EXPECT_EQ(record->genericCommands[0].arguments[0].get<std::int32_t>(), 12); // the nearer one
    EXPECT_EQ(events(), Events{});
    // Held long enough to charge: still no attack, nor on release.
    for (int i = 0; i < 60; ++i)
    {
        // Sixty frames of 0.05 make 3 seconds of holding, well past the 0.6 that charges an attack
        // in the next test.
        frame(0.05f);
        EXPECT_EQ(events(), Events{});
    }
    release("UP_ATTACK");
    frame();
    EXPECT_EQ(events(), Events{});
    // Once gone from the list, the button attacks again.
    controller.removeActionableObject(11);
    controller.removeActionableObject(12);
    // The earlier release ended the hold that was spent on the action, so this press counts as a
    // new one.
    press("UP_ATTACK");
    frame();
    EXPECT_EQ(events(), Events{"CHARGING"});
}

TEST_F(HeroController, ChargedUpAttackAndTheSmashDownWindow)
{
    press("UP_ATTACK");
    // The three frames add up to 0.2, 0.4 and 0.6 seconds of holding. Each event is raised once,
    // on the frame that reaches its stage, so the middle frame raises none.
    frame(0.2f);
    EXPECT_EQ(events(), Events{"CHARGING"});
    frame(0.2f);
    EXPECT_EQ(events(), Events{});
    frame(0.2f); // 0.6 s held: charged
    EXPECT_EQ(events(), Events{"CHARGED"});
    release("UP_ATTACK");
    frame();
    EXPECT_EQ(events(), Events{"UP_ATTACK"});
    EXPECT_EQ(controller.getChargeState(), aHeroPlayerController::CHARGE_UP_ATTACK_DONE);

    // The slam within the second: charging, then the second up attack.
    advance(0.5);
    // Half a second after the up attack the slam is still accepted. It takes two frames: the first
    // charges and marks the slam as pending, the second attacks without waiting for a release.
    press("UP_ATTACK_DOWN_SLAM");
    frame();
    EXPECT_EQ(events(), Events{"CHARGING"});
    EXPECT_EQ(controller.getUpAttackMode(), aHeroPlayerController::UP_ATTACK_SMASH_DOWN_PENDING);
    frame();
    EXPECT_EQ(events(), Events{"UP_ATTACK"});
    EXPECT_EQ(controller.getChargeState(), aHeroPlayerController::CHARGE_SMASH_DOWN_DONE);
    // A new charge waits a second after the slam.
    EXPECT_FALSE(tapStartsCharge());
    advance(1.0);
    // The clock has moved by exactly one second, so the deadline counts as passed at one second,
    // not only after it.
    EXPECT_TRUE(tapStartsCharge());
}

TEST_F(HeroController, ReleaseBeforeTheThresholdAndALateSlam)
{
    press("UP_ATTACK");
    frame(0.2f);
    release("UP_ATTACK");
    // Even with this frame the hold comes to 0.4 seconds, short of the threshold. The release
    // attacks all the same, only without CHARGED before it.
    frame(0.2f);
    EXPECT_EQ(events(), Events{"UP_ATTACK"}); // never charged
    // Blocked for a second after the release.
    EXPECT_FALSE(tapStartsCharge());
    // A slam a second or more after the up attack is ignored.
    advance(1.0);
    // Exactly one second after the attack is already too late for a slam, the same moment at which
    // a new charge is allowed.
    press("UP_ATTACK_DOWN_SLAM");
    frame();
    EXPECT_EQ(events(), Events{});
    EXPECT_EQ(controller.getUpAttackMode(), aHeroPlayerController::UP_ATTACK_NORMAL);
    // The ignored slam starts no wait of its own, so a charge can begin at once.
    EXPECT_TRUE(tapStartsCharge());
}

TEST_F(HeroController, AreaAttackWaitsForItsCoolDown)
{
    press("AREA_ATTACK");
    frame();
    EXPECT_EQ(events(), Events{"AREA_ATTACK"});
    controller.areaAttackPerformed();
    press("AREA_ATTACK");
    frame(1.0f);
    EXPECT_EQ(events(), Events{});
    // The button is still held here, as nothing released it, yet holding alone does not attack
    // when the cool-down runs out.
    frame(1.0f); // the press is not remembered
    EXPECT_EQ(events(), Events{});
    frame(0.1f);
    // By now 1.0 + 1.0 + 0.1 seconds of frames have passed since the attack was performed, so a
    // new press is accepted.
    press("AREA_ATTACK");
    frame();
    EXPECT_EQ(events(), Events{"AREA_ATTACK"});
}

TEST_F(HeroController, ButtonsInOrderAndLosingThePad)
{
    press("JUMP");
    press("FRONT_ATTACK");
    press("TOGGLE_STRAFING");
    // Only held, with no press edge: shooting starts and stops with the held state, while the
    // other three act on the press.
    pad.active.insert("RANGED_ATTACK");
    frame();
    EXPECT_EQ(events(), (Events{"JUMP", "FRONT_ATTACK", "START_STRAFING", "START_SHOOTING"}));
    // Reading the change uses it up, so the second call returns false although the camera is still
    // active.
    EXPECT_TRUE(controller.strafeCameraActivationChangeEvent());
    EXPECT_FALSE(controller.strafeCameraActivationChangeEvent());
    EXPECT_TRUE(controller.isStrafeCameraActive());
    pad.active.erase("RANGED_ATTACK");
    // Letting go of the strafe button turns its camera off but raises no event; the only event of
    // this frame comes from the ranged attack.
    release("TOGGLE_STRAFING");
    frame();
    EXPECT_EQ(events(), Events{"STOP_SHOOTING"});
    EXPECT_FALSE(controller.isStrafeCameraActive());
    controller.relinquishController();
    frame();
    // Losing the pad raises STOP_SHOOTING again although shooting has already stopped, so whoever
    // handles the event must accept it twice.
    EXPECT_EQ(events(), Events{"STOP_SHOOTING"});
    EXPECT_EQ(record->variableChanges.getCount(), 1);
}

TEST_F(HeroController, AMissingItemIsNamed)
{
    // A second controller, because the fixture's own was already initialised with the full set of
    // items.
    aHeroPlayerController other;
    items.items.remove(kToken("strafeRightAnimName"));
    kGameObjectRecord object(items, kTransform(), kToken("hero"), 13);
    kString message;
    aControllerCommandStructure setup;
    // A missing item makes initialise() return false and puts the item's name in the message,
    // which is how SetUp() can report it.
    EXPECT_FALSE(other.initialise(object, body, manager, setup, message));
    EXPECT_STREQ(message.c_str(), "Could not get item: strafeRightAnimName");
}
} // namespace
