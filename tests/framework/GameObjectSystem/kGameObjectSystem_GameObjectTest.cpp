// Game objects: the jump flag and what it means for a body, the order in
// which attachees, constraints and attachments are finalised, the
// "setPosition" message and the one "onInitialise" event.
#include "kGameObjectSystem_TestSupport.h"

using namespace objtest;

namespace
{
class GameObjectTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        addRecord("Thing", "A", 1);
        addRecord("Thing", "B", 2, kVectorF3(1.0f, 0.0f, 0.0f));
        addRecord("Fence", "Fence", 3, kVectorF3(10.0f, 0.0f, 0.0f));
        setValue(addRecord("Thing", "Kept", 4), "constraintObject", kToken("Fence"));
        initialise();
        takeLog();
    }
};

void expectAt(const kGameObject& object, float x, float y, float z)
{
    EXPECT_NEAR(object.getPosition().x, x, 1e-5f) << object.getName().str();
    EXPECT_NEAR(object.getPosition().y, y, 1e-5f) << object.getName().str();
    EXPECT_NEAR(object.getPosition().z, z, 1e-5f) << object.getName().str();
}

TEST_F(GameObjectTest, JumpsTeleportTheBodyAndOtherMovesSweepIt)
{
    kTestThing& a = *thing("A");
    a.createBody();
    auto* body = static_cast<kTestBody*>(a.getBody());
    ASSERT_NE(body, nullptr);

    // Two jumps and an impulse in one frame: the jump flag stays raised.
    a.setPosition(kVectorF3(1.0f, 0.0f, 0.0f));
    a.setPosition(kVectorF3(2.0f, 0.0f, 0.0f));
    a.addImpulse(kVectorF3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(a.isJumping());
    manager.updatePositions();
    EXPECT_FALSE(a.isJumping());
    EXPECT_EQ(body->sweeps, 0);
    EXPECT_NEAR(body->getPosition().y, 1.0f, 1e-6f);

    a.addImpulse(kVectorF3(0.0f, 1.0f, 0.0f));
    a.setRotation(kQuatF4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(a.isJumping());
    manager.updatePositions();
    EXPECT_EQ(body->sweeps, 1);
    expectAt(a, 2.0f, 2.0f, 0.0f);
    EXPECT_EQ(a.getProximityObject()->getPosition().y, 2.0f);
    // Finalised once however often it was flagged.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"finalise A", "finalise A"}));
}

TEST_F(GameObjectTest, AttacheeAndConstraintAreFinalisedBeforeTheObjectThatDependsOnThem)
{
    kTestThing& a = *thing("A");
    kTestThing& b = *thing("B");
    b.attachToObjectSpace(a, kGameObject::NONE_TOKEN);
    EXPECT_EQ(b.getAttachee(), &a);
    ASSERT_EQ(a.getAttachments().getCount(), 1);

    // Moving A flags B after it, which puts B first on the dirty list.
    a.setPosition(kVectorF3(5.0f, 0.0f, 0.0f));
    b.addImpulse(kVectorF3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(manager.getDirtyList().getHead(), &b);
    manager.updatePositions();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"finalise A", "finalise B"}));
    // B's own move and A's carry it both.
    expectAt(b, 6.0f, 1.0f, 0.0f);

    kTestThing& kept = *thing("Kept");
    kTestThing& fence = *thing("Fence");
    ASSERT_EQ(kept.getConstraint(), static_cast<kiConstraint*>(static_cast<kTestFence*>(&fence)));
    kept.setConstraintRadius(1.0f);
    fence.setPosition(kVectorF3(20.0f, 0.0f, 0.0f));
    kept.setPosition(kVectorF3(50.0f, 0.0f, 0.0f));
    manager.updatePositions();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"finalise Fence", "finalise Kept"}));
    expectAt(kept, 19.0f, 0.0f, 0.0f);
}

TEST_F(GameObjectTest, AConstraintSwitchedOffHoldsNothingUntilSwitchedOn)
{
    kTestThing& kept = *thing("Kept");
    kept.setConstraintRadius(1.0f);
    EXPECT_TRUE(kept.isConstraintEnabled());
    kept.setConstraintEnabled(false);
    kept.setPosition(kVectorF3(50.0f, 0.0f, 0.0f));
    manager.updatePositions();
    expectAt(kept, 50.0f, 0.0f, 0.0f);
    kept.setConstraintEnabled(true);
    kept.addImpulse(kVectorF3(0.0f, 1.0f, 0.0f));
    manager.updatePositions();
    expectAt(kept, 9.0f, 1.0f, 0.0f);
}

// The record names its constraint once; a script may destroy the constraint
// later, and from then on the object has none (it moves freely) while the
// live constraint held it until then.
TEST_F(GameObjectTest, ADestroyedConstraintHoldsNothing)
{
    kTestThing& kept = *thing("Kept");
    kept.setConstraintRadius(1.0f);
    kept.setPosition(kVectorF3(50.0f, 0.0f, 0.0f));
    manager.updatePositions();
    expectAt(kept, 9.0f, 0.0f, 0.0f);

    manager.destroyGameObject(*thing("Fence"));
    frame(); // frees the fence
    ASSERT_EQ(manager.getGameObject(kToken("Fence")), nullptr);
    EXPECT_EQ(kept.getConstraint(), nullptr);
    kept.setPosition(kVectorF3(50.0f, 0.0f, 0.0f));
    manager.updatePositions();
    expectAt(kept, 50.0f, 0.0f, 0.0f);
}

TEST_F(GameObjectTest, SetPositionMessageRunsOnlyWithAVector)
{
    kTestThing& a = *thing("A");
    EXPECT_TRUE(a.processMessage(kGameObject::FUNCNAME_SET_POSITION, args(kVectorF3(3.0f, 4.0f, 5.0f))));
    expectAt(a, 3.0f, 4.0f, 5.0f);
    EXPECT_TRUE(a.isJumping());
    EXPECT_TRUE(a.processMessage(kGameObject::FUNCNAME_SET_POSITION, args(std::int32_t(7))));
    expectAt(a, 3.0f, 4.0f, 5.0f);
    EXPECT_FALSE(a.processMessage(kToken("setposition"), args(kVectorF3(0.0f, 0.0f, 0.0f))));
}

TEST_F(GameObjectTest, OnInitialiseIsBroadcastOnceAtTheFirstActivationAfterPostCreate)
{
    kTestThing& a = *thing("A");
    kTestThing& b = *thing("B");
    // Nobody listens to A yet: its first activation spends the event unheard.
    a.activate();
    a.deactivate();
    kEventFuncCallback hearA(ktMessageFunc(&a, &kTestThing::onSender, a.getHeap()));
    kEventFuncCallback hearB(ktMessageFunc(&b, &kTestThing::onSender, b.getHeap()));
    ASSERT_TRUE(b.registerEventCallback(hearA, a, kGameObject::EVENT_NAME_ON_INITIALISE, args(), true));
    ASSERT_TRUE(a.registerEventCallback(hearB, b, kGameObject::EVENT_NAME_ON_INITIALISE, args(), true));
    takeLog();
    b.activate();
    b.activate();
    a.activate();
    b.deactivate();
    b.deactivate();
    a.deactivate();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"load Thing", "activate B", "heard A from B", "activate B",
                                                   "activate A", "deactivate B", "deactivate B",
                                                   "deload Thing", "deactivate A"}));
}
} // namespace
