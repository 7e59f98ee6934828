// The language screen (any controller drives it and becomes the active one
// on going on; the language set by name) and the level-select screen (the
// proposed level, the unlock data, the focused level's best scores, and
// where a choice leads).
#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_LanguageState.h"
#include "game/MenuStates/aMenuStates_LevelSelectState.h"

namespace
{
using namespace menutest;

// LANGUAGE comes first, so the language tests find their screen on top after two steps, while the
// level-select tests have to open LEVELSELECT themselves. TITLE and STORYCHARJOIN are there as
// destinations, recognised by name alone.
const char* const kLevelSelectMenu = R"(<Menu>
  <Presentations start="LANGUAGE">
    <Presentation name="LANGUAGE" file="MENU/MAIN.BNI" type="aLanguageState"/>
    <Presentation name="TITLE" file="MENU/TITLE.BNI"/>
    <Presentation name="LEVELSELECT" file="MENU/A.BNI" type="aLevelSelectState"/>
    <Presentation name="STORYCHARJOIN" file="MENU/B.BNI"/>
  </Presentations>
</Menu>)";

// The same without the story join screen.
const char* const kMenuWithoutJoin = R"(<Menu>
  <Presentations start="LEVELSELECT">
    <Presentation name="LEVELSELECT" file="MENU/A.BNI" type="aLevelSelectState"/>
  </Presentations>
</Menu>)";

// A campaign told by the test: story levels C1A1..C1A3 (C1A1 and C1A2
// open), extras X1 (open) and X2.
class tLevelsMenuState : public tRecordingMenuState
{
public:
    // C1A3 is left out on purpose: a story level missing from this list is what the screen treats
    // as locked. The order of the entries is also the order in which the unlock data is expected
    // to arrive.
    void getListOfUnlockedCanonLevels(ktArray<kToken>& out) override
    {
        out.add(kToken("C1A1"));
        out.add(kToken("C1A2"));
    }
    void getListOfUnlockedExtrasLevels(ktArray<kToken>& out) override { out.add(kToken("X1")); }
    bool isLevelCanon(const kToken& level) override { return level.str()[0] == 'C'; }
    void getNextProgressiveLevel(kToken& next, bool) override { next = kToken("C1A2"); }
    void getNextSequentialLevel(const kToken& level, kToken& next) override
    {
        // The suffix makes a name that can only have come from this call: C1A1 gives "C1A1+1".
        next = kToken((std::string(level.str()) + "+1").c_str());
    }
    bool wasLastLevelCompleted() override { return completed; }
    void getBestLevelScores(const kToken& level, long& coins, long& veltrium, long& kills, long& deaths,
                            long& combo, long& time) override
    {
        // For other levels the outputs are left untouched, so the values the screen put there
        // beforehand show through, seen as -1 in the scores test.
        if (std::string(level.str()) != "C1A1")
            return;
        // Six different numbers, so that two scores swapped on the way to the presentation would
        // show. The screen sends them in another order than these parameters.
        coins = 11;
        veltrium = 22;
        kills = 33;
        deaths = 44;
        combo = 55;
        time = 66;
    }
    bool completed = false;
};

tRecordingMenuState* makeLevels()
{
    return new (ScreenFixture::heap()) tLevelsMenuState();
}

struct LevelSelectTest : MenuFixture
{
    // Takes either menu: the one without the join screen starts on level select, the other on the
    // language screen, from which level select is opened by name. The assertions only leave this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void open(const char* menu)
    {
        startMenus(menu, {}, makeLevels);
        // The cast holds because makeLevels, handed to startMenus just above, builds the root
        // state.
        levels = static_cast<tLevelsMenuState*>(root);
        controllers().activateController(0);
        step();
        step();
        screen = dynamic_cast<aLevelSelectState*>(top());
        if (!screen)
            screen = openMenu<aLevelSelectState>("LEVELSELECT");
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isPresentationLoaded());
    }
    std::string proposed() const
    {
        // The starting text matches no level name, so it can't be mistaken for a proposal.
        kString value("(none)");
        gui().getProperty(screen->getPresentationHandle(), kToken("LevelUnlock"), kToken("progressiveLevel"),
                          value);
        return value.c_str();
    }
    void choose(const char* level)
    {
        callback(*screen, "onSelectLevel", level);
        step();
    }

    tLevelsMenuState* levels = nullptr;
    aLevelSelectState* screen = nullptr;
};

// The first visit proposes the story's next level, C1A2. After C1A1 was chosen, each return to the
// screen proposes C1A1 again if it was not completed, or "C1A1+1" if it was.
TEST_F(LevelSelectTest, ProposesTheStoryThenTheLastLevelOrTheOneAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(open(kLevelSelectMenu));
    EXPECT_EQ(proposed(), "C1A2") << "first visit: where the story stands";
    choose("C1A1");
    EXPECT_STREQ(engine.getTop()->getName().str(), "STORYCHARJOIN");
    kToken selected;
    root->lastLevelSelected(selected);
    EXPECT_STREQ(selected.str(), "C1A1");
    EXPECT_FALSE(screen->isFirstVisit());
    for (const bool completed : {false, true})
    {
        levels->completed = completed;
        engine.popState(*engine.getTop());
        step();
        step();
        ASSERT_EQ(top(), screen);
        EXPECT_EQ(proposed(), completed ? "C1A1+1" : "C1A1");
        // Puts the join screen back on top, so that the next round has a state to pop.
        ASSERT_TRUE(root->pushMenu(kToken("STORYCHARJOIN"), engine, false));
        step();
    }
}

TEST_F(LevelSelectTest, UnlockDataAndTheFocusedLevelsScores)
{
    ASSERT_NO_FATAL_FAILURE(open(kLevelSelectMenu));
    // What arrived while the screen loaded is counted here and cut off below, leaving only what
    // the later steps send.
    const std::size_t loaded = received(*screen).size();
    step();
    EXPECT_EQ(received(*screen).size(), loaded) << "no level focused: no scores";

    // The request for unlock data and the new focus are handled in the same step: the scores go
    // out first, then one entry per unlocked level, then the closing event.
    callback(*screen, "onGetLevelData");
    gui().setProperty(screen->getPresentationHandle(), aBaseUiFaceState::UICONTRACT_CLASS,
                      kToken("focusedLevel"), kString("C1A1"));
    step();
    std::vector<std::string> sent = received(*screen);
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(loaded));
    EXPECT_EQ(sent, (std::vector<std::string>{"UIContract.focusedLevel=C1A1", // set by the test
                                              "UIContract.coins=11", "UIContract.kills=33",
                                              "UIContract.veltrium=22", "UIContract.deaths=44",
                                              "UIContract.time=66", "UIContract.combo=55",
                                              "LevelUnlock.C1A1=true", "LevelUnlock.C1A2=true",
                                              "LevelUnlock.X1=true", "LevelUnlock:onLevelDataSet"}));

    gui().setProperty(screen->getPresentationHandle(), aBaseUiFaceState::UICONTRACT_CLASS,
                      kToken("focusedLevel"), kString("X2"));
    step();
    sent = received(*screen);
    // Only the last six messages are compared, as the list still holds everything sent earlier.
    EXPECT_EQ(
        std::vector<std::string>(sent.end() - 6, sent.end()),
        (std::vector<std::string>{"UIContract.coins=-1", "UIContract.kills=-1", "UIContract.veltrium=-1",
                                  "UIContract.deaths=-1", "UIContract.time=-1", "UIContract.combo=-1"}))
        << "nothing recorded";
}

TEST_F(LevelSelectTest, LockedAndExtrasLevels)
{
    ASSERT_NO_FATAL_FAILURE(open(kLevelSelectMenu));
    // A locked story level, a locked extra and an empty name are all refused: the screen stays on
    // top and the visit still counts as the first.
    for (const char* locked : {"C1A3", "X2", ""})
    {
        choose(locked);
        EXPECT_EQ(top(), screen) << locked;
        EXPECT_TRUE(screen->isFirstVisit()) << locked;
    }
    EXPECT_TRUE(root->launches.empty());
    EXPECT_EQ(screen->testLevelLocked(kToken("X1")), 0);
    EXPECT_EQ(screen->testLevelLocked(kToken("C1A3")), 1);

    // Starts from two players so that the drop to one can be seen.
    root->getMenuOptions().setNumPlayers(2);
    choose("X1");
    // An extras level launches directly, where a story level goes to the join screen first.
    EXPECT_EQ(root->launches, std::vector<std::string>{"X1"});
    EXPECT_EQ(root->getMenuOptions().getNumPlayers(), 1) << "an extras level is played alone";
    kToken selected;
    root->lastLevelSelected(selected);
    EXPECT_STREQ(selected.str(), "X1");
    EXPECT_FALSE(screen->isFirstVisit());
}

// With no STORYCHARJOIN to go to, the unlocked level is not recorded as selected, yet the first
// visit is over, unlike after a locked choice.
TEST_F(LevelSelectTest, AStoryLevelWithoutTheJoinScreenSelectsNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(kMenuWithoutJoin));
    choose("C1A1");
    EXPECT_EQ(top(), screen);
    kToken selected;
    root->lastLevelSelected(selected);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_FALSE(screen->isFirstVisit());
}

struct LanguageTest : MenuFixture
{
    // No controller is activated here, so each test decides which ones are. A fatal failure in
    // SetUp keeps the test body from running with a null screen.
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kLevelSelectMenu);
        step();
        step();
        screen = dynamic_cast<aLanguageState*>(top());
        ASSERT_NE(screen, nullptr);
    }
    aLanguageState* screen = nullptr;
};

TEST_F(LanguageTest, TheControllerLastUsedBecomesActiveOnGoingOn)
{
    controllers().activateController(0);
    step();
    EXPECT_EQ(controllers().getActiveControllerCount(), 0) << "no controller stays active here";
    // Port 2, not the port 0 activated above, so the active controller found at the end must come
    // from this press.
    pads[2].tapped = DOWN;
    step();
    callback(*screen, "onAttemptProceedLanguage");
    step();
    EXPECT_STREQ(engine.getTop()->getName().str(), "TITLE");
    ASSERT_EQ(controllers().getActiveControllerCount(), 1);
    EXPECT_EQ(controllers().getActiveControllerPort(0), 2);
    EXPECT_EQ(root->sounds, std::vector<std::string>{"SELECT"});
}

TEST_F(LanguageTest, TheLanguageIsSetByName)
{
    callback(*screen, "onLanguageSet", "Deutsch");
    step();
    EXPECT_STREQ(aLanguageSystem::get()->m_currentLanguage.str(), "Deutsch");
    // A callback without an argument clears the name set before; "Deutsch" does not stay.
    callback(*screen, "onLanguageSet");
    step();
    EXPECT_TRUE(aLanguageSystem::get()->m_currentLanguage.isEmpty()) << "no name: the empty name";
}
} // namespace
