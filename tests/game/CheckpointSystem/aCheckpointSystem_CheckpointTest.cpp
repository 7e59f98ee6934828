// Checkpoints placed in a test level: their spawn positions and face
// direction in world terms, the place each player number gets, and the
// numbering the checkpoint system gives them as the level creates and
// destroys them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"

namespace
{
std::string checkpointItems(const char* spawns, const char* face)
{
    return std::string("vector[] playerSpawnPositions = {") + spawns +
           "};\nvector playerFaceDirection = " + face + ";\n";
}

class CheckpointTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_aCheckpointArchetype();
        const char* mask = "\"Checkpoint\"";
        setDDFs(
            {{"Four", objtest::ddfText(
                          "aCheckpoint",
                          checkpointItems("(0, 0, 1), (0, 0, 2), (0, 0, 3), (0, 0, 4)", "(0, 0, 1)").c_str(),
                          "", mask)},
             {"Two",
              objtest::ddfText("aCheckpoint", checkpointItems("(1, 0, 0), (2, 0, 0)", "(0, 0, 0)").c_str(),
                               "", mask)},
             {"None", objtest::ddfText("aCheckpoint", checkpointItems("", "(0, 0, 3)").c_str(), "", mask)},
             {"Unclassed", objtest::ddfText("aCheckpoint", checkpointItems("", "(0, 0, 1)").c_str())},
             {"NoFace", objtest::ddfText("aCheckpoint", "vector[] playerSpawnPositions = {};\n", "", mask)}});
        manager.registerGameObjectSystem(system);
    }
    void TearDown() override
    {
        manager.clear();
        ObjectFixture::TearDown();
    }
    // A record placed with a rotation as well.
    void place(const char* ddf, const char* name, std::int32_t id, const kVectorF3& at,
               const kQuatF4& turn = kQuatF4())
    {
        kString err;
        kArchetypeRecord* archetype = records->loadArchetype(kToken(ddf), err);
        ASSERT_NE(archetype, nullptr) << err.c_str();
        auto* record = new (*kMemorySystem::get().getDefaultHeap())
            kGameObjectRecord(*archetype, kTransform(at, 1.0f, turn), kToken(name), id);
        ASSERT_TRUE(records->backwardsCompatibilityAdd(record));
    }
    aCheckpoint& checkpoint(const char* name)
    {
        return *static_cast<aCheckpoint*>(manager.getGameObject(kToken(name)));
    }

    aCheckpointSystem system;
};

void expectNear(const kVectorF3& got, const kVectorF3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST_F(CheckpointTest, EachPlayerNumberGetsAPlace)
{
    place("Four", "A", 10, kVectorF3(0, 5, 0));
    place("Two", "B", 11, kVectorF3());
    place("None", "C", 12, kVectorF3(7, 0, 0));
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    const struct
    {
        const char* name;
        std::int32_t player;
        kVectorF3 place;
    } cases[] = {{"A", 0, {0, 5, 1}},
                 {"A", 1, {0, 5, 2}},
                 {"A", 2, {0, 5, 3}},
                 {"A", 3, {0, 5, 4}},
                 // Past the list: the last position; no list: the checkpoint's own place.
                 {"A", 4, {0, 5, 4}},
                 {"B", 0, {1, 0, 0}},
                 {"B", 1, {2, 0, 0}},
                 {"B", 2, {2, 0, 0}},
                 {"C", 0, {7, 0, 0}},
                 {"C", 3, {7, 0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(checkpoint(c.name).getSpawnPosition(c.player), c.place) << c.name << " " << c.player;
    // A face direction is made unit length; a zero one stays zero.
    EXPECT_EQ(checkpoint("C").getPlayerFaceDirection(), kVectorF3(0, 0, 1));
    EXPECT_EQ(checkpoint("B").getPlayerFaceDirection(), kVectorF3());
}

TEST_F(CheckpointTest, PositionsAndFaceFollowTheCheckpointsTurn)
{
    // A quarter turn about y, carrying +z onto +x.
    const float h = std::sqrt(0.5f);
    place("Four", "A", 10, kVectorF3(10, 0, 0), kQuatF4(0, h, 0, h));
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    expectNear(checkpoint("A").getSpawnPosition(1), kVectorF3(12, 0, 0));
    expectNear(checkpoint("A").getPlayerFaceDirection(), kVectorF3(1, 0, 0));
}

TEST_F(CheckpointTest, TheSystemNumbersCheckpointsByCreationAndKeepsNumbersOnRemoval)
{
    place("Four", "A", 10, kVectorF3());
    place("Unclassed", "U", 11, kVectorF3());
    place("Two", "B", 12, kVectorF3());
    place("None", "C", 13, kVectorF3());
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    ASSERT_EQ(system.getCheckpointCount(), 3);
    // A checkpoint whose kind lacks the class "Checkpoint" is not listed.
    EXPECT_EQ(checkpoint("U").getNumber(), aCheckpoint::INVALID_CHECKPOINT_NUMBER);
    const char* names[] = {"A", "B", "C"};
    for (std::int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(system.getCheckpoint(i), &checkpoint(names[i]));
        EXPECT_EQ(checkpoint(names[i]).getNumber(), i);
    }
    manager.destroyGameObject(checkpoint("B"));
    frame();
    ASSERT_EQ(system.getCheckpointCount(), 2);
    EXPECT_EQ(system.getCheckpoint(1), &checkpoint("C"));
    EXPECT_EQ(checkpoint("C").getNumber(), 2);
    EXPECT_EQ(system.getCheckpoint(2), nullptr);
    EXPECT_EQ(system.getCheckpoint(-1), nullptr);
}

// A checkpoint the caller adds itself may be deleted without the level
// telling the system: its place then answers no checkpoint, and the live
// one beside it is still served at its own place.
TEST(CheckpointSystem, ACheckpointDeletedUntoldAnswersNoneAndTheOtherIsStillServed)
{
    const struct
    {
        const char* what;
        std::int32_t gone;
    } cases[] = {{"the first deleted", 0}, {"the second deleted", 1}};
    for (const auto& c : cases)
    {
        aCheckpointSystem system;
        aCheckpoint* made[2] = {new aCheckpoint, new aCheckpoint};
        for (aCheckpoint* checkpoint : made)
            system.addCheckpoint(checkpoint);
        delete made[c.gone];
        const std::int32_t live = 1 - c.gone;
        EXPECT_EQ(system.getCheckpoint(c.gone), nullptr) << c.what;
        ASSERT_EQ(system.getCheckpoint(live), made[live]) << c.what;
        EXPECT_EQ(system.getCheckpoint(live)->getNumber(), live) << c.what;
        delete made[live];
    }
}

TEST_F(CheckpointTest, ACheckpointWithoutItsFaceDirectionIsNotCreated)
{
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    ASSERT_NE(manager.loadArchetype(kToken("NoFace")), nullptr);
    EXPECT_EQ(manager.createGameObject(kToken("NoFace"), kTransform()), nullptr);
    EXPECT_EQ(system.getCheckpointCount(), 0);
}
} // namespace
