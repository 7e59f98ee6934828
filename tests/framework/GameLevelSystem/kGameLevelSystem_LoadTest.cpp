// Loading a level in nine steps: progress and result codes with three
// text-pak owners, the reader chosen by the file's extension, sky worlds
// that load and fail, archetypes asked for by code, priming, and what a
// failed step leaves.
#include "framework/GameLevelSystem/kGameLevelSystem_TestSupport.h"

#include <fstream>
#include <iterator>

#include "platform/Log/plLog_Sim.h"

using namespace leveltest;
using tStrings = std::vector<std::string>;

namespace
{
class LevelLoadTest : public LevelFixture
{
};

// The second owner starts out not loaded, which holds the load at step 3 until the test sets its
// flag. The shared log shows which owners were called, and in what order.
TEST_F(LevelLoadTest, NineStepsWaitForTheSecondOfThreePaks)
{
    writeLevel("LEVEL.TBW", kScribe::BINARY_WRITE);
    kGameLevel& game = makeLevel();
    tPakOwner first("ddf"), second("sel", false), third("bdf");
    game.registerPakOwner(first);
    game.registerPakOwner(second);
    game.registerPakOwner(third);
    tLevelSystem system;
    game.registerGameLevelSystem(system);
    game.startLoad(file("LEVEL.TBW"), ktArray<kToken>(), kTokenPath(), ktArray<kTokenPath>());
    EXPECT_EQ(game.getStepCount(), 9);

    // Both start with values that the first call has to overwrite, so an update that leaves them
    // alone is noticed.
    keResult result = K_RESULT_FAILED;
    float progress = -1.0f;
    g_log.clear();
    EXPECT_FALSE(game.updateLoad(result, progress)); // sounds
    EXPECT_EQ(result, K_RESULT_SUCCEEDED);
    EXPECT_FLOAT_EQ(progress, 1.0f / 9.0f);
    EXPECT_FALSE(game.updateLoad(result, progress)); // the paks start
    EXPECT_FLOAT_EQ(progress, 2.0f / 9.0f);
    EXPECT_EQ(g_log, (tStrings{"load ddf", "load sel", "load bdf"}));
    // Polling stops at the first owner that is not ready: bdf is never asked while sel is waiting.
    // A waiting call completes no step, so the progress stays at 2/9 however often it is repeated.
    for (int call = 0; call < 2; ++call)
    {
        g_log.clear();
        EXPECT_FALSE(game.updateLoad(result, progress));
        EXPECT_EQ(result, K_RESULT_WAITING);
        EXPECT_FLOAT_EQ(progress, 2.0f / 9.0f);
        EXPECT_EQ(g_log, (tStrings{"ask ddf", "ask sel"}));
    }
    second.loaded = true;
    std::vector<float> progresses;
    std::vector<int> results;
    g_log.clear();
    bool done = false;
    // The bound of 10 turns a load that never finishes into a failed check instead of an endless
    // loop.
    while (!done && progresses.size() < 10)
    {
        done = game.updateLoad(result, progress);
        progresses.push_back(progress * 9.0f);
        results.push_back(result);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(progresses.size(), 7u);
    // Two steps were done before the wait, so these seven calls finish steps 3 to 9: entry 0 is
    // 3/9 and entry 6 is 9/9, scaled by 9 here.
    for (std::size_t i = 0; i < progresses.size(); ++i)
        EXPECT_NEAR(progresses[i], 3.0f + static_cast<float>(i), 1e-5f) << i;
    // The order matters: object A is created while the paks are still loaded, and they are
    // unloaded only after it.
    EXPECT_EQ(g_log, (tStrings{"ask ddf", "ask sel", "ask bdf", "register with world", "created A", "unload ddf",
                               "unload sel", "unload bdf"}));
    EXPECT_NE(game.getWorld(), nullptr);
    EXPECT_NE(game.getGameObjectManager().getGameObject(kToken("A")), nullptr);

    // Priming without a sky: the level world alone decides.
    game.startPrime();
    EXPECT_TRUE(game.updatePrime(0.0f, progress));
    EXPECT_FLOAT_EQ(progress, 1.0f);
    g_log.clear();
    // The level leaves the list before it is deleted, so that cleanup going through the list does
    // not delete it twice. Deleting it here also keeps system, a local of this test, alive for the
    // deregistration that the deletion triggers.
    levels.clear();
    delete &game;
    EXPECT_EQ(g_log.front(), "deregister");
}

// Step 1 succeeds and step 2, which starts the paks, answers 0. That ends the load, so the results
// stop at two entries and the current step stays at 1, the number of steps completed.
TEST_F(LevelLoadTest, APakThatCannotStartFailsTheLoad)
{
    writeLevel("LEVEL.TBW", kScribe::BINARY_WRITE);
    kGameLevel& game = makeLevel();
    tPakOwner owner("ddf");
    owner.startable = false;
    game.registerPakOwner(owner);
    EXPECT_EQ(load(game, file("LEVEL.TBW")), (std::vector<int>{1, 0}));
    EXPECT_EQ(game.getCurrentStep(), 1);
}

// The name alone picks the reader; the content is not looked at. The first four cases match name
// and content, while the last two store one format under the other's extension and must fail in
// step 4.
TEST_F(LevelLoadTest, TheExtensionChoosesBinaryOrText)
{
    struct tCase
    {
        const char* name;
        kScribe::keScribeMode written;
        int result; // of step 4
        bool binaryName;
    };
    const tCase cases[] = {
        {"LEVEL.TBW", kScribe::BINARY_WRITE, 1, true}, {"LEVEL.TBR", kScribe::BINARY_WRITE, 1, true},
        {"LEVEL.XML", kScribe::TEXT_WRITE, 1, false},  {"LEVEL.LVL", kScribe::TEXT_WRITE, 1, false},
        {"BINARY.XML", kScribe::BINARY_WRITE, 0, false}, {"TEXT.TBW", kScribe::TEXT_WRITE, 0, true},
    };
    for (const tCase& c : cases)
    {
        writeLevel(c.name, c.written);
        kGameLevel& game = makeLevel();
        const std::vector<int> results = load(game, file(c.name));
        // A failed step ends the list, so a load that fails in step 4 has exactly four results and
        // index 3 is the last one.
        ASSERT_GE(results.size(), 4u) << c.name;
        EXPECT_EQ(results[3], c.result) << c.name;
        EXPECT_EQ(game.getWorld() != nullptr, c.result != 0) << c.name;
        EXPECT_EQ(kGameLevel::isBinary(file(c.name)), c.binaryName) << c.name;
    }
    // With no extension at all the file counts as text.
    EXPECT_FALSE(kGameLevel::isBinary(kTokenPath("LEVELS\\NOEXTENSION")));
}

// A sky world that is cut short is refused like any other archive: the log
// says where (the offset) and in which file (a message of its own), once.
TEST_F(LevelLoadTest, ACutShortSkyIsLoggedWithItsOffset)
{
    writeLevel("LEVEL.TBW", kScribe::BINARY_WRITE, nullptr);
    writeWorld("SKY.TBW");
    std::ifstream whole(temp.path() + "/SKY.TBW", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Makes sure that keeping 8 bytes really shortens the file, and that there are 8 bytes to
    // write.
    ASSERT_GT(bytes.size(), 8u);
    // The stream is a temporary, so it is closed and the file complete at the end of this
    // statement, before the load opens it.
    std::ofstream(temp.path() + "/CUT.TBW", std::ios::binary).write(bytes.data(), 8);

    kGameLevel& game = makeLevel();
    // Drops the lines logged so far, so that the counts below cover this load alone.
    pl::clearLogRecords();
    const std::vector<int> results = load(game, file("LEVEL.TBW"), file("CUT.TBW"));
    ASSERT_EQ(results.size(), 9u);
    // Index 4 is step 5, the sky world: 2 means a problem, and the load still runs through all
    // nine steps.
    EXPECT_EQ(results[4], 2);
    EXPECT_EQ(game.getSkyWorld(), nullptr);
    std::vector<std::string> places;
    std::int32_t named = 0;
    const std::string archive = std::string("In archive: ") + file("CUT.TBW").asString('\\').c_str();
    for (const pl::LogRecord& line : pl::getLogRecords())
    {
        // Any line that mentions an offset counts, but the archive's name must make up a whole
        // line of its own.
        if (line.text.find("offset") != std::string::npos)
            places.push_back(line.text);
        named += line.text == archive;
    }
    EXPECT_EQ(places.size(), 1u);
    EXPECT_EQ(named, 1);
}

TEST_F(LevelLoadTest, AMissingSkyIsAProblemNotAFailure)
{
    writeLevel("LEVEL.TBW", kScribe::BINARY_WRITE, nullptr);
    writeWorld("SKY.TBW");
    struct tCase
    {
        kTokenPath sky;
        int result;
        bool hasSky;
        const char* error;
    };
    // No sky asked for is a plain success; only a sky that was asked for and cannot be loaded
    // gives 2 and an error text.
    const tCase cases[] = {
        {kTokenPath(), 1, false, ""},
        {file("SKY.TBW"), 1, true, ""},
        {kTokenPath("WORLDS\\NOSKY.TBW"), 2, false, "Failed to load sky world WORLDS\\NOSKY.TBW"},
    };
    for (const tCase& c : cases)
    {
        kGameLevel& game = makeLevel();
        const std::vector<int> results = load(game, file("LEVEL.TBW"), c.sky);
        ASSERT_EQ(results.size(), 9u); // the load goes on
        EXPECT_EQ(results[4], c.result);
        EXPECT_EQ(game.getSkyWorld() != nullptr, c.hasSky);
        EXPECT_EQ(std::string(game.getLastError().c_str()), c.error);
        // A loaded sky's recommended far plane replaces 1000.
        const float skyFar = c.hasSky ? game.getSkyWorld()->getRecommendedFarPlane() : 1000.0f;
        EXPECT_FLOAT_EQ(game.getSkyFarPlane(), skyFar);

        kCamera camera;
        kCameraParams params;
        // A position away from the origin and a far plane other than 1000 make it visible below
        // which values the sky camera replaces.
        params.m_position = kVectorF3(1.0f, 2.0f, 3.0f);
        params.m_far = 500.0f;
        camera.initialise(kToken("cam"), params);
        game.pushCamera(camera, 0);
        kCameraParams out;
        EXPECT_TRUE(game.getLevelCamera(out, 0));
        EXPECT_EQ(out.m_position.y, 2.0f);
        EXPECT_EQ(out.m_far, 500.0f);
        // The sky camera sits at the origin whatever the level camera's position, here (1, 2, 3),
        // and takes the sky's far plane instead of 500. Without a sky the call answers false and
        // out is not examined.
        EXPECT_EQ(game.getSkyCamera(out, 0), c.hasSky);
        if (c.hasSky)
        {
            EXPECT_EQ(out.m_position.x, 0.0f);
            EXPECT_EQ(out.m_position.y, 0.0f);
            EXPECT_EQ(out.m_position.z, 0.0f);
            EXPECT_EQ(out.m_far, skyFar);
        }
        // The camera was pushed for index 0 only, so index 1 has none to give.
        EXPECT_FALSE(game.getLevelCamera(out, 1));
        // The camera is a local of this loop pass while the level lives on, so it must be taken
        // out before it goes out of scope.
        game.removeCamera(camera);
    }
}

TEST_F(LevelLoadTest, ArchetypesThatFailAreNamedAndLogged)
{
    writeLevel("LEVEL.TBW", kScribe::BINARY_WRITE, nullptr);
    kGameLevel& game = makeLevel();
    testing::internal::CaptureStderr();
    const std::vector<int> results = load(game, file("LEVEL.TBW"), kTokenPath(), {"Nowhere", "Thing", "Ghost"});
    // The capture ends before the first ASSERT, which could otherwise leave the test with stderr
    // still redirected.
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_EQ(results.size(), 9u);
    EXPECT_EQ(results[7], 2);
    // Thing loads and is left out; the failed names follow in the order asked for, each with a
    // space after it, which is why the text ends in one.
    EXPECT_EQ(std::string(game.getLastError().c_str()),
              "Error loading the following procedurally requested game object archetypes: Nowhere Ghost ");
    // Each failure says why, and the step's text reaches the log too.
    EXPECT_NE(logged.find("Archetype Nowhere:"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Archetype Ghost:"), std::string::npos) << logged;
    // The log counts steps from 1, so its step 8 is index 7 of the results.
    EXPECT_NE(logged.find("load step 8: Error loading"), std::string::npos) << logged;
}

TEST_F(LevelLoadTest, ProblemsOfObjectRecordsAreLogged)
{
    // A record of an abstract archetype loads "with problems".
    writeLevel("GHOST.TBW", kScribe::BINARY_WRITE, "Abstract");
    kGameLevel& game = makeLevel();
    testing::internal::CaptureStderr();
    const std::vector<int> results = load(game, file("GHOST.TBW"));
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_EQ(results.size(), 9u);
    // Index 6 is step 7, which makes the objects. The problem does not stop the load: two more
    // steps follow it.
    EXPECT_EQ(results[6], 2);
    EXPECT_NE(logged.find("Problem with Abstract"), std::string::npos) << logged;
}

// Offline there is one camera stack for each player, so 3 players give 3. In network play the
// count is 2 whatever was asked for: both 1 and 4 players end up with 2.
TEST_F(LevelLoadTest, NetworkPlayHasTwoSeatsAndNoPhysics)
{
    struct tCase
    {
        std::int32_t players;
        bool network;
        std::int32_t stacks;
    };
    const tCase cases[] = {{1, false, 1}, {3, false, 3}, {1, true, 2}, {4, true, 2}};
    for (const tCase& c : cases)
    {
        kGameLevel& game = makeLevel(c.players, c.network);
        EXPECT_EQ(game.getCameraStackCount(), c.stacks);
        EXPECT_EQ(game.getLogicalPlayerCount(), c.stacks);
        EXPECT_EQ(game.usesPhysics(), !c.network);
        EXPECT_EQ(game.beConservativeForNetwork(), c.network);
        EXPECT_EQ(game.getDifficulty(), kiGameLevel::DIFFICULTY_NORMAL);
    }
}
} // namespace
