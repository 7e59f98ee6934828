// Chasing and flying enemies in the avatar tests' level, with the two hero
// doubles as the level's logical players: the chase speed's fall-off, the
// spots around the player, which players are chased, and flight along the
// controller's direction only while the flight drive is on.
#include <gtest/gtest.h>

#include "aEnemySystem_EnemySupport.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "game/EnemySystem/aEnemySystem_ChasingEnemy.h"
#include "game/EnemySystem/aEnemySystem_ErraticEnemy.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
using namespace enemytest;

// Lets the enemy chase a named spot for one frame and reads where the controller put the target.
// The heroes are placed by hand, so the expected positions can be worked out from the distances in
// make().
class ChasingEnemyTest : public EnemyFixture
{
protected:
    // A chasing enemy at the origin (hover height 0.5) chasing at 8 units a
    // second, with spots 2 in front, 4 behind (spread 0.25), 3 left, 5
    // right; HeroA the only logical player, at (10, 0, -0.5) facing -y.
    void make(const std::map<std::string, std::string>& replace = {})
    {
        std::map<std::string, std::string> declarations = {
            {"chaseSpeedInUnitsPerSecond", "float chaseSpeedInUnitsPerSecond = 8.0;"},
            {"isFlying", "bool isFlying = false;"},
            {"inFrontDistance", "float inFrontDistance = 2.0;"},
            {"inFrontDistancePercentageVariance", "float inFrontDistancePercentageVariance = 0.0;"},
            {"behindDistance", "float behindDistance = 4.0;"},
            {"behindDistancePercentageVariance", "float behindDistancePercentageVariance = 0.25;"},
            {"leftDistance", "float leftDistance = 3.0;"},
            {"leftDistancePercentageVariance", "float leftDistancePercentageVariance = 0.5;"},
            {"rightDistance", "float rightDistance = 5.0;"},
            {"rightDistancePercentageVariance", "float rightDistancePercentageVariance = 0.5;"},
        };
        // Replaces single items by name before the enemy is created.
        for (const auto& [item, declaration] : replace)
            declarations[item] = declaration;
        ASSERT_NE(makeEnemy(enemyDDF(declarations, "aChasingEnemy")), nullptr) << initialiseError;
        chaser = tessan_cast<aChasingEnemy>(enemy);
        ASSERT_NE(chaser, nullptr);
        // The heroes stand at z -0.5 because the enemy hovers 0.5 above its spot: a target at that
        // height leaves the enemy at z 0 with nothing to climb or sink.
        heroA->place(kVectorF3(10.0f, 0.0f, -0.5f));
        heroB->place(kVectorF3(-30.0f, 0.0f, -0.5f));
        // HeroB is placed in the level but left out of the player list, so tests that want him
        // chased have to add him.
        avatarLevel.players = {heroA};
        tickFrame();
    }
    // The spot after one frame chasing name.
    kVectorF3 spot(const char* name)
    {
        EXPECT_TRUE(sendEnemy("se_setTargetLocation", messageArgs(kToken(name))));
        enemy->tick(1.0f / 60.0f);
        return chaser->getChasingController()->getTargetLocation();
    }

    aChasingEnemy* chaser = nullptr;
};

TEST_F(ChasingEnemyTest, TheChaseSlowsLinearlyWithinOneHundredUnits)
{
    // Below 100 units the speed is the full speed times distance / 100, so at 50 units it is 8 *
    // 0.5 = 4. From 100 units on it stays at 8.
    const struct
    {
        float distance;
        float speed;
    } cases[] = {{150.0f, 8.0f}, {100.0f, 8.0f}, {50.0f, 4.0f}, {25.0f, 2.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(aChasingEnemy::chaseSpeedAt(8.0f, c.distance), c.speed) << c.distance;

    // The enemy moves toward the player 50 and then 150 units away.
    make();
    for (const float x : {50.0f, 150.0f})
    {
        heroA->place(kVectorF3(x, 0.0f, -0.5f));
        spot("player");
        // The hero is straight along x at the matching height, so the whole speed shows up in x. A
        // z part would mean that the hover height was not taken into account.
        const kVectorF3 velocity = enemy->getMovement().getDriveTargetVelocity();
        EXPECT_NEAR(velocity.x, x == 50.0f ? 4.0f : 8.0f, 1e-3f) << x;
        EXPECT_NEAR(velocity.y, 0.0f, 1e-4f);
        EXPECT_NEAR(velocity.z, 0.0f, 1e-4f);
    }
    // At the spot itself the target velocity is zero, not a division by 0.
    spot("none");
    // "none" makes the enemy's own place the target, so the distance is 0 and there is no
    // direction to normalise. The comparisons are exact because the result must be zero itself and
    // not merely small.
    const kVectorF3 still = enemy->getMovement().getDriveTargetVelocity();
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);
}

TEST_F(ChasingEnemyTest, SpotsLieAroundThePlayerAtItsHeight)
{
    make();
    // The player faces -y, so its front is at y -2, its left is +x (10 + 3 = 13) and its right is
    // -x (10 - 5 = 5). The left and right spots are expected exactly on their distance even though
    // their variance items are 0.5. "none" gives the point 0.5 below the enemy.
    const struct
    {
        const char* name;
        kVectorF3 expected;
    } cases[] = {
        {"player", {10.0f, 0.0f, -0.5f}},       {"inFrontOfPlayer", {10.0f, -2.0f, -0.5f}},
        {"leftOfPlayer", {13.0f, 0.0f, -0.5f}}, {"rightOfPlayer", {5.0f, 0.0f, -0.5f}},
        {"none", {0.0f, 0.0f, -0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const kVectorF3 at = spot(c.name);
        EXPECT_NEAR(at.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(at.z, c.expected.z, 1e-4f);
    }
    // An unknown name keeps the last spot.
    const kVectorF3 kept = spot("nowhere");
    EXPECT_NEAR(kept.x, 0.0f, 1e-4f);
    // Behind: 4 units behind the player, spread by up to 1 unit, drawn anew
    // each frame.
    for (int frame = 0; frame < 20; ++frame)
    {
        const kVectorF3 at = spot("behindPlayer");
        // Behind a player facing -y is +y, hence y 4 at the middle of the spread. A quarter of the
        // 4 units gives the limit of 1. Twenty draws are checked because one alone could fall
        // inside by luck.
        const kVectorF3 fromSpot = at - kVectorF3(10.0f, 4.0f, -0.5f);
        EXPECT_LE(fromSpot.length(), 1.0f + 1e-4f);
    }
}

TEST_F(ChasingEnemyTest, OnlyHumanPlayersOfTheFirstTwoSlotsAreChased)
{
    make();
    // HeroA is closest but computer-controlled; HeroB in slot 1 is chased.
    heroA->human = false;
    // HeroA, 10 units away, would win on distance; a target at x -20 shows that he was passed over
    // for not being human.
    heroB->place(kVectorF3(-20.0f, 0.0f, 0.0f));
    avatarLevel.players = {heroA, heroB};
    EXPECT_NEAR(spot("player").x, -20.0f, 1e-4f);
    // A human in slot 2 is not chased even when closest.
    heroA->human = true;
    heroA->place(kVectorF3(1.0f, 0.0f, 0.0f));
    // A player's slot is its index in this list. HeroB is entered twice to fill slots 0 and 1,
    // which pushes HeroA, now human and 1 unit away, into slot 2.
    avatarLevel.players = {heroB, heroB, heroA};
    EXPECT_NEAR(spot("player").x, -20.0f, 1e-4f);
    // Dead or hidden players are not chased: the last position is kept.
    avatarLevel.players = {heroA, heroB};
    heroA->dead = true;
    heroB->visible = false;
    EXPECT_NEAR(spot("player").x, -20.0f, 1e-4f);
    heroB->visible = true;
    // HeroB is moved so that a fresh position can be told from the kept one. HeroA is nearer but
    // still dead, so the target goes to x -25.
    heroB->place(kVectorF3(-25.0f, 0.0f, 0.0f));
    EXPECT_NEAR(spot("player").x, -25.0f, 1e-4f);
}

TEST_F(ChasingEnemyTest, AMissingSpotItemFailsTheEnemy)
{
    // Declares the definition by hand, since make() would supply the spot items and assert that
    // creation succeeds.
    setDDFs({{"Enemy", enemyDDF({{"chaseSpeedInUnitsPerSecond", "float chaseSpeedInUnitsPerSecond = 8.0;"},
                                 {"isFlying", "bool isFlying = false;"}},
                                "aChasingEnemy")},
             {"Spark", objtest::ddfText("kTestThing")}});
    start();
    kGameObjectArchetype* type = manager.loadArchetype(kToken("Enemy"));
    ASSERT_NE(type, nullptr) << manager.getLoadArchetypeError().c_str();
    kString err;
    // The type loads without the spot items and the failure comes when an object is made from it:
    // they are read for each enemy. The error names the first one that is missing.
    EXPECT_EQ(type->instantiateGameObject(addRecord("Enemy", "Enemy", ENEMY_ID), err), nullptr);
    EXPECT_STREQ(err.c_str(), "Could not get item: inFrontDistance");
}

class FlyingEnemyTest : public EnemyFixture
{
protected:
    // std::to_string writes a plain decimal such as "6.000000", which stands in the definition as
    // a float value.
    void make(float speed)
    {
        const std::string item = "float flySpeedInUnitsPerSecond = " + std::to_string(speed) + ";";
        ASSERT_NE(makeEnemy(enemyDDF({{"flySpeedInUnitsPerSecond", item}}, "aFlyingEnemy")), nullptr)
            << initialiseError;
        tickFrame();
    }
};

TEST_F(FlyingEnemyTest, ItFliesAlongTheControllerDirectionOnlyWithTheDriveOn)
{
    make(6.0f);
    enemy->getControlManager().setStoredControllerDirection(kVectorF3(0.0f, 1.0f, 0.0f));
    const kVectorF3 start = enemy->getPosition();
    // With the drive off the target velocity is already 6 along y, but the body must not follow
    // it. The two checks after the loop separate the wish from the motion.
    for (int i = 0; i < 30; ++i)
        tickFrame();
    const kVectorF3 target = enemy->getMovement().getDriveTargetVelocity();
    EXPECT_NEAR(target.y, 6.0f, 1e-4f);
    EXPECT_NEAR((enemy->getPosition() - start).length(), 0.0f, 1e-4f);

    ASSERT_TRUE(sendEnemy("se_useFlightDrive", messageArgs(true)));
    for (int i = 0; i < 30; ++i)
        tickFrame();
    // Half a second at the full 6 units a second would be 3 units. The limit of 0.5 asks for clear
    // movement without fixing how quickly the speed builds up.
    EXPECT_GT(enemy->getPosition().y - start.y, 0.5f);
}

// A floor 1.5 below the enemy lies within the ground snap of its hover
// height (0.5): an enemy that followed the ground would drop to 0.5 above
// it. The height choice made at creation must survive the reset of the
// first activation.
TEST_F(FlyingEnemyTest, ItKeepsItsHeightOverTheGround)
{
    // The ground is set up before make(), so the enemy finds the floor from its first activation
    // on.
    avatarLevel.dynamics.initialise(*world);
    avatarLevel.dynamics.setFloorMask(kObjectMask::getMaskFromToken(kToken("Floor")));
    kCollisionElement* slab = bodyCollision->loadCollisionBox(
        kVectorF3(20.0f, 20.0f, 1.0f), kObjectMask::getMaskFromToken(kToken("Floor")), 0);
    ASSERT_NE(slab, nullptr);
    // The centre at z -2.5 plus the box's extent of 1.0 puts the top at -1.5. An enemy following
    // the ground would settle at -1.0, well outside the tolerance around 0.
    auto* floor = static_cast<kCollisionInstance*>(slab->createInstance(
        kTransform(kVectorF3(0.0f, 0.0f, -2.5f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
    // The activation is submitted as a transaction, so the scene is flushed before the enemy is
    // made.
    floor->submitActivationTransaction();
    for (int i = 0; i < 4; ++i)
        world->flushSceneDatabase();
    // Speed 0 with the drive on rules out movement of its own: a change in height could come only
    // from following the ground.
    make(0.0f);
    ASSERT_TRUE(sendEnemy("se_useFlightDrive", messageArgs(true)));
    for (int i = 0; i < 600; ++i)
    {
        tickFrame();
        // Checked in each of the 600 frames, so that a dip that recovers before the end is noticed
        // as well.
        ASSERT_NEAR(enemy->getPosition().z, 0.0f, 1e-4f) << "frame " << i;
    }
    EXPECT_FALSE(enemy->isHeightSynching());
    EXPECT_FALSE(enemy->getBody()->m_groundSnapping);
}

TEST_F(FlyingEnemyTest, AtSpeedZeroItHovers)
{
    make(0.0f);
    // Direction and drive are both set, which leaves the speed of 0 as the reason the enemy stays
    // in place.
    enemy->getControlManager().setStoredControllerDirection(kVectorF3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(sendEnemy("se_useFlightDrive", messageArgs(true)));
    const kVectorF3 start = enemy->getPosition();
    for (int i = 0; i < 30; ++i)
        tickFrame();
    EXPECT_NEAR((enemy->getPosition() - start).length(), 0.0f, 1e-4f);
}

class ErraticEnemyTest : public EnemyFixture
{
protected:
    // damagedBy goes between the braces as it is, so the caller writes the quotes: "\"Blunt\""
    // gives {"Blunt"}, and an empty text gives an empty list.
    void make(const char* damagedBy)
    {
        ASSERT_NE(
            makeEnemy(enemyDDF({{"stunnedBy", "string[] stunnedBy = {\"Shock\"};"},
                                {"damagedBy", std::string("string[] damagedBy = {") + damagedBy + "};"}},
                               "aErraticEnemy")),
            nullptr)
            << initialiseError;
        tickFrame();
    }
};

TEST_F(ErraticEnemyTest, StunningAndUndamagingTypesRaiseTheirEvents)
{
    make("\"Blunt\"");
    // The two events are independent. Shock in the mask stuns, and a mask without a damaging type
    // is a potential kill: Shock alone does both, while Shock with Blunt only stuns because Blunt
    // damages.
    const struct
    {
        std::int32_t mask;
        int stunned;
        int potentialKill;
    } cases[] = {
        {mask("Shock") | mask("Blunt"), 1, 0},
        {mask("Fire"), 0, 1},
        {mask("Shock"), 1, 1},
        {mask("Blunt"), 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        // One enemy takes the hits of all cases and its counts keep growing, so the counts before
        // the hit are subtracted.
        const std::int32_t stunned = eventCount(*enemy, "STUNNED");
        const std::int32_t potentialKill = eventCount(*enemy, "HIT_POTENTIAL_KILL");
        const std::int32_t attacked = eventCount(*enemy, "ATTACKED");
        enemy->bc_defaultHit(HERO_A_ID, c.mask, kVectorF3(1, 0, 0), 1.0f, -1, false);
        EXPECT_EQ(eventCount(*enemy, "STUNNED") - stunned, c.stunned);
        EXPECT_EQ(eventCount(*enemy, "HIT_POTENTIAL_KILL") - potentialKill, c.potentialKill);
        EXPECT_EQ(eventCount(*enemy, "ATTACKED") - attacked, 1);
    }
    auto* erratic = tessan_cast<aErraticEnemy>(enemy);
    ASSERT_NE(erratic, nullptr);
    // The immunity is state set by a message, and a reset has to clear it or it would carry over
    // into the enemy's next life.
    ASSERT_TRUE(sendEnemy("se_setImmuneToNormalAttacks", messageArgs(true)));
    EXPECT_TRUE(erratic->isImmuneToNormalAttacks());
    enemy->processResetMessage(false);
    EXPECT_FALSE(erratic->isImmuneToNormalAttacks());
}

TEST_F(ErraticEnemyTest, WithNoDamagingTypesEveryHitIsAPotentialKill)
{
    make("");
    for (const char* type : {"Blunt", "Shock", "Fire"})
        hitBy(HERO_A_ID, 1.0f, type);
    // With an empty list no type damages, so three hits give three potential kills. Shock is still
    // the one type that stuns.
    EXPECT_EQ(eventCount(*enemy, "HIT_POTENTIAL_KILL"), 3);
    EXPECT_EQ(eventCount(*enemy, "STUNNED"), 1);
}
} // namespace
