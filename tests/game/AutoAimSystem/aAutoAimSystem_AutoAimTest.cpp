// Auto-aim in a flat test world: the settings and their refusals, the
// score, the priority rule, selection through the sphere query and the
// aiming frustum, holding and refreshing a target, exclusions, targets that
// refuse, and the reticule's level events.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "support/kTestSupport_ArchetypeError.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimTarget.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

using namespace rangedtest;

namespace
{
// A target that can refuse to be aimed at.
class kAimTarget : public meleetest::kMeleeTarget, public aiAutoAimTarget
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::string(name) == aiAutoAimTarget::INTERFACE_NAME)
            return interfaceOffset<aiAutoAimTarget>(this);
        return kMeleeTarget::getThunk(name);
    }
    bool canBeTargeted() const override { return targetable; }
    bool targetable = true;
};

class kAimTargetArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kAimTarget>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(kAimTargetArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kAimTargetArchetype, objtest::kTestThingArchetype)

const kVectorF3 EYE_HEIGHT(0.0f, 0.0f, 5.0f);

class AutoAim : public RangedFixture
{
protected:
    void SetUp() override
    {
        RangedFixture::SetUp();
        registerFactory_kAimTargetArchetype();
    }
    void TearDown() override
    {
        aim.reset();
        foundation.reset();
        RangedFixture::TearDown();
    }
    bool load(const std::map<std::string, std::string>& changes = {})
    {
        setDDFs({{"Aim", aimDDF(changes)},
                 {"Shooter", objtest::ddfText("kAimTarget", "", "", "\"Enemy\"")},
                 {"Enemy", objtest::ddfText("kAimTarget", "", "", "\"Enemy\"")},
                 {"Boss", objtest::ddfText("kAimTarget", "", "", "\"Boss\"")},
                 {"Crate", objtest::ddfText("kAimTarget", "", "", "\"Crate\"")}});
        kString err;
        const kArchetypeRecord* record = records->loadArchetype(kToken("Aim"), err);
        EXPECT_NE(record, nullptr) << err.c_str();
        foundation = std::make_unique<aAutoAimComponentFoundation>();
        error = "";
        return record && foundation->initialise(*record, *world, error);
    }
    // The settings, the shooter S at the origin (facing -Y) and the targets
    // the test places, then the component.
    void start(std::initializer_list<std::pair<const char*, const char*>> targets,
               const std::map<std::string, std::string>& changes = {})
    {
        ASSERT_TRUE(load(changes)) << error.c_str();
        addRecord("Shooter", "S", 1, EYE_HEIGHT);
        std::int32_t id = 2;
        for (const auto& [ddf, name] : targets)
            addRecord(ddf, name, id++);
        ASSERT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
        aim = std::make_unique<aAutoAimComponent>();
        kString err;
        ASSERT_TRUE(aim->initialise(*foundation, rangedLevel, manager, shooter(), 1, err)) << err.c_str();
        aim->setTransform(shooter());
    }
    static kTransform shooter() { return kTransform(EYE_HEIGHT, 1.0f, kQuatF4()); }
    // A shape of the named target's own class at (x, y) at eye height.
    kCollisionInstance& place(const char* name, float x, float y)
    {
        kGameObject* object = manager.getGameObject(kToken(name));
        const char* type = object->isObjectType(kToken("Boss"))    ? "Boss"
                           : object->isObjectType(kToken("Crate")) ? "Crate"
                                                                   : "Enemy";
        return shapeOf(name, kVectorF3(x, y, 5.0f), 0.5f, type);
    }
    kAimTarget* aimTarget(const char* name) { return static_cast<kAimTarget*>(target(name)); }
    std::int32_t targetId() const { return aim->isTargetLost() ? -1 : aim->getTargetId(); }
    // The reticule's level events since the last look, in short form.
    std::vector<std::string> reticule()
    {
        std::vector<std::string> out;
        for (const kRecordedCall& call : rangedLevel.calls)
        {
            const std::string name = call.name.str();
            if (name == "message_reticuleActivate")
                out.push_back(std::string("show ") + (call.args[1].get<bool>() ? "1" : "0"));
            else if (name == "message_reticuleSetAnimation")
                out.push_back(std::string("anim ") + call.args[1].get<kToken>().str() +
                              (call.args[2].get<bool>() ? " loop" : ""));
        }
        rangedLevel.calls.clear();
        return out;
    }

    std::unique_ptr<aAutoAimComponentFoundation> foundation;
    std::unique_ptr<aAutoAimComponent> aim;
    kString error;
};

TEST_F(AutoAim, TheSettingsAreReadAndBadArcsRefused)
{
    ASSERT_TRUE(load()) << error.c_str();
    EXPECT_NEAR(foundation->getXYCosine(), 0.8660254f, 1e-6f);
    EXPECT_NEAR(foundation->getXYArc(), 1.0471976f, 1e-6f);
    EXPECT_EQ(foundation->getTargetPriorityList().getCount(), 2);
    EXPECT_EQ(foundation->getReticuleLockOnLoopingAnimName(), kToken("LockLoop"));
    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
        {{{"XYAutoAimArc", "0.0"}}, "XYAutoAimArc must be above 0 degrees"},
        {{{"YZAutoAimArc", "-5.0"}}, "YZAutoAimArc must be above 0 degrees"},
        {{{"trackingRefreshTime", ""}}, "Could not get item: trackingRefreshTime"},
        {{{"reticuleLockOnAnimName", ""}}, "Could not get item: reticuleLockOnAnimName"},
    };
    for (const auto& [changes, message] : cases)
    {
        TearDown();
        SetUp();
        EXPECT_FALSE(load(changes)) << message;
        EXPECT_EQ(std::string(error.c_str()), archetypetest::itemError("Aim", message));
    }
    // Without a reticule its animations are not read.
    TearDown();
    SetUp();
    EXPECT_TRUE(load({{"reticuleDisplayInViewport", "false"}, {"reticuleLockOnAnimName", ""}}))
        << error.c_str();
}

TEST_F(AutoAim, ALevelWithoutSphereQueriesFailsTheComponent)
{
    ASSERT_TRUE(load());
    kNullGameLevel none;
    aAutoAimComponent component;
    kString err;
    EXPECT_FALSE(component.initialise(*foundation, none, manager, kTransform(), 1, err));
    EXPECT_STREQ(err.c_str(), "Failed to create sphere query.");
}

// An arc of 60 degrees: straight ahead at half the distance scores 0.75, on
// the arc's edge 0.25; beyond the distance only the angle counts.
TEST_F(AutoAim, TheScoreWeighsAngleAndNearness)
{
    start({});
    const kVectorF3 eye;
    const kVectorF3 facing(0.0f, -1.0f, 0.0f);
    EXPECT_NEAR(aim->calculateDesirability(eye, kVectorF3(0.0f, -10.0f, 3.0f), facing), 0.75f, 1e-5f);
    EXPECT_NEAR(aim->calculateDesirability(eye, kVectorF3(5.0f, -8.6602540f, 0.0f), facing), 0.25f, 1e-5f);
    EXPECT_NEAR(aim->calculateDesirability(eye, kVectorF3(0.0f, -30.0f, 0.0f), facing), 0.5f, 1e-5f);
    EXPECT_NEAR(aim->calculateDesirability(eye, kVectorF3(20.0f, 0.0f, 0.0f), facing), 0.0f, 1e-6f);
}

TEST_F(AutoAim, PriorityOutranksScoreAndTiesKeepTheFirst)
{
    ASSERT_TRUE(load());
    const kMask boss = kObjectMask::getMaskFromToken(kToken("Boss"));
    const kMask enemy = kObjectMask::getMaskFromToken(kToken("Enemy"));
    const kMask crate = kObjectMask::getMaskFromToken(kToken("Crate"));
    struct tCase
    {
        kMask current;
        float currentScore;
        kMask candidate;
        float candidateScore;
        bool wins;
    };
    const tCase cases[] = {
        {0, 0.0f, enemy, 0.0f, true},      {0, 0.0f, crate, 0.0f, false},
        {enemy, 0.9f, boss, 0.1f, true},   {boss, 0.1f, enemy, 0.9f, false},
        {enemy, 0.5f, enemy, 0.5f, false}, {enemy, 0.5f, enemy, 0.6f, true},
        {enemy, 0.1f, crate, 0.9f, false}, {crate, 0.2f, crate, 0.3f, true},
        {crate, 0.3f, enemy, 0.0f, true},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(foundation->isHigherPriority(c.current, c.currentScore, c.candidate, c.candidateScore),
                  c.wins)
            << c.current << " " << c.currentScore << " " << c.candidate << " " << c.candidateScore;
}

// A boss off to the side beats an enemy dead ahead; a crate (unlisted) never
// beats a listed type; something behind the shooter is not seen.
TEST_F(AutoAim, SelectionTakesTheBestCandidateInTheFrustum)
{
    start({{"Enemy", "E"}, {"Boss", "B"}, {"Crate", "C"}, {"Enemy", "Behind"}});
    place("E", 0.0f, -5.0f);
    place("C", 0.0f, -3.0f);
    place("Behind", 0.0f, 4.0f);
    EXPECT_TRUE(aim->refreshAutoAim());
    EXPECT_EQ(targetId(), manager.getGameObject(kToken("E"))->getID());
    place("B", 3.0f, -12.0f);
    EXPECT_TRUE(aim->refreshAutoAim());
    EXPECT_EQ(targetId(), manager.getGameObject(kToken("B"))->getID());
    kVectorF3 at;
    ASSERT_TRUE(aim->getAutoAimTargetPosition(at));
    EXPECT_NEAR(at.x, 3.0f, 1e-5f);
    EXPECT_NEAR(at.y, -12.0f, 1e-5f);
}

// With a narrower vertical arc the frustum is wider than the XY arc: a
// candidate 40 degrees off and at the full distance from the eye scores 0.
// An unlisted type is then never chosen, a listed one is.
TEST_F(AutoAim, AScoreOfZeroWinsOnlyForAListedType)
{
    const float x = 20.0f * std::sin(40.0f * 3.14159265f / 180.0f);
    const float y = 1.0f - 20.0f * std::cos(40.0f * 3.14159265f / 180.0f);
    for (const char* kind : {"Crate", "Enemy"})
    {
        SCOPED_TRACE(kind);
        start({{kind, "T"}}, {{"YZAutoAimArc", "30.0"}});
        place("T", x, y);
        EXPECT_NEAR(aim->calculateDesirability(aim->getEyeTransform().getTranslate(), kVectorF3(x, y, 5.0f),
                                               kVectorF3(0.0f, -1.0f, 0.0f)),
                    0.0f, 1e-5f);
        EXPECT_EQ(aim->refreshAutoAim(), std::string(kind) == "Enemy");
        TearDown();
        SetUp();
    }
}

TEST_F(AutoAim, TheShooterAndExcludedIdsAreNeverTargets)
{
    start({{"Enemy", "E"}});
    place("S", 0.0f, -2.0f);
    aim->getExcludedIds().add(1);
    EXPECT_FALSE(aim->refreshAutoAim());
    place("E", 0.0f, -6.0f);
    EXPECT_TRUE(aim->refreshAutoAim());
    EXPECT_EQ(targetId(), 2);
}

// A locked target is kept when a better one shows up, and dropped once it
// leaves the keeping frustum; the next tick finds the other.
TEST_F(AutoAim, AHeldTargetIsKeptUntilItLeaves)
{
    start({{"Enemy", "E"}, {"Boss", "B"}});
    kCollisionInstance& e = place("E", 0.0f, -6.0f);
    aim->setAutomaticRefresh(true);
    aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    aim->setHoldTarget(true);
    EXPECT_TRUE(aim->isLocked());
    place("B", 0.0f, -4.0f);
    for (int i = 0; i < 20; ++i)
        aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    e.submitTransformTransaction(kTransform(kVectorF3(0.0f, 6.0f, 5.0f), 1.0f, kQuatF4()));
    flat->commit();
    aim->tick(0.1f);
    EXPECT_EQ(targetId(), 3);
}

// A locked target that lives on but replaces the shape it was aimed at (a
// script's message can make an object do so) is found again by its new
// shape; the old one, freed, is never read.
TEST_F(AutoAim, AHeldTargetThatReplacesItsShapeIsFoundAgain)
{
    start({{"Enemy", "E"}});
    kCollisionInstance& old = place("E", 0.0f, -6.0f);
    aim->setAutomaticRefresh(true);
    aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    EXPECT_EQ(aim->getTargetInstance(), &old);
    aim->setHoldTarget(true);
    old.submitDestroyTransaction();
    flat->commit();
    const kCollisionInstance& replacement = place("E", 1.0f, -8.0f);
    aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    EXPECT_EQ(aim->getTargetInstance(), &replacement);
    kVectorF3 at;
    ASSERT_TRUE(aim->getAutoAimTargetPosition(at));
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, -8.0f, 1e-5f);
}

// Unlocked, a held target is reconsidered every tracking refresh time.
TEST_F(AutoAim, AnUnlockedTargetIsReconsideredOnRefresh)
{
    start({{"Enemy", "E"}, {"Enemy", "F"}});
    place("E", 0.0f, -10.0f);
    aim->setAutomaticRefresh(true);
    aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    // The timer ran out at once: re-selected now, next in 0.5 s.
    aim->tick(0.1f);
    place("F", 0.0f, -3.0f);
    for (int i = 0; i < 4; ++i)
        aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    aim->tick(0.15f);
    EXPECT_EQ(targetId(), 3);
}

// A timed refresh that finds nothing drops the target and takes it back
// while it stays in the wide keeping frustum: the reticule hears the loss
// and the gain, as a fresh target's.
TEST_F(AutoAim, ARefreshThatFindsNothingLosesAndRegainsTheKeptTarget)
{
    start({{"Enemy", "E"}});
    kCollisionInstance& e = place("E", 0.0f, -6.0f);
    aim->setAutomaticRefresh(true);
    aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    // Beyond the auto-aim distance (20), well inside the keeping frustum.
    e.submitTransformTransaction(kTransform(kVectorF3(0.0f, -30.0f, 5.0f), 1.0f, kQuatF4()));
    flat->commit();
    aim->tick(0.1f); // the refresh timer ran out at once
    reticule();
    for (int i = 0; i < 4; ++i)
        aim->tick(0.1f);
    // (Only the one-shot's loop may have followed meanwhile.)
    for (const std::string& event : reticule())
        EXPECT_EQ(event, "anim Loop loop");
    aim->tick(0.15f);
    EXPECT_EQ(reticule(), (std::vector<std::string>{"show 0", "show 1", "anim TargetAquired"}));
    EXPECT_EQ(targetId(), 2);
}

TEST_F(AutoAim, ATargetThatRefusesIsDropped)
{
    start({{"Enemy", "E"}});
    place("E", 0.0f, -6.0f);
    aim->setAutomaticRefresh(true);
    aim->tick(0.1f);
    EXPECT_EQ(targetId(), 2);
    aimTarget("E")->targetable = false;
    aim->tick(0.1f);
    EXPECT_TRUE(aim->isTargetLost());
}

// Without automatic refresh nothing is held, yet the reticule's position
// goes out every tick (the last known one).
TEST_F(AutoAim, WithoutAutomaticRefreshNothingIsHeld)
{
    start({{"Enemy", "E"}});
    place("E", 0.0f, -6.0f);
    rangedLevel.calls.clear();
    for (int i = 0; i < 3; ++i)
        aim->tick(0.1f);
    kVectorF3 at;
    EXPECT_FALSE(aim->getAutoAimTargetPosition(at));
    EXPECT_EQ(rangedLevel.named("message_reticuleSetWorldPos").size(), 3u);
    EXPECT_EQ(rangedLevel.named("message_reticuleSetWorldPos")[0].args[0].get<std::int32_t>(), 1);
}

// Gaining a target shows the reticule with its one-shot animation, whose
// loop follows 0.3 s later; locking plays the lock-on one-shot and then the
// locked loop; losing the target hides the reticule.
TEST_F(AutoAim, TheReticuleFollowsTheTarget)
{
    start({{"Enemy", "E"}});
    kCollisionInstance& e = place("E", 0.0f, -6.0f);
    aim->setAutomaticRefresh(true);
    reticule();
    aim->tick(0.1f);
    EXPECT_EQ(reticule(), (std::vector<std::string>{"show 1", "anim TargetAquired"}));
    aim->tick(0.15f);
    EXPECT_TRUE(reticule().empty());
    aim->tick(0.1f);
    EXPECT_EQ(reticule(), std::vector<std::string>{"anim Loop loop"});
    aim->setHoldTarget(true);
    EXPECT_EQ(reticule(), std::vector<std::string>{"anim Lock"});
    aim->tick(0.2f);
    EXPECT_TRUE(reticule().empty());
    aim->tick(0.2f);
    EXPECT_EQ(reticule(), std::vector<std::string>{"anim LockLoop loop"});
    e.submitTransformTransaction(kTransform(kVectorF3(0.0f, 6.0f, 5.0f), 1.0f, kQuatF4()));
    flat->commit();
    aim->tick(0.1f);
    EXPECT_EQ(reticule(), (std::vector<std::string>{"show 0", "anim Release"}));
    aim->setAutomaticRefresh(false);
    EXPECT_EQ(reticule(), std::vector<std::string>{"show 0"});
}

TEST_F(AutoAim, TheEyeSitsBehindTheShooter)
{
    start({});
    const float half = 3.14159265f / 4.0f;
    aim->setTransform(
        kTransform(kVectorF3(10.0f, 0.0f, 5.0f), 1.0f, kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half))));
    // Turned a quarter about Z the shooter faces +X; its eye is 1 behind.
    const kVectorF3 eye = aim->getEyeTransform().getTranslate();
    EXPECT_NEAR(eye.x, 9.0f, 1e-5f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
}
} // namespace
