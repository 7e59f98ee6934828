// Checkpoint zones in the prop tests' world with two test players: what the
// level hears at the first contact (with the other player outside or inside
// the safe box), that later contacts are ignored, the marker's fade time,
// and a kind without a marker.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aPropSystem_PropSupport.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"
#include "game/CheckpointSystem/aCheckpointSystem_Zone.h"

namespace
{
using namespace proptest;

// Builds a level with two checkpoint zones and two players, then plays contacts by hand and
// compares what the level heard with an expected list of event strings. Nothing has to move or
// collide: touch() calls the zone's own contact handler with a chosen player. Reading the events
// also empties the list, so the setup reads it once to drop whatever the start-up produced. The
// kinds that must fail are described with the rest but never placed, since a placed one would
// break the start for the tests that need a running level.
std::string zoneItems(const char* mesh, const char* bounds = "(4, 2, 3)")
{
    return std::string(
               "vector[] playerSpawnPositions = {(0, 0, 1)};\nvector playerFaceDirection = (0, 0, 1);\n"
               "element propElement = null;\nstring propMeshName = \"") +
           mesh + "\";\nstring soundCueNameCheckpointReached = \"REACHED\";\nvector bounds = " + bounds +
           ";\nstring[] collidesWithMask = {\"Player\"};\nvector elementOffset = (0, 0, 1);\n"
           "vector safeBounds = (1, 1, 1);\n";
}

class ZoneTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aCheckpointZoneArchetype();
        setDDFs(
            {{"Zone",
              objtest::ddfText("aCheckpointZone", zoneItems("SHADOW.XML").c_str(), "", "\"Checkpoint\"")},
             {"Inside-out", objtest::ddfText("aCheckpointZone", zoneItems("SHADOW.XML", "(4, -2, 3)").c_str(),
                                             "", "\"Checkpoint\"")},
             {"Unmarked", objtest::ddfText("aCheckpointZone", zoneItems("").c_str(), "", "\"Checkpoint\"")},
             {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")}});
        addRecord("Zone", "Z", 1, kVectorF3(0, 0, 0));
        addRecord("Zone", "Z2", 2, kVectorF3(48, 0, 0));
        addRecord("Player", "P1", 3, kVectorF3(0, 0, 0));
        addRecord("Player", "P2", 4, kVectorF3(50, 0, 0));
        // Registered before the level starts, so that the system hears of both zones as they are
        // created and numbers them 0 and 1.
        manager.registerGameObjectSystem(checkpoints);
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        // The order here gives the player numbers in the expected messages: P1 is 0 and P2 is 1.
        propLevel.players = {manager.getGameObject(kToken("P1")), manager.getGameObject(kToken("P2"))};
        takeEvents();
    }
    aCheckpointZone& zone(const char* name)
    {
        return *static_cast<aCheckpointZone*>(manager.getGameObject(kToken(name)));
    }
    void touch(const char* zoneName, const char* by)
    {
        aCheckpointZone& z = zone(zoneName);
        auto* toucher = static_cast<tPropPlayer*>(manager.getGameObject(kToken(by)));
        // The zone's own box stands in for both boxes and the contact data is left at its
        // defaults; the toucher is the argument that varies.
        z.onCollide(*z.getBox(), *z.getBox(), toucher, kContactData());
    }

    aCheckpointSystem checkpoints;
};

TEST_F(ZoneTest, TheFirstContactNamesThePlayerOutsideTheSafeBoxAndTheToucher)
{
    ASSERT_EQ(checkpoints.getCheckpointCount(), 2);
    // A safe box smaller than the trigger box is the trigger box.
    EXPECT_EQ(zone("Z").getSafeBounds(), kVectorF3(4, 2, 3));
    // P2 at x = 50 is far outside the box around x = 0, so the first message carries zone 0 and
    // player 1. The second touch, by P2, must add nothing.
    touch("Z", "P1");
    touch("Z", "P2");
    // P2 stands 2 units inside the second zone's safe box.
    touch("Z2", "P1");
    // P1 stands 48 units from the second zone, yet the answer there is -1: the toucher itself is
    // not reported as left outside.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"level message_checkpointReached 0 1",
                                                      "level message_hudTextCheckpointReached 0",
                                                      "level message_checkpointReached 1 -1",
                                                      "level message_hudTextCheckpointReached 0"}));
}

TEST_F(ZoneTest, TheMarkerFadesForAFractionOfTheBoundsLength)
{
    // The length of (4, 2, 3) is sqrt(16 + 4 + 9), about 5.385, and 0.05 of it is about 0.269
    // seconds.
    EXPECT_NEAR(zone("Z").getFadeDuration(), 0.05f * std::sqrt(29.0f), 1e-6f);
    EXPECT_NEAR(zone("Z").getFadeDuration(), 0.269f, 1e-3f);
    EXPECT_FALSE(zone("Z").isFading());
    touch("Z", "P1");
    EXPECT_TRUE(zone("Z").isFading());
    // Two ticks reach 0.2 s, short of 0.269; the third reaches 0.3 s and ends the fade.
    zone("Z").tick(0.1f);
    zone("Z").tick(0.1f);
    EXPECT_TRUE(zone("Z").isFading());
    zone("Z").tick(0.1f);
    EXPECT_FALSE(zone("Z").isFading());
}

TEST_F(ZoneTest, AKindWithoutAMarkerOrWithAnInsideOutBoxFails)
{
    // The two kinds fail at different stages: a missing marker already stops the type from
    // loading, while a negative bound lets the type load and stops each object made from it.
    EXPECT_EQ(manager.loadArchetype(kToken("Unmarked")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(), "Failed to create the Prop Element.");
    ASSERT_NE(manager.loadArchetype(kToken("Inside-out")), nullptr);
    EXPECT_EQ(manager.createGameObject(kToken("Inside-out"), kTransform()), nullptr);
}
} // namespace
