// The NPC controller in a level of real objects (a path "Route" made by the
// path archetype from its record, a one-waypoint path "Post") with two test
// players that the level hands out as logical players. Each tick's record is
// read back as text lines (support/aTestSupport_AvatarControl.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/External/kExternal_System.h"
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/NPCSystem/aNPCSystem_NPCController.h"
#include "game/PathSystem/aPathSystem_Archetypes.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_Archetypes.h"
#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_PhysicalConstraint.h"
#include "support/aTestSupport_AvatarControl.h"
#include "support/aTestSupport_NPCPlayer.h"
#include "support/kTestSupport_ItemRecord.h"

namespace
{
using tLines = std::vector<std::string>;

using tTestPlayer = tNPCTestPlayer;

class tPlayersLevel : public kRecordingGameLevel
{
public:
    explicit tPlayersLevel(kCallLog& log) : kRecordingGameLevel(log) {}
    kGameObject* getLogicalPlayer(std::int32_t i) const override
    {
        return i >= 0 && i < static_cast<std::int32_t>(players.size()) ? players[i] : nullptr;
    }
    // With asArray the seats are also handed out as one array, as the
    // game's level does; the controller then reads them from it.
    const kGameObjectHandle* getLogicalPlayerArray(std::int32_t& seats) const override
    {
        if (!asArray)
            return nullptr;
        seats = std::min(logicalPlayers, static_cast<std::int32_t>(players.size()));
        handles.assign(players.begin(), players.end());
        return handles.data();
    }
    std::vector<kGameObject*> players;
    mutable std::vector<kGameObjectHandle> handles;
    bool asArray = false;
};

// The level's calls (level events and gameplay events) as "level name" and
// "gameplay name a b" lines; the log is emptied.
tLines levelCalls(kCallLog& log)
{
    tLines out;
    for (const kRecordedCall& call : log)
    {
        std::string line = call.receiver + " " + call.name.str();
        if (call.receiver == "gameplay")
            line += " " + std::to_string(call.args[0].get<std::int32_t>()) + " " +
                    std::to_string(call.args[1].get<std::int32_t>());
        else
            EXPECT_EQ(call.args.getCount(), 0);
        out.push_back(line);
    }
    log.clear();
    return out;
}

// Lines of a record that start with prefix.
tLines only(const tLines& lines, const std::string& prefix)
{
    tLines out;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

kQuatF4 turnAboutZ(float angle)
{
    return kQuatF4(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
}

class NPCControllerTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_aPathArchetype();
        registerFactory_aPhysicalConstraintArchetype();
        setDDFs({{"Thing", objtest::ddfText("kTestThing")},
                 {"Path", objtest::ddfText("aPath")},
                 {"Fence", objtest::ddfText("aPhysicalConstraint")},
                 {"FenceBox", objtest::ddfText("aPhysicalConstraint", "vector extents = (1, 2, 3);\n")}});
        // Open, waypoints 0, 10, 20 along x; within 0.5 on each axis counts.
        addPath("Route", 1, {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}});
        addPath("Post", 2, {{0.0f, 0.0f, 0.0f}});
        addRecord("Thing", "Rock", 3);
        addRecord("FenceBox", "Box", 4, kVectorF3(5.0f, 0.0f, 0.0f));
        ASSERT_EQ(initialise(), 1);
        ASSERT_NE(tessan_cast<aPath>(manager.getGameObject(kToken("Route"))), nullptr);
        // The NPC's own record: the archetype is a bare item record.
        npcRecord = new kGameObjectRecord(npcArchetype, kTransform(), kToken("Npc"), 9);
        setItem(*npcRecord, "awarenessRadius", 5.0f);
        setItem(*npcRecord, "driftSpeed", 2.0f);
        setItem(*npcRecord, "followsPathForwardsInitially", true);
        setItem(*npcRecord, "startWaypoint", std::int32_t(0));
        setItem(*npcRecord, "patrolPath", kToken());
        players.place(100.0f);
        other.place(200.0f);
        playerLevel.players = {&players, &other};
        playerLevel.logicalPlayers = 2;
    }
    void TearDown() override
    {
        delete controller;
        delete npcRecord;
        ObjectFixture::TearDown();
    }

    void addPath(const char* name, std::int32_t id, std::vector<kVectorF3> points)
    {
        kGameObjectRecord& record = addRecord("Path", name, id);
        ktArray<kVectorF3> waypoints;
        for (const kVectorF3& p : points)
            waypoints.add(p);
        setValue(record, "pathIsCircular", false);
        setValue(record, "waypointDistanceTolerance", kVectorF3(0.5f, 0.5f, 0.5f));
        setValue(record, "waypoints", waypoints);
    }

    // Makes the controller; the reset's lines.
    tLines make()
    {
        controller = new aNPCController();
        aControllerCommandStructure record;
        kString message;
        EXPECT_TRUE(controller->initialise(*npcRecord, record, message)) << message.c_str();
        controller->onPostCreate(manager, playerLevel, collision, 1.0f);
        return avtest::describe(record);
    }

    // One tick with the NPC at (x, y, 0) turned by angle about z.
    tLines tickAt(float x, float y = 0.0f, float angle = 0.0f)
    {
        aControllerCommandStructure record;
        kTransform transform;
        transform.setTranslate(kVectorF3(x, y, 0.0f));
        transform.setRotate(turnAboutZ(angle));
        controller->tick(1.0f / 60.0f, transform, record);
        return avtest::describe(record);
    }

    kCallLog calls;
    tPlayersLevel playerLevel{calls};
    kCollisionComponent collision;
    kItemArchetypeRecord npcArchetype;
    kGameObjectRecord* npcRecord = nullptr;
    tTestPlayer players;
    tTestPlayer other;
    aNPCController* controller = nullptr;
};

TEST_F(NPCControllerTest, TheResetWritesTheFocusNamesAndTheLargestDistances)
{
    EXPECT_EQ(make(),
              (tLines{"var awarenessRadius=float:5", "var none=string:none", "var player=string:player",
                      "var nextWaypoint=string:nextWaypoint", "var randomDirection=string:randomDirection",
                      "var codeSetTarget=string:codeSetTarget", "var closestPlayerInConstraints=bool:1",
                      "var closestPlayerDistanceFromMe=float:3.40282e+38",
                      "var targetDistanceFromMe=float:3.40282e+38"}));
    EXPECT_EQ(controller->getFocus(), kToken("none"));
}

TEST_F(NPCControllerTest, AMissingItemFailsWithTheReadersText)
{
    for (const char* item :
         {"awarenessRadius", "driftSpeed", "followsPathForwardsInitially", "startWaypoint", "patrolPath"})
    {
        kGameObjectRecord record(npcArchetype, kTransform(), kToken("Npc"), 9);
        for (const char* present : {"awarenessRadius", "driftSpeed"})
            if (std::string(present) != item)
                setItem(record, present, 1.0f);
        if (std::string(item) != "followsPathForwardsInitially")
            setItem(record, "followsPathForwardsInitially", true);
        if (std::string(item) != "startWaypoint")
            setItem(record, "startWaypoint", std::int32_t(0));
        if (std::string(item) != "patrolPath")
            setItem(record, "patrolPath", kToken());
        aNPCController npc;
        aControllerCommandStructure commands;
        kString message;
        EXPECT_FALSE(npc.initialise(record, commands, message));
        EXPECT_EQ(std::string(message.c_str()), std::string("Could not get item: ") + item);
    }
}

TEST_F(NPCControllerTest, NoPlayerKeepsTheLargestDistanceAndTheLastOneLeavingWritesItsRoot)
{
    // The seats as one array, as the game's level hands them out.
    playerLevel.asArray = true;
    make();
    playerLevel.logicalPlayers = 0;
    EXPECT_TRUE(only(tickAt(0.0f), "var closestPlayerDistanceFromMe").empty());
    EXPECT_TRUE(levelCalls(calls).empty());

    playerLevel.logicalPlayers = 2;
    players.place(3.0f);
    EXPECT_EQ(only(tickAt(0.0f), "var closestPlayerDistanceFromMe"),
              (tLines{"var closestPlayerDistanceFromMe=float:3"}));
    EXPECT_TRUE(controller->isEngaged());
    levelCalls(calls);

    // The closer player dies, the other is hidden: nobody qualifies.
    players.dead = true;
    other.visible = false;
    const tLines lines = tickAt(0.0f);
    EXPECT_EQ(only(lines, "var closestPlayerDistanceFromMe"),
              (tLines{"var closestPlayerDistanceFromMe=float:1.84467e+19"}));
    EXPECT_EQ(only(lines, "cmd"), (tLines{"cmd controller_playLoopingSound(bool:0)"}));
    EXPECT_EQ(levelCalls(calls), (tLines{"level message_enemyDisengagingPlayer",
                                         "gameplay event_enemyDisengagingPlayer -1 -1"}));
    // No player was found this frame, so nobody is told.
    EXPECT_EQ(players.engagedCalls, (std::vector<bool>{true}));
}

TEST_F(NPCControllerTest, APlayerThatDoesNotCountIsPassedOverForAFartherOne)
{
    // Each player at (x, 0, 0) in its slot; the NPC at the origin.
    const struct
    {
        float first;
        float second;
        bool firstDead;
        bool firstHidden;
        bool secondDead;
        bool firstIsClosest;
        const char* distance;
    } cases[] = {
        {2.0f, 4.0f, true, false, false, false, "var closestPlayerDistanceFromMe=float:4"},
        {2.0f, 4.0f, false, true, false, false, "var closestPlayerDistanceFromMe=float:4"},
        {4.0f, 2.0f, false, false, true, true, "var closestPlayerDistanceFromMe=float:4"},
        {4.0f, 2.0f, false, false, false, false, "var closestPlayerDistanceFromMe=float:2"},
        // Equally far: the earlier seat.
        {3.0f, 3.0f, false, false, false, true, "var closestPlayerDistanceFromMe=float:3"},
        {3.0f, 3.0f, true, false, false, false, "var closestPlayerDistanceFromMe=float:3"},
    };
    for (const bool asArray : {false, true})
        for (const auto& c : cases)
        {
            playerLevel.asArray = asArray;
            delete controller;
            make();
            players.place(c.first);
            other.place(c.second);
            players.dead = c.firstDead;
            players.visible = !c.firstHidden;
            other.dead = c.secondDead;
            players.engagedCalls.clear();
            other.engagedCalls.clear();
            EXPECT_EQ(only(tickAt(0.0f), "var closestPlayerDistanceFromMe"), (tLines{c.distance}))
                << c.first << " " << c.second << " " << asArray;
            // Both lie within the radius of 5: only the closest that counts is told.
            EXPECT_EQ(players.engagedCalls, c.firstIsClosest ? std::vector<bool>{true} : std::vector<bool>{});
            EXPECT_EQ(other.engagedCalls, c.firstIsClosest ? std::vector<bool>{} : std::vector<bool>{true});
            delete controller;
            controller = nullptr;
            levelCalls(calls);
        }
}

TEST_F(NPCControllerTest, DistancesAreReportedWhenTheSquaredDistanceMovesByTheStep)
{
    const struct
    {
        float from;
        float to;
        bool reported;
    } cases[] = {
        {10.0f, 10.11f, false},                      // 102.21 - 100 < 2.25
        {10.0f, 10.12f, true},  {1.0f, 1.8f, false}, // 3.24 - 1 < 2.25
        {1.0f, 1.81f, true},    {1.0f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        delete controller;
        make();
        players.place(c.from);
        tickAt(0.0f);
        players.place(c.to);
        const tLines lines = only(tickAt(0.0f), "var closestPlayerDistanceFromMe");
        if (c.reported)
            EXPECT_EQ(lines, (tLines{"var closestPlayerDistanceFromMe=float:" + avtest::number(c.to)}));
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST_F(NPCControllerTest, EngagementChangesSendOneOfEachAndTheClosestPlayerIsTold)
{
    make();
    // Exactly at the radius of 5 is in range; the first of two equally
    // close players is the closest.
    players.place(0.0f, 5.0f);
    other.place(-5.0f);
    const tLines first = tickAt(0.0f);
    EXPECT_EQ(only(first, "cmd"), (tLines{"cmd controller_playLoopingSound(bool:1)"}));
    EXPECT_EQ(levelCalls(calls),
              (tLines{"level message_enemyEngagingPlayer", "gameplay event_enemyEngagingPlayer -1 -1"}));
    EXPECT_EQ(players.engagedCalls, (std::vector<bool>{true}));
    EXPECT_TRUE(other.engagedCalls.empty());

    // Still in range: nothing more.
    players.place(0.0f, 4.0f);
    EXPECT_TRUE(only(tickAt(0.0f), "cmd").empty());
    EXPECT_TRUE(levelCalls(calls).empty());

    // Both leave the radius: the closer one found this frame is told.
    players.place(0.0f, 9.0f);
    other.place(-5.5f);
    EXPECT_EQ(only(tickAt(0.0f), "cmd"), (tLines{"cmd controller_playLoopingSound(bool:0)"}));
    EXPECT_EQ(levelCalls(calls), (tLines{"level message_enemyDisengagingPlayer",
                                         "gameplay event_enemyDisengagingPlayer -1 -1"}));
    EXPECT_EQ(other.engagedCalls, (std::vector<bool>{false}));

    // Engaged again, then a reset and the destruction each disengage once.
    other.place(-1.0f);
    tickAt(0.0f);
    levelCalls(calls);
    aControllerCommandStructure record;
    controller->processResetMessage(true, record);
    EXPECT_EQ(levelCalls(calls), (tLines{"level message_enemyDisengagingPlayer",
                                         "gameplay event_enemyDisengagingPlayer -1 -1"}));
    tickAt(0.0f);
    levelCalls(calls);
    delete controller;
    controller = nullptr;
    EXPECT_EQ(levelCalls(calls), (tLines{"level message_enemyDisengagingPlayer",
                                         "gameplay event_enemyDisengagingPlayer -1 -1"}));
    EXPECT_EQ(other.engagedCalls, (std::vector<bool>{false, true, true}));
}

TEST_F(NPCControllerTest, AConstraintReportsWhetherTheClosestPlayerIsInside)
{
    aPhysicalConstraint fence;
    fence.setExtents(kVectorF3(50.0f, 50.0f, 50.0f));
    controller = new aNPCController();
    controller->setConstraint(&fence);
    aControllerCommandStructure record;
    kString message;
    ASSERT_TRUE(controller->initialise(*npcRecord, record, message));
    controller->onPostCreate(manager, playerLevel, collision, 1.0f);
    EXPECT_TRUE(only(avtest::describe(record), "var closestPlayerInConstraints").empty());
    players.place(40.0f);
    EXPECT_EQ(only(tickAt(0.0f), "var closestPlayerInConstraints"),
              (tLines{"var closestPlayerInConstraints=bool:1"}));
    EXPECT_TRUE(only(tickAt(0.0f), "var closestPlayerInConstraints").empty());
    players.place(60.0f);
    EXPECT_EQ(only(tickAt(0.0f), "var closestPlayerInConstraints"),
              (tLines{"var closestPlayerInConstraints=bool:0"}));
}

TEST_F(NPCControllerTest, FacingComparesHeadingsWithoutWrapping)
{
    // Forward is local -y, heading -pi/2 unturned, so a turn of a gives
    // heading a - pi/2.
    const float halfPi = 1.57079637f;
    const struct
    {
        float heading;
        float targetAngle;
        bool facing;
    } cases[] = {
        {-3.1f, 3.1f, false}, // 0.08 rad apart, but not as compared
        {-3.1f, -2.95f, true},
        {1.0f, 1.19f, true},
        {1.0f, 1.21f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.heading << " against " << c.targetAngle);
        delete controller;
        make();
        players.place(3.0f * std::cos(c.targetAngle), 3.0f * std::sin(c.targetAngle));
        controller->setFocus(kToken("player"), false);
        tickAt(0.0f, 0.0f, c.heading + halfPi); // chooses the target
        const tLines lines = only(tickAt(0.0f, 0.0f, c.heading + halfPi), "var facing");
        if (c.facing)
            EXPECT_EQ(lines, (tLines{"var facing=bool:1"}));
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST_F(NPCControllerTest, FacingHoldsUpToTheToleranceOnEitherSideAndAcrossThePiSeam)
{
    const float halfPi = 1.57079637f;
    const struct
    {
        float heading;
        kVectorF3 player;
        bool facing;
    } cases[] = {
        // Just within and just beyond 0.2 rad, on both sides.
        {0.5f, {std::cos(0.6995f), std::sin(0.6995f), 0.0f}, true},
        {0.5f, {std::cos(0.7005f), std::sin(0.7005f), 0.0f}, false},
        {0.5f, {std::cos(0.302f), std::sin(0.302f), 0.0f}, true},
        {0.5f, {std::cos(0.298f), std::sin(0.298f), 0.0f}, false},
        {-2.0f, {std::cos(-2.1995f), std::sin(-2.1995f), 0.0f}, true},
        {-2.0f, {std::cos(-1.79f), std::sin(-1.79f), 0.0f}, false},
        // Near the seam: the target straight along -x has the angle pi for
        // y = +0 and -pi for y = -0.
        {3.0f, {-1.0f, 0.0f, 0.0f}, true},
        {3.0f, {-1.0f, -0.0f, 0.0f}, false},
        {-3.0f, {-1.0f, -0.0f, 0.0f}, true},
        {3.1f, {std::cos(-3.13f), std::sin(-3.13f), 0.0f}, false},
        // Straight above: the direction has no heading of its own, 0.
        {0.1f, {0.0f, 0.0f, 3.0f}, true},
        {0.3f, {0.0f, 0.0f, 3.0f}, false},
        // Far away (the other player stands at 200), and so close that the
        // direction counts as none.
        {1.0f, {150.0f * std::cos(1.19f), 150.0f * std::sin(1.19f), 0.0f}, true},
        {0.3f, {0.0002f, 0.0002f, 0.0f}, false},
        {0.1f, {0.0002f, 0.0002f, 0.0f}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.heading << " toward " << c.player.x << ", " << c.player.y << ", " << c.player.z);
        delete controller;
        make();
        // The last value written; the reset's is false.
        bool facing = false;
        const auto tick = [&](float heading)
        {
            for (const std::string& line : only(tickAt(0.0f, 0.0f, heading + halfPi), "var facing"))
                facing = line == "var facing=bool:1";
        };
        players.place(c.player.x, c.player.y, c.player.z);
        controller->setFocus(kToken("player"), false);
        tick(c.heading); // chooses the target
        tick(c.heading);
        EXPECT_EQ(facing, c.facing);
        // Turned a radian away and back, then with the player moved a
        // radian aside, it measures again.
        tick(c.heading + 1.0f);
        EXPECT_FALSE(facing);
        tick(c.heading);
        EXPECT_EQ(facing, c.facing);
        players.place(std::cos(c.heading - 1.0f), std::sin(c.heading - 1.0f));
        tick(c.heading);
        tick(c.heading);
        EXPECT_FALSE(facing);
    }
}

TEST_F(NPCControllerTest, ASnapTurnsAtOnceForOneFrameOnly)
{
    make();
    players.place(10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(only(tickAt(0.0f), "turn").empty()) << "focus none turns nowhere";
    controller->setFocus(kToken("player"), true);
    EXPECT_EQ(only(tickAt(0.0f), "turn"), (tLines{"turn 10,0,0 instant"}));
    EXPECT_EQ(only(tickAt(0.0f), "turn"), (tLines{"turn 10,0,0"}));
    controller->setFocus(kToken("somewhereElse"), true);
    EXPECT_TRUE(only(tickAt(0.0f), "turn").empty());
}

TEST_F(NPCControllerTest, RandomDirectionsLieWithinTheDrawnRange)
{
    make();
    kSystem::srand(7);
    for (int i = 0; i < 200; ++i)
    {
        controller->setFocus(kToken("randomDirection"), false);
        const kVectorF3 d = controller->getRandomDirection();
        EXPECT_GE(d.x, -0.49f);
        EXPECT_LE(d.x, 0.5f);
        EXPECT_GE(d.y, -0.49f);
        EXPECT_LE(d.y, 0.5f);
        EXPECT_EQ(d.z, 0.0f);
    }
    // The turn points along it from wherever the NPC stands.
    const kVectorF3 d = controller->getRandomDirection();
    EXPECT_EQ(only(tickAt(4.0f), "turn"), (tLines{"turn " + avtest::vector(kVectorF3(4.0f, 0.0f, 0.0f) + d -
                                                                           kVectorF3(4.0f, 0.0f, 0.0f))}));
}

TEST_F(NPCControllerTest, DriftingNeedsAPathAndEndsItselfWhereNoWaypointIsLeft)
{
    make();
    controller->driftToNextWaypoint(true);
    EXPECT_FALSE(controller->isDrifting()) << "no path";
    EXPECT_TRUE(only(tickAt(0.0f), "cmd controller_setForce").empty());

    ASSERT_TRUE(controller->setPatrolPath(kToken("Post")));
    controller->driftToNextWaypoint(true);
    ASSERT_TRUE(controller->isDrifting());
    // Standing on the only waypoint: nothing left to drift to.
    EXPECT_EQ(only(tickAt(0.0f), "cmd"),
              (tLines{"cmd controller_setForce(?)", "cmd controller_setAffectByForce(bool:0)"}));
    EXPECT_FALSE(controller->isDrifting());
}

// A level's end destroys its objects in its own order, here the path
// before the walker that holds one of its iterators: the walker's going
// then must not reach into the path (the sanitizer build sees it).
TEST_F(NPCControllerTest, APathDestroyedBeforeItsWalkerLeavesItNothingToTouch)
{
    make();
    ASSERT_TRUE(controller->setPatrolPath(kToken("Route")));
    ASSERT_NE(controller->getPathIterator(), nullptr);
    manager.clear();
    delete controller;
    controller = nullptr;
}

// A script may destroy the path an NPC walks while the NPC lives: from then
// on the NPC has no path (no waypoint events, no drifting, a reset places
// nothing), and a live path named afterwards is walked as before.
TEST_F(NPCControllerTest, APatrolPathDestroyedWhileWalkedReadsAsNone)
{
    setItem(*npcRecord, "patrolPath", kToken("Route"));
    make();
    ASSERT_TRUE(controller->pathIsValid());
    controller->driftToNextWaypoint(true);
    EXPECT_EQ(only(tickAt(0.0f), "event"), (tLines{"event WAYPOINT_REACHED"}));

    manager.destroyGameObject(*manager.getGameObject(kToken("Route")));
    frame(); // frees the path
    ASSERT_EQ(manager.getGameObject(kToken("Route")), nullptr);
    EXPECT_FALSE(controller->pathIsValid());
    EXPECT_EQ(controller->getPatrolPath(), nullptr);
    aControllerCommandStructure reset;
    controller->processResetMessage(false, reset);
    EXPECT_TRUE(only(tickAt(10.0f), "event").empty());
    EXPECT_EQ(controller->getPathIterator(), nullptr) << "the walker let the iterator go";
    controller->driftToNextWaypoint(true);
    EXPECT_FALSE(controller->isDrifting());

    // Another path, alive, is followed: away from its waypoint the NPC
    // drifts toward it.
    ASSERT_TRUE(controller->setPatrolPath(kToken("Post")));
    EXPECT_TRUE(controller->pathIsValid());
    controller->driftToNextWaypoint(true);
    EXPECT_TRUE(controller->isDrifting());
    EXPECT_EQ(only(tickAt(0.0f, 4.0f), "cmd controller_setForce").size(), 1u);
}

// The same for a constraint: while it lives it says whether the closest
// player is inside; once a script destroyed it the NPC has none, which
// counts every player as inside, as a reset without one says.
TEST_F(NPCControllerTest, AConstraintDestroyedWhileHeldReadsAsNone)
{
    auto* box = tessan_cast<aPhysicalConstraint>(manager.getGameObject(kToken("Box")));
    ASSERT_NE(box, nullptr);
    controller = new aNPCController();
    controller->setConstraint(box);
    aControllerCommandStructure record;
    kString message;
    ASSERT_TRUE(controller->initialise(*npcRecord, record, message));
    controller->onPostCreate(manager, playerLevel, collision, 1.0f);
    players.place(5.0f);
    EXPECT_EQ(only(tickAt(0.0f), "var closestPlayerInConstraints"),
              (tLines{"var closestPlayerInConstraints=bool:1"}));
    players.place(8.0f);
    EXPECT_EQ(only(tickAt(0.0f), "var closestPlayerInConstraints"),
              (tLines{"var closestPlayerInConstraints=bool:0"}));

    manager.destroyGameObject(*box);
    frame(); // frees the constraint
    ASSERT_EQ(manager.getGameObject(kToken("Box")), nullptr);
    EXPECT_EQ(only(tickAt(0.0f), "var closestPlayerInConstraints"),
              (tLines{"var closestPlayerInConstraints=bool:1"}));
    EXPECT_TRUE(only(tickAt(0.0f), "var closestPlayerInConstraints").empty());
}

TEST_F(NPCControllerTest, APatrolPathReportsItsWaypointsAndDriftsTowardThem)
{
    setItem(*npcRecord, "patrolPath", kToken("Route"));
    make();
    ASSERT_TRUE(controller->pathIsValid());
    controller->driftToNextWaypoint(true);
    // Away from waypoint 0: a force toward it of the drift speed (2).
    aControllerCommandStructure record;
    kTransform away;
    away.setTranslate(kVectorF3(0.0f, 4.0f, 0.0f));
    controller->tick(1.0f / 60.0f, away, record);
    ASSERT_EQ(record.genericCommands.getCount(), 1);
    EXPECT_EQ(record.genericCommands[0].name, kToken("controller_setForce"));
    const kVectorF3 force = record.genericCommands[0].arguments[0].get<kVectorF3>();
    EXPECT_EQ(avtest::vector(force), "0,-2,0");
    tLines lines = avtest::describe(record);
    EXPECT_EQ(only(lines, "var nextWaypointAvailable"), (tLines{"var nextWaypointAvailable=bool:1"}));
    ASSERT_EQ(controller->getPathIterator()->current, 0);
    // On waypoint 0: the iterator moves to 1, which is reached.
    lines = tickAt(0.0f);
    EXPECT_EQ(only(lines, "event"), (tLines{"event WAYPOINT_REACHED"}));
    EXPECT_EQ(controller->getPathIterator()->current, 1);
    EXPECT_TRUE(controller->isDrifting());
}

TEST_F(NPCControllerTest, TheStartWaypointIsKeptOnTheRoute)
{
    setItem(*npcRecord, "patrolPath", kToken("Route"));
    const struct
    {
        std::int32_t start;
        bool forwards;
        std::int32_t current;
        std::int32_t direction;
    } cases[] = {{1, true, 1, 1}, {2, false, 2, -1}, {7, true, 2, 1}, {-3, false, 0, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        setItem(*npcRecord, "startWaypoint", c.start);
        setItem(*npcRecord, "followsPathForwardsInitially", c.forwards);
        delete controller;
        make();
        aControllerCommandStructure record;
        controller->processResetMessage(false, record);
        EXPECT_EQ(controller->getPathIterator()->current, c.current);
        EXPECT_EQ(controller->getPathIterator()->direction, c.direction);
    }
}
TEST_F(NPCControllerTest, PathsAndConstraintsAreMadeFromTheirRecords)
{
    // Straight from the archetypes, with the records' items varied.
    kGameObjectArchetype* pathType = manager.loadArchetype(kToken("Path"));
    kGameObjectArchetype* fenceType = manager.loadArchetype(kToken("Fence"));
    ASSERT_NE(pathType, nullptr) << manager.getLoadArchetypeError().c_str();
    ASSERT_NE(fenceType, nullptr) << manager.getLoadArchetypeError().c_str();

    kGameObjectRecord& empty = addRecord("Path", "Empty", 20);
    setValue(empty, "pathIsCircular", true);
    setValue(empty, "waypointDistanceTolerance", kVectorF3(1.0f, 1.0f, 1.0f));
    setValue(empty, "waypoints", ktArray<kVectorF3>());
    kString message;
    EXPECT_EQ(pathType->instantiateGameObject(empty, message), nullptr);
    EXPECT_TRUE(message.isEmpty()) << "no waypoints fails without a text";

    kGameObjectRecord& untolerant = addRecord("Path", "Untolerant", 21);
    setValue(untolerant, "pathIsCircular", true);
    EXPECT_EQ(pathType->instantiateGameObject(untolerant, message), nullptr);
    EXPECT_STREQ(message.c_str(), "Could not get item: waypointDistanceTolerance");

    // A placed box, its extents from its type.
    kiConstraint* constraint =
        internal_query_interface<kiConstraint>("kiConstraint", manager.getGameObject(kToken("Box")));
    ASSERT_NE(constraint, nullptr);
    EXPECT_TRUE(constraint->isPositionWithinConstraints(kVectorF3(5.9f, 1.9f, 2.9f)));
    EXPECT_FALSE(constraint->isPositionWithinConstraints(kVectorF3(6.0f, 0.0f, 0.0f)));
}
} // namespace
