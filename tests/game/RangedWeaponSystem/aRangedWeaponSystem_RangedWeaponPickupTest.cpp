// The gun lying in the level: its kind's items and the texts that fail it,
// who may take it and how (the button, or walking in for holders that want
// it on sight; never an empty one, never one for sale), a gun dropped with
// its ammunition that fades and goes or is taken back, an empty one greyed,
// the throw and its bounces to rest, the sale toward the buyer, and riding
// on a platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/kTestSupport_ArchetypeError.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_Archetypes.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponPickup.h"
#include "support/kTestSupport_SeededRand.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

using namespace rangedtest;

namespace
{
std::vector<std::string> g_taken;

// A holder of guns with a sphere of the class "Player": it records the guns
// it is given and answers whether it takes them on sight.
class tHolder : public objtest::kTestListeningThing, public aiRangedWeaponOwner
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::strcmp(name, aiRangedWeaponOwner::INTERFACE_NAME) == 0)
            return interfaceOffset<aiRangedWeaponOwner>(this);
        return objtest::kTestListeningThing::getThunk(name);
    }
    void youPickedUpRangedWeapon(const aRangedWeaponData& data, std::int32_t ammo,
                                 const kGameObjectArchetype& archetype, const kToken& pickupName) override
    {
        g_taken.push_back(std::string(getName().str()) + " " + data.getWeaponName().str() + " " +
                          std::to_string(ammo) + " " + archetype.getDDFName().str() + " " + pickupName.str());
    }
    void rangedWeaponCoolDownStateModified() override {}
    void rangedWeaponAmmoSpent() override {}
    void projectileAttaching(bool) override {}
    bool shouldYouAutomaticallyAquireRangedWeapon(const kToken& name) override
    {
        asked.push_back(name.str());
        return automatic;
    }

    bool automatic = false;
    std::vector<std::string> asked;
};

OBJTEST_THING_ARCHETYPE(tHolderArchetype, tHolder)
// A moving solid whose box is the test's.
OBJTEST_THING_ARCHETYPE(tPlatformArchetype, objtest::kTestListeningThing)

using tChanges = std::map<std::string, std::string>;

// The pickup's own items; the action box reaches 2 units around it and 1
// up and down.
const tItems PICKUP_ITEMS = {
    {"string propMeshName", "\"GUN.XML\""},
    {"string defaultAnimationName", "\"BeingHeld\""},
    {"vector actionBounds", "(2, 2, 1)"},
    {"string[] actionTriggersMask", "{\"Player\"}"},
    {"string indicatorMeshName", "\"SHADOW.XML\""},
    {"vector indicatorOffset", "(0, 0, 2)"},
    {"vector actionBoundsOffset", "(0, 0, 0)"},
    {"int initialAmmoCount", "12"},
    {"float lifeAfterDropped", "10.0"},
    {"float lifeAfterNoAmmo", "3.0"},
};

// A gun pickup kind: the ranged tests' gun ("Blaster", shooting "Bullet")
// and the pickup's items, with the changes (to either).
std::string pickupDDF(const tChanges& changes)
{
    std::string text = gunDDF(changes);
    const std::string from = "typeName = \"kTestThing\"";
    text.replace(text.find(from), from.size(), "typeName = \"aRangedWeaponPickup\"");
    return text + items(PICKUP_ITEMS, changes);
}

class WeaponPickups : public RangedFixture
{
protected:
    void SetUp() override
    {
        RangedFixture::SetUp();
        registerFactory_aRangedWeaponPickupArchetype();
        registerFactory_tHolderArchetype();
        registerFactory_tPlatformArchetype();
        ASSERT_TRUE(mountRangedDisc());
        g_taken.clear();
    }
    void TearDown() override
    {
        gun.reset();
        RangedFixture::TearDown();
    }
    // The kinds, a placed pickup "P" at the origin unless placed is false,
    // the holders "A" (id 1) and "B" (id 2) far away; the level started.
    void start(const tChanges& changes = {}, bool placed = true)
    {
        setDDFs({{"GunPickup", pickupDDF(changes)},
                 {"Bullet", objtest::ddfText("kTestThing")},
                 {"Holder", objtest::ddfText("tHolder", "", "", "\"Player\"")},
                 {"Other", objtest::ddfText("kTestThing", "", "", "\"Player\"")},
                 {"Platform", objtest::ddfText("tPlatform", "", "", "\"MovingSolid\"")}});
        addRecord("Holder", "A", 1, FAR);
        addRecord("Holder", "B", 2, FAR);
        if (placed)
            addRecord("GunPickup", "P", 3);
        ASSERT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
        for (const char* name : {"A", "B"})
            spheres[name] = &flat->sphere(FAR, 0.5f, flattest::mask("Player"),
                                          static_cast<kABCCollisionListener*>(holder(name)));
        tick();
    }
    // Why the kind does not load ("" when it does).
    std::string typeError(const tChanges& changes)
    {
        setDDFs({{"GunPickup", pickupDDF(changes)}, {"Bullet", objtest::ddfText("kTestThing")}});
        initialiseLevel();
        return manager.loadArchetype(kToken("GunPickup")) ? "" : manager.getLoadArchetypeError().c_str();
    }
    void restart()
    {
        TearDown();
        SetUp();
    }
    tHolder* holder(const char* name) { return static_cast<tHolder*>(manager.getGameObject(kToken(name))); }
    aRangedWeaponPickup* pickup(const char* name = "P")
    {
        return static_cast<aRangedWeaponPickup*>(manager.getGameObject(kToken(name)));
    }
    bool alive(const char* name = "P")
    {
        kGameObject* object = manager.getGameObject(kToken(name));
        return object && !object->isDying();
    }
    bool alive(std::int32_t id)
    {
        kGameObject* object = manager.getGameObject(id);
        return object && !object->isDying();
    }
    // The holder and its sphere at the position.
    void moveTo(const char* name, const kVectorF3& at)
    {
        holder(name)->setPosition(at);
        spheres[name]->submitTransformTransaction(kTransform(at, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
        flat->commit();
    }
    // One frame: the world's contacts, then the objects around the focus.
    void tick(float dt = 1.0f / 60.0f, const kVectorF3& focus = kVectorF3())
    {
        flat->commit();
        flat->component->collideWorld();
        frame(dt, focus);
    }
    // A gun of the pickup's kind with that ammunition, dropped at the
    // position as a holder drops it: the new pickup.
    aRangedWeaponPickup* drop(std::int32_t ammo, const kVectorF3& at)
    {
        const auto* kind =
            static_cast<const aRangedWeaponPickupArchetype*>(manager.loadArchetype(kToken("GunPickup")));
        EXPECT_NE(kind, nullptr);
        if (!kind)
            return nullptr;
        gun = std::make_unique<aRangedWeapon>(*kind, kind->getPickupName());
        EXPECT_TRUE(
            gun->initialise(ammo, kTransform(), kind->getWeaponData(), owner, *world, kToken("Plimm")));
        kGameObject* made = gun->spawnPickup(manager, kTransform(at, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
        gun.reset();
        return static_cast<aRangedWeaponPickup*>(made);
    }
    // The gameplay events recorded, as "name a b".
    std::vector<std::string> gameplay() const
    {
        std::vector<std::string> out;
        for (const kRecordedCall& c : rangedLevel.calls)
            if (c.receiver == "gameplay")
                out.push_back(std::string(c.name.str()) + " " +
                              std::to_string(c.args[0].get<std::int32_t>()) + " " +
                              std::to_string(c.args[1].get<std::int32_t>()));
        return out;
    }
    // A platform object at centre behind a box of the class "MovingSolid"
    // that stays where it is put.
    kGameObject* makePlatform(const kVectorF3& centre, const kVectorF3& half)
    {
        if (!manager.loadArchetype(kToken("Platform")))
            return nullptr;
        kGameObject* platform = manager.createGameObject(
            kToken("Platform"), kTransform(centre, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
        if (platform)
            flat->box(centre, half, flattest::mask("MovingSolid"),
                      static_cast<objtest::kTestListeningThing*>(platform));
        return platform;
    }
    // Frames of dt until the pickup rests (at most limit).
    bool untilRest(aRangedWeaponPickup& p, float dt = 1.0f / 60.0f, int limit = 600)
    {
        for (int i = 0; i < limit && p.isBouncing(); ++i)
            tick(dt, p.getPosition());
        return !p.isBouncing();
    }

    static inline const kVectorF3 FAR{40.0f, 40.0f, 0.5f};
    std::map<std::string, kCollisionInstance*> spheres;
    std::unique_ptr<aRangedWeapon> gun;
    tRecordingWeaponOwner owner;
};

// ---------------------------------------------------------------------------
// The kind

TEST_F(WeaponPickups, TheKindHoldsItsGunBoxModelAndName)
{
    start();
    const auto* kind =
        static_cast<const aRangedWeaponPickupArchetype*>(manager.loadArchetype(kToken("GunPickup")));
    ASSERT_NE(kind, nullptr);
    EXPECT_STREQ(kind->typeinfo()->getName(), "aRangedWeaponPickupArchetype");
    EXPECT_EQ(kind->getPickupName(), kToken("GunPickup"));
    EXPECT_EQ(kind->getWeaponData().getWeaponName(), kToken("Blaster"));
    EXPECT_NE(kind->getPropElement(), nullptr);
    ASSERT_NE(kind->getActionableData().getActionBox(), nullptr);
    // The gun's shots load with it.
    bool bullet = false;
    for (const kGameObjectArchetype* p : kind->getPrerequisites())
        bullet = bullet || p->getDDFName() == kToken("Bullet");
    EXPECT_TRUE(bullet);
    aRangedWeaponPickup* p = pickup();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->typeinfo()->getName(), "aRangedWeaponPickup");
    EXPECT_EQ(p->getAmmo(), 12);
    EXPECT_EQ(p->getLifeLeft(), 0.0f);
    EXPECT_FALSE(p->isGreyOutPending());
    // Its three sides and nothing else.
    for (const char* name : {"aiActionable", "aiRangedWeaponPickup", "aiVendable"})
        EXPECT_GE(p->getThunk(name), 0) << name;
    for (const char* name :
         {"kABCCollisionListener", "aiPickupCollector", "kABCAnimationListener", "kGameObject"})
        EXPECT_EQ(p->getThunk(name), -1) << name;
}

TEST_F(WeaponPickups, EachBrokenKindFailsWithItsText)
{
    const std::vector<std::pair<tChanges, std::string>> cases = {
        {{{"propMeshName", ""}}, "Could not get item: propMeshName"},
        {{{"defaultAnimationName", ""}}, "Could not get item: defaultAnimationName"},
        {{{"propMeshName", "\"\""}}, "Failed to load the prop mesh for the ranged weapon pickup."},
        {{{"weaponName", "\"\""}}, "A non empty weapon name must be entered."},
        {{{"defaultMesh", "\"\""}}, "Failed to create mesh for ranged weapon data."},
        {{{"actionBounds", ""}}, "Could not get item: actionBounds"},
        {{{"actionTriggersMask", ""}}, "Could not get item: actionTriggersMask"},
        {{{"actionBoundsOffset", ""}}, "Could not get item: actionBoundsOffset"},
        {{{"actionBounds", "(0, 0, 0)"}},
         "This ranged weapon pickup is not actionable. Please define a bounds greater then zero."},
        {{{"actionBounds", "(2, 2, 0)"}},
         "This ranged weapon pickup is not actionable. Please define a bounds greater then zero."},
        {{{"indicatorMeshName", "\"\""}}, "Failed to create the Prop Element."},
    };
    for (const auto& [changes, text] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(typeError(changes), archetypetest::itemError("GunPickup", text));
        restart();
    }
    // Items of the wrong type are refused as the data is read.
    for (const tChanges& changes :
         {tChanges{{"propMeshName", "1.0"}}, tChanges{{"coolDownTime", "\"slow\""}},
          tChanges{{"actionBounds", "2.0"}}, tChanges{{"initialAmmoCount", "\"many\""}}})
    {
        SCOPED_TRACE(changes.begin()->first);
        EXPECT_NE(typeError(changes), "");
        restart();
    }
    // A shot whose kind cannot load fails the gun's kind.
    EXPECT_EQ(typeError({{"projectileNames", "{\"NoSuchShot\"}"}}),
              "Unable to find DDF file matching the name: NoSuchShot. Record will be ignored.");
}

TEST_F(WeaponPickups, APickupWithoutItsOwnItemsIsNotMade)
{
    for (const char* item : {"initialAmmoCount", "lifeAfterDropped", "lifeAfterNoAmmo"})
    {
        SCOPED_TRACE(item);
        start({{item, ""}}, false);
        EXPECT_EQ(manager.createGameObject(kToken("GunPickup"), kTransform()), nullptr);
        restart();
    }
    // A per-object value takes the kind's place.
    setDDFs({{"GunPickup", pickupDDF({})}, {"Bullet", objtest::ddfText("kTestThing")}});
    setValue(addRecord("GunPickup", "P", 3), "initialAmmoCount", std::int32_t(40));
    ASSERT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
    ASSERT_NE(pickup(), nullptr);
    EXPECT_EQ(pickup()->getAmmo(), 40);
}

// ---------------------------------------------------------------------------
// Taking it

TEST_F(WeaponPickups, TheButtonGivesTheGunToAHolderThatDoesNotTakeItOnSight)
{
    start();
    aRangedWeaponPickup* p = pickup();
    ASSERT_NE(p, nullptr);
    moveTo("A", kVectorF3(1.0f, 0.0f, 0.0f));
    tick();
    tick();
    // In the box, asked by the gun's name, not taken by walking in.
    EXPECT_TRUE(g_taken.empty());
    EXPECT_FALSE(holder("A")->asked.empty());
    EXPECT_EQ(holder("A")->asked.back(), "Blaster");
    EXPECT_TRUE(p->shouldAllowAction(*holder("A")));
    EXPECT_EQ(p->getActionComponent().getActioneeCount(), 1);
    p->onAction(*holder("A"));
    EXPECT_EQ(g_taken, std::vector<std::string>{"A Blaster 12 GunPickup GunPickup"});
    EXPECT_EQ(gameplay(), std::vector<std::string>{"event_pickupCollectedRangedWeapon 1 3"});
    EXPECT_FALSE(alive());
    // Taken once only.
    p->onAction(*holder("B"));
    EXPECT_EQ(g_taken.size(), 1u);
}

TEST_F(WeaponPickups, WhoMayTakeIt)
{
    struct tCase
    {
        std::int32_t ammo;
        bool automatic;
        bool forSale;
        bool allowed;
    };
    // Ammunition 0 never; a holder taking it on sight never by the button;
    // for sale never; a negative count is ammunition.
    for (const tCase& c :
         {tCase{12, false, false, true}, tCase{0, false, false, false}, tCase{-1, false, false, true},
          tCase{12, true, false, false}, tCase{12, false, true, false}, tCase{0, true, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.ammo) + (c.automatic ? " automatic" : "") +
                     (c.forSale ? " for sale" : ""));
        start({{"initialAmmoCount", std::to_string(c.ammo)}});
        holder("A")->automatic = c.automatic;
        if (c.forSale)
            pickup()->vendableStocked();
        EXPECT_EQ(pickup()->shouldAllowAction(*holder("A")), c.allowed);
        restart();
    }
    // Something that holds no guns is refused and given nothing.
    start();
    ASSERT_NE(manager.loadArchetype(kToken("Other")), nullptr);
    kGameObject* other = manager.createGameObject(kToken("Other"), kTransform());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(pickup()->shouldAllowAction(*other));
    pickup()->onAction(*other);
    EXPECT_TRUE(alive());
    EXPECT_TRUE(gameplay().empty());
}

TEST_F(WeaponPickups, AHolderThatWantsItOnSightTakesItByWalkingIn)
{
    start();
    holder("A")->automatic = true;
    moveTo("A", kVectorF3(0.0f, 1.5f, 0.0f));
    tick();
    tick();
    EXPECT_EQ(g_taken, std::vector<std::string>{"A Blaster 12 GunPickup GunPickup"});
    EXPECT_EQ(gameplay(), std::vector<std::string>{"event_pickupCollectedRangedWeapon 1 3"});
    EXPECT_FALSE(alive());
    // Nobody was offered the button.
    for (const kRecordedCall& c : rangedLevel.calls)
        EXPECT_NE(c.name, kToken("message_putDialogInViewport"));
}

TEST_F(WeaponPickups, AnEmptyPlacedGunIsNeverTakenAndNeverGoes)
{
    start({{"initialAmmoCount", "0"}});
    holder("A")->automatic = true;
    holder("B")->automatic = false;
    moveTo("A", kVectorF3(1.0f, 0.0f, 0.0f));
    moveTo("B", kVectorF3(-1.0f, 0.0f, 0.0f));
    for (int i = 0; i < 240; ++i)
        tick(0.05f);
    EXPECT_TRUE(g_taken.empty());
    EXPECT_TRUE(alive());
    EXPECT_EQ(pickup()->getActionComponent().getActioneeCount(), 0);
    EXPECT_FALSE(pickup()->isGreyOutPending());
}

// ---------------------------------------------------------------------------
// Dropped guns

TEST_F(WeaponPickups, AGunDroppedWithFifteenShotsIsTakenBackWithThem)
{
    start({}, false);
    aRangedWeaponPickup* d = drop(15, kVectorF3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(d, nullptr);
    const std::int32_t id = d->getID();
    EXPECT_EQ(d->getAmmo(), 15);
    EXPECT_FLOAT_EQ(d->getLifeLeft(), 10.0f);
    for (int i = 0; i < 10; ++i)
        tick(0.5f);
    ASSERT_TRUE(alive(id));
    moveTo("A", kVectorF3(0.0f, 1.0f, 3.0f));
    tick();
    tick();
    ASSERT_TRUE(d->shouldAllowAction(*holder("A")));
    d->onAction(*holder("A"));
    EXPECT_EQ(g_taken, std::vector<std::string>{"A Blaster 15 GunPickup GunPickup"});
}

TEST_F(WeaponPickups, AGunDroppedAndLeftFadesAndIsGoneAfterItsLife)
{
    start({}, false);
    aRangedWeaponPickup* d = drop(15, kVectorF3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(d, nullptr);
    const std::int32_t id = d->getID();
    ASSERT_TRUE(activate(*d->getModel()));
    renderer.log.clear();
    // Half-second frames: after n of them the opacity is (10 - n/2) / 10.
    for (int n = 1; n <= 19; ++n)
    {
        tick(0.5f);
        ASSERT_TRUE(alive(id)) << n;
        EXPECT_NEAR(d->getOpacity(), (10.0f - 0.5f * n) / 10.0f, 1e-5f) << n;
    }
    const bool faded = std::any_of(renderer.log.begin(), renderer.log.end(),
                                   [](const std::string& line)
                                   { return line.find("setValue 0 0.05") != std::string::npos; });
    EXPECT_TRUE(faded);

    tick(0.5f);
    EXPECT_FALSE(alive(id));
    EXPECT_TRUE(g_taken.empty());
}

TEST_F(WeaponPickups, AnEmptyDroppedGunIsGreyedLivesItsShortLifeAndIsRefused)
{
    start({}, false);
    aRangedWeaponPickup* d = drop(0, kVectorF3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(d, nullptr);
    const std::int32_t id = d->getID();
    EXPECT_TRUE(d->isGreyOutPending());
    EXPECT_FLOAT_EQ(d->getLifeLeft(), 3.0f);
    renderer.log.clear();
    ASSERT_TRUE(activate(*d->getModel()));
    d->getModel()->playAnimation(kToken("Shoot"), kAnimationParams());
    step();
    EXPECT_FALSE(d->isGreyOutPending());
    for (const char* colour : {"setColour 1 0.2 0.2 0.2 1", "setColour 0 0.2 0.2 0.2 1"})
    {
        const bool greyed =
            std::any_of(renderer.log.begin(), renderer.log.end(),
                        [&](const std::string& line) { return line.find(colour) != std::string::npos; });
        EXPECT_TRUE(greyed) << colour;
    }
    holder("A")->automatic = true;
    moveTo("A", kVectorF3(0.0f, 1.0f, 3.0f));
    moveTo("B", kVectorF3(0.0f, -1.0f, 3.0f));
    tick();
    tick();
    EXPECT_FALSE(d->shouldAllowAction(*holder("B")));
    EXPECT_TRUE(g_taken.empty());
    for (int i = 0; i < 6; ++i)
        tick(0.5f);
    EXPECT_FALSE(alive(id));
}

// ---------------------------------------------------------------------------
// Throws

TEST_F(WeaponPickups, AThrowLeavesWithinItsBoundsAndBouncesToRest)
{
    for (std::uint32_t seed : {1u, 7u, 99u, 1234u})
    {
        SCOPED_TRACE(seed);
        kSeededRand rand(seed);
        start({}, false);
        aRangedWeaponPickup* d = drop(15, kVectorF3(0.0f, 0.0f, 3.0f));
        ASSERT_NE(d, nullptr);
        d->bouncePickup(kVectorF3(1.0f, 0.0f, 0.0f));
        const kVectorF3 v = d->getBounceVelocity();
        EXPECT_GE(v.x, 15.0f);
        EXPECT_LE(v.x, 30.0f);
        EXPECT_GE(v.y, -15.0f);
        EXPECT_LE(v.y, 0.0f);
        EXPECT_GE(v.z, 110.0f);
        EXPECT_LE(v.z, 125.0f);
        EXPECT_TRUE(d->isBouncing());
        EXPECT_FALSE(d->getActionComponent().isActionEnabled());
        // The first bounce off the floor (normal up) keeps 0.7 of the
        // sideways speed, which gravity never changes.
        bool bounced = false;
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < 600 && d->isBouncing() && !bounced; ++i)
        {
            const float vzBefore = d->getBounceVelocity().z;
            tick(dt, d->getPosition());
            bounced = d->getBounceVelocity().z > vzBefore;
        }
        ASSERT_TRUE(bounced);
        EXPECT_NEAR(d->getBounceVelocity().x, 0.7f * v.x, 1e-3f);
        EXPECT_NEAR(d->getBounceVelocity().y, 0.7f * v.y, 1e-3f);
        ASSERT_TRUE(untilRest(*d, dt));
        // It rests after a bounce that left it a little upward speed and
        // almost no sideways speed, above the floor, to be taken again.
        const kVectorF3 rest = d->getBounceVelocity();
        EXPECT_GT(rest.z, 0.0f);
        EXPECT_LT(rest.z, 20.0f + 375.0f * dt);
        EXPECT_LT(rest.x * rest.x + rest.y * rest.y, 20.0f);
        EXPECT_GE(d->getPosition().z, 1.0f);
        EXPECT_LE(d->getPosition().z, 2.0f + 1e-3f);
        EXPECT_TRUE(d->getActionComponent().isActionEnabled());
        EXPECT_EQ(d->getAttachee(), nullptr); // the floor is no object
        const kVectorF3 at = d->getPosition();
        tick(dt, at);
        EXPECT_NEAR((d->getPosition() - at).length(), 0.0f, 1e-5f);
        restart();
    }
}

TEST_F(WeaponPickups, AFlightWhoseRayStartsInsideASurfaceIsNotStoppedByIt)
{
    kSeededRand rand(5);
    start({}, false);
    // A ceiling from z = 3 to 5; the ray ahead of a pickup at z = 2.5
    // thrown up starts one unit (the box's height) ahead: inside it.
    flat->box(kVectorF3(0.0f, 0.0f, 4.0f), kVectorF3(10.0f, 10.0f, 1.0f), flattest::mask("Wall"));
    aRangedWeaponPickup* d = drop(15, kVectorF3(0.0f, 0.0f, 2.5f));
    ASSERT_NE(d, nullptr);
    d->bouncePickup(kVectorF3(0.0f, 0.0f, 0.0f));
    const float vz = d->getBounceVelocity().z;
    d->tick(0.01f);
    EXPECT_NEAR(d->getPosition().z, 2.5f + (vz - 3.75f) * 0.01f, 1e-4f);
    EXPECT_TRUE(d->isBouncing());
}

TEST_F(WeaponPickups, ForSaleThenSoldTowardTheBuyer)
{
    kSeededRand rand(3);
    start();
    aRangedWeaponPickup* p = pickup();
    ASSERT_NE(p, nullptr);
    p->vendableStocked();
    holder("A")->automatic = true;
    moveTo("A", kVectorF3(1.0f, 0.0f, 0.0f));
    moveTo("B", kVectorF3(-1.0f, 0.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_TRUE(g_taken.empty());
    EXPECT_FALSE(p->shouldAllowAction(*holder("B")));
    EXPECT_EQ(p->getActionComponent().getActioneeCount(), 0);
    // Sold to a buyer along +Y: it pops out toward it.
    moveTo("A", FAR);
    moveTo("B", FAR);
    holder("B")->setPosition(kVectorF3(0.0f, 6.0f, 0.0f));
    p->vendableSold(*holder("B"));
    EXPECT_FALSE(p->isForSale());
    EXPECT_TRUE(p->isBouncing());
    const kVectorF3 v = p->getBounceVelocity();
    EXPECT_GE(v.y, 15.0f);
    EXPECT_LE(v.y, 30.0f);
    EXPECT_GE(v.x, -15.0f);
    EXPECT_LE(v.x, 0.0f);
    ASSERT_TRUE(untilRest(*p));
    EXPECT_GT(p->getPosition().y, 0.0f);
    moveTo("B", p->getPosition());
    tick(1.0f / 60.0f, p->getPosition());
    tick(1.0f / 60.0f, p->getPosition());
    ASSERT_TRUE(p->shouldAllowAction(*holder("B")));
    EXPECT_EQ(p->getActionComponent().getActioneeCount(), 1);
    p->onAction(*holder("B"));
    EXPECT_EQ(g_taken, std::vector<std::string>{"B Blaster 12 GunPickup GunPickup"});
}

// ---------------------------------------------------------------------------
// Platforms

TEST_F(WeaponPickups, ADroppedGunRidesThePlatformUnderIt)
{
    start({}, false);
    kGameObject* platform = makePlatform(kVectorF3(20.0f, 0.0f, 4.0f), kVectorF3(3.0f, 3.0f, 1.0f));
    ASSERT_NE(platform, nullptr);
    // Over the platform (top at z = 5), within 10 units: it rides.
    aRangedWeaponPickup* d = drop(15, kVectorF3(20.0f, 0.0f, 9.0f));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getAttachee(), platform);
    const kVectorF3 before = d->getPosition();
    platform->setPosition(kVectorF3(22.0f, 0.0f, 4.0f));
    tick(1.0f / 60.0f, before);
    EXPECT_NEAR(d->getPosition().x, before.x + 2.0f, 1e-3f);
    EXPECT_NEAR(d->getPosition().z, before.z, 1e-3f);
    // Farther than 10 units above it, or over the plain floor: it does not.
    aRangedWeaponPickup* high = drop(15, kVectorF3(22.0f, 0.0f, 15.5f));
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->getAttachee(), nullptr);
    aRangedWeaponPickup* floor = drop(15, kVectorF3(-20.0f, 0.0f, 2.0f));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getAttachee(), nullptr);
}

TEST_F(WeaponPickups, AThrownGunLandingOnAPlatformRidesIt)
{
    kSeededRand rand(11);
    start({}, false);
    kGameObject* platform = makePlatform(kVectorF3(0.0f, 0.0f, 1.0f), kVectorF3(30.0f, 30.0f, 1.0f));
    ASSERT_NE(platform, nullptr);
    // Dropped high above it, so that only the landing can put it there.
    aRangedWeaponPickup* d = drop(15, kVectorF3(0.0f, 0.0f, 14.0f));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getAttachee(), nullptr);
    d->bouncePickup(kVectorF3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(untilRest(*d));
    EXPECT_EQ(d->getAttachee(), platform);
    const kVectorF3 before = d->getPosition();
    platform->setPosition(kVectorF3(0.0f, 3.0f, 1.0f));
    tick(1.0f / 60.0f, before);
    EXPECT_NEAR(d->getPosition().y, before.y + 3.0f, 1e-3f);
}
} // namespace
