// A shooter on a test level holds a gun and an auto-aim: it draws the gun,
// picks the enemy off to its side, fires the gun's projectile from the
// muzzle turned toward the target, and the shot strikes the enemy in the
// shooter's name; the same shot fired straight ahead misses. A kind with
// an item missing is refused with the item's name.
#include <gtest/gtest.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "game/ProjectileSystem/aProjectileSystem_Archetypes.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

using namespace rangedtest;

namespace
{
// The facing of an unturned shooter, -Y. pull() measures the turn toward a target from this axis.
const kVectorF3 FORWARD(0.0f, -1.0f, 0.0f);

// Calls must run in the order level(), then the shapes a test wants seen, then arm(). arm() looks
// up S in the manager and already runs the aim's ticks, so a shape placed later would miss that
// search.
class Shooting : public RangedFixture
{
protected:
    void SetUp() override
    {
        RangedFixture::SetUp();
        registerFactory_aProjectileArchetype();
        ASSERT_TRUE(mountRangedDisc());
    }
    void TearDown() override
    {
        // The gun and the aim go before the data they were initialised from, and all four go
        // before the base fixture's own teardown.
        gun.reset();
        aim.reset();
        gunData.reset();
        aimData.reset();
        RangedFixture::TearDown();
    }
    // The kinds and the level: the shooter S at the origin facing -Y, the
    // enemy E 10 ahead and 4 to the side.
    void level(const std::map<std::string, std::string>& bulletChanges = {})
    {
        // The gun's cool-down is zero because the strike test pulls the trigger twice without
        // ticking the gun in between.
        setDDFs({{"Bullet", projectileDDF(bulletChanges)},
                 {"Spark", objtest::ddfText("kTestEffect")},
                 {"Gun", gunDDF({{"coolDownTime", "0.0"}, {"overrideMeshes", "{}"}})},
                 {"Aim", aimDDF({})},
                 {"Shooter", objtest::ddfText("kRangedTarget", "", "", "\"Avatar\"")},
                 {"Enemy", objtest::ddfText("kRangedTarget", "", "", "\"Enemy\"")}});
        addRecord("Shooter", "S", 1, kVectorF3(0.0f, 0.0f, 5.0f));
        // Seen from S, E lies atan(4/10), about 21.8 degrees, off the facing axis and about 10.8
        // away. That is far enough aside for a straight shot to miss it, yet still within the
        // aim's reach.
        addRecord("Enemy", "E", 2, kVectorF3(4.0f, -10.0f, 5.0f));
        ASSERT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
    }
    void arm()
    {
        kString err;
        gunData = std::make_unique<aRangedWeaponData>();
        ASSERT_TRUE(gunData->initialise(*records->loadArchetype(kToken("Gun"), err), rangedLevel, err))
            << err.c_str();
        aimData = std::make_unique<aAutoAimComponentFoundation>();
        ASSERT_TRUE(aimData->initialise(*records->loadArchetype(kToken("Aim"), err), *world, err))
            << err.c_str();
        // Loading the kind here puts the manager's reason into the failure message. pull() skips a
        // shot that createGameObject refuses, so a bad kind would otherwise show up merely as a
        // missing element.
        ASSERT_NE(manager.loadArchetype(kToken("Bullet")), nullptr)
            << manager.getLoadArchetypeError().c_str();
        ASSERT_NE(manager.loadArchetype(kToken("Spark")), nullptr);
        kGameObject* shooter = manager.getGameObject(kToken("S"));
        aim = std::make_unique<aAutoAimComponent>();
        ASSERT_TRUE(aim->initialise(*aimData, rangedLevel, manager, shooter->getTransform(), 1, err));
        // Id 1 is S itself, which must not become its own target.
        aim->getExcludedIds().add(1);
        gun = std::make_unique<aRangedWeapon>();
        // The gun starts with 20 rounds; two pulls leave the 18 that the strike test expects.
        ASSERT_TRUE(gun->initialise(20, shooter->getTransform(), *gunData, side, *world, shooter->getName()));
        ASSERT_TRUE(activate(*gun->getModel()));
        // Drawing the gun switches the search on.
        gun->setVisible(true);
        aim->setAutomaticRefresh(true);
        for (int i = 0; i < 3; ++i)
        {
            gun->tick(0.1f);
            gun->setTransfrom(shooter->getTransform());
            // The aim takes the shooter's transform before its tick, because the search starts
            // from the transform last set.
            aim->setTransform(shooter->getTransform());
            aim->tick(0.1f);
            step(0.1f);
        }
    }
    // One pull of the trigger: the gun's projectiles from its muzzle, turned
    // across the ground toward the auto-aim target when aimed.
    std::vector<aProjectileBase*> pull(bool aimed)
    {
        std::vector<aProjectileBase*> shots;
        kTransform node;
        // An empty gun or a model without the muzzle node gives an empty list. Both are checked
        // before shoot(), so such a pull spends no ammo.
        if (!gun->hasAmmo() || !gun->getProjectileNodeTransform(node))
            return shots;
        gun->shoot();
        // The node's transform is relative to the gun, so it is combined with the gun's, local one
        // first, to put the muzzle in the world.
        kTransform spawn = node * gun->getTransform();
        kVectorF3 target;
        // Without a target this is false and the shot keeps the muzzle's own rotation, as if it
        // were not aimed.
        if (aimed && aim->getAutoAimTargetPosition(target))
        {
            // The direction runs from the muzzle, not from the shooter, and loses its height so
            // that the shot turns about Z alone. From a muzzle at x 0, y 0 it would be (4, -10,
            // 0), normalised to about (0.37, -0.93, 0).
            kVectorF3 d = target - spawn.getTranslate();
            d.z = 0.0f;
            spawn.setRotate(aMathsUtil::alignQuaternion(FORWARD, d.normalized()));
        }
        for (const kToken& name : gun->getProjectiles())
            if (auto* shot = tessan_cast<aProjectileBase>(manager.createGameObject(name, spawn)))
            {
                // The creator's id travels with the shot and comes back as the first argument of
                // message_hit.
                shot->setCreator(1);
                shots.push_back(shot);
            }
        return shots;
    }
    void flyAll(const std::vector<aProjectileBase*>& shots)
    {
        // Ten frames of 0.1 s give a shot one second of flight; one that starts dying earlier is
        // not ticked again.
        for (int frame = 0; frame < 10; ++frame)
            for (aProjectileBase* shot : shots)
                if (!shot->isDying())
                    shot->tick(0.1f);
    }

    std::unique_ptr<aRangedWeaponData> gunData;
    std::unique_ptr<aAutoAimComponentFoundation> aimData;
    std::unique_ptr<aAutoAimComponent> aim;
    std::unique_ptr<aRangedWeapon> gun;
    // The gun is given this owner in arm(). As a plain member it is still alive when TearDown()
    // resets the gun.
    tRecordingWeaponOwner side;
};

TEST_F(Shooting, AnAutoAimedShotStrikesTheTargetInTheShootersName)
{
    level();
    shapeOf("E", kVectorF3(4.0f, -10.0f, 5.0f), 1.0f, "Enemy");
    arm();
    ASSERT_FALSE(aim->isTargetLost());
    EXPECT_EQ(aim->getTargetId(), 2);

    // The straight shot goes first, while E has received nothing, so the single message_hit found
    // later can come from the aimed shot alone.
    const std::vector<aProjectileBase*> straight = pull(false);
    ASSERT_EQ(straight.size(), 1u);
    flyAll(straight);
    EXPECT_TRUE(target("E")->received.empty());

    const std::vector<aProjectileBase*> aimed = pull(true);
    ASSERT_EQ(aimed.size(), 1u);
    flyAll(aimed);
    EXPECT_TRUE(aimed[0]->isDying());
    ASSERT_EQ(target("E")->names(), std::vector<std::string>{"message_hit"});
    EXPECT_EQ(target("E")->received[0].args[0].get<std::int32_t>(), 1);
    EXPECT_EQ(gun->getCurrentAmmo(), 18);
    // Both shots raise the creation event, the one that misses as well as the one that strikes.
    const auto created = rangedLevel.named("event_projectileCreated");
    EXPECT_EQ(created.size(), 2u);
}

TEST_F(Shooting, AKindWithAnItemMissingIsRefusedByName)
{
    for (const char* item : {"speed", "collidesWithMask", "soundCueNameBounce", "projectileMesh"})
    {
        SCOPED_TRACE(item);
        level({{item, ""}});
        EXPECT_EQ(manager.loadArchetype(kToken("Bullet")), nullptr);
        EXPECT_STREQ(manager.getLoadArchetypeError().c_str(),
                     archetypetest::itemError("Bullet", std::string("Could not get item: ") + item).c_str());
        EXPECT_EQ(manager.createGameObject(kToken("Bullet"), kTransform()), nullptr);
        // The next item needs a fresh world, since level() adds its kinds and records anew. The
        // closing SetUp() leaves a live fixture for the framework's own TearDown().
        TearDown();
        SetUp();
    }
}
} // namespace
