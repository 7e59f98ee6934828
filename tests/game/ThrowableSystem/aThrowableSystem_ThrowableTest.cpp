// Throwable objects made by their archetypes in the prop tests' world, with
// a hero stand-in as the handler: the type's items, who may take an object,
// the pick-up, the throw and its facing, the large kind's slide, pick-up
// point, upright throw and landing, the jiggle, deactivation and the
// holder told of an object's end.
#include <gtest/gtest.h>

#include <cmath>
#include <gmock/gmock.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "aThrowableSystem_ThrowableSupport.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "support/kTestSupport_SeededRand.h"
#include "game/PickupSystem/aPickupSystem_Vendable.h"
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"
#include "game/SpawnSystem/aSpawnSystem_Factory.h"
#include "game/VendingMachineSystem/aVendingMachineSystem_VendableItem.h"
#include <cstring>
#include <functional>

using namespace throwtest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace
{
using tItems = std::map<std::string, std::string>;

const float HALF_SQRT2 = std::sqrt(0.5f);

kQuatF4 aboutZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half));
}

kQuatF4 aboutX(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return kQuatF4(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// The angle of the turn between two rotations, in radians.
float angleBetween(const kQuatF4& a, const kQuatF4& b)
{
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::fmin(1.0f, dot));
}

// A large box 2 x 4 x 1 with a solid box, not falling.
tItems largeBox(tItems more = {})
{
    tItems items = {{"hasCollision", "bool hasCollision = true;"},
                    {"extents", "vector extents = (1, 2, 0.5);"},
                    {"landsOnMask", "string[] landsOnMask = {\"Floor\"};"}};
    for (const auto& [k, v] : more)
        items[k] = v;
    return items;
}

class Throwables : public ThrowableFixture
{
};

// ---------------------------------------------------------------------------
// The types

TEST_F(Throwables, EachKindLoadsAndEachMissingItemFailsWithItsName)
{
    struct tCase
    {
        const char* type;
        tItems replace;
        const char* error;
    };
    const tCase cases[] = {
        {"aThrowablePropSmall", {}, ""},
        {"aThrowablePropLarge", {}, ""},
        {"aTNT", {}, ""},
        {"aThrowablePropSmall", {{"isHeavy", ""}}, "Could not get item: isHeavy"},
        {"aThrowablePropSmall", {{"propXMLFile", ""}}, "Could not get item: propXMLFile"},
        {"aThrowablePropSmall",
         {{"propXMLFile", "string propXMLFile = \"\";"}},
         "Failed to create the Prop Element."},
        {"aThrowablePropSmall", {{"actionBounds", ""}}, "Could not get item: actionBounds"},
        {"aThrowablePropSmall", {{"gravity", ""}}, "Could not get item: gravity"},
        {"aThrowablePropSmall", {{"soundCueNameBounce", ""}}, "Could not get item: soundCueNameBounce"},
        {"aThrowablePropLarge",
         {{"environmentalCueRadius", ""}},
         "Could not get item: environmentalCueRadius"},
        {"aThrowablePropSmall", {{"animIdleThrown", ""}}, "Could not get item: animIdleThrown"},
        {"aThrowablePropSmall", {{"animThrow", ""}}, "Could not get item: animThrow"},
        // The large kind has no animations of its own.
        {"aThrowablePropLarge", {{"animHeld", ""}}, ""},
        {"aTNT", {{"fuseTime", ""}}, "Could not get item: fuseTime"},
        {"aTNT", {{"explosionEffect", ""}}, "Could not get item: explosionEffect"},
        {"aTNT", {{"numberEffects", "float numberEffects = 1.0;"}}, "Could not get item: numberEffects"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(typeError(c.replace, c.type), archetypetest::itemError("Throwable", c.error)) << c.type;
        fresh();
    }
}

TEST_F(Throwables, OnlyTheSmallLargeAndTNTKindsAreRegistered)
{
    for (const char* type : {"aThrowableObject", "aThrowableProp"})
    {
        EXPECT_NE(typeError({}, type), "") << type;
        fresh();
    }
    auto* small = make({});
    ASSERT_NE(small, nullptr) << initialiseError;
    for (const char* name : {"aiActionable", "aiThrowableObject", "aiProjectileComponent",
                             "kABCCollisionListener", "aiStackableProp"})
        EXPECT_GE(small->getThunk(name), 0) << name;
    EXPECT_EQ(small->getThunk("aiAutoAimTarget"), -1);
    EXPECT_FALSE(small->isLarge());
    EXPECT_FLOAT_EQ(small->getRadius(), 0.25f);
    expectNear(small->getPickUpPoint(kVectorF3(3.0f, 4.0f, 5.0f)), kVectorF3(0.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------------------
// Offering and picking up

TEST_F(Throwables, WhoMayTakeAnObject)
{
    struct tCase
    {
        bool heavy;
        bool canLift;
        bool canLiftHeavy;
        bool allowed;
    };
    const tCase cases[] = {
        {false, true, false, true},
        {false, false, true, false},
        {true, true, false, false},
        {true, false, true, true},
    };
    for (const tCase& c : cases)
    {
        auto* t = make({{"isHeavy", c.heavy ? "bool isHeavy = true;" : "bool isHeavy = false;"}});
        ASSERT_NE(t, nullptr) << initialiseError;
        handler->canLift = c.canLift;
        handler->canLiftHeavy = c.canLiftHeavy;
        EXPECT_EQ(t->shouldAllowAction(*handler), c.allowed) << c.heavy << c.canLift << c.canLiftHeavy;
        // Something standing on it forbids it in every case.
        aiStackableProp& other = *t;
        t->supportedPropAdded(other);
        EXPECT_FALSE(t->shouldAllowAction(*handler));
        t->supportedPropRemoved(other);
        fresh();
    }
    // An actor that is no handler may never take it.
    auto* t = make({});
    ASSERT_NE(t, nullptr);
    auto* thing = manager.createGameObjectWithName(kToken("Thing"), kTransform(), kToken("X"));
    ASSERT_NE(thing, nullptr);
    EXPECT_FALSE(t->shouldAllowAction(*thing));
}

TEST_F(Throwables, TheActionHandsTheObjectToTheHeroWhichThenPicksItUp)
{
    auto* t = make<aThrowablePropSmall>({{"hasCollision", "bool hasCollision = true;"}});
    ASSERT_NE(t, nullptr) << initialiseError;
    t->onAction(*handler);
    EXPECT_EQ(t->getHolder(), static_cast<aiThrowableObjectHandler*>(handler));
    EXPECT_FALSE(t->getActionComponent().isActionEnabled());
    EXPECT_THAT(takeEvents(), ElementsAre("pickUpThrowableObject T"));

    t->pickUpObject(*handler);
    frame();
    EXPECT_EQ(t->getCarryState(), aThrowableProp::CARRY_HELD);
    EXPECT_THAT(takeEvents(), ElementsAre("onObjectPickup T H"));
    EXPECT_EQ(t->getPropComponent().getCollisionInstance()->getPropertyMask() & kInstance::PROPERTY_COLLISION,
              0u);
    EXPECT_EQ(t->getModel()->getCurrentAnimation(), kToken("walk"));
    EXPECT_TRUE(t->getModel()->getCurrentParams().m_loop);
}

// A held object destroyed through its manager (a level script, a blast)
// tells the hands from its destructor, when its handles already answer
// null: the hands still know it as theirs, drop it and can take another.
// Told of another object's end they keep hold.
TEST_F(Throwables, AHeldObjectThatGoesEmptiesTheHandsWhichThenTakeAnother)
{
    auto* t = make<aThrowablePropSmall>({});
    ASSERT_NE(t, nullptr) << initialiseError;
    tHandsHero& hero = this->hero();
    auto* other = static_cast<aThrowablePropSmall*>(manager.createGameObjectWithName(
        kToken("Throwable"), kTransform(kVectorF3(3.0f, 0.0f, 0.0f), 1.0f, kQuatF4()), kToken("U")));
    ASSERT_NE(other, nullptr);
    const kToken drop = aThrowableComponent::EVENT_DROP_THROWABLE_OBJECT;
    t->onAction(hero);
    hero.hands.onObjectAttach();
    ASSERT_EQ(hero.hands.getState(), aThrowableComponent::STATE_HOLDING_SMALL);
    ASSERT_EQ(t->getHolder(), static_cast<aiThrowableObjectHandler*>(&hero));
    hero.hands.onDeleteThrowableObject(*other);
    EXPECT_EQ(hero.hands.getState(), aThrowableComponent::STATE_HOLDING_SMALL);
    EXPECT_FALSE(hero.hands.canPickUpThrowableObject(*other));

    manager.destroyGameObject(*t);
    frame();
    EXPECT_EQ(manager.getGameObject(kToken("T")), nullptr);
    EXPECT_EQ(hero.hands.getState(), aThrowableComponent::STATE_EMPTY);
    EXPECT_EQ(hero.hands.getHeldObject(), nullptr);
    EXPECT_EQ(handsEvents(drop), 1);
    ASSERT_TRUE(hero.hands.canPickUpThrowableObject(*other));
    other->onAction(hero);
    hero.hands.onObjectAttach();
    EXPECT_EQ(hero.hands.getState(), aThrowableComponent::STATE_HOLDING_SMALL);
    EXPECT_EQ(hero.hands.getHeldObject(), static_cast<aiThrowableObject*>(other));
    EXPECT_EQ(other->getAttachee(), &hero);
}

// A crate broken on top of a stack of throwables tells the one below from
// its destructor, when its handles already answer null: that one is the
// top again and can be lifted; the one under it still carries it.
TEST_F(Throwables, AThrowableWhoseTopPropIsDestroyedCanBeLiftedAgain)
{
    const tItems stacking = {{"hasCollision", "bool hasCollision = true;"},
                             {"affectedByGravity", "bool affectedByGravity = true;"},
                             {"landsOnMask", "string[] landsOnMask = {\"Floor\", \"prop\"};"}};
    auto* b = make<aThrowablePropSmall>(stacking, kVectorF3(0.0f, 0.0f, 0.5f));
    ASSERT_NE(b, nullptr) << initialiseError;
    addFloor();
    auto* m = static_cast<aThrowablePropSmall*>(manager.createGameObjectWithName(
        kToken("Throwable"), kTransform(kVectorF3(0.0f, 0.0f, 2.5f), 1.0f, kQuatF4()), kToken("M")));
    auto* t = static_cast<aThrowablePropSmall*>(manager.createGameObjectWithName(
        kToken("Throwable"), kTransform(kVectorF3(0.0f, 0.0f, 4.5f), 1.0f, kQuatF4()), kToken("C")));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 180 && (b->isFalling() || m->isFalling() || t->isFalling() || i < 2); ++i)
        frame();
    ASSERT_EQ(m->getPropComponent().getSupporting(), static_cast<aiStackableProp*>(b));
    ASSERT_EQ(t->getPropComponent().getSupporting(), static_cast<aiStackableProp*>(m));
    ASSERT_FALSE(m->shouldAllowAction(*handler));

    manager.destroyGameObject(*t);
    frame();
    EXPECT_TRUE(m->getPropComponent().isTopOfStack());
    EXPECT_TRUE(m->shouldAllowAction(*handler));
    ASSERT_EQ(b->getPropComponent().getSupported().getCount(), 1);
    EXPECT_EQ(b->getPropComponent().getSupported()[0].get(), static_cast<aiStackableProp*>(m));
    EXPECT_FALSE(b->shouldAllowAction(*handler));
    takeEvents();
    m->onAction(*handler);
    EXPECT_THAT(takeEvents(), ElementsAre("pickUpThrowableObject M"));
}

TEST_F(Throwables, AHolderThatLeavesIsToldToLetGoBeforeTheObjectGoes)
{
    // A torn-down level deletes the object first: its holder must have let
    // go of it by then, or it reaches for a deleted object when it goes.
    auto* t = make({});
    ASSERT_NE(t, nullptr) << initialiseError;
    t->onAction(*handler);
    t->pickUpObject(*handler);
    takeEvents();
    manager.destroyGameObject(*handler);
    frame();
    EXPECT_EQ(t->getHolder(), nullptr);
    EXPECT_THAT(takeEvents(), Contains("onDeleteThrowableObject T"));
    manager.destroyGameObject(*t);
    frame();
    EXPECT_THAT(takeEvents(), Not(Contains("onDeleteThrowableObject T")));
}

// A hero swapped out with the object in his hands leaves the level while
// it is still in play: it drops straight down from where it was, as a lift
// given up does, and can be taken again once it lands. Held on, it hung in
// the air with its action box off for good.
TEST_F(Throwables, AnObjectWhoseHolderLeavesMidCarryFallsFromWhereItWas)
{
    auto* t = make<aThrowablePropSmall>({{"hasCollision", "bool hasCollision = true;"}});
    ASSERT_NE(t, nullptr) << initialiseError;
    ASSERT_TRUE(t->isActive());
    t->onAction(*handler);
    t->pickUpObject(*handler);
    t->setPosition(kVectorF3(1.0f, 2.0f, 3.0f));
    frame();
    takeEvents();
    manager.destroyGameObject(*handler);
    frame();
    EXPECT_EQ(t->getHolder(), nullptr);
    EXPECT_EQ(t->getCarryState(), aThrowableProp::CARRY_THROWN);
    ASSERT_TRUE(t->getProjectile().isInFlight());
    EXPECT_NEAR(t->getPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(t->getPosition().y, 2.0f, 1e-4f);
    EXPECT_LE(t->getPosition().z, 3.0f);
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));
    frame();
    EXPECT_TRUE(t->getActionComponent().isActionEnabled());
}

// A level torn down tells the object that its holder goes too, but nothing
// may fly then: the flight's flash would be made in a level that is going,
// left in its manager after its type was deleted (the sanitizers see the
// next clear read it).
TEST_F(Throwables, ALevelTornDownWithAnObjectHeldThrowsNothing)
{
    auto* t = make<aThrowablePropSmall>({{"flashEffect", "string flashEffect = \"Thing\";"}});
    ASSERT_NE(t, nullptr) << initialiseError;
    t->onAction(*handler);
    t->pickUpObject(*handler);
    frame();
    takeEvents();
    manager.clear();
    EXPECT_THAT(takeEvents(), Not(Contains("onObjectThrow T")));
}

// ---------------------------------------------------------------------------
// Throwing

TEST_F(Throwables, TheThrowNamesTheHolderAsCreatorAndFacesAlongTheFlight)
{
    struct tCase
    {
        kVectorF3 velocity;
        kQuatF4 facing;
    };
    const tCase cases[] = {
        // Straight up: no horizontal part, no turn.
        {kVectorF3(0.0f, 0.0f, 5.0f), kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)},
        // Opposite the front: a half turn about +Z.
        {kVectorF3(0.0f, 5.0f, 0.0f), kQuatF4(0.0f, 0.0f, 1.0f, 0.0f)},
        // Along +X: a quarter turn about +Z takes -Y onto +X.
        {kVectorF3(5.0f, 0.0f, 0.0f), kQuatF4(0.0f, 0.0f, HALF_SQRT2, HALF_SQRT2)},
        // The upward part does not tilt it.
        {kVectorF3(3.0f, 0.0f, 4.0f), kQuatF4(0.0f, 0.0f, HALF_SQRT2, HALF_SQRT2)},
        {kVectorF3(0.0f, -2.0f, 1.0f), kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)},
    };
    for (const tCase& c : cases)
    {
        auto* t = make<aThrowablePropSmall>({}, kVectorF3(), "aThrowablePropSmall", aboutZ(30.0f));
        ASSERT_NE(t, nullptr) << initialiseError;
        t->onAction(*handler);
        t->pickUpObject(*handler);
        takeEvents();
        t->throwObject(c.velocity);
        expectSameTurn(t->getTransform().getRotate(), c.facing);
        EXPECT_EQ(t->getCarryState(), aThrowableProp::CARRY_THROWN);
        EXPECT_TRUE(t->getProjectile().isInFlight());
        EXPECT_EQ(t->getProjectile().getCreatorId(), handler->getID());
        EXPECT_EQ(t->getHolder(), nullptr);
        EXPECT_THAT(takeEvents(), ElementsAre("onObjectThrow T"));
        EXPECT_EQ(t->getModel()->getCurrentAnimation(), kToken("once"));
        EXPECT_FALSE(t->getModel()->getCurrentParams().m_loop);
        fresh();
    }
}

TEST_F(Throwables, AfterTheThrowAnimationTheThrownIdleLoops)
{
    auto* t = make<aThrowablePropSmall>({});
    ASSERT_NE(t, nullptr) << initialiseError;
    for (int i = 0; i < 30 && t->getModel()->getModelCount() == 0; ++i)
        frame();
    t->throwObject(kVectorF3(0.0f, 0.0f, 0.0f));
    // "once" lasts half a second of the world's animation clock.
    step(0.25f);
    EXPECT_EQ(t->getModel()->getCurrentAnimation(), kToken("once"));
    step(0.25f);
    step(0.25f);
    EXPECT_EQ(t->getModel()->getCurrentAnimation(), kToken("idleThrown"));
    EXPECT_TRUE(t->getModel()->getCurrentParams().m_loop);
}

TEST_F(Throwables, ALandedSmallObjectCanBeTakenAgainButStaysThrown)
{
    auto* t = make<aThrowablePropSmall>({{"hasCollision", "bool hasCollision = true;"}});
    ASSERT_NE(t, nullptr) << initialiseError;
    t->onAction(*handler);
    t->pickUpObject(*handler);
    t->throwObject(kVectorF3(1.0f, 0.0f, 0.0f));
    frame();
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));
    frame();
    EXPECT_TRUE(t->getActionComponent().isActionEnabled());
    EXPECT_NE(t->getPropComponent().getCollisionInstance()->getPropertyMask() & kInstance::PROPERTY_COLLISION,
              0u);
    EXPECT_EQ(t->getCarryState(), aThrowableProp::CARRY_THROWN);
}

// ---------------------------------------------------------------------------
// The large kind

TEST_F(Throwables, ALargeObjectSlidesOntoItsHolderAndStopsWhenTheHolderGoes)
{
    auto* t = make<aThrowablePropLarge>(largeBox(), kVectorF3(), "aThrowablePropLarge");
    ASSERT_NE(t, nullptr) << initialiseError;
    EXPECT_TRUE(t->isLarge());
    handler->attachmentPoint = kVectorF3(4.0f, 0.0f, 0.0f);
    t->onAction(*handler);
    t->pickUpObject(*handler);
    // No slide asked for: it stays.
    frame(0.25f);
    expectNear(t->getPosition(), kVectorF3(0.0f, 0.0f, 0.0f));

    // Half a second: halfway after 0.25 s (target: the point plus the half
    // height along its up axis), there at 0.5 s, and it stays there.
    t->moveToAttachmentPoint(0.5f);
    frame(0.25f);
    expectNear(t->getPosition(), kVectorF3(2.0f, 0.0f, 0.25f));
    frame(0.25f);
    expectNear(t->getPosition(), kVectorF3(4.0f, 0.0f, 0.5f));
    handler->attachmentPoint = kVectorF3(0.0f, 4.0f, 0.0f);
    frame(0.25f);
    expectNear(t->getPosition(), kVectorF3(4.0f, 0.0f, 0.5f));

    // A holder that leaves the level leaves the object where it is.
    t->moveToAttachmentPoint(0.5f);
    frame(0.25f);
    expectNear(t->getPosition(), kVectorF3(2.0f, 2.0f, 0.5f));
    manager.destroyGameObject(*handler);
    frame(0.25f);
    EXPECT_EQ(t->getHolder(), nullptr);
    frame(0.25f);
    expectNear(t->getPosition(), kVectorF3(2.0f, 2.0f, 0.5f));
}

TEST_F(Throwables, ALargeObjectIsGrabbedOnTheFaceOfItsBoxTowardTheHero)
{
    struct tCase
    {
        float yaw;
        kVectorF3 from;
        kVectorF3 point;
    };
    // The box is 2 x 4 x 1 about the origin; the aim is the middle of its
    // bottom face (0, 0, -0.5).
    const tCase cases[] = {
        // Unturned: the x face at 1, reached at t = 0.8 along (-5, 0, -0.5).
        {0.0f, kVectorF3(5.0f, 0.0f, 0.0f), kVectorF3(1.0f, 0.0f, -0.4f)},
        // A quarter turn puts the long side across x: its face is at 2,
        // reached at t = 0.6. Its corners come out reversed in x.
        {90.0f, kVectorF3(5.0f, 0.0f, 0.0f), kVectorF3(2.0f, 0.0f, -0.3f)},
        {90.0f, kVectorF3(0.0f, -5.0f, 0.0f), kVectorF3(0.0f, -1.0f, -0.4f)},
        // From above, the box reaches 100 past its top.
        {0.0f, kVectorF3(0.0f, 0.0f, 200.0f), kVectorF3(0.0f, 0.0f, 100.5f)},
        // From the inside: the hero's own feet.
        {0.0f, kVectorF3(0.5f, 0.0f, 0.0f), kVectorF3(0.5f, 0.0f, 0.0f)},
    };
    for (const tCase& c : cases)
    {
        auto* t = make<aThrowablePropLarge>(largeBox(), kVectorF3(), "aThrowablePropLarge", aboutZ(c.yaw));
        ASSERT_NE(t, nullptr) << initialiseError;
        expectNear(t->getPickUpPoint(c.from), c.point);
        fresh();
    }
}

TEST_F(Throwables, ATiltedLargeObjectIsSetUprightWithItsHeadingWhenThrown)
{
    // Tipped forward by 30 degrees, then turned a quarter about +Z: its front
    // points along +X and down.
    const kQuatF4 tilted = aboutZ(90.0f) * aboutX(30.0f);
    auto* t = make<aThrowablePropLarge>(largeBox(), kVectorF3(), "aThrowablePropLarge", tilted);
    ASSERT_NE(t, nullptr) << initialiseError;
    t->onAction(*handler);
    t->pickUpObject(*handler);
    t->moveToAttachmentPoint(1.0f);
    takeEvents();
    t->throwObject(kVectorF3(0.0f, 0.0f, 1.0f));
    expectSameTurn(t->getTransform().getRotate(), aboutZ(90.0f));
    EXPECT_EQ(t->getSlideTimeLeft(), 0.0f);
    EXPECT_EQ(t->getProjectile().getCreatorId(), handler->getID());
    EXPECT_THAT(takeEvents(), ElementsAre("onObjectThrow T"));
}

TEST_F(Throwables, ALandedLargeObjectSitsOnItsFaceAndRestsAgain)
{
    auto* t = make<aThrowablePropLarge>(largeBox(), kVectorF3(0.0f, 0.0f, 1.0f), "aThrowablePropLarge");
    ASSERT_NE(t, nullptr) << initialiseError;
    t->onAction(*handler);
    t->pickUpObject(*handler);
    t->throwObject(kVectorF3(0.0f, 0.0f, 0.0f));
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));
    // Landed as a sphere of radius 0.25: raised to its half height 0.5.
    expectNear(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.25f));
    EXPECT_EQ(t->getCarryState(), aThrowableProp::CARRY_RESTING);
    EXPECT_TRUE(t->getActionComponent().isActionEnabled());
}

// ---------------------------------------------------------------------------
// The jiggle

TEST_F(Throwables, AnObjectJigglesOnlyWhileAPlayerIsNearAndNobodyHoldsIt)
{
    kSeededRand seed(7);
    auto* t = make<aThrowablePropSmall>({}, kVectorF3(), "aThrowablePropSmall", aboutZ(40.0f));
    ASSERT_NE(t, nullptr) << initialiseError;
    // Nobody near: the cues go off at once, no jiggle.
    frame();
    EXPECT_FALSE(t->isJiggling());

    // The first wait, 1 + 1.5 r, from the next draw.
    kSystem::srand(11);
    const float wait = 1.0f + 1.5f * static_cast<float>(kSystem::rand()) / 32767.0f;
    kSystem::srand(11);
    auto* player = static_cast<proptest::tPropPlayer*>(
        manager.createGameObjectWithName(kToken("Player"), kTransform(), kToken("P1")));
    ASSERT_NE(player, nullptr);
    player->placeSphere(*bodyCollision, kVectorF3(1.0f, 0.0f, 0.0f));
    frame();
    ASSERT_TRUE(t->isJiggling());
    expectSameTurn(t->getRestRotation(), aboutZ(40.0f));
    float waited = 1.0f / 60.0f;
    for (; waited + 1.0f / 60.0f < wait; waited += 1.0f / 60.0f)
    {
        frame();
        ASSERT_EQ(angleBetween(t->getTransform().getRotate(), aboutZ(40.0f)), 0.0f) << waited;
    }
    // Then it swings, never further than a sixteenth of a half turn (or, when
    // it settles back, not at all) from where it rests.
    float furthest = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        frame();
        const float angle = angleBetween(t->getTransform().getRotate(), aboutZ(40.0f));
        EXPECT_LE(angle, 3.14159265f / 16.0f + 1e-4f);
        furthest = std::fmax(furthest, angle);
    }
    EXPECT_GT(furthest, 0.01f);

    // Picked up: it stops and is put back to rest.
    t->onAction(*handler);
    t->pickUpObject(*handler);
    EXPECT_FALSE(t->isJiggling());
    expectSameTurn(t->getTransform().getRotate(), aboutZ(40.0f));
}

TEST_F(Throwables, AnObjectUnderAnotherOrAttachedStopsJiggling)
{
    for (const bool attach : {false, true})
    {
        auto* t = make<aThrowablePropSmall>({}, kVectorF3(), "aThrowablePropSmall", aboutZ(10.0f));
        ASSERT_NE(t, nullptr) << initialiseError;
        auto* player = static_cast<proptest::tPropPlayer*>(
            manager.createGameObjectWithName(kToken("Player"), kTransform(), kToken("P1")));
        player->placeSphere(*bodyCollision, kVectorF3(1.0f, 0.0f, 0.0f));
        for (int i = 0; i < 400; ++i)
            frame();
        ASSERT_TRUE(t->isJiggling());
        aiStackableProp& self = *t;
        if (attach)
            t->attachToObjectSpace(*handler, kToken());
        else
            t->supportedPropAdded(self);
        frame();
        EXPECT_FALSE(t->isJiggling()) << attach;
        expectSameTurn(t->getTransform().getRotate(), aboutZ(10.0f));
        if (!attach)
            t->supportedPropRemoved(self);
        fresh();
    }
}

// ---------------------------------------------------------------------------
// Deactivation

TEST_F(Throwables, APlainObjectLyingStillGoesWhenLeftBehindButAPropStays)
{
    for (const char* type : {"tPlainThrowable", "aThrowablePropSmall"})
    {
        auto* t = make<aThrowableObject>({}, kVectorF3(), type);
        ASSERT_NE(t, nullptr) << initialiseError;
        t->setPosition(kVectorF3(50.0f, 0.0f, 0.0f));
        frame();
        frame();
        EXPECT_EQ(t->isDying(), std::string(type) == "tPlainThrowable") << type;
        fresh();
    }
}

// A good a vending machine can put on its orbit, and nothing more.
class tOrbitGood : public objtest::kTestThing, public aiVendable
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::strcmp(name, aiVendable::INTERFACE_NAME) == 0)
            return interfaceOffset<aiVendable>(this);
        return objtest::kTestThing::getThunk(name);
    }
    void vendableStocked() override {}
    void vendableSold(kGameObject&) override {}
};
} // namespace
OBJTEST_THING_ARCHETYPE(tOrbitGoodArchetype, tOrbitGood)
namespace
{

// Holders that keep another object: when the held object is destroyed the
// holder answers it gone, and the same kind of holder beside it, whose
// object lives, is still served as before. Each case runs two holders in
// one level and destroys the first one's object, told (the object manager
// tells the holder of the end) and untold (the holder's reference dropped
// first, so nothing tells it: only what it holds can answer).
TEST_F(Throwables, AHolderWhoseObjectIsDestroyedAnswersItGoneAndTheOneBesideItIsStillServed)
{
    registerFactory_tOrbitGoodArchetype();
    registerFactory_aFactoryArchetype();
    struct tOutcome
    {
        bool goneAnswered; // the holder of the destroyed object answers none
        bool liveServed;   // the holder beside it still has and uses its own
    };
    const struct
    {
        const char* what;
        std::function<tOutcome(bool untold)> run;
    } cases[] = {
        {"a throwable's holder",
         [&](bool untold)
         {
             auto* t1 = static_cast<aThrowableProp*>(manager.getGameObject(kToken("T1")));
             auto* t2 = static_cast<aThrowableProp*>(manager.getGameObject(kToken("T2")));
             auto* h1 = static_cast<tHandler*>(manager.getGameObject(kToken("H1")));
             auto* h2 = static_cast<tHandler*>(manager.getGameObject(kToken("H2")));
             if (!t1 || !t2 || !h1 || !h2)
                 return tOutcome{false, false};
             t1->onAction(*h1);
             t2->onAction(*h2);
             if (untold)
                 manager.deregisterReference(*h1, *t1);
             manager.destroyGameObject(*h1);
             frame();
             const bool gone = t1->getHolder() == nullptr;
             const bool live = t2->getHolder() == static_cast<aiThrowableObjectHandler*>(h2);
             // The live holder is still named as the creator of the throw.
             t2->throwObject(kVectorF3(0.0f, 1.0f, 1.0f));
             return tOutcome{gone, live && t2->getProjectile().getCreatorId() == h2->getID()};
         }},
        {"a vended good",
         [&](bool untold)
         {
             aVendableItem a;
             aVendableItem b;
             kString err;
             if (!a.initialise(manager, kToken("Good"), err) || !b.initialise(manager, kToken("Good"), err) ||
                 !a.spawn(kTransform(), 1.0f, 6.0f, 40.0f, 1.5f) ||
                 !b.spawn(kTransform(kVectorF3(5.0f, 0.0f, 0.0f), 1.0f, kQuatF4()), 1.0f, 6.0f, 40.0f, 1.5f))
                 return tOutcome{false, false};
             kGameObject* kept = b.getObject();
             if (untold)
                 manager.deregisterReference(*a.getObject(), a);
             manager.destroyGameObject(*a.getObject());
             frame();
             a.tick(0.1f);
             const kVectorF3 before = kept->getPosition();
             b.tick(0.1f);
             // Still on its orbit: it moved, and stays within the radius of
             // its centre (drawn taller).
             const kVectorF3 after = kept->getPosition();
             const kVectorF3 offset = after - b.getCentre();
             const bool orbiting = !(after == before) && std::fabs(offset.x) <= 1.5f + 1e-4f &&
                                   std::fabs(offset.z) <= aVendableItem::VERTICAL_STRETCH * 1.5f + 1e-4f;
             return tOutcome{a.getObject() == nullptr, b.getObject() == kept && orbiting};
         }},
        {"a factory's products",
         [&](bool untold)
         {
             auto* factory = static_cast<aFactory*>(manager.getGameObject(kToken("F")));
             if (!factory)
                 return tOutcome{false, false};
             for (int i = 0; i < 600 && factory->getProducts().getCount() < 2; ++i)
                 frame();
             if (factory->getProducts().getCount() != 2)
                 return tOutcome{false, false};
             const kGameObjectHandle gone = factory->getProducts()[0];
             kGameObject* kept = factory->getProducts()[1].get();
             if (untold)
                 manager.deregisterReference(*gone.get(), *factory);
             manager.destroyGameObject(*gone.get());
             frame();
             // Room again: production restarts; the survivor is still listed
             // and still the same object at the production point.
             return tOutcome{gone.get() == nullptr && !factory->getProducts().exists(gone) &&
                                 factory->getProductionTimer() > 0.0f,
                             kept && factory->getProducts().exists(kGameObjectHandle(kept)) &&
                                 kept->getPosition() == kVectorF3(0.0f, 6.0f, 2.0f)};
         }},
    };
    const std::string factoryItems = "element propElement = null;\nstring propXMLFile = \"\";\n"
                                     "vector extends = (0, 0, 0);\nvector productionPoint = (0, 0, 2);\n"
                                     "float productionTime = 0.05;\nint maximumNumberOfProducts = 2;\n"
                                     "string product = \"Thing\";\n";
    for (const auto& c : cases)
        for (const bool untold : {false, true})
        {
            setDDFs({{"Throwable", throwableDDF()},
                     {"Handler", objtest::ddfText("tHandler")},
                     {"Good", objtest::ddfText("tOrbitGood")},
                     {"Thing", objtest::ddfText("kTestThing")},
                     {"Factory", objtest::ddfText("aFactory", factoryItems.c_str(), "\"Thing\", \"Good\"")}});
            addRecord("Throwable", "T1", 1, kVectorF3(0.0f, 0.0f, 0.0f));
            addRecord("Throwable", "T2", 2, kVectorF3(3.0f, 0.0f, 0.0f));
            addRecord("Handler", "H1", 3, kVectorF3(0.0f, 2.0f, 0.0f));
            addRecord("Handler", "H2", 4, kVectorF3(3.0f, 2.0f, 0.0f));
            addRecord("Factory", "F", 5, kVectorF3(0.0f, 6.0f, 0.0f));
            ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED)
                << c.what << (untold ? " untold" : " told") << ": " << initialiseError;
            frame();
            const tOutcome outcome = c.run(untold);
            EXPECT_TRUE(outcome.goneAnswered) << c.what << (untold ? " untold" : " told");
            EXPECT_TRUE(outcome.liveServed) << c.what << (untold ? " untold" : " told");
            fresh();
        }
}
} // namespace
