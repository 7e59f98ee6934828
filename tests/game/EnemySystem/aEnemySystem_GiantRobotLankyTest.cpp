// The lanky giant robot: its tag-projectile texts, the rare attack's delays
// and the enemy limit, the enemy counter (which must never count down an
// enemy it did not count), the projectiles fired at animation tags, the
// second attack effect and the boss bar.
#include <gtest/gtest.h>

#include "aEnemySystem_BossSupport.h"
#include "engine/External/kExternal_System.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotLanky.h"

namespace
{
using namespace enemytest;

// The parser quotes the offending text at the end of its message, so a case appends that text and
// a closing quote. The first test compares the whole error, so this wording has to match the
// parser's to the letter.
const std::string FORMAT = "Failed to parse Giant Robot's animTagSpawnedProjectiles.  Format should be: "
                           "'animTagName, projectileName'. Invalid format: '";

// Runs the parser on its own, without an enemy. Each row gives the result, the exact error and the
// table left behind. The table is checked after failures too, because entries made before the bad
// text stay: "Stomp, Rocket" then "Bad" leaves Stomp with Rocket and Bad with an empty projectile.
TEST(LankyTagProjectiles, EachTextIsATagAndAProjectileAndALaterTagWins)
{
    const struct
    {
        std::vector<const char*> texts;
        bool ok;
        std::string error;
        std::vector<std::pair<const char*, const char*>> table;
    } cases[] = {
        {{"Stomp, Rocket"}, true, "", {{"Stomp", "Rocket"}}},
        {{"Stomp,Rocket", "Swipe , Bomb"}, true, "", {{"Stomp", "Rocket"}, {"Swipe", "Bomb"}}},
        {{"Stomp, Rocket", "Stomp, Bomb"}, true, "", {{"Stomp", "Bomb"}}},
        // What follows the projectile is not looked at.
        {{"Stomp, Rocket and more"}, true, "", {{"Stomp", "Rocket"}}},
        // A tag alone is entered before the comma is missed.
        {{"Stomp"}, false, FORMAT + "Stomp'", {{"Stomp", ""}}},
        {{"Stomp Rocket"}, false, FORMAT + "Stomp Rocket'", {{"Stomp", ""}}},
        {{"Stomp,"}, false, FORMAT + "Stomp,'", {{"Stomp", ""}}},
        {{", Rocket"}, false, FORMAT + ", Rocket'", {}},
        {{""}, false, FORMAT + "'", {}},
        {{"Stomp, Rocket", "Bad"}, false, FORMAT + "Bad'", {{"Bad", ""}, {"Stomp", "Rocket"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.texts[0]);
        ktArray<kToken> texts;
        for (const char* t : c.texts)
            texts.add(kToken(t));
        aGiantRobotLankyArchetype::tTagProjectiles table;
        kString err;
        // Rocket and Bomb name no loaded type in this test, yet rows using them expect success:
        // with a null third argument the names are only split, not looked up.
        EXPECT_EQ(aGiantRobotLankyArchetype::parseTagProjectiles(texts, table, nullptr, err), c.ok);
        EXPECT_EQ(std::string(err.c_str()), c.error);
        // The tags within a row are distinct, so an equal count together with every expected tag
        // being found means the table holds nothing extra.
        ASSERT_EQ(table.getCount(), static_cast<std::int32_t>(c.table.size()));
        for (const auto& [tag, projectile] : c.table)
        {
            const auto* entry = table.find(kToken(tag));
            ASSERT_NE(entry, table.end()) << tag;
            EXPECT_STREQ(entry->data().str(), projectile) << tag;
        }
    }
}

class LankyTest : public bosstest::BossFixture
{
protected:
    void SetUp() override
    {
        BossFixture::SetUp();
        // Declared before a test makes its enemy. The tests read rareAttackPending and
        // longRangeAttackRadius back by name through variable().
        addStateFile(enemyVariables({{"hitsWhileVulnerable", "int"},
                                     {"vulnerableTimer", "float"},
                                     {"isVulnerable", "bool"},
                                     {"maxVulnerableTime", "float"},
                                     {"maxHitsWhileVulnerable", "int"},
                                     {"longRangeAttackRadius", "float"},
                                     {"rareAttackPending", "bool"}}));
    }
    // Builds the robot's items from a working set. A change replaces the item's whole declaration,
    // not just its value, so its type and name must be written out again. Equal minimum and
    // maximum rare attack delays make the default delay exactly 2 seconds, which the timer tests
    // count on.
    static std::map<std::string, std::string> items(const std::map<std::string, std::string>& changes)
    {
        std::map<std::string, std::string> all = {
            {"actorFileName", "string actorFileName = \"BOSS.XML\";"},
            {"HACKscaling", "float HACKscaling = 2.0;"},
            {"maxVulnerableTime", "float maxVulnerableTime = 2.0;"},
            {"onlyDamageWhenVulnerable", "bool onlyDamageWhenVulnerable = false;"},
            {"maxHitsWhileVulnerable", "int maxHitsWhileVulnerable = 3;"},
            {"vulnerableParts", "string[] vulnerableParts = {};"},
            {"longRangeAttackRadius", "float longRangeAttackRadius = 10.0;"},
            {"attackEffectName2", "string attackEffectName2 = \"Flash\";"},
            {"attackEffectBone", "string attackEffectBone = \"DamageNode\";"},
            {"rareAttackMinDelay", "float rareAttackMinDelay = 2.0;"},
            {"rareAttackMaxDelay", "float rareAttackMaxDelay = 2.0;"},
            {"animTagSpawnedProjectiles",
             "string[] animTagSpawnedProjectiles = {\"Stomp, Rocket\", \"Stomp, Bomb\", \"Spit, Bomb\"};"},
            {"maxEnemiesInLevel", "int maxEnemiesInLevel = 1;"},
        };
        for (const auto& [item, declaration] : changes)
            all[item] = declaration;
        return all;
    }
    // Only Grunt is given the "Enemy" type, so it is what the enemy counter counts; Flash is an
    // object the counter must ignore.
    std::map<std::string, std::string> types() const
    {
        return {{"Rocket", shotDDF()},
                {"Bomb", shotDDF()},
                {"Flash", objtest::ddfText("kTestThing")},
                {"Grunt", objtest::ddfText("kTestThing", "", "", "\"Enemy\"")}};
    }
    // Makes the robot and runs its first frame, then drops the level events that start-up raised.
    // A test that wants those events has to build the enemy itself, as the boss bar test does.
    void make(const std::map<std::string, std::string>& changes = {})
    {
        ASSERT_NE(makeEnemy(enemyDDF(items(changes), "aGiantRobotLanky"), types()), nullptr) << initialiseError;
        lanky = tessan_cast<aGiantRobotLanky>(enemy);
        ASSERT_NE(lanky, nullptr);
        tickFrame();
        takeLevelEvents();
    }
    bool pending() { return variable<bool>(*enemy, "rareAttackPending"); }
    // The type is loaded before an object is made from it. A function that returns a value cannot
    // use ASSERT_NE, so a failed load is only recorded here and the caller has to check the
    // pointer.
    kGameObject* grunt(float x)
    {
        kTransform at;
        at.setTranslate(kVectorF3(x, 500.0f, 0.0f));
        EXPECT_NE(manager.loadArchetype(kToken("Grunt")), nullptr);
        return manager.createGameObject(kToken("Grunt"), at);
    }

    aGiantRobotLanky* lanky = nullptr;
};

// Each case breaks one item of the working set and expects the error naming it. The text is
// searched rather than compared whole, so the loader may put more around it.
TEST_F(LankyTest, TheArchetypeNeedsItsItemsAndLoadsEveryNamedType)
{
    const struct
    {
        std::map<std::string, std::string> changes;
        std::string error;
    } cases[] = {
        {{{"longRangeAttackRadius", ""}}, "Could not get item: longRangeAttackRadius"},
        {{{"attackEffectName2", "string attackEffectName2 = \"Nowhere\";"}},
         "Failed to add effect named Nowhere to the prerequisites list"},
        {{{"rareAttackMaxDelay", ""}}, "Could not get item: rareAttackMaxDelay"},
        {{{"animTagSpawnedProjectiles", "string[] animTagSpawnedProjectiles = {\"Stomp\"};"}}, FORMAT + "Stomp'"},
        {{{"animTagSpawnedProjectiles", "string[] animTagSpawnedProjectiles = {\"Stomp, Nowhere\"};"}},
         "Failed to parse Giant Robot's animTagSpawnedProjectiles.  Projectile 'Nowhere' could not be added to "
         "prerequisites list"},
        {{{"maxEnemiesInLevel", ""}}, "Could not get item: maxEnemiesInLevel"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        fresh();
        const std::string text = bossError(enemyDDF(items(c.changes), "aGiantRobotLanky"), types());
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
    // A repeated tag keeps the later projectile; both are loaded with it.
    fresh();
    make();
    kToken projectile;
    ASSERT_TRUE(lanky->getArchetype().getProjectileFromTag(kToken("Stomp"), projectile));
    EXPECT_EQ(projectile, kToken("Bomb"));
    EXPECT_FALSE(lanky->getArchetype().getProjectileFromTag(kToken("Roar"), projectile));
    std::vector<std::string> loaded;
    for (const kGameObjectArchetype* p : lanky->getArchetype().getPrerequisites())
        loaded.push_back(p->getDDFName().str());
    for (const char* name : {"Rocket", "Bomb", "Flash"})
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), name), loaded.end()) << name;
    // The item says 10 and HACKscaling is 2, so the state variable holds the scaled radius, 10 * 2
    // = 20.
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "longRangeAttackRadius"), 20.0f);
}

TEST_F(LankyTest, TheRareAttackFallsDueAfterItsDelayKeepingTheOvershoot)
{
    // A limit of 5 with no grunts about keeps the enemy count from holding the attack back, so
    // only the timer decides.
    make({{"maxEnemiesInLevel", "int maxEnemiesInLevel = 5;"}});
    // The frame run by make() has already used some of the delay; the reset starts it again at the
    // full 2 seconds.
    lanky->processResetMessage(false);
    EXPECT_FLOAT_EQ(lanky->getRareAttackTimer(), 2.0f);
    lanky->tick(1.5f);
    EXPECT_FALSE(pending());
    // 2 - 1.5 leaves 0.5, not yet due. Taking off 0.75 gives -0.25, which makes the attack due,
    // and the next delay is added to that remainder: -0.25 + 2 = 1.75. Setting the timer to 2
    // instead would lose the quarter second.
    lanky->tick(0.75f);
    EXPECT_TRUE(pending());
    EXPECT_FLOAT_EQ(lanky->getRareAttackTimer(), 1.75f);

    // A range: minimum + range * r / 32767 with the sequence's next r.
    fresh();
    make({{"rareAttackMinDelay", "float rareAttackMinDelay = 1.0;"},
          {"rareAttackMaxDelay", "float rareAttackMaxDelay = 4.0;"}});
    for (const std::uint32_t seed : {7u, 2433918595u, 4235699843u})
    {
        // Seeding, drawing r and seeding again lets the reset draw the same r, so the expected
        // delay can be worked out from it.
        kSystem::srand(seed);
        const float r = static_cast<float>(kSystem::rand());
        kSystem::srand(seed);
        lanky->processResetMessage(false);
        EXPECT_FLOAT_EQ(lanky->getRareAttackTimer(), 1.0f + 3.0f * r / 32767.0f) << seed;
    }
    // This seed draws the top value, 32767, so the delay is 1 + 3 * 32767 / 32767 = 4: the maximum
    // itself can come up.
    kSystem::srand(2433918595u);
    EXPECT_FLOAT_EQ(lanky->getArchetype().getRareAttackRandomDelay(), 4.0f);
}

TEST_F(LankyTest, TheRareAttackWaitsWhileTheLevelHoldsTooManyEnemies)
{
    // The count must be below the limit, not equal to it. With a limit of 0 even an empty level
    // holds the attack back, though ten seconds pass against a delay of 2.
    make({{"maxEnemiesInLevel", "int maxEnemiesInLevel = 0;"}});
    for (int i = 0; i < 10; ++i)
        lanky->tick(1.0f);
    EXPECT_FALSE(pending());

    fresh();
    make();
    lanky->processResetMessage(false);
    kGameObject* first = grunt(0.0f);
    ASSERT_NE(first, nullptr);
    // The robot is in the level as well, so a count of 1 shows that it does not count itself.
    EXPECT_EQ(lanky->getCounter().getCount(), 1);
    lanky->tick(3.0f);
    lanky->tick(1.0f);
    EXPECT_FALSE(pending());
    // The timer keeps running while the attack is held back: 2 - 3 - 1 = -2, with no new delay
    // added.
    EXPECT_FLOAT_EQ(lanky->getRareAttackTimer(), -2.0f);
    manager.destroyGameObject(*first);
    tickFrame();
    EXPECT_EQ(lanky->getCounter().getCount(), 0);
    // Due at the first tick below the limit; the time waited is kept.
    EXPECT_TRUE(pending());
    // One frame of 1/60 comes off and a single delay of 2 goes on, leaving about -0.017. The timer
    // is not raised to a full delay, however long the wait was.
    EXPECT_NEAR(lanky->getRareAttackTimer(), -2.0f - 1.0f / 60.0f + 2.0f, 1e-4f);
}

TEST_F(LankyTest, TheCounterCountsDownOnlyEnemiesItCounted)
{
    make();
    // An enemy made before the counter was registered.
    kGameObject* early = grunt(1.0f);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(lanky->getCounter().getCount(), 1);

    // A second counter, registered after the early grunt was made, sits beside the robot's own.
    // The later grunt brings them to 1 and 2. Destroying the early one must lower only the
    // robot's, to 1 each, and destroying the later one brings both to 0.
    aGiantRobotLankyEnemyCounter counter;
    counter.initialise(ktTokenMask<kObjectMask>::getMaskFromToken(kToken("Enemy")));
    manager.registerGameObjectSystem(counter);
    kGameObject* later = grunt(2.0f);
    EXPECT_EQ(counter.getCount(), 1);
    // Objects of other types are not counted.
    kTransform at;
    EXPECT_NE(manager.createGameObject(kToken("Flash"), at), nullptr);
    EXPECT_EQ(counter.getCount(), 1);
    manager.destroyGameObject(*early);
    tickFrame();
    EXPECT_EQ(counter.getCount(), 1) << "an enemy it never counted";
    EXPECT_EQ(lanky->getCounter().getCount(), 1);
    // Checked with an if rather than an ASSERT, which would leave the test before the local
    // counter is deregistered, and the manager must not keep a counter that has gone out of scope.
    if (later)
        manager.destroyGameObject(*later);
    tickFrame();
    EXPECT_EQ(counter.getCount(), 0);
    EXPECT_EQ(lanky->getCounter().getCount(), 0);
    manager.deregisterGameObjectSystem(counter);
}

// Spit and Stomp both lead to Bomb, Stomp because its later entry replaced Rocket, and Roar is in
// no entry. Three tags therefore give two shots, both Bomb.
TEST_F(LankyTest, AnimationTagsFireTheirProjectilesFromTheDamageNode)
{
    make();
    showModel(*enemy);
    lanky->onAnimationTag(kToken("attack"), kToken("Spit"), 0.25f);
    lanky->onAnimationTag(kToken("attack"), kToken("Roar"), 0.5f);
    lanky->onAnimationTag(kToken("attack"), kToken("Stomp"), 0.75f);
    ASSERT_EQ(bosstest::g_shots.size(), 2u);
    EXPECT_EQ(bosstest::g_shots[0].type, "Bomb");
    EXPECT_EQ(bosstest::g_shots[1].type, "Bomb");
    EXPECT_EQ(bosstest::g_shots[0].creator, ENEMY_ID);
    EXPECT_NEAR(bosstest::g_shots[0].at.y, -2.0f, 1e-5f);
    EXPECT_NEAR(bosstest::g_shots[0].at.z, 1.0f, 1e-5f);

    fresh();
    // The shots are kept in a global, so the two from the first half must go before checking that
    // the same Spit tag fires nothing with the other actor.
    bosstest::g_shots.clear();
    make({{"actorFileName", "string actorFileName = \"HERO.XML\";"}});
    showModel(*enemy);
    lanky->onAnimationTag(kToken("attack"), kToken("Spit"), 0.25f);
    EXPECT_TRUE(bosstest::g_shots.empty());
}

// The message is handled in both runs, so its return value cannot tell them apart; the object
// count does, rising by one only when the effect is made.
TEST_F(LankyTest, TheSecondAttackEffectNeedsItsNameAndTheBone)
{
    for (const bool bone : {true, false})
    {
        SCOPED_TRACE(bone);
        fresh();
        make(bone ? std::map<std::string, std::string>{}
                  : std::map<std::string, std::string>{{"attackEffectBone", "string attackEffectBone = \"\";"}});
        showModel(*enemy);
        const std::uint32_t before = manager.getObjectCount();
        ASSERT_TRUE(sendEnemy("se_playAttackEffect2"));
        EXPECT_EQ(manager.getObjectCount(), before + (bone ? 1u : 0u));
    }
}

TEST_F(LankyTest, WithTwoPlayersEveryBossBarEventGoesToBoth)
{
    // Set before the robot is made, since the activation events go out during its start-up. make()
    // is not used because it would throw those events away.
    avatarLevel.logicalPlayers = 2;
    ASSERT_NE(makeEnemy(enemyDDF(items({}), "aGiantRobotLanky"), types()), nullptr) << initialiseError;
    tickFrame();
    EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"),
              (tLines{"message_bossHealthBarActivate(int:0)", "message_bossHealthBarActivate(int:1)",
                      "message_bossHealthBarAmmount(int:0,float:1)", "message_bossHealthBarAmmount(int:1,float:1)"}));
    // A focus point 1000 units off puts the robot out of reach, and that alone, without its death,
    // must take the bar down for both players.
    ktArray<kVectorF3> away;
    away.add(kVectorF3(1000.0f, 0.0f, 0.0f));
    manager.update(1.0f / 60.0f, away, nullptr);
    EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"),
              (tLines{"message_bossHealthBarDeactivate(int:0)", "message_bossHealthBarDeactivate(int:1)"}));
}
} // namespace
