// The demo played through by its recorded session: data/replays/demo.qvil,
// replayed as `quorvel --headless --replay-input` replays it (by
// tools/demoplan's "trace", which plays the game the same way in its own
// process and prints each event with its frame), must show every step of
// the session at the frame where it happened when the log was made: the
// title, the load screen and the main menu; in the level Bolt's jump, the
// checkpoint, the grunt's blows until he dies, the act starting again at
// the checkpoint with his health whole, his three swings that kill the
// grunt, the coin taken once, the grunt's coin thrown out at its death
// and taken, the act's end, the results and the save screen, and the
// save written. Then data/replays/demo-load.qvil, replayed
// in a fresh game on the same save area, picks that file on the load screen
// and reaches the main menu with the same saved-state hash (what a save
// carries: aSavedStateHashOf). The trace's state hash at exit is the golden
// one of the same log (aGameEngine_ReplayTest.cpp), so the events belong to
// the run whose pictures were looked at.
// The session's sound is kept too (what the speakers get, 32 kHz stereo):
// nothing clips; the music turns from the act's idle track to its action
// track as the grunt engages and back three seconds after it has gone;
// Bolt's and the level's cues are heard in the frames where their events
// happen, each at the level its wave and the effects volume make.
//
// Both logs were made by `demoplan play` and `demoplan load` (see
// tools/demoplan); a change of the game that moves these frames is reviewed
// by making the logs again, tracing them and looking at their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

// Every picture of the coin counter's change from one coin to two (shown
// as 1000 and 2000: a coin counts a thousand), from the frame after Bolt
// takes the second coin.
constexpr std::uint64_t COUNTER_FROM = 2396, COUNTER_PICTURES = 10;

// Both replays, once for all the cases: the session, then the load in a
// fresh game on the save area it left.
struct Session
{
    kTestTempFolder folder{"quorvel_demo_session"};
    Trace play, load;
    bool slotFile = false;
    std::uintmax_t slotSize = 0;
    // The play's sound.
    TracedSound sound;
};

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        std::vector<std::string> args = goldenPictureArgs("demo.qvil", made.folder);
        std::vector<std::uint64_t> counter;
        for (std::uint64_t f = COUNTER_FROM; f < COUNTER_FROM + COUNTER_PICTURES; ++f)
            counter.push_back(f);
        const std::vector<std::string> counterArgs = shotArgs(counter, made.folder.path(), "coins-");
        args.insert(args.end(), counterArgs.begin(), counterArgs.end());
        args.push_back("--audio-wav=" + (made.folder / "play.wav"));
        made.play = trace("demo.qvil", made.folder, "play", args);
        made.sound = TracedSound::read(made.folder / "play.wav", made.play);
        const std::filesystem::path slot = std::filesystem::path(made.folder / "nand") / "0";
        made.slotFile = std::filesystem::exists(slot);
        if (made.slotFile)
            made.slotSize = std::filesystem::file_size(slot);
        made.load = trace("demo-load.qvil", made.folder, "load");
        return true;
    }(s);
    (void)ran;
    return s;
}

// The frames where the steps happened when the log was made.
// (JUMP_FRAME: the landing; ENGAGED_FRAME: the grunt turns on Bolt.)
constexpr int LEVEL_FRAME = 774, JUMP_FRAME = 857, ENGAGED_FRAME = 889, CHECKPOINT_FRAME = 984,
              DEATH_FRAME = 1462, RESTART_FRAME = 1819, COIN_FRAME = 2284, GRUNT_DEAD_FRAME = 2298,
              REWARD_TAKEN_FRAME = 2395, GRUNT_GONE_FRAME = 2500, SAVED_FRAME = 2775;
// The spawn points put Bolt at his hover height, half a unit above the
// ground; on the act's difficulty (easy) he has 100 x 0.5 health, the grunt
// 60 x 0.5, and each blow of either takes 10.
constexpr float HOVER = 0.5f, BOLT_HEALTH = 50.0f, GRUNT_HEALTH = 30.0f;

TEST(DemoSession, TheReplaysRunToTheirEnd)
{
    const Session& s = session();
    ASSERT_EQ(s.play.status, 0) << s.play.errors;
    ASSERT_EQ(s.load.status, 0) << s.load.errors;
    // The events belong to the run whose pictures were looked at.
    expectGoldenRows("demo.qvil", s.folder, s.play);
}

// Title, load screen, main menu, the act's load screen, the level; Bolt at
// the hero start with his health whole, no coin and no checkpoint yet.
TEST(DemoSession, TheMenusLeadIntoTheLevel)
{
    const Session& s = session();
    const std::vector<std::string> tops = s.play.tops();
    const std::vector<std::string> expected = {"aTitleState", "aLoadState", "aMainMenuState",
                                               "aLevelLoadState", "aStoryPlayState"};
    std::size_t next = 0;
    for (const std::string& t : tops)
        if (next < expected.size() && t == expected[next])
            ++next;
    EXPECT_EQ(next, expected.size()) << "the states on top: " << ::testing::PrintToString(tops);
    const std::vector<Event> levels = s.play.all("level");
    ASSERT_EQ(levels.size(), 2u) << "the act's start and its restart";
    const Event& first = levels[0];
    EXPECT_EQ(first.frame, LEVEL_FRAME);
    expectActStart(first, 0.0f, 0.0f, HOVER, BOLT_HEALTH);
}

// He jumps on the way (high enough to come down on the level's highest
// platform, whose top is 3 units up, and down again onto the floor), then
// reaches the checkpoint past the grunt, whose blows take his health in
// tens until he dies.
TEST(DemoSession, BoltJumpsReachesTheCheckpointAndTheGruntKillsHim)
{
    const Session& s = session();
    const std::vector<Event> jumps = s.play.all("jump");
    ASSERT_FALSE(jumps.empty());
    EXPECT_EQ(jumps[0].frame, JUMP_FRAME);
    EXPECT_GT(jumps[0].number(0), HOVER + 3.0f) << "the jump's peak";
    const std::vector<Event> checkpoints = s.play.all("checkpoint");
    ASSERT_EQ(checkpoints.size(), 1u) << "reached once; the restart keeps it";
    EXPECT_EQ(checkpoints[0].frame, CHECKPOINT_FRAME);
    EXPECT_EQ(checkpoints[0].values.at(0), "1");
    const std::vector<Event> deaths = s.play.all("bolt-dead");
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].frame, DEATH_FRAME);
    EXPECT_LT(JUMP_FRAME, CHECKPOINT_FRAME);
    EXPECT_LT(CHECKPOINT_FRAME, DEATH_FRAME);
    // His health before the death: down by the grunt's blows to nothing.
    std::vector<float> health;
    for (const Event& e : s.play.all("bolt-health"))
        if (e.frame <= DEATH_FRAME)
            health.push_back(e.number(0));
    EXPECT_EQ(health, (std::vector<float>{40.0f, 30.0f, 20.0f, 10.0f, 0.0f}));
}

// The tutorial's HUD puts its texts on the screen: the checkpoint text
// ("Checkpoint!", the first of the HUD's texts) shows in Bolt's one
// viewport from the frame the checkpoint is reached for three seconds (180
// frames), and is the only text of the session: with one player the story
// shows nothing on his death.
TEST(DemoSession, TheCheckpointTextShowsForThreeSeconds)
{
    const Session& s = session();
    std::vector<std::pair<int, std::string>> texts;
    for (const Event& e : s.play.all("hud"))
    {
        ASSERT_GE(e.values.size(), 2u);
        EXPECT_EQ(e.values[0], "0") << "one viewport";
        std::string text = "-";
        for (std::size_t i = 2; i + 1 < e.values.size(); ++i)
            if (e.values[i] == "text")
                text = e.values[i + 1];
        if (texts.empty() || texts.back().second != text)
            texts.emplace_back(e.frame, text);
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {texts.empty() ? 0 : texts.front().first, "-"},
        {CHECKPOINT_FRAME, "Checkpoint!"},
        {CHECKPOINT_FRAME + 180, "-"}};
    EXPECT_EQ(texts, expected);
}

// The act starts again at the checkpoint (0, 18.5) with his health whole;
// the coin was not taken before, so the bank is still empty.
TEST(DemoSession, AfterHisDeathTheActStartsAgainAtTheCheckpoint)
{
    const Session& s = session();
    const std::vector<Event> levels = s.play.all("level");
    ASSERT_EQ(levels.size(), 2u);
    const Event& again = levels[1];
    EXPECT_EQ(again.frame, RESTART_FRAME);
    EXPECT_GT(again.frame, DEATH_FRAME);
    EXPECT_NEAR(again.number(0), 0.0f, 1e-3f);
    EXPECT_NEAR(again.number(1), 18.5f, 1e-3f);
    EXPECT_NEAR(again.number(2), HOVER, 1e-3f);
    EXPECT_EQ(again.number(4), BOLT_HEALTH);
    EXPECT_EQ(again.number(5), BOLT_HEALTH);
    EXPECT_EQ(again.values.at(9), "1") << "the checkpoint";
}

// After the restart the grunt, whole again, falls to three swings (each
// blow throws it back south, and Bolt follows it over the coin's place,
// taking the coin) and leaves the level; the coin goes into the bank once.
TEST(DemoSession, BoltBeatsTheGruntAndTakesTheCoinOnce)
{
    const Session& s = session();
    std::vector<float> grunt;
    int dead = -1;
    for (const Event& e : s.play.all("grunt-health"))
        if (e.frame >= RESTART_FRAME)
        {
            grunt.push_back(e.number(0));
            dead = e.frame;
        }
    EXPECT_EQ(grunt, (std::vector<float>{GRUNT_HEALTH, 20.0f, 10.0f, 0.0f}));
    EXPECT_EQ(dead, GRUNT_DEAD_FRAME);
    const std::vector<Event> gone = s.play.all("grunt-gone");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].frame, GRUNT_GONE_FRAME);
    const std::vector<Event> coins = s.play.all("coins");
    ASSERT_EQ(coins.size(), 2u) << "the bank changed for the placed coin and the grunt's coin";
    EXPECT_EQ(coins[0].frame, COIN_FRAME);
    EXPECT_EQ(coins[0].values.at(0), "1");
    // Bolt on the coin's place (0, 10), within its reach.
    EXPECT_NEAR(coins[0].number(2), 0.0f, 1.5f);
    EXPECT_NEAR(coins[0].number(3), 10.0f, 2.0f);
    const std::vector<Event> taken = s.play.all("coin-taken");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_GE(taken[0].frame, COIN_FRAME);
    EXPECT_LE(taken[0].frame, COIN_FRAME + 1);
    // No blow of the grunt landed in the fight.
    for (const Event& e : s.play.all("bolt-health"))
        EXPECT_LT(e.frame, RESTART_FRAME) << "Bolt was hurt after the restart";
}

// The grunt's death throws out its loot where it fell: the one gold coin
// the level gives it, as its dying state begins (the frame after the
// blow), and nothing more (its rating leaves the kill rewards nothing to
// give, whatever the random draws); a bouncing coin that Bolt, standing
// just north of the grunt, takes as it comes down; it goes into the bank
// as the second coin.
TEST(DemoSession, TheGruntsDeathThrowsOutACoinBoltTakes)
{
    const Session& s = session();
    const std::vector<Event> rewards = s.play.all("reward-coins");
    ASSERT_EQ(rewards.size(), 2u) << "thrown out, then taken";
    EXPECT_EQ(rewards[0].frame, GRUNT_DEAD_FRAME + 1);
    EXPECT_EQ(rewards[0].values.at(0), "1");
    EXPECT_EQ(rewards[1].values.at(0), "0");
    EXPECT_GE(rewards[1].frame, REWARD_TAKEN_FRAME);
    EXPECT_LE(rewards[1].frame, REWARD_TAKEN_FRAME + 1);
    const std::vector<Event> coins = s.play.all("coins");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_EQ(coins[1].frame, REWARD_TAKEN_FRAME);
    EXPECT_EQ(coins[1].values.at(0), "2");
    // Within a coin's reach of where the grunt fell (0, 8).
    EXPECT_NEAR(coins[1].number(2), 0.0f, 1.5f);
    EXPECT_NEAR(coins[1].number(3), 8.0f, 2.5f);
    EXPECT_LT(REWARD_TAKEN_FRAME, GRUNT_GONE_FRAME);
}

// The coin counter's changed digit hands over to its successor on one
// frame: in every picture of the change the counter (top right, its digits
// white) shows four glyphs of one height, three zeros and a leading one
// that is the old 1 or, from some frame on, the new 2, never neither (a
// frame with the place empty) nor both (two digits drawn over each other,
// lit where either is).
TEST(DemoSession, TheCoinCountersChangedDigitGivesWayToItsSuccessorOnOneFrame)
{
    const Session& s = session();
    ASSERT_EQ(s.play.status, 0) << s.play.errors;
    // Left of the coin's picture, above the brick wall.
    constexpr unsigned LEFT = 340, RIGHT = 530, ROWS = 40;
    struct Glyph
    {
        int width = 0, height = 0, lit = 0;
    };
    std::vector<Glyph> leading;
    for (std::uint64_t f = COUNTER_FROM; f < COUNTER_FROM + COUNTER_PICTURES; ++f)
    {
        SCOPED_TRACE("frame " + std::to_string(f));
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(shotPath(s.folder.path(), "coins-", f), width, height);
        ASSERT_GE(rgb.size(), std::size_t{3} * width * ROWS);
        ASSERT_GE(width, RIGHT);
        // Runs of columns with white pixels: one a glyph.
        std::vector<Glyph> glyphs;
        bool inRun = false;
        for (unsigned x = LEFT; x < RIGHT; ++x)
        {
            int top = -1, bottom = -1, lit = 0;
            for (unsigned y = 0; y < ROWS; ++y)
            {
                const std::uint8_t* px = &rgb[(std::size_t{y} * width + x) * 3];
                if (px[0] > 200 && px[1] > 200 && px[2] > 200)
                {
                    top = top < 0 ? static_cast<int>(y) : top;
                    bottom = static_cast<int>(y);
                    ++lit;
                }
            }
            if (lit == 0)
            {
                inRun = false;
                continue;
            }
            if (!inRun)
                glyphs.push_back({0, bottom - top + 1, 0});
            inRun = true;
            Glyph& g = glyphs.back();
            ++g.width;
            g.height = std::max(g.height, bottom - top + 1);
            g.lit += lit;
        }
        std::string seen;
        for (const Glyph& g : glyphs)
            seen += " " + std::to_string(g.width) + "x" + std::to_string(g.height);
        ASSERT_EQ(glyphs.size(), 4u) << "the leading digit and three zeros; seen (width x height):" << seen;
        for (const Glyph& g : glyphs)
            EXPECT_EQ(g.height, glyphs.back().height) << "seen:" << seen;
        leading.push_back(glyphs.front());
    }
    // The 1 is narrower than the 2; each picture's leading glyph is the
    // first picture's (the 1) until it is the last's (the 2).
    const Glyph& one = leading.front();
    const Glyph& two = leading.back();
    ASSERT_LT(one.width, two.width) << "the 1 at first, the 2 at last";
    std::size_t changes = 0;
    for (std::size_t i = 0; i < leading.size(); ++i)
    {
        const bool isOne = leading[i].width == one.width && leading[i].lit == one.lit;
        const bool isTwo = leading[i].width == two.width && leading[i].lit == two.lit;
        EXPECT_TRUE(isOne || isTwo) << "frame " << COUNTER_FROM + i << ": a leading glyph "
                                    << leading[i].width << " wide with " << leading[i].lit << " pixels lit";
        if (i > 0 && isTwo && leading[i - 1].width == one.width)
            ++changes;
    }
    EXPECT_EQ(changes, 1u);
}

// The act's end: the results, the save screen, the main menu again; the
// campaign changed once (the completed act) and the save is in the first
// file. A fresh game on the same save area picks that file on its load
// screen and has the same saved-state hash at its main menu.
TEST(DemoSession, TheSaveLoadsBackToTheSameSavedState)
{
    const Session& s = session();
    const std::vector<std::string> tops = s.play.tops();
    const std::vector<std::string> expected = {"aPostGameState", "aSaveState", "aMainMenuState"};
    ASSERT_GE(tops.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(tops.end() - 3, tops.end()), expected)
        << "the states on top: " << ::testing::PrintToString(tops);
    // The campaign as the level started (fresh), and as it was saved: it
    // changes as the act ends and again as the results record it.
    std::uint64_t fresh = 0;
    int lastChange = -1;
    for (const Event& e : s.play.all("campaign"))
    {
        if (e.frame <= LEVEL_FRAME)
            fresh = std::stoull(e.values.at(0), nullptr, 16);
        lastChange = e.frame;
    }
    EXPECT_EQ(lastChange, SAVED_FRAME);
    EXPECT_NE(s.play.saved, fresh);
    EXPECT_TRUE(s.slotFile);
    EXPECT_EQ(s.slotSize, 96u + 1024u) << "the console's header and banner, then the record";

    const std::vector<std::string> loadTops = s.load.tops();
    EXPECT_NE(std::find(loadTops.begin(), loadTops.end(), "aLoadState"), loadTops.end());
    ASSERT_FALSE(loadTops.empty());
    EXPECT_EQ(loadTops.back(), "aMainMenuState");
    EXPECT_EQ(s.load.saved, s.play.saved);
}

// ------------------------------------------------------------ the sound

// The output runs at 32 kHz and the game at 60 frames a second.
constexpr double RATE = 32000.0, FRAME_SAMPLES = RATE / 60.0;
// The effects volume of a new game's settings (7 of 10): every object's
// cue plays at its wave's amplitude times this, shared between the two
// speakers. (The banks' 3-D settings, near distance 1 / 0.2 = 5 and roll-off
// 0.1, attenuate by 1 / max(1, 0.1 d / 5): nothing within 50 units, and
// the whole field is.)
constexpr double EFFECTS = 0.7;

// The session is heard from its first frame to its last, and no sample
// reaches the ends of the 16-bit range (no mix of music and cues clips).
TEST(DemoSession, ItsSoundIsKeptWholeAndNeverClips)
{
    const Session& s = session();
    ASSERT_FALSE(s.sound.samples.empty()) << "no sound was kept";
    ASSERT_GT(s.sound.frameStart.size(), static_cast<std::size_t>(SAVED_FRAME));
    const std::size_t frames = s.sound.frameStart.size() - 1;
    EXPECT_NEAR(static_cast<double>(s.sound.frameStart.back()) / static_cast<double>(frames), FRAME_SAMPLES,
                FRAME_SAMPLES * 0.01)
        << "32 kHz at 60 frames a second";
    EXPECT_EQ(s.sound.clipped(), 0u);
}

// The act's music (LEVELS.XML: idle LEVEL.OGG, action ACTION.OGG): idle as
// the level starts, action from the frame the grunt engages Bolt, cooling
// down once it lets him go (his death; the grunt's leaving), and idle again
// three seconds (180 frames) after the grunt has gone. Heard: the idle
// track's F4 (349 Hz, in three of its four chords and in no chord of the
// action track) leads before the grunt engages, the action track's D5 (587
// Hz, none of the idle track's) once the three seconds of cross-fade are
// over.
TEST(DemoSession, TheMusicTurnsToActionWhileTheGruntFightsAndBackAfterItsCooldown)
{
    const Session& s = session();
    std::vector<std::string> music;
    for (const Event& e : s.play.all("music"))
        music.push_back(std::to_string(e.frame) + " " + e.values.at(0) + " " + e.values.at(1) + " " +
                        e.values.at(2));
    ASSERT_GE(music.size(), 2u);
    EXPECT_EQ(music[1].substr(music[1].find(' ') + 1), "idle LEVEL.OGG 0");
    const std::vector<std::string> fight = {
        std::to_string(ENGAGED_FRAME) + " action ACTION.OGG 1",
        std::to_string(DEATH_FRAME + 1) + " action ACTION.OGG 2",
    };
    EXPECT_NE(std::search(music.begin(), music.end(), fight.begin(), fight.end()), music.end())
        << ::testing::PrintToString(music);
    const std::vector<std::string> after = {
        std::to_string(GRUNT_GONE_FRAME) + " action ACTION.OGG 2",
        std::to_string(GRUNT_GONE_FRAME + 180) + " idle LEVEL.OGG 0",
    };
    EXPECT_EQ(std::vector<std::string>(music.end() - 2, music.end()), after)
        << ::testing::PrintToString(music);

    // Heard up to the grunt's first blow (its cue's notes are lower).
    const std::vector<Event> blows = s.play.all("bolt-health");
    ASSERT_FALSE(blows.empty());
    const int fought = blows.front().frame - 1;
    const double idleF4 = s.sound.toneBoth(LEVEL_FRAME + 30, ENGAGED_FRAME, 349.23);
    const double idleD5 = s.sound.toneBoth(LEVEL_FRAME + 30, ENGAGED_FRAME, 587.33);
    const double actionF4 = s.sound.toneBoth(ENGAGED_FRAME + 186, fought, 349.23);
    const double actionD5 = s.sound.toneBoth(ENGAGED_FRAME + 186, fought, 587.33);
    EXPECT_GT(idleF4, 3.0 * idleD5) << "idle: F4 " << idleF4 << ", D5 " << idleD5;
    EXPECT_GT(actionD5, 3.0 * actionF4) << "action: F4 " << actionF4 << ", D5 " << actionD5;
}

// Bolt's and the level's cues in the frames of their events, at the level
// their waves make: a note of amplitude A sounding N samples inside a
// window of W reads A x EFFECTS x N / W (within 30%, for the note's place
// in the window and the wave's coding); in the level before any of these
// events none of them sounds.
TEST(DemoSession, ItsCuesSoundInTheFramesOfTheirEvents)
{
    const Session& s = session();
    struct Cue
    {
        const char* name;
        double hertz, amplitude, samples; // one note of the cue's waves
        int before, after;                // its window about the event's frame
        const char* event;                // the events it sounds at
    };
    const Cue cues[] = {
        // HURT (BOLT): 220 Hz, 9,000, 90 ms; then 185 Hz, 9,000, 100 ms.
        {"HURT", 220.0, 9000.0, 2880.0, 2, 14, "bolt-health"},
        {"HURT", 185.0, 9000.0, 3200.0, 2, 14, "bolt-health"},
        // PICKUP (LEVEL): its first note, 1,047 Hz, 5,000, 50 ms.
        {"PICKUP", 1047.0, 5000.0, 1600.0, 1, 11, "coins"},
    };
    for (const Cue& cue : cues)
    {
        SCOPED_TRACE(std::string(cue.name) + " " + std::to_string(static_cast<int>(cue.hertz)) + " Hz");
        const std::vector<Event> events = s.play.all(cue.event);
        ASSERT_FALSE(events.empty());
        for (const Event& e : events)
        {
            SCOPED_TRACE("frame " + std::to_string(e.frame));
            const int first = e.frame - cue.before, last = e.frame + cue.after;
            const double window = static_cast<double>(s.sound.frameStart.at(static_cast<std::size_t>(last)) -
                                                      s.sound.frameStart.at(static_cast<std::size_t>(first)));
            const double expected = cue.amplitude * EFFECTS * cue.samples / window;
            EXPECT_NEAR(s.sound.toneBoth(first, last, cue.hertz), expected, expected * 0.3);
        }
        EXPECT_LT(s.sound.toneBoth(LEVEL_FRAME + 30, JUMP_FRAME, cue.hertz), cue.amplitude * EFFECTS * 0.01);
    }
    // Bolt's three blows on the grunt (its health falling after the
    // restart): each lands with his swing's ATTACK (first note 1,320 Hz,
    // 5,000, 40 ms) and the level's HIT (163 Hz, 12,000, 100 ms).
    std::vector<int> blows;
    for (const Event& e : s.play.all("grunt-health"))
        if (e.frame > RESTART_FRAME)
            blows.push_back(e.frame);
    ASSERT_EQ(blows.size(), 3u);
    for (int blow : blows)
    {
        SCOPED_TRACE("the blow at frame " + std::to_string(blow));
        const double attack = 5000.0 * EFFECTS * 1280.0 / (6 * FRAME_SAMPLES);
        EXPECT_NEAR(s.sound.toneBoth(blow, blow + 6, 1320.0), attack, attack * 0.3);
        const double hit = 12000.0 * EFFECTS * 3200.0 / (22 * FRAME_SAMPLES);
        EXPECT_NEAR(s.sound.toneBoth(blow - 1, blow + 21, 163.0), hit, hit * 0.3);
    }
}

} // namespace
