// The hero base: its 35 messages, their effects and argument kinds, power points lost
// when hurt with one dropped pickup each, the pad shake, falling damage,
// jump-zone launches waiting for the ground, mega damage running out, death
// by falling, ledges, speech idles, the giant-robot camera and snapshots;
// and its archetype's lists (speech idles, prop idles, shockwaves, random
// picks).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "support/kTestSupport_ArchetypeError.h"
#include "aHeroSystem_HeroSupport.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"

namespace
{
using herotest::g_calls;
using Lines = std::vector<std::string>;

// Adds to the shared hero fixture the two steps the damage and power tests repeat: a hit of a
// chosen size, and a hero already carrying points.
class HeroBase : public herotest::HeroFixture
{
protected:
    // The source, mask and push along +x stay fixed, so two hits differ by nothing but their
    // damage and the invulnerable flag.
    void hurt(float damage, bool invulnerable = false)
    {
        hero->sufferDamage(7, aDamageMask(), kVectorF3(1.0f, 0.0f, 0.0f), damage, -1, invulnerable);
    }
    // Sets the points at power level 1 and then ticks the power-up component once, so that update
    // is over before a test strikes its hit. The change the tick reports is not needed and is
    // dropped.
    void withPoints(std::int32_t points)
    {
        hero->setHappySuperPower(points, 1);
        std::int32_t change = 0;
        hero->getPowerUp().tick(change);
    }
};

// The fold over the comma operator adds the values from left to right, and no values give an empty
// array. The C++ type of each value becomes the argument's kind, which is why callers spell out
// std::int32_t(0) or 1.5f: a different literal type makes a message of another kind.
template <class... T> kMessageVariantArray baseArgs(const T&... values)
{
    kMessageVariantArray a;
    (a.add(values), ...);
    return a;
}

// A throwable that writes down what it is asked.
class tHeldThing : public aiThrowableObject
{
public:
    explicit tHeldThing(bool large_) : large(large_) {}
    virtual ~tHeldThing() = default;
    // Answers -1 for every name; the tests hand this object to the hero directly as an
    // aiThrowableObject, so they do not look it up by interface name.
    std::ptrdiff_t getThunk(const char*) const override { return -1; }
    // Returns the asker's own position, so the reach has no distance to cover, and counts the
    // question.
    kVectorF3 getPickUpPoint(kVectorF3 from) const override
    {
        ++reaches;
        return from;
    }
    void pickUpObject(aiThrowableObjectHandler&) override {}
    // Dropping, throwing down and cancelling a pick-up arrive here as well as a real throw; the
    // tests tell them apart by the length of the velocity or by the count.
    void throwObject(kVectorF3 velocity) override { throws.push_back(velocity); }
    void moveToAttachmentPoint(float) override { ++slides; }
    void enableCollisions() override {}
    void disableCollisions() override {}
    bool isLarge() const override { return large; }
    float getRadius() const override { return 1.0f; }

    // Decides whether the hero takes the path for large or for small objects, and with it the
    // heavy or light velocities.
    bool large;
    std::vector<kVectorF3> throws;
    int slides = 0;
    // Mutable because getPickUpPoint is const and still has to count its calls.
    mutable int reaches = 0;
};

// An object the action button can use; it logs who used it.
class tLever : public objtest::kTestThing, public aiActionable
{
public:
    // The lever has two bases, so the aiActionable part does not have to start where the object
    // does. Its offset is given for that interface's name, and other names go on to kGameObject;
    // without the first branch the lever could not be found as something to act on.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::strcmp(name, aiActionable::INTERFACE_NAME) == 0 ? interfaceOffset<aiActionable>(this)
                                                                    : kGameObject::getThunk(name);
    }
    // Writes the actor's name, which proves that the hero itself was passed on and not just that
    // some action happened.
    void onAction(kGameObject& actor) override
    {
        g_calls.push_back(std::string("action by ") + actor.getName().str());
    }
    // Agrees to every actor, so a missing action in the log cannot come from the lever refusing
    // it.
    bool shouldAllowAction(kGameObject&) const override { return true; }
    void onEnteredActionableRadius(kGameObject&) override {}
    void onExitedActionableRadius(kGameObject&) override {}
};
OBJTEST_THING_ARCHETYPE(tLeverArchetype, tLever)

// Heroes next to a lever, object 55.
class HeroMessages : public HeroBase
{
protected:
    // The base is set up first; the lever's factory is then registered before a test body builds
    // its hero and the objects around it.
    void SetUp() override
    {
        HeroBase::SetUp();
        registerFactory_tLeverArchetype();
    }
    // Extends a copy of the base's definitions instead of replacing them, because the tests here
    // still need the objects the base supplies.
    std::map<std::string, std::string> others() const override
    {
        auto all = HeroBase::others();
        all["Lever"] = objtest::ddfText("tLever");
        return all;
    }
    // The id 55 is what the action messages carry as their argument, so it has to match the cases
    // below.
    void addOtherRecords() override { addRecord("Lever", "Lever", 55); }
    aHeroPlayerController& controller() { return *hero->getHeroController(); }
    aLedgeGrabComponent& ledge() { return controller().getLedgeGrab(); }
    kGameObject* object(const char* name) { return manager.getGameObject(kToken(name)); }
};

// Each of the 35 messages, with the argument kinds it is registered for,
// reaches what it is bound to (the hero, its controller, its throwable
// hands or its power-up component) and has its effect there.
TEST_F(HeroMessages, EveryMessageHasItsEffect)
{
    const kToken none;
    // Both objects outlive the heroes of the single cases, so what they recorded has to be cleared
    // for each case.
    tHeldThing small(false), large(true);
    // Brings the hero to the holding state in two steps: the pick-up begins it and the attach
    // message completes it. Sliding, throwing and dropping are tested from there.
    const auto holding = [&](tHeldThing& thing)
    {
        hero->pickUpThrowableObject(thing);
        sendHero("se_throwableObjectAttach");
    };
    using Step = std::function<void()>;
    const Step nothing = [] {};
    // One row for each message: its arguments, the state it needs beforehand, and what must be
    // true afterwards. The steps capture the fixture and not a hero, so they act on the hero made
    // for their own row.
    const struct
    {
        const char* name;
        kMessageVariantArray args;
        Step before;
        Step check;
    } cases[] = {
        {"message_jumpZoneLaunch", baseArgs(1.5f), nothing,
         [&]
         {
             EXPECT_FLOAT_EQ(hero->getJumpScaling(), 1.5f);
             // The message just stores the request; the launch itself comes from
             // processJumpZoneLaunches, once the hero has ground contact.
             EXPECT_TRUE(hero->isJumpZoneLaunchPending());
         }},
        {"message_queueVoiceOver", baseArgs(kToken("VO1"), std::int32_t(0)), nothing,
         [&]
         {
             EXPECT_EQ(callsStarting("voice"), (Lines{"voice VO1"}));
             EXPECT_TRUE(hero->isSpeechPrimed());
         }},
        {"message_attackParried", baseArgs(std::int32_t(0), kVectorF3(1, 2, 3)),
         [&] { hero->setPosition(kVectorF3(5, 6, 7)); },
         [&]
         {
             EXPECT_EQ(events("ATTACK_PARRIED"), 1);
             // From the hero to the parried position.
             EXPECT_FLOAT_EQ(hero->getKnockbackDirection().x, -4.0f);
             // The difference is not normalised: 1 - 5, 2 - 6 and 3 - 7 each give -4.
             EXPECT_FLOAT_EQ(hero->getKnockbackDirection().y, -4.0f);
             EXPECT_FLOAT_EQ(hero->getKnockbackDirection().z, -4.0f);
         }},
        {"controller_onAction", baseArgs(std::int32_t(55)), nothing,
         [&] { EXPECT_EQ(callsStarting("action"), (Lines{"action by Hero"})); }},
        {"message_addActionableObject", baseArgs(std::int32_t(55)), nothing,
         [&]
         {
             // An assertion and not an expectation, because the next line reads entry 0 and must
             // not run on an empty list.
             ASSERT_EQ(controller().getActionableObjects().getCount(), 1);
             EXPECT_EQ(controller().getActionableObjects()[0], object("Lever"));
         }},
        {"message_removeActionableObject", baseArgs(std::int32_t(55)),
         [&] { sendHero("message_addActionableObject", baseArgs(std::int32_t(55))); },
         [&] { EXPECT_EQ(controller().getActionableObjects().getCount(), 0); }},
        {"se_attachToLedge", baseArgs(std::int32_t(2)), nothing,
         [&]
         {
             EXPECT_TRUE(ledge().isAttached());
             EXPECT_EQ(ledge().getLedgeObjectId(), 2);
             EXPECT_EQ(hero->getAttachee(), object("Ledge"));
         }},
        {"se_detachFromLedge", baseArgs(), [&] { sendHero("se_attachToLedge", baseArgs(std::int32_t(2))); },
         [&]
         {
             EXPECT_FALSE(ledge().isAttached());
             // An id of -1 stands for no ledge.
             EXPECT_EQ(ledge().getLedgeObjectId(), -1);
             EXPECT_EQ(ledge().getReenableTimer(), 0.0f) << "the cool-down starts";
         }},
        // The base's charging hooks do nothing (Grix's spin proves the binding).
        {"se_startCharging", baseArgs(), nothing, [&] { EXPECT_TRUE(g_calls.empty()); }},
        {"se_stopCharging", baseArgs(), nothing, [&] { EXPECT_TRUE(g_calls.empty()); }},
        {"se_spawnSlamShockwaveEffect", baseArgs(none, false), nothing,
         [&] { EXPECT_EQ(countOf("Wave1"), 1); }},
        {"se_takeFallingDamage", baseArgs(), nothing,
         [&] { EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 80.0f); }},
        {"se_startSpeechIdleCountDown", baseArgs(), nothing,
         [&] { EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 4.0f); }},
        {"se_stopSpeechIdleCountDown", baseArgs(), [&] { sendHero("se_startSpeechIdleCountDown"); },
         [&]
         {
             hero->tick(0.1f);
             EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 0.0f) << "the next frame stops the countdown";
         }},
        {"se_onEnteringIdle", baseArgs(), nothing,
         [&]
         {
             // The idle is drawn at random from a list of two, and no seed is set here, so either
             // name is right.
             const std::string idle = variableOf<kToken>("idleAnimationName").str();
             EXPECT_TRUE(idle == "idleA" || idle == "idleB") << idle;
         }},
        {"se_onEnteringSpeechIdle", baseArgs(), nothing,
         [&]
         {
             const std::string idle = variableOf<kToken>("idleAnimationName").str();
             EXPECT_TRUE(idle == "talkA" || idle == "talkB") << idle;
             EXPECT_TRUE(hero->isSpeechPrimed());
         }},
        {"se_onCancelSpeechIdle", baseArgs(), [&] { sendHero("se_startSpeechIdleCountDown"); },
         [&]
         {
             EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 4.0f) << "nothing changes";
             EXPECT_FALSE(hero->isSpeechPrimed());
         }},
        {"se_useJumpZoneCameraModifications", baseArgs(), nothing,
         [&] { EXPECT_TRUE(hero->usesJumpZoneCamera()) << "the jump scaling starts at 1"; }},
        {"se_startLargeObjectReach", baseArgs(), [&] { hero->pickUpThrowableObject(large); },
         [&]
         {
             EXPECT_EQ(hero->getThrowable().getState(), aThrowableComponent::STATE_REACHING_LARGE);
             EXPECT_EQ(large.reaches, 1) << "the hero reaches for the object's pick-up point";
         }},
        {"se_throwableObjectAttach", baseArgs(), [&] { hero->pickUpThrowableObject(small); },
         [&] { EXPECT_EQ(hero->getThrowable().getState(), aThrowableComponent::STATE_HOLDING_SMALL); }},
        {"se_largeObjectSlide", baseArgs(), [&] { holding(large); }, [&] { EXPECT_EQ(large.slides, 1); }},
        {"se_cancelThrowableObjectPickUp", baseArgs(), [&] { hero->pickUpThrowableObject(small); },
         [&]
         {
             // Cancelling empties the hands and also lets go of the object, which sees this as one
             // throw.
             EXPECT_EQ(hero->getThrowable().getState(), aThrowableComponent::STATE_EMPTY);
             EXPECT_EQ(small.throws.size(), 1u);
         }},
        {"se_throwThrowableObject", baseArgs(), [&] { holding(small); },
         [&]
         {
             ASSERT_EQ(small.throws.size(), 1u);
             // The length of the whole vector is compared, so the hero's facing does not matter:
             // 20 and 5 at right angles give the root of 425, about 20.6.
             EXPECT_FLOAT_EQ(small.throws[0].length(), std::sqrt(20.0f * 20.0f + 5.0f * 5.0f))
                 << "the light throw velocity";
         }},
        {"se_throwDownThrowableObject", baseArgs(), [&] { holding(large); },
         [&]
         {
             ASSERT_EQ(large.throws.size(), 1u);
             EXPECT_FLOAT_EQ(large.throws[0].length(), 2.0f) << "the heavy throw-down velocity";
         }},
        {"se_dropThrowableObject", baseArgs(), [&] { holding(small); },
         [&]
         {
             ASSERT_EQ(small.throws.size(), 1u);
             EXPECT_FLOAT_EQ(small.throws[0].length(), 1.0f) << "the light drop velocity";
         }},
        {"se_shouldLedgeGrab", baseArgs(true), nothing, [&] { EXPECT_TRUE(ledge().isGrabbingEnabled()); }},
        {"se_areaAttackPerformed", baseArgs(), nothing,
         [&] { EXPECT_FLOAT_EQ(controller().getAreaAttackCoolDownTimer(), 2.0f); }},
        {"se_enableMeleeAttackAutoAiming", baseArgs(30.0f), nothing,
         [&] { EXPECT_TRUE(controller().isAutoAimingMeleeAttacks()); }},
        {"se_disableMeleeAttackAutoAiming", baseArgs(),
         [&] { sendHero("se_enableMeleeAttackAutoAiming", baseArgs(30.0f)); },
         [&] { EXPECT_FALSE(controller().isAutoAimingMeleeAttacks()); }},
        {"se_overrideDirectionToFaceCamera", baseArgs(true, false), nothing,
         [&] { EXPECT_TRUE(controller().isFacingCameraOverridden()); }},
        {"death_burntHandler", baseArgs(1.0f), nothing,
         [&]
         {
             EXPECT_FALSE(hero->isDead());
             EXPECT_TRUE(g_calls.empty()) << "nothing happens";
         }},
        {"death_fallingDeathHandler", baseArgs(1.0f), nothing, [&] { EXPECT_EQ(countOf("FallCam"), 1); }},
        {"applyGiantRobotCameraModifications", baseArgs(true), nothing,
         [&]
         {
             EXPECT_TRUE(hero->usesGiantRobotCamera());
             EXPECT_TRUE(hero->shouldUpdateGameCameraParams());
         }},
        {"debug_powerUpPlayer", baseArgs(), nothing,
         [&] { EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 10) << "the second level's threshold"; }},
        {"debug_powerDownPlayer", baseArgs(), [&] { sendHero("debug_powerUpPlayer"); },
         [&] { EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 0) << "back to the first level"; }},
    };
    // Ties the table to the number of messages the hero declares: a message added there without a
    // row here stops the build.
    static_assert(sizeof(cases) / sizeof(cases[0]) == aHeroBase::MESSAGE_COUNT);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets a new hero, so a ledge, a held object or a camera flag left by one row
        // cannot satisfy the check of the next.
        fresh();
        makeHero();
        for (tHeldThing* thing : {&small, &large})
        {
            thing->throws.clear();
            thing->slides = 0;
            thing->reaches = 0;
        }
        c.before();
        // Cleared after the preparation, so that the log holds just what the tested message
        // causes; some preparations send messages themselves. The throwables' counts are not
        // cleared here, so their checks cover preparation and message together.
        g_calls.clear();
        EXPECT_TRUE(sendHero(c.name, c.args));
        c.check();
    }
}

TEST_F(HeroBase, MessagesOfOtherArgumentKindsAreNotDelivered)
{
    makeHero();
    // A long where a float is wanted is not delivered.
    sendHero("message_jumpZoneLaunch", baseArgs(std::int32_t(2)));
    // The state is checked to show that the mismatched argument had no effect. The same message
    // with a float then goes through, so the argument's kind made the difference and not the name.
    EXPECT_FALSE(hero->isJumpZoneLaunchPending());
    sendHero("message_jumpZoneLaunch", baseArgs(2.0f));
    EXPECT_TRUE(hero->isJumpZoneLaunchPending());
    EXPECT_FALSE(sendHero("message_notAHeroMessage"));
}

TEST_F(HeroBase, AHitCostsPowerPointsAndDropsOnePickupForEach)
{
    // Ratio 0.5, from 5 damage on, at most 3 a hit.
    const struct
    {
        std::int32_t carried;
        float damage;
        bool unlimited;
        // The points expected after the hit. For 5 damage, half is 2.5, rounded up to 3, so 10
        // become 7. For 4.9 the same sum would also give 3, but the hit is below the minimum and
        // 10 remain. For 20 the half is 10, cut to 3.
        std::int32_t left;
    } cases[] = {
        {10, 5.0f, false, 7},  // ceil(2.5) = 3
        {2, 5.0f, false, 0},   // only what it carries
        {10, 20.0f, false, 7}, // at most 3
        {10, 4.9f, false, 10}, // below the minimum
        {10, 3.0f, true, 30},  // unlimited: full, and keeps everything
        {10, 20.0f, true, 30},
        {10, 1000.0f, false, 7}, // a deadly hit still drops
        {10, 3.0e38f, false, 7}, // beyond any count: still at most 3
        {10, std::numeric_limits<float>::infinity(), false, 7},
    };
    // The last two rows guard the order of the steps: half of 3.0e38, or infinity, does not fit an
    // std::int32_t, and C++ leaves such a conversion undefined, so the limit of 3 has to be
    // applied while the value is still a float.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.damage);
        fresh();
        makeHero();
        withPoints(c.carried);
        // Switched on after the points are given: the rows with the cheat start from 10 and still
        // end at the full 30.
        hero->setCheatUnlimitedPowerUp(c.unlimited);
        hurt(c.damage);
        EXPECT_EQ(hero->getPowerUp().getPowerPoints(), c.left);
        // One pickup for each point lost. The unlimited rows gain points, and 10 - 30 would ask
        // for -20 pickups, so they expect 0 outright.
        EXPECT_EQ(countOf("GreenVeltriumPlayerLost"), c.unlimited ? 0 : c.carried - c.left);
    }
}

TEST_F(HeroBase, ThePadShakesByTheSizeOfTheHit)
{
    std::vector<std::string> log;
    pad.log = &log;
    makeHero();
    const struct
    {
        float damage;
        bool invulnerable;
        // The expected log line, or null when the pad must stay still. The second number steps up
        // at 30 and at 50, both included, while the first stays at 0.5.
        const char* rumble;
    } cases[] = {
        {29.0f, false, "pad rumble 0.500000 0.300000"},
        {30.0f, false, "pad rumble 0.500000 0.500000"},
        {49.0f, false, "pad rumble 0.500000 0.500000"},
        {50.0f, false, "pad rumble 0.500000 0.800000"},
        {0.0f, false, nullptr},
        {10.0f, true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.damage);
        // One hero takes all the hits, and 29, 30 and 49 already add up to 108. The health is
        // refilled before each, so that no row meets a dead hero.
        hero->getLife().setHealth(1000.0f);
        log.clear();
        hurt(c.damage, c.invulnerable);
        // The whole log is compared, so a second rumble for the same hit would fail as well as a
        // wrong one.
        EXPECT_EQ(log, c.rumble ? Lines{c.rumble} : Lines{});
    }
}

TEST_F(HeroBase, FallingDamageIsTwentyAndCostsPoints)
{
    makeHero();
    withPoints(10);
    EXPECT_TRUE(sendHero("se_takeFallingDamage"));
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 80.0f);
    // Falling damage goes through the same loss of points as a blow: half of 20 is 10, cut to 3,
    // which leaves 7 of the 10.
    EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 7);
    // The hero hurt itself.
    EXPECT_EQ(callsStarting("gameplay event_avatarDamaged"), (Lines{"gameplay event_avatarDamaged 1 1"}));
}

TEST_F(HeroBase, AJumpZoneLaunchWaitsForTheGround)
{
    makeHero();
    hero->setOfficialGroundContactStatus(false);
    EXPECT_TRUE(sendHero("message_jumpZoneLaunch", baseArgs(2.5f)));
    // Without ground contact the request is neither carried out nor dropped, so it can be tried
    // again later.
    hero->processJumpZoneLaunches();
    EXPECT_EQ(events("JUMPPAD_LAUNCH"), 0);
    EXPECT_TRUE(hero->isJumpZoneLaunchPending());
    hero->setOfficialGroundContactStatus(true);
    hero->processJumpZoneLaunches();
    EXPECT_EQ(events("JUMPPAD_LAUNCH"), 1);
    EXPECT_FLOAT_EQ(variableOf<float>("jumpScaling"), 2.5f);
    // The launch hands the 2.5 to the jumpScaling variable and puts the hero's own scaling back to
    // 1, so the factor does not carry over to another jump.
    EXPECT_FLOAT_EQ(hero->getJumpScaling(), 1.0f);
    EXPECT_FALSE(hero->isJumpZoneLaunchPending());
    // A second call while still on the ground shows that the launch used up the request.
    hero->processJumpZoneLaunches();
    EXPECT_EQ(events("JUMPPAD_LAUNCH"), 1);
}

TEST_F(HeroBase, MegaDamageKeepsTheLongerTimeAndEndsOnTime)
{
    makeHero();
    hero->pickUpMegaDamage(8.0f, kToken("Mega"));
    // Times are not added up: 8 followed by 5 stays 8, and 10 then replaces 8.
    hero->pickUpMegaDamage(5.0f, kToken("Mega"));
    EXPECT_FLOAT_EQ(hero->getMegaDamageTime(), 8.0f);
    hero->pickUpMegaDamage(10.0f, kToken("Mega"));
    EXPECT_FLOAT_EQ(hero->getMegaDamageTime(), 10.0f);
    // Each pick-up switches the multiplier on again, even the one whose shorter time is ignored.
    EXPECT_EQ(callsStarting("multiplier"), (Lines(3, "multiplier MegaDamage on")));
    g_calls.clear();
    // Leaves 0.5 of the 10 seconds, so nothing may be switched off yet. Both steps are exact in
    // binary floating point, so the next one lands on zero without a rounding remainder.
    hero->processMegaDamage(9.5f);
    EXPECT_TRUE(callsStarting("multiplier").empty());
    hero->processMegaDamage(0.5f);
    EXPECT_EQ(callsStarting("multiplier"), (Lines{"multiplier MegaDamage off"}));
}

TEST_F(HeroBase, AFallBeyondTwoHundredFiftyWithNoGroundKills)
{
    // The two depths lie close on either side of the limit of 250, so a small shift of the limit
    // fails one of them.
    for (const float depth : {249.9f, 250.1f})
    {
        SCOPED_TRACE(depth);
        fresh();
        makeHero();
        // With gravity off, the tick does not pull the body further down and blur a margin of 0.1.
        hero->getBody()->m_gravityEnabled = false;
        hero->setOfficialGroundContactStatus(false);
        hero->setPosition(kVectorF3(0.0f, 0.0f, -depth));
        // K_FLOAT_MAX as the distance to the ground says that none was found below the hero.
        hero->getBody()->setBodyGroundData(kVectorF3(0, 0, 1), false, kMath::K_FLOAT_MAX, nullptr);
        hero->tick(1.0f / 60.0f);
        EXPECT_EQ(hero->isDead(), depth > 250.0f);
    }
    // Ground somewhere below saves it.
    fresh();
    makeHero();
    hero->getBody()->m_gravityEnabled = false;
    hero->setOfficialGroundContactStatus(false);
    hero->setPosition(kVectorF3(0.0f, 0.0f, -300.0f));
    // The hero is past the limit at 300, but ground at a distance of 500 is known, and that alone
    // keeps it alive.
    hero->getBody()->setBodyGroundData(kVectorF3(0, 0, 1), false, 500.0f, nullptr);
    hero->tick(1.0f / 60.0f);
    EXPECT_FALSE(hero->isDead());
}

TEST_F(HeroBase, DetachingFromALedgeKeepsAHeroStandingOnIt)
{
    makeHero();
    kGameObject* thing = manager.getGameObject(kToken("Ledge"));
    ASSERT_NE(thing, nullptr);
    EXPECT_TRUE(sendHero("se_attachToLedge", baseArgs(thing->getID())));
    EXPECT_EQ(hero->getAttachee(), thing);
    // The body now reports contact at distance 0. The detach message then leaves the attachment in
    // place, since the hero is standing on the thing and not just hanging from it.
    hero->getBody()->setBodyGroundData(kVectorF3(0, 0, 1), true, 0.0f, nullptr);
    EXPECT_TRUE(sendHero("se_detachFromLedge"));
    EXPECT_EQ(hero->getAttachee(), thing);
    // Without contact the same message clears the attachment, although no new attach was sent in
    // between.
    hero->getBody()->setBodyGroundData(kVectorF3(0, 0, 1), false, 5.0f, nullptr);
    EXPECT_TRUE(sendHero("se_detachFromLedge"));
    EXPECT_EQ(hero->getAttachee(), nullptr);
}

TEST_F(HeroBase, TheSpeechIdleCountdownRunsOutOnceAndIsNotRestarted)
{
    makeHero();
    sendHero("se_startSpeechIdleCountDown");
    EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 4.0f);
    hero->tick(3.0f);
    sendHero("se_startSpeechIdleCountDown");
    // 4 - 3 leaves 1; a start message during a running countdown must not set it back to 4.
    EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 1.0f);
    EXPECT_FALSE(variableOf<bool>("shouldPlayRareIdle"));
    hero->tick(1.0f);
    EXPECT_TRUE(variableOf<bool>("shouldPlayRareIdle"));
    EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 0.0f);
    // Stopping clears the flag at the next frame.
    sendHero("se_stopSpeechIdleCountDown");
    // The stop message by itself changes nothing visible; the variable falls at the tick that
    // follows.
    EXPECT_TRUE(variableOf<bool>("shouldPlayRareIdle"));
    hero->tick(0.1f);
    EXPECT_FALSE(variableOf<bool>("shouldPlayRareIdle"));
}

TEST_F(HeroBase, EnteringASpeechIdleChoosesOneAndWaitsForItsDialog)
{
    makeHero();
    {
        // The first draw of seed 2 is 908: entry 0 of two, "talkA" with its
        // stream and prop.
        kSeededRand seed(2);
        sendHero("se_onEnteringSpeechIdle");
    }
    EXPECT_STREQ(variableOf<kToken>("idleAnimationName").str(), "talkA");
    EXPECT_STREQ(variableOf<kToken>("propIdleAttachment").str(), "Mug");
    EXPECT_TRUE(hero->isSpeechPrimed());
    // The arrival of the dialog sends the event and clears the primed state, so the second arrival
    // below adds no event.
    hero->onDialogStreamed();
    EXPECT_EQ(events("SPEECH_IDLE_PRIMED"), 1);
    EXPECT_FALSE(hero->isSpeechPrimed());
    hero->onDialogStreamed();
    EXPECT_EQ(events("SPEECH_IDLE_PRIMED"), 1);
    // A queued voice-over primes too; an ignored line forgets it.
    EXPECT_TRUE(sendHero("message_queueVoiceOver", baseArgs(kToken("VO\\HELLO.OGG"), std::int32_t(0))));
    EXPECT_EQ(callsStarting("voice"), (Lines{"voice VO\\HELLO.OGG"}));
    EXPECT_TRUE(hero->isSpeechPrimed());
    // Clears the primed state without an event, which is why the stream that follows leaves the
    // count at 1.
    hero->onDialogIgnored();
    hero->onDialogStreamed();
    EXPECT_EQ(events("SPEECH_IDLE_PRIMED"), 1);
}

TEST_F(HeroBase, TheGiantRobotCameraAndStrafingWriteTheirValues)
{
    makeHero();
    aGameCameraParams params;
    hero->setGameCameraParams(params);
    // With no modification active the hero writes no values at all, not even defaults.
    EXPECT_EQ(params.getCount(), 0);
    EXPECT_TRUE(sendHero("applyGiantRobotCameraModifications", baseArgs(true)));
    EXPECT_TRUE(hero->shouldUpdateGameCameraParams());
    hero->setGameCameraParams(params);
    const struct
    {
        const char* name;
        float value;
    } expected[] = {{"eMaxEyeDistance", 200.0f}, {"eIdealRadius", 105.0f}, {"eWeakMinRadius", 90.0f},
                    {"eMinimumRadius", 35.0f},   {"eLookAtOffset", 26.4f}, {"eAllowOrbitDistance", 200.0f}};
    EXPECT_EQ(params.getCount(), 6);
    for (const auto& e : expected)
    {
        const auto found = params.find(kToken(e.name));
        ASSERT_NE(found, params.end()) << e.name;
        EXPECT_FLOAT_EQ(found->data().template get<float>(), e.value) << e.name;
    }
    // Strafing adds its entry to the same parameters, independently of the giant-robot values
    // already in them.
    hero->getHeroController()->recordStrafeCameraChangeEvent(true);
    hero->setGameCameraParams(params);
    const auto align = params.find(kToken("eAlignCameraWithPlayerDirection"));
    ASSERT_NE(align, params.end());
    EXPECT_TRUE(align->data().template get<bool>());
    // A complete reset ends the giant-robot camera.
    hero->revive();
    // A new, empty set is needed, because the first one still holds the entries written before the
    // reset.
    aGameCameraParams after;
    // Strafing is ended by its own event, so that an entry still found below could not be blamed
    // on it.
    hero->getHeroController()->recordStrafeCameraChangeEvent(false);
    hero->setGameCameraParams(after);
    EXPECT_EQ(after.getCount(), 0);
}

TEST_F(HeroBase, ASnapshotKeepsThePowerLevelAndPoints)
{
    makeHero();
    hero->setHappySuperPower(15, 2);
    aPlayerMemento memento;
    // The flag chooses the direction: true writes the hero's state into the memento, false reads
    // it back.
    hero->scribeMemento(memento, true);
    EXPECT_TRUE(memento.hasPowerLevels());
    EXPECT_EQ(memento.m_powerLevel, 2);
    EXPECT_EQ(memento.m_powerPoints, 15);
    // Saving reset the hero completely.
    EXPECT_EQ(hero->getPowerUp().getPowerLevel(), 1);
    EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 0);
    // The reset checked above makes this a real test: level 2 and 15 points can come from nowhere
    // but the memento.
    hero->scribeMemento(memento, false);
    EXPECT_EQ(hero->getPowerUp().getPowerLevel(), 2);
    EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 15);
}

TEST_F(HeroBase, TheFallingDeathCameraIsToldTheCorpseAndPlayer)
{
    makeHero();
    const std::int32_t before = countOf("FallCam");
    EXPECT_TRUE(sendHero("death_fallingDeathHandler", baseArgs(0.0f)));
    EXPECT_EQ(countOf("FallCam"), before + 1);
    // With an empty name the effect comes from the archetype's list, which gives Wave1 for a hero
    // at level 1.
    EXPECT_TRUE(sendHero("se_spawnSlamShockwaveEffect", baseArgs(kToken(), false)));
    EXPECT_EQ(countOf("Wave1"), 1);
}

// ------------------------------------------------------------- archetype

TEST_F(HeroBase, TheArchetypeReadsItsItems)
{
    // Each pair replaces the line of one item in the hero's definition; the items not named keep
    // the fixture's values.
    makeHero({{"speechIdleAnimations", "string[] speechIdleAnimations = {\"t1\", \"t2\", \"t3\"};"},
              {"speechIdleProps", "string[] speechIdleProps = {};"},
              {"additionalMeleeAutoAimIgnores", "string[] additionalMeleeAutoAimIgnores = {\"crate\"};"}});
    const aHeroBaseArchetype& type = hero->getArchetype();
    ASSERT_EQ(type.getSpeechIdles().getCount(), 3);
    // The animations set the number of idles. Those without a stream or a prop still count and
    // hold empty tokens.
    const char* streams[] = {"LINE1", "", ""};
    for (std::int32_t i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(type.getSpeechIdles()[i].stream.str(), streams[i]);
        EXPECT_TRUE(type.getSpeechIdles()[i].prop.isEmpty());
    }
    EXPECT_EQ(type.getAdditionalMeleeAutoAimIgnores().toMask(),
              kObjectMask::getMaskFromToken(kToken("crate")));
    EXPECT_FLOAT_EQ(type.getComboStackingWindowTime(), 1.5f);
    EXPECT_FLOAT_EQ(variableOf<float>("attackSpeedHACK"), 1.25f);
    EXPECT_EQ(type.getIdleAnimations().getCount(), 2);
}

TEST_F(HeroBase, AMissingItemFailsTheArchetype)
{
    // Each item is left out on its own, so the error has to name that very item.
    for (const char* item :
         {"slamShockwaveEffectNames", "isDeathmatchVersion", "propIdleChance", "lightObjectDropVelocity"})
    {
        SCOPED_TRACE(item);
        fresh();
        // An empty text removes the item from the definition. The archetype is then refused as a
        // whole, and no half-read one is returned.
        EXPECT_EQ(loadHeroType({{item, ""}}, "aHeroBase"), nullptr);
        EXPECT_EQ(loadError, archetypetest::itemError("Hero", std::string("Could not get item: ") + item));
    }
    fresh();
    EXPECT_EQ(
        loadHeroType({{"propIdleAnimations", "string[] propIdleAnimations = {\"wave;flag\"};"}}, "aHeroBase"),
        nullptr);
    // Here the item exists but its content is wrong, which is reported by the parser's own message
    // and not as a missing item.
    EXPECT_EQ(loadError, aHeroBaseArchetype::PROP_IDLE_SEPARATOR_ERROR);
}

TEST(HeroBaseArchetype, PropIdleEntriesAreAnAnimationACommaAndAnAttachment)
{
    const struct
    {
        const char* entry;
        // Null marks an entry that must be accepted; the two names after it are read for those
        // rows alone. The second row shows that a space after the comma does not become part of
        // the attachment.
        const char* error;
        const char* animation;
        const char* attachment;
    } cases[] = {
        {"wave,flag", nullptr, "wave", "flag"},
        {"juggle, balls", nullptr, "juggle", "balls"},
        {"wave;flag", aHeroBaseArchetype::PROP_IDLE_SEPARATOR_ERROR, nullptr, nullptr},
        {"wave,flag,pole", aHeroBaseArchetype::PROP_IDLE_EXTRA_ERROR, nullptr, nullptr},
        {"wave", aHeroBaseArchetype::PROP_IDLE_SEPARATOR_ERROR, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        aHeroBaseArchetype type;
        ktArray<kToken> list;
        // A good entry goes first, so that a bad second one also shows what happens to the entries
        // already read.
        list.add(kToken("first,one"));
        list.add(kToken(c.entry));
        kString error;
        EXPECT_EQ(type.readPropIdle(list, error), c.error == nullptr);
        EXPECT_STREQ(error.c_str(), c.error ? c.error : "");
        // Entries before a bad one stay.
        ASSERT_EQ(type.getPropIdles().getCount(), c.error ? 1 : 2);
        EXPECT_STREQ(type.getPropIdles()[0].animation.str(), "first");
        if (!c.error)
        {
            EXPECT_STREQ(type.getPropIdles()[1].animation.str(), c.animation);
            EXPECT_STREQ(type.getPropIdles()[1].attachment.str(), c.attachment);
        }
    }
    // An empty list is no error, and without entries there is no prop animation to play.
    aHeroBaseArchetype empty;
    kString error;
    EXPECT_TRUE(empty.readPropIdle(ktArray<kToken>(), error));
    EXPECT_FALSE(empty.shouldPlayPropAnimation());
}

TEST_F(HeroBase, ShockwavesOfLevelsBeyondTheListTakeTheFirst)
{
    makeHero();
    const aHeroBaseArchetype& type = hero->getArchetype();
    // Indexed by power level. Level 1 takes the first entry, 2 the second and 3 the third; 0 and 4
    // lie outside the list and fall back to the first.
    const char* expected[] = {"Wave1", "Wave1", "Wave2", "Wave3", "Wave1"};
    for (std::int32_t power = 0; power <= 4; ++power)
        EXPECT_STREQ(type.getSlamShockwaveEffectName(power).str(), expected[power]) << power;
    fresh();
    makeHero({{"slamShockwaveEffectNames", "string[] slamShockwaveEffectNames = {\"Wave1\"};"}});
    EXPECT_STREQ(hero->getArchetype().getSlamShockwaveEffectName(3).str(), "Wave1");
    fresh();
    // With no entry to fall back on, both lookups return an empty token instead of reading the
    // list.
    makeHero({{"slamShockwaveEffectNames", "string[] slamShockwaveEffectNames = {};"},
              {"idleAnimations", "string[] idleAnimations = {};"}});
    EXPECT_TRUE(hero->getArchetype().getSlamShockwaveEffectName(2).isEmpty());
    EXPECT_TRUE(hero->getArchetype().getRandomIdleAnimation().isEmpty());
    // Nothing to spawn.
    EXPECT_TRUE(sendHero("se_spawnSlamShockwaveEffect", baseArgs(kToken(), false)));
}

// The engine's sequence as its header gives it: state = state * 1103515245 +
// 12345, the draw bits 16 to 30.
std::int32_t nextDraw(std::uint32_t& state)
{
    // The arithmetic is unsigned on purpose: it wraps modulo 2 to the 32nd, where a signed
    // overflow would be undefined.
    state = state * 1103515245u + 12345u;
    // Keeps 15 bits, so a draw lies between 0 and 32767.
    return static_cast<std::int32_t>((state >> 16) & 0x7fff);
}

TEST(HeroBaseArchetype, RandomIndicesStayInsideTheList)
{
    // An empty list gives index 0, so a caller has to check for emptiness itself before using it.
    EXPECT_EQ(aHeroBaseArchetype::calcRandomIndex(0), 0);
    for (const std::uint32_t seed : {1u, 7u, 12345u})
    {
        kSeededRand seeded(seed);
        // Follows the engine's state from the same seed. The two stay in step as long as each call
        // of calcRandomIndex takes exactly one draw, also for a list of one.
        std::uint32_t state = seed;
        for (std::int32_t count : {1, 2, 3, 10})
        {
            const std::int32_t draw = nextDraw(state);
            const std::int32_t index = aHeroBaseArchetype::calcRandomIndex(count);
            const auto expected = static_cast<std::int32_t>(std::floor(count * (draw / 32767.0f)));
            // The top draw, 32767, makes the fraction exactly 1: for a count of 3 the product is
            // 3, one past the end, and is brought back to 2.
            EXPECT_EQ(index, expected < count - 1 ? expected : count - 1) << seed << " " << count;
            EXPECT_GE(index, 0);
            EXPECT_LT(index, count);
        }
    }
}
} // namespace
