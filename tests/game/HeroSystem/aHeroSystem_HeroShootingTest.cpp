// A standard hero with its default gun and its own auto-aim shoots an enemy
// avatar standing 5 ahead and 2 to its side (22 degrees off its facing,
// inside the 60-degree arc): with the gun drawn the aim picks the enemy;
// a shot straight ahead passes beside it, and once the hero turns to face
// its target the next shot strikes the enemy's body for the projectile's
// 3 damage.
#include <gtest/gtest.h>

#include "aHeroSystem_HeroSupport.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/ProjectileSystem/aProjectileSystem_Archetypes.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

namespace
{
const kVectorF3 ENEMY_AT(2.0f, -5.0f, 0.0f);

class HeroShooting : public herotest::HeroFixture
{
protected:
    void SetUp() override
    {
        HeroFixture::SetUp();
        registerFactory_aProjectileArchetype();
        // The enemy's body passes its hits on as damage.
        ASSERT_TRUE(loadBodyFiles(*aBodySystem::get(),
                                  {{"BODY.BDF", BODY_FILE},
                                   {"ENEMY.BDF", "<BodyData><BodyParts><BodyPart type=\"Primary\">"
                                                 "<Name value=\"BODY\"/><AttachmentBone value=\"NONE\"/>"
                                                 "<Radius value=\"1.0\"/><HitMessages>"
                                                 "<Message value=\"bc_defaultHit\"/></HitMessages>"
                                                 "<DamageTypeVulnerability><VulnerabilityChange "
                                                 "type=\"Add\" value=\"All\"/></DamageTypeVulnerability>"
                                                 "</BodyPart></BodyParts></BodyData>"}}));
    }
    // The hero's gun fires a real projectile that strikes enemies only.
    std::map<std::string, std::string> others() const override
    {
        std::map<std::string, std::string> ddfs = HeroFixture::others();
        ddfs["Bolt"] =
            rangedtest::projectileDDF({{"collidesWithMask", "{\"Enemy\"}"}, {"collisionEffect", "\"\""}});
        ddfs["Enemy"] = avatartest::avatarDDF(
            {{"bodyDataFileName", "string bodyDataFileName = \"ENEMY.BDF\";"}}, "aTestAvatar", "\"Enemy\"");
        return ddfs;
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            tickFrame(0.05f);
            step(0.05f);
        }
    }
    float enemyHealth() const { return enemy->getLife().getHealth(); }

    aAvatar* enemy = nullptr;
};

kMessageVariantArray drawnRanged()
{
    kMessageVariantArray a;
    a.add(kToken("RANGED_WEAPON"));
    a.add(true);
    return a;
}

TEST_F(HeroShooting, TheHeroFacesItsAutoAimTargetAndItsShotDamagesIt)
{
    makeHero({{"hasDefaultRangedWeapon", "bool hasDefaultRangedWeapon = true;\n" + herotest::gunItems("Pea")},
              {"targetableMask", "string[] targetableMask = {\"Enemy\"};"}},
             "aStandardHero");
    auto* standard = static_cast<aStandardHero*>(hero);
    ASSERT_NE(standard->getRangedWeapon(), nullptr);
    ASSERT_NE(standard->getRangedWeapon()->getModel(), nullptr);
    ASSERT_TRUE(activate(*standard->getRangedWeapon()->getModel()));
    ASSERT_NE(manager.loadArchetype(kToken("Enemy")), nullptr) << manager.getLoadArchetypeError().c_str();
    ASSERT_NE(manager.loadArchetype(kToken("Bolt")), nullptr) << manager.getLoadArchetypeError().c_str();
    enemy = tessan_cast<aAvatar>(manager.createGameObject(
        kToken("Enemy"), kTransform(ENEMY_AT, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
    ASSERT_NE(enemy, nullptr);
    const aBodyPart* part = nullptr;
    ASSERT_TRUE(enemy->getBodyComponent() && enemy->getBodyComponent()->getBodyPart(0, part));
    ASSERT_TRUE(activate(*part->getCollisionInstance()));
    const float full = enemyHealth();
    ASSERT_GT(full, 3.0f);

    // Drawing the gun starts the search; the enemy is picked.
    ASSERT_TRUE(sendHero("se_setWeaponDrawnStatus", drawnRanged()));
    frames(12);
    ASSERT_EQ(standard->getAutoAim().getTargetId(), enemy->getID());

    // Straight ahead the shot passes 2 beside the enemy's 1-radius body.
    const kVectorF3 facing = hero->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    ASSERT_NEAR(facing.x, 0.0f, 1e-4f);
    kMessageVariantArray once;
    once.add(false);
    ASSERT_TRUE(sendHero("se_performRunAndShoot", once));
    frames(2);
    EXPECT_EQ(countOf("Bolt"), 1);
    frames(20);
    EXPECT_FLOAT_EQ(enemyHealth(), full);

    // Turned toward its target, the next shot strikes it.
    ASSERT_TRUE(sendHero("se_faceRangedTarget"));
    frames(2);
    const kVectorF3 turned = hero->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    const kVectorF3 toEnemy = (ENEMY_AT - hero->getPosition()).normalized();
    EXPECT_GT(turned.x * toEnemy.x + turned.y * toEnemy.y, 0.99f);
    ASSERT_TRUE(sendHero("se_performRunAndShoot", once));
    frames(2);
    EXPECT_EQ(countOf("Bolt"), 1);
    frames(20);
    EXPECT_EQ(countOf("Bolt"), 0);
    EXPECT_FLOAT_EQ(enemyHealth(), full - 3.0f);
}
} // namespace
