// The ranged enemies: the ranged enemy's threshold and second projectile;
// the gun wielder's animation sets (texts, the random pick), its gun (at its
// weapon bone, never dry, hidden at death), its shooting cycle, automatic
// fire and recoil.
#include <gtest/gtest.h>

#include "aEnemySystem_BossSupport.h"
#include "engine/External/kExternal_System.h"
#include "game/EnemySystem/aEnemySystem_RangedEnemy.h"
#include "game/EnemySystem/aEnemySystem_RangedGunWielderEnemy.h"

namespace
{
using namespace enemytest;
using tArchetype = aRangedGunWielderEnemyArchetype;

// Seeds whose next number is 32767 and 0.
constexpr std::uint32_t SEED_TOP = 2433918595u;
constexpr std::uint32_t SEED_ZERO = 4235699843u;

TEST(GunWielderAnimationSets, ASetIsANameAColonAndNamesSeparatedByCommas)
{
    using tSet = std::pair<const char*, std::vector<const char*>>;
    // A comma demands another animation name, so "Shoot: fire," lacks one. After a name nothing
    // but a comma may follow, which makes a second colon or a semicolon trailing text. In the last
    // case the set read earlier stays and the failing text adds none.
    const struct
    {
        std::vector<const char*> texts;
        const char* error; // null: accepted
        std::vector<tSet> sets;
    } cases[] = {
        {{"Shoot: fire, fireLeft"}, nullptr, {{"Shoot", {"fire", "fireLeft"}}}},
        {{"Shoot:fire"}, nullptr, {{"Shoot", {"fire"}}}},
        // Names keep the blanks inside and after them.
        {{"Shoot Hard : big fire , small"}, nullptr, {{"Shoot Hard ", {"big fire ", "small"}}}},
        // A set named again collects the names of both.
        {{"Shoot: a", "Idle: b", "Shoot: c, d"}, nullptr, {{"Shoot", {"a", "c", "d"}}, {"Idle", {"b"}}}},
        {{"Shoot fire"}, tArchetype::ERROR_SET_COLON, {}},
        {{"Shoot, fire"}, tArchetype::ERROR_SET_COLON, {}},
        {{"Shoot:"}, tArchetype::ERROR_SET_ANIMATION, {}},
        {{"Shoot: fire,"}, tArchetype::ERROR_SET_ANIMATION, {}},
        {{"Shoot: fire; aim"}, tArchetype::ERROR_SET_TRAILING, {}},
        {{"Shoot: fire: aim"}, tArchetype::ERROR_SET_TRAILING, {}},
        {{"Idle: b", "Shoot: fire;"}, tArchetype::ERROR_SET_TRAILING, {{"Idle", {"b"}}}},
    };
    for (const auto& c : cases)
    {
        // In the error cases the last text is the one rejected, so it identifies the case.
        SCOPED_TRACE(c.texts.back());
        tArchetype::tAnimationSets sets;
        kString err;
        bool ok = true;
        // Stops at the first rejected text, so that the error and the sets compared below are
        // those left by the failure.
        for (const char* text : c.texts)
            if (!(ok = tArchetype::parseAnimationSet(kToken(text), sets, err)))
                break;
        EXPECT_EQ(ok, c.error == nullptr);
        EXPECT_STREQ(err.c_str(), c.error ? c.error : "");
        // The loop below looks up only the expected sets; the count is what catches an additional
        // one.
        ASSERT_EQ(sets.getCount(), static_cast<std::int32_t>(c.sets.size()));
        for (const auto& [name, animations] : c.sets)
        {
            const auto* set = sets.find(kToken(name));
            ASSERT_NE(set, sets.end()) << "[" << name << "]";
            ASSERT_EQ(set->data().getCount(), static_cast<std::int32_t>(animations.size())) << name;
            for (std::size_t i = 0; i < animations.size(); ++i)
                EXPECT_STREQ(set->data()[static_cast<std::int32_t>(i)].str(), animations[i]);
        }
    }
}

// Builds either the plain ranged enemy or the gun wielder on the boss fixture. Tests read the
// results from the enemy's state variables, from the gun, or from the list of shots that the boss
// support records.
class RangedEnemyTest : public bosstest::BossFixture
{
protected:
    void SetUp() override
    {
        BossFixture::SetUp();
        // Declares the variables of both enemy kinds in one file, so the same fixture serves
        // either.
        addStateFile(enemyVariables({{"secondaryRangedThreshold", "float"},
                                     {"performSecondaryRangedAttack", "bool"},
                                     {"shootAtPlayerDistance", "float"},
                                     {"jumpBackFromPlayerDistance", "float"},
                                     {"stepInToPlayerDistance", "float"},
                                     {"jumpBackAnimationName", "string"},
                                     {"isWeaponAutomatic", "bool"},
                                     {"canShoot", "bool"}}));
    }
    // Works as a full set of valid items with changes laid over it; an empty declaration removes
    // the item. The numbers are picked to be told apart in the results, such as a shooting cycle
    // of 2 seconds and a pause of 3.
    static std::map<std::string, std::string> gunnerItems(const std::map<std::string, std::string>& changes)
    {
        std::map<std::string, std::string> all = {
            {"actorFileName", "string actorFileName = \"BOSS.XML\";"},
            {"projectileNames", "string[] projectileNames = {\"Pellet\"};"},
            {"coolDownTime", "float coolDownTime = 0.5;"},
            {"kickBackDurationFactor", "float kickBackDurationFactor = 0.5;"},
            {"kickBackSpeedScale", "float kickBackSpeedScale = 2.0;"},
            {"isRapidFire", "bool isRapidFire = true;"},
            {"runAndFire", "bool runAndFire = true;"},
            {"length", "float length = 0.0;"},
            {"weaponName", "string weaponName = \"Popgun\";"},
            {"defaultMesh", "string defaultMesh = \"GUN.XML\";"},
            {"overrideMeshes", "string[] overrideMeshes = {};"},
            {"soundCueNameFire", "string soundCueNameFire = \"\";"},
            {"soundCueNameFireNoAmmo", "string soundCueNameFireNoAmmo = \"\";"},
            {"soundCueNameIdleLoop", "string soundCueNameIdleLoop = \"\";"},
            {"soundCueNameRapidFireLoop", "string soundCueNameRapidFireLoop = \"\";"},
            {"soundCueNameRapidFireStart", "string soundCueNameRapidFireStart = \"\";"},
            {"soundCueNameRapidFireStop", "string soundCueNameRapidFireStop = \"\";"},
            {"rapidFireLoopFadeTime", "float rapidFireLoopFadeTime = 0.0;"},
            {"stepInThreshold", "float stepInThreshold = 1.5;"},
            {"animationSetDefinitions",
             "string[] animationSetDefinitions = {\"Shoot: s0, s1, s2, s3\", \"Idle: onlyIdle\"};"},
            {"timeBetweenShootCycles", "float timeBetweenShootCycles = 3.0;"},
            {"shootCycleDuration", "float shootCycleDuration = 2.0;"},
            {"shootAtPlayerDistance", "float shootAtPlayerDistance = 8.0;"},
            {"jumpBackFromPlayerDistance", "float jumpBackFromPlayerDistance = 2.5;"},
            {"shootAnimationSet", "string shootAnimationSet = \"Shoot\";"},
            {"combatIdleAnimationSet", "string combatIdleAnimationSet = \"Idle\";"},
            {"jumpBackAnimation", "string jumpBackAnimation = \"hop\";"},
        };
        for (const auto& [item, declaration] : changes)
            all[item] = declaration;
        return all;
    }
    // Pellet is the gun's projectile and Rock the second projectile of the plain ranged enemy. A
    // name outside this map, such as "Nowhere", cannot be loaded as a prerequisite.
    std::map<std::string, std::string> types() const { return {{"Pellet", shotDDF()}, {"Rock", shotDDF()}}; }
    // The pointer to the gunner is set here, so showGun and the tests' direct calls need this to
    // have run. Like other helpers with ASSERT, a failure ends the helper and not the test.
    void makeGunner(const std::map<std::string, std::string>& changes = {})
    {
        ASSERT_NE(makeEnemy(enemyDDF(gunnerItems(changes), "aRangedGunWielderEnemy"), types()), nullptr)
            << initialiseError;
        gunner = tessan_cast<aRangedGunWielderEnemy>(enemy);
        ASSERT_NE(gunner, nullptr);
        tickFrame();
    }
    // The boss's model and the gun's are in place.
    void showGun()
    {
        showModel(*enemy);
        ASSERT_NE(gunner->getGun().getModel(), nullptr);
        ASSERT_TRUE(activate(*gunner->getGun().getModel()));
    }
    bool canShootVariable() { return variable<bool>(*enemy, "canShoot"); }
    // The selection messages leave their pick in this variable, which is the way the tests see it.
    std::string temp() { return variable<kToken>(*enemy, "tempAnimationName").str(); }

    aRangedGunWielderEnemy* gunner = nullptr;
};

TEST_F(RangedEnemyTest, TheRangedEnemyPublishesItsSecondAttacksThreshold)
{
    const auto rangedItems = [](const char* projectile)
    {
        return enemyDDF({{"secondaryRangedThreshold", "float secondaryRangedThreshold = 6.5;"},
                         {"secondaryProjectile", std::string("string secondaryProjectile = \"") + projectile + "\";"}},
                        "aRangedEnemy");
    };
    // An empty name means that there is no second projectile, and that is accepted: the threshold
    // is still published, and the prerequisites number one instead of two.
    for (const char* projectile : {"", "Rock"})
    {
        SCOPED_TRACE(projectile);
        fresh();
        ASSERT_NE(makeEnemy(rangedItems(projectile), types()), nullptr) << initialiseError;
        tickFrame();
        EXPECT_NE(tessan_cast<aRangedEnemy>(enemy), nullptr);
        EXPECT_FLOAT_EQ(variable<float>(*enemy, "secondaryRangedThreshold"), 6.5f);
        EXPECT_FALSE(variable<bool>(*enemy, "performSecondaryRangedAttack"));
        EXPECT_EQ(enemy->getArchetype().getPrerequisites().getCount(), *projectile ? 2 : 1) << "and the stun";
    }
    fresh();
    // Unlike the empty name, a name that no definition matches fails the type.
    EXPECT_NE(bossError(rangedItems("Nowhere"), types())
                  .find("Failed to add projectile named Nowhere to the prerequisites list"),
              std::string::npos);
    fresh();
    EXPECT_NE(bossError(enemyDDF({{"secondaryProjectile", "string secondaryProjectile = \"\";"}}, "aRangedEnemy"),
                        types())
                  .find("Could not get item: secondaryRangedThreshold"),
              std::string::npos);
}

TEST_F(RangedEnemyTest, TheGunWieldersItemsFailItsTypeOrItsCreation)
{
    // The last case shows that a malformed set reaches the loader's error text with the parser's
    // own message.
    const struct
    {
        std::map<std::string, std::string> changes;
        std::string error;
    } cases[] = {
        {{{"coolDownTime", ""}}, "Could not get item: coolDownTime"},
        {{{"stepInThreshold", ""}}, "Could not get item: stepInThreshold"},
        {{{"animationSetDefinitions", "string[] animationSetDefinitions = {\"Shoot s0\"};"}},
         tArchetype::ERROR_SET_COLON},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        fresh();
        const std::string text = bossError(enemyDDF(gunnerItems(c.changes), "aRangedGunWielderEnemy"), types());
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
    // The per-object items fail the enemy, not its type.
    for (const char* item : {"timeBetweenShootCycles", "jumpBackAnimation"})
    {
        SCOPED_TRACE(item);
        fresh();
        // Here creation returns null, whereas the cases above look for an error text.
        EXPECT_EQ(makeEnemy(enemyDDF(gunnerItems({{item, ""}}), "aRangedGunWielderEnemy"), types()), nullptr);
    }
}

TEST_F(RangedEnemyTest, TheGunWielderTellsItsMachineItsDistancesAtReset)
{
    makeGunner();
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "shootAtPlayerDistance"), 8.0f);
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "jumpBackFromPlayerDistance"), 2.5f);
    // The step-in distance is a sum and not an item: shootAtPlayerDistance 8.0 plus
    // stepInThreshold 1.5.
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "stepInToPlayerDistance"), 9.5f);
    EXPECT_EQ(variable<kToken>(*enemy, "jumpBackAnimationName"), kToken("hop"));
    EXPECT_TRUE(variable<bool>(*enemy, "isWeaponAutomatic"));
    EXPECT_TRUE(canShootVariable());
}

TEST_F(RangedEnemyTest, APickIsTheScaledRandomNumberKeptBelowTheCount)
{
    makeGunner();
    const tArchetype& type = gunner->getArchetype();
    kToken name;
    // With the top number 32767 the scaled pick is 4 * 32767 / 32767 = 4, one past the last index,
    // so it must be held at 3. For the one-name set the same number gives 1 and is held at 0.
    const struct
    {
        std::uint32_t seed;
        const char* set;
        const char* picked;
    } cases[] = {
        {SEED_TOP, "Shoot", "s3"}, {SEED_ZERO, "Shoot", "s0"}, {SEED_TOP, "Idle", "onlyIdle"},
        {SEED_ZERO, "Idle", "onlyIdle"},
    };
    for (const auto& c : cases)
    {
        kSystem::srand(c.seed);
        ASSERT_TRUE(type.getAnimationFromSet(kToken(c.set), name)) << c.set;
        EXPECT_STREQ(name.str(), c.picked) << c.seed;
    }
    // A middle number: floor(4 * r / 32767).
    kSystem::srand(7u);
    const std::int32_t r = kSystem::rand();
    kSystem::srand(7u);
    ASSERT_TRUE(type.getAnimationFromSet(kToken("Shoot"), name));
    // The integer division does the rounding down.
    EXPECT_EQ(std::string(name.str()), "s" + std::to_string(4 * r / 32767));
    // An unknown set is reported by the return value, so a caller must not rely on the name then.
    EXPECT_FALSE(type.getAnimationFromSet(kToken("Dance"), name));

    // The selection messages; an unknown set gives the default.
    kSystem::srand(SEED_TOP);
    ASSERT_TRUE(sendEnemy("se_selectShootingAnimation"));
    EXPECT_EQ(temp(), "s3");
    ASSERT_TRUE(sendEnemy("se_selectCombatIdleAnimation"));
    EXPECT_EQ(temp(), "onlyIdle");
    fresh();
    // A set name that is not defined passes creation and shows only when a pick is asked for,
    // where "idle" takes its place.
    makeGunner({{"shootAnimationSet", "string shootAnimationSet = \"Dance\";"}});
    ASSERT_TRUE(sendEnemy("se_selectShootingAnimation"));
    EXPECT_EQ(temp(), "idle");
}

TEST_F(RangedEnemyTest, AShootingCycleOfTwoSecondsIsFollowedByAPauseOfThree)
{
    makeGunner();
    ASSERT_TRUE(sendEnemy("se_startShootingTimer"));
    float now = 0.0f;
    // Advances the wielder in half-second steps up to the absolute time t, counted from the first
    // start message. The small margin keeps a rounding error in now from causing a further step.
    const auto until = [&](float t)
    {
        while (now < t - 0.01f)
        {
            gunner->tick(0.5f);
            now += 0.5f;
        }
    };
    until(1.5f);
    EXPECT_TRUE(canShootVariable());
    // A running cycle is not restarted.
    ASSERT_TRUE(sendEnemy("se_startShootingTimer"));
    // Had the message at 1.5 restarted the cycle, 1.5 seconds would still be left here. Instead
    // the cycle ends at 2.0 and the timer is loaded with the pause of 3.
    until(2.0f);
    EXPECT_FALSE(canShootVariable());
    EXPECT_FLOAT_EQ(gunner->getShootTimer(), 3.0f);
    // Nor is a pause.
    ASSERT_TRUE(sendEnemy("se_startShootingTimer"));
    // The pause runs from 2.0 to 5.0, so 4.5 is still inside it; a restart by the message at 2.0
    // would show up in one of the next checks.
    until(4.5f);
    EXPECT_FALSE(canShootVariable());
    until(5.0f);
    EXPECT_TRUE(canShootVariable());
    EXPECT_EQ(gunner->getShootTimer(), 0.0f);
    // After the pause the timer rests at 0 with shooting allowed. Five idle seconds show that a
    // new cycle needs a new message.
    until(10.0f);
    EXPECT_TRUE(canShootVariable());
    EXPECT_EQ(gunner->getShootTimer(), 0.0f);

    // A frozen timer waits.
    ASSERT_TRUE(sendEnemy("se_startShootingTimer"));
    ASSERT_TRUE(sendEnemy("se_setShootTimerActive", messageArgs(false)));
    // The cycle was started at 10.0 and frozen at once, so ten seconds later the full 2.0 are
    // still left. Once released it runs out at 22.0.
    until(20.0f);
    EXPECT_FLOAT_EQ(gunner->getShootTimer(), 2.0f);
    ASSERT_TRUE(sendEnemy("se_setShootTimerActive", messageArgs(true)));
    until(22.0f);
    EXPECT_FALSE(canShootVariable());
    // A reset stops the cycle.
    gunner->processResetMessage(false);
    EXPECT_TRUE(canShootVariable());
    EXPECT_EQ(gunner->getShootTimer(), 0.0f);
}

TEST_F(RangedEnemyTest, AutomaticFireSwitchesOnceAndShootsThroughTheCoolDown)
{
    makeGunner();
    showGun();
    ASSERT_TRUE(sendEnemy("se_setAutomaticFire", messageArgs(true)));
    // The repeated message must leave automatic fire on, not toggle it off.
    ASSERT_TRUE(sendEnemy("se_setAutomaticFire", messageArgs(true)));
    EXPECT_TRUE(gunner->isAutomaticFire());
    EXPECT_TRUE(gunner->getGun().isAutoFiring());
    // One second of frames with a cool-down of half a second.
    for (int i = 0; i < 60; ++i)
        tickFrame();
    // Shots in one second with a cool-down of half a second fall at about 0, 0.5 and possibly 1.0.
    // Two or three are allowed because the last one depends on how the frames line up.
    EXPECT_GE(bosstest::g_shots.size(), 2u);
    EXPECT_LE(bosstest::g_shots.size(), 3u);
    for (const bosstest::tShot& shot : bosstest::g_shots)
    {
        EXPECT_EQ(shot.type, "Pellet");
        EXPECT_EQ(shot.creator, ENEMY_ID);
    }
    // Never dry.
    EXPECT_EQ(gunner->getGun().getCurrentAmmo(), -1);
    ASSERT_TRUE(sendEnemy("se_setAutomaticFire", messageArgs(false)));
    EXPECT_FALSE(gunner->getGun().isAutoFiring());
    // Counted after the gun has been switched off, so that a shot fired earlier is not held
    // against it.
    const std::size_t shots = bosstest::g_shots.size();
    for (int i = 0; i < 60; ++i)
        tickFrame();
    EXPECT_EQ(bosstest::g_shots.size(), shots);
}

TEST_F(RangedEnemyTest, TheGunSitsAtTheWeaponNodeAndHidesAtDeath)
{
    makeGunner();
    showGun();
    kTransform at = gunner->getTransform();
    // The wielder is moved away from the origin so that a gun which did not follow it would be
    // noticed. With the wielder at x 4 the gun is expected one unit further, at 5.
    at.setTranslate(kVectorF3(4.0f, 0.0f, 0.0f));
    gunner->setTransform(at);
    tickFrame();
    step();
    const kVectorF3 gun = gunner->getGun().getTransform().getTranslate();
    EXPECT_NEAR(gun.x, 5.0f, 1e-4f);
    EXPECT_NEAR(gun.y, 0.0f, 1e-4f);
    EXPECT_TRUE(gunner->getGun().isVisible());
    // The damage is large enough to kill, and the gun is hidden by the frame after it.
    hitBy(PLAIN_ID, 500.0f, "Fire");
    tickFrame();
    EXPECT_FALSE(gunner->getGun().isVisible());
    gunner->processResetMessage(false);
    // The reset must bring the gun back, or the wielder would return with an invisible weapon.
    EXPECT_TRUE(gunner->getGun().isVisible());
}

TEST_F(RangedEnemyTest, AShotKicksTheWielderBackAlongItsOwnPlusY)
{
    makeGunner();
    showGun();
    // Facing +X, so its own +Y points to -X.
    gunner->setRotation(aAvatar::facingRotation(kVectorF3(1.0f, 0.0f, 0.0f)));
    const kVectorF3 before = gunner->getPosition();
    gunner->shoot();
    // shoot() only places a request; the shot and the kick come in the frames that follow.
    EXPECT_TRUE(gunner->isShootRequested());
    for (int i = 0; i < 10; ++i)
        tickFrame();
    const kVectorF3 moved = gunner->getPosition() - before;
    // Only the direction and a minimum are checked, so the test does not depend on the exact
    // kick-back speed and duration.
    EXPECT_LT(moved.x, -0.01f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
    ASSERT_EQ(bosstest::g_shots.size(), 1u);
    // During the cool-down a shot is neither asked for nor kicks.
    gunner->shoot();
    EXPECT_FALSE(gunner->isShootRequested());
}
} // namespace
