// Projectiles in a flat test world with a floor (top z = 0): the flight by
// ray and by swept sphere, life, the creator, pass-through shapes, bounce
// and landing, impact effects (spacing and yaw), contact tags, moving
// platforms, and the projectile objects' launch, grenades, landing
// spheres, attached mode and deactivation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "game/ProjectileSystem/aProjectileSystem_Archetypes.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"
#include "support/kTestSupport_SeededRand.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

using namespace rangedtest;

namespace
{
// A holder that records what its attached projectiles tell it.
class kTestHolder : public meleetest::kMeleeTarget, public tRecordingWeaponOwner
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::string(name) == aiRangedWeaponOwner::INTERFACE_NAME)
            return interfaceOffset<aiRangedWeaponOwner>(this);
        return kMeleeTarget::getThunk(name);
    }
};

class kTestHolderArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kTestHolder>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(kTestHolderArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kTestHolderArchetype, objtest::kTestThingArchetype)

kQuatF4 yaw(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half));
}

void expectNear(const kVectorF3& got, const kVectorF3& want, float eps = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

class Projectiles : public RangedFixture
{
protected:
    void SetUp() override
    {
        RangedFixture::SetUp();
        registerFactory_aProjectileArchetype();
        registerFactory_aAnimDrivenProjectileArchetype();
        registerFactory_kTestHolderArchetype();
    }
    // The kinds of the test, then the level: the shooter S (a holder), the
    // enemies E and F, the platform P.
    void level(const std::map<std::string, std::string>& changes, const char* typeName = "aProjectile")
    {
        setDDFs({{"Bullet", projectileDDF(changes, typeName)},
                 {"Spark", objtest::ddfText("kTestEffect")},
                 {"Holder", objtest::ddfText("kTestHolder", "", "", "\"Avatar\"")},
                 {"Enemy", objtest::ddfText("kRangedTarget", "", "", "\"Enemy\"")},
                 {"Platform", objtest::ddfText("kRangedTarget", "", "", "\"MovingSolid\"")}});
        addRecord("Holder", "S", 1, kVectorF3(0.0f, 0.0f, 5.0f));
        addRecord("Enemy", "E", 2, kVectorF3(0.0f, -20.0f, 5.0f));
        addRecord("Enemy", "F", 3, kVectorF3(0.0f, 40.0f, 5.0f));
        addRecord("Platform", "P", 4, kVectorF3(50.0f, 0.0f, 0.0f));
        ASSERT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
        // What the kinds spawn is loaded with them in a level.
        ASSERT_NE(manager.loadArchetype(kToken("Spark")), nullptr);
    }
    aProjectileBase* fire(const kVectorF3& at, const kQuatF4& rotation = kQuatF4(), std::int32_t creator = -2)
    {
        EXPECT_NE(manager.loadArchetype(kToken("Bullet")), nullptr)
            << manager.getLoadArchetypeError().c_str();
        kGameObject* made = manager.createGameObject(kToken("Bullet"), kTransform(at, 1.0f, rotation));
        EXPECT_NE(made, nullptr);
        auto* projectile = tessan_cast<aProjectileBase>(made);
        if (projectile && creator != -2)
            projectile->setCreator(creator);
        return projectile;
    }
    // The projectile's own tick, then the manager's update (which runs the
    // kill list) without ticking it again.
    void fly(aProjectileBase& p, float dt, int frames = 1)
    {
        for (int i = 0; i < frames && !p.isDying(); ++i)
            p.tick(dt);
    }
    kCollisionInstance& wallAt(float y)
    {
        // Its face towards the origin at y.
        return flat->box(kVectorF3(0.0f, y - 1.0f, 5.0f), kVectorF3(10.0f, 1.0f, 10.0f),
                         flattest::mask("Wall"));
    }
};

// A kind with a bounce sound makes that sound's data on the level's heap and
// frees it with the kind as the level goes: in a program without the game's
// global operators too. The projectile of the kind flies as before.
TEST_F(Projectiles, ABounceSoundGoesWithItsKind)
{
    level({{"soundCueNameBounce", "\"Boing\""}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(p, nullptr);
    fly(*p, 0.1f);
    EXPECT_FALSE(p->isDying());
    expectNear(p->getPosition(), kVectorF3(0.0f, -3.0f, 5.0f));
    manager.clear();
    EXPECT_EQ(manager.getObjectCount(), 0u);
}

// The wall's face is at y = -10; the projectile starts at y = 0 and moves 3
// units a step, so its fourth step reaches the wall: a ray stops 0.02 short
// of the face, a sphere of radius 0.5 0.02 off its touching centre; the
// spark sits 0.5 out from there, turned half round to face the wall's normal.
TEST_F(Projectiles, RayOrSweepByRadiusStopAtTheWallAndSparkOffItsFace)
{
    struct tCase
    {
        const char* radius;
        float sparkY;
    };
    for (const tCase& c : {tCase{"0.0", -9.48f}, tCase{"0.5", -8.98f}})
    {
        SCOPED_TRACE(c.radius);
        level({{"radius", c.radius}});
        wallAt(-10.0f);
        aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
        ASSERT_NE(p, nullptr);
        fly(*p, 0.1f, 3);
        expectNear(p->getPosition(), kVectorF3(0.0f, -9.0f, 5.0f));
        EXPECT_FALSE(p->isDying());
        fly(*p, 0.1f);
        EXPECT_TRUE(p->isDying());
        // A projectile without bounce does not move on its impact step.
        expectNear(p->getPosition(), kVectorF3(0.0f, -9.0f, 5.0f));
        ASSERT_EQ(g_effects.size(), 1u);
        EXPECT_EQ(g_effects[0].kind, "Spark");
        expectNear(g_effects[0].at.getTranslate(), kVectorF3(0.0f, c.sparkY, 5.0f), 2e-3f);
        const kQuatF4 r = g_effects[0].at.getRotate();
        EXPECT_NEAR(std::fabs(r.z), 1.0f, 1e-5f);
        EXPECT_NEAR(r.w, 0.0f, 1e-5f);
        TearDown();
        SetUp();
    }
}

// A shape whose removal is only waiting for the world's next flush (the
// body of a character that left the level this update) is no longer there:
// neither the ray nor the sphere stops at it, and it sparks nothing.
TEST_F(Projectiles, AShapeWaitingForItsRemovalIsFlownThrough)
{
    for (const char* radius : {"0.0", "0.5"})
    {
        SCOPED_TRACE(radius);
        level({{"radius", radius}});
        wallAt(-10.0f).submitDestroyTransaction();
        aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
        ASSERT_NE(p, nullptr);
        fly(*p, 0.1f, 5);
        EXPECT_FALSE(p->isDying());
        expectNear(p->getPosition(), kVectorF3(0.0f, -15.0f, 5.0f));
        EXPECT_TRUE(g_effects.empty());
        TearDown();
        SetUp();
    }
}

TEST_F(Projectiles, LifeRunsOutOnTheFirstTickStrictlyPastIt)
{
    level({{"life", "2.0"}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    fly(*p, 0.5f, 4);
    EXPECT_FALSE(p->isDying());
    fly(*p, 0.5f);
    EXPECT_TRUE(p->isDying());
    EXPECT_FALSE(p->getProjectileComponent().isInFlight());
    TearDown();
    SetUp();
    level({{"life", "0.0"}});
    p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    fly(*p, 0.5f, 10);
    EXPECT_FALSE(p->isDying());
}

// A second time-out before the destruction has been carried out spawns no
// second effect.
TEST_F(Projectiles, ASecondTimeOutDoesNothing)
{
    level({{"activatesOnTimeout", "true"}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    p->getProjectileComponent().doTimeOut();
    p->getProjectileComponent().doTimeOut();
    EXPECT_TRUE(p->isDying());
    EXPECT_EQ(g_effects.size(), 1u);
}

TEST_F(Projectiles, TheCreatorIsFlownThroughAndTold)
{
    level({});
    shapeOf("S", kVectorF3(0.0f, -2.0f, 5.0f), 1.0f, "Enemy");
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f), kQuatF4(), 1);
    EXPECT_EQ(p->getCreator(), target("S"));
    fly(*p, 0.1f);
    EXPECT_FALSE(p->isDying());
    expectNear(p->getPosition(), kVectorF3(0.0f, -3.0f, 5.0f));
    EXPECT_TRUE(target("S")->received.empty());
    EXPECT_TRUE(g_effects.empty());
    const auto created = rangedLevel.named("event_projectileCreated");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args[0].get<std::int32_t>(), 1);
    EXPECT_EQ(created[0].args[1].get<std::int32_t>(), -1);
}

// The enemy is struck once, with its body part, and the projectile flies on
// through its shape on the following frames.
TEST_F(Projectiles, APassThroughShapeIsStruckOnceThenCrossed)
{
    level({{"passThroughMask", "{\"Enemy\"}"},
           {"proceduralKnockBackDurationFactor", "0.5"},
           {"proceduralKnockBackSpeedScale", "8.0"}});
    kCollisionInstance& shape = shapeOf("E", kVectorF3(0.0f, -4.0f, 5.0f), 2.0f, "Enemy");
    target("E")->hasBody = true;
    target("E")->parts[&shape] = "chest";
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f), kQuatF4(), 1);
    fly(*p, 0.1f, 4);
    EXPECT_FALSE(p->isDying());
    expectNear(p->getPosition(), kVectorF3(0.0f, -12.0f, 5.0f));
    meleetest::kMeleeTarget& e = *target("E");
    ASSERT_EQ(e.names(), (std::vector<std::string>{"message_hit", "message_slideBack"}));
    const kMessageVariantArray& hit = e.received[0].args;
    EXPECT_EQ(hit[0].get<std::int32_t>(), 1);
    EXPECT_EQ(static_cast<kMask>(hit[1].get<std::int32_t>()), aDamageMask::getMaskFromToken(kToken("Blunt")));
    expectNear(hit[2].get<kVectorF3>(), kVectorF3(0.0f, -1.0f, 0.0f));
    EXPECT_FLOAT_EQ(hit[3].get<float>(), 3.0f);
    EXPECT_EQ(hit[4].get<kToken>(), kToken("chest"));
    const kMessageVariantArray& slide = e.received[1].args;
    EXPECT_FLOAT_EQ(slide[0].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(slide[1].get<float>(), 8.0f);
    // One impact report: one spark.
    EXPECT_EQ(g_effects.size(), 1u);
}

// bounce 0.5 on the floor at -10 units/s: +5 up, which lands unless the
// floor is of a no-landing type.
TEST_F(Projectiles, ABounceLandsUnlessTheFloorForbidsIt)
{
    struct tCase
    {
        const char* noLanding;
        bool lands;
    };
    for (const tCase& c : {tCase{"{}", true}, tCase{"{\"Floor\"}", false}})
    {
        SCOPED_TRACE(c.noLanding);
        level({{"bounce", "0.5"},
               {"direction", "(0, 0, -1)"},
               {"speed", "10.0"},
               {"noLandingMask", c.noLanding}});
        aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 0.5f));
        fly(*p, 0.1f);
        EXPECT_EQ(p->isDying(), c.lands);
        EXPECT_EQ(p->getProjectileComponent().isInFlight(), !c.lands);
        EXPECT_NEAR(p->getProjectileComponent().getVelocity().z, 5.0f, 1e-4f);
        EXPECT_NEAR(p->getPosition().z, 0.02f, 1e-4f);
        TearDown();
        SetUp();
    }
}

// Gravity 10, falling at 10 from 0.5 above the floor in a 0.1 s step: the
// step's gravity makes the speed 11, the ray meets the floor after
// 0.5 / 1.1 of the step, and the bounce gives back the gravity of the rest
// of the step (10 x (0.1 - 0.1 x 0.5 / 1.1)) before it reflects and halves:
// 0.5 x (11 - 0.5454...) = 5.2272... up.
TEST_F(Projectiles, ABounceGivesBackTheGravityOfTheStepAfterTheImpact)
{
    level({{"bounce", "0.5"},
           {"direction", "(0, 0, -1)"},
           {"speed", "10.0"},
           {"gravity", "10.0"},
           {"noLandingMask", "{\"Floor\"}"}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 0.5f));
    fly(*p, 0.1f);
    const float impact = 0.1f * 0.5f / 1.1f;
    EXPECT_NEAR(p->getProjectileComponent().getVelocity().z, 0.5f * (11.0f - 10.0f * (0.1f - impact)), 1e-4f);
    EXPECT_NEAR(p->getPosition().z, 0.02f, 1e-4f);
    EXPECT_TRUE(p->getProjectileComponent().isInFlight());
}

TEST_F(Projectiles, ImpactEffectsAreSpacedAndTurnedToTheNormal)
{
    level({{"direction", "(0, 0, 0)"}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    aProjectileComponent& c = p->getProjectileComponent();
    const kCollisionInstance& floor = *flat->floor;
    c.doImpactEffect(floor, kVectorF3(), kVectorF3(0.0f, 0.0f, 1.0f), false);
    c.tick(0.1f);
    c.doImpactEffect(floor, kVectorF3(), kVectorF3(0.0f, 1.0f, 0.0f), false);
    EXPECT_EQ(g_effects.size(), 1u);
    c.tick(0.15f);
    c.doImpactEffect(floor, kVectorF3(), kVectorF3(1.0f, 0.0f, 0.0f), false);
    ASSERT_EQ(g_effects.size(), 2u);
    const kQuatF4 flat0 = g_effects[0].at.getRotate();
    EXPECT_NEAR(flat0.w, 1.0f, 1e-6f);
    // Turned so that its front (-Y) faces +X: a quarter turn about Z.
    expectNear(g_effects[1].at.getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f)), kVectorF3(1.0f, 0.0f, 0.0f));
}

TEST_F(Projectiles, EffectsOnSolidsOnlyWhenTheKindSaysSo)
{
    struct tCase
    {
        const char* plays;
        bool onSolid;
        size_t effects;
    };
    for (const tCase& c : {tCase{"false", true, 0}, tCase{"false", false, 1}, tCase{"true", true, 1}})
    {
        level({{"playsCollisionEffectOnSolids", c.plays}, {"direction", "(0, 0, 0)"}});
        aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
        p->getProjectileComponent().doImpactEffect(*flat->floor, kVectorF3(), kVectorF3(0.0f, 0.0f, 1.0f),
                                                   c.onSolid);
        EXPECT_EQ(g_effects.size(), c.effects) << c.plays << " " << c.onSolid;
        TearDown();
        SetUp();
    }
}

// Before "CONTACTON" the enemy stops the projectile but is not struck; from
// the tag on it is.
TEST_F(Projectiles, ContactTagsGateTheHits)
{
    level({{"checkForContactTags", "true"}});
    shapeOf("E", kVectorF3(0.0f, -4.0f, 5.0f), 1.0f, "Enemy");
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    aProjectileComponent& c = p->getProjectileComponent();
    EXPECT_FALSE(c.isContactEnabled());
    fly(*p, 0.1f, 3);
    EXPECT_FALSE(p->isDying());
    EXPECT_TRUE(target("E")->received.empty());
    c.onAnimationTag(kToken("Default"), kToken("CONTACTON"), 0.0f);
    fly(*p, 0.1f);
    EXPECT_TRUE(p->isDying());
    EXPECT_EQ(target("E")->names(), std::vector<std::string>{"message_hit"});
    c.onAnimationTag(kToken("Default"), kToken("CONTACTOFF"), 0.0f);
    EXPECT_FALSE(c.isContactEnabled());
}

TEST_F(Projectiles, TheModelIsHiddenUntilItsAnimationStarts)
{
    level({});
    auto* p = static_cast<aProjectile*>(fire(kVectorF3(0.0f, 0.0f, 5.0f)));
    kPropInstance* model = p->getModel();
    ASSERT_NE(model, nullptr);
    step();
    EXPECT_EQ(model->getPendingPropertyMask() & kInstance::PROPERTY_VISIBLE, 0u);
    ASSERT_TRUE(activate(*model));
    step(0.1f);
    EXPECT_NE(model->getPropertyMask() & kInstance::PROPERTY_VISIBLE, 0u);
}

TEST_F(Projectiles, ALaunchFollowsTheSpawnYaw)
{
    level({{"direction", "(0, 1, 0)"}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f), yaw(90.0f));
    expectNear(p->getLaunchDirection(), kVectorF3(-1.0f, 0.0f, 0.0f));
    expectNear(p->getProjectileComponent().getVelocity(), kVectorF3(-30.0f, 0.0f, 0.0f));
}

TEST_F(Projectiles, WithoutADirectionItDropsUnderGravity)
{
    level({{"direction", "(0, 0, 0)"}, {"gravity", "10.0"}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    fly(*p, 0.1f);
    expectNear(p->getProjectileComponent().getVelocity(), kVectorF3(0.0f, 0.0f, -1.0f));
    expectNear(p->getPosition(), kVectorF3(0.0f, 0.0f, 4.9f));
}

// A grenade bounces off the floor and dies on the first enemy it strikes;
// with "onlySpawnContactEffectOnDestroy" only that last impact sparks.
TEST_F(Projectiles, AGrenadeBouncesOffSolidsAndDiesOnACharacter)
{
    level({{"bounce", "0.6"},
           {"destroyOnNonSolidCollision", "true"},
           {"onlySpawnContactEffectOnDestroy", "true"},
           {"direction", "(0, -1, -1)"},
           {"speed", "42.42641"}});
    shapeOf("E", kVectorF3(0.0f, -6.0f, 3.0f), 1.5f, "Enemy");
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 2.5f), kQuatF4(), 1);
    fly(*p, 0.1f);
    EXPECT_FALSE(p->isDying());
    EXPECT_GT(p->getProjectileComponent().getVelocity().z, 0.0f);
    EXPECT_TRUE(g_effects.empty());
    fly(*p, 0.1f, 5);
    EXPECT_TRUE(p->isDying());
    EXPECT_EQ(target("E")->names(), std::vector<std::string>{"message_hit"});
    EXPECT_EQ(g_effects.size(), 1u);
}

// Landing with a landing radius leaves a trap: the first character in it
// is struck and the trap goes; the creator only when the kind allows it.
TEST_F(Projectiles, ALandedSphereStrikesWhatTouchesIt)
{
    for (const char* ownerToo : {"false", "true"})
    {
        SCOPED_TRACE(ownerToo);
        level({{"bounce", "0.5"},
               {"direction", "(0, 0, -1)"},
               {"speed", "10.0"},
               {"onLandRadius", "2.0"},
               {"canCollideWithOwnerWhenLanded", ownerToo}});
        aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 0.5f), kQuatF4(), 1);
        fly(*p, 0.1f);
        EXPECT_FALSE(p->isDying());
        ASSERT_NE(p->getLandingInstance(), nullptr);
        kCollisionInstance& mine = const_cast<kCollisionInstance&>(*p->getLandingInstance());
        kCollisionInstance& owner = shapeOf("S", kVectorF3(1.0f, 0.0f, 1.0f), 1.0f, "Avatar");
        kContactData contact;
        contact.normal = kVectorF3(-1.0f, 0.0f, 0.0f);
        p->onCollide(mine, owner, static_cast<kABCCollisionListener*>(target("S")), contact);
        EXPECT_EQ(p->isDying(), std::string(ownerToo) == "true");
        if (!p->isDying())
        {
            kCollisionInstance& enemy = shapeOf("E", kVectorF3(1.0f, 0.0f, 1.0f), 1.0f, "Enemy");
            p->onCollide(mine, enemy, static_cast<kABCCollisionListener*>(target("E")), contact);
            EXPECT_TRUE(p->isDying());
            ASSERT_EQ(target("E")->names(), std::vector<std::string>{"message_hit"});
            EXPECT_EQ(target("E")->received[0].args[0].get<std::int32_t>(), 1);
            expectNear(target("E")->received[0].args[2].get<kVectorF3>(), kVectorF3(1.0f, 0.0f, 0.0f));
        }
        else
            EXPECT_EQ(target("S")->names(), std::vector<std::string>{"message_hit"});
        TearDown();
        SetUp();
    }
}

TEST_F(Projectiles, LandingOnAMovingSolidRidesIt)
{
    level({{"bounce", "0.5"}, {"direction", "(0, 0, -1)"}, {"speed", "10.0"}, {"onLandRadius", "2.0"}});
    flat->box(kVectorF3(50.0f, 0.0f, 1.0f), kVectorF3(5.0f, 5.0f, 1.0f), flattest::mask("MovingSolid"),
              static_cast<kABCCollisionListener*>(target("P")));
    aProjectileBase* p = fire(kVectorF3(50.0f, 0.0f, 2.5f));
    fly(*p, 0.1f);
    EXPECT_FALSE(p->getProjectileComponent().isInFlight());
    EXPECT_EQ(p->getAttachee(), target("P"));
    target("P")->setPosition(kVectorF3(60.0f, 0.0f, 0.0f));
    frame(0.0f, kVectorF3(50.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p->getPosition().x, 60.0f, 1e-3f);
}

TEST_F(Projectiles, AnAttachedProjectileEndsWhenItsCreatorIsHurt)
{
    level({{"isAttached", "true"}, {"direction", "(0, 0, 0)"}});
    aProjectileBase* p = fire(kVectorF3(0.0f, 0.0f, 5.0f), kQuatF4(), 1);
    auto* holder = static_cast<kTestHolder*>(target("S"));
    EXPECT_EQ(holder->calls, std::vector<std::string>{"attach 1"});
    EXPECT_EQ(p->getAttachee(), holder);
    holder->broadcastEvent(kToken("onHit"));
    EXPECT_TRUE(p->isDying());
    frame(0.0f, kVectorF3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(holder->calls, (std::vector<std::string>{"attach 1", "attach 0"}));
}

// Two projectiles, one made by S and one by F; S leaves the level. Its
// projectile forgets it (and an attached one ends with it), while F's still
// names F and goes on.
TEST_F(Projectiles, ACreatorGoneIsForgottenByItsProjectileOnlyAndTheOtherKeepsItsOwn)
{
    const struct
    {
        const char* attached;
        bool ends;
    } cases[] = {{"false", false}, {"true", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attached);
        TearDown();
        SetUp();
        level({{"isAttached", c.attached}, {"direction", "(0, 0, 0)"}});
        aProjectileBase* own = fire(kVectorF3(0.0f, 0.0f, 5.0f), kQuatF4(), 1);
        aProjectileBase* other = fire(kVectorF3(0.0f, 40.0f, 5.0f), kQuatF4(), 3);
        kGameObject* f = manager.getGameObject(kToken("F"));
        ASSERT_TRUE(own && other && f);
        manager.destroyGameObject(*manager.getGameObject(kToken("S")));
        frame(0.0f, kVectorF3(0.0f, 0.0f, 5.0f));
        EXPECT_EQ(own->getCreator(), nullptr);
        EXPECT_EQ(own->isDying(), c.ends);
        EXPECT_EQ(other->getCreator(), f);
        EXPECT_FALSE(other->isDying());
    }
}

// Out of every player's reach a flying projectile is gone; a landed one
// only sleeps.
TEST_F(Projectiles, DeactivationEndsOnlyAFlyingProjectile)
{
    level({{"direction", "(0, 0, 0)"}});
    aProjectileBase* flying = fire(kVectorF3(0.0f, 0.0f, 5.0f));
    aProjectileBase* landed = fire(kVectorF3(1.0f, 0.0f, 5.0f));
    landed->getProjectileComponent().leaveFlight();
    frame(0.0f, kVectorF3(0.0f, 0.0f, 5.0f));
    frame(0.0f, kVectorF3(500.0f, 0.0f, 5.0f));
    EXPECT_TRUE(flying->isDying());
    EXPECT_FALSE(landed->isDying());
}
} // namespace

namespace
{
// Each of two animation names is drawn about half the time (a seeded
// sequence, so always the same draw); without names "Default" plays.
TEST_F(Projectiles, OneOfTheNamedAnimationsPlays)
{
    level({{"animationNames", "{\"spin\", \"\", \"tumble\", \"spin\"}"}, {"direction", "(0, 0, 0)"}});
    kSeededRand seeded(7);
    int spins = 0;
    for (int i = 0; i < 200; ++i)
    {
        auto* p = static_cast<aProjectile*>(fire(kVectorF3(0.0f, 0.0f, 5.0f)));
        const kToken& playing = p->getModel()->getCurrentAnimation();
        ASSERT_TRUE(playing == kToken("spin") || playing == kToken("tumble")) << playing.str();
        spins += playing == kToken("spin") ? 1 : 0;
    }
    EXPECT_GT(spins, 70);
    EXPECT_LT(spins, 130);
    TearDown();
    SetUp();
    level({});
    auto* p = static_cast<aProjectile*>(fire(kVectorF3(0.0f, 0.0f, 5.0f)));
    EXPECT_EQ(p->getModel()->getCurrentAnimation(), kToken("Default"));
}

// An actor-drawn projectile: its actor follows its root motion and the
// flight starts along the launch as for a prop.
TEST_F(Projectiles, AnAnimationDrivenProjectileDrivesItsActor)
{
    level({{"projectileMesh", "\"HERO.XML\""}, {"animationNames", "{\"walk\"}"}}, "aAnimDrivenProjectile");
    auto* p = tessan_cast<aAnimDrivenProjectile>(fire(kVectorF3(0.0f, 0.0f, 5.0f)));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getModel(), nullptr);
    EXPECT_TRUE(p->getModel()->m_animationDriveEnabled);
    EXPECT_EQ(p->getModel()->getCurrentAnimation(), kToken("walk"));
    fly(*p, 0.1f);
    expectNear(p->getPosition(), kVectorF3(0.0f, -3.0f, 5.0f));
}
} // namespace
