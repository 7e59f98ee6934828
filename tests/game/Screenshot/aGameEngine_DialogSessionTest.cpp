// The dialog session, made by `demoplan dialog` and followed here through
// the events `demoplan trace` prints (tools/demoplan/dialogtrace.h):
//
// data/replays/dialog.qvil: a new campaign; the main menu's "Extras",
// "Options", five rows down to "Subtitles", A (on), B, back to the main
// menu; "Story", Cancel on the training question, "Easy", the level select
// one Up to the animation gallery, A; in the gallery Bolt walks west and
// north into the dialog zone of the field's north-west corner and stands
// there while it plays its lines (GAMEDATA/LANGUAGE/ENGLISH/
// CHARACTERDIALOG.XML): his first line, the sign he reads (text only) and
// his second line.
// The act plays its ambient sound (LEVELS.XML: "AMBIENT.OGG", wind) beside
// its music. On his way north, west of him, the gallery's generator whines (the level
// bank's looping GENERATOR cue) while he is near it; as he walks into the
// zone, its script rings the corner's bell (a sound emitter east of the
// zone, the level bank's CHIME) and has the act's action piece played once
// over the music. When the lines have been said he swings
// once (his bank's ATTACK), then the in-game menu's Sound screen turns the
// music down to nothing and applies it, and its Quit (Yes) leaves the act
// for the level select. The session's sound is kept and checked against
// where he, the generator and the bell stand.
//
// Its picture is a golden row of aGameEngine_ReplayTest.cpp, checked in
// this file's one run of the log with its state at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/levelrecords.h"

// Named: the unity build compiles the replay tests together.
namespace dialogsession
{
const char* const LOG = "dialog.qvil";
// The golden row's picture: the first line's subtitle held fully opaque
// (it fades in over 1.33 s) before the line ends.
constexpr std::uint64_t SUBTITLE_SHOT = 1840;
// The three lines' subtitles on screen together, and the same three under
// the in-game menu (open from the game's frame 2106, its Sound screen at
// 2184; pictures run some fifteen frames ahead of the game's frames).
constexpr std::uint64_t THREE_LINES_SHOT = 1953, UNDER_MENU_SHOT = 2200;

struct DialogRun
{
    kTestTempFolder folder{"quorvel_dialog"};
    Trace dialog;
    TracedSound sound;
};

const DialogRun& run()
{
    static DialogRun r;
    static const bool traced = [](DialogRun& made)
    {
        std::vector<std::string> args = goldenPictureArgs(LOG, made.folder);
        for (const std::string& a : shotArgs({THREE_LINES_SHOT, UNDER_MENU_SHOT}, made.folder.path(), "dialog-"))
            args.push_back(a);
        args.push_back("--audio-wav=" + (made.folder / "dialog.wav"));
        made.dialog = trace(LOG, made.folder, "dialog", args);
        made.sound = TracedSound::read(made.folder / "dialog.wav", made.dialog);
        return true;
    }(r);
    (void)traced;
    return r;
}

std::vector<std::string> textsOf(const Trace& t, const std::string& what)
{
    return t.texts(what);
}
} // namespace dialogsession

using dialogsession::LOG;
using dialogsession::run;
using dialogsession::textsOf;

// The subtitle option starts off (a new campaign) and is switched on once,
// on the options screen, before the act starts.
TEST(DialogSession, TheSubtitleOptionIsSwitchedOnOnceBeforeTheAct)
{
    const Trace& t = run().dialog;
    ASSERT_EQ(t.status, 0) << t.errors;
    expectGoldenRows(LOG, run().folder, t);
    const std::vector<Event> option = t.all("subtitles");
    ASSERT_EQ(textsOf(t, "subtitles"), (std::vector<std::string>{"off", "on"}));
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G3ANIM");
    EXPECT_LT(option[1].frame, act[0].frame);
    int optionsOpen = -1;
    for (const Event& e : t.all("top"))
        if (e.values.at(0) == "aOptionsState")
            optionsOpen = e.frame;
    EXPECT_GT(option[1].frame, optionsOpen) << "switched on the options screen";
    EXPECT_GT(optionsOpen, 0);
}

// The zone plays its three lines in the file's order, each once: the two
// voiced ones take the voice stream one after the other, and the sign, a
// text-only line, takes no stream. With the option on, each line shows its
// text as a yellow subtitle at the bottom of the stack, 302 pixels down
// (y 500 less one step of 16, at the y scale 0.625): a voiced line's as
// its stream starts, the sign's when the first line ends and the zone asks
// for it, the second line being asked for in the same frame.
TEST(DialogSession, TheZonesLinesAreSaidAndShownInOrder)
{
    const Trace& t = run().dialog;
    ASSERT_EQ(t.status, 0) << t.errors;
    EXPECT_EQ(textsOf(t, "dialog-line"),
              (std::vector<std::string>{"CHAPTERONE_CORNER_1 1", "CHAPTERONE_CORNER_2 2"}));
    EXPECT_EQ(textsOf(t, "dialog-end"), textsOf(t, "dialog-line")) << "each line ends before the next";
    EXPECT_EQ(textsOf(t, "subtitle"),
              (std::vector<std::string>{"CHAPTERONE_CORNER_1 302 Nobody comes out to this corner.",
                                        "SIGNS_CORNER 302 A sign: keep to the path.",
                                        "CHAPTERONE_CORNER_2 302 Back to the path, then."}));
    const std::vector<Event> lines = t.all("dialog-line"), ends = t.all("dialog-end"),
                             shown = t.all("subtitle");
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_GT(lines[0].frame, t.all("act").at(0).frame) << "said in the act";
    // A voiced line's subtitle while its stream is held.
    EXPECT_GE(shown[0].frame, lines[0].frame);
    EXPECT_LT(shown[0].frame, ends[0].frame);
    EXPECT_GE(shown[2].frame, lines[1].frame);
    EXPECT_LT(shown[2].frame, ends[1].frame);
    // The sign between them, the second line asked for as the first ends.
    EXPECT_EQ(shown[1].frame, ends[0].frame);
    EXPECT_EQ(lines[1].frame, ends[0].frame);
    // A spoken sentence lasts more than a second.
    EXPECT_GT(ends[0].frame - lines[0].frame, 60);
    EXPECT_GT(ends[1].frame - lines[1].frame, 60);
}

// The golden picture shows the subtitle in the subtitle's colour (red and
// green full, no blue) from row 302 of 600 (241 of 480) down,
// its left edge at trunc(320 - 3.75 x 32) = 200 of 800 (160 of 640) for
// the 32 characters of the first line.
TEST(DialogSession, TheSubtitleIsDrawnYellowAcrossTheMiddle)
{
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb =
        readRgb(shotPath(r.folder.path(), "golden-", dialogsession::SUBTITLE_SHOT), width, height);
    ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u) << "no picture";
    int count = 0, left = 640, right = -1, top = 480, bottom = -1;
    // No yellow of the gallery's scene is in view: the grass, walls, goal,
    // dancers and cards have no red and green without blue.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
            // Yellow as the text's filtered glyphs leave it: red and green
            // high, blue low.
            if (p[0] < 200 || p[1] < 200 || p[2] > 60)
                continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(count, 100) << "the subtitle's pixels";
    EXPECT_GE(left, 160);
    EXPECT_LE(left, 164);
    EXPECT_GT(right, 320) << "the whole line";
    EXPECT_GE(top, 241);
    EXPECT_LE(bottom, 262);
}

// The rows of a picture's subtitle band (x 100 to 540, y 120 to 330) and
// how many of each row's pixels are the subtitles' yellow (red and green
// alike and high, blue at most half of them, whatever the fade).
std::vector<int> yellowRows(const std::vector<std::uint8_t>& rgb)
{
    std::vector<int> rows;
    for (int y = 120; y < 330; ++y)
    {
        int n = 0;
        for (int x = 100; x < 540; ++x)
        {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
            n += p[0] >= 100 && p[1] >= 100 && 2 * p[2] <= p[0] && 2 * p[2] <= p[1] && std::abs(p[0] - p[1]) <= 60;
        }
        rows.push_back(n);
    }
    return rows;
}

// The three subtitles shown together, one a line, each pushed up by a line
// of the font (taller than the layout's step of 16 units): the bodies of
// the three lines (rows where a line's letters stand side by side, 30
// yellow pixels or more) are three bands apart from each other, the
// lowest where a new subtitle comes to rest (302 of 600 rows, 241 of 480).
// Under the in-game menu, while all three are still shown (none has faded
// out yet), they are dimmed under its panel and not drawn again over it:
// none of their yellow at full brightness.
TEST(DialogSession, TheSubtitlesStandALineApartAndAreDimmedUnderTheMenu)
{
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    const std::vector<Event> shown = r.dialog.all("subtitle"), gone = r.dialog.all("subtitle-gone");
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_FALSE(gone.empty());
    EXPECT_LT(shown.back().frame + 20, static_cast<int>(dialogsession::THREE_LINES_SHOT));
    EXPECT_GT(gone.front().frame, static_cast<int>(dialogsession::UNDER_MENU_SHOT) - 15) << "faded before the menu";

    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> lines =
        readRgb(shotPath(r.folder.path(), "dialog-", dialogsession::THREE_LINES_SHOT), width, height);
    ASSERT_EQ(lines.size(), 640u * 480u * 3u);
    const std::vector<int> rows = yellowRows(lines);
    std::vector<std::pair<int, int>> bands; // first and last row
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] >= 30)
        {
            const int y = 120 + static_cast<int>(i);
            if (!bands.empty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.push_back({y, y});
        }
    std::string profile;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i])
            profile += std::to_string(120 + i) + ":" + std::to_string(rows[i]) + " ";
    ASSERT_EQ(bands.size(), 3u) << profile;
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_GE(bands[i].first - bands[i - 1].second, 3) << profile;
    EXPECT_GE(bands.back().first, 241) << profile;
    EXPECT_LE(bands.back().first, 246) << profile;

    const std::vector<std::uint8_t> menu =
        readRgb(shotPath(r.folder.path(), "dialog-", dialogsession::UNDER_MENU_SHOT), width, height);
    ASSERT_EQ(menu.size(), 640u * 480u * 3u);
    const std::vector<int> under = yellowRows(menu);
    EXPECT_EQ(std::accumulate(under.begin(), under.end(), 0), 0) << "subtitles over the menu";
}

// ------------------------------------------------------------ the sound

namespace dialogsound
{
// The generator's loop: LEVEL's wave 10, a 2 kHz tone of amplitude 4,000,
// at the effects volume of a new game's settings (7 of 10), shared
// between the two speakers. The bank's 3-D settings (near distance
// 1 / 0.2 = 5) attenuate nothing within 5 units, and the generator wakes
// only for a hero within its 4 ("activationRadius"), so it is heard whole
// whenever it sounds. Its loop fades in over the looping tracks' cross-fade
// of half a second (30 frames).
constexpr double HERTZ = 2000.0, LEVEL = 4000.0 * 0.7;
constexpr float REACH = 4.0f;
constexpr int FADE_FRAMES = 30;

struct Listener
{
    float position[3], right[3], forward[3], up[3];
};

std::map<int, Listener> listeners(const Trace& t)
{
    std::map<int, Listener> found;
    for (const Event& e : t.all("listener"))
    {
        Listener l{};
        for (int i = 0; i < 3; ++i)
        {
            l.position[i] = e.number(static_cast<std::size_t>(i));
            l.right[i] = e.number(static_cast<std::size_t>(3 + i));
            l.forward[i] = e.number(static_cast<std::size_t>(6 + i));
            l.up[i] = e.number(static_cast<std::size_t>(9 + i));
        }
        found[e.frame] = l;
    }
    return found;
}

float distanceToGenerator(const Listener& l)
{
    const float* g = levelrecords::GALLERY_GENERATOR;
    return std::hypot(l.position[0] - g[0], l.position[1] - g[1], l.position[2] - g[2]);
}

// The right speaker's share of the sound of a source at g heard by l, by
// the panning of a stereo output: v, the way from the source to the
// listener in the listener's frame (right, forward, up), normalised; each
// speaker's weight is the panning curve (i / 359)^0.75 at entry
// trunc(acos(c) x 720 / 2 pi), c being v's x for the right speaker (at
// x +1) and minus it for the left; the shares are the weights over their
// sum.
double rightShare(const Listener& l, const float* g = levelrecords::GALLERY_GENERATOR)
{
    const double d[3] = {l.position[0] - g[0], l.position[1] - g[1], l.position[2] - g[2]};
    auto dot = [&d](const float* axis) { return d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2]; };
    const double v[3] = {dot(l.right), dot(l.forward), dot(l.up)};
    const double x = v[0] / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    auto weight = [](double c)
    {
        const int entry = static_cast<int>(std::acos(std::clamp(c, -1.0, 1.0)) * 720.0 / (2.0 * M_PI));
        return std::pow(std::min(entry, 359) / 359.0, 0.75);
    };
    const double left = weight(-x), right = weight(x);
    return right / (left + right);
}

// The frames Bolt is within the generator's reach: the first and the one
// after the last; {-1, -1} when he never is.
std::pair<int, int> nearFrames(const std::map<int, Listener>& heard)
{
    int first = -1, after = -1;
    for (const auto& [frame, l] : heard)
        if (distanceToGenerator(l) < REACH)
        {
            if (first < 0)
                first = frame;
            after = frame + 1;
        }
    return {first, after};
}
} // namespace dialogsound

// The session is heard whole and no sample reaches the ends of the 16-bit
// range. The generator is silent until Bolt comes within its reach,
// sounds at its whole level (the same at every distance there) once its
// fade-in is over and until he leaves it, and is gone again (nothing above
// 3% of its level at 2 kHz, where the music and his voice have a little)
// from then on, in the corner while he speaks.
TEST(DialogSession, TheGeneratorWhinesOnlyWhileBoltIsNearIt)
{
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    const TracedSound& sound = r.sound;
    ASSERT_FALSE(sound.samples.empty()) << "no sound was kept";
    EXPECT_EQ(sound.clipped(), 0u);
    const std::map<int, dialogsound::Listener> heard = dialogsound::listeners(r.dialog);
    ASSERT_FALSE(heard.empty());
    const auto [first, after] = dialogsound::nearFrames(heard);
    ASSERT_GT(first, r.dialog.all("act").at(0).frame) << "Bolt never came near the generator";
    ASSERT_GT(after - first, dialogsound::FADE_FRAMES + 12) << "he passes it by at a walk";
    for (int f = first; f < after; ++f)
        ASSERT_TRUE(heard.count(f)) << "a listener every frame";
    const int lastHeard = heard.rbegin()->first;
    ASSERT_GT(lastHeard, after + 120);

    // Before: from the act's first second to his coming near.
    EXPECT_LT(sound.toneBoth(heard.begin()->first + 60, first - 1, dialogsound::HERTZ),
              dialogsound::LEVEL * 0.03);
    // Near, faded in: in windows of three frames.
    for (int f = first + dialogsound::FADE_FRAMES + 2; f + 3 < after - 1; f += 3)
    {
        SCOPED_TRACE("frame " + std::to_string(f) + ", " +
                     std::to_string(dialogsound::distanceToGenerator(heard.at(f))) + " units away");
        EXPECT_NEAR(sound.toneBoth(f, f + 3, dialogsound::HERTZ), dialogsound::LEVEL, dialogsound::LEVEL * 0.1);
    }
    // Gone: in windows of a second, to the end of the log.
    for (int f = after + 1; f + 60 <= lastHeard; f += 60)
    {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_LT(sound.toneBoth(f, f + 60, dialogsound::HERTZ), dialogsound::LEVEL * 0.03);
    }
}

// Heard from where Bolt stands, looking the camera's way: each speaker's
// share of the loop is the one the panning worked out from the listener's
// place and frame gives (within 0.06, the listener moving through the
// window). Walking north past it, Bolt has it ahead on his right as he
// comes and behind on his left as he goes.
TEST(DialogSession, TheGeneratorIsHeardFromItsSide)
{
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    const std::map<int, dialogsound::Listener> heard = dialogsound::listeners(r.dialog);
    const auto [first, after] = dialogsound::nearFrames(heard);
    ASSERT_GT(first, 0) << "Bolt never came near the generator";
    double most = 0.0, least = 1.0;
    for (int f = first + 3; f + 3 < after - 1; f += 3)
    {
        SCOPED_TRACE("frame " + std::to_string(f));
        const double left = r.sound.tone(f, f + 3, dialogsound::HERTZ, 0);
        const double right = r.sound.tone(f, f + 3, dialogsound::HERTZ, 1);
        // The listener set in the frame before each of the window's frames.
        double expected = 0.0;
        for (int g = f - 1; g < f + 2; ++g)
            expected += dialogsound::rightShare(heard.at(g)) / 3.0;
        EXPECT_NEAR(right / (left + right), expected, 0.06);
        most = std::max(most, expected);
        least = std::min(least, expected);
    }
    EXPECT_GT(most, 0.6) << "on his right as he comes";
    EXPECT_LT(least, 0.2) << "on his left as he goes";
}

// The act's ambient track (tools/music/musicgen.cpp's "ambient": a pad of
// three voices of B3, 247 Hz, each of gain 0.05, swelling and fading over
// each two-second bar, so that over a whole bar it reads 0.15 x 32,767 x
// 2 / pi) plays from the act's start at the ambient volume, the effects
// volume (7 of 10) times the global ambient volume ratio (0.75), in both
// speakers alike, and is not heard in the menus before it (no note of the
// menu music is a B3). Measured in windows of one bar (120 frames) up to
// the first line, whose voice has some sound near 247 Hz.
TEST(DialogSession, TheActsWindBlowsAtItsAmbientVolume)
{
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    const TracedSound& sound = r.sound;
    constexpr double B3 = 246.94;
    const double expected = 0.15 * 32767.0 * 2.0 / M_PI * 0.7 * 0.75;
    const int act = r.dialog.all("act").at(0).frame;
    const int line = r.dialog.all("dialog-line").at(0).frame;
    ASSERT_GT(line - act, 240);
    for (int f = act; f + 120 <= line; f += 120)
        for (int speaker : {0, 1})
        {
            SCOPED_TRACE("frame " + std::to_string(f) + ", speaker " + std::to_string(speaker));
            EXPECT_NEAR(sound.tone(f, f + 120, B3, speaker), expected, expected * 0.07);
        }
    // The main menu and the options (frames before the act's load).
    const std::vector<Event> level = r.dialog.all("music");
    ASSERT_FALSE(level.empty());
    EXPECT_LT(sound.toneBoth(600, level.front().frame - 60, B3), expected * 0.01);
}

// ------------------------------------------- the bell, the swing, the stop

namespace dialogsound
{
// The bell: LEVEL's wave 11, 3 kHz of amplitude 6,000 for 9,600 samples
// (0.3 s), at the effects volume (7 of 10), within the bank's near
// distance of 5 wherever Bolt stands in the zone (the bell is 3 units east
// of its middle): heard whole. Bolt's swing: his bank's ATTACK, 1,320 Hz
// then 990 Hz, each of amplitude 5,000 for 1,280 samples, the second 40 ms
// (1,280 samples) after the first, heard where he stands.
constexpr double BELL_HERTZ = 3000.0, BELL_LEVEL = 6000.0 * 0.7, BELL_SAMPLES = 9600.0;
constexpr double SWING_HERTZ[2] = {1320.0, 990.0};
constexpr double SWING_LEVEL = 5000.0 * 0.7, SWING_SAMPLES = 1280.0;
// Every frame of a window measured after a cue's start: 0.3 s is 18
// frames; a few more let the window hold the whole sound, however the
// frames fall.
constexpr int BELL_WINDOW = 24, SWING_WINDOW = 10;

// The samples that frames [first, last) made, per speaker.
double samplesOf(const TracedSound& sound, int first, int last)
{
    return static_cast<double>(sound.frameStart.at(static_cast<std::size_t>(last)) -
                               sound.frameStart.at(static_cast<std::size_t>(first)));
}

// The largest sample, either speaker, of frames [first, last).
int loudest(const TracedSound& sound, int first, int last)
{
    int most = 0;
    for (std::size_t i = 2 * sound.frameStart.at(static_cast<std::size_t>(first));
         i < 2 * sound.frameStart.at(static_cast<std::size_t>(last)); ++i)
        most = std::max(most, std::abs(static_cast<int>(sound.samples[i])));
    return most;
}
} // namespace dialogsound

// Walking into the zone (its first line asked for in the same tick) rings
// the bell once: a whole ring in the window that starts there (the tone's
// level times its share of the window), nothing at 3 kHz before it (from
// the act's first second) or after it to the act's end beyond 3% of its
// level (his voice has a little there). It is heard from its side, east of
// him: each speaker's share as the panning from his place and frame gives,
// within 0.06.
TEST(DialogSession, TheCornersBellRingsOnceAsBoltWalksIntoTheZone)
{
    using namespace dialogsound;
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    const TracedSound& sound = r.sound;
    ASSERT_FALSE(sound.samples.empty()) << "no sound was kept";
    const std::map<int, Listener> heard = listeners(r.dialog);
    const int entry = r.dialog.all("dialog-line").at(0).frame;
    const int act = r.dialog.all("act").at(0).frame;
    const int lastHeard = heard.rbegin()->first;
    ASSERT_GT(lastHeard, entry + 4 * BELL_WINDOW);

    const double whole = BELL_LEVEL * BELL_SAMPLES / samplesOf(sound, entry, entry + BELL_WINDOW);
    EXPECT_NEAR(sound.toneBoth(entry, entry + BELL_WINDOW, BELL_HERTZ), whole, whole * 0.1);
    for (int f = act + 60; f + 60 <= entry; f += 60)
        EXPECT_LT(sound.toneBoth(f, f + 60, BELL_HERTZ), BELL_LEVEL * 0.03) << "frame " << f;
    for (int f = entry + BELL_WINDOW; f + 60 <= lastHeard; f += 60)
        EXPECT_LT(sound.toneBoth(f, f + 60, BELL_HERTZ), BELL_LEVEL * 0.03) << "rings again at frame " << f;

    // The balance over the ring, the listener as it stood in the frame
    // before each of the window's frames.
    const double left = sound.tone(entry, entry + BELL_WINDOW, BELL_HERTZ, 0);
    const double right = sound.tone(entry, entry + BELL_WINDOW, BELL_HERTZ, 1);
    double expected = 0.0;
    int frames = 0;
    for (int g = entry; g < entry + 18; ++g, ++frames)
    {
        ASSERT_TRUE(heard.count(g)) << "a listener every frame";
        expected += rightShare(heard.at(g), levelrecords::GALLERY_BELL);
    }
    expected /= frames;
    EXPECT_NEAR(right / (left + right), expected, 0.06);
    EXPECT_GT(expected, 0.6) << "on his right, looking the camera's way north";
}

// The zone's script also has the act's action piece (LEVELS.XML's
// ACTION.OGG: four bars of four beats at 140 a minute, 6.857 s, 411
// frames) played once over the idle track, as the bell rings: the music
// manager plays it as its one-off track until it has played out (with the
// few frames a stream takes to prime), then, no enemy engaged, the idle
// track again.
TEST(DialogSession, TheZonesScriptPlaysTheActionPieceOnce)
{
    const Trace& t = run().dialog;
    ASSERT_EQ(t.status, 0) << t.errors;
    const int entry = t.all("dialog-line").at(0).frame;
    std::vector<std::string> played;
    std::vector<int> at;
    for (const Event& e : t.all("music"))
    {
        played.push_back(e.values.at(0) + " " + e.values.at(1));
        at.push_back(e.frame);
    }
    ASSERT_EQ(played, (std::vector<std::string>{"none -", "idle LEVEL.OGG", "specific ACTION.OGG", "none -",
                                                 "idle LEVEL.OGG"}));
    EXPECT_GE(at[2], entry - 1) << "as he walks in";
    EXPECT_LE(at[2], entry);
    EXPECT_GE(at[3] - at[2], 411);
    EXPECT_LE(at[3] - at[2], 411 + 15);
    EXPECT_EQ(at[4], at[3] + 1) << "the idle track chosen again at once";
}

// His one swing plays its two notes, each whole within the window from
// the frame his attack state starts, alike in both speakers (he is where
// he hears from).
TEST(DialogSession, BoltsSwingIsHeardWhereHeStands)
{
    using namespace dialogsound;
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    const TracedSound& sound = r.sound;
    const std::vector<Event> swings = r.dialog.all("swing");
    ASSERT_EQ(swings.size(), 1u);
    const int s = swings[0].frame;
    EXPECT_GT(s, r.dialog.all("dialog-end").back().frame) << "after the lines";
    const double whole = SWING_LEVEL * SWING_SAMPLES / samplesOf(sound, s, s + SWING_WINDOW);
    for (double hertz : SWING_HERTZ)
    {
        SCOPED_TRACE(std::to_string(hertz) + " Hz");
        const double left = sound.tone(s, s + SWING_WINDOW, hertz, 0);
        const double right = sound.tone(s, s + SWING_WINDOW, hertz, 1);
        EXPECT_NEAR(left + right, whole, whole * 0.1);
        EXPECT_NEAR(left / (left + right), 0.5, 0.05);
        // Nothing of it in the second before.
        EXPECT_LT(sound.toneBoth(s - 60, s, hertz), SWING_LEVEL * 0.03);
    }
}

// The in-game menu's Sound screen, applied with the music at 0 (the row
// event that leaves it for Options after its Back row, 3), stops the
// music at once (the volume set to 0 stops its streams; nothing fades):
// the bass on the roots of its four chords (D, B flat, F and C, 73, 58, 87
// and 65 Hz, a note on each beat of 0.54 s), heard in every second it
// plays at full volume before, is gone after (each half second), while the
// wind goes on at its ambient volume over a whole bar. Quit's Yes (the
// play state leaving the top, for the results) takes the act's streams
// with it: from that frame on, to the end of the session, nothing sounds
// (no sample beyond 2 of 32,767).
TEST(DialogSession, TheMusicStopsWhenTurnedDownAndTheWindWhenTheActIsLeft)
{
    using namespace dialogsound;
    const dialogsession::DialogRun& r = run();
    ASSERT_EQ(r.dialog.status, 0) << r.dialog.errors;
    const TracedSound& sound = r.sound;
    const Trace& t = r.dialog;
    int applied = -1, previous = -1;
    for (const Event& e : t.all("ingame"))
    {
        if (e.values.at(0) == "2" && previous == 3)
            applied = e.frame;
        previous = std::stoi(e.values.at(0));
    }
    int left = -1;
    for (const Event& e : t.all("top"))
        if (e.frame > applied && applied > 0 && left < 0)
            left = e.frame;
    ASSERT_GT(applied, t.all("swing").at(0).frame) << "the music turned down after the swing";
    ASSERT_GE(left - applied, 122) << "a whole bar of wind between";
    const int end = static_cast<int>(sound.frameStart.size()) - 1;
    ASSERT_GT(end, left + 30);

    static constexpr double ROOTS[] = {73.42, 58.27, 87.31, 65.41};
    auto bass = [&sound](int first, int last)
    {
        double most = 0.0;
        for (double hertz : ROOTS)
            most = std::max(most, sound.tone(first, last, hertz, 0));
        return most;
    };
    // The idle track from the act's start to the zone's one-off piece, and
    // back after it, faded in over its 3 s.
    const std::vector<Event> music = t.all("music");
    ASSERT_EQ(music.size(), 5u);
    const int first = music[1].frame, piece = music[2].frame, back = music[4].frame;
    ASSERT_GE(applied - back, 180 + 60) << "a second of the idle track at full volume";
    for (int f = first + 30; f + 60 <= piece; f += 60)
        EXPECT_GT(bass(f, f + 60), 150.0) << "the music at frame " << f;
    for (int f = back + 180; f + 60 <= applied; f += 60)
        EXPECT_GT(bass(f, f + 60), 150.0) << "the music back at frame " << f;
    for (int f = applied + 2; f + 30 <= left; f += 30)
        EXPECT_LT(bass(f, f + 30), 20.0) << "the music still at frame " << f;

    constexpr double B3 = 246.94;
    const double wind = 0.15 * 32767.0 * 2.0 / M_PI * 0.7 * 0.75;
    for (int speaker : {0, 1})
        EXPECT_NEAR(sound.tone(applied + 2, applied + 122, B3, speaker), wind, wind * 0.07) << speaker;

    EXPECT_LE(loudest(sound, left, end), 2);
}
