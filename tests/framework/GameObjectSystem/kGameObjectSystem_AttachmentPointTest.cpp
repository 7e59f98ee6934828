// Attachment points: object space against a bone of the attachee's
// animation instance, "DEFAULT" and "NONE", rigid and free attachments,
// bones that follow the animation and an attachment kept at its own scale.
#include <cmath>
#include <utility>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_AttachmentPoint.h"
#include "kGameObjectSystem_TestSupport.h"

using namespace objtest;

namespace
{
class AttachmentTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        addRecord("Thing", "Carrier", 1, kVectorF3(10.0f, 0.0f, 0.0f));
        addRecord("Thing", "Rider", 2, kVectorF3(7.0f, 7.0f, 7.0f));
        addRecord("Thing", "Plain", 3, kVectorF3(-4.0f, 0.0f, 0.0f));
        setValue(addRecord("Thing", "Hat", 4), "ignoreAttachmentScale", true);
        initialise();
        anim.setActive(true);
        hand = anim.getBoneId(kString("hand")); // not there yet
        EXPECT_EQ(hand, kAnimationInstance::INVALID_BONE);
        kTransform pose;
        pose.setTranslate(kVectorF3(1.0f, 0.0f, 0.0f));
        ASSERT_TRUE(anim.addBone(kToken("hand"), pose));
        hand = anim.getBoneId(kString("hand"));
        // The carrier turned a quarter about +Z: its +X points along world +Y.
        kTransform carrier;
        carrier.setTranslate(kVectorF3(10.0f, 0.0f, 0.0f));
        const float h = std::sqrt(0.5f);
        carrier.rotation = kQuatF4(0.0f, 0.0f, h, h);
        thing("Carrier")->setTransform(carrier);
        thing("Carrier")->setAttachmentPointInstance(&anim, kToken("hand"));
        manager.updatePositions();
        takeLog();
    }
    void expectAt(const char* name, float x, float y, float z)
    {
        const kVectorF3 p = thing(name)->getPosition();
        EXPECT_NEAR(p.x, x, 1e-5f);
        EXPECT_NEAR(p.y, y, 1e-5f);
        EXPECT_NEAR(p.z, z, 1e-5f);
    }

    kAnimationInstance anim;
    std::uint32_t hand = 0;
};

TEST_F(AttachmentTest, ObjectSpaceAgainstABone)
{
    struct tCase
    {
        const char* bone;
        float x, y, z; // the rider's world position after attaching rigidly at no offset
        bool valid;
    };
    const tCase cases[] = {
        {"NONE", 10.0f, 0.0f, 0.0f, true},    // the carrier's own origin
        {"DEFAULT", 10.0f, 1.0f, 0.0f, true}, // the default bone, "hand"
        {"hand", 10.0f, 1.0f, 0.0f, true},    // bone first, then the carrier's turn and place
        {"foot", 7.0f, 7.0f, 7.0f, false},    // unknown: the rider stays where it was
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.bone);
        kTestThing& rider = *thing("Rider");
        rider.setPosition(kVectorF3(7.0f, 7.0f, 7.0f));
        rider.attachRigidlyToObject(*thing("Carrier"), kToken(c.bone), kTransform());
        ASSERT_NE(rider.getAttachmentPoint(), nullptr);
        EXPECT_EQ(rider.getAttachmentPoint()->getAnimationInstance() != nullptr,
                  std::string(c.bone) != "NONE");
        rider.nudge(false);
        manager.updatePositions();
        EXPECT_EQ(rider.getAttachmentPoint()->isPointValid(), c.valid);
        expectAt("Rider", c.x, c.y, c.z);
        rider.detach();
        EXPECT_EQ(thing("Carrier")->getAttachments().getCount(), 0);
    }
    // "DEFAULT" on an object that never chose an instance is object space.
    thing("Rider")->attachRigidlyToObject(*thing("Plain"), kGameObject::DEFAULT_TOKEN, kTransform());
    EXPECT_EQ(thing("Rider")->getAttachmentPoint()->getAnimationInstance(), nullptr);
    manager.updatePositions();
    thing("Rider")->nudge(false);
    manager.updatePositions();
    expectAt("Rider", -4.0f, 0.0f, 0.0f);
}

TEST_F(AttachmentTest, ABoneThatMovesCarriesItsAttachmentWhileTheAnimationPlays)
{
    kTestThing& rider = *thing("Rider");
    kTransform offset;
    offset.setTranslate(kVectorF3(0.0f, 0.0f, 2.0f));
    rider.attachRigidlyToObject(*thing("Carrier"), kToken("hand"), offset);
    rider.nudge(false);
    frame({kVectorF3(10.0f, 0.0f, 0.0f)});
    expectAt("Rider", 10.0f, 1.0f, 2.0f);

    kTransform pose;
    pose.setTranslate(kVectorF3(3.0f, 0.0f, 0.0f));
    anim.setBonePose(hand, pose);
    // Not animating: nobody looks at the bone.
    frame({kVectorF3(10.0f, 0.0f, 0.0f)});
    expectAt("Rider", 10.0f, 1.0f, 2.0f);
    anim.setAnimating(true);
    frame({kVectorF3(10.0f, 0.0f, 0.0f)});
    expectAt("Rider", 10.0f, 3.0f, 2.0f);

    // A rigid rider's own move is overwritten at the next finalise.
    rider.setPosition(kVectorF3(50.0f, 50.0f, 50.0f));
    manager.updatePositions();
    expectAt("Rider", 10.0f, 3.0f, 2.0f);
}

TEST_F(AttachmentTest, FreeAttachmentKeepsItsOwnMovesAndItsOwnScaleWhenAsked)
{
    kTestThing& plain = *thing("Plain");
    kTestThing& rider = *thing("Rider");
    kTestThing& hat = *thing("Hat");
    rider.attachToObjectSpace(plain, kGameObject::NONE_TOKEN);
    hat.attachToObjectSpace(plain, kGameObject::NONE_TOKEN);
    kTransform grown;
    grown.setTranslate(kVectorF3(-4.0f, 0.0f, 0.0f));
    grown.scale = 2.0f;
    plain.setTransform(grown);
    manager.updatePositions();
    // The rider sat 11, 7, 7 from the carrier, now twice as far.
    expectAt("Rider", 18.0f, 14.0f, 14.0f);
    EXPECT_FLOAT_EQ(rider.getTransform().scale, 2.0f);
    EXPECT_FLOAT_EQ(hat.getTransform().scale, 1.0f);

    // The rider moves itself while the carrier moves: both count. Relative
    // to the carrier it is now at 11, 7, 7.5.
    rider.addImpulse(kVectorF3(0.0f, 0.0f, 1.0f));
    grown.setTranslate(kVectorF3(0.0f, 0.0f, 0.0f));
    plain.setTransform(grown);
    manager.updatePositions();
    expectAt("Rider", 22.0f, 14.0f, 15.0f);

    // Destroying the carrier lets go of both.
    manager.destroyGameObject(plain);
    frame();
    EXPECT_EQ(rider.getAttachee(), nullptr);
    EXPECT_EQ(hat.getAttachee(), nullptr);
}

TEST_F(AttachmentTest, CreatedAttachmentsHangRigidlyAtTheirOffset)
{
    kTransform offset;
    offset.setTranslate(kVectorF3(0.0f, 0.0f, 2.0f));
    kGameObject* made = thing("Carrier")->createAttachment(kToken("Thing"), kToken("hand"), offset);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getAttachee(), thing("Carrier"));
    EXPECT_TRUE(made->getAttachmentPoint()->isRigid());
    // Made where the point puts it.
    EXPECT_NEAR(made->getPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(made->getPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(made->getPosition().z, 2.0f, 1e-5f);
    // An archetype that was never loaded makes nothing and attaches nothing.
    EXPECT_EQ(thing("Carrier")->createAttachment(kToken("Late"), kToken("hand"), offset), nullptr);
    EXPECT_EQ(thing("Carrier")->getAttachments().getCount(), 1);
}

TEST_F(AttachmentTest, DerivedLocalRotationIsRenormalised)
{
    const float h = std::sqrt(0.5f);
    struct tCase
    {
        const char* what;
        kQuatF4 own;      // the rider's rotation when it moves itself
        kQuatF4 expected; // its rotation once carried by the turned carrier
    };
    const tCase cases[] = {
        {"zero length becomes the identity", kQuatF4(0.0f, 0.0f, 0.0f, 0.0f), kQuatF4(0.0f, 0.0f, h, h)},
        {"twice unit length becomes unit length", kQuatF4(0.0f, 0.0f, 0.0f, 2.0f),
         kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        kTestThing& rider = *thing("Rider");
        rider.attachToObjectSpace(*thing("Carrier"), kGameObject::NONE_TOKEN);
        rider.setRotation(c.own);
        manager.updatePositions();
        const kQuatF4 q = rider.getTransform().rotation;
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-5f);
        rider.detach();
    }
}
} // namespace

namespace
{
// Level data whose "attacheeName" leads back to the object itself (itself,
// a pair naming each other, a chain of three) is refused where the circle
// would close, naming both objects; the rest attach, and moving any of
// them settles.
TEST_F(ObjectFixture, AnAttachmentThatWouldCloseACircleIsRefusedNamingBoth)
{
    struct tCase
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> rides; // object, the attachee its record names
        const char* problem;
        std::vector<std::pair<const char*, const char*>> attached; // object, its attachee after the load
    };
    const tCase cases[] = {
        {"itself",
         {{"A", "A"}},
         "Problem with A: \"A\" cannot ride on \"A\": the attachment would close a circle\n",
         {{"A", ""}}},
        {"a pair",
         {{"A", "B"}, {"B", "A"}},
         "Problem with B: \"B\" cannot ride on \"A\": the attachment would close a circle\n",
         {{"A", "B"}, {"B", ""}}},
        {"a chain of three",
         {{"A", "B"}, {"B", "C"}, {"C", "A"}},
         "Problem with C: \"C\" cannot ride on \"A\": the attachment would close a circle\n",
         {{"A", "B"}, {"B", "C"}, {"C", ""}}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::int32_t id = 1;
        for (const auto& [name, attachee] : c.rides)
        {
            kGameObjectRecord& record = addRecord("Thing", name, id++);
            setValue(record, "attacheeName", kToken(attachee));
            setValue(record, "attacheeBoneName", kGameObject::NONE_TOKEN);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.problem);
        for (const auto& [name, attachee] : c.attached)
        {
            ASSERT_NE(thing(name), nullptr) << name;
            const kGameObject* got = thing(name)->getAttachee();
            EXPECT_STREQ(got ? got->getName().str() : "", attachee) << name;
        }
        for (const auto& ride : c.rides)
            thing(ride.first)->setPosition(kVectorF3(1.0f, 2.0f, 3.0f));
        manager.updatePositions();
        // The circle asked for while playing is refused the same way.
        kGameObject& first = *thing(c.rides.front().first);
        kGameObject& last = *thing(c.rides.back().first);
        last.attachRigidlyToObject(first, kGameObject::NONE_TOKEN, kTransform());
        EXPECT_EQ(last.getAttachee(), nullptr);
        last.setPosition(kVectorF3(4.0f, 5.0f, 6.0f));
        manager.updatePositions();
    }
}
} // namespace
