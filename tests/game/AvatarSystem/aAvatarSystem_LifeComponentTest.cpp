// The life component: maximum health from the type's items, the player count
// and the difficulty; damage, death and its notices in order; invincibility
// timers; the health ratio; resets.
#include <gtest/gtest.h>

#include <string>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AvatarSystem/aAvatarSystem_LifeComponent.h"
#include "tests/support/kTestSupport_ItemRecord.h"
#include "tests/support/kTestSupport_RecordingLevel.h"

namespace
{
// Every test gets a complete record that it may edit before initialising the component from it.
class LifeComponentTest : public ::testing::Test
{
protected:
    // Stores all eight items that initialise requires. One test also calls it again midway to
    // restore the record.
    void SetUp() override
    {
        setItem(record, "maxHealth", 100.0f);
        setItem(record, "additionalPlayersHealthModifier", 0.5f);
        setItem(record, "notifiesGameLevelOnDeath", true);
        setItem(record, "eventToSendGameLevelOnDeath", kToken("message_enemyDied"));
        setItem(record, "notifiesGameLevelOnSpawn", true);
        setItem(record, "eventToSendGameLevelOnSpawn", kToken("message_enemySpawned"));
        setItem(record, "defaultDeathCallbackFunction", kToken("death_defaultHandler"));
        // An entry holds a priority, the callback's name and the damage it answers to. Here Fire
        // damage leads to death_burnt, and other damage falls to the default handler.
        setItem(record, "deathCallbackFunctions", tokenList({"0.5, death_burnt, Fire"}));
    }

    bool initialise()
    {
        // Cleared so that a message found afterwards belongs to this call and not to an earlier
        // refusal.
        error = "";
        return life.initialise(manager, level, handler, record, error);
    }
    // A component of maxHealth, one player, nothing logged yet.
    void make(float maxHealth)
    {
        setItem(record, "maxHealth", maxHealth);
        // A fatal assertion in a helper leaves only the helper. The calling test carries on after
        // the failure is recorded.
        ASSERT_TRUE(initialise()) << error.c_str();
        log.clear();
    }

    // Shared by the level and the handler, which take it by reference and so must be declared
    // after it. One list shows the order of calls between the two.
    kCallLog log;
    kRecordingGameLevel level{log};
    kRecordingMessageHandler handler{log};
    kGameObjectManager manager;
    kGameObjectRecord record;
    aLifeComponent life;
    kString error;
};

aDamageMask fire()
{
    return aDamageMask::fromName(kToken("Fire"));
}

// Each player after the first adds the modifier's share of the base: 100 + 100 * 0.5 * (players -
// 1), so three players give 200.
TEST_F(LifeComponentTest, MaximumHealthGrowsWithPlayersAndDifficulty)
{
    struct
    {
        std::int32_t players;
        float expected;
    } cases[] = {{1, 100.0f}, {2, 150.0f}, {3, 200.0f}};
    for (const auto& c : cases)
    {
        level.logicalPlayers = c.players;
        // A new component for each case, so that no health carries over from the previous player
        // count.
        aLifeComponent fresh;
        ASSERT_TRUE(fresh.initialise(manager, level, handler, record, error)) << error.c_str();
        EXPECT_EQ(fresh.getHealth(), c.expected) << c.players;
        EXPECT_EQ(fresh.getMaxHealth(), c.expected) << c.players;
    }
    level.logicalPlayers = 2;
    ASSERT_TRUE(initialise());
    // Doubles the maximum already scaled for two players, 150 to 300, and leaves the current
    // health alone.
    life.baseHealthMultiply(2.0f);
    EXPECT_EQ(life.getBaseMaxHealth(), 300.0f);
    EXPECT_EQ(life.getHealth(), 150.0f); // until the next full reset
    life.processResetMessage(false);
    EXPECT_EQ(life.getHealth(), 300.0f);
    EXPECT_EQ(life.getMaxHealth(), 300.0f);
}

TEST_F(LifeComponentTest, RefusesNoHealthMissingItemsAndUnparsableCallbacks)
{
    for (float health : {0.0f, -5.0f})
    {
        setItem(record, "maxHealth", health);
        EXPECT_FALSE(initialise());
        EXPECT_STREQ(error.c_str(), "Maximum health can not be zero or negative");
    }
    // Made valid again so that the refusals below can come only from the callback list.
    setItem(record, "maxHealth", 100.0f);
    // Both entries have priority 0.5. Different names and damage types do not make up for the tie,
    // and the whole list is refused.
    setItem(record, "deathCallbackFunctions",
            tokenList({"0.5, death_burnt, Fire", "0.5, death_frozen, Ice"}));
    EXPECT_FALSE(initialise());
    EXPECT_STREQ(error.c_str(), "Failure to parse due to a repeated priority");
    // A name alone, without priority and damage type, does not have the form of an entry.
    setItem(record, "deathCallbackFunctions", tokenList({"death_burnt"}));
    EXPECT_FALSE(initialise());
    EXPECT_STREQ(error.c_str(), aPrioritizedDamageMaskToStringMapper::FORM_ERROR);

    const char* items[] = {"maxHealth",
                           "additionalPlayersHealthModifier",
                           "notifiesGameLevelOnDeath",
                           "eventToSendGameLevelOnDeath",
                           "notifiesGameLevelOnSpawn",
                           "eventToSendGameLevelOnSpawn",
                           "defaultDeathCallbackFunction",
                           "deathCallbackFunctions"};
    for (const char* item : items)
    {
        // Puts back the item removed in the previous pass, so exactly one is missing each time and
        // the error must name it.
        SetUp();
        record.getInstanceValues().remove(kToken(item));
        EXPECT_FALSE(initialise());
        EXPECT_EQ(std::string(error.c_str()), std::string("Could not get item: ") + item);
    }
    // An item of another type counts as missing.
    SetUp();
    // The literal is an int, whereas the setup stores a float.
    setItem(record, "maxHealth", 100);
    EXPECT_FALSE(initialise());
    EXPECT_STREQ(error.c_str(), "Could not get item: maxHealth");
}

TEST_F(LifeComponentTest, KillingDamageNotifiesTheLevelThenRunsTheCallback)
{
    make(20.0f);
    // 30 damage against 20 health stops at 0 and does not go to -10.
    life.receiveDamage(30.0f, fire(), 77);
    EXPECT_EQ(life.getHealth(), 0.0f);
    EXPECT_TRUE(life.isDead());
    EXPECT_TRUE(life.hasHealthChanged());
    // Fatal, because the lines below index into the log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, "level");
    EXPECT_STREQ(log[0].name.str(), "message_enemyDied");
    ASSERT_EQ(log[0].args.getCount(), 1);
    EXPECT_EQ(log[0].args[0].get<std::int32_t>(), 77);
    EXPECT_EQ(log[1].receiver, "handler");
    EXPECT_STREQ(log[1].name.str(), "death_burnt");
    ASSERT_EQ(log[1].args.getCount(), 1);
    // The callback receives the full damage dealt, 30, not the 20 points of health that were left.
    EXPECT_EQ(log[1].args[0].get<float>(), 30.0f);

    // Dead: more damage or a second death changes and sends nothing.
    log.clear();
    // Clears the change flag left by the killing blow. Otherwise the check below could not show
    // that the later calls leave it alone.
    life.tick(0.1f);
    life.receiveDamage(5.0f, fire(), 77);
    life.die(fire(), 77);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(life.hasHealthChanged());
    EXPECT_EQ(life.getHealth(), 0.0f);
}

TEST_F(LifeComponentTest, DamageThatLeavesHealthOnlyMarksTheChange)
{
    make(20.0f);
    life.receiveDamage(5.0f, fire(), 3);
    EXPECT_EQ(life.getHealth(), 15.0f);
    EXPECT_TRUE(life.hasHealthChanged());
    EXPECT_FALSE(life.isDead());
    EXPECT_TRUE(log.empty());
    // The change flag lasts until the next tick.
    life.tick(0.1f);
    EXPECT_FALSE(life.hasHealthChanged());
    life.receiveHealing(50.0f);
    // 15 + 50 is capped at the maximum of 20.
    EXPECT_EQ(life.getHealth(), 20.0f);
    EXPECT_TRUE(life.hasHealthChanged());
}

TEST_F(LifeComponentTest, DieHandsTheMaximumToTheDefaultCallback)
{
    make(40.0f);
    // Brings health down to 30, so that the maximum and the remaining health differ when die is
    // called.
    life.receiveDamage(10.0f, aDamageMask(), -1);
    life.die(aDamageMask(), 9);
    EXPECT_EQ(life.getHealth(), 0.0f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, "level");
    EXPECT_EQ(log[0].args[0].get<std::int32_t>(), 9);
    // An empty mask matches no entry in the callback list, so the default is used.
    EXPECT_STREQ(log[1].name.str(), "death_defaultHandler");
    // The amount passed on is the maximum of 40, not the 30 that remained.
    EXPECT_EQ(log[1].args[0].get<float>(), 40.0f);
}

TEST_F(LifeComponentTest, SpawnNoticeCarriesTheObjectId)
{
    make(10.0f);
    life.sendSpawnNotifications(5);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, "level");
    EXPECT_STREQ(log[0].name.str(), "message_enemySpawned");
    EXPECT_EQ(log[0].args[0].get<std::int32_t>(), 5);
}

TEST_F(LifeComponentTest, NoticesFollowTheTypesSwitches)
{
    // The switches have to be changed before make, which initialises the component from the
    // record.
    setItem(record, "notifiesGameLevelOnDeath", false);
    setItem(record, "notifiesGameLevelOnSpawn", false);
    make(10.0f);
    life.sendSpawnNotifications(5);
    // Damage equal to the health leaves exactly 0, which counts as death. The callback runs even
    // with the level's notices off.
    life.receiveDamage(10.0f, aDamageMask(), 1);
    ASSERT_EQ(log.size(), 1u); // the callback only
    EXPECT_EQ(log[0].receiver, "handler");
}

TEST_F(LifeComponentTest, InvincibilityTimersRunDownAndBlockDamage)
{
    make(20.0f);
    // A 0-s timer blocks damage until the next tick removes it.
    life.startInvincibility(kToken("Blink"), 0.0f);
    life.receiveDamage(5.0f, fire(), 1);
    EXPECT_EQ(life.getHealth(), 20.0f);
    EXPECT_FALSE(life.hasHealthChanged());
    life.tick(0.016f);
    EXPECT_FALSE(life.isInvincible());
    life.receiveDamage(5.0f, fire(), 1);
    EXPECT_EQ(life.getHealth(), 15.0f);

    // 0.5 s survives 0.4 s and goes with the next 0.1 s; removal during the
    // walk does not skip the entries after it.
    life.startInvincibility(kToken("A"), 0.1f);
    life.startInvincibility(kToken("Hit"), 0.5f);
    life.startInvincibility(kToken("C"), 0.1f);
    // Ends A and C, which had 0.1 s each, and leaves Hit with about 0.1 s.
    life.tick(0.4f);
    ASSERT_EQ(life.getInvincibilityTimers().getCount(), 1u);
    EXPECT_TRUE(life.getInvincibilityTimers().exists(kToken("Hit")));
    life.tick(0.1f);
    EXPECT_FALSE(life.isInvincible());

    // Untimed stays untimed, even when time is added to it.
    life.startInvincibility(kToken("Cheat"), aLifeComponent::NO_TIME_LIMIT);
    life.addToInvincibilityTime(kToken("Cheat"), 2.0f);
    life.tick(1000.0f);
    EXPECT_TRUE(life.isInvincible());
    life.stopInvincibility(kToken("Cheat"));
    EXPECT_FALSE(life.isInvincible());

    // Added time starts from 0 for a new name and from what is left otherwise.
    life.addToInvincibilityTime(kToken("Power"), 1.0f);
    // The timer now stands at 1.0 + 0.5 = 1.5 s. The 1.25 s tick below would have ended it if the
    // second call had replaced the time instead of adding to it.
    life.addToInvincibilityTime(kToken("Power"), 0.5f);
    life.tick(1.25f);
    EXPECT_TRUE(life.isInvincible());
    // Uses up the last 0.25 s exactly. These values have no rounding error in binary, so this also
    // shows that a timer at 0 is removed.
    life.tick(0.25f);
    EXPECT_FALSE(life.isInvincible());
}

TEST_F(LifeComponentTest, HealthRatioStaysWithinZeroAndOne)
{
    make(80.0f);
    struct
    {
        // With a maximum of 80, 40 gives 0.5, and 200 and -3 are held at 1 and 0. The last case, a
        // ratio of about 1e-9, has to come out as exactly 0.
        float health, ratio;
    } cases[] = {{40.0f, 0.5f}, {200.0f, 1.0f}, {-3.0f, 0.0f}, {80.0f * 1e-9f, 0.0f}};
    for (const auto& c : cases)
    {
        life.setHealth(c.health);
        EXPECT_EQ(life.getHealthRatio(), c.ratio) << c.health;
    }
}

TEST_F(LifeComponentTest, SoftResetKeepsHealthAndTimers)
{
    make(20.0f);
    life.receiveDamage(5.0f, fire(), 1);
    // Started after the damage, which it would otherwise have blocked.
    life.startInvincibility(kToken("Hit"), 3.0f);
    life.processResetMessage(true);
    EXPECT_EQ(life.getHealth(), 15.0f);
    EXPECT_TRUE(life.isInvincible());
    // The soft reset does clear the change flag that the damage had set.
    EXPECT_FALSE(life.hasHealthChanged());
    // A full reset refills health to the maximum and removes the timer, although it had time left.
    life.processResetMessage(false);
    EXPECT_EQ(life.getHealth(), 20.0f);
    EXPECT_FALSE(life.isInvincible());
}
} // namespace
