// A battle of four, in its recorded session data/replays/battle4.qvil: made
// by `demoplan battle4` (tools/demoplan/frontend.h; the tool plans with the
// fourth port numbering its frames, so the fourth Remote's presses only
// take effect when the log is replayed), with four Remotes: the main menu's
// "Battle", the battle select's defaults (kills, five), all four join and
// say ready on the arena's heroes (Bolt, Sprocket, then Bolt for the
// others), + starts the battle in four viewports; nobody moves; the first
// player opens the pause menu and its Level information, closes both with
// B, and the log ends. (The route makes the log up to the battle; the
// pause menu's presses were added by hand after it. When the arena lost
// its grunt the battle came nine frames later: the log is the route's up
// to the battle's first frame, then the earlier log's frames from its
// battle's first frame on.)
// What the checks expect comes from the arena's design: it stands in the
// demo level (LEVELS.XML's DM1), whose two checkpoints (the hero start at
// (0, 0), HEROSTART.DDF, and the checkpoint at (0, 18.5), CHECKPOINT.DDF)
// each have four spawn places, (0, 0), (2, 0), (-2, 0) and (4, 0) from the
// point, a hero's hover height (0.5) above the ground; the battle puts
// player n at the n-th place of the checkpoint it draws for him. The
// arena's name in the pause menu is its own (INGAME_MENU.XML's text 401),
// the battle select's title of its map. The arena's camera rows
// (ZLEVELS/ARENA.TBW, ARENAROW.DDF and ARENANORTH.DDF) ride their rails 15
// units south of the spawn places their rows hold and 10 above the grass,
// keep level with the hero within a unit across the field, and look at
// the hero, with a vertical field of view of 50 degrees (DEMOROW.DDF); a
// row keeps one place on its rail for all the players in it, and its
// looking at each player's own hero gives each view its own picture,
// though three of the four heroes are the same Bolt. The heroes appear
// facing north, the checkpoints' way. The arena has no enemy: the demo
// level's grunt is left out (tools/level/levelrecords.cpp), so nobody
// standing still loses health.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// Named: the unity build compiles the replay tests together.
namespace battleFour
{

// The battle's first frame when the log was made: a log that reaches it on
// another frame has been overtaken by a change of the game.
constexpr int BATTLE_FRAME = 1086;
constexpr float CHECKPOINT_YS[] = {0.0f, 18.5f};
constexpr float PLACE_XS[] = {0.0f, 2.0f, -2.0f, 4.0f};
constexpr float HOVER = 0.5f;
constexpr float RAIL_BEHIND = 15.0f, RAIL_HEIGHT = 10.0f, KEEP_LEVEL = 1.0f;
constexpr float ROW_FOV = 50.0f;
constexpr float DEGREES = 180.0f / 3.14159265f;

class BattleFourSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_battle_four");
        s_trace = std::make_unique<Trace>(trace("battle4.qvil", *s_folder, "trace"));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(s_trace->status, 0) << s_trace->errors;
        const std::vector<Event>& kills = s_trace->all("battle-kills");
        ASSERT_FALSE(kills.empty());
        ASSERT_EQ(kills[0].frame, BATTLE_FRAME) << "the log reaches the battle on another frame";
    }

    inline static std::unique_ptr<kTestTempFolder> s_folder;
    inline static std::unique_ptr<Trace> s_trace;
};

// Four players join, and each starts on a spot of his own: at his number's
// place of a checkpoint, none inside another.
TEST_F(BattleFourSession, FourPlayersStartOnFourSpotsOfTheirOwn)
{
    const Trace& t = *s_trace;
    EXPECT_EQ(t.all("players").back().values, (std::vector<std::string>{"4", "Bolt,Sprocket,Bolt,Bolt"}));
    EXPECT_EQ(t.all("battle-kills")[0].values, (std::vector<std::string>{"0", "0", "0", "0"}));
    const std::vector<Event>& spawns = t.all("battle-spawn");
    ASSERT_EQ(spawns.size(), 4u) << "each once; nobody dies";
    for (std::size_t n = 0; n < spawns.size(); ++n)
    {
        SCOPED_TRACE("player " + std::to_string(n));
        const Event& e = spawns[n];
        EXPECT_EQ(e.frame, BATTLE_FRAME);
        EXPECT_EQ(e.values.at(0), std::to_string(n));
        EXPECT_FLOAT_EQ(e.number(1), PLACE_XS[n]);
        const float y = e.number(2);
        EXPECT_TRUE(y == CHECKPOINT_YS[0] || y == CHECKPOINT_YS[1]) << y;
        EXPECT_FLOAT_EQ(e.number(3), HOVER);
        for (std::size_t m = 0; m < n; ++m)
        {
            const float dx = e.number(1) - spawns[m].number(1), dy = y - spawns[m].number(2);
            // Two places apart at least: a hero is about one wide.
            EXPECT_GE(std::sqrt(dx * dx + dy * dy), 2.0f) << "player " << m;
        }
    }
}

struct tVec
{
    float x, y, z;
    tVec operator-(const tVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    float dot(const tVec& o) const { return x * o.x + y * o.y + z * o.z; }
    float length() const { return std::sqrt(dot(*this)); }
};

tVec at(const Event& e, std::size_t first)
{
    return {e.number(first), e.number(first + 1), e.number(first + 2)};
}

// The battle's first camera of player n, or null.
const Event* firstCamera(const Trace& t, std::size_t n)
{
    for (const Event& e : t.all("battle-camera"))
        if (e.values.at(0) == std::to_string(n))
            return &e;
    return nullptr;
}

// From the battle's first frame each player's camera stands behind his own
// hero as the arena's rows are made to: the same way for all four, whether
// the battle put him at the hero start or at the checkpoint by the north
// wall, looking at him, so that he stands in the middle of his own view.
TEST_F(BattleFourSession, EachCameraStartsBehindItsHero)
{
    const Trace& t = *s_trace;
    const std::vector<Event>& spawns = t.all("battle-spawn");
    ASSERT_EQ(spawns.size(), 4u);
    for (std::size_t n = 0; n < spawns.size(); ++n)
    {
        SCOPED_TRACE("player " + std::to_string(n));
        const Event* first = firstCamera(t, n);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->frame, BATTLE_FRAME);
        const tVec hero = at(spawns[n], 1), eye = at(*first, 1), lookAt = at(*first, 4);
        // Where the row puts the camera: south of him, level with him, above.
        EXPECT_NEAR(hero.y - eye.y, RAIL_BEHIND, 0.01f);
        EXPECT_LE(std::fabs(hero.x - eye.x), KEEP_LEVEL + 0.01f);
        EXPECT_NEAR(eye.z, RAIL_HEIGHT, 0.01f);
        // It looks at him: he is in the middle of his view.
        EXPECT_LT((lookAt - hero).length(), 0.05f);
        const tVec view = lookAt - eye;
        ASSERT_GT(view.length(), 0.0f);
        const float down = std::atan2(-view.z, std::hypot(view.x, view.y)) * DEGREES;
        EXPECT_GT(down, 0.0f);
        EXPECT_LT(down, ROW_FOV);
        // Behind him: the camera looks across the ground the way he faces.
        const float fx = first->number(7), fy = first->number(8);
        const float across = (view.x * fx + view.y * fy) / (std::hypot(view.x, view.y) * std::hypot(fx, fy));
        EXPECT_GT(across, 0.99f);
    }
}

// No two players see the same picture: two heroes drawn to the same
// checkpoint (here two of the three Bolts) stand in one camera row, which
// keeps one place on its rail for both, and each view still looks at its
// own hero, two places (two units) apart from the other's.
TEST_F(BattleFourSession, NoTwoViewsShareAPicture)
{
    const Trace& t = *s_trace;
    const std::vector<Event>& spawns = t.all("battle-spawn");
    ASSERT_EQ(spawns.size(), 4u);
    int sharedRows = 0;
    for (std::size_t n = 0; n < spawns.size(); ++n)
        for (std::size_t m = 0; m < n; ++m)
        {
            SCOPED_TRACE("players " + std::to_string(m) + " and " + std::to_string(n));
            const Event *a = firstCamera(t, m), *b = firstCamera(t, n);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            if (spawns[n].values.at(2) == spawns[m].values.at(2))
                ++sharedRows;
            EXPECT_GE((at(*a, 4) - at(*b, 4)).length(), 2.0f) << "both views look at one spot";
        }
    // The battle drew each checkpoint for two of them.
    EXPECT_EQ(sharedRows, 2);
}

// The arena has no enemy: with nobody moving, nobody's health changes from
// the whole one he appears with until the log ends (the pause menu holds
// the battle for most of it).
TEST_F(BattleFourSession, NobodyStandingStillIsHurt)
{
    const Trace& t = *s_trace;
    const std::vector<Event>& health = t.all("battle-health");
    ASSERT_EQ(health.size(), 4u) << "one health a player, the one he appears with";
    for (const Event& e : health)
    {
        EXPECT_EQ(e.frame, BATTLE_FRAME);
        EXPECT_FLOAT_EQ(e.number(1), 100.0f) << "player " << e.values.at(0);
    }
    EXPECT_TRUE(t.all("grunt-health").empty()) << "the demo level's grunt stands in the arena";
}

// The pause menu's Level information names the arena, not the training
// act, whose name it used to share, and names it as the battle select's
// map does: VARNLOCK.
TEST_F(BattleFourSession, LevelInformationNamesTheArena)
{
    const std::vector<std::string> lines = s_trace->texts("ingame-text");
    std::vector<std::string> pages;
    for (const std::string& line : lines)
        if (line.rfind("Level information |", 0) == 0)
            pages.push_back(line);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].substr(0, pages[0].find(" | Time")), "Level information | - | VARNLOCK");
}

} // namespace battleFour
