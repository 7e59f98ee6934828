// The level state: which play state an act gets, the archetype names of a
// battle act, the stack it builds (play state, "_FadeState", intros once,
// load state), a restart without intros, outros after a completed act, an
// unknown intro skipped, the act reported once per attempt, and the
// statistics of a level flushed with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aPlayStates_PlayStateSupport.h"
#include "engine/Application/kApplication.h"
#include "engine/Foundation/kFoundation_Statistician.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/PlayStates/aPlayStates_DeathmatchPlayState.h"
#include "game/PlayStates/aPlayStates_LevelLoadState.h"
#include "game/PlayStates/aPlayStates_LevelState.h"
#include "game/PlayStates/aPlayStates_LevelStateMaker.h"

void registerFactory_aXmlGameState();
void registerFactory_aFadeState();

using namespace playstatetest;

TEST(LevelStateChoice, ProfilingFirstThenBattleElseStory)
{
    struct tCase
    {
        bool profiling;
        std::int32_t mode;
        aLevelState::ePlayStateKind kind;
    };
    const tCase cases[] = {
        {false, aLevelOptions::GAME_MODE_STORY, aLevelState::PLAY_STATE_STORY},
        {false, aLevelOptions::GAME_MODE_NETWORK, aLevelState::PLAY_STATE_STORY},
        {false, aLevelOptions::GAME_MODE_BATTLE, aLevelState::PLAY_STATE_BATTLE},
        {true, aLevelOptions::GAME_MODE_BATTLE, aLevelState::PLAY_STATE_PROFILE},
        {true, aLevelOptions::GAME_MODE_STORY, aLevelState::PLAY_STATE_PROFILE},
    };
    for (const tCase& c : cases)
    {
        aLevelOptions options(kToken("ACT"), kTokenPath(), 0, 0, 0, 0);
        options.m_profiling = c.profiling;
        options.m_gameMode = c.mode;
        EXPECT_EQ(aLevelState::choosePlayState(options), c.kind) << c.profiling << " " << c.mode;
    }
}

TEST(LevelStateChoice, BattleArchetypesCarryTheDeathmatchPrefix)
{
    aLevelOptions options(kToken("ACT"), kTokenPath(), 0, 0, 0, 0);
    options.m_players.addPlayer(kToken("Hero"), true);
    options.m_players.addPlayer(kToken("Pal"), true);
    for (std::int32_t mode : {aLevelOptions::GAME_MODE_STORY, aLevelOptions::GAME_MODE_BATTLE})
    {
        options.m_gameMode = mode;
        ktArray<kToken> names;
        aLevelState::loadArchetypeNames(options, names);
        ASSERT_EQ(names.getCount(), 2);
        const bool battle = mode == aLevelOptions::GAME_MODE_BATTLE;
        EXPECT_STREQ(names[0].str(), battle ? "DeathmatchHero" : "Hero");
        EXPECT_STREQ(names[1].str(), battle ? "DeathmatchPal" : "Pal");
    }
}

namespace
{
const char* const kActXml = R"(<Act>
  <State type="aFadeState" name="IntroA" duration="1"/>
  <State type="aFadeState" name="IntroB" duration="1"/>
  <State type="NoSuchState" name="Broken"/>
  <State type="aFadeState" name="OutroA" duration="1"/>
  <State type="aFadeState" name="OutroB" duration="1"/>
</Act>)";

class LevelStateTest : public PlayStateFixture
{
protected:
    void SetUp() override
    {
        PlayStateFixture::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registerFactory_aXmlGameState();
            registerFactory_aFadeState();
            registered = true;
        }
        doc.Parse(kActXml);
        for (const kXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            elements.push_back(e);
        levelOptions.m_players.clear();
        levelOptions.m_players.addPlayer(kToken("Hero"), true);
        levelOptions.m_hudFile = file("HUD.TXT");
    }
    // Pushes a level state whose XML lists intros A, B (and a broken one)
    // and outros A, B; the lists are in push order.
    void begin()
    {
        ktArray<const kXmlElement*> intros, outros;
        intros.add(elements[2]);
        intros.add(elements[1]);
        intros.add(elements[0]);
        outros.add(elements[4]);
        outros.add(elements[3]);
        levelState = new (heap()) tTestLevelState();
        ASSERT_TRUE(levelState->initialise(game, levelOptions, acts, intros, outros));
        ASSERT_EQ(engine.pushState(levelState), levelState);
        engine.updateCurrentState();
        state = nullptr;
    }
    // The stack from the bottom, each state by name or kind.
    std::vector<std::string> describe() const
    {
        std::vector<std::string> out;
        const aGameState* top = engine.getTop();
        std::vector<const aGameState*> chain;
        for (const aGameState* s = top; s; s = engine.getParentState(*s))
            chain.insert(chain.begin(), s);
        for (const aGameState* s : chain)
        {
            if (s == levelState)
                out.push_back("level");
            else if (dynamic_cast<const aLevelLoadState*>(s))
                out.push_back("load");
            else if (dynamic_cast<const aPlayState*>(s))
                out.push_back("play");
            else
                out.push_back(s->getName().str());
        }
        return out;
    }
    aPlayState* playState() const
    {
        for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
            if (auto* p = dynamic_cast<const aPlayState*>(s))
                return const_cast<aPlayState*>(p);
        return nullptr;
    }

    TiXmlDocument doc;
    std::vector<const kXmlElement*> elements;
    tTestLevelState* levelState = nullptr;
};

TEST_F(LevelStateTest, TheStackIsPlayFadeIntrosThenLoadAndARestartHasNoIntros)
{
    ASSERT_NO_FATAL_FAILURE(begin());
    // The broken intro is skipped; IntroA (listed first) is pushed last; the
    // load state has put its own short fade above itself.
    EXPECT_EQ(describe(), (std::vector<std::string>{"level", "play", "_FadeState", "IntroB", "IntroA", "load", "Fade"}));
    auto* fade = dynamic_cast<aFadeState*>(engine.getGameState(kString("_FadeState")));
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->isFadeIn());
    EXPECT_EQ(levelState->made, (std::vector<aLevelState::ePlayStateKind>{aLevelState::PLAY_STATE_STORY}));
    EXPECT_EQ(aDialogSystem::get()->getDialogFile(), kToken("CharacterDialog.xml"));

    // The player manager restarts the act: the play state goes unfinished.
    engine.popTo(*levelState);
    engine.updateCurrentState();
    EXPECT_EQ(describe(), (std::vector<std::string>{"level", "play", "_FadeState", "load", "Fade"}));
    EXPECT_TRUE(acts.names.empty());
}

TEST_F(LevelStateTest, ACompletedActRunsOutroAThenBAndReportsOnce)
{
    ASSERT_NO_FATAL_FAILURE(begin());
    aPlayState* play = playState();
    ASSERT_NE(play, nullptr);
    // The play state reports the completion and leaves finished.
    play->processMessage(kToken("message_levelComplete"), kMessageVariantArray());
    levelState->getLevelData()->m_finished = true;
    levelState->getLevelData()->m_completed = true;
    engine.popTo(*levelState);
    engine.updateCurrentState();
    EXPECT_EQ(describe(), (std::vector<std::string>{"level", "OutroB", "OutroA"}));
    ASSERT_EQ(acts.names.size(), 1u);
    EXPECT_TRUE(acts.completed);
    EXPECT_EQ(engine.getPendingPops().getCount(), 1);
}

TEST_F(LevelStateTest, AnAttemptEndedWithoutAReportIsReportedNotCompletedWithoutOutros)
{
    ASSERT_NO_FATAL_FAILURE(begin());
    levelState->getLevelData()->m_finished = true;
    levelState->getLevelData()->m_completed = false;
    engine.popTo(*levelState);
    engine.updateCurrentState();
    ASSERT_EQ(acts.names.size(), 1u);
    EXPECT_EQ(acts.names[0], "ACT_1");
    EXPECT_FALSE(acts.completed);
    EXPECT_EQ(engine.getGameState(kString("OutroA")), nullptr);
}

// The campaign's maker: the state it makes is a level state for the act,
// reports to the handler it was given and runs the outro list, which the
// campaign keeps in push order, as it is (OutroA, listed first, runs first).
TEST_F(LevelStateTest, TheMakerMakesALevelStateThatKeepsTheCampaignsOrder)
{
    ktLinkedList<kXmlElement*> intro, outro;
    ASSERT_TRUE(outro.pushHead(const_cast<kXmlElement*>(elements[3])));
    ASSERT_TRUE(outro.pushHead(const_cast<kXmlElement*>(elements[4])));
    aLevelStateMaker maker;
    aGameState* made = maker.makeLevelState(heap(), game, levelOptions, acts, intro, outro);
    auto* level = dynamic_cast<aLevelState*>(made);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->getLevelData(), nullptr);
    level->getLevelData()->m_finished = true;
    level->getLevelData()->m_completed = true;
    ASSERT_EQ(engine.pushState(level), level);
    engine.updateCurrentState();
    std::vector<std::string> stack;
    for (const aGameState* s = engine.getTop(); s && s != level; s = engine.getParentState(*s))
        stack.insert(stack.begin(), s->getName().str());
    EXPECT_EQ(stack, (std::vector<std::string>{"OutroB", "OutroA"}));

    // The attempt ended without a report of its own: the level state made
    // one, to the handler the maker was given.
    ASSERT_EQ(acts.names.size(), 1u);
    EXPECT_EQ(acts.names[0], "ACT_1");
}
// An application that runs nothing: the level state asks it only to flush.
struct tIdleApplication : kApplication
{
    bool onInitialise() override { return true; }
    void onKill() override {}
    bool onHeartBeat() override { return true; }
    void render() override {}
};

TEST(LevelStateShutdown, FlushesTheStatisticsTheLevelRecorded)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    ASSERT_TRUE(ktSingleton<kApplication>::replace<tIdleApplication>(heap));
    ASSERT_TRUE(kStatistician::create(heap));
    kStatistician& stats = *kStatistician::get();
    stats.setPerformanceStatCount(kStatistician::RENDERED_OBJECTS, 12);
    // The level's services start with the state and stop when it goes.
    aLevelState* level = new (heap) aLevelState();
    EXPECT_EQ(stats.getPerformanceStatCount(kStatistician::RENDERED_OBJECTS), 12);
    delete level;
    EXPECT_EQ(stats.getPerformanceStatCount(kStatistician::RENDERED_OBJECTS), 0)
        << "the next level's profiler starts from nothing";
    kStatistician::destroy();
    ktSingleton<kApplication>::destroy();
}
} // namespace
