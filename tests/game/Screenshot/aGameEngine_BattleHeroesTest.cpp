// The battle's other heroes in their recorded session, data/replays/
// g13heroes.qvil, made by `demoplan heroes` (tools/demoplan/frontend.h):
// three Remotes choose Battle on the main menu; on the battle select the
// limit becomes one kill (the mode stays kills, the limit two steps down its
// ladder 1, 2, 5); on the join screen the second and third Remotes join,
// and the players turn their heroes along the battle's heroes (the join
// screen's: Bolt, Sprocket, Ruko, Plimm, Kestrum, Vorlan, Grix; the first
// two places start on the arena's players, Bolt and Sprocket, the third on
// Bolt), two places, two and four, to Ruko, Plimm and Kestrum; all say
// ready and + starts the battle in three viewports. The
// first two fight, the second hunting (he runs at the first and swings;
// the first, if the spawn points put him north, walks south out of his
// way first) until the first kill ends it: Plimm kills Ruko; its results; + on the battle select takes the three back to the
// join screen, where the third leaves and the first two turn three places
// on, to Vorlan and Grix; their battle for one kill (Grix kills Vorlan),
// and its results.
// The log is traced once for all the cases here, with its pictures.
// What the checks expect comes from the heroes' records (HEROES/
// Deathmatch<Name>.DDF: each battle hero's class and health, 120 for Ruko,
// 80 for Plimm, 110 for Kestrum, 90 for Vorlan, 150 for Grix), the battle
// attack (HEROES/BATTLE.ADF: a landed swing takes 10) and the battle's kill
// limit; the arena has no enemy, so every blow is a hero's.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace battleHeroes
{
const char* const LOG = "g13heroes.qvil";

struct tShot
{
    std::uint64_t frame;
    std::uint64_t hash;
};
// Each looked at:
//  1045 the join screen: PLAYERS above P1 Ruko, P2 Plimm, P3 Kestrum (gold
//       numbers, white names), each Ready in green; no fourth column; at
//       the bottom the help line alone (three have joined)
//  1449 the first battle in three viewports (the fourth quarter black),
//       each its own HUD and each looking at its own hero: the first's
//       health bar a twelfth short (the hunter's first blow), the second's and
//       third's whole; the first view, from the arena's middle row, Ruko
//       (orange, a dark hat) in its middle and Plimm (white, a magenta hat)
//       just beyond him, the crates, grey platforms and the brick wall
//       with the checkpoint's flags beyond; the second the same two, Plimm
//       in its middle, from a little further east; the third Kestrum (teal,
//       an orange hat) alone in the middle of his view by the north wall;
//       no grunt
//  2493 the first battle's results: Player 1 Ruko 0 1 0%, Player 2 Plimm
//       1 0 0%, Player 3 Kestrum 0 0 0%
//  2723 the second join screen: P1 Vorlan Ready (green), P2 Grix Choose
//       (gold), P3 grey with Press A; the help line alone at the bottom
//  4104 the second battle's results: Player 1 Vorlan 0 1 0%, Player 2 Grix
//       1 0 0%
const tShot SHOTS[] = {
    {1045, 0xeae91d9cb5dd173cull}, {1449, 0x66ea843409fda26dull}, {2493, 0xb45c6189e385125full},
    {2723, 0x1ee5c93e06df0549ull}, {4104, 0x0f74e525ea3a4078ull},
};
constexpr std::uint64_t EXIT_STATE = 0xd017c25bcda25839ull;
// Each results page's first pictures: the last of the fade before it (the
// screen black), the page's first frame and the one after.
const std::uint64_t PAGE_OPENING[2][3] = {{2442, 2443, 2444}, {4058, 4059, 4060}};

constexpr float BLOW = 10.0f;
const std::map<std::string, float> MAX_HEALTH = {{"aDeathmatchRuko", 120.0f},
                                                 {"aDeathmatchPlimm", 80.0f},
                                                 {"aDeathmatchKestrum", 110.0f},
                                                 {"aDeathmatchVorlan", 90.0f},
                                                 {"aDeathmatchGrix", 150.0f}};

class BattleHeroesSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_battle_heroes");
        std::vector<std::uint64_t> frames;
        for (const tShot& shot : SHOTS)
            frames.push_back(shot.frame);
        for (const auto& page : PAGE_OPENING)
            frames.insert(frames.end(), std::begin(page), std::end(page));
        s_trace =
            std::make_unique<Trace>(trace(LOG, *s_folder, "trace", shotArgs(frames, s_folder->path(), "heroes-")));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The frames at which a battle came on top, in order.
    static std::vector<int> battleStarts()
    {
        std::vector<int> starts;
        for (const Event& e : s_trace->all("top"))
            if (e.values.at(0) == "aDeathmatchPlayState")
                starts.push_back(e.frame);
        return starts;
    }
    // The events named `what` in the battle starting at `from` (up to the
    // next one).
    static std::vector<Event> inBattle(const std::string& what, std::size_t battle)
    {
        const std::vector<int> starts = battleStarts();
        const int from = starts.at(battle);
        const int to = battle + 1 < starts.size() ? starts[battle + 1] : INT32_MAX;
        std::vector<Event> out;
        for (const Event& e : s_trace->all(what))
            if (e.frame >= from && e.frame < to)
                out.push_back(e);
        return out;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> BattleHeroesSession::s_folder;
std::unique_ptr<Trace> BattleHeroesSession::s_trace;

std::string joined(const Event& e)
{
    std::string text;
    for (const std::string& v : e.values)
        text += (text.empty() ? "" : " ") + v;
    return text;
}

// The battle select's choice is kills, one; the join screen's turns give
// the players, by slot, the heroes they turned to; each battle loads each
// of them as his battle class.
TEST_F(BattleHeroesSession, EachPlayerPlaysTheBattleClassOfTheHeroHeTurnedTo)
{
    std::vector<std::string> options;
    for (const Event& e : s_trace->all("battle-options"))
        options.push_back(joined(e));
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.back(), "2 0 1") << "battle play, no time limit, one kill";
    // The limit as the battle select shows it, stepped down its ladder, and
    // again each time the results lead back to it: one kill in the
    // singular.
    std::vector<std::string> limits;
    for (const Event& e : s_trace->all("battle-limit"))
        limits.push_back(joined(e));
    EXPECT_EQ(limits, (std::vector<std::string>{"5 kills", "2 kills", "1 kill", "1 kill", "1 kill"}));

    std::vector<std::string> players;
    for (const Event& e : s_trace->all("players"))
        players.push_back(joined(e));
    EXPECT_EQ(players, (std::vector<std::string>{"1 -", "3 Ruko,Plimm,Kestrum", "2 Vorlan,Grix"}));

    ASSERT_EQ(battleStarts().size(), 2u);
    const std::vector<std::vector<std::string>> classes = {
        {"0 aDeathmatchRuko", "1 aDeathmatchPlimm", "2 aDeathmatchKestrum"},
        {"0 aDeathmatchVorlan", "1 aDeathmatchGrix"}};
    for (std::size_t b = 0; b < classes.size(); ++b)
    {
        std::vector<std::string> seen;
        for (const Event& e : inBattle("battle-hero", b))
        {
            seen.push_back(joined(e));
            EXPECT_EQ(e.frame, battleStarts()[b]) << "every hero is there from the battle's first frame";
        }
        EXPECT_EQ(seen, classes[b]) << "battle " << b;
    }
}

// Each hero starts on his own record's health; every change after it is a
// blow of 10, and the one killed dies after exactly his health's worth of
// blows; the first kill ends the battle (its limit), the killer's tally one
// and no other's, and the results show each slot's hero with his kills and
// deaths.
TEST_F(BattleHeroesSession, EachHeroHasHisOwnHealthAndTheFirstKillEndsTheBattle)
{
    const std::vector<std::string> results = {"1 Ruko 0 1 0 2 Plimm 1 0 0 3 Kestrum 0 0 0",
                                              "1 Vorlan 0 1 0 2 Grix 1 0 0"};
    const std::vector<Event> shown = s_trace->all("dm-results");
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t b = 0; b < 2; ++b)
    {
        std::map<int, std::string> classOf;
        for (const Event& e : inBattle("battle-hero", b))
            classOf[std::stoi(e.values.at(0))] = e.values.at(1);
        std::map<int, float> health;
        std::map<int, int> blows;
        for (const Event& e : inBattle("battle-health", b))
        {
            const int p = std::stoi(e.values.at(0));
            const float h = e.number(1);
            if (!health.count(p))
            {
                ASSERT_TRUE(MAX_HEALTH.count(classOf[p])) << classOf[p];
                EXPECT_FLOAT_EQ(h, MAX_HEALTH.at(classOf[p])) << classOf[p] << " starts whole";
                EXPECT_EQ(e.frame, battleStarts()[b]);
            }
            else
            {
                EXPECT_FLOAT_EQ(h, health[p] - BLOW) << classOf[p] << " at " << e.frame;
                ++blows[p];
            }
            health[p] = h;
        }
        const std::vector<Event> deaths = inBattle("battle-death", b);
        ASSERT_EQ(deaths.size(), 1u) << "battle " << b << " ends at its first kill";
        const int dead = std::stoi(deaths[0].values.at(0));
        EXPECT_FLOAT_EQ(health[dead], 0.0f);
        EXPECT_EQ(static_cast<float>(blows[dead]) * BLOW, MAX_HEALTH.at(classOf[dead])) << classOf[dead];
        for (const auto& [p, h] : health)
        {
            if (p != dead)
            {
                EXPECT_GT(h, 0.0f) << classOf[p];
            }
        }

        const std::vector<Event> kills = inBattle("battle-kills", b);
        ASSERT_GE(kills.size(), 2u);
        int total = 0;
        for (const std::string& k : kills.back().values)
            total += std::stoi(k);
        EXPECT_EQ(total, 1) << "one kill, then no more";
        EXPECT_EQ(kills.back().frame, deaths[0].frame) << "the kill counts in the frame of the death";
        EXPECT_EQ(joined(shown[b]), results[b]);
        // The battle's finish (3.9 s, slowed) and then the fade out of it.
        const std::vector<int> starts = battleStarts();
        int fade = -1;
        for (const Event& e : s_trace->all("top"))
            if (e.frame > deaths[0].frame && e.values.at(0) == "aFadeState")
            {
                fade = e.frame;
                break;
            }
        EXPECT_GT(fade, deaths[0].frame + 3 * 60) << "the finish plays before the fade";
        EXPECT_LT(fade, deaths[0].frame + 5 * 60);
    }
}

// A results page shows its column heads (Player, Hero, Kills, Deaths and
// Accuracy, grey-blue, DMPOSTGAME.xml's y 90: from 140 to 180 pixels down)
// from the frame its rows (white, from y 50 down: 185 to 300 pixels down)
// show, never a frame over no rows; the frame after the fade shows both.
TEST_F(BattleHeroesSession, EachResultsPageShowsItsHeadsAndItsRowsFromTheSameFrame)
{
    const auto count = [](const std::vector<std::uint8_t>& rgb, int top, int bottom, bool white)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 640; ++x)
            {
                const std::uint8_t* p =
                    &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
                const bool is = white ? (p[0] > 200 && p[1] > 200 && p[2] > 200)
                                      : (p[2] > 110 && p[2] >= p[0] + 20 && p[0] > 60 && p[0] < 200);
                n += is ? 1 : 0;
            }
        return n;
    };
    for (std::size_t b = 0; b < 2; ++b)
    {
        int heads[3] = {}, rows[3] = {};
        for (std::size_t i = 0; i < 3; ++i)
        {
            unsigned width = 0, height = 0;
            const std::uint64_t frame = PAGE_OPENING[b][i];
            const std::vector<std::uint8_t> rgb =
                readRgb(shotPath(s_folder->path(), "heroes-", frame), width, height);
            ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << "no picture at " << frame;
            heads[i] = count(rgb, 140, 180, false);
            rows[i] = count(rgb, 185, 300, true);
            EXPECT_EQ(heads[i] > 0, rows[i] > 0) << "battle " << b << ", frame " << frame << ": " << heads[i]
                                                 << " pixels of the heads, " << rows[i] << " of the rows";
        }
        EXPECT_EQ(heads[0] + rows[0], 0) << "battle " << b << ": the page before the fade has ended";
        EXPECT_GT(heads[2], 0) << "battle " << b << ": no heads on the page's second frame";
        EXPECT_GT(rows[2], 0) << "battle " << b << ": no rows on the page's second frame";
    }
}

// Each results page's columns read apart and inside the screen: along the
// heads' rows (140 to 180 pixels down) the ink falls into five words,
// Player, Hero, Kills, Deaths and Accuracy (letters within a word lie at
// most a few pixels apart, a space at the heads' size twelve), each at
// least 20 pixels from the next; no ink of the heads or of the rows (185 to
// 300 down) stands within 32 pixels of the screen's left or right edge.
TEST_F(BattleHeroesSession, EachResultsPagesColumnsStandApartAndInsideTheScreen)
{
    constexpr int EDGE = 32, WORD_GAP = 10, COLUMN_GAP = 20;
    for (const std::uint64_t frame : {SHOTS[2].frame, SHOTS[4].frame})
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "heroes-", frame), width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
        // The page's background is (8, 12, 40); its texts are grey-blue or
        // white.
        const auto inked = [&](int top, int bottom, int x)
        {
            for (int y = top; y < bottom; ++y)
            {
                const std::uint8_t* p =
                    &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
                if (p[0] > 60 || p[1] > 60 || p[2] > 90)
                    return true;
            }
            return false;
        };
        std::vector<std::pair<int, int>> words;
        for (int x = 0; x < 640; ++x)
            if (inked(140, 180, x))
            {
                if (!words.empty() && x - words.back().second <= WORD_GAP)
                    words.back().second = x;
                else
                    words.push_back({x, x});
            }
        ASSERT_EQ(words.size(), 5u) << "the five heads, apart";
        for (std::size_t i = 1; i < words.size(); ++i)
            EXPECT_GE(words[i].first - words[i - 1].second - 1, COLUMN_GAP)
                << "between heads " << i - 1 << " and " << i;
        for (int x = 0; x < 640; ++x)
            if (x < EDGE || x >= 640 - EDGE)
            {
                EXPECT_FALSE(inked(140, 300, x)) << "ink in column " << x;
            }
    }
}

// The pictures and the state at exit are checked here, where the traced
// run reaches them, so that the sanitizer build replays none of this log.
TEST_F(BattleHeroesSession, PicturesAndStateAtExitAreTheStoredOnes)
{
    for (const tShot& shot : SHOTS)
        EXPECT_EQ(hashText(pictureHash(shotPath(s_folder->path(), "heroes-", shot.frame))), hashText(shot.hash))
            << "frame " << shot.frame << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    EXPECT_EQ(hashText(s_trace->state), hashText(EXIT_STATE));
    EXPECT_EQ(s_trace->scriptErrors(), std::vector<std::string>{});
}
} // namespace battleHeroes
