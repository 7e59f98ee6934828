// The control manager between two recording controllers and a real state
// engine, movement component and game object: which controller drives, how
// resets are gathered, and what a record does with and without control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aAvatarSystem_StateSupport.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/AvatarSystem/aAvatarSystem_ControlManager.h"
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"
#include "support/aTestSupport_AvatarControl.h"
#include "support/kTestSupport_Maths.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
using tLines = std::vector<std::string>;
// Sine and cosine of 45 degrees, the z and w parts of a quarter turn about z. The identity faces
// -y, so (0, 0, H, H) faces +x.
constexpr float H = 0.70710678f;

// Each test starts with both controllers attached and the scripted one idle, so the normal
// controller drives until a test changes that.
class ControlManagerTest : public avtest::StateEngineFixture
{
protected:
    void SetUp() override
    {
        // Has to run first: engine, which is handed to the manager below, comes from the base
        // fixture.
        StateEngineFixture::SetUp();
        // What initialise stores, without a visuals component, level or
        // object manager, which the manager does not use.
        manager.owner = &owner;
        manager.stateEngine = engine;
        manager.messageHandler = &handler;
        manager.movement = &movement;
        manager.reset(false);
        aControllerCommandStructure empty;
        manager.setScriptedController(&scripted, empty);
        manager.setController(&normal, empty);
        scripted.active = false;
        // Drops anything logged while attaching the controllers, so a test can compare the whole
        // log with its own calls.
        log.clear();
    }

    void tick() { manager.tick(1.0f / 60.0f); }

    // Declared ahead of the controllers, which take it by reference. Both write to this one list,
    // so the order between them can be checked.
    std::vector<std::string> log;
    avtest::tRecordingController scripted{"scripted", log};
    avtest::tRecordingController normal{"normal", log};
    kCallLog calls;
    kRecordingMessageHandler handler{calls};
    aMovementComponent movement;
    kGameObject owner;
    aControlManager manager;
};

TEST_F(ControlManagerTest, AResetLeavesControlAllowedAndTheAvatarFacingItsAxis)
{
    EXPECT_TRUE(manager.controlAllowed);
    EXPECT_EQ(manager.moveSpeedRatio, 0.0f);
    EXPECT_EQ(avtest::vector(manager.storedControllerDirection), "0,-1,0");
    expectQuat(manager.storedControllerRotation, 0, 0, 0, 1);
    EXPECT_EQ(manager.getActiveController(), &normal);

    // The mode is switched on to tell the two kinds of reset apart: the soft one keeps it, the
    // full one clears it.
    manager.setScriptedSequenceMode(true);
    manager.reset(true);
    EXPECT_TRUE(manager.scriptedSequenceMode);
    manager.reset(false);
    EXPECT_FALSE(manager.scriptedSequenceMode);
    // Both resets, always soft, scripted first.
    EXPECT_EQ(log, (tLines{"scripted reset 1", "normal reset 1", "scripted reset 1", "normal reset 1"}));
}

// Handing control back to the normal controller resets both controllers before the normal one
// ticks. The scripted controller taking over resets neither, which is why the log opens with its
// tick.
TEST_F(ControlManagerTest, SwitchingBackGathersBothResetsInOneRecordAppliedTwice)
{
    scripted.onReset = [](aControllerCommandStructure& r)
    {
        r.addEvent(kToken("S"));
        r.addCommand(kToken("message_s"), kMessageVariantArray());
    };
    normal.onReset = [](aControllerCommandStructure& r)
    {
        r.addEvent(kToken("N"));
        r.addCommand(kToken("message_n"), kMessageVariantArray());
    };
    scripted.active = true;
    tick();
    EXPECT_EQ(manager.getActiveController(), &scripted);
    scripted.active = false;
    tick();
    EXPECT_EQ(manager.getActiveController(), &normal);
    EXPECT_EQ(log, (tLines{"scripted tick", "scripted reset 1", "normal reset 1", "normal tick"}));
    // The scripted reset fills the record, which is applied once (S). The normal reset then adds
    // to the same record, which is applied again (S and N). That gives two S events, one N, and
    // the messages s, s, n.
    EXPECT_EQ(events("S"), 2);
    EXPECT_EQ(events("N"), 1);
    EXPECT_EQ(avtest::handled(calls), (tLines{"message_s()", "message_s()", "message_n()"}));

    tick();
    EXPECT_EQ(log.back(), "normal tick");
    EXPECT_EQ(events("S"), 2) << "no reset while the normal controller stays active";
}

// The scripted controller stays inactive throughout, so only the sequence mode can make it drive.
TEST_F(ControlManagerTest, InASequenceTheScriptedControllerDrivesEvenWithoutAnAction)
{
    manager.setScriptedSequenceMode(true);
    tick();
    tick();
    EXPECT_EQ(log, (tLines{"scripted tick", "scripted tick"}));
    // Leaving the mode counts as a switch back: both resets come before the normal controller's
    // next tick.
    manager.setScriptedSequenceMode(false);
    tick();
    EXPECT_EQ(
        log, (tLines{"scripted tick", "scripted tick", "scripted reset 1", "normal reset 1", "normal tick"}));
}

TEST_F(ControlManagerTest, SmallSpeedRatiosAndSmallChangesAreIgnored)
{
    const struct
    {
        // When false, the controller leaves the ratio out of its record, and the manager treats
        // that as a request for 0.
        bool requested;
        float ratio;
        float stored;
        // A running total over the test, not a count for one frame. The rows depend on their
        // order, because each ratio is compared with the one stored by the rows before it.
        int changes;
        bool moving;
    } frames[] = {
        {true, 0.005f, 0.0f, 0, false}, // below 0.01: 0, which is no change
        {true, 0.5f, 0.5f, 1, true},
        {true, 0.505f, 0.5f, 1, true}, // a change of 0.005 is ignored entirely
        {true, 0.52f, 0.52f, 2, true},
        {true, -0.4f, 0.0f, 3, false}, // below 0.01
        {true, 0.3f, 0.3f, 4, true},
        {false, 0.9f, 0.0f, 5, false}, // not requested: 0
    };
    int n = 0;
    for (const auto& f : frames)
    {
        SCOPED_TRACE(testing::Message() << "frame " << n++);
        // Replaced on every pass because it captures the loop's f by reference.
        normal.onTick = [&](aControllerCommandStructure& r)
        {
            if (f.requested)
                r.setMoveSpeedRatio(f.ratio);
        };
        tick();
        EXPECT_EQ(manager.moveSpeedRatio, f.stored);
        EXPECT_EQ(events("CHANGE_MOVESPEEDRATIO"), f.changes);
        // The first frame sends no change, so the state engine's variables are checked only from
        // the second frame on.
        if (f.changes > 0)
        {
            EXPECT_EQ(variable<float>("moveSpeedRatio"), f.stored);
            EXPECT_EQ(variable<bool>("moving"), f.moving);
        }
    }
}

// Losing control blocks turning, movement and commands, while the record's teleport, events and
// variable changes still go through.
TEST_F(ControlManagerTest, WithoutControlOnlyTeleportEventsAndVariablesReachTheAvatar)
{
    // Gives the avatar a speed first, so that losing control has something to drop to 0.
    normal.onTick = [](aControllerCommandStructure& r) { r.setMoveSpeedRatio(0.5f); };
    tick();
    ASSERT_EQ(events("CHANGE_MOVESPEEDRATIO"), 1);

    manager.allowControl(false);
    // Captured by reference below, so changing it later alters what the same controller callback
    // asks for.
    bool teleport = true;
    normal.onTick = [&](aControllerCommandStructure& r)
    {
        // The length of 2 does not matter: the direction is stored normalised, as (1, 0, 0).
        r.turnToFace(kVectorF3(2.0f, 0.0f, 0.0f), true);
        r.setMoveSpeedRatio(0.8f);
        if (teleport)
            r.teleport(kVectorF3(5.0f, 6.0f, 7.0f));
        r.addEvent(kToken("JUMP"));
        r.addVariableChange(kToken("count"), std::int32_t{3});
        r.addCommand(kToken("message_x"), messageArgs(1));
        r.controllerDirection = kVectorF3(0.0f, 1.0f, 0.0f);
    };
    tick();
    // Not turned: held on the present heading (-y, the identity).
    expectQuat(movement.getFaceRotation(), 0, 0, 0, 1);
    EXPECT_TRUE(movement.isSnappingToFaceRotation());
    // The direction is stored all the same.
    EXPECT_EQ(avtest::vector(manager.storedControllerDirection), "1,0,0");
    // The rotation for the requested +x, a quarter turn from -y, although the movement component
    // was told to hold the identity.
    expectQuat(manager.storedControllerRotation, 0, 0, H, H);
    EXPECT_EQ(avtest::vector(manager.storedMoveDirection), "0,1,0");
    // The ratio drops to 0 once.
    EXPECT_EQ(manager.moveSpeedRatio, 0.0f);
    // One event for reaching 0.5 and one for falling to 0. The requested 0.8 sends none.
    EXPECT_EQ(events("CHANGE_MOVESPEEDRATIO"), 2);
    EXPECT_FALSE(variable<bool>("moving"));
    EXPECT_EQ(avtest::vector(owner.getPosition()), "5,6,7");
    EXPECT_TRUE(manager.teleportedThisFrame);
    EXPECT_EQ(events("JUMP"), 1);
    EXPECT_EQ(variable<std::int32_t>("count"), 3);
    EXPECT_TRUE(avtest::handled(calls).empty());

    teleport = false;
    tick();
    EXPECT_EQ(events("CHANGE_MOVESPEEDRATIO"), 2) << "the state engine heard the drop once";
    EXPECT_FALSE(manager.teleportedThisFrame) << "cleared at the start of each frame";

    manager.allowControl(true);
    tick();
    // The same request that was held back before now turns the avatar to +x.
    expectQuat(movement.getFaceRotation(), 0, 0, H, H);
    EXPECT_EQ(manager.moveSpeedRatio, 0.8f);
    // The controller issued this command in all three frames, yet it is handled once: commands
    // refused without control are dropped, not kept for later.
    EXPECT_EQ(avtest::handled(calls), (tLines{"message_x(int:1)"}));
}

TEST_F(ControlManagerTest, ARefusedTurnHoldsThePresentHeading)
{
    // A quarter turn about z: the avatar faces +x.
    owner.setRotation(kQuatF4(0.0f, 0.0f, H, H));
    // Here the movement component refuses the turn, while the manager still allows control.
    movement.allowTurning(false);
    normal.onTick = [](aControllerCommandStructure& r) { r.turnToFace(kVectorF3(0.0f, 1.0f, 0.0f), false); };
    tick();
    expectQuat(movement.getFaceRotation(), 0, 0, H, H);
    // The half turn onto +y.
    expectQuat(manager.storedControllerRotation, 0, 0, 1, 0);

    // An instant turn happens even while turning is off.
    normal.onTick = [](aControllerCommandStructure& r) { r.turnToFace(kVectorF3(0.0f, 1.0f, 0.0f), true); };
    // The face rotation is now the half turn from -y to +y: the z part is sin 90 = 1 and the w
    // part is cos 90 = 0.
    tick();
    expectQuat(movement.getFaceRotation(), 0, 0, 1, 0);

    // A zero direction is stored as zero with no rotation.
    manager.setStoredControllerDirection(kVectorF3(0.0f, 0.0005f, 0.0f));
    // A length of 0.0005 already counts as zero, so it is not normalised into a full +y direction.
    EXPECT_EQ(avtest::vector(manager.storedControllerDirection), "0,0,0");
    expectQuat(manager.storedControllerRotation, 0, 0, 0, 1);
}

TEST_F(ControlManagerTest, WithoutAnActiveControllerNothingHappens)
{
    // Built without the fixture's setup, so no controller is ever attached to it.
    aControlManager bare;
    bare.owner = &owner;
    bare.stateEngine = engine;
    bare.movement = &movement;
    bare.reset(false);
    // Serves as a marker: a normal frame clears this flag at its start, so finding it still set
    // shows that the tick ended before doing even that.
    bare.teleportedThisFrame = true;
    bare.tick(1.0f / 60.0f);
    EXPECT_TRUE(bare.teleportedThisFrame);
    EXPECT_EQ(bare.getActiveController(), nullptr);
}
} // namespace
