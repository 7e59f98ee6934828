// The story results: what a finished level hands to the campaign (statues,
// skins, best scores), the values shown for one or two players, the kills
// of "C1A3", the second title, a level without player names, and a quit
// level closing the screen at once.
#include <algorithm>

#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_PostGameState.h"
#include "game/PlayStates/aPlayStates_GameWorkingData.h"

namespace
{
using namespace menutest;

// The single entry gives the root state something to start on. The results screen is not listed
// here: results() makes it and pushes it over MAIN.
const char* const kPostGameMenu = R"(<Menu>
  <Presentations start="MAIN">
    <Presentation name="MAIN" file="MENU/MAIN.BNI"/>
  </Presentations>
</Menu>)";

// The campaign's answers about the last level, set by each test, and what
// the screen hands back.
class tLevelMenuState : public tRecordingMenuState
{
public:
    void getLastLogicalNames(ktArray<kToken>& out) override
    {
        // Cleared first, so that an empty list of names leaves the caller with none, the case of a
        // level naming no players.
        out.clear();
        for (const char* n : names)
            out.add(kToken(n));
    }
    void lastLevelPlayed(kToken& level) override { level = kToken(played); }
    bool wasLastLevelCompleted() override { return completed; }
    bool isLevelCanon(const kToken&) override { return canon; }
    void updateLastLevelBestScores(long coins, long veltrium, long kills, long deaths, long combo,
                                   long time) override
    {
        // Kept in the order of the arguments, combo before time: {4, 2, 5, 0, 0, 125} is 4 coins,
        // 2 Veltrium, 5 kills, no deaths, no combo and 125 seconds.
        best.push_back({coins, veltrium, kills, deaths, combo, time});
    }
    // Statues and skins go into one list, so a test also sees which of the two kinds was unlocked
    // first.
    void unlockStatue(kToken& statue) override { unlocked.push_back(statue.str()); }
    void unlockSkin(kToken& skin) override { unlocked.push_back(skin.str()); }

    // The first name is the first player's title and the second name the second title. With a
    // single name the screen repeats it or leaves the second title empty, depending on the
    // selected level.
    std::vector<const char*> names{"Ruko"};
    // Both the answer to lastLevelPlayed() and the name playLevel() starts the statistics with, so
    // a test that changes it must do so before playLevel().
    const char* played = "C2A1";
    bool completed = true;
    bool canon = false;
    std::vector<std::vector<long>> best;
    std::vector<std::string> unlocked;
};

struct PostGameTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kPostGameMenu, {},
                   []() -> tRecordingMenuState* { return new (heap()) tLevelMenuState(); });
        // Holds because the factory given to startMenus() makes root a tLevelMenuState;
        // static_cast itself checks nothing.
        level = static_cast<tLevelMenuState*>(root);
        controllers().activateController(0);
        step();
        step();
        declareStatistics(root->getGameplayStatistics());
    }
    // A level of players: player 0 gathers 4 coins, 2 Veltrium and 5 kills,
    // player 1 one coin and 2 kills after dying once; 125.9 s pass.
    void playLevel(int players)
    {
        aGamePlayStatistics& stats = root->getGameplayStatistics();
        // Starting a level drops the counts of the one before: a test that calls this once per
        // case still reads 5 kills each time, not 10, 15 and so on.
        stats.levelStarted(kToken(level->played), players, false, false);
        // Player 1's events are recorded even when players is 1. The one-player results must then
        // leave them out: 0 deaths and 4 coins, not 1 and 5.
        stats.recordPlayerDeath(1, kToken("GRUNT"), false);
        for (int i = 0; i < 4; ++i)
            stats.recordCoinCollected(0);
        stats.recordVeltriumCollected(0);
        stats.recordVeltriumCollected(0);
        for (int i = 0; i < 5; ++i)
            stats.recordPlayerKill(0, kToken("GRUNT"), false);
        stats.recordCoinCollected(1);
        stats.recordPlayerKill(1, kToken("GRUNT"), false);
        stats.recordPlayerKill(1, kToken("GRUNT"), false);
        // The screen shows whole seconds with the fraction dropped, so 125.9 reads 125 and not
        // 126.
        stats.incrementPlayTime(125.9f);
        stats.levelCompleted(ktArray<kToken>());
    }
    aPostGameState* results(int players)
    {
        // With one player the screen gives 8 values, ending in the second title; with two it gives
        // 14, the second title being followed by that player's six figures.
        root->getMenuOptions().setNumPlayers(players);
        aBaseUiFaceState* screen = new (heap()) aPostGameState();
        screen->uiFaceInitialise(kToken("POSTGAME"), kTokenPath(kString("MENU/A.BNI")), root);
        engine.pushState(screen);
        // Cast before the steps, because the results of a quit level close during them and the
        // object may be gone afterwards.
        auto* results = dynamic_cast<aPostGameState*>(screen);
        step();
        step();
        return results;
    }
    // The values in screen order: title, coins, Veltrium, kills, deaths, combo, seconds, second
    // title, then the second player's figures if there are two. An empty token becomes "", so a
    // missing title can be compared as text.
    static std::vector<std::string> values(const aPostGameState& screen)
    {
        std::vector<std::string> out;
        for (const kToken& t : screen.getStatValues())
            out.push_back(t.isEmpty() ? "" : t.str());
        return out;
    }

    tLevelMenuState* level = nullptr;
};

TEST_F(PostGameTest, OnePlayerResultsAndBestScores)
{
    playLevel(1);
    // The selected level decides the second title and the played one how kills count. X9 is
    // neither canon nor the tutorial, so the single name appears twice, while C2A1 counts all 5
    // kills.
    root->selectLevel(kToken("X9"));
    aPostGameState* screen = results(1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(values(*screen), (std::vector<std::string>{"Ruko", "4", "2", "5", "0", "0", "125", "Ruko"}))
        << "an extras level repeats the title";
    EXPECT_EQ(level->best, (std::vector<std::vector<long>>{{4, 2, 5, 0, 0, 125}}));
    const std::vector<std::string> sent = received(*screen);
    // One tick's worth of properties, eleven in sending order. The second title is sent even for
    // one player, but none of the second player's figures are.
    const std::vector<std::string> once = {
        "PostGameStatsContract.numPlayers=1",   "PostGameStatsContract.p1gamertag=",
        "PostGameStatsContract.p1title=Ruko",   "PostGameStatsContract.p1coins=4",
        "PostGameStatsContract.p1veltrium=2",   "PostGameStatsContract.p1kills=5",
        "PostGameStatsContract.p1deaths=0",     "PostGameStatsContract.p1combo=0",
        "PostGameStatsContract.p1time=125",     "PostGameStatsContract.p2title=Ruko",
        "PostGameStatsContract.updateOnce=true"};
    // Fatal when too few were sent, since the range compared next takes the first eleven without
    // looking at the end of the list.
    ASSERT_GE(sent.size(), once.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(once.size())),
              once);
    // The two steps in results() may send the batch more than once: 11, 22 or 33 properties pass,
    // a batch broken off in the middle does not.
    EXPECT_EQ(sent.size() % once.size(), 0u) << "the same values again every tick";
}

TEST_F(PostGameTest, SecondTitleHackedKillsAndMissingNames)
{
    // The last row shows that a second name wins over the canon rule: Vorlan appears although the
    // level is canon and only one player took part.
    const struct
    {
        const char* selected;
        bool canon;
        const char* played;
        std::vector<const char*> names;
        const char* p1title;
        const char* kills;
        const char* p2title;
    } cases[] = {
        {"C2A1", true, "C2A1", {"Ruko"}, "Ruko", "5", ""},          // canon: no second title
        {"TRAINING", false, "TRAINING", {"Ruko"}, "Ruko", "5", ""}, // nor in the tutorial
        {"X9", false, "C1A3", {"Ruko"}, "Ruko", "1", "Ruko"},       // kills count once in C1A3
        {"X9", false, "C2A1", {}, "", "5", ""},                     // a level naming no players
        {"C2A1", true, "C2A1", {"Ruko", "Vorlan"}, "Ruko", "5", "Vorlan"},
    };
    // The answers are set before playLevel() and results(), which read them. One fixture serves
    // all rows, so each row sets canon, played, names and the selected level anew.
    for (const auto& c : cases)
    {
        level->canon = c.canon;
        level->played = c.played;
        level->names = c.names;
        root->selectLevel(kToken(c.selected));
        playLevel(1);
        aPostGameState* screen = results(1);
        ASSERT_NE(screen, nullptr);
        const std::vector<std::string> v = values(*screen);
        // Seven values for the player and the second title; fatal, because the checks below index
        // up to 7.
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(v[0], c.p1title) << c.selected << " " << c.played;
        EXPECT_EQ(v[3], c.kills) << c.selected << " " << c.played;
        EXPECT_EQ(v[7], c.p2title) << c.selected << " " << c.played;
        ASSERT_FALSE(level->best.empty());
        // The list of best scores grows from row to row, so the last element belongs to this one;
        // index 2 is the kills.
        EXPECT_EQ(std::to_string(level->best.back()[2]), c.kills) << "recorded as shown";
        // A completed level's screen stays up by itself. It is popped and a step run before the
        // next row pushes another under the same name.
        engine.popState(*screen);
        step();
    }
}

TEST_F(PostGameTest, TwoPlayersShareTheFirstPlayersTime)
{
    level->names = {"Ruko", "Vorlan"};
    playLevel(2);
    aPostGameState* screen = results(2);
    ASSERT_NE(screen, nullptr);
    // The play time was added once and for no particular player, so 125 appears in both halves;
    // the 1 death is the one recorded for player 1.
    EXPECT_EQ(values(*screen), (std::vector<std::string>{"Ruko", "4", "2", "5", "0", "0", "125", "Vorlan",
                                                         "1", "0", "2", "1", "0", "125"}));
    const std::vector<std::string> sent = received(*screen);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "PostGameStatsContract.p2deaths=1"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "PostGameStatsContract.p2time=125"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "PostGameStatsContract.p2gamertag="), sent.end());
}

TEST_F(PostGameTest, AQuitLevelUnlocksWhatWasFoundAndCloses)
{
    // This answer alone makes the level a quit one: playLevel() still ends the statistics with
    // levelCompleted().
    level->completed = false;
    aGameWorkingData& working = root->getGameWorkingData();
    working.recordStatueCollected(0, kToken("GOLDEN_RUKO"));
    working.m_skinsCollected.add(kToken("RED_SKIN"));
    playLevel(1);
    // The pointer is only compared with null, as the screen has already left the stack here.
    EXPECT_NE(results(1), nullptr);
    EXPECT_EQ(engine.getGameState(kString("POSTGAME")), nullptr);
    // The statue comes before the skin, and both finds are handed over although the level was not
    // finished. The two working lists are emptied, so the same finds are not left for a later
    // level.
    EXPECT_EQ(level->unlocked, (std::vector<std::string>{"GOLDEN_RUKO", "RED_SKIN"}));
    EXPECT_TRUE(working.m_statuesCollected.isEmpty());
    EXPECT_TRUE(working.m_skinsCollected.isEmpty());
    EXPECT_TRUE(level->best.empty());
}
} // namespace
