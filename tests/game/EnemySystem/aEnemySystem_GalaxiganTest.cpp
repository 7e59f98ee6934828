// Galaxigan formations: the drones a leader's controller spawns and their
// chain, the deaths of drones and of the leader, the formation's lifetime
// (destroyed leader first, drones first, everything at once: the shared
// controller must go with its last ship and never touch a ship that has
// gone), the hero the ships face, the ships' speed and their height
// following, which stays off.
#include <gtest/gtest.h>

#include "aEnemySystem_BossSupport.h"
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemy.h"

namespace
{
using namespace enemytest;

class GalaxiganTest : public bosstest::BossFixture
{
protected:
    static std::string shipDDF(const char* ships, const char* speed = "200.0")
    {
        std::map<std::string, std::string> items = {
            {"actorFileName", "string actorFileName = \"BOSS.XML\";"},
            {"projectileName", "string projectileName = \"Laser\";"},
            {"chaseSpeedInUnitsPerSecond", std::string("float chaseSpeedInUnitsPerSecond = ") + speed + ";"},
            {"isFlying", "bool isFlying = true;"},
            {"numShips", std::string("int numShips = ") + ships + ";"}};
        for (const char* item : {"inFrontDistance", "inFrontDistancePercentageVariance", "behindDistance",
                                 "behindDistancePercentageVariance", "leftDistance", "leftDistancePercentageVariance",
                                 "rightDistance", "rightDistancePercentageVariance"})
            items[item] = std::string("float ") + item + " = 1.0;";
        return enemyDDF(items, "aGalaxiganEnemy");
    }
    // The leader "Enemy" at the origin and heroA the only player; the
    // formation is made by the first frame.
    void make(const char* ships = "4", const char* speed = "200.0")
    {
        ASSERT_NE(makeEnemy(shipDDF(ships, speed), {{"GlaxiganDrone", shipDDF("1")}, {"Laser", shotDDF()}}),
                  nullptr)
            << initialiseError;
        ASSERT_NE(manager.loadArchetype(aGalaxiganEnemyController::DRONE_ARCHETYPE), nullptr);
        avatarLevel.players = {heroA};
        leader = tessan_cast<aGalaxiganEnemy>(enemy);
        ASSERT_NE(leader, nullptr);
        controller = leader->getGalaxiganController();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->getUsers(), 1);
        tickFrame();
        drones.clear();
        for (std::int32_t id : controller->getDroneIds())
            drones.push_back(tessan_cast<aGalaxiganEnemy>(manager.getGameObject(id)));
    }
    void tickFocus(const kVectorF3& focus)
    {
        ktArray<kVectorF3> at;
        at.add(focus);
        manager.update(1.0f / 60.0f, at, nullptr);
    }
    static void expectNear(const kVectorF3& a, const kVectorF3& b, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }
    std::int32_t dieNow(aGalaxiganEnemy* ship) { return eventCount(*ship, "DIE_NOW"); }

    aGalaxiganEnemy* leader = nullptr;
    aGalaxiganEnemyController* controller = nullptr;
    std::vector<aGalaxiganEnemy*> drones;
};

TEST_F(GalaxiganTest, FourShipsMakeThreeDronesOneTwoAndThreeUnitsAlongY)
{
    make("4");
    EXPECT_TRUE(controller->isFormationActive());
    EXPECT_EQ(controller->getLeaderId(), ENEMY_ID);
    ASSERT_EQ(drones.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(drones[i], nullptr) << i;
        EXPECT_STREQ(drones[i]->getArchetype().getDDFName().str(), "GlaxiganDrone");
        expectNear(drones[i]->getPosition(), kVectorF3(0.0f, i + 1.0f, 0.0f), "drone");
        EXPECT_EQ(drones[i]->getGalaxiganController(), controller);
    }
    EXPECT_EQ(controller->getUsers(), 4);
    // Only once.
    const std::uint32_t count = manager.getObjectCount();
    tickFrame();
    tickFrame();
    EXPECT_EQ(manager.getObjectCount(), count);
    EXPECT_EQ(controller->getDroneIds().getCount(), 3);
}

TEST_F(GalaxiganTest, OneShipOrFewerFliesAlone)
{
    for (const char* ships : {"1", "0"})
    {
        SCOPED_TRACE(ships);
        fresh();
        make(ships);
        const std::uint32_t count = manager.getObjectCount();
        tickFrame();
        EXPECT_TRUE(controller->isFormationActive());
        EXPECT_EQ(controller->getDroneIds().getCount(), 0);
        EXPECT_EQ(manager.getObjectCount(), count);
        EXPECT_EQ(controller->getUsers(), 1);
    }
}

// Ships choose at creation not to follow the ground; the reset of their
// first activation must not take the body's ground snapping back, for the
// leader or the drones it makes, however long they fly.
TEST_F(GalaxiganTest, ShipsKeepTheirHeightFollowingOffThroughActivation)
{
    make("3");
    ASSERT_EQ(drones.size(), 2u);
    for (int frame = 0; frame < 600; ++frame)
    {
        tickFrame();
        for (aGalaxiganEnemy* ship : {leader, drones[0], drones[1]})
        {
            ASSERT_NE(ship, nullptr);
            ASSERT_FALSE(ship->isHeightSynching()) << ship->getName().str() << " frame " << frame;
            ASSERT_FALSE(ship->getBody()->m_groundSnapping) << ship->getName().str() << " frame " << frame;
        }
    }
}

TEST_F(GalaxiganTest, EachDroneFollowsTheNearestLivingShipAheadAndFacesTheHero)
{
    make("4");
    tickFrame();
    expectNear(drones[0]->getTargetPosition(), leader->getPosition(), "first");
    expectNear(drones[1]->getTargetPosition(), drones[0]->getPosition(), "second");
    expectNear(drones[2]->getTargetPosition(), drones[1]->getPosition(), "third");
    // The hero is at (3, 0, 0); the third drone at (0, 3, 0).
    const float h = 1.0f / std::sqrt(2.0f);
    expectNear(drones[2]->getFaceAtDir(), kVectorF3(h, -h, 0.0f), "facing");
    expectNear(leader->getFaceAtDir(), kVectorF3(1.0f, 0.0f, 0.0f), "leader facing");

    // The middle drone leaves: the last follows the first.
    ASSERT_TRUE(drones[1]->processMessage(kToken("se_haveDied"), kMessageVariantArray()));
    EXPECT_EQ(drones[1]->getGalaxiganController(), nullptr);
    EXPECT_EQ(controller->getUsers(), 3);
    EXPECT_EQ(controller->getDroneIds()[1], -1);
    tickFrame();
    expectNear(drones[2]->getTargetPosition(), drones[0]->getPosition(), "third after");
    // A second departure message changes nothing.
    ASSERT_TRUE(drones[1]->processMessage(kToken("se_haveDied"), kMessageVariantArray()));
    EXPECT_EQ(controller->getUsers(), 3);
}

TEST_F(GalaxiganTest, TheLeadersDeathTellsEveryLivingDroneToDieOnce)
{
    make("4");
    tickFrame();
    ASSERT_TRUE(drones[1]->processMessage(kToken("se_haveDied"), kMessageVariantArray()));
    ASSERT_TRUE(leader->processMessage(kToken("se_haveDied"), kMessageVariantArray()));
    EXPECT_EQ(dieNow(drones[0]), 1);
    EXPECT_EQ(dieNow(drones[1]), 0);
    EXPECT_EQ(dieNow(drones[2]), 1);
    EXPECT_EQ(controller->getLeaderId(), -1);
    EXPECT_EQ(controller->getUsers(), 2);
    // The drones keep flying with the controller and are not told again.
    for (int i = 0; i < 5; ++i)
        tickFrame();
    EXPECT_EQ(dieNow(drones[0]), 1);
    EXPECT_EQ(dieNow(drones[2]), 1);
}

TEST_F(GalaxiganTest, FormationsOutliveTheirShipsInAnyOrder)
{
    const auto destroy = [&](kGameObject* ship)
    {
        manager.destroyGameObject(*ship);
        tickFrame();
    };
    const auto gone = [&](const std::vector<aGalaxiganEnemy*>& ships)
    {
        for (aGalaxiganEnemy* ship : ships)
            for (std::int32_t id = 1; id < 64; ++id)
                EXPECT_NE(manager.getGameObject(id), ship);
    };

    // The leader first: its leaving ends the formation, whose drones go at
    // the next tick of one of them; the last of them deletes the controller.
    make("4");
    tickFrame();
    destroy(leader);
    EXPECT_EQ(manager.getGameObject(ENEMY_ID), nullptr);
    EXPECT_FALSE(controller->isFormationActive());
    EXPECT_EQ(controller->getLeaderId(), -1);
    tickFrame();
    gone(drones);
    tickFrame();

    // The drones first, then the leader.
    fresh();
    make("3");
    tickFrame();
    destroy(drones[1]);
    destroy(drones[0]);
    EXPECT_EQ(controller->getUsers(), 1);
    EXPECT_EQ(controller->getDroneIds()[0], -1);
    EXPECT_EQ(controller->getDroneIds()[1], -1);
    // No drone is left to be told, and none is spawned again.
    const std::uint32_t count = manager.getObjectCount();
    tickFrame();
    EXPECT_EQ(manager.getObjectCount(), count);
    destroy(leader);
    gone({leader});

    // Everything at once, with the level.
    fresh();
    make("4");
    tickFrame();
    fresh();
}

TEST_F(GalaxiganTest, ALeaderOutOfReachTakesItsDronesAndComingBackBringsNewOnes)
{
    make("4");
    // The leader (11.5 away) and the first drone fall out of reach; the two
    // last drones still tick and clear the formation.
    tickFocus(kVectorF3(0.0f, 11.5f, 0.0f));
    EXPECT_FALSE(controller->isFormationActive());
    tickFocus(kVectorF3(0.0f, 11.5f, 0.0f));
    tickFocus(kVectorF3(0.0f, 11.5f, 0.0f));
    EXPECT_EQ(controller->getDroneIds().getCount(), 0);
    EXPECT_EQ(controller->getUsers(), 1);
    tickFrame();
    EXPECT_TRUE(controller->isFormationActive());
    EXPECT_EQ(controller->getDroneIds().getCount(), 3);
    EXPECT_EQ(controller->getUsers(), 4);
}

TEST_F(GalaxiganTest, TheHeroIsTheNearestHumanOfTheFirstTwoSlots)
{
    make("1");
    heroA->place(kVectorF3(5.0f, 0.0f, 0.0f));
    heroB->place(kVectorF3(0.0f, -4.0f, 0.0f));
    const struct
    {
        std::vector<kGameObject*> players;
        bool bDead, bHuman, bVisible;
        kVectorF3 hero;
    } cases[] = {
        {{heroA, heroB}, false, true, true, kVectorF3(0.0f, -4.0f, 0.0f)},
        {{heroA, heroB}, true, true, true, kVectorF3(5.0f, 0.0f, 0.0f)},
        {{heroA, heroB}, false, false, true, kVectorF3(5.0f, 0.0f, 0.0f)},
        {{heroA, heroB}, false, true, false, kVectorF3(5.0f, 0.0f, 0.0f)},
        {{heroA, heroA, heroB}, false, true, true, kVectorF3(5.0f, 0.0f, 0.0f)},
        {{heroB, heroA}, false, true, true, kVectorF3(0.0f, -4.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        avatarLevel.players = c.players;
        heroB->dead = c.bDead;
        heroB->human = c.bHuman;
        heroB->visible = c.bVisible;
        tickFrame();
        expectNear(controller->getHeroPosition(), c.hero, "hero");
    }
    // With nobody to face the last hero stays.
    heroA->dead = true;
    heroB->dead = true;
    tickFrame();
    expectNear(controller->getHeroPosition(), kVectorF3(0.0f, -4.0f, 0.0f), "kept");
}

TEST_F(GalaxiganTest, ShipsSlowDownNearTheirTargetAndNeverPass600)
{
    const struct
    {
        float chase, dist, speed;
    } cases[] = {
        {200.0f, 50.0f, 100.0f}, {200.0f, 100.0f, 200.0f}, {200.0f, 300.0f, 200.0f}, {200.0f, 0.0f, 0.0f},
        {1000.0f, 300.0f, 600.0f}, {1000.0f, 50.0f, 500.0f}, {-50.0f, 300.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(aGalaxiganEnemy::speedFor(c.chase, c.dist), c.speed) << c.chase << " " << c.dist;

    make("1", "1000.0");
    leader->setTargetPosition(kVectorF3(0.0f, 300.0f, 0.0f));
    leader->doMovement(0.0f);
    expectNear(leader->getMovement().getDriveTargetVelocity(), kVectorF3(0.0f, 600.0f, 0.0f), "far");
    leader->setTargetPosition(kVectorF3(30.0f, 40.0f, 0.0f));
    leader->doMovement(0.0f);
    expectNear(leader->getMovement().getDriveTargetVelocity(), kVectorF3(300.0f, 400.0f, 0.0f), "near");
    leader->setTargetPosition(leader->getPosition());
    leader->doMovement(0.0f);
    expectNear(leader->getMovement().getDriveTargetVelocity(), kVectorF3(), "there");
}

TEST_F(GalaxiganTest, ShipsFireFromTheirDamageNodeInOrOutOfTheFormation)
{
    make("1");
    showModel(*leader);
    leader->performRangedAttack();
    ASSERT_TRUE(sendEnemy("se_haveDied"));
    leader->performRangedAttack();
    ASSERT_EQ(bosstest::g_shots.size(), 2u);
    for (const bosstest::tShot& shot : bosstest::g_shots)
    {
        EXPECT_EQ(shot.type, "Laser");
        EXPECT_EQ(shot.creator, ENEMY_ID);
        expectNear(shot.at, kVectorF3(0.0f, -2.0f, 1.0f), "muzzle");
    }
}
} // namespace
