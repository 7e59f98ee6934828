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
//
// Its picture is a golden row of aGameEngine_ReplayTest.cpp, checked in
// this file's one run of the log with its state at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// Named: the unity build compiles the replay tests together.
namespace dialogsession
{
const char* const LOG = "dialog.qvil";
// The golden row's picture: the first line's subtitle held fully opaque
// (it fades in over 1.33 s) before the line ends.
constexpr std::uint64_t SUBTITLE_SHOT = 1880;

struct DialogRun
{
    kTestTempFolder folder{"quorvel_dialog"};
    Trace dialog;
};

const DialogRun& run()
{
    static DialogRun r;
    static const bool traced = [](DialogRun& made)
    {
        made.dialog = trace(LOG, made.folder, "dialog", goldenPictureArgs(LOG, made.folder));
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
