// The props gallery (act G6PROPS, tools/level/gallery_props.h) in its
// recorded session, data/replays/g6props.qvil, made by `demoplan gallery OUT
// --act=G6PROPS` (tools/demoplan/galleryroute.h): a new campaign goes
// through the story's menus to the level select, six Ups round from the
// first row; in the act Bolt runs into the middle crate of the wall, which
// stops him, breaks it with one swing (B) and the crate stacked on it with
// a second, gathers the coins,
// walks north between the magnet coins, over the key and past the coin
// press, opens the chest with the action button (the Nunchuk's C), waits
// while the timer it starts times out twice, walks into the tripwire, which
// holds the timer, fells both guards with one swing, walks north out of the
// tripwire (the timer starts afresh) by the gate's place over the hot patch
// onto the jump pad, north-west along the north wall past the remark, waits
// while Bolt says his line, and walks on into the act's end.
// The log is traced once for all the cases here, with its golden pictures:
// - running north into the middle crate, Bolt stops against it, his body's
//   sphere (BOLT.BDF, radius 1) and a skin of a hundredth short of its
//   south face, and stays there while the stick holds him at it;
// - the level counts the nine crates (walls that break) while it loads, and
//   the one Bolt breaks throws out a ninth of a hundred coins, each counted
//   as Bolt gathers it; the crate stacked on it lands on it as the level
//   wakes, is not counted, and breaks in two stages, at the second swing;
// - the magnet coins fly into Bolt from beside the way, and the press makes
//   a coin two seconds after the one before it was taken, one at a time;
// - the key goes into the inventory, the chest takes it and starts the
//   timer, which times out a second apart; the tripwire holds it with the
//   time-outs it has left while Bolt stands in it, and starts it afresh
//   (three time-outs again) and switches itself off as he leaves;
// - the guards come from their spawn points, linked to the gate with their
//   shields; one swing stuns and fells both: a combo on the HUD for five
//   seconds, their kill rewards, and once they are gone the gate plays its
//   clip and goes;
// - the hot patch takes 5 once, the jump pad throws Bolt as high as his
//   jump, the remark plays its line and, when it has been said, switches
//   its zone off and the tripwire on again; the end zone completes the act;
// - golden pictures (looked at) and the state at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aGameEngine_Trace.h"
#include "platform/Host/plHost_InputLog.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_props.h"

// Named: the unity build compiles the replay tests together.
namespace galleryProps
{
const char* const LOG = "g6props.qvil";
// The state at exit, checked here rather than by the golden replay (which
// would replay the whole log under the sanitizers).
constexpr std::uint64_t EXIT_STATE = 0xb26f8681f11ec682ull;

// A broken prop's share of a hundred coins among the counted props, with
// the random rounding (PROPS_CRATE.DDF): 100/9 = 11.1, plus a fraction from
// -0.5 to 0.5, rounded down or, by chance, up: 10, 11 or 12.
constexpr int CRATE_COINS_LEAST = 10, CRATE_COINS_MOST = 12;
// A magnet coin's flight ends within this of Bolt (COIN.DDF's
// flyToPlayerRadius).
constexpr float FLY_RADIUS = 0.5f;
// PROPS_FACTORY.DDF: two seconds a coin, where its production point puts
// it: 1.6 west of the press and 0.1 below its centre.
constexpr int PRESS_FRAMES = 120;
// PROPS_CHEST.DDF's script: three time-outs, a second apart.
constexpr int TIME_OUTS = 3, TIME_OUT_FRAMES = 60;
// The stacked crate's height on the middle crate: the middle crate's
// centre, its top half a crate up, and the stacked crate's half.
constexpr float STACKED_Z = levelrecords::CRATE_REST * 3.0f;
// Bolt's body's sphere (BOLT.BDF) and the skin a solid thing keeps him off
// by.
constexpr float BOLT_RADIUS = 1.0f, SKIN = 0.01f;
// A combo lasts five seconds after its last kill.
constexpr int COMBO_FRAMES = 300;
// A crate's (and the gate's) one clip lasts a second.
constexpr int CLIP_FRAMES = 60;
// PROPS_DAMAGEZONE.DDF: one blow of 5 from Bolt's 50.
constexpr float HEALTH = 50.0f, HOT_PATCH = 5.0f;
// Bolt's jump clip lifts him three and a half units above his hover
// height, half a unit over the ground (BOLT.SEL).
constexpr float JUMP_TOP = 0.5f + 3.5f;

const std::set<std::string> REWARD_KINDS = {"GoldCoinSpawned", "SilverCoinSpawned"};

class GalleryPropsSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_props");
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", goldenPictureArgs(LOG, *s_folder)));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The "props-new" or "props-gone" events of one kind.
    static std::vector<Event> ofKind(const std::string& what, const std::string& kind)
    {
        std::vector<Event> out;
        for (const Event& e : s_trace->all(what))
            if (e.values.at(0) == kind)
                out.push_back(e);
        return out;
    }
    static std::vector<Event> rewardsNew()
    {
        std::vector<Event> out;
        for (const Event& e : s_trace->all("props-new"))
            if (REWARD_KINDS.count(e.values.at(0)))
                out.push_back(e);
        return out;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryPropsSession::s_folder;
std::unique_ptr<Trace> GalleryPropsSession::s_trace;

TEST_F(GalleryPropsSession, TheLevelSelectReachesTheActAndItsEndZoneCompletesIt)
{
    const Trace& t = *s_trace;
    const std::vector<std::string> focus = t.firstValues("focus");
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back(), "G6PROPS");
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G6PROPS");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].values.at(3), "health");
    EXPECT_FLOAT_EQ(level[0].number(4), HEALTH);
    EXPECT_EQ(level[0].values.at(7), "0") << "an empty purse";
    // The end zone, reached last, completes the act once.
    // (The first "complete" line is the campaign's, none, at the start.)
    const std::vector<Event> complete = t.all("complete");
    ASSERT_EQ(complete.size(), 2u);
    EXPECT_EQ(complete[0].values.at(0), "-");
    EXPECT_EQ(complete[1].values.at(0), "G6PROPS");
    const std::vector<Event> remark = t.all("dialog-line");
    ASSERT_FALSE(remark.empty());
    EXPECT_GT(complete[1].frame, remark[0].frame);
    EXPECT_EQ(t.state, EXIT_STATE) << std::hex << t.state;
    expectGoldenRows(LOG, *s_folder, t);
}

TEST_F(GalleryPropsSession, TheBrokenCrateThrowsOutItsShareOfTheLevelsHundredCoins)
{
    const Trace& t = *s_trace;
    const std::vector<Event> counter = t.all("props-counter");
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(counter[0].values.at(0), std::to_string(galleryprops::CRATE_COUNT));
    const std::vector<Event> crates = ofKind("props-new", "PROPS_CRATE");
    ASSERT_EQ(crates.size(), static_cast<std::size_t>(galleryprops::CRATE_COUNT));
    // One swing breaks the middle crate, a clip's length later; the others
    // stand to the end.
    const std::vector<Event> broken = ofKind("props-gone", "PROPS_CRATE");
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_FLOAT_EQ(broken[0].number(2), 0.0f);
    EXPECT_FLOAT_EQ(broken[0].number(3), galleryprops::CRATE_ROW_Y);
    const std::vector<Event> swings = t.all("swing");
    ASSERT_GE(swings.size(), 1u);
    EXPECT_EQ(broken[0].frame - swings[0].frame, CLIP_FRAMES);
    // Its coins, thrown out at its place as it goes.
    int thrown = 0;
    for (const Event& e : rewardsNew())
        if (e.frame == broken[0].frame)
        {
            ++thrown;
            EXPECT_NEAR(e.number(2), 0.0f, 0.1f);
            EXPECT_NEAR(e.number(3), galleryprops::CRATE_ROW_Y, 0.1f);
        }
    EXPECT_GE(thrown, CRATE_COINS_LEAST);
    EXPECT_LE(thrown, CRATE_COINS_MOST);
    // Bolt gathers them all, one coin each, before the magnet coins (the
    // first counted the frame before it leaves).
    const std::vector<Event> coins = t.all("coins");
    ASSERT_GE(coins.size(), 1u);
    int gathered = 0;
    const std::vector<Event> firstMagnet = ofKind("props-gone", "PROPS_MAGNETCOIN");
    ASSERT_FALSE(firstMagnet.empty());
    for (const Event& e : t.all("props-gone"))
        if (REWARD_KINDS.count(e.values.at(0)) && e.frame < firstMagnet[0].frame)
            ++gathered;
    EXPECT_EQ(gathered, thrown);
    std::string before;
    for (const Event& e : coins)
        if (e.frame < firstMagnet[0].frame - 1)
            before = e.values.at(0);
    EXPECT_EQ(before, std::to_string(thrown));
}

// The wall's crates are solid: running north at the middle crate, Bolt stops
// a sphere's radius and a skin short of its south face (not at its centre,
// where a crate he ran through would have let him pass), and stands there
// for the rest of the frames the stick holds him north, until his swing.
TEST_F(GalleryPropsSession, RunningIntoTheMiddleCrateStopsBoltAtItsFace)
{
    const Trace& t = *s_trace;
    pl::HostInputLog log;
    std::string error;
    ASSERT_TRUE(log.readFile(kTestPath("QUORVEL_REPLAYS") + "/" + LOG, error)) << error;
    const std::vector<Event> swings = t.all("swing");
    ASSERT_FALSE(swings.empty());
    const int level = t.all("level").at(0).frame;
    // The frames before the first swing in which the stick held him north.
    std::vector<int> pushed;
    for (int f = level; f < swings[0].frame; ++f)
    {
        const pl::HostPad pad = log.frame(static_cast<std::uint64_t>(f)).pad(0);
        if (pad.stickY > 0.5f && pad.stickX == 0.0f)
            pushed.push_back(f);
    }
    ASSERT_FALSE(pushed.empty()) << "the walk north up to the crate";
    // Where he stood at a frame: the last position traced at or before it.
    const std::vector<Event> at = t.all("props-bolt");
    const auto yAt = [&](int frame)
    {
        float y = -1000.0f;
        for (const Event& e : at)
            if (e.frame <= frame)
                y = e.number(1);
        return y;
    };
    const float face = galleryprops::CRATE_ROW_Y - levelrecords::CRATE_REST;
    const float stop = face - BOLT_RADIUS - SKIN;
    int stoppedFrom = -1;
    for (int f : pushed)
    {
        EXPECT_LE(yAt(f), stop + 0.001f) << "frame " << f;
        if (stoppedFrom < 0 && std::fabs(yAt(f) - stop) < 0.001f)
            stoppedFrom = f;
    }
    ASSERT_GE(stoppedFrom, 0) << "he reached the crate";
    // Held against it for a fifth of a second at least, he did not move.
    EXPECT_GE(pushed.back() - stoppedFrom, 12);
    for (const Event& e : at)
        if (e.frame > stoppedFrom && e.frame <= pushed.back())
            ADD_FAILURE() << "moved at frame " << e.frame << " while held against the crate";
    // The crate was still whole then.
    EXPECT_GT(ofKind("props-gone", "PROPS_CRATE").at(0).frame, pushed.back());
}

TEST_F(GalleryPropsSession, TheStackedCrateDropsWhenTheOneBelowBreaksAndBreaksAtTheSecondSwing)
{
    const Trace& t = *s_trace;
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    // Placed a tenth above the middle crate's top, it has landed on it by
    // the level's first frame, and it is no wall: the count stays nine.
    const std::vector<Event> made = ofKind("props-new", "PROPS_TOPCRATE");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].frame, level[0].frame);
    const std::vector<Event> fall = t.all("props-fall");
    ASSERT_EQ(fall.size(), 3u);
    EXPECT_EQ(fall[0].frame, level[0].frame);
    EXPECT_EQ(fall[0].values.at(1), "0") << "standing";
    EXPECT_NEAR(fall[0].number(2), STACKED_Z, 0.01f);
    EXPECT_EQ(t.all("props-counter").at(0).values.at(0), std::to_string(galleryprops::CRATE_COUNT));
    // The crate below breaks: it falls from that frame to the ground in the
    // gap. The 1.2 drop takes five ticks at 350 units a second squared
    // (350/3600 x 15 >= 1.2 > 350/3600 x 10), or four when the first tick's
    // own fall counts.
    const std::vector<Event> below = ofKind("props-gone", "PROPS_CRATE");
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(fall[1].frame, below[0].frame);
    EXPECT_EQ(fall[1].values.at(1), "1");
    EXPECT_EQ(fall[2].values.at(1), "0");
    EXPECT_GE(fall[2].frame - fall[1].frame, 4);
    EXPECT_LE(fall[2].frame - fall[1].frame, 5);
    EXPECT_NEAR(fall[2].number(2), levelrecords::CRATE_REST, 0.01f) << "on the ground";
    // Two clips (PROPS_TOPCRATE.DDF): the first swing, which breaks the
    // crate below, only jolts it; the second, once it lies in the gap,
    // breaks it a clip later, where it lies.
    const std::vector<Event> swings = t.all("swing");
    ASSERT_GE(swings.size(), 2u);
    const std::vector<Event> gone = ofKind("props-gone", "PROPS_TOPCRATE");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_GT(swings[1].frame, fall[2].frame);
    EXPECT_EQ(gone[0].frame - swings[1].frame, CLIP_FRAMES);
    EXPECT_FLOAT_EQ(gone[0].number(2), galleryprops::TOP_CRATE.x);
    EXPECT_FLOAT_EQ(gone[0].number(3), galleryprops::TOP_CRATE.y);
    EXPECT_NEAR(gone[0].number(4), levelrecords::CRATE_REST, 0.01f);
    // Nothing is thrown out at its break.
    for (const Event& e : rewardsNew())
        EXPECT_NE(e.frame, gone[0].frame);
}

TEST_F(GalleryPropsSession, MagnetCoinsFlyIntoBoltAndThePressMakesOneAtATime)
{
    const Trace& t = *s_trace;
    // The two placed magnet coins and the press's products.
    const std::vector<Event> made = ofKind("props-new", "PROPS_MAGNETCOIN");
    const std::vector<Event> taken = ofKind("props-gone", "PROPS_MAGNETCOIN");
    ASSERT_GE(made.size(), 3u);
    // Bolt walks north on the way (x 0), and each coin that leaves the level
    // has flown from its place to within its radius of him.
    std::map<std::string, const Event*> madeById;
    for (const Event& e : made)
        madeById[e.values.at(1)] = &e;
    const std::vector<Event> coins = t.all("coins");
    for (const Event& gone : taken)
    {
        SCOPED_TRACE("magnet coin " + gone.values.at(1));
        const Event* counted = nullptr;
        for (const Event& c : coins)
            if (c.frame == gone.frame - 1)
                counted = &c;
        ASSERT_NE(counted, nullptr) << "counted the frame before it leaves";
        const float bx = counted->number(2), by = counted->number(3);
        EXPECT_NEAR(bx, 0.0f, 0.01f);
        const Event& start = *madeById.at(gone.values.at(1));
        EXPECT_GT(std::fabs(start.number(2) - bx), 1.5f) << "it started well off the way";
        EXPECT_LE(std::hypot(gone.number(2) - bx, gone.number(3) - by), FLY_RADIUS + 0.1f);
    }
    // The press's coins: at its production point, each made two seconds
    // after the one before it was taken, never two at once.
    const float px = galleryprops::PRESS.x - 1.6f, pz = galleryprops::PRESS.z - 0.1f;
    std::vector<const Event*> pressed;
    for (const Event& e : made)
        if (std::fabs(e.number(2) - px) < 0.01f)
        {
            EXPECT_FLOAT_EQ(e.number(3), galleryprops::PRESS.y);
            EXPECT_NEAR(e.number(4), pz, 0.01f);
            pressed.push_back(&e);
        }
    ASSERT_GE(pressed.size(), 3u);
    for (std::size_t i = 1; i < pressed.size(); ++i)
    {
        SCOPED_TRACE("press coin " + std::to_string(i));
        const std::string before = pressed[i - 1]->values.at(1);
        const auto gone = std::find_if(taken.begin(), taken.end(),
                                       [&](const Event& e) { return e.values.at(1) == before; });
        ASSERT_NE(gone, taken.end()) << "the one before is taken first";
        EXPECT_LT(gone->frame, pressed[i]->frame);
        EXPECT_NEAR(pressed[i]->frame - gone->frame, PRESS_FRAMES, 1);
    }
}

TEST_F(GalleryPropsSession, TheKeyOpensTheChestWhichStartsTheTimerThatTimesOutThrice)
{
    const Trace& t = *s_trace;
    const std::vector<Event> keys = t.all("props-key");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].values.at(0), "0");
    EXPECT_EQ(keys[1].values.at(0), "1") << "the key collected";
    EXPECT_EQ(keys[2].values.at(0), "0") << "the chest uses it up";
    const std::vector<Event> keyGone = ofKind("props-gone", "PROPS_KEY");
    ASSERT_EQ(keyGone.size(), 1u);
    EXPECT_LE(std::abs(keyGone[0].frame - keys[1].frame), 1);
    // The timer: idle until the chest opens, then a time-out a second; the
    // tripwire holds it (running no more, the time-outs left kept) before
    // the guards' swing, and starts it afresh, with three time-outs, as
    // Bolt leaves it, switching itself off on the same frame; the last
    // time-out stops it.
    const std::vector<Event> timer = t.all("props-timer");
    ASSERT_EQ(timer.size(), 9u);
    EXPECT_EQ(timer[0].values, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(timer[1].frame, keys[2].frame);
    EXPECT_EQ(timer[1].values, (std::vector<std::string>{"1", std::to_string(TIME_OUTS)}));
    for (int i = 1; i <= 2; ++i)
    {
        SCOPED_TRACE("time-out before the tripwire " + std::to_string(i));
        EXPECT_EQ(timer[1 + i].frame - timer[1].frame, i * TIME_OUT_FRAMES);
        EXPECT_EQ(timer[1 + i].values, (std::vector<std::string>{"1", std::to_string(TIME_OUTS - i)}));
    }
    const Event& held = timer[4];
    EXPECT_EQ(held.values, (std::vector<std::string>{"0", "1"}));
    EXPECT_LT(held.frame - timer[3].frame, TIME_OUT_FRAMES) << "held before its third time-out";
    const std::vector<Event> swings = t.all("swing");
    ASSERT_EQ(swings.size(), 3u);
    EXPECT_LT(held.frame, swings[2].frame);
    const Event& afresh = timer[5];
    EXPECT_EQ(afresh.values, (std::vector<std::string>{"1", std::to_string(TIME_OUTS)}));
    std::vector<std::pair<int, std::string>> tripwire;
    for (const Event& e : t.all("props-zone"))
        if (e.values.at(0) == galleryprops::TRIPWIRE_NAME)
            tripwire.push_back({e.frame, e.values.at(1)});
    // The remark's end sets it again (PROPS_DIALOGZONE.DDF's script).
    const std::vector<Event> said = t.all("dialog-end");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(tripwire, (std::vector<std::pair<int, std::string>>{{t.all("level").at(0).frame, "on"},
                                                                  {afresh.frame, "off"},
                                                                  {said[0].frame, "on"}}));
    for (int i = 1; i <= TIME_OUTS; ++i)
    {
        SCOPED_TRACE("time-out after the tripwire " + std::to_string(i));
        EXPECT_EQ(timer[5 + i].frame - afresh.frame, i * TIME_OUT_FRAMES);
        EXPECT_EQ(timer[5 + i].values,
                  (std::vector<std::string>{i < TIME_OUTS ? "1" : "0", std::to_string(TIME_OUTS - i)}));
    }
    // Bolt leaves the tripwire walking north to the gate's place: the
    // guards are gone by then.
    const std::vector<Event> gateGone = ofKind("props-gone", "PROPS_GATE");
    ASSERT_EQ(gateGone.size(), 1u);
    EXPECT_GT(afresh.frame, gateGone[0].frame);
}

TEST_F(GalleryPropsSession, OneSwingFellsBothGuardsWithAComboAndTheGateGoesWhenTheyAre)
{
    const Trace& t = *s_trace;
    const std::vector<Event> guards = ofKind("props-new", "PROPS_GUARD");
    ASSERT_EQ(guards.size(), 2u);
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE("guard " + std::to_string(i));
        EXPECT_EQ(guards[i].frame, level[0].frame) << "made with the level";
        const auto& spawn = galleryprops::GUARD_SPAWNS[guards[i].number(2) < 0.0f ? 0 : 1];
        EXPECT_FLOAT_EQ(guards[i].number(2), spawn.x);
        EXPECT_FLOAT_EQ(guards[i].number(3), spawn.y);
    }
    // Each wears a shield while it guards, over its head (GRUNT.DDF's stun
    // effect offset, 2 up); both go when the guards do.
    const std::vector<Event> shields = ofKind("props-new", "GuardianShield");
    ASSERT_EQ(shields.size(), 2u);
    for (const Event& s : shields)
        EXPECT_NEAR(s.number(4), 0.5f + 2.0f, 0.01f);
    const std::vector<Event> gate = t.all("props-gate");
    ASSERT_EQ(gate.size(), 2u);
    EXPECT_EQ(gate[0].values.at(0), "2");
    EXPECT_EQ(gate[0].frame, level[0].frame);
    EXPECT_EQ(gate[1].values.at(0), "0");
    const std::vector<Event> guardsGone = ofKind("props-gone", "PROPS_GUARD");
    const std::vector<Event> shieldsGone = ofKind("props-gone", "GuardianShield");
    ASSERT_EQ(guardsGone.size(), 2u);
    ASSERT_EQ(shieldsGone.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_LE(std::abs(guardsGone[i].frame - gate[1].frame), 1);
        EXPECT_EQ(shieldsGone[i].frame, guardsGone[i].frame) << "a beaten guard leaves no shield";
    }
    // The one swing that reaches them: both at no health on its frame.
    const std::vector<Event> swings = t.all("swing");
    ASSERT_EQ(swings.size(), 3u) << "the crate's, the stacked crate's, the guards'";
    std::set<std::string> felled;
    for (const Event& e : t.all("props-guard"))
        if (e.frame == swings[2].frame && e.number(1) == 0.0f)
            felled.insert(e.values.at(0));
    EXPECT_EQ(felled.size(), 2u);
    // Their kill rewards, thrown out at their places: a grunt's difficulty
    // (1), a combo of one (1) and the random -3 to 2 each, so 0 to 4 a guard.
    int rewards = 0;
    for (const Event& e : rewardsNew())
        if (e.frame == swings[2].frame)
        {
            ++rewards;
            EXPECT_NEAR(std::fabs(e.number(2)), galleryprops::GUARD_SPAWNS[1].x, 0.01f);
            EXPECT_NEAR(e.number(3), galleryprops::GUARD_SPAWNS[1].y, 0.01f);
        }
    EXPECT_LE(rewards, 8);
    // The combo: its icon top left with the count 1 from the swing, for five
    // seconds.
    std::vector<std::pair<int, std::string>> combo;
    std::string shown = "-";
    for (const Event& e : t.all("hud"))
    {
        std::string now = "-";
        for (std::size_t i = 0; i + 2 < e.values.size(); ++i)
            if (e.values[i] == "icon" && e.values[i + 1] == "combo")
                now = e.values[i + 2];
        if (now != shown)
            combo.push_back({e.frame, now});
        shown = now;
    }
    // Five seconds counted down by each tick's time, which the replay's
    // clock (a microsecond on at every read) makes a hair over a sixtieth:
    // the last tick of the three hundred may already see the count out.
    ASSERT_EQ(combo.size(), 2u);
    EXPECT_EQ(combo[0], (std::pair<int, std::string>{swings[2].frame, "1"}));
    EXPECT_EQ(combo[1].second, "-");
    EXPECT_GE(combo[1].first - swings[2].frame, COMBO_FRAMES - 1);
    EXPECT_LE(combo[1].first - swings[2].frame, COMBO_FRAMES);
    // The gate plays its clip once the last guard is gone, then goes.
    const std::vector<Event> gateGone = ofKind("props-gone", "PROPS_GATE");
    ASSERT_EQ(gateGone.size(), 1u);
    EXPECT_EQ(gateGone[0].frame - gate[1].frame, CLIP_FRAMES);
}

TEST_F(GalleryPropsSession, TheHotPatchTheJumpPadAndTheRemarkEachFireOnTheWay)
{
    const Trace& t = *s_trace;
    const std::vector<Event> gateGone = ofKind("props-gone", "PROPS_GATE");
    ASSERT_EQ(gateGone.size(), 1u);
    // The hot patch: one blow, past the gate.
    const std::vector<Event> health = t.all("bolt-health");
    ASSERT_EQ(health.size(), 1u);
    EXPECT_FLOAT_EQ(health[0].number(0), HEALTH - HOT_PATCH);
    EXPECT_GT(health[0].frame, gateGone[0].frame);
    // The jump pad beyond it: Bolt thrown as high as his jump.
    const std::vector<Event> jumps = t.all("jump");
    ASSERT_GE(jumps.size(), 1u);
    EXPECT_GT(jumps[0].frame, health[0].frame);
    EXPECT_NEAR(jumps[0].number(0), JUMP_TOP, 0.1f);
    // The remark: Bolt's line, once, and the zone off when it has played,
    // before the act ends.
    const std::vector<Event> line = t.all("dialog-line");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].values.at(0), "CHAPTERONE_CORNER_2");
    EXPECT_GT(line[0].frame, jumps[0].frame);
    std::vector<std::string> remark;
    for (const Event& e : t.all("props-zone"))
        if (e.values.at(0) == galleryprops::DIALOG_ZONE_NAME)
            remark.push_back(std::to_string(e.frame) + " " + e.values.at(1));
    const std::vector<Event> said = t.all("dialog-end");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(remark, (std::vector<std::string>{std::to_string(t.all("level").at(0).frame) + " on",
                                                std::to_string(said[0].frame) + " off"}));
    EXPECT_LT(said[0].frame, t.all("complete").back().frame);
}
} // namespace galleryProps
