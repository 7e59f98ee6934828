// The scooter in a level: its drive (throttle smoothing without overshoot,
// the square law, boost fuel), the halfway turn in the air, wall bumps by
// side, front and behind, shot types advancing with Veltrium, repeat fire,
// the race countdown, pickups, the fall safety net and its resets, and the
// errors of a type or object missing an item.
#include <gtest/gtest.h>

#include <cmath>

#include "aVehicleSystem_VehicleSupport.h"
#include "tests/support/aTestSupport_AvatarControl.h"

namespace
{
using Lines = std::vector<std::string>;
using vehicletest::g_calls;
// Exact in binary, so the step counts below give exact times: 16 steps are 0.25 s, 64 are one
// second.
constexpr float SCOOTER_DT = 1.0f / 64.0f;

class Scooter : public vehicletest::VehicleFixture
{
protected:
    void SetUp() override
    {
        VehicleFixture::SetUp();
        makeVehicles();
    }
    // The speed factor at full, in one step.
    void fullSpeed()
    {
        // 1000 / 64 is more than the whole range from 0 to 1, so a single step reaches the target.
        // That step counts towards the airtime when the scooter is falling. A failed ASSERT leaves
        // this helper, but not the test that called it.
        scooter->message_throttle(1.0f, 1000.0f);
        scooter->doMovement(SCOOTER_DT);
        ASSERT_FLOAT_EQ(scooter->getSpeedFactor(), 1.0f);
    }
    std::int32_t eventsOf(const char* name) { return eventCount(*scooter, name); }
    Lines callsStarting(const std::string& prefix)
    {
        Lines out;
        for (const std::string& c : g_calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
};

TEST_F(Scooter, ReadsItsTypeAndStartsIdle)
{
    const aScooterArchetype& type = scooter->getArchetype();
    EXPECT_EQ(type.getVelocity(), 40.0f);
    EXPECT_EQ(type.getSlipChangeDirectionRange(), 0.75f) << "maximum minus minimum";
    ASSERT_EQ(scooter->getShotTypes().getCount(), 3);
    const aScooter::sFireTypes& first = scooter->getShotTypes()[0];
    EXPECT_EQ(first.name, kToken("Bolt"));
    EXPECT_EQ(first.cost, 3);
    EXPECT_EQ(first.cooldown, 0.25f);
    ASSERT_EQ(first.nudgeShots.getCount(), 1);
    EXPECT_EQ(first.nudgeShots[0], kToken("Bolt2"));
    // Counted from 1: type 1 is getShotTypes()[0].
    EXPECT_EQ(scooter->getCurrentShotType(), 1);
    EXPECT_EQ(scooter->getBody()->m_gravity, 196.0f);
    EXPECT_EQ(scooter->getBody()->m_snapTolerance, 2.0f) << "normal magnetism";
    EXPECT_TRUE(scooter->getBody()->m_gravityEnabled);
    EXPECT_FALSE(scooter->hasRoadGravity());
    EXPECT_EQ(scooter->getTargetVelocity(), 40.0f);
    EXPECT_EQ(scooter->getScooterAudio()->getEngineState(), aScooterAudioComponent::ENGINE_IDLE);
    EXPECT_EQ(variable<kToken>(*scooter, "leftSpawnEffect"), kToken("LeftFx"));
    EXPECT_FALSE(variable<bool>(*scooter, "outOfTime"));
    EXPECT_EQ(scooter->getBouncePoint().z, scooter->getPosition().z);

    // Magnetism on widens the snap from 2 to 5 and turns gravity off. Tests below send this to
    // have a scooter that is not falling.
    sendScooter("gl_setJumpMagnetismOn", objtest::args(true));
    EXPECT_EQ(scooter->getBody()->m_snapTolerance, 5.0f);
    EXPECT_FALSE(scooter->getBody()->m_gravityEnabled);
}

TEST_F(Scooter, HalfThrottleAtRateTwoReachesHalfInAQuarterSecondAndDrivesAQuarter)
{
    sendScooter("gl_setJumpMagnetismOn", objtest::args(true)); // on the ground, not falling
    ASSERT_TRUE(sendScooter("message_throttle", objtest::args(0.5f, 2.0f)));
    EXPECT_EQ(take(), Lines{"loop Drive 0.250000 0"}) << "the accelerator crossed 0";
    // Each step adds 2 / 64 = 0.03125, so 15 steps give 0.46875 and the sixteenth lands on 0.5, a
    // quarter second in. One more shows that it stays there.
    for (int i = 0; i < 15; ++i)
    {
        scooter->doMovement(SCOOTER_DT);
        EXPECT_NEAR(scooter->getSpeedFactor(), (i + 1) * 2.0f * SCOOTER_DT, 1e-6f);
    }
    scooter->doMovement(SCOOTER_DT);
    EXPECT_FLOAT_EQ(scooter->getSpeedFactor(), 0.5f);
    scooter->doMovement(SCOOTER_DT);
    EXPECT_FLOAT_EQ(scooter->getSpeedFactor(), 0.5f) << "no overshoot";
    const kVectorF3 drive = scooter->getMovement().getDriveVelocity();
    EXPECT_NEAR(drive.x, 0.0f, 1e-5f);
    EXPECT_NEAR(drive.y, -10.0f, 1e-4f) << "0.5 squared times 40 along -Y";
}

TEST_F(Scooter, InTheAirTheDriveTurnsHalfwayBack)
{
    ASSERT_TRUE(scooter->getBody()->isFalling());
    fullSpeed();
    // The old drive counts by its direction, not by its length of 3. Half of +X and half of the
    // heading -Y, at speed 40, give (20, -20), about 28.3 long: the mix is not brought back to
    // full speed.
    scooter->getMovement().setVelocityDrive(kVectorF3(3.0f, 0.0f, 0.0f));
    scooter->doMovement(SCOOTER_DT);
    const kVectorF3 drive = scooter->getMovement().getDriveVelocity();
    EXPECT_NEAR(drive.x, 20.0f, 1e-4f);
    EXPECT_NEAR(drive.y, -20.0f, 1e-4f);
    // One step from fullSpeed() and one from here.
    EXPECT_FLOAT_EQ(scooter->getAirtime(), 2.0f * SCOOTER_DT);

    // Road gravity lets go after a second in the air.
    sendScooter("gl_setGravtiyFromRoad", objtest::args(true));
    // With the 2 steps already flown these make 63 / 64 s, just short of a second; the step after
    // the loop completes it.
    for (int i = 0; i < 61; ++i)
        scooter->doMovement(SCOOTER_DT);
    EXPECT_TRUE(scooter->hasRoadGravity());
    scooter->doMovement(SCOOTER_DT);
    EXPECT_FALSE(scooter->hasRoadGravity());
    EXPECT_EQ(scooter->getBody()->m_gravityDirection.z, -1.0f);
}

TEST_F(Scooter, BoostWithoutFuelShieldsButNeitherSoundsNorSpeeds)
{
    sendScooter("gl_setJumpMagnetismOn", objtest::args(true));
    fullSpeed();
    // Drops the driving loop that fullSpeed() started, so a loop found below would have to come
    // from the boost.
    take();
    ASSERT_TRUE(sendScooter("USE_BOOST", objtest::args(true)));
    EXPECT_TRUE(scooter->isBoostInUse());
    EXPECT_EQ(eventsOf("BOOST"), 0);
    EXPECT_EQ(callsStarting("loop"), Lines{});
    scooter->doMovement(SCOOTER_DT);
    EXPECT_NEAR(scooter->getMovement().getDriveVelocity().y, -40.0f, 1e-4f);
    // Fuel picked up later speeds it at once, without the event.
    scooter->collectPickup(kToken("BOOST"), 0.5f, kToken("b"));
    EXPECT_EQ(take(), Lines{"cue PBoost"});
    scooter->doMovement(SCOOTER_DT);
    // The boost doubles 40 to 80. The BOOST event goes with a button message that arrives while
    // there is fuel, so its count stays at 0 here.
    EXPECT_NEAR(scooter->getMovement().getDriveVelocity().y, -80.0f, 1e-4f);
    EXPECT_EQ(eventsOf("BOOST"), 0);
    EXPECT_FLOAT_EQ(scooter->getBoostFuel(), 0.5f - SCOOTER_DT);
    // The fuel runs out: the boost sound stops (back to driving).
    for (int i = 0; i < 31; ++i)
        scooter->doMovement(SCOOTER_DT);
    // The step above and these 31 use 32 / 64 = 0.5 s, the whole pickup, and exact steps let the
    // test ask for exactly 0.
    EXPECT_EQ(scooter->getBoostFuel(), 0.0f);
    EXPECT_EQ(take(), Lines{}) << "still driving: the loop goes on";
    EXPECT_EQ(scooter->getScooterAudio()->getEngineState(), aScooterAudioComponent::ENGINE_DRIVING);
}

TEST_F(Scooter, WallBumpsBySideFrontAndBehind)
{
    const float r = std::sqrt(0.5f);
    // The normal points away from the wall, so one along -X, the right-hand side, means a wall on
    // the left, and the heading turns 0.1 radians away from it. Side hits leave 0.9 of the speed,
    // frontal ones 0.5 with both effects. Normals on the 45-degree line count as front, and so
    // does one of length 2. Those pointing forwards, from a wall behind, change nothing.
    struct
    {
        kVectorF3 normal;
        const char* event;
        float speedFactor;
        float headingChange;
        int left, right;
    } cases[] = {
        // The identity rotation: heading -Y, right-hand side -X.
        {{-1.0f, 0.0f, 0.0f}, "WallHitFromLeft", 0.9f, -0.1f, 1, 0},
        {{1.0f, 0.0f, 0.0f}, "WallHitFromRight", 0.9f, 0.1f, 0, 1},
        {{0.0f, 2.0f, 0.0f}, "WallHitFromFront", 0.5f, 0.0f, 1, 1},
        {{r, r, 0.0f}, "WallHitFromFront", 0.5f, 0.0f, 1, 1},
        {{-r, r, 0.0f}, "WallHitFromFront", 0.5f, 0.0f, 1, 1},
        {{r, -r, 0.0f}, nullptr, 1.0f, 0.0f, 0, 0},
        {{0.0f, -1.0f, 0.0f}, nullptr, 1.0f, 0.0f, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(avtest::vector(c.normal));
        fullSpeed();
        // Exactly the identity: the 45-degree normals fall on the line.
        scooter->setTransform(kTransform());
        const std::int32_t leftBefore = countOf("LeftFx"), rightBefore = countOf("RightFx");
        const float heading = scooter->getScooterController()->getHeading();
        const std::int32_t eventsBefore =
            eventsOf("WallHitFromLeft") + eventsOf("WallHitFromRight") + eventsOf("WallHitFromFront");
        take();
        ASSERT_TRUE(sendScooter("sweep_Bump", objtest::args(c.normal, 0.5f, kVectorF3(1.0f, 2.0f, 3.0f))));
        EXPECT_FLOAT_EQ(scooter->getSpeedFactor(), c.speedFactor);
        EXPECT_NEAR(scooter->getScooterController()->getHeading(), heading + c.headingChange, 1e-6f);
        EXPECT_EQ(countOf("LeftFx") - leftBefore, c.left);
        EXPECT_EQ(countOf("RightFx") - rightBefore, c.right);
        const std::int32_t eventsAfter =
            eventsOf("WallHitFromLeft") + eventsOf("WallHitFromRight") + eventsOf("WallHitFromFront");
        EXPECT_EQ(eventsAfter - eventsBefore, c.event ? 1 : 0);
        EXPECT_EQ(callsStarting("loop"), Lines{}) << "no scraping with the countdown at 0";
    }
}

TEST_F(Scooter, BoostingWithFuelKeepsItsSpeedAndScrapingNeedsTheCountdown)
{
    scooter->collectPickup(kToken("BOOST"), 5.0f, kToken("b"));
    sendScooter("USE_BOOST", objtest::args(true));
    EXPECT_EQ(eventsOf("BOOST"), 1);
    fullSpeed();
    sendScooter("sweep_Bump", objtest::args(kVectorF3(0.0f, 1.0f, 0.0f), 0.5f, kVectorF3()));
    // The same frontal hit without boost would leave 0.5, as in the table of the test above.
    EXPECT_FLOAT_EQ(scooter->getSpeedFactor(), 1.0f);

    sendScooter("setCountDown", objtest::args(std::int32_t(30)));
    take();
    // The countdown now runs, which turns scraping on; se_bouncing takes away the other effects of
    // a bump.
    sendScooter("se_bouncing", objtest::args(true));
    sendScooter("sweep_Bump", objtest::args(kVectorF3(0.0f, 1.0f, 0.0f), 0.5f, kVectorF3()));
    EXPECT_FLOAT_EQ(scooter->getSpeedFactor(), 1.0f);
    EXPECT_EQ(callsStarting("loop"), Lines{"loop Scrape 0.150000 1"}) << "bouncing: only the scrape";
}

TEST_F(Scooter, ShotTypesAdvanceWithVeltrium)
{
    // The state after one more pickup per row, so the rows depend on their order. The costs are 3,
    // 0 and 5. The fourth pickup leaves type 2 and is at the same time the first of the 5 for type
    // 3, hence 1 / 5 = 0.2.
    struct
    {
        std::int32_t type, count, needed;
        float fraction;
    } after[] = {
        {1, 1, 3, 1.0f / 3.0f},
        {1, 2, 3, 2.0f / 3.0f},
        {2, 0, 0, 1.0f}, // the third advances; count back to
                         // 0; cost 0: full
        {3, 1, 5, 0.2f}, // cost 0 advances at once
        {3, 2, 5, 0.4f},
        {3, 3, 5, 0.6f},
        {3, 4, 5, 0.8f},
        {3, 5, 5, 1.0f},
        {3, 6, 5, 1.2f}, // the last type keeps counting
    };
    for (const auto& a : after)
    {
        take();
        // The amount of 7 plays no part: the count goes up by one a pickup.
        scooter->collectPickup(kToken("Veltrium"), 7.0f, kToken("v"));
        EXPECT_EQ(take(), (Lines{"gameplay event_pickupCollectedVeltrium 1 -1", "cue CueV"}));
        std::int32_t shotType = 0, points = 0, needed = 0;
        float fraction = 0.0f;
        scooter->getPowerUpData(shotType, points, needed, fraction);
        EXPECT_EQ(shotType, a.type);
        EXPECT_EQ(points, a.count);
        EXPECT_EQ(needed, a.needed);
        EXPECT_FLOAT_EQ(fraction, a.fraction);
    }
    // Bouncing back costs the weapon progress: first type again, count 0.
    scooter->gl_bounceBack();
    EXPECT_EQ(scooter->getCurrentShotType(), 1);
    EXPECT_EQ(scooter->getVeltriumCount(), 0);
}

TEST_F(Scooter, RepeatFireShootsAtOnceThenEveryCooldown)
{
    ASSERT_TRUE(sendScooter("setIsFiring", objtest::args(true)));
    std::vector<int> shots;
    // The gap between shots is six ticks, 6 * 0.0625 = 0.375 s, longer than the cooldown of 0.25
    // s; 14 ticks take in three shots.
    for (int i = 1; i <= 14; ++i)
    {
        // Empties the log before the tick, so a shot found afterwards is from this tick and its
        // number can be noted.
        take();
        scooter->tick(0.0625f);
        for (const std::string& c : g_calls)
            if (c == "cue Shot")
                shots.push_back(i);
    }
    // 0.25 s of cooldown, then one more frame for the timer to pass below 0.
    EXPECT_EQ(shots, (std::vector<int>{1, 7, 13}));
    sendScooter("setIsFiring", objtest::args(false));
    take();
    // Ten ticks without emptying the log, more than the gap of six between shots, so firing that
    // went on would show.
    for (int i = 0; i < 10; ++i)
        scooter->tick(0.0625f);
    EXPECT_EQ(callsStarting("cue Shot"), Lines{});
}

TEST_F(Scooter, TheCountdownShowsOnTheClockAndZeroStopsTheRace)
{
    ASSERT_TRUE(sendScooter("setCountDown", objtest::args(std::int32_t(30))));
    EXPECT_EQ(callsStarting("level"),
              (Lines{"level message_clockActivate 0", "level message_clockTextSet 0 :30"}));
    // Accelerating, firing and moving before the clock runs out, so that the effects of 0 have
    // something to act on.
    scooter->message_throttle(1.0f, 0.8f);
    sendScooter("setIsFiring", objtest::args(true));
    scooter->getMovement().setVelocityDrive(kVectorF3(0.0f, -5.0f, 0.0f));
    take();
    sendScooter("setCountDown", objtest::args(std::int32_t(0)));
    EXPECT_TRUE(variable<bool>(*scooter, "outOfTime"));
    EXPECT_FALSE(scooter->isFiring());
    EXPECT_EQ(scooter->getMovement().getDriveTargetVelocity().squaredLength(), 0.0f);
    EXPECT_EQ(scooter->getMovement().getDriveVelocity().y, -5.0f) << "the drive runs down";
    EXPECT_EQ(take(), (Lines{"loop Idle 0.250000 0", "cue Land", "level message_clockActivate 0",
                             "level message_clockTextSet 0 :0"}));
}

// The projectile objects of a type, oldest first.
std::vector<kGameObject*> objectsOf(kGameObjectManager& manager, const char* ddf)
{
    // Goes through the ids in rising order and stops at 511; an object with a higher id would be
    // missed.
    std::vector<kGameObject*> out;
    for (std::int32_t id = 1; id < 512; ++id)
        if (kGameObject* o = manager.getGameObject(id))
            if (o->getArchetype() && o->getArchetype()->getDDFName() == kToken(ddf))
                out.push_back(o);
    return out;
}

TEST_F(Scooter, ShotsLeaveTheDamageNodeWithTheirNudgedExtraShots)
{
    ASSERT_TRUE(activate(*scooter->getVisuals().getActor()));
    // At the identity the root sits at the origin, so the positions expected below are the node's
    // own offset, (0, -2, 1).
    scooter->setTransform(kTransform());
    scooter->performRangedAttack();
    const std::vector<kGameObject*> bolts = objectsOf(manager, "Bolt"), extras = objectsOf(manager, "Bolt2");
    ASSERT_EQ(bolts.size(), 1u);
    ASSERT_EQ(extras.size(), 1u);
    // The node is 2 ahead (-Y) of the root and 1 up.
    for (kGameObject* shot : {bolts[0], extras[0]})
    {
        EXPECT_NEAR(shot->getPosition().x, 0.0f, 1e-4f);
        EXPECT_NEAR(shot->getPosition().y, -2.0f, 1e-4f);
        EXPECT_NEAR(shot->getPosition().z, 1.0f, 1e-4f);
    }
    // Turning the forward axis -Y by the shot's rotation gives the way it faces.
    const kVectorF3 straight = bolts[0]->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(straight.y, -1.0f, 1e-4f);
    // The extra shot's direction is the heading plus its nudge (1, 0, 0).
    const kVectorF3 nudged = extras[0]->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    // (0, -1, 0) + (1, 0, 0) = (1, -1, 0), scaled to length 1: 0.7071 along X and -0.7071 along Y.
    EXPECT_NEAR(nudged.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(nudged.y, -std::sqrt(0.5f), 1e-4f);

    // The second shot type has no extra shots and fires its own projectile.
    for (int i = 0; i < 3; ++i)
        scooter->collectPickup(kToken("Veltrium"), 1.0f, kToken("v"));
    ASSERT_EQ(scooter->getCurrentShotType(), 2);
    scooter->performRangedAttack();
    // Type 2 fires Bolt2 itself, so the earlier extra shot and this one make two, and Bolt stays
    // at one.
    EXPECT_EQ(objectsOf(manager, "Bolt").size(), 1u);
    EXPECT_EQ(objectsOf(manager, "Bolt2").size(), 2u);
}

TEST_F(Scooter, RoadGravityPullsIntoTheGround)
{
    sendScooter("gl_setJumpMagnetismOn", objtest::args(true)); // not falling
    // A slope with a unit normal, 0.6 along Y and 0.8 along Z. Gravity from the road is its
    // opposite, taken over in onFinalizeTransform.
    scooter->getBody()->setBodyGroundData(kVectorF3(0.0f, 0.6f, 0.8f), true, 0.5f, nullptr);
    scooter->onFinalizeTransform(scooter->getTransform());
    EXPECT_EQ(scooter->getBody()->m_gravityDirection.y, 0.0f) << "road gravity is off";
    sendScooter("gl_setGravtiyFromRoad", objtest::args(true));
    scooter->onFinalizeTransform(scooter->getTransform());
    EXPECT_FLOAT_EQ(scooter->getBody()->m_gravityDirection.y, -0.6f);
    EXPECT_FLOAT_EQ(scooter->getBody()->m_gravityDirection.z, -0.8f);
    // Switching it off restores straight down at once, with no onFinalizeTransform in between.
    sendScooter("gl_setGravtiyFromRoad", objtest::args(false));
    EXPECT_EQ(scooter->getBody()->m_gravityDirection.y, 0.0f);
    EXPECT_EQ(scooter->getBody()->m_gravityDirection.z, -1.0f);
}

class tTimeListener
{
public:
    void heard(std::int32_t value) { values.push_back(value); }
    std::vector<std::int32_t> values;
};

TEST_F(Scooter, PickupsOfTimeCoinsAndHealth)
{
    tTimeListener listener;
    ASSERT_TRUE(scooter->registerMessage(
        kToken("timePickUp"), ktMessageFunc(&listener, &tTimeListener::heard, scooter->getHeap())));
    // The amount reaches the listener as a whole number, cut off and not rounded: 2.9 gives 2.
    scooter->collectPickup(kToken("TIMEGAIN"), 2.9f, kToken("t"));
    EXPECT_EQ(listener.values, std::vector<std::int32_t>{2});
    EXPECT_EQ(take(), Lines{"cue PTime"});

    // The three coin names lead to the same calls, and the amount of 25 shows in none of them.
    for (const char* coin : {"SilverCoin", "GoldCoin", "MoneyBag"})
    {
        EXPECT_TRUE(scooter->shouldCollectPickup(kToken(coin)));
        scooter->collectPickup(kToken(coin), 25.0f, kToken("c"));
        EXPECT_EQ(take(), (Lines{"gameplay event_pickupCollectedCoin 1 -1", "cue CueC",
                                 "level message_bankTransaction 0 1"}))
            << coin;
    }
    heroLevel.hasInventory = false;
    EXPECT_FALSE(scooter->shouldCollectPickup(kToken("GoldCoin")));

    EXPECT_FALSE(scooter->shouldCollectPickup(kToken("Health"))) << "at full health";
    // Health is refused at full life; the damage makes room for it.
    scooter->getLife().receiveDamage(50.0f, aDamageMask::fromName(kToken("Blunt")), 7);
    EXPECT_TRUE(scooter->shouldCollectPickup(kToken("Health")));
}

TEST_F(Scooter, TheSafetyNetCatchesAFallAndOnlyASoftResetRearmsIt)
{
    EXPECT_TRUE(scooter->isSafetyNetArmed()) << "activation resets softly";
    ASSERT_TRUE(sendScooter("message_setSafetyNet", objtest::args(false)));
    scooter->processResetMessage(false);
    EXPECT_FALSE(scooter->isSafetyNetArmed()) << "a full reset leaves it off";
    scooter->processResetMessage(true);
    EXPECT_TRUE(scooter->isSafetyNetArmed()) << "a soft one arms it";

    sendScooter("newBouncePoint", objtest::args(kVectorF3(4.0f, 5.0f, 6.0f)));
    scooter->collectPickup(kToken("Veltrium"), 1.0f, kToken("v"));
    // With more than 250 fallen, the tick puts the scooter back at the bounce point. The fall
    // speed of 30 is set beforehand to show that the return clears it.
    scooter->getBody()->m_fallSpeed = 30.0f;
    scooter->setPosition(kVectorF3(0.0f, 0.0f, -260.0f));
    ASSERT_GT(scooter->getHeightFallen(), 250.0f);
    scooter->tick(SCOOTER_DT);
    EXPECT_NEAR(scooter->getPosition().x, 4.0f, 1e-4f);
    EXPECT_NEAR(scooter->getPosition().y, 5.0f, 1e-4f);
    EXPECT_EQ(scooter->getVeltriumCount(), 0);
    // The speed is cleared to 0 and then gains one step of gravity within the same tick: 196 / 64
    // = 3.0625. The bounceBack message further down runs no step and leaves exactly 0.
    EXPECT_FLOAT_EQ(scooter->getBody()->getFallSpeed(), 196.0f * SCOOTER_DT)
        << "the fall starts again from rest";
    scooter->getBody()->m_fallSpeed = 30.0f;
    ASSERT_TRUE(sendScooter("bounceBack"));
    EXPECT_EQ(scooter->getBody()->getFallSpeed(), 0.0f);
    EXPECT_TRUE(scooter->getBody()->m_gravityEnabled);
}

TEST_F(Scooter, RamsOnlyWhileMoving)
{
    fullSpeed();
    take();
    scooter->tick(SCOOTER_DT);
    EXPECT_EQ(callsStarting("attack"), Lines{"attack BaseMeleeAttack"});
    // The rate of 1000 brings the factor to 0 in one step, so the next tick sees a scooter at
    // rest.
    scooter->message_throttle(0.0f, 1000.0f);
    scooter->doMovement(SCOOTER_DT);
    take();
    scooter->tick(SCOOTER_DT);
    EXPECT_EQ(callsStarting("attack"), Lines{}) << "at rest it stops attacking";
}

TEST_F(Scooter, FriendlyFireDecidesWhomTheAimSkips)
{
    heroLevel.players.push_back(scooter);
    scooter->setVulnerableToFriendlyFire(false);
    // Both entries hold the same id: the list is not cleared of duplicates. With friendly fire on,
    // the players are no longer added and its own id remains.
    EXPECT_EQ(scooter->getAutoAim().getExcludedIds().getCount(), 2) << "itself, and itself as a player";
    scooter->setVulnerableToFriendlyFire(true);
    ASSERT_EQ(scooter->getAutoAim().getExcludedIds().getCount(), 1);
    EXPECT_EQ(scooter->getAutoAim().getExcludedIds()[0], scooter->getID());
}

// Does not call makeVehicles: its test builds a Scooter type from a text of its own and expects
// the creation to fail.
class ScooterErrors : public vehicletest::VehicleFixture
{
};

TEST_F(ScooterErrors, MissingOrMistypedItemsNameTheFileTheRecordAndTheItem)
{
    // An empty declaration leaves the item out; other text replaces it, with the wrong type or
    // content. An empty shotTypes array gives the same error as a missing one. The errors come in
    // two forms: with file and record, or, for boostFactor and projectileNames, with DDF and
    // archetype. The last one names the projectile that was not found, not the item.
    struct
    {
        const char* item;
        const char* declaration;
        const char* error;
    } cases[] = {
        {"shotTypes", "", "file Scooter, record Scooter: Could not get item: shotTypes"},
        {"shotTypes", "string[] shotTypes = {};",
         "file Scooter, record Scooter: Could not get item: shotTypes"},
        {"Shot2_cost", "", "file Scooter, record Scooter: Could not get item: Shot2_cost"},
        {"Shot2_cost", "float Shot2_cost = 1.0;",
         "file Scooter, record Scooter: Could not get item: Shot2_cost"},
        {"Shot3", "", "file Scooter, record Scooter: Could not get item: Shot3"},
        {"leftSpawnEffect", "", "file Scooter, record Scooter: Could not get item: leftSpawnEffect"},
        {"soundCueLand", "", "file Scooter, record Scooter: Could not get item: soundCueLand"},
        {"highSpeedTurnRate", "int highSpeedTurnRate = 45;",
         "file Scooter, record Scooter: Could not get item: highSpeedTurnRate"},
        {"boostFactor", "",
         "DDF Scooter, archetype Scooter, item boostFactor: Could not get item: boostFactor"},
        {"projectileNames", "string[] projectileNames = {\"Nowhere\"};",
         "DDF Scooter, archetype Scooter: Failed to add projectile named Nowhere to the prerequisites list"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        fresh();
        const std::string text = vehicletest::scooterDDF({{c.item, c.declaration}});
        EXPECT_EQ(creationErrorOf("Scooter", text), c.error);
    }
}
} // namespace
