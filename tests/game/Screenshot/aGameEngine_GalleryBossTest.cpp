// The bosses gallery (act G8BOSS, tools/level/gallery_boss.h) in its
// recorded session, data/replays/g8boss.qvil, made by `demoplan gallery OUT
// --act=G8BOSS` (tools/demoplan/galleryroute.h): a new campaign on the
// easy difficulty goes through the story's menus to the level select, eight
// Ups round from the first row; in the act Bolt beats Logness with two
// blows, the bull with two (the first makes it dizzy; when the period ends
// it turns about), strikes the Galaxigan leader as the formation flies past
// (its drones fall with it), and beats the giant robot and the lanky robot
// with two blows each. The log is traced once for all the cases here:
// - every boss's health from its DDF's maxHealth on the easy difficulty
//   (LVLAVATAR.DDF's easyHealthMultiplier, one half), blow by blow (Bolt's
//   swing, BOLT.ADF: 10), and each beaten boss gone at once (its death
//   effect, a puff of stars);
// - the HUD's boss bar: switched on by Logness, the bull and the lanky
//   robot as each wakes (for the second player's view as well), never by
//   the giant robot, filled with the health of the boss struck, and off as
//   each boss goes;
// - the bull's dizzy period (maxDizzyPeriod, one second) and its half turn;
// - the formation on its circuit, each drone following the ship ahead,
//   every drone falling with its leader;
// - the lanky robot's enemy count and its rare attack, held back until
//   fewer than two enemies are left;
// - the scribe's verbs to Bolt once the bosses are beaten (BOSS_SCRIBE.DDF,
//   gallery_boss.h): the camera shake, the puff at him, the stars
//   attached, his invincibilities and their times, his broadcast heard;
// - the closing sequence (BOSS_SEQ.DDF) driving him through his scripted
//   controller's path and clip verbs, frame by frame, and giving him back;
// - golden pictures (looked at) and the state at exit, checked here rather
//   than in the golden table: the act starts after a thousand frames of
//   menus, which the sanitizer build's first-minute replay would otherwise
//   play through for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/anim/actorlooks.h"
#include "tools/level/gallery_boss.h"

// Named: the unity build compiles the replay tests together.
namespace galleryBoss
{
const char* const LOG = "g8boss.qvil";

// A blow of Bolt's swing (BOLT.ADF).
constexpr float BLOW = 10.0f;
// The easy difficulty halves every boss's maxHealth (LVLAVATAR.DDF).
constexpr float EASY = 0.5f;
// Frames a second.
constexpr int HZ = 60;
// Frames after a swing starts in which it may still strike.
constexpr int SWING_FRAMES = 10;
// Where a "boss NAME health H MAX active A state S ..." line holds its
// health, its activity and its state.
constexpr std::size_t HEALTH = 2, ACTIVE = 5, STATE = 7;

// The pictures, each looked at: the fight with Logness (the boss bar at
// half, Logness hidden behind Bolt; beyond, the lanky robot indigo with
// silver head and arms at the left edge, the giant robot crimson by the
// left platform, the bull orange at the far wall and the formation flying
// past it in sky blue), Bolt beside the formation's circuit (the three sky-blue
// drones in a chain east of him, the leader behind him, the orange bull
// beyond him), and the lanky robot flinching from the first blow, no coin
// counter up (the bosses' kills throw out no coins).
struct tShot
{
    std::uint64_t frame;
    std::uint64_t hash;
};
const tShot SHOTS[] = {
    {1330, 0x110c9560063d4ed5ull},
    {1690, 0x745eb149d012c2e7ull},
    {2170, 0xa255eae26eb03728ull},
};
// The state at exit.
constexpr std::uint64_t EXIT_STATE = 0xa0ecd945af41b1fcull;

class GalleryBossSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_boss");
        std::vector<std::uint64_t> frames;
        for (const tShot& shot : SHOTS)
            frames.push_back(shot.frame);
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", shotArgs(frames, s_folder->path(), "boss-")));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The "boss NAME ..." events of one boss, without its "gone".
    static std::vector<Event> bossLines(const std::string& name)
    {
        std::vector<Event> out;
        for (const Event& e : s_trace->all("boss"))
            if (e.values.at(0) == name && e.values.at(1) == "health")
                out.push_back(e);
        return out;
    }
    static int goneFrame(const std::string& name)
    {
        for (const Event& e : s_trace->all("boss"))
            if (e.values.at(0) == name && e.values.at(1) == "gone")
                return e.frame;
        return -1;
    }
    // The boss bar's amount on viewport 0 as the HUD line at or before the
    // frame shows it ("" when the bar is off, "?" before any line).
    static std::string barAt(int frame)
    {
        std::string bar = "?";
        for (const Event& e : s_trace->all("hud"))
        {
            if (e.frame > frame)
                break;
            if (e.values.at(0) != "0")
                continue;
            bar.clear();
            for (std::size_t i = 0; i + 1 < e.values.size(); ++i)
                if (e.values[i] == "boss")
                    bar = e.values[i + 1];
        }
        return bar;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryBossSession::s_folder;
std::unique_ptr<Trace> GalleryBossSession::s_trace;

TEST_F(GalleryBossSession, EveryBossLosesABlowsWorthOfHealthAtEachSwingThatReachesItAndGoesWhenBeaten)
{
    const Trace& t = *s_trace;
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G8BOSS");
    std::vector<int> swings;
    for (const Event& e : t.all("swing"))
        swings.push_back(e.frame);
    // Each boss's DDF maxHealth, and the blows the walk gives it.
    struct tBoss
    {
        const char* name;
        float maxHealth;
        int blows;
    };
    const tBoss BOSSES[] = {{galleryboss::LOGNESS_NAME, 40.0f, 2}, {galleryboss::BULL_NAME, 30.0f, 2},
                            {galleryboss::SHIP_NAME, 10.0f, 1},    {galleryboss::ROBOT_NAME, 30.0f, 2},
                            {galleryboss::LANKY_NAME, 30.0f, 2}};
    for (const tBoss& boss : BOSSES)
    {
        SCOPED_TRACE(boss.name);
        const std::vector<Event> lines = bossLines(boss.name);
        ASSERT_FALSE(lines.empty());
        const float full = boss.maxHealth * EASY;
        EXPECT_FLOAT_EQ(lines[0].number(HEALTH), full);
        EXPECT_FLOAT_EQ(lines[0].number(HEALTH + 1), full);
        // The health as it drops, and the frame of each drop.
        std::vector<std::pair<int, float>> drops;
        float health = full;
        for (const Event& e : lines)
            if (e.number(HEALTH) != health)
            {
                health = e.number(HEALTH);
                drops.push_back({e.frame, health});
            }
        ASSERT_EQ(drops.size(), static_cast<std::size_t>(boss.blows));
        for (int i = 0; i < boss.blows; ++i)
        {
            EXPECT_FLOAT_EQ(drops[i].second, std::max(0.0f, full - BLOW * static_cast<float>(i + 1)));
            // Struck by a swing of Bolt's: on the frame it starts when the
            // boss stands in reach, a few frames on when the boss (the
            // flying leader) comes into its sweep.
            bool struck = false;
            for (int swing : swings)
                struck = struck || (drops[i].first >= swing && drops[i].first <= swing + SWING_FRAMES);
            EXPECT_TRUE(struck) << "a drop at frame " << drops[i].first << " without a swing";
        }
        // Beaten: it dies, and its death effect takes it away as it reaches
        // its last state.
        const int gone = goneFrame(boss.name);
        ASSERT_GT(gone, drops.back().first);
        EXPECT_EQ(lines.back().values.at(STATE), "Dead");
        EXPECT_EQ(gone, lines.back().frame + 1);
    }
}

// The gallery shows the fights, not what the draws would give for them:
// the level's kinds of boss throw out no coins when beaten
// (tools/level/gallery_boss.h), and the drones fall unkilled, so the HUD's
// coin counter, shown at nothing as the act starts, never counts a coin.
TEST_F(GalleryBossSession, TheBeatenBossesThrowOutNoCoins)
{
    const std::vector<std::string> counts = s_trace->coinCounts();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts, std::vector<std::string>(counts.size(), "0"));
    for (const char* boss : {galleryboss::LOGNESS_NAME, galleryboss::BULL_NAME, galleryboss::SHIP_NAME,
                             galleryboss::ROBOT_NAME, galleryboss::LANKY_NAME})
        EXPECT_GT(goneFrame(boss), 0) << boss;
}

TEST_F(GalleryBossSession, TheBossBarShowsTheStruckBossHealthWhileThatBossIsAwake)
{
    // The amount each blow leaves (health over maxHealth, three decimals),
    // shown on the frame after the blow.
    struct tBlow
    {
        const char* boss;
        const char* shown;
    };
    const tBlow BLOWS[] = {{galleryboss::LOGNESS_NAME, "0.500"}, {galleryboss::LOGNESS_NAME, "0.000"},
                           {galleryboss::BULL_NAME, "0.333"},    {galleryboss::BULL_NAME, "0.000"},
                           {galleryboss::LANKY_NAME, "0.333"},   {galleryboss::LANKY_NAME, "0.000"}};
    std::map<std::string, int> seen;
    for (const tBlow& blow : BLOWS)
    {
        SCOPED_TRACE(std::string(blow.boss) + " " + blow.shown);
        const std::vector<Event> lines = bossLines(blow.boss);
        int at = -1, n = 0;
        float health = lines.at(0).number(HEALTH);
        for (const Event& e : lines)
            if (e.number(HEALTH) != health)
            {
                health = e.number(HEALTH);
                if (n++ == seen[blow.boss])
                    at = e.frame;
            }
        ++seen[blow.boss];
        ASSERT_GT(at, 0);
        EXPECT_EQ(barAt(at + 1), blow.shown);
    }
    // The bar goes off as Logness and the bull go, and as the lanky robot
    // goes at the end.
    for (const char* boss : {galleryboss::LOGNESS_NAME, galleryboss::BULL_NAME, galleryboss::LANKY_NAME})
    {
        SCOPED_TRACE(boss);
        const int gone = goneFrame(boss);
        ASSERT_GT(gone, 0);
        EXPECT_EQ(barAt(gone), "");
    }
    // The bull switches it on as it wakes, full; the giant robot wakes after
    // the bull has gone and never switches it on: it stays off until the
    // lanky robot wakes.
    const std::vector<Event> bull = bossLines(galleryboss::BULL_NAME);
    int bullAwake = -1;
    for (const Event& e : bull)
        if (bullAwake < 0 && e.values.at(ACTIVE) == "1")
            bullAwake = e.frame;
    EXPECT_EQ(barAt(bullAwake), "0.999");
    int robotAwake = -1, lankyAwake = -1;
    for (const Event& e : bossLines(galleryboss::ROBOT_NAME))
        if (robotAwake < 0 && e.values.at(ACTIVE) == "1")
            robotAwake = e.frame;
    for (const Event& e : bossLines(galleryboss::LANKY_NAME))
        if (lankyAwake < 0 && e.values.at(ACTIVE) == "1")
            lankyAwake = e.frame;
    ASSERT_GT(robotAwake, goneFrame(galleryboss::BULL_NAME));
    ASSERT_GT(lankyAwake, robotAwake);
    for (int f = robotAwake; f < lankyAwake; ++f)
        ASSERT_EQ(barAt(f), "") << "frame " << f;
    EXPECT_EQ(barAt(lankyAwake), "0.999");
    // Logness, awake from the start, switches on the second player's bar as
    // well although only Bolt plays: the second view shows it, empty.
    bool second = false;
    for (const Event& e : s_trace->all("hud"))
        if (e.values.at(0) == "1" && e.values.size() >= 4 && e.values.at(2) == "boss")
            second = true;
    EXPECT_TRUE(second);
}

TEST_F(GalleryBossSession, TheBullIsDizzyForItsPeriodAfterABlowAndThenTurnsAbout)
{
    const std::vector<Event> bull = s_trace->all("bull");
    ASSERT_GE(bull.size(), 3u);
    // Not dizzy, facing the way it was placed (-Y, heading -90).
    EXPECT_EQ(bull[0].values.at(1), "0");
    EXPECT_EQ(bull[0].values.at(5), "-90");
    // The first blow makes it dizzy on the frame after it.
    const std::vector<Event> lines = bossLines(galleryboss::BULL_NAME);
    int blow = -1;
    for (const Event& e : lines)
        if (blow < 0 && e.number(HEALTH) < lines[0].number(HEALTH))
            blow = e.frame;
    EXPECT_EQ(bull[1].frame, blow + 1);
    EXPECT_EQ(bull[1].values.at(1), "1");
    // The period (one second) counts down from the tick it starts in: it
    // ends 60 ticks later, on the 59th frame after.
    EXPECT_EQ(bull[2].values.at(1), "0");
    EXPECT_EQ(bull[2].frame - bull[1].frame, HZ - 1);
    // Then the half turn, at its next clip's start: the heading swings
    // round by half a circle (less the few degrees it turns back towards
    // Bolt in that frame).
    ASSERT_GE(bull.size(), 4u);
    EXPECT_LE(bull[3].frame - bull[2].frame, 4);
    const float before = bull[2].number(5), after = bull[3].number(5);
    EXPECT_NEAR(std::fabs(after - before), 180.0f, 15.0f);
}

TEST_F(GalleryBossSession, TheFormationFliesItsCircuitInAChainAndFallsWithItsLeader)
{
    const std::vector<Event> ships = s_trace->all("ships");
    ASSERT_GE(ships.size(), 7u);
    const galleryboss::tSpot path = galleryboss::SHIP_PATH;
    // The leader flies round the square of its four waypoints (3 units
    // either way of the path's origin), overshooting its corners by less
    // than the square's half side; in its first lap it reaches past every
    // side of the middle square of 2 units either way.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (std::size_t i = 0; i < 6; ++i)
    {
        const float x = ships[i].number(0), y = ships[i].number(1);
        EXPECT_LT(std::fabs(x - path.x), 6.0f);
        EXPECT_LT(std::fabs(y - path.y), 6.0f);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    EXPECT_LT(minX, path.x - 2.0f);
    EXPECT_GT(maxX, path.x + 2.0f);
    EXPECT_LT(minY, path.y - 2.0f);
    EXPECT_GT(maxY, path.y + 2.0f);
    // Each drone follows the ship ahead of it, close behind: pressing on
    // it (the ships' spheres, GALAXIGAN.BDF, are 0.4 each, and a ship only
    // slows for another, it is not stopped) but never through it.
    for (const Event& e : ships)
    {
        if (e.values.at(0) == "-")
            continue;
        ASSERT_EQ(e.values.size(), 2u * galleryboss::SHIPS);
        for (int i = 1; i < galleryboss::SHIPS; ++i)
        {
            const float dx = e.number(2 * i) - e.number(2 * i - 2), dy = e.number(2 * i + 1) - e.number(2 * i - 1);
            const float d = std::sqrt(dx * dx + dy * dy);
            EXPECT_GE(d, 0.5f) << "frame " << e.frame << " ship " << i;
            EXPECT_LE(d, 2.5f) << "frame " << e.frame << " ship " << i;
        }
    }
    // The leader, struck once, goes down; every drone is told to die and
    // goes down together, on the next tick but one.
    const std::vector<Event> down = s_trace->all("ship-down");
    ASSERT_EQ(down.size(), static_cast<std::size_t>(galleryboss::SHIPS));
    EXPECT_EQ(down[0].values.at(0), "0");
    for (int i = 1; i < galleryboss::SHIPS; ++i)
    {
        EXPECT_EQ(down[i].values.at(0), std::to_string(i));
        EXPECT_EQ(down[i].frame, down[0].frame + 2);
    }
}

TEST_F(GalleryBossSession, TheLankyRobotCountsTheEnemiesAndItsRareAttackWaitsUntilFewerThanTwoAreLeft)
{
    const std::vector<Event> count = s_trace->all("lanky-count");
    // Counted: every enemy registered after its counter, itself (registered
    // once made), the four bosses placed after it and the three drones.
    const std::vector<int> expected = {8, 7, 6, 5, 2, 1};
    ASSERT_EQ(count.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(count[i].number(0), static_cast<float>(expected[i])) << i;
    // Each drop is a boss gone: Logness, the bull, the leader, then its
    // three drones on the next frame, then the giant robot.
    EXPECT_EQ(count[1].frame, goneFrame(galleryboss::LOGNESS_NAME));
    EXPECT_EQ(count[2].frame, goneFrame(galleryboss::BULL_NAME));
    EXPECT_EQ(count[3].frame, goneFrame(galleryboss::SHIP_NAME));
    EXPECT_EQ(count[4].frame, count[3].frame + 1);
    EXPECT_EQ(count[5].frame, goneFrame(galleryboss::ROBOT_NAME));
    // Its rare attack (every 2.3 seconds, LANKY.DDF) came due while the
    // robot still stood, and waits: it is pending on the frame the count
    // drops to one. The overshoot is kept, so the next is due 2 x 2.3
    // seconds after the lanky robot woke.
    const std::vector<Event> rare = s_trace->all("lanky-rare");
    ASSERT_GE(rare.size(), 2u);
    EXPECT_EQ(rare[0].frame, count[5].frame);
    int awake = -1;
    for (const Event& e : bossLines(galleryboss::LANKY_NAME))
        if (awake < 0 && e.values.at(ACTIVE) == "1")
            awake = e.frame;
    EXPECT_LT(awake + static_cast<int>(2.3f * HZ), rare[0].frame);
    EXPECT_NEAR(rare[1].frame, awake + 2.0f * 2.3f * HZ, 2.0f);
    // The giant robot's head platform carries nobody: no zone is published.
    const std::vector<std::string> zones = s_trace->firstValues("robot-zone");
    EXPECT_EQ(zones, std::vector<std::string>{"None"});
}

TEST_F(GalleryBossSession, TheScribesVerbsReachBoltOnceTheBossesAreBeatenAndHisBroadcastIsHeard)
{
    const Trace& t = *s_trace;
    // One shake, made by the first timer's verbs after the last boss went.
    const std::vector<Event> shakes = t.all("shakes");
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_EQ(shakes[0].values.at(0), "1");
    EXPECT_EQ(shakes[1].values.at(0), "0");
    const int verbs = shakes[0].frame;
    EXPECT_GT(verbs, goneFrame(galleryboss::LANKY_NAME));
    // Its half second: 30 frames of aging, from the frame it is made in or
    // the next.
    EXPECT_NEAR(shakes[1].frame - verbs, galleryboss::SCRIBE_SHAKE_SECONDS * HZ, 1.0f);
    // The puff of stars at Bolt's centre (the last of the puffs: the
    // bosses' own came before), made the frame the verbs were sent or the
    // next.
    const std::vector<Event> puffs = t.all("puff");
    ASSERT_FALSE(puffs.empty());
    const Event& puff = puffs.back();
    EXPECT_GE(puff.frame, verbs);
    EXPECT_LE(puff.frame, verbs + 1);
    EXPECT_NEAR(puff.number(0), puff.number(3), 0.02f);
    EXPECT_NEAR(puff.number(1), puff.number(4), 0.02f);
    // The invincibilities: the timed "Scribe" (one second, extended by half
    // a second) and the untimed debug one, both from the verbs' frame.
    const auto names = [](const Event& e) { return std::set<std::string>(e.values.begin(), e.values.end()); };
    const std::vector<Event> invincible = t.all("bolt-invincible");
    ASSERT_EQ(invincible.size(), 3u);
    EXPECT_EQ(invincible[0].frame, verbs);
    EXPECT_EQ(names(invincible[0]), (std::set<std::string>{"Scribe", "DebugInvincibility"}));
    // The timed one counts down from the tick it starts in: 1.5 seconds
    // are 90 ticks, the last on the 89th frame after.
    const int timed = static_cast<int>(
        std::lround((galleryboss::SCRIBE_INVINCIBLE_SECONDS + galleryboss::SCRIBE_EXTRA_SECONDS) * HZ));
    EXPECT_EQ(invincible[1].frame - verbs, timed - 1);
    EXPECT_EQ(names(invincible[1]), (std::set<std::string>{"DebugInvincibility"}));
    // The stars on under their key; both taken away by the scribe when it
    // hears Bolt's broadcast, which the second timer asks for two seconds
    // after the first.
    const std::vector<Event> attached = t.all("bolt-attached");
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[0].frame, verbs);
    EXPECT_EQ(attached[0].values, std::vector<std::string>{"Stars"});
    const int heard = verbs + static_cast<int>(std::lround(galleryboss::SCRIBE_SECOND_SECONDS * HZ));
    EXPECT_EQ(attached[1].frame, heard);
    EXPECT_EQ(attached[1].values, std::vector<std::string>{"-"});
    EXPECT_EQ(invincible[2].frame, heard);
    EXPECT_EQ(invincible[2].values, std::vector<std::string>{"-"});
    // The turn to his knockback direction and back leaves him facing as he
    // was: nothing knocked him back in this act (the direction is none),
    // and at each tick his control manager holds him on his heading before
    // he moves, so a turn asked from outside his own state machine is
    // never made.
    EXPECT_TRUE(t.all("bolt-snap").empty());
}

TEST_F(GalleryBossSession, TheClosingSequenceDrivesBoltThroughHisScriptedControllerAndGivesHimBack)
{
    const Trace& t = *s_trace;
    // The scribe starts the sequence as it hears the broadcast (the stars
    // come off then); the level runs it from its next tick.
    const std::vector<Event> attached = t.all("bolt-attached");
    ASSERT_EQ(attached.size(), 2u);
    const int heard = attached[1].frame;
    const std::vector<Event> scripted = t.all("bolt-scripted");
    // Whether his scripted controller drives him, its action and the clip
    // asked for, at each change: each a frame after the last but the
    // clip's, which lasts the sequence's wait.
    const std::vector<std::pair<int, std::vector<std::string>>> expected = {
        // The path verb, from its third waypoint to the third: his scripted
        // controller drives him, following the path.
        {heard + 1, {"1", "2", "-"}},
        // The end waypoint is the one reached: the action ends at the next
        // tick, broadcasting "onPathComplete".
        {heard + 2, {"1", "0", "-"}},
        // The sequence, woken by it, asks for the hit clip: started at the
        // controller's next tick, through his state machine's variable.
        {heard + 3, {"1", "1", "hit"}},
        // No clip of his ends meanwhile (he idles on a loop): the clip's
        // action lasts until the next path verb, after the sequence's wait,
        // which clears the variable as the path starts.
        {heard + 3 + galleryboss::SEQUENCE_WAIT_FRAMES, {"1", "2", "-"}},
        {heard + 4 + galleryboss::SEQUENCE_WAIT_FRAMES, {"1", "0", "-"}},
        // The sequence is over: his own controller has him again.
        {heard + 5 + galleryboss::SEQUENCE_WAIT_FRAMES, {"0", "0", "-"}},
    };
    ASSERT_EQ(scripted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(scripted[i].frame, expected[i].first) << i;
        EXPECT_EQ(scripted[i].values, expected[i].second) << i;
    }
}

// Every boss wears a look of its own (tools/anim/actorlooks.h), apart from
// the heroes' and from the grunt's green: in the pictures each boss in view
// shows its own body's colour beside Bolt's blue, and no boss's colour
// passes for a hero's.
TEST_F(GalleryBossSession, EachBossInViewWearsItsOwnColourApartFromTheHeroes)
{
    using actorlooks::tColour;
    const auto pixels = [](const std::vector<std::uint8_t>& rgb, const tColour& c)
    { return pixelsOfHue(rgb, c.r, c.g, c.b); };
    const struct
    {
        std::uint64_t frame;
        std::vector<const char*> bosses; // in view
    } CASES[] = {
        {1330, {"LANKY", "ROBOT", "BULL", "GALAXIGAN"}},
        {1690, {"BULL", "GALAXIGAN"}},
        {2170, {"LANKY"}},
    };
    // A boss at the field's far side covers a few hundred pixels.
    constexpr std::size_t SHOWN = 200;
    // The HUD's bars and icons fill the top rows: their colours (the boss
    // bar's red and its edges blended into the dark backing, the coin's
    // gold) are no boss's, so only the view below them is counted.
    constexpr std::size_t HUD_ROWS = 70;
    for (const auto& c : CASES)
    {
        unsigned width = 0, height = 0;
        std::vector<std::uint8_t> rgb = readRgb(shotPath(s_folder->path(), "boss-", c.frame), width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << c.frame;
        rgb.erase(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(HUD_ROWS * 640u * 3u));
        EXPECT_GE(pixels(rgb, actorlooks::BOLT), SHOWN) << "frame " << c.frame << ": Bolt";
        for (const char* name : c.bosses)
        {
            const actorlooks::tLook* boss = actorlooks::find(name);
            ASSERT_TRUE(boss) << name;
            EXPECT_GE(pixels(rgb, boss->colour), SHOWN) << "frame " << c.frame << ": " << name;
        }
    }
    // A pixel of a boss's own colour is no hero's (nor the grunt's, whose
    // green the bosses wore before, OBJECTS/GRUNT.NIF). The heroes in white
    // or dark grey (Plimm, PCHulvak) have no hue to pass for: the bosses'
    // colours are all strong ones.
    std::vector<tColour> heroes = {actorlooks::BOLT, {0.3f, 0.6f, 0.2f}};
    for (const actorlooks::tLook& look : actorlooks::LOOKS)
    {
        const tColour& c = look.colour;
        const float high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
        if (look.body != actorlooks::tBody::BOSS && high - low >= 0.5f * high)
            heroes.push_back(c);
    }
    for (const actorlooks::tLook& boss : actorlooks::LOOKS)
    {
        if (boss.body != actorlooks::tBody::BOSS)
            continue;
        const auto level = [](float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); };
        const std::vector<std::uint8_t> own = {level(boss.colour.r), level(boss.colour.g),
                                               level(boss.colour.b)};
        EXPECT_EQ(pixels(own, boss.colour), 1u) << boss.name;
        for (const tColour& hero : heroes)
            EXPECT_EQ(pixels(own, hero), 0u)
                << boss.name << " passes for " << hero.r << " " << hero.g << " " << hero.b;
    }
    // Nor does any of the level's own colours pass for a look's, lit as the
    // textures give them (tools/level/levelworld.cpp) or as the props' meshes
    // do (tools/anim/objectmeshes.cpp): the white and dark grey looks
    // (Plimm, PCHulvak) have no hue and find none of them. The looks whose
    // hue lies within the window of one are the documented exceptions of
    // actorlooks.h, listed here so that a new one is caught as well as one
    // that moved away: no picture counts them beside that colour.
    const struct
    {
        const char* what;
        std::uint8_t r, g, b;
    } LEVEL[] = {
        {"light grass", 70, 150, 60},  {"dark grass", 52, 120, 45},     {"brick", 160, 60, 45},
        {"brick joint", 190, 180, 170}, {"goal turquoise", 20, 200, 200}, {"goal white", 240, 240, 240},
        {"stone", 150, 150, 150},       {"stone joint", 70, 70, 70},     {"coin gold", 255, 204, 26},
        {"barrel blue", 51, 89, 204},   {"grunt green", 77, 153, 51},    {"grunt dark", 51, 102, 38},
        {"crate brown", 140, 89, 38},   {"flag red", 217, 26, 26},
    };
    // Bolt's blue is not a look of the table but is counted as one.
    const std::set<std::pair<std::string, std::string>> EXCEPTIONS = {
        {"SPROCKET", "coin gold"}, {"BULL", "crate brown"}, {"RUKO", "crate brown"}, {"BOLT", "barrel blue"}};
    std::vector<std::pair<std::string, actorlooks::tColour>> looks = {{"BOLT", actorlooks::BOLT}};
    for (const actorlooks::tLook& look : actorlooks::LOOKS)
        looks.emplace_back(look.name, look.colour);
    std::set<std::pair<std::string, std::string>> passing;
    for (const auto& colour : LEVEL)
        for (const auto& [name, hue] : looks)
            if (pixels({colour.r, colour.g, colour.b}, hue) != 0)
                passing.insert({name, colour.what});
    EXPECT_EQ(passing, EXCEPTIONS);
}

TEST_F(GalleryBossSession, ThePicturesAndTheStateAtExitAreTheStoredOnes)
{
    for (const tShot& shot : SHOTS)
        EXPECT_EQ(hashText(pictureHash(shotPath(s_folder->path(), "boss-", shot.frame))), hashText(shot.hash))
            << "frame " << shot.frame << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    EXPECT_EQ(hashText(s_trace->state), hashText(EXIT_STATE));
}
} // namespace galleryBoss
