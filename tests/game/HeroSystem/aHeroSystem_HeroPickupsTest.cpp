// The ten pickups a hero collects, taken through the player's collector
// interface as a pickup object hands them over: what each wants, the event,
// cue and level news it gives and what it changes.
#include <gtest/gtest.h>

#include <limits>

#include "aHeroSystem_HeroSupport.h"

namespace
{
using herotest::g_calls;
using Lines = std::vector<std::string>;

// Every test here compares g_calls as a whole, so a missing, extra or reordered line fails it.
// makeHero() clears that log last, which lets a test compare right after it without clearing
// first.
class HeroPickups : public herotest::HeroFixture
{
protected:
    // Needs makeHero() to have run, since it asks the current hero for the interface and
    // dereferences the answer.
    aiPickupCollector& collector()
    {
        return *internal_query_interface<aiPickupCollector>("aiPickupCollector", hero);
    }
    // Asks first, as a pickup does; whether it was taken.
    bool offer(const char* type, float value, const char* name = "Thing")
    {
        // A refused offer returns before collectPickup(), so after a false the log must show
        // nothing from the pickup.
        if (!collector().shouldCollectPickup(kToken(type)))
            return false;
        collector().collectPickup(kToken(type), value, kToken(name));
        return true;
    }
};

TEST_F(HeroPickups, HealthHealsUpToTheMaximumTimesTheDifficulty)
{
    // On normal the value counts once and stops at 100: 99 + 10 gives 100. On hard it counts
    // twice: 50 + 10 x 2 gives 70.
    const struct
    {
        avatartest::tAvatarLevel::eDifficulty difficulty;
        float health;
        float value;
        bool taken;
        float after;
    } cases[] = {
        {avatartest::tAvatarLevel::DIFFICULTY_NORMAL, 100.0f, 10.0f, false, 100.0f}, // full: refused
        {avatartest::tAvatarLevel::DIFFICULTY_NORMAL, 99.0f, 10.0f, true, 100.0f},   // not beyond
        {avatartest::tAvatarLevel::DIFFICULTY_NORMAL, 50.0f, 10.0f, true, 60.0f},
        {avatartest::tAvatarLevel::DIFFICULTY_HARD, 50.0f, 10.0f, true, 70.0f}, // x2 on hard
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.health);
        // Each case needs its own hero, and the difficulty is set on the level before that hero is
        // made.
        fresh();
        heroLevel.difficulty = c.difficulty;
        makeHero();
        hero->getLife().setHealth(c.health);
        // Drops whatever setting the health may have logged, so only the offer is compared.
        g_calls.clear();
        EXPECT_EQ(offer("Health", c.value), c.taken);
        EXPECT_FLOAT_EQ(hero->getLife().getHealth(), c.after);
        EXPECT_EQ(g_calls,
                  c.taken ? (Lines{"gameplay event_pickupCollectedHealth 1 -1", "cue CueH"}) : Lines{});
    }
}

TEST_F(HeroPickups, VeltriumAddsWholePointsUpToTheMaximum)
{
    makeHero();
    // The fraction is cut off, not rounded: 2.9 adds 2 to a count that starts at 0.
    EXPECT_TRUE(offer("Veltrium", 2.9f));
    EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 2);
    EXPECT_EQ(g_calls, (Lines{"gameplay event_pickupCollectedVeltrium 1 -1", "cue CueV"}));
    // 30 is powerPointCountMaximum in heroDDF(). At the maximum the pickup is refused, as health
    // is when full.
    hero->getPowerUp().setPowerPointCount(30);
    EXPECT_FALSE(offer("Veltrium", 1.0f));
    EXPECT_EQ(hero->getPowerUp().getPowerPoints(), 30);
}

// Values from data beyond the integers: the count still ends at the maximum
// (30) or at none.
TEST_F(HeroPickups, VeltriumBeyondTheIntegersStaysWithinTheCount)
{
    // Converting a float that is NaN or outside the integer's range is undefined in C++, so the
    // limit has to be applied before the conversion. 10 with -3e9 ends at 0, and NaN leaves the 10
    // as it was.
    const struct
    {
        std::int32_t before;
        float value;
        std::int32_t after;
    } cases[] = {
        {0, 3e9f, 30},
        {5, 1e30f, 30},
        {29, std::numeric_limits<float>::infinity(), 30},
        {10, -3e9f, 0},
        {10, std::numeric_limits<float>::quiet_NaN(), 10},
    };
    makeHero();
    for (const auto& c : cases)
    {
        // The count is set anew for each case, so one hero serves them all. Each starting count is
        // below 30, which is why even the NaN pickup is taken.
        hero->getPowerUp().setPowerPointCount(c.before);
        EXPECT_TRUE(offer("Veltrium", c.value)) << c.value;
        EXPECT_EQ(hero->getPowerUp().getPowerPoints(), c.after) << c.value;
    }
}

TEST_F(HeroPickups, InvisibilityInvincibilityAndMegaDamageAreAlwaysTaken)
{
    makeHero();
    EXPECT_TRUE(offer("Invisibility", 3.0f));
    EXPECT_TRUE(hero->getVisuals().isInvisible());
    // The pickup's name becomes the key of the invincibility timer, which the lookup below relies
    // on.
    EXPECT_TRUE(offer("Invincibility", 4.0f, "Star"));
    EXPECT_TRUE(hero->getLife().isInvincible());
    EXPECT_NE(hero->getLife().getInvincibilityTimers().find(kToken("Star")),
              hero->getLife().getInvincibilityTimers().end());
    EXPECT_TRUE(offer("MegaDamage", 5.0f));
    // No frame has run since the pickup, so the full 5 seconds are left.
    EXPECT_FLOAT_EQ(hero->getMegaDamageTime(), 5.0f);
    // All three play the same cue as Veltrium. Only mega damage also switches a melee multiplier,
    // after its event and cue.
    EXPECT_EQ(g_calls, (Lines{"gameplay event_pickupCollectedInvisibility 1 -1", "cue CueV",
                              "gameplay event_pickupCollectedInvincibility 1 -1", "cue CueV",
                              "gameplay event_pickupCollectedMegaDamage 1 -1", "cue CueV",
                              "multiplier MegaDamage on"}));
}

TEST_F(HeroPickups, EveryMoneyPickupAddsOneToTheBank)
{
    makeHero();
    for (const char* type : {"SilverCoin", "GoldCoin", "MoneyBag"})
    {
        SCOPED_TRACE(type);
        g_calls.clear();
        // The 25 offered has no effect on the transaction, which ends in 1 for all three types.
        EXPECT_TRUE(offer(type, 25.0f));
        EXPECT_EQ(g_calls, (Lines{"gameplay event_pickupCollectedCoin 1 -1", "cue CueC",
                                  "level message_bankTransaction 0 1"}));
    }
}

TEST_F(HeroPickups, StatuesAndSkinsAreNewsForTheCampaign)
{
    makeHero();
    EXPECT_TRUE(offer("RareStatue", 1.0f, "Idol3"));
    // A statue gives a cue and a level message with its name but no gameplay event; a skin gives
    // the level message alone.
    EXPECT_EQ(g_calls, (Lines{"cue PICKUP_IDOL", "level message_rareStatueCollected 0 Idol3"}));
    g_calls.clear();
    EXPECT_TRUE(offer("Skin", 1.0f, "GoldSuit"));
    EXPECT_EQ(g_calls, (Lines{"level message_skinCollected 0 GoldSuit"}));
}

TEST_F(HeroPickups, WithoutAnInventoryTheCampaignPickupsAreRefused)
{
    heroLevel.hasInventory = false;
    makeHero();
    for (const char* type : {"SilverCoin", "GoldCoin", "MoneyBag", "RareStatue", "Skin"})
        EXPECT_FALSE(offer(type, 1.0f)) << type;
    // Mega damage does not depend on the inventory, so it is still taken. "Key" is not among the
    // ten types and is refused.
    EXPECT_TRUE(offer("MegaDamage", 1.0f));
    EXPECT_FALSE(offer("Key", 1.0f));
}

TEST_F(HeroPickups, AHeroWithoutAPadTakesNothing)
{
    makeHero();
    hero->relinquishController();
    // A frame of no length follows the loss of the pad, just as makeHero() runs one after
    // assigning it.
    tickFrame(0.0f);
    // With health at 10 a played hero would want the Health pickup, so its refusal below must come
    // from the missing pad.
    hero->getLife().setHealth(10.0f);
    g_calls.clear();
    for (const char* type : {"Health", "Veltrium", "Invisibility", "Invincibility", "MegaDamage",
                             "SilverCoin", "GoldCoin", "MoneyBag", "RareStatue", "Skin"})
    {
        EXPECT_FALSE(collector().shouldCollectPickup(kToken(type))) << type;
        // Collects in spite of the refusal, to show that collectPickup() checks for itself and
        // changes nothing.
        collector().collectPickup(kToken(type), 5.0f, kToken("X"));
    }
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 10.0f);
}
} // namespace
