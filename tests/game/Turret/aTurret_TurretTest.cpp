// Turrets in the ranged tests' flat world: the type's items and their
// refusals, the fire interval (rates 4, 0 and -1 at a steady 0.1 s), the
// turn toward the target, the world-axis muzzle offset, a target too near
// to turn toward, no target, and the prop messages a turret ignores.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/kTestSupport_ArchetypeError.h"
#include "game/Turret/aTurret_Archetypes.h"
#include "game/Turret/aTurret_Turret.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

using namespace rangedtest;

namespace
{
// Where each shot was created, read from its placement record, and the
// creators that shots were told of.
std::vector<kTransform> g_shots;
std::vector<std::int32_t> g_creators;

class kShot : public objtest::kTestThing, public aiSpawnedChild
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == aiSpawnedChild::INTERFACE_NAME ? interfaceOffset<aiSpawnedChild>(this)
                                                                   : -1;
    }
    void setCreator(std::int32_t creatorId) override { g_creators.push_back(creatorId); }
};

class kShotArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        g_shots.push_back(record.getTransform());
        return make<kShot>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(kShotArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kShotArchetype, objtest::kTestThingArchetype)

const kVectorF3 TURRET_AT(10.0f, 0.0f, 5.0f);

// Every item of a turret type: the prop's, the turret's and the auto-aim
// settings, with the test's changes ("" leaves an item out).
std::string turretDDF(const std::map<std::string, std::string>& changes)
{
    const tItems own = {
        {"element propElement", "null"},
        {"string propXMLFile", "\"SHADOW.XML\""},
        {"vector actionBounds", "(0, 0, 0)"},
        {"string[] actionTriggersMask", "{\"Player\"}"},
        {"string indicatorMeshName", "\"SHADOW.XML\""},
        {"vector indicatorOffset", "(0, 0, 0)"},
        {"vector actionBoundsOffset", "(0, 0, 0)"},
        {"string[] animationNames", "{}"},
        {"string idleSoundCueName", "\"\""},
        {"string[] animationSoundCueNames", "{}"},
        {"bool breakable", "true"},
        {"bool hasCollision", "false"},
        {"bool ledgeGrab", "false"},
        {"bool cameraSolid", "false"},
        {"bool whackable", "true"},
        {"bool explodable", "false"},
        {"bool whackablePlayer", "true"},
        {"bool whackableNPC", "true"},
        {"vector extents", "(0.5, 0.5, 0.5)"},
        {"string[] damageMask", "{\"Blunt\"}"},
        {"string spawnName", "\"\""},
        {"string[] spawnList", "{}"},
        {"bool spawnOnHit", "false"},
        {"string[] landsOnMask", "{\"Floor\"}"},
        {"string[] breakWhenLandsOnMask", "{}"},
        {"bool affectedByGravity", "false"},
        {"float environmentalCueRadius", "2.0"},
        {"string breakableCueXmlFile", "\"SHADOW.XML\""},
        {"string switchableCueXmlFile", "\"SHADOW.XML\""},
        {"string linkedAnimName", "\"\""},
        {"int rateOfFire", "4"},
        {"float trackingSpeed", "90.0"},
        {"int maxActiveBullets", "1"},
        {"string projectileObject", "\"Shot\""},
    };
    std::string text = aimDDF(changes);
    const std::string from = "\"kTestThing\"";
    text.replace(text.find(from), from.size(), "\"aTurret\"");
    return text + items(own, changes);
}

class Turret : public RangedFixture
{
protected:
    void SetUp() override
    {
        RangedFixture::SetUp();
        registerFactory_aTurretArchetype();
        registerFactory_kShotArchetype();
        ASSERT_TRUE(mountRangedDisc());
        g_shots.clear();
        g_creators.clear();
    }
    // The turret T at (10, 0, 5) facing -Y and the enemy E.
    aTurret* start(const std::map<std::string, std::string>& changes = {})
    {
        setDDFs({{"Turret", turretDDF(changes)},
                 {"Shot", objtest::ddfText("kShot")},
                 {"Enemy", objtest::ddfText("kRangedTarget", "", "", "\"Enemy\"")}});
        addRecord("Turret", "T", 1, TURRET_AT);
        addRecord("Enemy", "E", 2);
        EXPECT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
        auto* turret = static_cast<aTurret*>(manager.getGameObject(kToken("T")));
        EXPECT_NE(turret, nullptr);
        return turret;
    }
    // The type's load error; "" when it loads.
    std::string typeError(const std::map<std::string, std::string>& changes)
    {
        setDDFs({{"Turret", turretDDF(changes)}, {"Shot", objtest::ddfText("kShot")}});
        EXPECT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
        return manager.loadArchetype(kToken("Turret")) ? "" : manager.getLoadArchetypeError().c_str();
    }
    void enemyAt(const kVectorF3& offset) { shapeOf("E", TURRET_AT + offset, 0.5f, "Enemy"); }
    // The ticks (1-based) on which a shot was fired, over n ticks of dt.
    std::vector<int> firingTicks(aTurret& turret, int n, float dt)
    {
        std::vector<int> out;
        for (int i = 1; i <= n; ++i)
        {
            const std::size_t before = g_shots.size();
            turret.tick(dt);
            if (g_shots.size() > before)
                out.push_back(i);
        }
        return out;
    }
};

TEST_F(Turret, TheTypeReadsItsItemsAndRefusesOneMissing)
{
    ASSERT_EQ(typeError({}), "");
    const auto* type = static_cast<aTurretArchetype*>(manager.loadArchetype(kToken("Turret")));
    EXPECT_FLOAT_EQ(type->getFireInterval(), 0.25f);
    EXPECT_FLOAT_EQ(type->getTrackingSpeed(), 90.0f);
    EXPECT_EQ(type->getMaxActiveBullets(), 1);
    EXPECT_EQ(type->getProjectileObject(), kToken("Shot"));
    for (const char* item : {"rateOfFire", "trackingSpeed", "maxActiveBullets", "projectileObject",
                             "autoAimDistance", "whackable"})
    {
        TearDown();
        SetUp();
        EXPECT_EQ(typeError({{item, ""}}),
                  archetypetest::itemError("Turret", std::string("Could not get item: ") + item))
            << item;
    }
    TearDown();
    SetUp();
    // An item of the wrong kind fails the type with its name, never a crash.
    EXPECT_NE(typeError({{"rateOfFire", "\"fast\""}}).find("rateOfFire"), std::string::npos);
}

TEST_F(Turret, ItFiresWhenTheTimerIsStrictlyPastTheInterval)
{
    struct tCase
    {
        const char* rate;
        std::vector<int> ticks;
    };
    // Rate 4: interval 0.25, so 0.3 s of timer fires and the excess is
    // dropped; 0 never fires; -1 fires on every tick with a target.
    const tCase cases[] = {
        {"4", {3, 6, 9}},
        {"0", {}},
        {"-1", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const tCase& c : cases)
    {
        TearDown();
        SetUp();
        aTurret* turret = start({{"rateOfFire", c.rate}});
        ASSERT_NE(turret, nullptr);
        enemyAt(kVectorF3(0.0f, -8.0f, 0.0f));
        EXPECT_EQ(firingTicks(*turret, 9, 0.1f), c.ticks) << "rate " << c.rate;
    }
    // A timer of exactly the interval does not fire: two ticks of 0.125.
    TearDown();
    SetUp();
    aTurret* turret = start();
    ASSERT_NE(turret, nullptr);
    enemyAt(kVectorF3(0.0f, -8.0f, 0.0f));
    EXPECT_EQ(firingTicks(*turret, 3, 0.125f), std::vector<int>{3});
}

TEST_F(Turret, ItTurnsItsFrontAtTheTargetAndShootsFromAboveInWorldAxes)
{
    aTurret* turret = start();
    ASSERT_NE(turret, nullptr);
    enemyAt(kVectorF3(4.0f, -8.0f, 0.0f));
    firingTicks(*turret, 3, 0.1f);
    const kVectorF3 want = kVectorF3(4.0f, -8.0f, 0.0f).normalized();
    const kVectorF3 front = turret->getTransform().getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(front.x, want.x, 1e-4f);
    EXPECT_NEAR(front.y, want.y, 1e-4f);
    EXPECT_NEAR(front.z, want.z, 1e-4f);
    ASSERT_EQ(g_shots.size(), 1u);
    // (10, 0, 5) + (0, 1, 0), not along the turned front or up (Z).
    EXPECT_NEAR(g_shots[0].getTranslate().x, 10.0f, 1e-5f);
    EXPECT_NEAR(g_shots[0].getTranslate().y, 1.0f, 1e-5f);
    EXPECT_NEAR(g_shots[0].getTranslate().z, 5.0f, 1e-5f);
    const kVectorF3 shotFront = g_shots[0].getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(shotFront.x, want.x, 1e-4f);
    EXPECT_NEAR(shotFront.y, want.y, 1e-4f);
    // "maxActiveBullets" 1 does not hold back a second shot, and no shot is
    // told who fired it.
    firingTicks(*turret, 3, 0.1f);
    EXPECT_EQ(g_shots.size(), 2u);
    EXPECT_TRUE(g_creators.empty());
}

TEST_F(Turret, ANearTargetKeepsTheFacingAndNoTargetHoldsFire)
{
    // No pull-back: the eye is at the turret, so a target right in front of
    // it is still in the aiming frustum.
    aTurret* turret = start({{"pullBackDistance", "0.0"}});
    ASSERT_NE(turret, nullptr);
    // No target: no turn, no shot, but the timer runs.
    EXPECT_TRUE(firingTicks(*turret, 5, 0.1f).empty());
    EXPECT_NEAR(turret->getFireTimer(), 0.5f, 1e-5f);
    const kQuatF4 before = turret->getTransform().getRotate();
    // A target 0.005 from the turret: the idle timer fires at once, facing kept.
    enemyAt(kVectorF3(0.0f, -0.005f, 0.0f));
    EXPECT_EQ(firingTicks(*turret, 1, 0.1f), std::vector<int>{1});
    const kQuatF4 after = turret->getTransform().getRotate();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(turret->getFireTimer(), 0.0f);
}

TEST_F(Turret, PropMessagesHaveNoEffect)
{
    aTurret* turret = start();
    ASSERT_NE(turret, nullptr);
    frame(0.1f, TURRET_AT);
    for (const char* message : {"message_hit", "disable", "playAnimation"})
        EXPECT_FALSE(turret->processMessage(
            kToken(message), objtest::args(99, std::int32_t(1), kVectorF3(1, 0, 0), 10.0f, kToken("BODY"))))
            << message;
}
} // namespace

namespace
{
// The armoury's turret settings: one shot a second, six units of reach in a
// ninety-degree square, the eye at the turret itself.
const std::map<std::string, std::string> ARMOURY = {
    {"rateOfFire", "1"},      {"autoAimDistance", "6.0"}, {"pullBackDistance", "0.0"},
    {"XYAutoAimArc", "90.0"}, {"YZAutoAimArc", "90.0"},
};

// A target that stays within reach is fired at once a second however long
// it stays, through the level's frames (so the turret's eye turns with it);
// one slid back past the reach is let go, and one that comes back is fired
// at on the tick it is found again, the idle timer being long past the
// interval. Steps of 1/8 s: the timer passes 1 s on the ninth.
TEST_F(Turret, ATargetWithinReachIsFiredAtEverySecondAndLostOnlyPastIt)
{
    aTurret* turret = start(ARMOURY);
    ASSERT_NE(turret, nullptr);
    // 4.5 units away, off the turret's front, a little below its centre.
    const kVectorF3 along = kVectorF3(2.7f, -3.6f, -0.1f).normalized();
    kCollisionInstance& enemy = shapeOf("E", TURRET_AT + along * 4.5f, 0.5f, "Enemy");
    auto moveTo = [&](float distance)
    {
        enemy.submitTransformTransaction(kTransform(TURRET_AT + along * distance, 1.0f, kQuatF4()));
        flat->commit();
    };
    auto shotsOver = [&](int ticks)
    {
        std::vector<int> out;
        for (int i = 1; i <= ticks; ++i)
        {
            const std::size_t before = g_shots.size();
            frame(0.125f, TURRET_AT);
            if (g_shots.size() > before)
                out.push_back(i);
        }
        return out;
    };
    EXPECT_EQ(shotsOver(40), (std::vector<int>{9, 18, 27, 36}));
    const kVectorF3 front = turret->getTransform().getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(front.dot(along), 1.0f, 1e-4f);
    // Slid back to just inside the reach: still one shot a second.
    moveTo(5.9f);
    EXPECT_EQ(shotsOver(14), (std::vector<int>{5, 14}));
    // Past it: no more shots, the timer runs on.
    moveTo(6.2f);
    EXPECT_TRUE(shotsOver(18).empty());
    EXPECT_NEAR(turret->getFireTimer(), 2.25f, 1e-4f);
    moveTo(4.5f);
    EXPECT_EQ(shotsOver(10), (std::vector<int>{1, 10}));
}
} // namespace
