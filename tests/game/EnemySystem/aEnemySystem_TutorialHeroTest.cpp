// The tutorial enemy beside the real tutorial hero: the hero's combo window
// lets two of its hits add up to a stun, and the enemy's news of the stun
// and of the recovery swaps the hero's button prompts.
#include <gtest/gtest.h>

#include "aEnemySystem_EnemySupport.h"
#include "game/EnemySystem/aEnemySystem_SmallEnemies.h"
#include "game/HeroSystem/aHeroSystem_HeroSupport.h"

namespace
{
class TutorialEnemyAndHero : public herotest::HeroFixture
{
protected:
    static constexpr std::int32_t HERO_ID = 1;
    static constexpr std::int32_t ENEMY_ID = 3;

    void SetUp() override
    {
        HeroFixture::SetUp();
        registerFactory_aNPCArchetype();
        registerFactory_aEnemyArchetype();
        registerFactory_aTutorialEnemyArchetype();
    }
    std::map<std::string, std::string> others() const override
    {
        std::map<std::string, std::string> all = HeroFixture::others();
        all["ButtonCombo_StunAttack"] = objtest::ddfText("kTestThing");
        all["ButtonCombo_Jump"] = objtest::ddfText("kTestThing");
        all["Spark"] = objtest::ddfText("kTestThing");
        // Stunned by 20 of blunt damage for 3 s.
        all["Enemy"] = enemytest::enemyDDF({}, "aTutorialEnemy");
        return all;
    }
    // The tutorial hero with its two prompts, and the enemy beside it.
    void makeLevel()
    {
        makeHero({{"LinkedAttachments",
                   "string[] LinkedAttachments = {\"ButtonCombo_StunAttack\", \"ButtonCombo_Jump\"};"}},
                 "aTutorialRuko");
        tutorial = tessan_cast<aTutorialRuko>(hero);
        enemy = tessan_cast<aTutorialEnemy>(manager.getGameObject(ENEMY_ID));
        ASSERT_NE(tutorial, nullptr);
        ASSERT_NE(enemy, nullptr);
    }
    void addOtherRecords() override { addRecord("Enemy", "Enemy", ENEMY_ID, kVectorF3(2.0f, 0.0f, 0.0f)); }

    void hitEnemy(std::int32_t attacker, float damage)
    {
        enemy->bc_defaultHit(attacker, mask("Blunt"), kVectorF3(1.0f, 0.0f, 0.0f), damage, -1, false);
    }
    bool shown(const char* name) const { return tutorial->getButtonCombo(kToken(name))->shown; }

    aTutorialRuko* tutorial = nullptr;
    aTutorialEnemy* enemy = nullptr;
};

TEST_F(TutorialEnemyAndHero, TheHerosStunAndTheRecoverySwapItsPrompts)
{
    makeLevel();
    ASSERT_FALSE(HasFatalFailure());
    kMessageVariantArray move;
    move.add(kToken("ButtonCombo_Jump"));
    ASSERT_TRUE(sendHero("setRequestedMove", move));

    // Half the stun amount, then the other half within the hero's combo
    // window of 1.5 s: the two add up.
    hitEnemy(HERO_ID, 10.0f);
    EXPECT_FALSE(enemy->isStunned());
    enemy->tick(1.0f);
    hitEnemy(HERO_ID, 10.0f);
    ASSERT_TRUE(enemy->isStunned());
    EXPECT_TRUE(shown("ButtonCombo_Jump"));
    EXPECT_FALSE(shown("ButtonCombo_StunAttack"));

    enemy->tick(3.0f);
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_FALSE(shown("ButtonCombo_Jump"));
    EXPECT_TRUE(shown("ButtonCombo_StunAttack"));
}

TEST_F(TutorialEnemyAndHero, HitsOutsideTheHerosComboWindowDoNotAddUp)
{
    makeLevel();
    ASSERT_FALSE(HasFatalFailure());
    const bool before = shown("ButtonCombo_StunAttack");
    hitEnemy(HERO_ID, 10.0f);
    enemy->tick(1.6f);
    hitEnemy(HERO_ID, 10.0f);
    EXPECT_FALSE(enemy->isStunned());
    // Nothing was said to the hero: its stun prompt is as it was.
    EXPECT_EQ(shown("ButtonCombo_StunAttack"), before);
}
} // namespace
