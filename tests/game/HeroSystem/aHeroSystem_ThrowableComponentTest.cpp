// A hero's hands for throwables: the five states, the launch velocities
// turned into the world by the hero's facing, reach and slide timed by the
// animation time left, small objects at the hand and large ones at the
// weapon node, and the failure on the object the hero stands on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/StateSystem/kStateEngineSystem_TestSupport.h"
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponent.h"
#include "game/HeroSystem/aHeroSystem_ThrowableComponent.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObjectInterface.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
// What a throwable was asked, one line per call.
struct tThrowLog
{
    // Letting go with no velocity is recorded here as well, so the size counts releases and not
    // just real throws.
    std::vector<kVectorF3> throws;
    int pickUps = 0;
    // The seconds given for a slide to the attachment point, in call order.
    std::vector<float> slides;
};

// A throwable that writes down what it is asked.
class tRecordingThrowable : public aiThrowableObject
{
public:
    explicit tRecordingThrowable(bool large_) : large(large_) {}
    virtual ~tRecordingThrowable() = default;
    kVectorF3 getPickUpPoint(kVectorF3 from) const override { return from + kVectorF3(0.0f, -2.0f, 0.0f); }
    void pickUpObject(aiThrowableObjectHandler&) override { ++log.pickUps; }
    void throwObject(kVectorF3 velocity) override { log.throws.push_back(velocity); }
    void moveToAttachmentPoint(float seconds) override { log.slides.push_back(seconds); }
    void enableCollisions() override {}
    void disableCollisions() override {}
    bool isLarge() const override { return large; }
    float getRadius() const override { return 1.0f; }

    // Decides whether the component takes the small or the large path through its states.
    bool large;
    tThrowLog log;
};

// One that is a game object.
class tThrowableThing : public kGameObject, public tRecordingThrowable
{
public:
    explicit tThrowableThing(bool large_) : tRecordingThrowable(large_) {}
    // Answers an interface query by name with the offset of that base inside the object.
    // kGameObject knows nothing of the second base, so the name must be caught here and other
    // names passed on.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "aiThrowableObject" ? interfaceOffset<aiThrowableObject>(this)
                                                        : kGameObject::getThunk(name);
    }
};

// One that is not.
class tLooseThrowable : public tRecordingThrowable
{
public:
    tLooseThrowable() : tRecordingThrowable(false) {}
    // Offers no interface at all, so the component has to handle a throwable that it cannot attach
    // as a game object.
    std::ptrdiff_t getThunk(const char*) const override { return -1; }
};

// A hero that offers itself as the handler.
class tHero : public kGameObject, public aiThrowableObjectHandler
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "aiThrowableObjectHandler"
                   ? interfaceOffset<aiThrowableObjectHandler>(this)
                   : kGameObject::getThunk(name);
    }
    // The handler methods do nothing or agree, since the tests call the component directly. A
    // refusal seen in a test therefore comes from the component.
    void pickUpThrowableObject(aiThrowableObject&) override {}
    void onDeleteThrowableObject(const aiThrowableObject&) override {}
    bool canPickUpThrowableObject(const aiThrowableObject&) override { return true; }
    bool canPickUpHeavyObject(const aiThrowableObject&) override { return true; }
    kVectorF3 getWorldSpaceAttachmentPoint() override { return kVectorF3(); }
};

// The animation time left is the test's.
class tTimedThrowable : public aThrowableComponent
{
public:
    // Set before onReach() or onObjectSlide(), which read it through the override below.
    float timeLeft = 0.0f;

protected:
    float getAnimationTimeLeft() const override { return timeLeft; }
};

// Wires a throwable component to a real state engine, hero, visuals and movement. The tests play
// the part of the animation: they call the reach, attach, slide and throw hooks by hand, then
// check the component's state, the engine's event counts and the throwable's log.
class Throwable : public setest::StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        setFiles(
            {{"SE\\HERO.XML", setest::seFile("<Variable name=\"canPickUpThrowableObject\" type=\"bool\"/>",
                                             setest::classic("A"))}});
        data = load("SE\\HERO.XML");
        ASSERT_NE(data, nullptr) << error;
        engine = system().createStateEngine(*data, owner);
        ASSERT_NE(engine, nullptr);
        engine->tick(0.0f);
        engine->tick(0.0f);
        // canPickUpThrowableObject() refuses while this variable is false, so it is switched on
        // for the tests.
        engine->setVariable(aThrowableComponent::VAR_CAN_PICKUP_THROWABLE_OBJECT, true);

        // The foundation needs all five velocities. The throw-down and the two drops differ, so a
        // test can tell which was used.
        setItem(items, "heavyObjectThrowVelocity", kVectorF3(0.0f, -10.0f, 5.0f));
        setItem(items, "heavyObjectThrowDownVelocity", kVectorF3(0.0f, 0.0f, -3.0f));
        setItem(items, "heavyObjectDropVelocity", kVectorF3(0.0f, -1.0f, 0.0f));
        setItem(items, "lightObjectThrowVelocity", kVectorF3(0.0f, -10.0f, 5.0f));
        setItem(items, "lightObjectDropVelocity", kVectorF3(0.0f, -2.0f, 0.0f));
        kString message;
        ASSERT_TRUE(foundation.initialise(items, message)) << message.c_str();
        hands.initialise(foundation, hero, visuals, *engine, movement, 1.5f);
    }
    void TearDown() override
    {
        // A held object would be thrown here, and the throwables are locals of the tests, already
        // gone by now. A test must therefore end with empty hands.
        hands.reset();
        // SetUp() may have stopped before these were made. The engine is released before the data
        // it was created from.
        if (engine)
            system().releaseStateEngine(*engine);
        if (data)
            system().unloadStateEngine(*data);
        StateFixture::TearDown();
    }
    // The count runs over the whole test, as the engine is created once in SetUp().
    std::int32_t events(const kToken& name) const
    {
        return engine->getWorkingData()->eventOccurranceCount(name);
    }
    void pickUp(aiThrowableObject& object) { hands.pickUpThrowableObject(hero.getTransform(), object); }

    setest::tRecordingOwner owner;
    const kStateEngineCommonData* data = nullptr;
    kStateEngine* engine = nullptr;
    kItemArchetypeRecord items;
    aThrowableComponentFoundation foundation;
    tHero hero;
    aVisualsComponent visuals;
    aMovementComponent movement;
    // Declared last and so destroyed first, before the objects it was initialised with.
    tTimedThrowable hands;
};

// Compares with a tolerance, because turning a vector by a quaternion leaves rounding errors.
void expectVector(const kVectorF3& got, float x, float y, float z)
{
    EXPECT_NEAR(got.x, x, 1e-4f);
    EXPECT_NEAR(got.y, y, 1e-4f);
    EXPECT_NEAR(got.z, z, 1e-4f);
}

TEST_F(Throwable, SmallObjectReachHoldThrowInTheHerosFrame)
{
    // The hero's forward is -y. A quarter turn about z maps (x, y) to (-y, x), so the throw (0,
    // -10, 5) becomes (10, 0, 5), with the height unchanged.
    const struct
    {
        kQuatF4 facing;
        kVectorF3 expected;
    } cases[] = {
        {kQuatF4(0.0f, 0.0f, 0.0f, 1.0f), {0.0f, -10.0f, 5.0f}},                      // facing -y
        {kQuatF4(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), {10.0f, 0.0f, 5.0f}}, // facing +x
    };
    for (const auto& c : cases)
    {
        hero.setRotation(c.facing);
        tLooseThrowable rock;
        pickUp(rock);
        EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_REACHING_SMALL);
        EXPECT_TRUE(hands.canPickUpThrowableObject(rock)); // reaching still allows another
        hands.onObjectAttach();
        EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_HOLDING_SMALL);
        EXPECT_FALSE(hands.canPickUpThrowableObject(rock));
        hands.onThrowDown(); // only large objects are thrown down
        EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_HOLDING_SMALL);
        hands.onThrow();
        EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_EMPTY);
        EXPECT_EQ(hands.getHeldObject(), nullptr);
        ASSERT_EQ(rock.log.throws.size(), 1u);
        expectVector(rock.log.throws[0], c.expected.x, c.expected.y, c.expected.z);
    }
    // One for each facing; the throw does not clear the count.
    EXPECT_EQ(events(aThrowableComponent::EVENT_PICKUP_SMALL_OBJECT), 2);
}

TEST_F(Throwable, LargeObjectReachesSlidesAndAttachesAtTheWeaponNode)
{
    tThrowableThing crate(true);
    crate.setPosition(kVectorF3(3.0f, 0.0f, 0.0f));
    pickUp(crate);
    EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_REACHING_LARGE);
    EXPECT_EQ(events(aThrowableComponent::EVENT_PICKUP_LARGE_OBJECT), 1);
    // The hero turned at once toward the crate (+x).
    expectVector(movement.getFaceRotation().rotate(kVectorF3(0.0f, -1.0f, 0.0f)), 1.0f, 0.0f, 0.0f);

    // The move toward the object lasts as long as the rest of the animation, so both end together.
    hands.timeLeft = 0.4f;
    hands.onReach();
    EXPECT_FLOAT_EQ(movement.getTranslationTimeLeft(), 0.4f);
    hands.onObjectSlide(); // not holding yet
    EXPECT_TRUE(crate.log.slides.empty());

    // Attaching is what makes the object held: it becomes a child of the hero and hears
    // pickUpObject() once.
    hands.onObjectAttach();
    EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_HOLDING_LARGE);
    EXPECT_EQ(crate.getAttachee(), &hero);
    EXPECT_EQ(crate.log.pickUps, 1);
    hands.timeLeft = 0.25f;
    hands.onObjectSlide();
    ASSERT_EQ(crate.log.slides.size(), 1u);
    EXPECT_FLOAT_EQ(crate.log.slides[0], 0.25f);

    hands.onThrowDown();
    EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_EMPTY);
    EXPECT_EQ(crate.getAttachee(), nullptr);
    ASSERT_EQ(crate.log.throws.size(), 1u);
    // This velocity lies along z, so the hero's turn toward the crate does not alter it.
    expectVector(crate.log.throws[0], 0.0f, 0.0f, -3.0f);
}

TEST_F(Throwable, SmallGameObjectsRideTheHand)
{
    tThrowableThing cup(false);
    pickUp(cup);
    hands.onObjectAttach();
    EXPECT_EQ(cup.getAttachee(), &hero);
    // Dropping an object already in the hand uses the light drop velocity, unlike a drop while
    // still reaching, which gives none.
    hands.onDrop();
    EXPECT_EQ(cup.getAttachee(), nullptr);
    ASSERT_EQ(cup.log.throws.size(), 1u);
    expectVector(cup.log.throws[0], 0.0f, -2.0f, 0.0f);
}

TEST_F(Throwable, ASecondPickUpOrADropWhileReachingLetsGoWithNoVelocity)
{
    tLooseThrowable first, second;
    pickUp(first);
    // The first object is let go before the second is taken, so the hands never keep two.
    pickUp(second);
    ASSERT_EQ(first.log.throws.size(), 1u);
    expectVector(first.log.throws[0], 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(hands.getHeldObject(), &second);
    hands.onDrop();
    ASSERT_EQ(second.log.throws.size(), 1u);
    expectVector(second.log.throws[0], 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_EMPTY);

    // Cancelling and a reset let go the same way; a deleted object is just forgotten.
    pickUp(first);
    hands.onCancelPickUp();
    EXPECT_EQ(first.log.throws.size(), 2u);
    pickUp(first);
    hands.onObjectAttach();
    hands.reset();
    EXPECT_EQ(first.log.throws.size(), 3u);
    pickUp(first);
    // The object is matched by identity, so the deletion of another throwable leaves the held one
    // alone.
    hands.onDeleteThrowableObject(second); // not the held one
    EXPECT_EQ(hands.getHeldObject(), &first);
    hands.onDeleteThrowableObject(first);
    EXPECT_EQ(hands.getHeldObject(), nullptr);
    // An object being deleted must not be called again, so the count stays at 3: one release by
    // replacement, one by cancelling and one by the reset.
    EXPECT_EQ(first.log.throws.size(), 3u);
    // Objects left the hands in five ways here (replacement, drop, cancel, reset and deletion),
    // yet only one drop event was raised.
    EXPECT_EQ(events(aThrowableComponent::EVENT_DROP_THROWABLE_OBJECT), 1);
}

TEST_F(Throwable, TheObjectUnderfootCannotBeLifted)
{
    tThrowableThing crate(true);
    // The hero now stands on the crate, as its child. Lifting the crate would attach it to its own
    // passenger.
    hero.attachToObjectSpace(crate, kToken());
    ASSERT_EQ(hero.getAttachee(), &crate);
    EXPECT_FALSE(hands.canPickUpThrowableObject(crate));
    // An object elsewhere is still allowed, so the refusal concerns only the one underfoot.
    tThrowableThing other(true);
    EXPECT_TRUE(hands.canPickUpThrowableObject(other));
    engine->setVariable(aThrowableComponent::VAR_CAN_PICKUP_THROWABLE_OBJECT, false);
    EXPECT_FALSE(hands.canPickUpThrowableObject(other));

    // Starting a pick-up does not ask canPickUpThrowableObject(); the attach step catches the case
    // instead. It empties the hands, raises the drop event and releases the crate with no
    // velocity, without ever calling pickUpObject().
    pickUp(crate);
    hands.onObjectAttach();
    EXPECT_EQ(hands.getState(), aThrowableComponent::STATE_EMPTY);
    EXPECT_EQ(hands.getHeldObject(), nullptr);
    EXPECT_EQ(events(aThrowableComponent::EVENT_DROP_THROWABLE_OBJECT), 1);
    ASSERT_EQ(crate.log.throws.size(), 1u);
    expectVector(crate.log.throws[0], 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(crate.log.pickUps, 0);
    // The crate is a local and the hero outlives it, so the hero is detached before the crate
    // goes.
    hero.detach();
}

TEST(ThrowableItems, AMissingVelocityIsNamed)
{
    // Three of the five velocities are absent, but loading stops at the first one it misses and
    // names only that.
    kItemArchetypeRecord items;
    setItem(items, "heavyObjectThrowVelocity", kVectorF3(0.0f, -10.0f, 5.0f));
    setItem(items, "heavyObjectThrowDownVelocity", kVectorF3(0.0f, 0.0f, -3.0f));
    aThrowableComponentFoundation foundation;
    kString error;
    EXPECT_FALSE(foundation.initialise(items, error));
    EXPECT_STREQ(error.c_str(), "Could not get item: heavyObjectDropVelocity");
}
} // namespace
