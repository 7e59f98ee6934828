// The enemy base made by its archetype in the avatar tests' level, hit by
// two hero doubles (combo window 0.5 s) and a plain attacker: the
// archetype's items, stuns by accumulated damage, deferred and special
// deaths with their announcements, parries, surprise and the ranged attack
// without its bone. The enemy has 100 health, stuns at 20 "Blunt" damage
// for 3 s, and dies a special death to "Slam" while stunned.
#include <gtest/gtest.h>

#include <cmath>

#include "aEnemySystem_EnemySupport.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
using namespace enemytest;

class EnemyTest : public EnemyFixture
{
protected:
    void make(const std::map<std::string, std::string>& replace = {},
              const std::map<std::string, std::string>& types = {})
    {
        ASSERT_NE(makeEnemy(enemyDDF(replace), types), nullptr) << initialiseError;
        tickFrame();
        takeLevelEvents();
        takeCalls();
    }
    bool stunnedVariable() { return variable<bool>(*enemy, "isStunned"); }
    std::string slamMask() { return std::to_string(mask("Slam")); }
};

TEST_F(EnemyTest, EachMissingOrBadItemFailsTheArchetypeWithItsText)
{
    const struct
    {
        const char* item;
        const char* declaration;
        const char* error;
    } cases[] = {
        {"meleeAttackRadius", "", "Could not get item: meleeAttackRadius"},
        {"chargeAttackRadius", "", "Could not get item: chargeAttackRadius"},
        {"surpriseResetTime", "", "Could not get item: surpriseResetTime"},
        {"projectileDeathAnimationName", "", "Could not get item: projectileDeathAnimationName"},
        {"projectileName", "string projectileName = \"NoSuchShot\";",
         "Failed to add projectile named NoSuchShot to the prerequisites list"},
        {"YZAutoAimArc", "", "Could not get item: YZAutoAimArc"},
        {"attackEffectBone", "", "Could not get item: attackEffectBone"},
        {"attackEffectName", "string attackEffectName = \"NoSuchFlash\";",
         "Failed to add effect named NoSuchFlash to the prerequisites list"},
        {"difficultyRating", "", "Could not get item: difficultyRating"},
        {"stunDamageType", "", "Could not get item: stunDamageType"},
        {"stunAmountOfDamage", "", "Could not get item: stunAmountOfDamage"},
        {"stunDuration", "", "Could not get item: stunDuration"},
        {"stunKnockbackMap", "", "Could not get item: stunKnockbackMap"},
        {"stunHitAnimation", "", "Could not get item: stunHitAnimation"},
        {"stunEffectName", "string stunEffectName = \"\";",
         "The Stun Effect could not be added to prerequisites."},
        {"stunEffectOffset", "", "Could not get item: stunEffectOffset"},
        {"specialDeathProjectile", "string specialDeathProjectile = \"NoSuchBolt\";",
         "The Special Death Projectile could not be added to prerequisites."},
        {"animationStyles", "", "Could not get item: animationStyles"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        fresh();
        const std::string text = archetypeError(enemyDDF({{c.item, c.declaration}}));
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
    // A knockback entry the reaction table refuses fails with the table's text.
    fresh();
    const std::string text = archetypeError(
        enemyDDF({{"stunKnockbackMap", "string[] stunKnockbackMap = {\"2.5, SlamDeath, Slam\"};"}}));
    EXPECT_FALSE(text.empty());
}

TEST_F(EnemyTest, TheArchetypeKeepsHalfTheAimArcAsACosineAndTheRadiiAreScaled)
{
    make({{"HACKscaling", "float HACKscaling = 2.0;"}});
    const aEnemyArchetype& type = enemy->getArchetype();
    EXPECT_NEAR(type.getRangedAimArcCosine(), std::sqrt(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "meleeAttackRadius"), 4.0f);
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "chargeAttackRadius"), 12.0f);
    EXPECT_TRUE(type.getStunDamageTypes().sharesAny(aDamageMask::fromName(kToken("Blunt"))));
}

TEST_F(EnemyTest, WithAStunAmountOfZeroDamageNeverStunsButAnInvulnerablePartDoes)
{
    make({{"stunAmountOfDamage", "float stunAmountOfDamage = 0.0;"}});
    hitBy(HERO_A_ID, 40.0f);
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_EQ(eventCount(*enemy, "ATTACKED"), 1);
    // The invulnerable part's hit counts 0 towards an amount of 0.
    ASSERT_TRUE(sendEnemy("bc_otherSphereHit",
                          messageArgs(HERO_A_ID, mask("Blunt"), kVectorF3(1, 0, 0), 10.0f, -1, true)));
    EXPECT_TRUE(enemy->isStunned());
    EXPECT_TRUE(stunnedVariable());
    EXPECT_EQ(enemy->getStunner(), HERO_A_ID);
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 0.6f);
    // With no stun amount hits skip the stun rules, so only time ends it.
    hitBy(PLAIN_ID, 5.0f, "Fire");
    EXPECT_TRUE(enemy->isStunned());
    enemy->tick(3.0f);
    EXPECT_FALSE(enemy->isStunned());
    // A kill is announced at once.
    hitBy(PLAIN_ID, 60.0f);
    EXPECT_EQ(takeLevelEvents(), (tLines{"message_enemyDeath(int:1,int:7,float:2.5)"}));
}

TEST_F(EnemyTest, AlternatingAttackersRestartTheAccumulation)
{
    make();
    for (std::int32_t attacker : {HERO_A_ID, HERO_B_ID, HERO_A_ID, HERO_B_ID})
    {
        hitBy(attacker, 15.0f);
        EXPECT_FALSE(enemy->isStunned());
        EXPECT_FLOAT_EQ(enemy->getAccumulatedStunDamage(), 15.0f);
    }
    hitBy(HERO_B_ID, 15.0f);
    EXPECT_TRUE(enemy->isStunned());
    EXPECT_EQ(enemy->getStunner(), HERO_B_ID);
    EXPECT_EQ(eventCount(*enemy, "ATTACKED"), 5);
    EXPECT_EQ(variable<kToken>(*enemy, "specialDeathAnimationName"), kToken("CollapseDeath"));
    EXPECT_EQ(variable<kToken>(*enemy, "knockbackAnimationName"), kToken("StunHit"));
    // The stun closed the window.
    EXPECT_EQ(enemy->getAccumulatedStunDamage(), 0.0f);
    EXPECT_EQ(enemy->getStunWindowTimer(), 0.0f);
}

TEST_F(EnemyTest, APlainAttackerStunsOnlyInOneHitAHeroWithinItsComboWindow)
{
    make();
    hitBy(PLAIN_ID, 15.0f);
    hitBy(PLAIN_ID, 15.0f);
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_EQ(enemy->getStunWindowTimer(), 0.0f);

    hitBy(HERO_A_ID, 15.0f);
    EXPECT_FLOAT_EQ(enemy->getStunWindowTimer(), 0.5f);
    enemy->tick(0.6f);
    EXPECT_EQ(enemy->getAccumulatedStunDamage(), 0.0f);
    hitBy(HERO_A_ID, 15.0f);
    enemy->tick(0.4f);
    EXPECT_FALSE(enemy->isStunned());
    hitBy(HERO_A_ID, 15.0f);
    EXPECT_TRUE(enemy->isStunned());

    // A hit of another type closes the window.
    fresh();
    make();
    hitBy(HERO_A_ID, 15.0f);
    hitBy(HERO_A_ID, 1.0f, "Fire");
    EXPECT_EQ(enemy->getAccumulatedStunDamage(), 0.0f);
    EXPECT_EQ(enemy->getStunWindowTimer(), 0.0f);

    fresh();
    make();
    hitBy(PLAIN_ID, 20.0f);
    EXPECT_TRUE(enemy->isStunned());
}

TEST_F(EnemyTest, AStunningKillIsAnnouncedWithTheStunnerWhenTheStunEnds)
{
    make();
    hitBy(HERO_A_ID, 100.0f);
    EXPECT_TRUE(enemy->getLife().isDead());
    EXPECT_TRUE(enemy->isStunned());
    EXPECT_TRUE(enemy->isDeathDeferredByStun());
    EXPECT_EQ(takeLevelEvents(), tLines{});
    enemy->tick(2.0f);
    EXPECT_EQ(takeLevelEvents(), tLines{});
    enemy->tick(1.0f);
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_FALSE(stunnedVariable());
    EXPECT_EQ(takeLevelEvents(), (tLines{"message_enemyDeath(int:1,int:5,float:2.5)"}));
    EXPECT_EQ(enemy->getStunner(), -1);
}

TEST_F(EnemyTest, AKnockbackHitWhileStunnedIsASpecialDeath)
{
    make({{"specialDeathProjectile", "string specialDeathProjectile = \"Bolt\";"}},
         {{"Bolt", objtest::ddfText("kTestThing")}});
    hitBy(HERO_A_ID, 20.0f);
    ASSERT_TRUE(enemy->isStunned());
    takeCalls();
    hitBy(HERO_B_ID, 5.0f, "Slam");
    EXPECT_TRUE(enemy->getLife().isDead());
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_EQ(eventCount(*enemy, "SPECIAL_DEATH"), 1);
    EXPECT_EQ(variable<kToken>(*enemy, "specialDeathAnimationName"), kToken("SlamDeath"));
    EXPECT_EQ(takeLevelEvents(),
              (tLines{"message_stunnedEnemyDeath(int:1,int:5,int:6,int:" + slamMask() + ",float:2.5)"}));
    EXPECT_EQ(callsWith("Death"), (tLines{"gameplay event_avatarDeath 6 1"}));
    takeCalls();
    // The special killer is a hero: it fires the enemy's projectile at it.
    EXPECT_EQ(enemy->getSpecialKiller(), HERO_B_ID);
    ASSERT_TRUE(sendEnemy("se_specialKillerShootMe"));
    EXPECT_EQ(callsWith("shoots"), (tLines{"HeroB shoots Bolt at Enemy"}));
    EXPECT_TRUE(enemy->isDestroyed());
}

TEST_F(EnemyTest, AFatalityIsRecordedForTheSpecialKiller)
{
    make();
    hitBy(HERO_A_ID, 20.0f);
    takeCalls();
    hitBy(PLAIN_ID, 5.0f, "Slam");
    EXPECT_EQ(callsWith("Fatality"), (tLines{"gameplay event_enemyFatality 7 1"}));
    // A plain killer fires nothing, and the enemy stays.
    ASSERT_TRUE(sendEnemy("se_specialKillerShootMe"));
    EXPECT_FALSE(enemy->isDestroyed());
}

// Dropping the held-back death would leave an enemy at no health that is
// never announced, counted or rewarded: the hit ends the stun, and the
// death is carried out with the stunner as killer, once.
TEST_F(EnemyTest, APlainHitDuringTheStunCarriesOutTheDeferredDeath)
{
    make();
    hitBy(HERO_A_ID, 100.0f);
    ASSERT_TRUE(enemy->isDeathDeferredByStun());
    EXPECT_EQ(takeLevelEvents(), tLines{});
    hitBy(PLAIN_ID, 5.0f, "Fire");
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_FALSE(enemy->isDeathDeferredByStun());
    EXPECT_TRUE(enemy->getLife().isDead());
    EXPECT_EQ(takeLevelEvents(), (tLines{"message_enemyDeath(int:1,int:5,float:2.5)"}));
    enemy->tick(4.0f);
    hitBy(PLAIN_ID, 5.0f, "Fire");
    EXPECT_EQ(takeLevelEvents(), tLines{});
}

TEST_F(EnemyTest, BecomingUnstunableEndsTheStunButInvulnerablePartsStillStun)
{
    make();
    hitBy(HERO_A_ID, 20.0f);
    ASSERT_TRUE(enemy->isStunned());
    ASSERT_TRUE(sendEnemy("se_setStunable", messageArgs(false)));
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_FALSE(stunnedVariable());
    hitBy(PLAIN_ID, 30.0f);
    EXPECT_FALSE(enemy->isStunned());
    ASSERT_TRUE(sendEnemy("bc_otherSphereHit",
                          messageArgs(PLAIN_ID, mask("Blunt"), kVectorF3(1, 0, 0), 30.0f, -1, true)));
    // 0 damage does not reach 20.
    EXPECT_FALSE(enemy->isStunned());
    // A reset makes it stunable again.
    enemy->processResetMessage(true);
    EXPECT_TRUE(enemy->isStunable());
    hitBy(PLAIN_ID, 30.0f);
    EXPECT_TRUE(enemy->isStunned());
}

TEST_F(EnemyTest, AParryingEnemyTellsEachAttackerAndStillTakesTheDamage)
{
    make();
    ASSERT_TRUE(sendEnemy("se_setParrying", messageArgs(true)));
    EXPECT_TRUE(variable<bool>(*enemy, "isParrying"));
    hitBy(PLAIN_ID, 10.0f, "Fire");
    hitBy(99, 10.0f, "Fire");
    EXPECT_EQ(callsWith("<-"), (tLines{"Plain <- message_attackParried(int:1,?)"}));
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 0.8f);
    ASSERT_TRUE(sendEnemy("se_setParrying", messageArgs(false)));
    hitBy(PLAIN_ID, 10.0f, "Fire");
    EXPECT_EQ(callsWith("<-"), tLines{});
}

TEST_F(EnemyTest, TheSurpriseResetRunsForItsTime)
{
    make();
    ASSERT_TRUE(sendEnemy("se_resetSurprised"));
    EXPECT_TRUE(variable<bool>(*enemy, "isSurpriseResetting"));
    enemy->getStateEngine()->setVariable(kToken("hasSurprized"), true);
    enemy->tick(0.5f);
    EXPECT_TRUE(variable<bool>(*enemy, "isSurpriseResetting"));
    enemy->tick(0.5f);
    EXPECT_FALSE(variable<bool>(*enemy, "isSurpriseResetting"));
    EXPECT_FALSE(variable<bool>(*enemy, "hasSurprized"));
    EXPECT_EQ(enemy->getSurpriseResetTimer(), 0.0f);
}

TEST_F(EnemyTest, WithoutADamageNodeTheRangedAttackFiresNothing)
{
    make({{"projectileName", "string projectileName = \"Bolt\";"}},
         {{"Bolt", objtest::ddfText("kTestThing")}});
    const std::uint32_t before = manager.getObjectCount();
    enemy->performRangedAttack();
    EXPECT_EQ(manager.getObjectCount(), before);
}

TEST_F(EnemyTest, DeathCallbacksNameTheirAnimations)
{
    make();
    ASSERT_TRUE(sendEnemy("death_projectileHitHandler", messageArgs(1.0f)));
    EXPECT_EQ(variable<kToken>(*enemy, "deathAnimationName"), kToken("ShotDie"));
    ASSERT_TRUE(sendEnemy("death_specialDeath", messageArgs(1.0f)));
    EXPECT_EQ(variable<kToken>(*enemy, "deathAnimationName"), kToken("StunnedSlam"));
}
// Beaten without death effects, an enemy fades for 2 s; its heroes walking
// away put it to sleep, where it never ticks: the removal happens then, or
// the enemy would stay in the level (and counted by its gate or counter).
TEST_F(EnemyTest, ABeatenEnemyPutToSleepDuringItsFadeIsRemoved)
{
    make();
    ktArray<kVectorF3> near, far;
    near.add(kVectorF3(0.0f, 0.0f, 0.0f));
    far.add(kVectorF3(1000.0f, 0.0f, 0.0f));
    manager.update(1.0f / 60.0f, near, nullptr);
    ASSERT_TRUE(enemy->isActive());
    ASSERT_TRUE(sendEnemy("se_killMe"));
    manager.update(0.5f, near, nullptr);
    ASSERT_FALSE(enemy->isDestroyed());
    takeCalls();
    const std::int32_t id = enemy->getID();
    for (int i = 0; i < 3 && enemy->isActive(); ++i)
        manager.update(1.0f / 60.0f, far, nullptr);
    ASSERT_FALSE(enemy->isActive());
    EXPECT_TRUE(enemy->isDestroyed());
    EXPECT_EQ(enemy->getFadeOutTimer(), 0.0f);
    manager.update(1.0f / 60.0f, far, nullptr);
    EXPECT_EQ(manager.getGameObject(id), nullptr) << "the beaten enemy stays in the level";
}

// An enemy linked to a gate, activated: it puts on its shield.
class GuardingEnemyTest : public EnemyTest
{
protected:
    kGameObject* guardAndActivate()
    {
        make();
        enemy->onObjectLinked(nullptr);
        EXPECT_TRUE(enemy->isGuarding());
        EXPECT_EQ(enemy->getGuardianShield(), nullptr);
        manager.update(1.0f / 60.0f, away(), nullptr);
        tickFrame();
        return enemy->getGuardianShield();
    }
    static ktArray<kVectorF3> away()
    {
        ktArray<kVectorF3> players;
        players.add(kVectorF3(1000.0f, 0.0f, 0.0f));
        return players;
    }
};
TEST_F(GuardingEnemyTest, AGuardingEnemyCarriesItsShieldWhileActive)
{
    kGameObject* shield = guardAndActivate();
    ASSERT_NE(shield, nullptr);
    EXPECT_STREQ(shield->getArchetype()->getDDFName().str(), "GuardianShield");
    EXPECT_EQ(shield->getAttachee(), enemy);
    // Deactivation removes it; the gate's end stops the guarding.
    manager.update(1.0f / 60.0f, away(), nullptr);
    manager.update(1.0f / 60.0f, away(), nullptr);
    EXPECT_EQ(enemy->getGuardianShield(), nullptr);
    enemy->onDestroyLinkNotify(nullptr);
    EXPECT_FALSE(enemy->isGuarding());
    tickFrame();
    EXPECT_EQ(enemy->getGuardianShield(), nullptr);
}
// A guard knocked back slides along the blow; its shield goes with it, at
// the stun effect offset (0, 0, 2) above it all the way.
TEST_F(GuardingEnemyTest, AGuardsShieldFollowsItWhileItIsKnockedBack)
{
    kGameObject* shield = guardAndActivate();
    ASSERT_NE(shield, nullptr);
    // The test model has no "AnimNode".
    ASSERT_TRUE(activate(*enemy->getVisuals().getActor()));
    ktArray<kVectorF3> near;
    near.add(kVectorF3(0.0f, 0.0f, 0.0f));
    const kVectorF3 start = enemy->getPosition();
    ASSERT_TRUE(sendEnemy("message_slideBack", messageArgs(1.0f, 1.0f, kVectorF3(1.0f, 0.0f, 0.0f))));
    for (int frame = 0; frame < 20; ++frame)
    {
        manager.update(1.0f / 60.0f, near, nullptr);
        const kVectorF3 gap = shield->getPosition() - enemy->getPosition();
        EXPECT_NEAR(gap.x, 0.0f, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(gap.y, 0.0f, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(gap.z, 2.0f, 1e-3f) << "frame " << frame;
    }
    EXPECT_GT((enemy->getPosition() - start).length(), 0.1f) << "the blow did not move the guard";
}
// A guard that dies tells its gate (its removal's link notification) while
// still active: its shield goes with the guarding, and is not left behind
// in the level where it stood.
TEST_F(GuardingEnemyTest, AGuardsShieldGoesWhenItsGuardingEnds)
{
    kGameObject* shield = guardAndActivate();
    ASSERT_NE(shield, nullptr);
    const std::int32_t shieldId = shield->getID();
    enemy->onDestroyLinkNotify(enemy);
    EXPECT_FALSE(enemy->isGuarding());
    EXPECT_EQ(enemy->getGuardianShield(), nullptr);
    tickFrame();
    EXPECT_EQ(manager.getGameObject(shieldId), nullptr) << "the shield is left in the level";
}
} // namespace
