// The giant robot: its platform definitions, the platforms it puts on its
// bones (each with its box from the start), the zones of players 0 and 1
// (published after the refresh time, hopping published once, a third
// player and a refresh time of 0 publishing nothing), the lifetimes of the
// robot and its platforms, and the boss bar's amount.
#include <gtest/gtest.h>

#include "aEnemySystem_BossSupport.h"
#include "game/EnemySystem/aEnemySystem_GiantRobot.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotBodyPart.h"

namespace
{
using namespace enemytest;
using tRobot = aGiantRobotArchetype;

// Covers the text form that the bodyPartDefinitions item uses. A text either adds one definition
// or gives one of three errors: the colon is missing, a number is missing where one must stand, or
// something is left over after the numbers.
TEST(GiantRobotDefinitions, ABoneAColonAndUpToThreeNumbers)
{
    // Numbers that are not given become 0, so "Left Arm : 4" gives the box (4, 0, 0). A comma
    // demands another number, so "1," fails with ERROR_FLOATS, while "1 2" has no comma and its 2
    // counts as left over. The suffix in "3f" is accepted but the one in "1.f" is not.
    const struct
    {
        const char* text;
        const char* error; // null: accepted
        const char* bone;
        kVectorF3 extents;
    } cases[] = {
        {"Hip: 2.5, 1, 3f", nullptr, "Hip", kVectorF3(2.5f, 1.0f, 3.0f)},
        {"Hip:-1.5,2", nullptr, "Hip", kVectorF3(-1.5f, 2.0f, 0.0f)},
        {"Left Arm : 4", nullptr, "Left Arm ", kVectorF3(4.0f, 0.0f, 0.0f)},
        {"Hip 2.5, 1, 3f", tRobot::ERROR_COLON, nullptr, kVectorF3()},
        {"Hip: 1, 2, 3, 4", tRobot::ERROR_EXTRA, nullptr, kVectorF3()},
        {"Hip: 1 2", tRobot::ERROR_EXTRA, nullptr, kVectorF3()},
        {"Hip:", tRobot::ERROR_FLOATS, nullptr, kVectorF3()},
        {"Hip: 1,", tRobot::ERROR_FLOATS, nullptr, kVectorF3()},
        {"Hip: wide", tRobot::ERROR_FLOATS, nullptr, kVectorF3()},
        {"Hip: 1.f", tRobot::ERROR_EXTRA, nullptr, kVectorF3()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        tRobot::tBodyPartDefinitions definitions;
        kString err;
        EXPECT_EQ(tRobot::parseBodyPartDefinition(kToken(c.text), definitions, err), c.error == nullptr);
        EXPECT_STREQ(err.c_str(), c.error ? c.error : "");
        // A rejected text must leave the list empty. The count is asserted rather than expected
        // because the checks below index element 0.
        ASSERT_EQ(definitions.getCount(), c.error ? 0 : 1);
        if (c.error)
            continue;
        EXPECT_STREQ(definitions[0].boneName.str(), c.bone);
        EXPECT_FLOAT_EQ(definitions[0].extents.x, c.extents.x);
        EXPECT_FLOAT_EQ(definitions[0].extents.y, c.extents.y);
        EXPECT_FLOAT_EQ(definitions[0].extents.z, c.extents.z);
    }
}

// Holds a robot with two platforms, part 0 on DamageNode and part 1 on WeaponNode, and two zone
// variables to read back. The tests drive the robot through messages or riders, then tick it and
// compare the variables.
class GiantRobotTest : public bosstest::BossFixture
{
protected:
    void SetUp() override
    {
        BossFixture::SetUp();
        // The robot publishes the zones into these two state variables, and zoneOf reads them
        // back, so they have to be declared before a robot is made.
        addStateFile(enemyVariables({{"player1CurrentZone", "string"}, {"player2CurrentZone", "string"}}));
    }
    // Gives the robot's item declarations by name, with the given changes laid over them. An empty
    // string as the change takes the item out of the definition, which is how the tests provoke
    // "Could not get item".
    static std::map<std::string, std::string> items(const std::map<std::string, std::string>& changes)
    {
        std::map<std::string, std::string> all = {
            {"actorFileName", "string actorFileName = \"BOSS.XML\";"},
            {"zoneRefreshTime", "float zoneRefreshTime = 1.0;"},
            {"bodyPartsName", "string bodyPartsName = \"Platform\";"},
            {"bodyPartDefinitions",
             "string[] bodyPartDefinitions = {\"DamageNode: 2.5, 1, 3f\", \"WeaponNode: 4\"};"},
        };
        for (const auto& [item, declaration] : changes)
            all[item] = declaration;
        return all;
    }
    // The type behind bodyPartsName. Passing an empty prop name gives a platform type that loads
    // but yields no platforms.
    std::map<std::string, std::string> types(const char* prop = "SHADOW.XML") const
    {
        return {{"Platform",
                 objtest::ddfText("aGiantRobotBodyPart",
                                  (std::string("string propFileName = \"") + prop + "\";\n").c_str())}};
    }
    // Call this first in a test that uses robot or part(). The ASSERT lines leave only this helper
    // and not the calling test, so after a failure here the test itself runs on.
    void make(const std::map<std::string, std::string>& changes = {})
    {
        ASSERT_NE(makeEnemy(enemyDDF(items(changes), "aGiantRobot"), types()), nullptr) << initialiseError;
        robot = tessan_cast<aGiantRobot>(enemy);
        ASSERT_NE(robot, nullptr);
        // The position in this list is the player's number: HeroA is 0, HeroB is 1, and Plain is
        // 2, for whom there is no zone variable.
        avatarLevel.players = {heroA, heroB, plain};
        tickFrame();
    }
    // The index refers to the robot's present list, so it shifts when a platform is destroyed:
    // after part 0 is gone, part(0) is the former part 1.
    aGiantRobotBodyPart* part(std::int32_t i)
    {
        return tessan_cast<aGiantRobotBodyPart>(robot->getBodyParts()[i].get());
    }
    // Sends the robot the zone message directly, without a rider on a platform. The robot is
    // expected to accept the message even when the player's name is unknown to it.
    void zone(const char* where, const char* who, bool entered)
    {
        ASSERT_TRUE(robot->processMessage(kToken("message_zoneStatusChanged"),
                                          messageArgs(kToken(where), kToken(who), entered)));
    }
    std::string zoneOf(const char* variableName) { return variable<kToken>(*enemy, variableName).str(); }

    aGiantRobot* robot = nullptr;
};

TEST_F(GiantRobotTest, TheArchetypeFailsOnItsItemsAndDefinitions)
{
    // In the third case the first definition is well formed and the second lacks its colon, so one
    // bad entry is enough to fail the whole archetype.
    const struct
    {
        std::map<std::string, std::string> changes;
        std::string error;
    } cases[] = {
        {{{"zoneRefreshTime", ""}}, "Could not get item: zoneRefreshTime"},
        {{{"bodyPartsName", "string bodyPartsName = \"Nowhere\";"}}, tRobot::ERROR_PREREQUISITE},
        {{{"bodyPartDefinitions", "string[] bodyPartDefinitions = {\"Hip: 1\", \"Knee 1\"};"}},
         tRobot::ERROR_COLON},
        {{{"bodyPartDefinitions", ""}}, "Could not get item: bodyPartDefinitions"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        fresh();
        const std::string text = bossError(enemyDDF(items(c.changes), "aGiantRobot"), types());
        // The expected error is searched for inside the text, since the text may carry more than
        // the bare message.
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
}

TEST_F(GiantRobotTest, EachDefinitionGetsAPlatformWithItsBoxFromTheStart)
{
    make();
    ASSERT_EQ(robot->getBodyParts().getCount(), 2);
    // The extents are those of the two default definitions; WeaponNode names one number, so its
    // other two are 0.
    const struct
    {
        const char* bone;
        kVectorF3 extents;
    } expected[] = {{"DamageNode", kVectorF3(2.5f, 1.0f, 3.0f)}, {"WeaponNode", kVectorF3(4.0f, 0.0f, 0.0f)}};
    // The box, its listener and the prop are checked with no tick of the robot beyond the single
    // frame in make().
    for (std::int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        aGiantRobotBodyPart* p = part(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getAttachee(), robot);
        ASSERT_NE(p->getCollisionInstance(), nullptr);
        EXPECT_EQ(p->getCollisionInstance()->getPlacedGeom().getColliderMask(), 6u);
        EXPECT_EQ(p->getCollisionInstance()->getListener(), static_cast<kABCCollisionListener*>(p));
        EXPECT_STREQ(p->getBoneName().str(), expected[i].bone);
        EXPECT_FLOAT_EQ(p->getExtents().x, expected[i].extents.x);
        EXPECT_FLOAT_EQ(p->getExtents().z, expected[i].extents.z);
        EXPECT_EQ(p->getOwner(), robot);
        EXPECT_NE(p->getPropInstance(), nullptr);
    }
    // Before a zone has been published the variables read "None", the same text as after a player
    // has stepped off.
    EXPECT_EQ(zoneOf("player1CurrentZone"), "None");
    EXPECT_EQ(zoneOf("player2CurrentZone"), "None");
}

TEST_F(GiantRobotTest, APlatformWithoutAPropIsNotMade)
{
    // Calls makeEnemy itself because make() uses the default prop. The missing prop costs the
    // platforms, not the robot: creation still succeeds and the list is empty.
    ASSERT_NE(makeEnemy(enemyDDF(items({}), "aGiantRobot"), types("")), nullptr) << initialiseError;
    robot = tessan_cast<aGiantRobot>(enemy);
    EXPECT_EQ(robot->getBodyParts().getCount(), 0);
}

TEST_F(GiantRobotTest, AZoneIsPublishedOnceTheRefreshTimeHasPassed)
{
    make();
    zone("DamageNode", "HeroA", true);
    // The refresh time is 1.0, so half a second after stepping on nothing is published yet; the
    // second half brings the timer to 1.0 and the zone appears.
    robot->tick(0.5f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "None");
    robot->tick(0.5f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "DamageNode");
    EXPECT_EQ(zoneOf("player2CurrentZone"), "None");

    // Hopping to the other platform within the refresh time: the first
    // platform stays until the last one is published.
    zone("DamageNode", "HeroA", false);
    // The time counts from leaving the first platform, and stepping on the second does not restart
    // it: 0.3 + 0.5 = 0.8 is too early, and the last 0.2 reaches 1.0. A restart on entering would
    // stand at 0.7 here.
    robot->tick(0.3f);
    zone("WeaponNode", "HeroA", true);
    robot->tick(0.5f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "DamageNode");
    robot->tick(0.2f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "WeaponNode");
    // Publishing puts the timer back to 0, so the next change waits a full refresh time again.
    EXPECT_EQ(robot->getPlayerZone(0).refreshTimer, 0.0f);

    // Leaving a platform that is not the current one changes nothing.
    zone("DamageNode", "HeroA", false);
    // Two seconds is twice the refresh time, so a change wrongly taken up by the leave message
    // would have been published by now.
    robot->tick(2.0f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "WeaponNode");
    zone("WeaponNode", "HeroA", false);
    robot->tick(1.0f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "None");

    // The second player has a zone of its own; a third and a stranger none.
    zone("WeaponNode", "HeroB", true);
    zone("DamageNode", "Plain", true);
    zone("DamageNode", "Nobody", true);
    robot->tick(1.0f);
    EXPECT_EQ(zoneOf("player2CurrentZone"), "WeaponNode");
    EXPECT_EQ(zoneOf("player1CurrentZone"), "None");
}

TEST_F(GiantRobotTest, WithNoRefreshTimeZonesAreNeverPublished)
{
    make({{"zoneRefreshTime", "float zoneRefreshTime = 0.0;"}});
    zone("DamageNode", "HeroA", true);
    // Five seconds pass with a zone pending. A refresh time of 0 therefore means that publishing
    // is off, not that it happens at once.
    for (int i = 0; i < 5; ++i)
        robot->tick(1.0f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "None");
}

TEST_F(GiantRobotTest, PlatformsTellTheRobotWhoGetsOnAndOff)
{
    make();
    // The zone is named after the platform's bone, WeaponNode, not after the node the hero is
    // attached at. The pending zone changes with the attachment itself, before a tick; the
    // variable follows after the refresh time.
    heroA->attachToObjectSpace(*part(1), kToken("AnimNode"));
    EXPECT_EQ(robot->getPlayerZone(0).pendingZone, kToken("WeaponNode"));
    robot->tick(1.0f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "WeaponNode");
    heroA->detach();
    EXPECT_EQ(robot->getPlayerZone(0).pendingZone, kToken("None"));
    robot->tick(1.0f);
    EXPECT_EQ(zoneOf("player1CurrentZone"), "None");
}

// A platform that is destroyed says nothing of its riders itself: the
// robot hears only of riders that step off a platform that stays. The rider
// is let go all the same.
TEST_F(GiantRobotTest, ADestroyedPlatformDoesNotTellTheRobotOfItsRiders)
{
    make();
    heroA->attachToObjectSpace(*part(1), kToken("AnimNode"));
    heroB->attachToObjectSpace(*part(0), kToken("AnimNode"));
    robot->tick(1.0f);
    ASSERT_EQ(zoneOf("player1CurrentZone"), "WeaponNode");
    ASSERT_STREQ(robot->getPlayerZone(1).pendingZone.str(), "DamageNode");
    // HeroB is the counterpart: he steps off a platform that stays, and his pending zone goes back
    // to "None" at once.
    heroB->detach();
    EXPECT_STREQ(robot->getPlayerZone(1).pendingZone.str(), "None");
    manager.destroyGameObject(*part(1));
    tickFrame();
    EXPECT_EQ(heroA->getAttachee(), nullptr);
    // HeroA has been detached, yet his pending zone still names the destroyed platform, because no
    // leave message reached the robot.
    EXPECT_STREQ(robot->getPlayerZone(0).pendingZone.str(), "WeaponNode");
}

TEST_F(GiantRobotTest, RobotAndPlatformsLetGoOfEachOther)
{
    make();
    // Taken while the robot and both platforms exist, so the two later counts can be given
    // relative to it.
    const std::uint32_t count = manager.getObjectCount();
    // The ID is kept because after the destruction part(0) returns a different platform.
    const std::int32_t first = part(0)->getID();
    manager.destroyGameObject(*part(0));
    tickFrame();
    EXPECT_EQ(manager.getGameObject(first), nullptr);
    ASSERT_EQ(robot->getBodyParts().getCount(), 1);
    EXPECT_STREQ(part(0)->getBoneName().str(), "WeaponNode");
    EXPECT_EQ(manager.getObjectCount(), count - 1);
    // The robot takes its other platform with it.
    manager.destroyGameObject(*robot);
    tickFrame();
    tickFrame();
    // Three fewer than at the start: the platform destroyed first, the robot, and the platform
    // that went with it.
    EXPECT_EQ(manager.getObjectCount(), count - 3);
}

TEST_F(GiantRobotTest, TheBossBarShowsOnlyTheAmount)
{
    // Set before make(), because the messages are collected right after it and there is one line
    // for each logical player.
    avatarLevel.logicalPlayers = 2;
    make();
    // The filter lets through whatever contains "bossHealthBar", so comparing the full list also
    // shows that no other message of the bar was sent. The float is 1 for an undamaged boss.
    EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"),
              (tLines{"message_bossHealthBarAmmount(int:0,float:1)",
                      "message_bossHealthBarAmmount(int:1,float:1)"}));
}
} // namespace
