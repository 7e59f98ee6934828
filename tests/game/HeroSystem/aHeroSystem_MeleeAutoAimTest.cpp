// Melee auto-aim of the hero's pad controller: of the living avatars in
// front of the hero within the cone, the last one in the target map wins;
// the dead, those outside the cone and plain objects are passed over.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/QuerySystem/kQuerySystem_Selection.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarSupport.h"
#include "game/HeroSystem/aHeroSystem_HeroPlayerController.h"
#include "game/HeroSystem/aHeroSystem_LedgeItems.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"

namespace
{
class MeleeAutoAim : public avatartest::AvatarFixture
{
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        fillControllerItems(items);
    }
    // The controller's frame for a hero at the origin facing -y.
    aControllerCommandStructure& frame()
    {
        record = std::make_unique<aControllerCommandStructure>();
        controller.tick(1.0f / 60.0f, kTransform(), *record);
        return *record;
    }

    kItemArchetypeRecord items;
    kDynamicsBody body;
    aHeroPlayerController controller;
    std::unique_ptr<aControllerCommandStructure> record;
};

TEST_F(MeleeAutoAim, TheLastLivingCandidateInTheConeWins)
{
    setDDFs({{"Avatar", avatartest::avatarDDF({})}, {"Thing", objtest::ddfText("kTestThing")}});
    addRecord("Avatar", "Ahead", 1, kVectorF3(0.0f, -5.0f, 0.0f));
    addRecord("Avatar", "Slightly", 2, kVectorF3(1.0f, -5.0f, 0.0f));
    addRecord("Avatar", "Beside", 3, kVectorF3(5.0f, 0.0f, 0.0f));
    addRecord("Thing", "Crate", 4, kVectorF3(-1.0f, -5.0f, 0.0f));
    ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;

    kGameObjectRecord object(items, kTransform(), kToken("hero"), 9);
    kString message;
    aControllerCommandStructure setup;
    ASSERT_TRUE(controller.initialise(object, body, manager, setup, message)) << message.c_str();

    kGameObjectSelection selection;
    for (const char* name : {"Ahead", "Slightly", "Beside", "Crate"})
    {
        bool added = false;
        ASSERT_NE(selection.findOrAdd(*manager.getGameObject(kToken(name)), added), nullptr);
    }
    controller.setMeleeAutoAimTargets(selection);

    // Off: no turn.
    frame();
    EXPECT_FALSE(record->turnRequested);

    // A 30-degree cone: "Ahead" and "Slightly" qualify, "Beside" (90
    // degrees) does not and the crate is no avatar.
    controller.enableMeleeAttackAutoAiming(30.0f);
    EXPECT_TRUE(controller.isAutoAimingMeleeAttacks());
    frame();
    ASSERT_TRUE(record->turnRequested);
    EXPECT_TRUE(record->instantTurn);
    const kVectorF3 toFirst(0.0f, -1.0f, 0.0f);
    const kVectorF3 toSecond = kVectorF3(1.0f, -5.0f, 0.0f).normalized();
    // The controller's target map keeps the order a map of its kind gives
    // the same insertions; the later of the two in that order wins.
    ktHashMap<kGameObject*, ktArray<kCollisionInstance*>, 1, 31, 32> order;
    for (const auto& entry : selection)
        order.insert(entry.object.get(), entry.getLiveInstances());
    kGameObject* last = nullptr;
    for (auto it = order.begin(); it != order.end(); ++it)
        if (it->key() == manager.getGameObject(kToken("Ahead")) ||
            it->key() == manager.getGameObject(kToken("Slightly")))
            last = it->key();
    const bool first = last == manager.getGameObject(kToken("Ahead"));
    EXPECT_LT((record->faceDirection - (first ? toFirst : toSecond)).length(), 1e-5f);

    // The one chosen dies: the other one is taken.
    aTestAvatar* chosen = avatar(first ? "Ahead" : "Slightly");
    chosen->sufferDamage(7, aDamageMask(), kVectorF3(), 1000.0f, -1, false);
    ASSERT_TRUE(chosen->isDead());
    frame();
    ASSERT_TRUE(record->turnRequested);
    const kVectorF3 other = first ? toSecond : toFirst;
    EXPECT_LT((record->faceDirection - other).length(), 1e-5f);

    controller.disableMeleeAttackAutoAiming();
    frame();
    EXPECT_FALSE(record->turnRequested);
}
} // namespace
