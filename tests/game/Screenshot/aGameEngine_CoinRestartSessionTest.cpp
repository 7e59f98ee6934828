// The training act's coins across a death after its checkpoint, in the
// recorded session data/replays/coins.qvil, made on an empty save area by
// `demoplan coins` (tools/demoplan/demoplan.cpp): title, load screen, the
// main menu's Play; in the act Bolt runs north between the crates onto the
// placed coin, looks at the in-game menu's Level information, goes round
// the grunt on its east side to the checkpoint and into the grunt's reach
// until its blows have killed him; the act starts again at the checkpoint,
// where he looks at Level information again, beats the grunt, takes the coin
// it leaves and walks into the act's end zone; the session ends on the
// results.
//
// The expected counts come from the act as it is made and from the rules of
// the bank, not from the run: the act holds two coins, the one placed at
// (0, 10) and the one the grunt leaves when beaten (its loot;
// tools/level/levelrecords.cpp), and every coin banks exactly one, whatever
// its record's value. A checkpoint moves the coins taken since the last one
// from the attempt's purse into the act's bank, which a restart keeps; the
// HUD's coin counter shows the player's whole balance (purse, act bank and
// campaign bank) in thousands; Level information shows the act's bank; the
// results show the coins the act's statistics counted, which a death takes
// back only as far as the last checkpoint.
//
// The play state's first frame ties the HUD screen to the player, which
// takes down every element made before it, the balance that the restart put
// up while loading among them; the balance must be back on the screen once
// the restarted act shows, not only when the next coin is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// Named: the unity build compiles the replay tests together.
namespace coinRestart
{

// The act's first frame when the log was made: a log that reaches it on
// another frame has been overtaken by a change of the game, and every
// frame below means something else.
constexpr int LEVEL_FRAME = 774;
// Where the placed coin lies, the checkpoint that the act restarts at, and
// how near Bolt must come to the coin to take it.
constexpr float COIN_X = 0.0f, COIN_Y = 10.0f, CHECKPOINT_X = 0.0f, CHECKPOINT_Y = 18.5f, COIN_REACH = 2.0f;

class CoinRestartSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_coin_restart");
        s_trace = std::make_unique<Trace>(trace("coins.qvil", *s_folder, "trace"));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(s_trace->status, 0) << s_trace->errors;
        const std::vector<Event>& levels = s_trace->all("level");
        ASSERT_EQ(levels.size(), 2u) << "the act's start and its restart";
        ASSERT_EQ(levels[0].frame, LEVEL_FRAME) << "the log reaches the act on another frame";
    }

    static const Event& only(const std::string& what)
    {
        static const Event none{-1, "", {}};
        const std::vector<Event>& events = s_trace->all(what);
        EXPECT_EQ(events.size(), 1u) << what;
        return events.empty() ? none : events.front();
    }
    static int frameOf(const std::string& what) { return only(what).frame; }

    // Each Level information page the in-game menu showed: its frame and
    // texts (title, subtitle and four rows), in order.
    struct tPage
    {
        int frame;
        std::vector<std::string> texts;
    };
    static std::vector<tPage> informationPages()
    {
        std::vector<tPage> pages;
        const std::vector<Event>& events = s_trace->all("ingame-text");
        const std::vector<std::string> lines = s_trace->texts("ingame-text");
        for (std::size_t n = 0; n < lines.size(); ++n)
        {
            const std::string& line = lines[n];
            std::vector<std::string> texts;
            for (std::size_t from = 0;;)
            {
                const std::size_t bar = line.find(" | ", from);
                texts.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
                if (bar == std::string::npos)
                    break;
                from = bar + 3;
            }
            if (texts.size() == 6 && texts[0] == "Level information")
                pages.push_back({events[n].frame, texts});
        }
        return pages;
    }

    // The number the HUD's coin counter shows in `frame`, as its last
    // change at or before it left it ("" while it shows none).
    static std::string counterAt(int frame)
    {
        std::string shown;
        for (const Event& e : s_trace->all("hud"))
        {
            if (e.frame > frame)
                break;
            shown.clear();
            for (std::size_t i = 0; i + 2 < e.values.size(); ++i)
                if (e.values[i] == "icon" && e.values[i + 1] == "coin")
                    shown = e.values[i + 2];
        }
        return shown;
    }

    inline static std::unique_ptr<kTestTempFolder> s_folder;
    inline static std::unique_ptr<Trace> s_trace;
};

// The placed coin goes into the purse as Bolt reaches it, before the
// checkpoint, which banks it in the act; he dies past the checkpoint, and
// the act starts again there with the coin banked and not placed again;
// the grunt's coin, after the restart, is the second. The placed coin is
// taken once in the whole session.
TEST_F(CoinRestartSession, TheCoinTakenBeforeTheCheckpointIsBankedThereAndNotPlacedAgain)
{
    const Trace& t = *s_trace;
    const std::vector<Event>& levels = t.all("level");
    EXPECT_EQ(levels[0].values.at(7), "0") << "coins at the start";
    EXPECT_EQ(levels[0].values.back(), "placed");

    const int taken = frameOf("coin-taken"), checkpoint = frameOf("checkpoint"), died = frameOf("bolt-dead");
    EXPECT_LT(taken, checkpoint);
    EXPECT_LT(checkpoint, died);
    EXPECT_LT(died, levels[1].frame);
    const Event& kept = only("checkpoint-kept");
    ASSERT_GE(kept.values.size(), 5u);
    EXPECT_EQ(kept.values[3], "banked");
    EXPECT_EQ(kept.values[4], "1") << "the checkpoint banks the coin taken before it";

    // The restart: at the checkpoint, the one coin banked, the placed coin
    // gone.
    const Event& again = levels[1];
    EXPECT_NEAR(again.number(0), CHECKPOINT_X, 1e-3f);
    EXPECT_NEAR(again.number(1), CHECKPOINT_Y, 1e-3f);
    EXPECT_EQ(again.values.at(7), "1") << "the balance after the restart";
    EXPECT_EQ(again.values.at(9), "1") << "the checkpoint";
    EXPECT_EQ(again.values.back(), "taken") << "the banked coin is not placed again";

    // The balance's changes: the placed coin where it lies, then the
    // grunt's, thrown out at its death and taken after the restart.
    const std::vector<Event>& coins = t.all("coins");
    ASSERT_EQ(coins.size(), 2u);
    // The coin leaves the level in the frame after the one that banks it.
    EXPECT_GE(taken, coins[0].frame);
    EXPECT_LE(taken, coins[0].frame + 1);
    EXPECT_EQ(coins[0].values.at(0), "1");
    EXPECT_NEAR(coins[0].number(2), COIN_X, COIN_REACH);
    EXPECT_NEAR(coins[0].number(3), COIN_Y, COIN_REACH);
    EXPECT_GT(coins[1].frame, again.frame);
    EXPECT_EQ(coins[1].values.at(0), "2");
    EXPECT_EQ(t.firstValues("reward-coins"), (std::vector<std::string>{"1", "0"}))
        << "the grunt's one coin, thrown out and taken";
    EXPECT_GT(t.all("reward-coins").front().frame, again.frame);
}

// The counter shows the balance in thousands, put up by each change of it:
// 0 as the act loads (gone as the act shows), 1000 from the placed coin on,
// through the checkpoint and the death; the restart puts up the balance
// again as it loads, the banked coin counted once, and it stays up over the
// restarted act until the grunt's coin makes it 2000. It never shows more.
TEST_F(CoinRestartSession, TheHudCountsEachCoinOnceInThousands)
{
    const Trace& t = *s_trace;
    std::vector<std::string> counts;
    for (const std::string& c : t.coinCounts())
        if (counts.empty() || counts.back() != c)
            counts.push_back(c);
    EXPECT_EQ(counts, (std::vector<std::string>{"0", "1000", "2000"}));

    const int taken = t.all("coins").at(0).frame, died = frameOf("bolt-dead");
    EXPECT_EQ(counterAt(taken - 1), "") << "no counter before the first coin";
    EXPECT_EQ(counterAt(taken), "1000");
    EXPECT_EQ(counterAt(died), "1000");
    // What the restart put up while it loaded: the counter's last change
    // before the act showed again, after the death.
    int restartShown = -1;
    for (const Event& e : t.all("hud"))
        if (e.frame > died && e.frame <= t.all("level")[1].frame && !counterAt(e.frame).empty())
            restartShown = e.frame;
    ASSERT_NE(restartShown, -1) << "the restart put up no counter";
    EXPECT_EQ(counterAt(restartShown), "1000");
    // Over the restarted act, from its first frame to the grunt's coin.
    EXPECT_EQ(counterAt(t.all("level")[1].frame), "1000") << "the counter as the restarted act shows";
    EXPECT_EQ(counterAt(t.all("coins")[1].frame - 1), "1000") << "the counter before the grunt's coin";
    EXPECT_EQ(counterAt(t.all("coins")[1].frame), "2000");
}

// Level information's coins row is the act's bank: with the placed coin in
// the purse before the checkpoint it says 0 while the counter over the
// paused act says 1000; after the restart at the checkpoint, which banked
// the coin, it says 1. Both pages name the act and end on Back.
TEST_F(CoinRestartSession, LevelInformationShowsTheCoinsTheActHasBanked)
{
    const std::vector<tPage> pages = informationPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_GT(pages[0].frame, frameOf("coin-taken"));
    EXPECT_LT(pages[0].frame, frameOf("checkpoint"));
    EXPECT_GT(pages[1].frame, s_trace->all("level")[1].frame);
    EXPECT_LT(pages[1].frame, s_trace->all("coins")[1].frame);
    for (const tPage& page : pages)
    {
        EXPECT_EQ(page.texts[2], "Training") << "the act's name";
        EXPECT_EQ(page.texts[3].rfind("Time ", 0), 0u) << page.texts[3];
        EXPECT_EQ(page.texts[5], "Back");
    }
    EXPECT_EQ(pages[0].texts[4], "Coins 0");
    EXPECT_EQ(counterAt(pages[0].frame), "1000") << "the counter over the paused act";
    EXPECT_EQ(pages[1].texts[4], "Coins 1");
}

// The results at the act's end: the act's two coins, each counted once (the
// placed coin was committed at the checkpoint, which the death does not take
// back), the grunt beaten once and the one death.
TEST_F(CoinRestartSession, TheResultsCountTheActsTwoCoins)
{
    const Event& shown = only("results");
    ASSERT_EQ(shown.values.size(), 4u);
    EXPECT_EQ(shown.values[0], "2") << "coins";
    EXPECT_EQ(shown.values[1], "1") << "enemies beaten";
    EXPECT_EQ(shown.values[2], "1") << "deaths";
    const std::vector<std::string> tops = s_trace->tops();
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.back(), "aPostGameState");
}

} // namespace coinRestart
