// The frame tick of a loaded level as a trace, the scripted-sequence queue,
// camera stacks with shakes from start to removal (and at the level's end),
// and logical versus actual players.
#include <algorithm>

#include "engine/CameraSystem/kCameraSystem_ShakeEffect.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "framework/GameLevelSystem/kGameLevelSystem_TestSupport.h"

using namespace leveltest;
using tStrings = std::vector<std::string>;

namespace
{
class LevelTickTest : public LevelFixture
{
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        writeLevel("LEVEL.TBW", kScribe::BINARY_WRITE);
        writeWorld("SKY.TBW");
    }
    kGameLevel& loaded(std::int32_t players = 2, bool network = false)
    {
        kGameLevel& game = makeLevel(players, network);
        game.registerLevelEventListener(listener);
        const std::vector<int> results = load(game, file("LEVEL.TBW"), file("SKY.TBW"));
        EXPECT_EQ(results.size(), 9u);
        EXPECT_NE(game.getSkyWorld(), nullptr);
        return game;
    }
    void tick(kGameLevel& game, float seconds = 0.5f)
    {
        ktArray<kVectorF3> focus;
        focus.add(kVectorF3());
        game.tick(seconds, focus);
    }
    kCamera& camera(const char* name)
    {
        cameras.push_back(std::make_unique<kCamera>());
        cameras.back()->initialise(kToken(name), kCameraParams());
        return *cameras.back();
    }
    static bool hasEffect(const kCamera& cam) { return cam.getEffects().getCount() > 0; }

    tListener listener;
    std::vector<std::unique_ptr<kCamera>> cameras;
};

// The log's level events and sequence calls since it was last taken.
tStrings sequenceLines()
{
    tStrings seen;
    for (const std::string& line : g_log)
        if (line.rfind("level ", 0) == 0 || line.rfind("start ", 0) == 0 || line.rfind("resume ", 0) == 0)
            seen.push_back(line);
    g_log.clear();
    return seen;
}

TEST_F(LevelTickTest, OneFrameRunsItsPartsInOrder)
{
    kGameLevel& game = loaded();
    tLevelSystem system;
    game.getGameObjectManager().registerGameObjectSystem(system);
    game.getWorld()->addWorldComponent(new tLogComponent("level"));
    game.getSkyWorld()->addWorldComponent(new tLogComponent("sky"));
    kGameObject* a = game.getGameObjectManager().getGameObject(kToken("A"));
    ASSERT_NE(a, nullptr);
    kDynamicsBody* body = game.createBody(*a, a->getPosition());
    ASSERT_NE(body, nullptr);
    tSequence sequence("S", 1);
    game.enqueueScriptedSequence(sequence);
    float progress = 0.0f;
    game.startPrime();
    EXPECT_TRUE(game.updatePrime(0.0f, progress));
    EXPECT_FLOAT_EQ(progress, 1.0f);

    g_log.clear();
    tick(game, 0.05f);
    EXPECT_EQ(g_log, (tStrings{"world level", "world sky", "level event_scriptedSequenceStart", "start S",
                               "finalise A", "load Thing", "activate A", "system tick", "tick A"}));
    // The body falls: its impulse moves the object in the next frame.
    g_log.clear();
    tick(game, 0.05f);
    EXPECT_EQ(g_log, (tStrings{"world level", "world sky", "resume S", "level event_scriptedSequenceEnd",
                               "finalise A", "system tick", "tick A"}));
    EXPECT_LT(a->getPosition().z, 0.0f);
    game.releaseBody(*body);
    game.getGameObjectManager().deregisterGameObjectSystem(system);
}

TEST_F(LevelTickTest, WithoutAWorldNothingTicks)
{
    kGameLevel& game = makeLevel();
    tSequence sequence("S", 1);
    game.enqueueScriptedSequence(sequence);
    g_log.clear();
    tick(game);
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(game.isScriptedSequenceActive());
}

TEST_F(LevelTickTest, SequencesRunOneAtATimeInQueueOrder)
{
    kGameLevel& game = loaded();
    tSequence first("one", 1), second("two", 0), third("three", 2);
    game.enqueueScriptedSequence(first);
    game.enqueueScriptedSequence(second);
    game.enqueueScriptedSequence(third);
    struct tFrame
    {
        tStrings log;
        bool active;
    };
    const tFrame frames[] = {
        {{"level event_scriptedSequenceStart", "start one"}, false}, // two wait behind it
        {{"resume one", "level event_scriptedSequenceEnd"}, false},
        // Ends at once: enters and leaves the mode within the one tick.
        {{"level event_scriptedSequenceStart", "start two", "level event_scriptedSequenceEnd"}, false},
        {{"level event_scriptedSequenceStart", "start three"}, true}, // the queue is empty now
        {{"resume three"}, true},
        {{"resume three", "level event_scriptedSequenceEnd"}, false},
        {{}, false},
    };
    int n = 0;
    for (const tFrame& frame : frames)
    {
        g_log.clear();
        tick(game);
        EXPECT_EQ(sequenceLines(), frame.log) << "frame " << n;
        EXPECT_EQ(game.isScriptedSequenceActive(), frame.active) << "frame " << n;
        ++n;
    }
}

// A sequence that goes without removing itself (one that is no game
// object) is never reached again, queued or running; the live one queued
// beside it still starts in its turn.
TEST_F(LevelTickTest, ASequenceGoneUntoldIsNotReachedAndTheOneBesideItStillRuns)
{
    const struct
    {
        const char* what;
        int ticksBefore; // 0: still queued when it goes; 1: running
    } cases[] = {{"queued", 0}, {"running", 1}};
    for (const auto& c : cases)
    {
        kGameLevel& game = loaded();
        auto* gone = new tSequence("gone", 5);
        tSequence live("live", 0);
        game.enqueueScriptedSequence(*gone);
        game.enqueueScriptedSequence(live);
        for (int i = 0; i < c.ticksBefore; ++i)
            tick(game);
        delete gone;
        g_log.clear();
        tick(game);
        tick(game);
        const tStrings lines = sequenceLines();
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("gone"), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "start live"), lines.end()) << c.what;
    }
}

TEST_F(LevelTickTest, ASequenceThatGoesAwayLeavesTheQueueAndEndsItsRun)
{
    kGameLevel& game = loaded();
    tSequence first("one", 5), second("two", 1), third("three", 0);
    game.enqueueScriptedSequence(first);
    game.enqueueScriptedSequence(second);
    game.enqueueScriptedSequence(third);
    game.enqueueScriptedSequence(second);
    g_log.clear();
    tick(game);
    EXPECT_EQ(sequenceLines(), (tStrings{"level event_scriptedSequenceStart", "start one"}));
    // Queued twice: both entries go.
    game.removeScriptedSequence(second);
    EXPECT_TRUE(sequenceLines().empty());
    // Running: the run ends and the mode is left there and then.
    game.removeScriptedSequence(first);
    EXPECT_EQ(sequenceLines(), (tStrings{"level event_scriptedSequenceEnd"}));
    tick(game);
    EXPECT_EQ(sequenceLines(), (tStrings{"level event_scriptedSequenceStart", "start three",
                                         "level event_scriptedSequenceEnd"}));
    tick(game);
    EXPECT_TRUE(sequenceLines().empty());
    // One neither queued nor running changes nothing.
    game.removeScriptedSequence(third);
    EXPECT_TRUE(sequenceLines().empty());
}

// A sequence still running when the level is torn down goes with the
// level's objects: the level, going, tells neither its listeners (the play
// state, going itself) nor its objects that the run ended.
TEST_F(LevelTickTest, ASequenceRunningAtTheLevelsTeardownEndsUnannounced)
{
    kGameLevel& game = loaded();
    tSequence running("one", 100);
    game.enqueueScriptedSequence(running);
    tick(game);
    ASSERT_TRUE(game.isScriptedSequenceActive());
    // Object A stands for the sequence's object: as the teardown puts it to
    // sleep, the sequence goes, as a sequence object's destructor takes it
    // out of the level.
    auto* thing = dynamic_cast<objtest::kTestThing*>(game.getGameObjectManager().getGameObject(kToken("A")));
    ASSERT_NE(thing, nullptr);
    bool gone = false;
    thing->onSleep = [&](objtest::kTestThing&)
    {
        game.removeScriptedSequence(running);
        gone = true;
    };
    g_log.clear();
    levels.erase(std::find(levels.begin(), levels.end(), &game));
    delete &game;
    EXPECT_TRUE(gone);
    EXPECT_EQ(sequenceLines(), tStrings{});
}

TEST_F(LevelTickTest, ShakesFollowTheCamerasTheyWereStartedOn)
{
    kGameLevel& game = loaded();
    kCamera& first = camera("first");
    kCamera& second = camera("second");
    game.pushCamera(first, 0); // player 1's stack stays empty
    game.enqueueCameraShake(0.9f, 10.0f);
    EXPECT_EQ(game.getShakeCount(), 1);
    EXPECT_TRUE(hasEffect(first));

    // Removing the camera takes the shake off it at once; the shake goes on.
    game.removeCamera(first);
    EXPECT_FALSE(hasEffect(first));
    EXPECT_EQ(game.getShakeCount(), 1);

    // On every top camera, each shake after those already there.
    game.pushCamera(first);
    game.pushCamera(second, 1);
    EXPECT_EQ(game.getCamera(0), &first);
    EXPECT_EQ(game.getCamera(1), &second);
    EXPECT_EQ(game.getCamera(2), nullptr);
    game.enqueueCameraShake(0.4f, 5.0f);
    game.enqueueCameraShake(2.0f, 5.0f);
    EXPECT_EQ(game.getShakeCount(), 3);
    ASSERT_EQ(first.getEffects().getCount(), 2);
    EXPECT_LT(first.getEffects()[0].priority, first.getEffects()[1].priority);

    // A shake is removed at the end of the first tick in which it is
    // finished; the ticks of the cameras it is on advance it. The first
    // shake is on no camera any more, so it never finishes.
    struct tStep
    {
        float seconds;
        std::int32_t shakes;
        std::int32_t onFirst;
        std::int32_t onSecond;
    };
    const tStep steps[] = {{0.3f, 3, 2, 2}, {0.2f, 2, 1, 1}, {1.0f, 2, 1, 1}, {1.0f, 1, 0, 0}};
    for (const tStep& step : steps)
    {
        first.tick(step.seconds);
        tick(game, step.seconds);
        EXPECT_EQ(game.getShakeCount(), step.shakes) << step.seconds;
        EXPECT_EQ(first.getEffects().getCount(), step.onFirst) << step.seconds;
        EXPECT_EQ(second.getEffects().getCount(), step.onSecond) << step.seconds;
    }

    // The cameras outlive the level: they must not keep its shakes.
    game.enqueueCameraShake(5.0f, 1.0f);
    EXPECT_TRUE(hasEffect(first));
    EXPECT_TRUE(hasEffect(second));
    levels.clear();
    delete &game;
    EXPECT_FALSE(hasEffect(first));
    EXPECT_FALSE(hasEffect(second));
}

TEST_F(LevelTickTest, ListenersFollowTheFocusWithPlayerOnesView)
{
    ASSERT_TRUE(kSoundSystem::create("kSoundSystem", heap()));
    ASSERT_TRUE(kSoundSystem::get()->initialise());
    kGameLevel& game = loaded();
    ktArray<kVectorF3> focus;
    focus.add(kVectorF3(1.0f, 2.0f, 3.0f));
    focus.add(kVectorF3(7.0f, 8.0f, 9.0f));
    game.tick(0.1f, focus);
    // One viewer: one listener, at the first position.
    EXPECT_EQ(kSoundSystem::get()->getListenerCount(), 1u);
    EXPECT_EQ(game.getWorld()->getViewerPosition(0).y, 2.0f);
    levels.clear();
    delete &game;
    kSoundSystem::destroy();
}

TEST_F(LevelTickTest, LogicalPlayersAreSeatsActualPlayersAreObjects)
{
    kGameLevel& game = loaded(1, true);
    kGameObject* a = game.getGameObjectManager().getGameObject(kToken("A"));
    ASSERT_NE(a, nullptr);
    game.registerPlayerObject(*a);
    EXPECT_EQ(game.getLogicalPlayerCount(), 2);
    EXPECT_EQ(game.getActualPlayerObjectCount(), 1);
    EXPECT_EQ(game.getLogicalPlayer(0), a);
    EXPECT_EQ(game.getLogicalPlayer(1), nullptr);
    EXPECT_EQ(game.getActualPlayerObject(1), nullptr);
    EXPECT_EQ(game.getLogicalPlayerNumberFromGameObject(*a), 0);
    // As one array: the one registered seat; the second seat is empty.
    std::int32_t seats = -1;
    const kGameObjectHandle* array = game.getLogicalPlayerArray(seats);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(seats, 1);
    EXPECT_EQ(array[0], a);

    // Registered at index 3 while there are two seats: no seat.
    game.deregisterPlayerObject(*a);
    kGameObject others[3];
    for (kGameObject& other : others)
        game.registerPlayerObject(other);
    game.registerPlayerObject(*a);
    EXPECT_EQ(game.getLogicalPlayerNumberFromGameObject(*a), -1);
    EXPECT_EQ(game.getLogicalPlayerNumberFromGameObject(others[1]), 1);
    EXPECT_EQ(game.getActualPlayerObject(3), a);
    // Four registered, two seats: the array stops at the seats.
    array = game.getLogicalPlayerArray(seats);
    ASSERT_EQ(seats, 2);
    EXPECT_EQ(array[0], &others[0]);
    EXPECT_EQ(array[1], &others[1]);
    for (kGameObject& other : others)
        game.deregisterPlayerObject(other);
    game.deregisterPlayerObject(*a);
    EXPECT_EQ(game.getActualPlayerObjectCount(), 0);
}
} // namespace
