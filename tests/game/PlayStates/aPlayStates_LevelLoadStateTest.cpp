// The level load state over a real play state: the stages one a tick after
// the 0.5 s fade, the progress bands, the post-load and post-prime
// callbacks, the HOME menu refused, and a failing HUD or level ending the act
// unfinished and not completed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aPlayStates_PlayStateSupport.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/PlayStates/aPlayStates_LevelLoadState.h"

using namespace playstatetest;

namespace
{
// The fixture holds one of these and hands its address to the functors, so it has to outlive the
// load state that calls them. All three methods write to one log, which lets a test compare the
// order across the post-load and post-prime callbacks.
struct tCalls
{
    std::vector<std::string> log;
    void first() { log.push_back("first"); }
    void second() { log.push_back("second"); }
    void primed() { log.push_back("primed"); }
};

// A text pak whose load never starts.
class tFailingPak : public kiTextPakOwner
{
public:
    void setPakDirectory(const kString&, const kString&) override {}
    // The load is refused at once and isPakLoaded() stays false as well, so neither the start of
    // the load nor a later poll can pass for success.
    bool loadPak(bool) override { return false; }
    bool isPakLoaded() override { return false; }
    void unloadPak() override {}
};

// A play state whose HUD needs the failing pak.
class tBadPakPlayState : public aPlayState
{
protected:
    // Replaces the base class's registration, so the HUD gets just this pak from the state. The
    // pak is a member and lives as long as the state that registered it.
    void registerPakOwners(kGameLevel&) override { getHud().registerPakOwner(pak); }
    tFailingPak pak;
};

class LevelLoadStateTest : public PlayStateFixture
{
protected:
    // The play state pushed, then the load state above it.
    void begin(bool badPak = false, int players = 1)
    {
        // As makeState, with the HUD's paks chosen.
        levelOptions.m_players.clear();
        // The list was cleared first because begin() can run twice in one test: rounds of one and
        // two players then hold 1 and 2 entries, not 1 and 3.
        for (int i = 0; i < players; ++i)
            levelOptions.m_players.addPlayer(kToken("Hero"), true);
        levelOptions.m_hudFile = file("HUD.TXT");
        state = badPak ? static_cast<aPlayState*>(new (heap()) tBadPakPlayState())
                       : static_cast<aPlayState*>(new (heap()) tPlayState());
        ASSERT_TRUE(state->initialise(levelData, playOptions, engine, acts));
        playtest::g_playerLevel = &level();
        ASSERT_EQ(engine.pushState(state), state);
        engineOwnsState = true;
        load = new (heap()) aLevelLoadState();
        ktArray<kToken> names;
        names.add(kToken("Hero"));
        ASSERT_TRUE(load->initialise(levelOptions.m_name, names));
        // The play state's own callback goes in first, then the two logging ones. The tests rely
        // on this order of registration.
        load->addPostLevelLoadCallback(state->getPostLevelLoadCallback());
        load->addPostLevelLoadCallback(ktFunctor<void>(&calls, &tCalls::first, heap()));
        load->addPostLevelLoadCallback(ktFunctor<void>(&calls, &tCalls::second, heap()));
        load->addPostLevelPrimeCallback(ktFunctor<void>(&calls, &tCalls::primed, heap()));
        ASSERT_EQ(engine.pushState(load), load);
        engine.updateCurrentState();
    }
    bool loadOnStack() const { return engine.getStackIndex(*load) >= 0; }

    aLevelLoadState* load = nullptr;
    tCalls calls;
};

TEST_F(LevelLoadStateTest, StagesRunOneATickAfterTheFadeAndTheProgressRisesThroughItsBands)
{
    // An ASSERT inside begin() returns from begin() alone. Without this wrapper the test would go
    // on with a null load pointer.
    ASSERT_NO_FATAL_FAILURE(begin());
    EXPECT_EQ(load->getPlayState(), state);
    EXPECT_EQ(load->getStageCount(), 16);
    auto* fade = dynamic_cast<aFadeState*>(engine.getTop());
    ASSERT_NE(fade, nullptr);
    EXPECT_STREQ(fade->getName().str(), "Fade");
    EXPECT_FALSE(engine.permissionToEnterSystemMenu());
    // The fade holds the load back for 0.5 s.
    for (int i = 0; i < 4; ++i)
        engine.tick(0.1f);
    // Four ticks of 0.1 s make 0.4 s, still short of the fade's 0.5 s, so no stage may have run.
    EXPECT_EQ(load->getCurrentStage(), 0);
    // Up to three more ticks, 0.7 s in all, leave room for rounding in the summed 0.1f steps and
    // for the fade to leave the stack.
    for (int i = 0; i < 3 && engine.getTop() != load; ++i)
        engine.tick(0.1f);
    ASSERT_EQ(engine.getTop(), load);

    // Stage by stage: the progress after the stage that finished.
    std::vector<std::pair<int, float>> finished;
    int previousStage = load->getCurrentStage();
    // The limit of 200 ticks makes a stuck load fail the check after the loop instead of hanging
    // the test.
    for (int i = 0; i < 200 && loadOnStack(); ++i)
    {
        const float before = load->getProgress();
        engine.tick(1.0f / 60.0f);
        // Checked before load is read again, since the tick may have taken it off the stack.
        if (!loadOnStack())
            break;
        const int stage = load->getCurrentStage();
        // Staying on a stage for several ticks is allowed; skipping one is not.
        EXPECT_LE(stage, previousStage + 1) << "one stage a tick";
        EXPECT_GE(load->getProgress(), before);
        if (stage <= 5)
        {
            EXPECT_LT(load->getProgress(), 0.09f + 1e-6f);
        }
        if (stage < 5)
        {
            // Stages 0 to 4 report exactly zero, so the first visible progress comes from stage 5.
            EXPECT_EQ(load->getProgress(), 0.0f) << stage;
        }
        // Pairs the stage just left with the progress at that moment: a move from 5 to 6 at 0.09
        // stores {5, 0.09}. The tick that removes the load state breaks out earlier and records
        // nothing.
        if (stage != previousStage)
            finished.emplace_back(previousStage, load->getProgress());
        previousStage = stage;
    }
    EXPECT_FALSE(loadOnStack());
    EXPECT_FALSE(levelData.m_finished);
    const std::pair<int, float> bands[] = {{5, 0.09f}, {7, 0.1f}, {9, 0.5f}, {11, 0.9f}};
    for (auto [stage, progress] : bands)
    {
        // Without this flag a stage missing from the list would pass unnoticed, because the inner
        // loop would compare nothing.
        bool seen = false;
        for (auto [s, p] : finished)
            if (s == stage)
            {
                seen = true;
                EXPECT_NEAR(p, progress, 1e-5f) << stage;
            }
        EXPECT_TRUE(seen) << stage;
    }
    EXPECT_EQ(calls.log, (std::vector<std::string>{"first", "second", "primed"}));
    // The play state is on top, its players made by its post-load callback.
    EXPECT_EQ(engine.getTop(), state);
    EXPECT_NE(level().getLogicalPlayer(0), nullptr);
    EXPECT_TRUE(acts.names.empty());
}

TEST_F(LevelLoadStateTest, AFailingHudOrLevelEndsTheActNotCompleted)
{
    struct tCase
    {
        const char* what;
        bool badHud;
    };
    for (const tCase c : {tCase{"hud pak", true}, tCase{"level", false}})
    {
        SCOPED_TRACE(c.what);
        calls.log.clear();
        // Set before begin(), which passes the options on. The HUD case keeps the good level, so
        // each round has one cause of failure.
        if (!c.badHud)
            levelOptions.m_worldFile = file("NO_LEVEL.TBW");
        ASSERT_NO_FATAL_FAILURE(begin(c.badHud));
        for (int i = 0; i < 300 && engine.getCount() > 0; ++i)
            engine.tick(0.1f);
        // The failure empties the whole stack: the play state goes too, not just the load state.
        EXPECT_EQ(engine.getCount(), 0);
        EXPECT_TRUE(levelData.m_finished);
        EXPECT_FALSE(levelData.m_completed);
        // Nobody heard the act was completed.
        EXPECT_FALSE(acts.completed);
        EXPECT_TRUE(calls.log.empty());
        engine.release();
        state = nullptr;
        // Reset for the next round, where a flag left over from this one could satisfy the check
        // on its own.
        levelData.m_finished = false;
        levelOptions.m_worldFile = file("LEVEL.TBW");
    }
}

TEST_F(LevelLoadStateTest, ATwoPlayerActGivesTheWorldOneViewerPerPlayer)
{
    for (int players : {1, 2})
    {
        SCOPED_TRACE(players);
        ASSERT_NO_FATAL_FAILURE(begin(false, players));
        for (int i = 0; i < 300 && loadOnStack(); ++i)
            engine.tick(0.1f);
        ASSERT_FALSE(loadOnStack());
        ASSERT_NE(level().getWorld(), nullptr);
        EXPECT_EQ(level().getWorld()->getViewerCount(), players);
        // Clears the stack before begin() pushes a new pair of states and overwrites both
        // pointers.
        engine.release();
        state = nullptr;
        calls.log.clear();
    }
}
} // namespace
