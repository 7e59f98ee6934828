// The battle-select screen: the lists it hands the presentation, the limit
// ladder and mode toggle, the limits a battle request writes, and the last
// choice shown again after the battle; the battle results under the
// controllers' numbers and how they close.
#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_BattleSelectState.h"
#include "game/MenuStates/aMenuStates_DMPostGameState.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

namespace
{
using namespace menutest;

// Drives two front-end screens through a menu stack built from this XML and checks what each one
// sends its presentation. The battle-select tests write properties, call the presentation's
// callbacks by name, run a frame, then compare the properties, the menu options or the recorded
// messages. The results tests fill the menu options, the active controllers and the statistics
// first, because the screen shows them once it has been pushed. Frames have to be stepped between
// a request and its check, and a screen pointer must be fetched again whenever the screen has been
// reopened.
const char* const kBattleSelectMenu = R"(<Menu>
  <Presentations start="BATTLE">
    <Presentation name="BATTLE" file="MENU/A.BNI" type="aBattleSelectState"/>
    <Presentation name="DMCHARJOIN" file="MENU/B.BNI"/>
  </Presentations>
</Menu>)";

const kToken BATTLE_CONTRACT("BattleContract");

struct BattleSelectTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kBattleSelectMenu);
        controllers().activateController(0);
        step();
        step();
        // A fatal assertion returns only from the function it stands in, so without this wrapper a
        // failed takeScreen would let the setup carry on.
        ASSERT_NO_FATAL_FAILURE(takeScreen());
    }
    // Fetches the battle select from the top of the stack and requires its presentation to be
    // loaded, since the properties are set and read through its handle. Needed after each
    // reopening, as the old pointer may no longer be the screen shown.
    void takeScreen()
    {
        screen = dynamic_cast<aBattleSelectState*>(top());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isPresentationLoaded());
    }
    // The battle select closed and opened again: a presentation without
    // properties.
    void reopen()
    {
        engine.popState(*screen);
        step();
        step();
        step();
        ASSERT_NO_FATAL_FAILURE(takeScreen());
    }
    void set(const char* property, const char* value)
    {
        gui().setProperty(screen->getPresentationHandle(), BATTLE_CONTRACT, kToken(property), kString(value));
    }
    std::string get(const char* property) const
    {
        // The placeholder survives when the property was not set, which lets a test tell an absent
        // property from an empty one.
        kString value("(absent)");
        gui().getProperty(screen->getPresentationHandle(), BATTLE_CONTRACT, kToken(property), value);
        return value.c_str();
    }
    void call(const char* name)
    {
        callback(*screen, name);
        step();
    }

    aBattleSelectState* screen = nullptr;
};

TEST_F(BattleSelectTest, TheListsAreSetThenAnnouncedAndNoLastChoiceAtFirst)
{
    // The whole list is compared, so the order counts and a "lastselected" message on a first
    // visit would fail the test.
    EXPECT_EQ(received(*screen),
              (std::vector<std::string>{"BattleContract.setMaps=VARNLOCK\nSKELDMOOR\nQUELLWICK\nGRIX WORLD",
                                        "BattleContract.setLimits=1\n2\n5\n10\n15\n20",
                                        "BattleContract:onGetOptions"}));
    EXPECT_EQ(screen->getMapTable().getCount(), 4);
    // The table is keyed by the name shown in the list and holds the level's token, here "DM4" for
    // the fourth map.
    const auto* grix = screen->getMapTable().find(kToken("GRIX WORLD"));
    ASSERT_NE(grix, screen->getMapTable().end());
    EXPECT_STREQ(grix->data().str(), "DM4");
}

TEST_F(BattleSelectTest, TheLimitLadder)
{
    // Without a limit shown the screen starts from 10.
    call("onLimitInc");
    EXPECT_EQ(get("selectedLimit"), "15");
    // The step up has left "15" in the property. Only a fresh presentation has no limit again, so
    // that the step down also starts from 10 and gives 5.
    ASSERT_NO_FATAL_FAILURE(reopen());
    call("onLimitDec");
    EXPECT_EQ(get("selectedLimit"), "5");

    // On the ladder 1, 2, 5, 10, 15, 20 a request moves one rung and stops at either end. A value
    // that is no rung jumps to the end in the direction asked: 7 goes up to 20, not to 10, and
    // down to 1. Empty text is such a value too, unlike an absent property, which counts as 10.
    const struct
    {
        const char* from;
        const char* request;
        const char* to;
    } cases[] = {
        {"20", "onLimitInc", "20"}, {"7", "onLimitInc", "20"}, {"2", "onLimitInc", "5"},
        {"1", "onLimitInc", "2"},   {"", "onLimitInc", "20"},  {"15", "onLimitInc", "20"},
        {"1", "onLimitDec", "1"},   {"7", "onLimitDec", "1"},  {"5", "onLimitDec", "2"},
        {"20", "onLimitDec", "15"}, {"2", "onLimitDec", "1"},
    };
    for (const auto& c : cases)
    {
        set("selectedLimit", c.from);
        call(c.request);
        EXPECT_EQ(get("selectedLimit"), c.to) << c.request << " from " << c.from;
    }
}

TEST_F(BattleSelectTest, ModeToggle)
{
    call("onModeToggle");
    EXPECT_EQ(get("selectedMode"), "(absent)") << "nothing to toggle";
    // Only the exact text "Time" turns into "Kills"; anything else tried here, "time" and empty
    // text included, turns into "Time".
    const struct
    {
        const char* from;
        const char* to;
    } cases[] = {{"Kills", "Time"}, {"Time", "Kills"}, {"time", "Time"}, {"", "Time"}};
    for (const auto& c : cases)
    {
        set("selectedMode", c.from);
        call("onModeToggle");
        EXPECT_EQ(get("selectedMode"), c.to) << c.from;
    }
}

TEST_F(BattleSelectTest, BattleRequestWritesTheLimitsAndTheLastChoiceComesBack)
{
    aMenuOptions& options = root->getMenuOptions();
    // The limit goes to the option its mode uses and the other option becomes 0. Time is entered
    // in minutes and stored in seconds, so "10" gives 600. An empty limit is written as 0, while
    // an absent one writes neither option.
    const struct
    {
        const char* mode;  // null: absent
        const char* limit; // null: absent
        int killLimit;
        float timeLimit;
    } cases[] = {
        {"Time", "10", 0, 600.0f},     {"Kills", "10", 10, 0.0f},
        {nullptr, "5", 5, 0.0f},       // an unreadable mode counts as kills
        {"Time", nullptr, 77, 123.0f}, // the limits stay
        {"Time", "", 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Each case needs a fresh screen, or a mode or limit set by the case before would still be
        // there when this one means it to be absent.
        ASSERT_NO_FATAL_FAILURE(reopen());
        // Values that no case would write, so an option left alone can be told from one set to 0.
        options.setDeathmatchKillLimit(77);
        options.setDeathmatchTimeLimit(123.0f);
        set("selectedMap", "DM3");
        if (c.mode)
            set("selectedMode", c.mode);
        if (c.limit)
            set("selectedLimit", c.limit);
        call("onBattle");
        EXPECT_EQ(options.getDeathmatchKillLimit(), c.killLimit) << c.mode << " " << c.limit;
        EXPECT_FLOAT_EQ(options.getDeathmatchTimeLimit(), c.timeLimit) << c.mode << " " << c.limit;
        EXPECT_STREQ(engine.getTop()->getName().str(), "DMCHARJOIN");
        kToken level;
        root->lastLevelSelected(level);
        EXPECT_STREQ(level.str(), "DM3");
        EXPECT_FALSE(screen->isFirstBattleSelect());
        // Back from the join screen: the choice read is shown again.
        engine.popState(*engine.getTop());
        step();
        step();
        ASSERT_NO_FATAL_FAILURE(takeScreen());
        const std::vector<std::string> sent = received(*screen);
        // The three opening messages come again, followed by the three of the last choice. The
        // count is asserted first because the lines below index into the list.
        ASSERT_EQ(sent.size(), 6u);
        EXPECT_EQ(sent[3], "BattleContract.lastselectedMap=DM3");
        // A property not read leaves the last one read, none on a new screen.
        EXPECT_EQ(sent[4], "BattleContract.lastselectedMode=" + std::string(c.mode ? c.mode : ""));
        EXPECT_EQ(sent[5], "BattleContract.lastselectedLimit=" + std::string(c.limit ? c.limit : ""));
    }
}

// A fixture of its own, because BattleSelectTest's setup would already start the menu that does
// have a join screen.
struct BattleSelectWithoutJoinTest : MenuFixture
{
};

TEST_F(BattleSelectWithoutJoinTest, AJoinScreenThatCannotOpenLeavesNoLastChoice)
{
    startMenus(R"(<Menu><Presentations start="BATTLE">
                    <Presentation name="BATTLE" file="MENU/A.BNI" type="aBattleSelectState"/>
                  </Presentations></Menu>)");
    controllers().activateController(0);
    step();
    step();
    auto* screen = dynamic_cast<aBattleSelectState*>(top());
    ASSERT_NE(screen, nullptr);
    // No mode is set, so the limit counts as kills and 15 is expected as the kill limit below.
    gui().setProperty(screen->getPresentationHandle(), BATTLE_CONTRACT, kToken("selectedLimit"),
                      kString("15"));
    callback(*screen, "onBattle");
    step();
    EXPECT_EQ(top(), screen);
    // The flag changes only when the join screen opens; a failed attempt still counts as a first
    // visit.
    EXPECT_TRUE(screen->isFirstBattleSelect());
    EXPECT_EQ(root->getMenuOptions().getDeathmatchKillLimit(), 15) << "the limits are written all the same";
}

struct DMPostGameTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kBattleSelectMenu);
        step();
        step();
    }
    // A battle of the given players' characters on the active ports, then
    // the results screen on top.
    aDMPostGameState* results(std::initializer_list<int> ports, std::initializer_list<const char*> characters)
    {
        // Characters and ports pair up by position: with ports 0 and 2, the second character
        // belongs to port 2.
        aMenuOptions& options = root->getMenuOptions();
        options.clearSelectedCharacters();
        for (const char* c : characters)
            options.addSelectedCharacter(kToken(c));
        controllers().deactivateControllers();
        for (const int p : ports)
            controllers().activateController(p);
        // Statistics are recorded by player index, not by port. Player 1 here is whoever holds the
        // second active port.
        aGamePlayStatistics& stats = root->getGameplayStatistics();
        declareStatistics(stats);
        stats.levelStarted(kToken("DM1"), 3, false, true);
        // Player 0 gets kills but fires no shot, which covers an accuracy without shots to divide
        // by; 0 is expected.
        for (int k = 0; k < 3; ++k)
            stats.recordPlayerKill(0, kToken("GRIX"), true);
        // Deaths first: a death may take back what was gained since the
        // last checkpoint.
        stats.recordPlayerDeath(1, kToken("RUKO"), true);
        stats.recordPlayerDeath(1, kToken("RUKO"), true);
        stats.recordPlayerKill(1, kToken("RUKO"), true);
        for (int s = 0; s < 3; ++s)
            stats.recordPlayerShot(1);
        stats.recordPlayerShotConnected(1);
        stats.recordPlayerShotConnected(1);
        stats.levelCompleted(ktArray<kToken>());
        aBaseUiFaceState* screen = new (heap()) aDMPostGameState();
        screen->uiFaceInitialise(kToken("DMPOSTGAME"), kTokenPath(kString("MENU/B.BNI")), root);
        engine.pushState(screen);
        step();
        step();
        return dynamic_cast<aDMPostGameState*>(screen);
    }
};

TEST_F(DMPostGameTest, ResultsAreShownUnderTheControllersNumbers)
{
    // Three characters but two active controllers: the third player has no
    // slot and is not shown.
    aDMPostGameState* screen = results({0, 2}, {"Ruko", "Grix", "Plimm"});
    ASSERT_NE(screen, nullptr);
    // Player index 1 sits on port 2, so its figures appear under "p3". Comparing the whole list
    // also proves that nothing is sent for the unused "p2" or for Plimm.
    EXPECT_EQ(received(*screen), (std::vector<std::string>{
                                     "DMStats.p1character=Ruko",
                                     "DMStats.p1kills=3",
                                     "DMStats.p1deaths=0",
                                     "DMStats.p1accuracy=0",
                                     "DMStats.p1on=true",
                                     "DMStats.p1player=Player 1",
                                     "DMStats.p3character=Grix",
                                     "DMStats.p3kills=1",
                                     "DMStats.p3deaths=2",
                                     "DMStats.p3accuracy=66", // 2 of 3 shots: 66.7 %
                                     "DMStats.p3on=true",
                                     "DMStats.p3player=Player 3",
                                 }));
}

TEST_F(DMPostGameTest, SelectFromAPlayingControllerCloses)
{
    aDMPostGameState* screen = results({0, 2}, {"Ruko", "Grix"});
    ASSERT_NE(screen, nullptr);
    // Drops the sounds made so far, so that the check below sees only what closing the screen
    // plays.
    root->sounds.clear();
    pads[1].tapped = SELECT;
    step();
    EXPECT_EQ(engine.getTop(), screen) << "port 1 did not play";
    pads[2].tapped = SELECT;
    step();
    // The closed screen's pointer is only compared from here on, not followed, as the object may
    // be gone.
    EXPECT_NE(engine.getTop(), screen);
    EXPECT_EQ(root->sounds, std::vector<std::string>{"BACK"});

    // Empty lists leave no controller active and no character selected, the case in which port 3
    // may close the screen.
    screen = results({}, {});
    ASSERT_NE(screen, nullptr);
    root->sounds.clear();
    pads[3].tapped = SELECT;
    step();
    EXPECT_NE(engine.getTop(), screen) << "with nobody active, anyone closes";
    // Closing in this case plays no back sound, unlike the close by a playing controller above.
    EXPECT_TRUE(root->sounds.empty());
}
} // namespace
