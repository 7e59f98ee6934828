// The game-object classes registered at start-up: every class named by the
// game's class list is created by name through its root factory (archetypes
// through the archetype factory, the object script through its own, game
// cameras through the game-camera factory), with its own type record; the
// game cameras and the script are not archetypes; a registration also lands
// in the factories between the class and its root.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/CameraSystem/aCameraSystem_GameCameras.h"
#include "game/EnemySystem/aEnemySystem_Archetypes.h"
#include "game/GameEngine/aGameEngine_RegisterObjectClasses.h"
#include "game/HeroSystem/aHeroSystem_Archetypes.h"
#include "game/ScriptSystem/aScriptSystem_GameObjectScript.h"

namespace
{
// The registration order of the game's class list.
const char* const CLASSES[] = {"aBFGRukoArchetype",
                               "aRukoArchetype",
                               "aPlimmArchetype",
                               "aKestrumArchetype",
                               "aVorlanArchetype",
                               "aGrixArchetype",
                               "aPCHulvakArchetype",
                               "aTutorialRukoArchetype",
                               "aTutorialEnemyArchetype",
                               "aDeathmatchRukoArchetype",
                               "aDeathmatchPlimmArchetype",
                               "aDeathmatchKestrumArchetype",
                               "aDeathmatchVorlanArchetype",
                               "aDeathmatchGrixArchetype",
                               "aEnemyArchetype",
                               "aErraticEnemyArchetype",
                               "aLivingBombEnemyArchetype",
                               "aHybridEnemyArchetype",
                               "aFlyingEnemyArchetype",
                               "aMeleePolicemanEnemyArchetype",
                               "aChasingEnemyArchetype",
                               "aGalaxiganEnemyArchetype",
                               "aRangedEnemyArchetype",
                               "aRangedGunWielderEnemyArchetype",
                               "aBigEnemyArchetype",
                               "aHeroBaseArchetype",
                               "aStandardHeroArchetype",
                               "aOgreHeroArchetype",
                               "aNPCArchetype",
                               "aPlayerArchetype",
                               "aScooterArchetype",
                               "aSpeederArchetype",
                               "aLognessArchetype",
                               "aBullArchetype",
                               "aGiantRobotBodyPartArchetype",
                               "aGiantRobotArchetype",
                               "aGiantRobotLankyArchetype",
                               "aCameraZoneArchetype",
                               "aCameraZone_FixedArchetype",
                               "aCameraZone_RailArchetype",
                               "aCheckpointArchetype",
                               "aCheckpointZoneArchetype",
                               "aPickupArchetype",
                               "aPickupBouncyArchetype",
                               "aRangedWeaponPickupArchetype",
                               "aMovingPlatformArchetype",
                               "aHudBarArchetype",
                               "aHudBarBossArchetype",
                               "aHudBarHealthArchetype",
                               "aHudBarPowerArchetype",
                               "aHudBaseArchetype",
                               "aHudFadeArchetype",
                               "aHudIconArchetype",
                               "aHudLayoutArchetype",
                               "aHudNifArchetype",
                               "aHudRadarArchetype",
                               "aHudReticuleArchetype",
                               "aUiFaceWorldObjectAttachArchetype",
                               "aUiFaceWorldObjectBaseArchetype",
                               "aUiFaceWorldObjectCharactersArchetype",
                               "aUiFaceWorldObjectStateArchetype",
                               "aUiFaceWorldObjectTextArchetype",
                               "aUiFaceWorldObjectVarArchetype",
                               "aClothArchetype",
                               "aProjectileArchetype",
                               "aAnimDrivenProjectileArchetype",
                               "aEffectArchetype",
                               "aPropArchetype",
                               "aItemActivatedPropArchetype",
                               "aTugOfWarPropArchetype",
                               "aInfoSignArchetype",
                               "aDamageZoneArchetype",
                               "aAttachmentArchetype",
                               "aTutorialAttachmentArchetype",
                               "aTurretArchetype",
                               "aTriggerZoneArchetype",
                               "aDialogZoneArchetype",
                               "aTriggerZone_LevelCompleteArchetype",
                               "aJumpZoneArchetype",
                               "aDamageEffectArchetype",
                               "aSpawnPointArchetype",
                               "aSoundEmitterArchetype",
                               "aFactoryArchetype",
                               "aGameObjectScript",
                               "aTimerArchetype",
                               "aScriptedSequenceArchetype",
                               "aCameraScriptedArchetype",
                               "aCameraFallingDeathArchetype",
                               "aPathArchetype",
                               "aPhysicalConstraintArchetype",
                               "aInstanceGroupArchetype",
                               "aThrowablePropSmallArchetype",
                               "aThrowablePropLargeArchetype",
                               "aTNTArchetype",
                               "aVendingMachineArchetype",
                               "aiGameCamera",
                               "aOrbitalCamera",
                               "aVehiclelCamera",
                               "aStrafeCamera"};

// Everything the tests create comes from the default heap, and the test that created it deletes
// it.
kABCHeap& heap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// The list is kept by hand. A new camera class has to be added here as well as to CLASSES, or the
// first test takes it for an archetype and looks for it in the wrong factory. The abstract root
// counts as a camera too, as it is registered in the camera factory.
bool isCamera(const std::string& name)
{
    return name == "aiGameCamera" || name == "aOrbitalCamera" || name == "aVehiclelCamera" ||
           name == "aStrafeCamera";
}

// Registration runs before each test, though the factories are reached through static functions
// and keep their entries from one test to the next. That works because registering a class again
// adds nothing, which the last test checks.
struct ObjectClassesTest : ::testing::Test
{
    void SetUp() override { registerQuorvObjectClasses(); }
};

// Each name takes one of three ways: cameras and the script are looked up in their own factories
// and must be absent from the archetype factory, and the rest are created as archetypes. Since
// every object is made from nothing but its name, a class that was left out of the registration or
// registered under another name fails here, with the name in the trace.
TEST_F(ObjectClassesTest, EveryListedClassIsCreatedByNameThroughItsRoot)
{
    // The 99 names are 94 archetypes, 4 cameras and the script. Adding a class to the list means
    // changing this number and the matching count at the end of the test.
    ASSERT_EQ(std::size(CLASSES), 99u);
    int archetypes = 0;
    for (const char* name : CLASSES)
    {
        SCOPED_TRACE(name);
        const kToken token(name);
        kFactory& archetypeFactory = kGameObjectArchetype::getFactory();
        if (isCamera(name))
        {
            EXPECT_FALSE(archetypeFactory.exists(token));
            EXPECT_TRUE(aiGameCamera::getFactory().exists(token));
            // The factory returns a void pointer, which carries no type. It has to be cast to the
            // root class of the factory it came from before it is used or deleted.
            void* camera = aiGameCamera::getFactory().create(token, heap());
            // The camera root is abstract; the others are cameras.
            EXPECT_EQ(camera == nullptr, std::strcmp(name, "aiGameCamera") == 0);
            // For the abstract root this is null, and deleting a null pointer does nothing.
            delete static_cast<aiGameCamera*>(camera);
        }
        else if (std::strcmp(name, "aGameObjectScript") == 0)
        {
            EXPECT_FALSE(archetypeFactory.exists(token));
            void* script = aGameObjectScript::getFactory().create(token, heap());
            EXPECT_NE(script, nullptr);
            delete static_cast<aGameObjectScript*>(script);
        }
        else
        {
            // Counted before the abstract classes are sorted out, so the total covers the listed
            // archetypes and not just those that can be made: 94 listed, 3 of them abstract, 91
            // created.
            ++archetypes;
            auto* archetype = static_cast<kGameObjectArchetype*>(archetypeFactory.create(token, heap()));
            // The HUD's element root and bar root and the world UI's root are abstract: listed, but they
            // make no archetype.
            if (std::strcmp(name, "aHudBaseArchetype") == 0 || std::strcmp(name, "aHudBarArchetype") == 0 ||
                std::strcmp(name, "aUiFaceWorldObjectBaseArchetype") == 0)
            {
                // A null result is the expected one here, although the name is registered. There
                // is nothing to delete, and going on would run into the check for a non-null
                // archetype.
                EXPECT_EQ(archetype, nullptr);
                continue;
            }
            // This must be fatal, because the next line uses the pointer.
            ASSERT_NE(archetype, nullptr);
            // The name comes from the object's own type record. A class that lacked one and
            // answered with its base's record, say aDeathmatchRukoArchetype reporting
            // aRukoArchetype, would be created without trouble but fail here.
            EXPECT_STREQ(archetype->typeinfo()->getName(), name);
            delete archetype;
        }
    }
    EXPECT_EQ(archetypes, 94);
    // The 4 include the abstract aiGameCamera. The counts are exact, so a further class registered
    // under either of these roots fails the test even if CLASSES does not name it.
    EXPECT_EQ(aiGameCamera::getFactory().getCount(), 4);
    EXPECT_EQ(aGameObjectScript::getFactory().getCount(), 1);
}

// The names and type records are checked in the test above; here it is the C++ inheritance, by
// dynamic_cast from the root type each factory hands out.
TEST_F(ObjectClassesTest, HeroAndCameraAreTheirKinds)
{
    auto* ruko = static_cast<kGameObjectArchetype*>(
        kGameObjectArchetype::getFactory().create(kToken("aRukoArchetype"), heap()));
    EXPECT_NE(dynamic_cast<aHeroBaseArchetype*>(ruko), nullptr);
    delete ruko;
    // The two roots keep separate sets of names, so the camera has to be asked for at its own
    // factory.
    EXPECT_FALSE(kGameObjectArchetype::getFactory().exists(kToken("aOrbitalCamera")));
    void* orbital = aiGameCamera::getFactory().create(kToken("aOrbitalCamera"), heap());
    // The void pointer first becomes an aiGameCamera, as dynamic_cast needs a class type to start
    // from. Casting straight to aOrbitalCamera with static_cast would compile for any camera and
    // prove nothing.
    EXPECT_NE(dynamic_cast<aOrbitalCamera*>(static_cast<aiGameCamera*>(orbital)), nullptr);
    delete static_cast<aiGameCamera*>(orbital);
}

// No objects are created here. Each check asks the factory of a class part-way up the tree whether
// it knows a class by name, which it should only for classes below it. The negative checks matter
// as much as the positive ones: registering everything everywhere would pass the latter.
TEST_F(ObjectClassesTest, RegistrationLandsInEveryFactoryUpToTheRoot)
{
    // The bull is an enemy, an NPC and an archetype; a hero is none of the
    // first two.
    EXPECT_TRUE(aEnemyArchetype::getFactory().exists(kToken("aBullArchetype")));
    EXPECT_TRUE(aNPCArchetype::getFactory().exists(kToken("aBullArchetype")));
    // Here the factory asked belongs to a narrower enemy class, so the giant robot's variant has
    // to be registered below the general enemy level too.
    EXPECT_TRUE(aBigEnemyArchetype::getFactory().exists(kToken("aGiantRobotLankyArchetype")));
    EXPECT_FALSE(aEnemyArchetype::getFactory().exists(kToken("aRukoArchetype")));
    EXPECT_FALSE(aNPCArchetype::getFactory().exists(kToken("aPlimmArchetype")));
    // Heroes are players and avatars; a battle variant sits under its story
    // hero only.
    EXPECT_TRUE(aPlayerArchetype::getFactory().exists(kToken("aOgreHeroArchetype")));
    EXPECT_TRUE(aAvatarArchetype::getFactory().exists(kToken("aRukoArchetype")));
    // Heroes and NPCs meet at the avatar factory, though the NPC factory above does not know the
    // heroes.
    EXPECT_TRUE(aAvatarArchetype::getFactory().exists(kToken("aNPCArchetype")));
    EXPECT_TRUE(aRukoArchetype::getFactory().exists(kToken("aDeathmatchRukoArchetype")));
    // The battle variant of another hero must not appear here; each belongs to the hero it is
    // derived from.
    EXPECT_FALSE(aRukoArchetype::getFactory().exists(kToken("aDeathmatchPlimmArchetype")));
    // The ogre is a player, as checked above, but does not come under the standard hero.
    EXPECT_FALSE(aStandardHeroArchetype::getFactory().exists(kToken("aOgreHeroArchetype")));
    // The base link is read from the static type record without making an object. It must name the
    // story hero, in line with where the factories place the battle variants.
    EXPECT_STREQ(aDeathmatchGrixArchetype::s_typeinfo.getBase()->getName(), "aGrixArchetype");
    // Registering again adds nothing.
    const std::int32_t before = kGameObjectArchetype::getFactory().getCount();
    // SetUp has already registered everything, so this is a repeat within the same process. If
    // names were not kept unique, the count would grow by the whole list.
    registerQuorvObjectClasses();
    EXPECT_EQ(kGameObjectArchetype::getFactory().getCount(), before);
}
} // namespace
