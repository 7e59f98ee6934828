// The duel gallery (act G11DUEL, tools/level/gallery_duel.h) in its recorded
// session, data/replays/g11duel.qvil, made by `demoplan gallery OUT
// --act=G11DUEL` (tools/demoplan/galleryroute.h): a new campaign goes
// through the story's menus to the level select and into the act, where
// Bolt walks north-west into the near tug-of-war post's sphere and wins
// its duel with five pulls (the Remote's 1, TOW_PULL), watches the
// scripted sequence the post's script starts sweep its camera along the
// lane and then ride the camera rig's clip north, shaking the view and
// rumbling the Remote at the clip's tag, then walks east into the far post's sphere and, swinging the stick
// not at all, loses that timed duel, and the post's script throws him back.
// The log is traced once for all the cases here, with its golden pictures.
// What is expected comes from the data: DUEL_POST.DDF (the struggle's
// numbers, the clips, the sphere and the scripts) and DUEL_TIMED.DDF (the
// far post's time limit), DUEL.TMF's grip, Bolt's start and outcome clips
// ("attack", "wave" and "hit", which a player plays at time scale 0, so
// each ends at its first update, within the frame it starts in), and
// DUEL_SEQ.DDF's camera sweep and the rig's clip (gallery_duel.h, made by
// tools/anim/objectanims --duel). The scripts' objects (DUEL_SCRIBE.DDF,
// DUEL_BROKEN.DDF, DUEL_GARBLED.DDF, DUEL_RUNAWAY.DDF, DUEL_GATE.DDF,
// DUEL_CHAIN.DDF, DUEL_QUICK.DDF) say what they print and do, and when:
// their prints and errors are lines of the game's log, told by frame
// through the trace's marks on standard error (dueltrace.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_duel.h"

// Named: the unity build compiles the replay tests together.
namespace galleryDuel
{
const char* const LOG = "g11duel.qvil";
// The state hash at exit, checked here rather than in the golden table, so
// that the sanitizer build's first-minute replays stop at the last picture.
constexpr std::uint64_t EXIT_STATE = 0x4d825ba8cabac579ull;
// Pictures of the rig's camera and of the hot plate, checked here rather
// than in the golden table, which the sanitizer build replays up to its
// last row.
constexpr int RIG_SHOT = 1545, PLATE_SHOT = 2230;
constexpr std::uint64_t RIG_SHOT_HASH = 0x00a414da4eb3cdc5ull, PLATE_SHOT_HASH = 0x42e1f3d8e7e368d5ull;

// DUEL_POST.DDF.
constexpr float DURATION = 3.0f, START_VALUE = 1.0f, MIN_PULL = 0.25f, MAX_PULL = 0.5f;
constexpr float PLACING_SECONDS = 0.25f, SPHERE_RADIUS = 1.0f;
// DUEL_TIMED.DDF.
constexpr float TIME_LIMIT = 2.5f;
// BOLT.BDF: the body the trigger sphere meets.
constexpr float BOLT_RADIUS = 1.0f;
// The walk (galleryroute.cpp), in frames from the first that shows Bolt:
// the first pull, then one every PULL_EVERY frames, PULLS in all.
constexpr int FIRST_PULL = 60 + 38 + 18, PULL_EVERY = 6, PULLS = 5;
// A pull pressed on a frame reaches the struggle two ticks later (the pad's
// record is read in the next frame, after the contests' tick).
constexpr int PULL_DELAY = 2;
// DUEL_SEQ.DDF: the camera's sweep.
constexpr float SWEEP_FROM = -6.0f, SWEEP_TO = 6.0f;
constexpr int SWEEP_STEPS = 90;
// The rig's clip at its own speed, and what the sequence does at its tag.
constexpr int DOLLY_FRAMES = static_cast<int>(galleryduel::DOLLY_SECONDS * 60.0f);
constexpr int QUAKE_FRAMES = static_cast<int>(galleryduel::QUAKE_SECONDS * 60.0f);
constexpr int RUMBLE_FRAMES =
    static_cast<int>(galleryduel::RUMBLE_SECONDS * galleryduel::RUMBLE_STRENGTH * 60.0f);

class GalleryDuelSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_duel");
        std::vector<std::string> args = goldenPictureArgs(LOG, *s_folder);
        const std::vector<std::string> rig = shotArgs({RIG_SHOT, PLATE_SHOT}, s_folder->path(), "duel-");
        args.insert(args.end(), rig.begin(), rig.end());
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", args));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The duel lines of one post.
    static std::vector<Event> duelOf(const char* post)
    {
        std::vector<Event> out;
        for (const Event& e : s_trace->all("duel"))
            if (e.values.at(0) == post)
                out.push_back(e);
        return out;
    }
    // The first line of a post's duel in a state.
    static const Event* stateOf(const std::vector<Event>& duel, const std::string& state)
    {
        for (const Event& e : duel)
            if (e.values.at(1) == state)
                return &e;
        return nullptr;
    }
    // A pointer into a temporary list would dangle once the statement ends.
    static const Event* stateOf(std::vector<Event>&&, const std::string&) = delete;
    static int levelFrame() { return s_trace->all("level").at(0).frame; }
    // Whether the post plays the clip in the frame.
    static bool postPlays(const char* post, const char* clip, int frame)
    {
        for (const Event& e : s_trace->all("duel-clip"))
            if (e.frame == frame && e.values.at(0) == post && e.values.at(1) == clip)
                return true;
        return false;
    }
    // The first lines of a post's struggle and of its end, which is decided
    // in the frame it ends in (Bolt's outcome clip ends in its first
    // update): false when either is missing or the post plays the other
    // outcome's clip ("Win" on a success, "Lose" on a failure) as it ends.
    static bool struggleAndOutcome(const char* post, const std::string& outcome, Event& struggle,
                                   Event& result)
    {
        const std::vector<Event> duel = duelOf(post);
        const Event* s = stateOf(duel, "struggle");
        const Event* r = stateOf(duel, "finished");
        if (!s || !r || !postPlays(post, outcome == "succeeding" ? "Win" : "Lose", r->frame))
            return false;
        struggle = *s;
        result = *r;
        return true;
    }

    // The log's lines with the frame each was written in: -1 before the
    // first frame of the act's level (while it loads).
    static std::vector<std::pair<int, std::string>> logLines()
    {
        std::vector<std::pair<int, std::string>> out;
        std::istringstream text(s_trace->errors);
        int frame = -1;
        for (std::string line; std::getline(text, line);)
            if (line.rfind("duel-frame ", 0) == 0)
                frame = std::stoi(line.substr(11));
            else
                out.emplace_back(frame, line);
        return out;
    }
    // The frame of the first log line that is text, or -2 when none is.
    static int frameOf(const std::string& text)
    {
        for (const auto& [frame, line] : logLines())
            if (line == text)
                return frame;
        return -2;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryDuelSession::s_folder;
std::unique_ptr<Trace> GalleryDuelSession::s_trace;

TEST_F(GalleryDuelSession, TheLevelSelectLeadsToTheDuelGallery)
{
    const Trace& t = *s_trace;
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G11DUEL");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_FLOAT_EQ(level[0].number(0), 0.0f);
    EXPECT_FLOAT_EQ(level[0].number(1), 0.0f);
    // Neither post has a duel, and nothing is scripted yet.
    for (const char* post : {galleryduel::NEAR_NAME, galleryduel::FAR_NAME})
    {
        const std::vector<Event> duel = duelOf(post);
        ASSERT_FALSE(duel.empty()) << post;
        EXPECT_EQ(duel[0].frame, level[0].frame);
        EXPECT_EQ(duel[0].values.at(1), "none");
    }
    EXPECT_EQ(t.all("duel-sequence").at(0).values.at(0), "0");
    EXPECT_EQ(t.all("duel-camera").at(0).values.at(0), "off");
    EXPECT_TRUE(t.scriptErrors().empty());
}

// Each duel goes through the design's states: it starts when Bolt's body
// touches the sphere before the grip; he is placed at the grip for a
// quarter second (the placing timer passes 0.25 on its 16th tick, and the
// 17th ends it), held there and plays the start clip with the post; his
// clip ends at its first update, in the same frame, and the struggle
// starts at 1; so the start clips' state is never seen at a frame's end.
// The outcome clips play, his ends the same way, and he is let go in the
// frame the outcome was decided.
TEST_F(GalleryDuelSession, BothDuelsRunThroughPlacingStartClipsStruggleAndOutcome)
{
    const Trace& t = *s_trace;
    const struct
    {
        const char* post;
        galleryduel::tSpot at;
        const char* outcome;
        const char* postClip;
        const char* boltClip;
    } duels[] = {
        {galleryduel::NEAR_NAME, galleryduel::NEAR_POST, "succeeding", "Win", "wave"},
        {galleryduel::FAR_NAME, galleryduel::FAR_POST, "failing", "Lose", "hit"},
    };
    const std::vector<Event> held = t.all("duel-held");
    const std::vector<Event> clips = t.all("duel-clip");
    for (const auto& d : duels)
    {
        SCOPED_TRACE(d.post);
        const std::vector<Event> duel = duelOf(d.post);
        const Event* start = stateOf(duel, "start");
        const Event* placing = stateOf(duel, "placing");
        const Event* struggle = stateOf(duel, "struggle");
        const Event* finished = stateOf(duel, "finished");
        ASSERT_TRUE(start && placing && struggle && finished);
        EXPECT_EQ(stateOf(duel, "start-anims"), nullptr);
        EXPECT_EQ(stateOf(duel, d.outcome), nullptr);
        // One duel each, started once.
        int starts = 0;
        for (const Event& e : duel)
            starts += e.values.at(1) == "start";
        EXPECT_EQ(starts, 1);
        // The sphere before the grip, at the height a character's root rides.
        const float gx = d.at.x, gy = d.at.y - galleryduel::GRIP_REACH;
        const float reach = std::hypot(start->number(3) - gx, start->number(4) - gy);
        EXPECT_LE(reach, SPHERE_RADIUS + BOLT_RADIUS);
        EXPECT_GT(reach, SPHERE_RADIUS + BOLT_RADIUS - 0.2f) << "the duel started late";
        EXPECT_EQ(placing->frame, start->frame + 1);
        EXPECT_EQ(struggle->frame - placing->frame, static_cast<int>(PLACING_SECONDS * 60.0f) + 2);
        EXPECT_NEAR(struggle->number(3), gx, 1e-4f);
        EXPECT_NEAR(struggle->number(4), gy, 1e-4f);
        EXPECT_NEAR(struggle->number(5), galleryduel::RIDE, 1e-4f);
        EXPECT_FLOAT_EQ(struggle->number(2), START_VALUE);
        // The duel is gone the frame after it ends.
        EXPECT_EQ(duel.back().values.at(1), "none");
        EXPECT_EQ(duel.back().frame, finished->frame + 1);
        // Held by the post from the start clip to the end.
        bool heldThere = false, letGo = false;
        for (const Event& e : held)
        {
            heldThere = heldThere || (e.frame == struggle->frame && e.values.at(0) == d.post);
            letGo = letGo || (e.frame == finished->frame && e.values.at(0) == "-");
        }
        EXPECT_TRUE(heldThere);
        EXPECT_TRUE(letGo);
        // The clips: Bolt's start clip (the post's gives way to its rope,
        // which follows the struggle, in the same frame), then the
        // outcome's.
        const auto playing = [&](const char* who, const char* clip, int frame)
        {
            for (const Event& e : clips)
                if (e.frame == frame && e.values.at(0) == who && e.values.at(1) == clip)
                    return true;
            return false;
        };
        EXPECT_TRUE(playing("Bolt", "attack", struggle->frame));
        EXPECT_TRUE(playing(d.post, "Pull", struggle->frame));
        EXPECT_TRUE(playing(d.post, d.postClip, finished->frame));
        EXPECT_TRUE(playing("Bolt", d.boltClip, finished->frame));
    }
}

// The near duel, by the struggle's rule: each tick adds its 1/60 s, and a
// pull takes off a weight from MIN_PULL at 0 to MAX_PULL at the limit, by
// the value; the walk's five pulls take the value from 1 below 0, four
// would not, and the outcome shows on the tick after.
TEST_F(GalleryDuelSession, FivePullsWinTheNearDuelByTheStrugglesRule)
{
    Event struggle, won;
    ASSERT_TRUE(struggleAndOutcome(galleryduel::NEAR_NAME, "succeeding", struggle, won));
    std::vector<int> pulls;
    for (int i = 0; i < PULLS; ++i)
        pulls.push_back(levelFrame() + FIRST_PULL + i * PULL_EVERY);
    float value = START_VALUE;
    int frame = struggle.frame, counted = 0;
    while (value >= 0.0f && frame < struggle.frame + 200)
    {
        ++frame;
        value += 1.0f / 60.0f;
        for (int p : pulls)
            if (frame == p + PULL_DELAY)
            {
                const float share = value / DURATION;
                value -= MAX_PULL * share + MIN_PULL * (1.0f - share);
                ++counted;
            }
        value = std::min(value, DURATION);
    }
    EXPECT_EQ(counted, PULLS);
    EXPECT_EQ(won.frame, frame + 1);
    EXPECT_NEAR(won.number(2), value, 1e-3f);
}

// The far duel is timed (DUEL_TIMED.DDF): without a swing of the stick
// the value rises from 1 and stays capped at the limit, 3, after two
// seconds, which does not decide a timed duel; the time limit does, on the
// tick whose struggle time passes 2.5 s (the float sum of 150 frame times
// may fall a hair short of it, and then the next tick passes it).
TEST_F(GalleryDuelSession, TheTimedFarDuelIsLostWhenItsTimeRunsOut)
{
    Event struggle, lost;
    ASSERT_TRUE(struggleAndOutcome(galleryduel::FAR_NAME, "failing", struggle, lost));
    const int ticks = static_cast<int>(TIME_LIMIT * 60.0f);
    EXPECT_GE(lost.frame - struggle.frame, ticks);
    EXPECT_LE(lost.frame - struggle.frame, ticks + 1);
    EXPECT_FLOAT_EQ(lost.number(2), DURATION);
}

// The posts' scripts hear the outcomes: the win starts the scripted
// sequence in the frame the duel ends; the sequence letterboxes the view and
// its camera, at the 67.5 degree field of view a scripted camera takes,
// looks north at the posts from where it was placed and sweeps from x = -6
// to 6 in 90 steps, one a frame, then gives the view to the rig's camera
// (followed below), whose clip's end ends the sequence. The loss throws
// Bolt three units south of the far post, in the frame that duel ends.
TEST_F(GalleryDuelSession, TheScriptsStartTheSequenceOnTheWinAndThrowBoltBackOnTheLoss)
{
    const Trace& t = *s_trace;
    const std::vector<Event> nearDuel = duelOf(galleryduel::NEAR_NAME),
                             farDuel = duelOf(galleryduel::FAR_NAME);
    const Event* won = stateOf(nearDuel, "finished");
    const Event* lost = stateOf(farDuel, "finished");
    ASSERT_TRUE(won && lost);
    const std::vector<Event> sequence = t.all("duel-sequence");
    ASSERT_EQ(sequence.size(), 3u);
    EXPECT_EQ(sequence[1].frame, won->frame);
    EXPECT_EQ(sequence[1].values.at(0), "1");
    EXPECT_EQ(sequence[2].values.at(0), "0");
    // The sweep, then the rig's clip, whose end ends the sequence.
    EXPECT_EQ(sequence[2].frame - sequence[1].frame, SWEEP_STEPS + 1 + DOLLY_FRAMES);

    std::vector<Event> camera;
    for (const Event& e : t.all("duel-camera"))
        if (e.values.at(0) != "off")
            camera.push_back(e);
    ASSERT_EQ(camera.size(), static_cast<std::size_t>(SWEEP_STEPS + 1));
    for (int i = 0; i <= SWEEP_STEPS; ++i)
    {
        SCOPED_TRACE("step " + std::to_string(i));
        const Event& e = camera[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.frame, won->frame + i);
        EXPECT_NEAR(e.number(0), SWEEP_FROM + i * (SWEEP_TO - SWEEP_FROM) / SWEEP_STEPS, 1e-3f);
        EXPECT_NEAR(e.number(1), galleryduel::CAMERA.y, 1e-4f);
        EXPECT_NEAR(e.number(2), galleryduel::CAMERA.z, 1e-4f);
        EXPECT_NEAR(e.number(3), 0.0f, 1e-4f);
        EXPECT_NEAR(e.number(4), 1.0f, 1e-4f);
        EXPECT_NEAR(e.number(5), 0.0f, 1e-4f);
        EXPECT_NEAR(e.number(6), 67.5f, 1e-2f);
    }
    const std::vector<Event> off = t.all("duel-camera");
    EXPECT_EQ(off.back().values.at(0), "off");
    EXPECT_EQ(off.back().frame, won->frame + SWEEP_STEPS + 1);
    // The letterbox over the sequence (the HUD's trace): both strips cover
    // the view from the sequence's start and leave at its end.
    std::string boxed, unboxed;
    for (const Event& e : t.all("hud-over"))
    {
        std::string line;
        for (const std::string& v : e.values)
            line += v + " ";
        if (e.frame == won->frame)
            boxed = line;
        if (e.frame == sequence[2].frame)
            unboxed = line;
    }
    EXPECT_EQ(boxed, "0 fade letter_top in playing fade letter_bottom in playing ");
    EXPECT_EQ(unboxed, "0 fade letter_top out playing fade letter_bottom out playing ");

    // Thrown back from the far grip, and standing there after.
    EXPECT_NEAR(lost->number(3), galleryduel::FAR_POST.x, 1e-4f);
    EXPECT_NEAR(lost->number(4), galleryduel::FAR_POST.y - 3.0f, 1e-4f);
    EXPECT_NEAR(lost->number(5), galleryduel::RIDE, 1e-4f);
    // He stays there until the gate's chained sequence moves him west to
    // x = 0 (checked with the scripts, below).
    const std::vector<Event> bolt = t.all("duel-bolt");
    const auto after =
        std::find_if(bolt.begin(), bolt.end(), [&](const Event& e) { return e.frame > lost->frame; });
    ASSERT_NE(after, bolt.end());
    EXPECT_NEAR(after->number(1), galleryduel::FAR_POST.y - 3.0f, 1e-3f);
    for (const Event& e : bolt)
        EXPECT_TRUE(e.frame <= lost->frame || e.frame > lost->frame + 31 ||
                    std::fabs(e.number(0) - galleryduel::FAR_POST.x) < 1e-3f)
            << "frame " << e.frame;
    // The presentations' scripts ran without errors.
    EXPECT_TRUE(t.scriptErrors().empty());
}

// The sequence's second camera rides the rig's "AnimNode" bone through the
// clip "Dolly": from the frame the sweep gives up the view, it stands
// RIG_HEIGHT above the rig's root and goes DOLLY_REACH north at an even
// speed, a frame's share of it each frame, looking north at 67.5 degrees,
// for the clip's two seconds; then the clip's end gives the view back. At
// the clip's tag, halfway (the animations tick before the level's
// sequences, so the sequence hears it in the same frame), the sequence
// shakes the camera and rumbles Bolt's Remote (port 0): the motor runs for
// the rumble's seconds times its strength, and the shake moves the view by
// at most half its amplitude each way, the amplitude falling evenly from
// the strength to nothing over its life; the camera works its effects on
// the place it had, before the rig moves it in the frame.
TEST_F(GalleryDuelSession, TheRigsCameraDolliesAlongItsClipAndQuakesAtItsTag)
{
    using namespace galleryduel;
    const Trace& t = *s_trace;
    const std::vector<Event> nearDuel = duelOf(NEAR_NAME);
    const Event* won = stateOf(nearDuel, "finished");
    ASSERT_TRUE(won);
    const int from = won->frame + SWEEP_STEPS + 1;
    std::vector<Event> rig;
    for (const Event& e : t.all("duel-rig"))
        if (e.values.at(0) != "off")
            rig.push_back(e);
    ASSERT_EQ(rig.size(), static_cast<std::size_t>(DOLLY_FRAMES));
    const int quake = from + DOLLY_FRAMES / 2;
    for (int k = 0; k < DOLLY_FRAMES; ++k)
    {
        SCOPED_TRACE("frame " + std::to_string(k) + " of the clip");
        const Event& e = rig[static_cast<std::size_t>(k)];
        EXPECT_EQ(e.frame, from + k);
        EXPECT_NEAR(e.number(0), RIG.x, 1e-4f);
        EXPECT_NEAR(e.number(1), RIG.y + DOLLY_REACH * static_cast<float>(k) / DOLLY_FRAMES, 1e-3f);
        EXPECT_NEAR(e.number(2), RIG.z + RIG_HEIGHT, 1e-4f);
        EXPECT_NEAR(e.number(3), 0.0f, 1e-4f);
        EXPECT_NEAR(e.number(4), 1.0f, 1e-4f);
        EXPECT_NEAR(e.number(5), 0.0f, 1e-4f);
        EXPECT_NEAR(e.number(6), 67.5f, 1e-2f);
        if (k == 0)
            continue;
        // The shaken place against the place the camera had.
        const Event& before = rig[static_cast<std::size_t>(k - 1)];
        const int shaking = e.frame - quake;
        const float amplitude = shaking >= 1 && shaking <= QUAKE_FRAMES
                                    ? QUAKE_STRENGTH * (1.0f - static_cast<float>(shaking) / QUAKE_FRAMES)
                                    : 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::fabs(e.number(7 + axis) - before.number(axis)), amplitude * 0.5f + 1e-3f)
                << "axis " << axis;
        if (shaking == 1)
        {
            EXPECT_GT(std::fabs(e.number(7) - before.number(0)) + std::fabs(e.number(9) - before.number(2)),
                      1e-2f)
                << "the shake moved the view";
        }
    }
    const std::vector<Event> off = t.all("duel-rig");
    EXPECT_EQ(off.back().values.at(0), "off");
    EXPECT_EQ(off.back().frame, from + DOLLY_FRAMES);

    // The shake runs from the tag until its life is over (removed in the
    // tick after its last), the motor for the rumble's time.
    std::vector<std::pair<int, std::string>> shake, motor;
    for (const Event& e : t.all("duel-shake"))
        shake.emplace_back(e.frame, e.values.at(0));
    // (Up to the clip's end: the hot plate's blows rumble it later.)
    for (const Event& e : t.all("duel-motor"))
        if (e.values.at(0) == "0" && e.frame <= from + DOLLY_FRAMES)
            motor.emplace_back(e.frame, e.values.at(1));
    const int level = levelFrame();
    EXPECT_EQ(shake, (std::vector<std::pair<int, std::string>>{
                         {level, "0"}, {quake, "1"}, {quake + QUAKE_FRAMES + 1, "0"}}));
    EXPECT_EQ(motor, (std::vector<std::pair<int, std::string>>{
                         {level, "0"}, {quake, "1"}, {quake + RUMBLE_FRAMES, "0"}}));
    // No other Remote is there to rumble.
    for (const Event& e : t.all("duel-motor"))
        EXPECT_TRUE(e.values.at(0) == "0" || e.values.at(1) == "0") << "frame " << e.frame;
}

// The objects' scripts when the level is made: the garbled one does not
// compile (said while the level loads); then, in the frame the objects
// are first activated (the level activates its last record first), each
// object's "onInitialise" runs: the runaway prints and loops until the machine
// stops it, the broken one starts its timer and fails on its wrong
// argument, the scribe says what the interface answers. Each error names
// its script (the object's name) and the line in its class's text (the
// class frame's lines, then the script's). No line a failed script would
// have printed after its error appears.
TEST_F(GalleryDuelSession, ObjectScriptsRunWhenMadeAndTheirFailuresAreSaidWithTheirLines)
{
    using namespace galleryduel;
    const std::vector<std::pair<int, std::string>> lines = logLines();
    const auto line = [](int scriptLine) { return std::to_string(FRAME_LINES + scriptLine); };
    const std::string garbled =
        std::string("script error in ") + GARBLED_NAME + ", line " + line(GARBLED_LINE) + ", column ";
    int garbledAt = -2;
    for (const auto& [frame, text] : lines)
        if (text.rfind(garbled, 0) == 0)
            garbledAt = frame;
    EXPECT_EQ(garbledAt, -1) << "the garbled script's compile error, while the level loads";

    const std::string stopped = "the script ran too long without returning, and was stopped";
    const std::vector<std::string> made = {
        "DuelRunaway: print: loops for ever",
        std::string("script error in ") + RUNAWAY_NAME + ", line " + line(RUNAWAY_LINE) + ": " + stopped,
        "DuelBroken: print: starts its timer",
        std::string("script error in ") + BROKEN_NAME + ", line " + line(BROKEN_LINE) +
            ": Incorrect function argument",
        "DuelScribe: print: created: aTimer DuelScribe, player 1 Bolt1, player 2 none",
        "DuelScribe: print: tokens: two true, three false",
        "DuelScribe: print: masks: none 0, numbers 0, one name twice as once true",
        "DuelScribe: print: rand within 0 and 1: true",
        "DuelScribe: print: every call made",
    };
    const int created = frameOf(made[0]);
    ASSERT_GE(created, 0);
    std::vector<std::string> seen;
    for (const auto& [frame, text] : lines)
        if (frame == created && text.rfind("duel-", 0) != 0)
            seen.push_back(text);
    EXPECT_EQ(seen, made);
    for (const auto& [frame, text] : lines)
        EXPECT_EQ(text.find("never said"), std::string::npos) << frame << ": " << text;
    // The level comes before the act's first traced frame.
    EXPECT_LT(created, levelFrame());
}

// The timers: the broken script's own, half a second, reaches it after its
// failure; the scribe's, made by createTimer, fires three times a second
// apart (the first a second after the broken one's start, half a second
// after it fires), each time moving the crate one unit east, and on the
// third the scribe destroys it and pokes the runaway, whose script
// answers although it was stopped. Later the gate, where the far post
// throws Bolt, greets him and sends the scribe "hello".
TEST_F(GalleryDuelSession, TimersMessagesAndTheGateReachTheScripts)
{
    using namespace galleryduel;
    const int goesOn = frameOf("DuelBroken: print: goes on");
    const int tick1 = frameOf("DuelScribe: print: tick 1: the marker moved east");
    ASSERT_GE(goesOn, 0);
    EXPECT_EQ(tick1, goesOn + 30);
    EXPECT_EQ(frameOf("DuelScribe: print: tick 2: the marker moved east"), tick1 + 60);
    EXPECT_EQ(frameOf("DuelScribe: print: tick 3: the marker moved east"), tick1 + 120);
    EXPECT_EQ(frameOf("DuelRunaway: print: poked on tick 3"), tick1 + 120);
    EXPECT_EQ(frameOf("DuelScribe: print: tick 4: the marker moved east"), -2);
    // The crate, where the scripts put it.
    const std::vector<Event> marker = s_trace->all("duel-marker");
    ASSERT_EQ(marker.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        EXPECT_EQ(marker[static_cast<std::size_t>(i)].frame, std::max(tick1 + 60 * i, levelFrame()));
        EXPECT_NEAR(marker[static_cast<std::size_t>(i)].number(0), MARKER.x + static_cast<float>(i + 1),
                    1e-4f);
        EXPECT_NEAR(marker[static_cast<std::size_t>(i)].number(1), MARKER.y, 1e-4f);
        EXPECT_NEAR(marker[static_cast<std::size_t>(i)].number(2), MARKER.z, 1e-4f);
    }
    const std::vector<Event> farDuel = duelOf(FAR_NAME);
    const Event* thrown = stateOf(farDuel, "finished");
    ASSERT_TRUE(thrown);
    EXPECT_EQ(frameOf("DuelGate: print: Bolt1 came in"), thrown->frame);
    EXPECT_EQ(frameOf("DuelScribe: print: heard the gate say 7"), thrown->frame);
}

// The gate starts the chained sequence, which runs from the next tick (the
// objects enter scripted-sequence mode: the letterbox comes), queues the
// quick one, waits for its half-second timer, moves Bolt west to x = 0
// and so out of the gate, waits a frame and throws on its line 8; the
// failure ends its run (the letterbox goes) and the quick one runs
// through in the next tick without waiting.
TEST_F(GalleryDuelSession, TheGatesSequenceChainsTheNextAndEndsOnItsError)
{
    using namespace galleryduel;
    const std::vector<Event> farDuel = duelOf(FAR_NAME);
    const Event* thrown = stateOf(farDuel, "finished");
    ASSERT_TRUE(thrown);
    const int start = thrown->frame + 1;
    const std::string chain = CHAIN_NAME, quick = QUICK_NAME;
    EXPECT_EQ(frameOf(chain + ": print: starts, and queues the quick one"), start);
    EXPECT_EQ(frameOf(chain + ": print: heard its timer, moves Bolt"), start + 30);
    EXPECT_EQ(frameOf("DuelGate: print: Bolt1 went out"), start + 30);
    EXPECT_EQ(frameOf(chain + ": print: fails"), start + 31);
    const std::string failed = "script error in scripted sequence \"" + chain + "\", line " +
                               std::to_string(CHAIN_FAIL_LINE) + " of its script: " + CHAIN_FAIL_TEXT;
    int failedAt = -2;
    for (const auto& [frame, text] : logLines())
        if (text == failed)
            failedAt = frame;
    EXPECT_EQ(failedAt, start + 31);
    EXPECT_EQ(frameOf(quick + ": print: done without waiting"), start + 32);

    std::string boxed, unboxed;
    for (const Event& e : s_trace->all("hud-over"))
    {
        std::string line;
        for (const std::string& v : e.values)
            line += v + " ";
        if (e.frame == start)
            boxed = line;
        if (e.frame == start + 31)
            unboxed = line;
    }
    EXPECT_EQ(boxed, "0 fade letter_top in playing fade letter_bottom in playing ");
    EXPECT_EQ(unboxed, "0 fade letter_top out playing fade letter_bottom out playing ");

    // The console (red, newest line at the top left, under the HUD's bars)
    // shows the error from its next tick (it lays its lines out before the
    // level ticks) to the session's last frame, and nothing else: the one
    // line, whole inside the picture (no glyph past its right edge) and
    // clear of Bolt wherever the camera shows him.
    const std::vector<std::string> shownTexts = s_trace->texts("duel-console-text");
    ASSERT_EQ(shownTexts.size(), 1u);
    EXPECT_EQ(shownTexts[0], "0 " + failed);
    const std::vector<Event>& console = s_trace->all("duel-console");
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.front().frame, start + 32);
    int last = 0;
    for (const Event& e : s_trace->events)
        last = std::max(last, e.frame);
    EXPECT_EQ(console.back().frame, last);
    EXPECT_EQ(console.size(), static_cast<std::size_t>(last - console.front().frame + 1))
        << "a frame without it";
    int outside = 0, overBolt = 0, besideBolt = 0, firstWrong = -1;
    for (const Event& e : console)
    {
        ASSERT_GE(e.values.size(), 5u) << "frame " << e.frame;
        EXPECT_EQ(e.values[0], "0") << "frame " << e.frame;
        const float left = e.number(1), top = e.number(2), right = e.number(3), bottom = e.number(4);
        const bool inside = left >= 0.0f && top >= 0.0f && right <= 1.0f && bottom <= 1.0f;
        bool apart = true;
        if (e.values.size() >= 9)
        {
            ++besideBolt;
            apart =
                right <= e.number(5) || e.number(7) <= left || bottom <= e.number(6) || e.number(8) <= top;
        }
        outside += inside ? 0 : 1;
        overBolt += apart ? 0 : 1;
        if (firstWrong < 0 && !(inside && apart))
            firstWrong = e.frame;
    }
    EXPECT_EQ(outside, 0) << "frames whose line runs off the picture, the first " << firstWrong;
    EXPECT_EQ(overBolt, 0) << "frames whose line covers Bolt, the first " << firstWrong;
    EXPECT_GT(besideBolt, 0);

    // Where the chain put him, until he walks on to the hot plate.
    const std::vector<Event> bolt = s_trace->all("duel-bolt");
    const auto moved =
        std::find_if(bolt.begin(), bolt.end(), [&](const Event& e) { return e.frame > start + 30; });
    ASSERT_NE(moved, bolt.end());
    EXPECT_NEAR(moved->number(0), 0.0f, 1e-3f);
    EXPECT_NEAR(moved->number(1), FAR_POST.y - 3.0f, 1e-3f);
    EXPECT_NEAR(moved->number(2), RIDE, 1e-3f);
}

// The hot plate's clip loops from the level's making, and the damage zone
// riding its bone (where the slab's middle is) follows its tags: on at
// "HOT", off at "COOL", two seconds of every four each way (a frame either
// way: the tags lie on the clip's 16-bit time steps). Once Bolt stands on
// the plate, each hot spell deals him a blow of 2 when it starts and
// another every half second he stays (DUEL_SCORCH.DDF), four in a spell of
// two seconds; while it is cool his health stays as it is, and nothing
// else hurts him in the gallery.
TEST_F(GalleryDuelSession, TheHotPlatesZoneFollowsItsTagsAndHurtsBoltOnlyWhileOn)
{
    using namespace galleryduel;
    const Trace& t = *s_trace;
    const std::vector<Event> scorch = t.all("duel-scorch");
    ASSERT_GE(scorch.size(), 6u);
    EXPECT_EQ(scorch[0].frame, levelFrame());
    const int hot = static_cast<int>((COOL_AT - HOT_AT) * 60.0f);
    const int cool = static_cast<int>(PLATE_SECONDS * 60.0f) - hot;
    for (std::size_t i = 0; i < scorch.size(); ++i)
    {
        SCOPED_TRACE("switch " + std::to_string(i));
        const Event& e = scorch[i];
        EXPECT_NEAR(e.number(1), PLATE.x, 1e-4f);
        EXPECT_NEAR(e.number(2), PLATE.y, 1e-4f);
        EXPECT_NEAR(e.number(3), PLATE.z + PLATE_HEIGHT, 1e-4f);
        if (i == 0)
            continue;
        EXPECT_NE(e.values.at(0), scorch[i - 1].values.at(0));
        if (i >= 2)
        {
            EXPECT_NEAR(e.frame - scorch[i - 1].frame, e.values.at(0) == "0" ? hot : cool, 1);
        }
    }
    const auto on = [&](int frame)
    {
        bool now = false;
        for (const Event& e : scorch)
            if (e.frame <= frame)
                now = e.values.at(0) == "1";
        return now;
    };

    const std::vector<Event> health = t.all("bolt-health");
    ASSERT_FALSE(health.empty());
    float was = t.all("level").at(0).number(4);
    std::vector<int> blows;
    for (const Event& e : health)
    {
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        EXPECT_FLOAT_EQ(was - e.number(0), 2.0f);
        EXPECT_TRUE(on(e.frame)) << "a blow while the plate is cool";
        was = e.number(0);
        blows.push_back(e.frame);
    }
    // The blows of each hot spell he stands through, from its start.
    for (std::size_t i = 1; i < scorch.size(); ++i)
    {
        if (scorch[i].values.at(0) != "1" || scorch[i].frame < blows.front())
            continue;
        std::vector<int> spell;
        for (int b : blows)
            if (b >= scorch[i].frame && (i + 1 >= scorch.size() || b < scorch[i + 1].frame))
                spell.push_back(b - scorch[i].frame);
        SCOPED_TRACE("the hot spell from frame " + std::to_string(scorch[i].frame));
        EXPECT_EQ(spell, (std::vector<int>{0, 30, 60, 90}));
    }
    // On the plate all the while, where the walk left him.
    for (const Event& e : t.all("duel-bolt"))
        if (e.frame >= blows.front())
        {
            EXPECT_LT(std::fabs(e.number(0) - PLATE.x), PLATE_HALF + 1.0f) << "frame " << e.frame;
            EXPECT_LT(std::fabs(e.number(1) - PLATE.y), PLATE_HALF + 1.0f) << "frame " << e.frame;
        }
}

TEST_F(GalleryDuelSession, PicturesAndStateAtExitAreTheGoldenOnes)
{
    expectGoldenRows(LOG, *s_folder, *s_trace);
    // Seen to show the rig's camera four frames into its shake, low and
    // level, looking north between the posts: Bolt (blue, red hat) facing
    // it at the near post's grip left, the far post right with its yellow
    // rope, the goal's gate and a platform at the left and another platform
    // at the right, closer than the sweep showed them; a corner of the hot
    // plate's red slab bottom left; the letterbox's black strip along the
    // bottom edge (the top one black on the black above the wall); no HUD.
    // Then Bolt from the follow camera, standing on the hot plate's dark red
    // slab while it is hot, his health bar short by a fifth (40 of 50); the
    // posts with their ropes turned behind him, the rig's small grey foot on
    // the grass lower right; the chained sequence's error in red across the
    // top over the brick wall, under the HUD's bars, ending with its "no"
    // just inside the right edge.
    const std::pair<int, std::uint64_t> shots[] = {{RIG_SHOT, RIG_SHOT_HASH}, {PLATE_SHOT, PLATE_SHOT_HASH}};
    for (const auto& [frame, hash] : shots)
        EXPECT_EQ(hashText(pictureHash(shotPath(s_folder->path(), "duel-", frame))), hashText(hash))
            << "frame " << frame << ": look at the picture before storing a new value";
    EXPECT_EQ(s_trace->state, EXIT_STATE);
}
} // namespace galleryDuel
