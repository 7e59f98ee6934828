// The hero base: its 35 messages and their argument kinds, power points lost
// when hurt with one dropped pickup each, the pad shake, falling damage,
// jump-zone launches waiting for the ground, mega damage running out, death
// by falling, ledges, speech idles, the giant-robot camera and snapshots;
// and its archetype's lists (speech idles, prop idles, shockwaves, random
// picks).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "aHeroSystem_HeroSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"

namespace
{
using herotest::g_calls;
using Lines = std::vector<std::string>;

class HeroBase : public herotest::HeroFixture
{
protected:
    void hurt(float damage, bool invulnerable = false)
    {
        hero->sufferDamage(7, aDamageMask(), kVectorF3(1.0f, 0.0f, 0.0f), damage, -1, invulnerable);
    }
    void withPoints(std::int32_t points)
    {
        hero->setHappySuperPower(points, 1);
        std::int32_t change = 0;
        hero->getPowerUp().tick(change);
    }
};

template <class... T> kMessageVariantArray baseArgs(const T&... values)
{
    kMessageVariantArray a;
    (a.add(values), ...);
    return a;
}

TEST_F(HeroBase, EveryMessageIsDeliveredWithItsArgumentKinds)
{
    makeHero();
    const kToken none;
    const struct
    {
        const char* name;
        kMessageVariantArray args;
    } cases[] = {
        {"message_jumpZoneLaunch", baseArgs(1.5f)},
        {"message_queueVoiceOver", baseArgs(kToken("VO1"), std::int32_t(0))},
        {"message_attackParried", baseArgs(std::int32_t(0), kVectorF3(1, 0, 0))},
        {"controller_onAction", baseArgs(std::int32_t(55))},
        {"message_addActionableObject", baseArgs(std::int32_t(55))},
        {"message_removeActionableObject", baseArgs(std::int32_t(55))},
        {"se_attachToLedge", baseArgs(std::int32_t(55))},
        {"se_detachFromLedge", baseArgs()},
        {"se_startCharging", baseArgs()},
        {"se_stopCharging", baseArgs()},
        {"se_spawnSlamShockwaveEffect", baseArgs(none, false)},
        {"se_takeFallingDamage", baseArgs()},
        {"se_startSpeechIdleCountDown", baseArgs()},
        {"se_stopSpeechIdleCountDown", baseArgs()},
        {"se_onEnteringIdle", baseArgs()},
        {"se_onEnteringSpeechIdle", baseArgs()},
        {"se_onCancelSpeechIdle", baseArgs()},
        {"se_useJumpZoneCameraModifications", baseArgs()},
        {"se_startLargeObjectReach", baseArgs()},
        {"se_throwableObjectAttach", baseArgs()},
        {"se_largeObjectSlide", baseArgs()},
        {"se_cancelThrowableObjectPickUp", baseArgs()},
        {"se_throwThrowableObject", baseArgs()},
        {"se_throwDownThrowableObject", baseArgs()},
        {"se_dropThrowableObject", baseArgs()},
        {"se_shouldLedgeGrab", baseArgs(true)},
        {"se_areaAttackPerformed", baseArgs()},
        {"se_enableMeleeAttackAutoAiming", baseArgs(30.0f)},
        {"se_disableMeleeAttackAutoAiming", baseArgs()},
        {"se_overrideDirectionToFaceCamera", baseArgs(true, false)},
        {"death_burntHandler", baseArgs(1.0f)},
        {"death_fallingDeathHandler", baseArgs(1.0f)},
        {"applyGiantRobotCameraModifications", baseArgs(false)},
        {"debug_powerUpPlayer", baseArgs()},
        {"debug_powerDownPlayer", baseArgs()},
    };
    static_assert(sizeof(cases) / sizeof(cases[0]) == aHeroBase::MESSAGE_COUNT);
    for (const auto& c : cases)
        EXPECT_TRUE(sendHero(c.name, c.args)) << c.name;
    // A long where a float is wanted is not delivered.
    fresh();
    makeHero();
    sendHero("message_jumpZoneLaunch", baseArgs(std::int32_t(2)));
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
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.damage);
        fresh();
        makeHero();
        withPoints(c.carried);
        hero->setCheatUnlimitedPowerUp(c.unlimited);
        hurt(c.damage);
        EXPECT_EQ(hero->getPowerUp().getPowerPoints(), c.left);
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
        hero->getLife().setHealth(1000.0f);
        log.clear();
        hurt(c.damage, c.invulnerable);
        EXPECT_EQ(log, c.rumble ? Lines{c.rumble} : Lines{});
    }
}

TEST_F(HeroBase, FallingDamageIsTwentyAndCostsPoints)
{
    makeHero();
    withPoints(10);
    EXPECT_TRUE(sendHero("se_takeFallingDamage"));
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 80.0f);
    EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 7);
    // The hero hurt itself.
    EXPECT_EQ(callsStarting("gameplay event_avatarDamaged"), (Lines{"gameplay event_avatarDamaged 1 1"}));
}

TEST_F(HeroBase, AJumpZoneLaunchWaitsForTheGround)
{
    makeHero();
    hero->setOfficialGroundContactStatus(false);
    EXPECT_TRUE(sendHero("message_jumpZoneLaunch", baseArgs(2.5f)));
    hero->processJumpZoneLaunches();
    EXPECT_EQ(events("JUMPPAD_LAUNCH"), 0);
    EXPECT_TRUE(hero->isJumpZoneLaunchPending());
    hero->setOfficialGroundContactStatus(true);
    hero->processJumpZoneLaunches();
    EXPECT_EQ(events("JUMPPAD_LAUNCH"), 1);
    EXPECT_FLOAT_EQ(variableOf<float>("jumpScaling"), 2.5f);
    EXPECT_FLOAT_EQ(hero->getJumpScaling(), 1.0f);
    EXPECT_FALSE(hero->isJumpZoneLaunchPending());
    hero->processJumpZoneLaunches();
    EXPECT_EQ(events("JUMPPAD_LAUNCH"), 1);
}

TEST_F(HeroBase, MegaDamageKeepsTheLongerTimeAndEndsOnTime)
{
    makeHero();
    hero->pickUpMegaDamage(8.0f, kToken("Mega"));
    hero->pickUpMegaDamage(5.0f, kToken("Mega"));
    EXPECT_FLOAT_EQ(hero->getMegaDamageTime(), 8.0f);
    hero->pickUpMegaDamage(10.0f, kToken("Mega"));
    EXPECT_FLOAT_EQ(hero->getMegaDamageTime(), 10.0f);
    EXPECT_EQ(callsStarting("multiplier"), (Lines(3, "multiplier MegaDamage on")));
    g_calls.clear();
    hero->processMegaDamage(9.5f);
    EXPECT_TRUE(callsStarting("multiplier").empty());
    hero->processMegaDamage(0.5f);
    EXPECT_EQ(callsStarting("multiplier"), (Lines{"multiplier MegaDamage off"}));
}

TEST_F(HeroBase, AFallBeyondTwoHundredFiftyWithNoGroundKills)
{
    for (const float depth : {249.9f, 250.1f})
    {
        SCOPED_TRACE(depth);
        fresh();
        makeHero();
        hero->getBody()->m_gravityEnabled = false;
        hero->setOfficialGroundContactStatus(false);
        hero->setPosition(kVectorF3(0.0f, 0.0f, -depth));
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
    hero->getBody()->setBodyGroundData(kVectorF3(0, 0, 1), true, 0.0f, nullptr);
    EXPECT_TRUE(sendHero("se_detachFromLedge"));
    EXPECT_EQ(hero->getAttachee(), thing);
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
    EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 1.0f);
    EXPECT_FALSE(variableOf<bool>("shouldPlayRareIdle"));
    hero->tick(1.0f);
    EXPECT_TRUE(variableOf<bool>("shouldPlayRareIdle"));
    EXPECT_FLOAT_EQ(hero->getSpeechIdleTime(), 0.0f);
    // Stopping clears the flag at the next frame.
    sendHero("se_stopSpeechIdleCountDown");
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
    hero->onDialogStreamed();
    EXPECT_EQ(events("SPEECH_IDLE_PRIMED"), 1);
    EXPECT_FALSE(hero->isSpeechPrimed());
    hero->onDialogStreamed();
    EXPECT_EQ(events("SPEECH_IDLE_PRIMED"), 1);
    // A queued voice-over primes too; an ignored line forgets it.
    EXPECT_TRUE(sendHero("message_queueVoiceOver", baseArgs(kToken("VO\\HELLO.OGG"), std::int32_t(0))));
    EXPECT_EQ(callsStarting("voice"), (Lines{"voice VO\\HELLO.OGG"}));
    EXPECT_TRUE(hero->isSpeechPrimed());
    hero->onDialogIgnored();
    hero->onDialogStreamed();
    EXPECT_EQ(events("SPEECH_IDLE_PRIMED"), 1);
}

TEST_F(HeroBase, TheGiantRobotCameraAndStrafingWriteTheirValues)
{
    makeHero();
    aGameCameraParams params;
    hero->setGameCameraParams(params);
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
    hero->getHeroController()->recordStrafeCameraChangeEvent(true);
    hero->setGameCameraParams(params);
    const auto align = params.find(kToken("eAlignCameraWithPlayerDirection"));
    ASSERT_NE(align, params.end());
    EXPECT_TRUE(align->data().template get<bool>());
    // A complete reset ends the giant-robot camera.
    hero->revive();
    aGameCameraParams after;
    hero->getHeroController()->recordStrafeCameraChangeEvent(false);
    hero->setGameCameraParams(after);
    EXPECT_EQ(after.getCount(), 0);
}

TEST_F(HeroBase, ASnapshotKeepsThePowerLevelAndPoints)
{
    makeHero();
    hero->setHappySuperPower(15, 2);
    aPlayerMemento memento;
    hero->scribeMemento(memento, true);
    EXPECT_TRUE(memento.hasPowerLevels());
    EXPECT_EQ(memento.m_powerLevel, 2);
    EXPECT_EQ(memento.m_powerPoints, 15);
    // Saving reset the hero completely.
    EXPECT_EQ(hero->getPowerUp().getPowerLevel(), 1);
    EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 0);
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
    EXPECT_TRUE(sendHero("se_spawnSlamShockwaveEffect", baseArgs(kToken(), false)));
    EXPECT_EQ(countOf("Wave1"), 1);
}

// ------------------------------------------------------------- archetype

TEST_F(HeroBase, TheArchetypeReadsItsItems)
{
    makeHero({{"speechIdleAnimations", "string[] speechIdleAnimations = {\"t1\", \"t2\", \"t3\"};"},
              {"speechIdleProps", "string[] speechIdleProps = {};"},
              {"additionalMeleeAutoAimIgnores", "string[] additionalMeleeAutoAimIgnores = {\"crate\"};"}});
    const aHeroBaseArchetype& type = hero->getArchetype();
    ASSERT_EQ(type.getSpeechIdles().getCount(), 3);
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
    for (const char* item :
         {"slamShockwaveEffectNames", "isDeathmatchVersion", "propIdleChance", "lightObjectDropVelocity"})
    {
        SCOPED_TRACE(item);
        fresh();
        EXPECT_EQ(loadHeroType({{item, ""}}, "aHeroBase"), nullptr);
        EXPECT_EQ(loadError, std::string("Could not get item: ") + item);
    }
    fresh();
    EXPECT_EQ(
        loadHeroType({{"propIdleAnimations", "string[] propIdleAnimations = {\"wave;flag\"};"}}, "aHeroBase"),
        nullptr);
    EXPECT_EQ(loadError, aHeroBaseArchetype::PROP_IDLE_SEPARATOR_ERROR);
}

TEST(HeroBaseArchetype, PropIdleEntriesAreAnAnimationACommaAndAnAttachment)
{
    const struct
    {
        const char* entry;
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
    aHeroBaseArchetype empty;
    kString error;
    EXPECT_TRUE(empty.readPropIdle(ktArray<kToken>(), error));
    EXPECT_FALSE(empty.shouldPlayPropAnimation());
}

TEST_F(HeroBase, ShockwavesOfLevelsBeyondTheListTakeTheFirst)
{
    makeHero();
    const aHeroBaseArchetype& type = hero->getArchetype();
    const char* expected[] = {"Wave1", "Wave1", "Wave2", "Wave3", "Wave1"};
    for (std::int32_t power = 0; power <= 4; ++power)
        EXPECT_STREQ(type.getSlamShockwaveEffectName(power).str(), expected[power]) << power;
    fresh();
    makeHero({{"slamShockwaveEffectNames", "string[] slamShockwaveEffectNames = {\"Wave1\"};"}});
    EXPECT_STREQ(hero->getArchetype().getSlamShockwaveEffectName(3).str(), "Wave1");
    fresh();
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
    state = state * 1103515245u + 12345u;
    return static_cast<std::int32_t>((state >> 16) & 0x7fff);
}

TEST(HeroBaseArchetype, RandomIndicesStayInsideTheList)
{
    EXPECT_EQ(aHeroBaseArchetype::calcRandomIndex(0), 0);
    for (const std::uint32_t seed : {1u, 7u, 12345u})
    {
        kSeededRand seeded(seed);
        std::uint32_t state = seed;
        for (std::int32_t count : {1, 2, 3, 10})
        {
            const std::int32_t draw = nextDraw(state);
            const std::int32_t index = aHeroBaseArchetype::calcRandomIndex(count);
            const auto expected = static_cast<std::int32_t>(std::floor(count * (draw / 32767.0f)));
            EXPECT_EQ(index, expected < count - 1 ? expected : count - 1) << seed << " " << count;
            EXPECT_GE(index, 0);
            EXPECT_LT(index, count);
        }
    }
}
} // namespace
