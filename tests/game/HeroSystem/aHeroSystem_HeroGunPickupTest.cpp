// A standard hero in a small level with a floor and a gun lying beside it:
// holding its own gun it takes the one lying there with the action button,
// throws it away (it bounces off the floor and comes to rest), and, now
// holding no gun, takes it back with its ammunition as soon as it rests.
#include <gtest/gtest.h>

#include "aHeroSystem_HeroSupport.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_Archetypes.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponPickup.h"

namespace
{
using herotest::g_calls;

// Walls, moving solids and floors are the first three classes registered
// at start-up.
const bool s_solidsFirst = []
{
    for (const char* name : {"Wall", "MovingSolid", "Floor"})
        kObjectMask::registerObjectType(kToken(name));
    return true;
}();

const std::map<std::string, std::string> PICKUP_WITH_DEFAULT_GUN = {
    {"hasDefaultRangedWeapon", "bool hasDefaultRangedWeapon = true;\n" + herotest::gunItems("Pea")}};

class HeroGunPickup : public herotest::HeroFixture
{
protected:
    void SetUp() override
    {
        HeroFixture::SetUp();
        registerFactory_aRangedWeaponPickupArchetype();
    }
    // The gun pickup of the level: the Blaster with 15 shots, its action box
    // reaching 40 units around it for players (the hero stands still).
    std::map<std::string, std::string> others() const override
    {
        std::map<std::string, std::string> all = HeroFixture::others();
        const std::string text = herotest::gunItems("Blaster") +
                                 "string propMeshName = \"GUN.XML\";\n"
                                 "string defaultAnimationName = \"BeingHeld\";\n"
                                 "vector actionBounds = (40, 40, 4);\n"
                                 "string[] actionTriggersMask = {\"player\"};\n"
                                 "string indicatorMeshName = \"SHADOW.XML\";\n"
                                 "vector indicatorOffset = (0, 0, 2);\n"
                                 "vector actionBoundsOffset = (0, 0, 0);\n"
                                 "int initialAmmoCount = 15;\n"
                                 "float lifeAfterDropped = 10.0;\n"
                                 "float lifeAfterNoAmmo = 3.0;\n";
        all["BlasterPickup"] = objtest::ddfText("aRangedWeaponPickup", text.c_str());
        return all;
    }
    // A floor slab of the class "Floor" with its top at z = 0.
    void addFloor()
    {
        kCollisionBox* box = bodyCollision->loadCollisionBox(
            kVectorF3(60.0f, 60.0f, 1.0f), kObjectMask::getMaskFromToken(kToken("Floor")), 0);
        ASSERT_NE(box, nullptr);
        auto* floor = static_cast<kCollisionInstance*>(box->createInstance(
            kTransform(kVectorF3(0.0f, 0.0f, -1.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
        floor->submitActivationTransaction();
        flush();
    }
    void flush()
    {
        for (int i = 0; i < 8; ++i)
        {
            world->flushSceneDatabase();
            assetdisc::frame();
        }
    }
    // One frame: the world's contacts, then the objects near the hero and
    // the focus.
    void frame(const kVectorF3& focus = kVectorF3(), float dt = 1.0f / 60.0f)
    {
        flush();
        bodyCollision->collideWorld();
        ktArray<kVectorF3> positions;
        positions.add(hero->getPosition());
        positions.add(focus);
        manager.update(dt, positions, world);
        flush();
    }
    aStandardHero& standard() { return *static_cast<aStandardHero*>(hero); }
    const char* gunName() { return standard().getRangedWeapon()->getData()->getWeaponName().str(); }
    // The pickups of the Blaster that are not on their way out.
    std::vector<aRangedWeaponPickup*> pickups()
    {
        std::vector<aRangedWeaponPickup*> out;
        for (std::int32_t id = 1; id < 512; ++id)
            if (kGameObject* o = manager.getGameObject(id))
                if (o->getArchetype() && o->getArchetype()->getDDFName() == kToken("BlasterPickup") &&
                    !o->isDying())
                    out.push_back(static_cast<aRangedWeaponPickup*>(o));
        return out;
    }
};

TEST_F(HeroGunPickup, AStandardHeroTakesAGunThrowsItAndTakesItBack)
{
    ASSERT_EQ(kObjectMask::getMaskFromToken(kToken("Floor")), 4u);
    makeHero(PICKUP_WITH_DEFAULT_GUN, "aStandardHero");
    ASSERT_NE(hero, nullptr);
    addFloor();
    // The hero's hurt sphere, which boxes see it by, is in the world (a
    // level's distance rings would put it there).
    const aBodyPart* part = nullptr;
    ASSERT_TRUE(hero->getBodyComponent() && hero->getBodyComponent()->getBodyPart(0, part));
    ASSERT_TRUE(activate(*part->getCollisionInstance()));
    ASSERT_NE(manager.loadArchetype(kToken("BlasterPickup")), nullptr)
        << manager.getLoadArchetypeError().c_str();
    kGameObject* lying =
        manager.createGameObject(kToken("BlasterPickup"), kTransform(kVectorF3(1.5f, 0.0f, 0.0f), 1.0f,
                                                                     kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
    ASSERT_NE(lying, nullptr);
    const std::int32_t lyingId = lying->getID();
    ASSERT_STREQ(gunName(), "Pea");

    // Beside it with its own gun: offered the button, not given the gun.
    g_calls.clear();
    frame();
    frame();
    EXPECT_STREQ(gunName(), "Pea");
    EXPECT_EQ(static_cast<aRangedWeaponPickup*>(lying)->getActionComponent().getActioneeCount(), 1);
    // The button.
    pad.triggered.insert("UP_ATTACK");
    pad.active.insert("UP_ATTACK");
    frame();
    pad.triggered.clear();
    pad.active.clear();
    frame();
    ASSERT_FALSE(standard().holdsDefaultWeapon());
    EXPECT_STREQ(gunName(), "Blaster");
    EXPECT_EQ(standard().getRangedWeapon()->getCurrentAmmo(), 15);
    EXPECT_EQ(
        callsStarting("gameplay event_pickupCollectedRangedWeapon"),
        std::vector<std::string>{"gameplay event_pickupCollectedRangedWeapon 1 " + std::to_string(lyingId)});
    EXPECT_TRUE(pickups().empty());

    // Thrown away along +X: a new pickup with the 15 shots flies off.
    kSeededRand rand(21);
    ASSERT_TRUE(sendHero("se_dropRangedWeapon", objtest::args(true, kVectorF3(1.0f, 0.0f, 0.0f))));
    EXPECT_FALSE(standard().hasRangeWeapon());
    std::vector<aRangedWeaponPickup*> thrown = pickups();
    ASSERT_EQ(thrown.size(), 1u);
    aRangedWeaponPickup* gun = thrown[0];
    EXPECT_EQ(gun->getAmmo(), 15);
    EXPECT_TRUE(gun->isBouncing());
    EXPECT_GT(gun->getBounceVelocity().x, 0.0f);
    // Not to be had in the air.
    for (int i = 0; i < 600 && gun->isBouncing(); ++i)
    {
        frame(gun->getPosition());
        ASSERT_FALSE(standard().hasRangeWeapon()) << i;
    }
    ASSERT_FALSE(gun->isBouncing());
    const kVectorF3 rest = gun->getPosition();
    EXPECT_GT(rest.x, 1.5f);
    EXPECT_GE(rest.z, 1.0f);

    // Holding no gun, the hero takes it back once it rests within reach.
    frame(rest);
    frame(rest);
    ASSERT_TRUE(standard().hasRangeWeapon());
    EXPECT_STREQ(gunName(), "Blaster");
    EXPECT_EQ(standard().getRangedWeapon()->getCurrentAmmo(), 15);
    EXPECT_TRUE(pickups().empty());
    EXPECT_EQ(callsStarting("gameplay event_pickupCollectedRangedWeapon").size(), 2u);
}
} // namespace
