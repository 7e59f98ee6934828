// The front end's recorded sessions, made by `demoplan extras` and
// `demoplan battle` (tools/demoplan/frontend.h) and followed here through
// the events `demoplan trace` prints:
//
// data/replays/extras.qvil: the main menu's "Extras" (its fifth entry), the
// cheat screen, where the code of BIG_HEADS (UP UP DOWN DOWN in
// GAMEDATA/MENUS/CHEATS.XML) is entered, cleared with the Nunchuk's C,
// entered again and followed by INFINITE_HEALTH's (LEFT RIGHT LEFT RIGHT -),
// then B, which shows the cheat reminder over the screen (answered with A);
// the trophy room (the three statues of STATUES.XML, none collected in a
// new game); the options screen, where each entry is changed once (music
// and effects up, voice down, the switches flipped) and C puts the
// defaults back; back to the main menu.
//
// data/replays/battle.qvil, with three Remotes: the main menu's "Battle"
// (its third entry) sets battle play and opens the battle select, where the
// mode goes from kills to time and the limit from 5 down the ladder to 1
// (minute); the join screen, where the second and third Remotes join, the
// third leaves again with B, the second turns his hero on and back (Right
// to Ruko, Left to Sprocket again) and both say ready; + starts a battle of
// the two in split screen for the minute, where they fight (one runs at the
// other and swings until he has killed him; the one killed hunts next, once
// he is back), its results, and the battle
// select again with the choice made before; + there opens the join screen
// again, which takes both players back; the second leaves with B, then the
// first; on the battle select the limit goes up the ladder from 1 to 2
// (minutes) and "Battle" opens the join screen for its owner alone, who
// turns his hero (Bolt to Sprocket) and leaves it with B; B on the battle
// select goes back to the main menu.
//
// The pictures at the screens are golden rows of aGameEngine_ReplayTest.cpp;
// its state hash at exit ties these events to the run they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "platform/Host/plHost_InputLog.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

// Named: the unity build compiles the replay tests together, and their
// file-local names (Press, UP...) would meet.
namespace frontEndReplay
{

// The cheat screen of cheats.qvil with its six cheats on, just before B
// (some thirty frames after the last code),
// looked at: CHEATS, the hint, the code's presses, Active, and under it two
// columns: Invisibility, Invincibility, Unlimited ammo and Unlimited power
// on the left, Big heads and Infinite health on the right, clear of each
// other and of the help line.
constexpr std::uint64_t SIX_CHEATS_SHOT = 1480;
constexpr std::uint64_t SIX_CHEATS_HASH = 0xb47c9e2871587c7eull;

// The options screen's first pictures (the extras screen stands until
// 1543): its first frame, the two frames its script and the game's answer
// take, and one more; and the golden picture of frame 1550,
// whose rows show the values a new game has (Music 5, Effects 7, Voice 10,
// Friendly fire Off, Split screen On, Subtitles Off, Invert X Off, Invert Y
// Off, Player 1), none changed until the music goes up at 1576.
const std::uint64_t OPTIONS_OPENING[] = {1544, 1545, 1546, 1547};
constexpr std::uint64_t OPTIONS_AT_REST = 1550;

// A second of the time battle's clock, every picture from 0:58 on: the
// clock counts down once a second from the battle's first frame, so these
// sixty-one pictures hold one change of its last digit.
constexpr std::uint64_t CLOCK_FROM = 1200, CLOCK_PICTURES = 61;

struct FrontEndRun
{
    // A folder each: their pictures of the same frames.
    kTestTempFolder extrasFolder{"quorvel_front_end_extras"}, battleFolder{"quorvel_front_end_battle"},
        cheatsFolder{"quorvel_front_end_cheats"};
    Trace extras, battle, cheats;
};

const FrontEndRun& run()
{
    static FrontEndRun r;
    static const bool traced = [](FrontEndRun& made)
    {
        std::vector<std::string> extrasArgs = goldenPictureArgs("extras.qvil", made.extrasFolder);
        const std::vector<std::string> opening = shotArgs(
            {std::begin(OPTIONS_OPENING), std::end(OPTIONS_OPENING)}, made.extrasFolder.path(), "opening-");
        extrasArgs.insert(extrasArgs.end(), opening.begin(), opening.end());
        made.extras = trace("extras.qvil", made.extrasFolder, "extras", extrasArgs);
        std::vector<std::string> battleArgs = goldenPictureArgs("battle.qvil", made.battleFolder);
        std::vector<std::uint64_t> clock;
        for (std::uint64_t f = CLOCK_FROM; f < CLOCK_FROM + CLOCK_PICTURES; ++f)
            clock.push_back(f);
        const std::vector<std::string> clockArgs = shotArgs(clock, made.battleFolder.path(), "clock-");
        battleArgs.insert(battleArgs.end(), clockArgs.begin(), clockArgs.end());
        made.battle = trace("battle.qvil", made.battleFolder, "battle", battleArgs);
        made.cheats = trace("cheats.qvil", made.cheatsFolder, "cheats",
                            shotArgs({SIX_CHEATS_SHOT}, made.cheatsFolder.path(), "cheats-"));
        return true;
    }(r);
    (void)traced;
    return r;
}

std::string allValues(const Event& e)
{
    std::string text;
    for (const std::string& v : e.values)
        text += (text.empty() ? "" : " ") + v;
    return text;
}

// The frame at which the state named first came on top after `from`, or -1.
int topAfter(const Trace& t, const std::string& state, int from)
{
    for (const Event& e : t.all("top"))
        if (e.frame > from && e.values.at(0) == state)
            return e.frame;
    return -1;
}

// The presses of a port in a log: the frames where buttons go down, with
// the buttons.
struct Press
{
    std::uint64_t frame;
    std::uint32_t buttons;
};

std::vector<Press> pressesOf(const std::string& log, int port)
{
    pl::HostInputLog whole;
    std::string error;
    EXPECT_TRUE(whole.readFile(kTestPath("QUORVEL_REPLAYS") + "/" + log, error)) << error;
    std::vector<Press> presses;
    std::uint32_t held = 0;
    for (std::uint64_t i = 0; i < whole.frameCount(); ++i)
    {
        const std::uint32_t now = whole.frame(i).buttons[port];
        if (now & ~held)
            presses.push_back({i, now & ~held});
        held = now;
    }
    return presses;
}

// Where `pattern` first runs in the presses, or the count when it does not.
std::size_t find(const std::vector<Press>& presses, const std::vector<std::uint32_t>& pattern)
{
    for (std::size_t at = 0; at + pattern.size() <= presses.size(); ++at)
    {
        std::size_t n = 0;
        while (n < pattern.size() && presses[at + n].buttons == pattern[n])
            ++n;
        if (n == pattern.size())
            return at;
    }
    return presses.size();
}

const std::uint32_t UP = pl::HOST_PAD_UP, DOWN = pl::HOST_PAD_DOWN, LEFT = pl::HOST_PAD_LEFT,
                    RIGHT = pl::HOST_PAD_RIGHT, MINUS = pl::HOST_PAD_BACK, B = pl::HOST_PAD_B,
                    C = pl::HOST_PAD_LEFT_SHOULDER;

TEST(FrontEndSession, TheReplaysRunToTheirEndAsTheGoldenRuns)
{
    const FrontEndRun& r = run();
    ASSERT_EQ(r.extras.status, 0) << r.extras.errors;
    ASSERT_EQ(r.battle.status, 0) << r.battle.errors;
    expectGoldenRows("extras.qvil", r.extrasFolder, r.extras);
    expectGoldenRows("battle.qvil", r.battleFolder, r.battle);
}

// The clock's digits keep one size as they change: in every picture of a
// second of the time battle, the left view's clock (top centre, in the
// clock's pink) shows its three digits, each as tall as the others (the
// stroke font's digits all stand from the capitals' top to the baseline),
// beside the colon, narrower than any digit. A digit that changes does not
// shrink away or grow in, nor leave a gap.
TEST(FrontEndSession, TheClocksDigitsKeepOneSizeAsTheyChange)
{
    const FrontEndRun& r = run();
    ASSERT_EQ(r.battle.status, 0) << r.battle.errors;
    constexpr float PINK[3] = {1.0f, 0.5f, 0.75f};
    // The right half of the left view's top strip: the clock's text, which
    // the icon lays out rightwards from its picture at the view's middle,
    // clear of the bars and of the heroes below.
    constexpr unsigned VIEW_WIDTH = 320, STRIP = 60;
    for (std::uint64_t f = CLOCK_FROM; f < CLOCK_FROM + CLOCK_PICTURES; ++f)
    {
        SCOPED_TRACE("frame " + std::to_string(f));
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(r.battleFolder.path(), "clock-", f), width, height);
        ASSERT_GE(rgb.size(), std::size_t{3} * width * STRIP);
        // Each column's pink rows, then the runs of columns that have any:
        // one a glyph.
        struct Run
        {
            int width, top, bottom;
        };
        std::vector<Run> glyphs;
        bool inRun = false;
        for (unsigned x = VIEW_WIDTH / 2; x < VIEW_WIDTH; ++x)
        {
            std::vector<std::uint8_t> column;
            for (unsigned y = 0; y < STRIP; ++y)
                column.insert(column.end(), &rgb[(y * width + x) * 3], &rgb[(y * width + x) * 3] + 3);
            // The clock fades when it is left alone, so its pink is mixed
            // with the bricks' or the grass's behind it: a wider hue than
            // the pink alone, still far from the bricks' red.
            const tHueBox box = boxOfHue(column, 1, PINK[0], PINK[1], PINK[2], 20.0f);
            if (box.count == 0)
            {
                inRun = false;
                continue;
            }
            if (!inRun)
                glyphs.push_back({0, box.top, box.bottom});
            inRun = true;
            Run& g = glyphs.back();
            ++g.width;
            g.top = std::min(g.top, box.top);
            g.bottom = std::max(g.bottom, box.bottom);
        }
        // A speck of a column or two, or a sliver a row or two high, is the
        // edge of another piece (the heart's red), not a glyph.
        std::vector<Run> shown;
        for (const Run& g : glyphs)
            if (g.width > 2 && g.bottom - g.top > 2)
                shown.push_back(g);
        std::string seen;
        for (const Run& g : shown)
            seen += " " + std::to_string(g.width) + "x" + std::to_string(g.bottom - g.top + 1);
        ASSERT_EQ(shown.size(), 4u) << "0, the colon and two digits; seen (width x height):" << seen;
        const Run& colon = shown[1];
        for (std::size_t i : {std::size_t{0}, std::size_t{2}, std::size_t{3}})
        {
            EXPECT_GT(shown[i].width, colon.width) << "glyph " << i;
            EXPECT_NEAR(shown[i].bottom - shown[i].top, shown[0].bottom - shown[0].top, 1)
                << "glyph " << i << " against the first digit, in pixels";
        }
    }
}

// The extras screen leads to the cheat screen, the trophy room and the
// options screen and back; leaving the cheat screen with cheats on shows
// the reminder first.
TEST(FrontEndSession, ExtrasLeadToTheCheatsTheTrophyRoomAndTheOptionsAndBack)
{
    const Trace& t = run().extras;
    const std::vector<std::string> expected = {"UI/TITLE.BNI",      "UI/LOAD.BNI",   "UI/MENU.BNI",
                                               "UI/EXTRAS.BNI",     "UI/CHEATS.BNI", "UI/EXTRAS.BNI",
                                               "UI/TROPHYROOM.BNI", "UI/EXTRAS.BNI", "UI/OPTIONSSTATE.BNI",
                                               "UI/EXTRAS.BNI",     "UI/MENU.BNI"};
    EXPECT_EQ(t.firstValues("screen"), expected);
    const std::vector<Event> screens = t.all("screen");
    ASSERT_EQ(screens.size(), expected.size());
    const int cheats = screens[4].frame, back = screens[5].frame;
    const int prompt = topAfter(t, "aPromptStateText", cheats);
    EXPECT_GT(prompt, cheats);
    EXPECT_LT(prompt, back) << "the reminder shows before the extras screen comes back";
    EXPECT_EQ(topAfter(t, "aCheatState", 0), cheats - 1);
    // The trophy room reads its model stream a tick before its presentation.
    EXPECT_EQ(topAfter(t, "aTrophyState", 0), screens[6].frame - 2);
    EXPECT_EQ(topAfter(t, "aOptionsState", 0), screens[8].frame - 1);
}

// The options screen changes the menu options as each entry changes (the
// levels music 5, effects 7, voice 10 and the switches as a new game has
// them: friendly fire off, vertical split on, port 0's inverts off), one
// step at a time in the order pressed, and C puts the defaults back. The
// subtitle switch belongs to the dialog system and is not traced.
TEST(FrontEndSession, EachOptionChangesOnceAndCPutsTheDefaultsBack)
{
    const Trace& t = run().extras;
    const std::vector<std::string> expected = {"5 7 10 0 1 0 0", "6 7 10 0 1 0 0", "6 8 10 0 1 0 0",
                                               "6 8 9 0 1 0 0",  "6 8 9 1 1 0 0",  "6 8 9 1 0 0 0",
                                               "6 8 9 1 0 1 0",  "6 8 9 1 0 1 1",  "5 7 10 0 1 0 0"};
    std::vector<std::string> seen;
    for (const Event& e : t.all("settings"))
        seen.push_back(allValues(e));
    EXPECT_EQ(seen, expected);
    const std::vector<Event> options = t.all("settings");
    ASSERT_EQ(options.size(), expected.size());
    const int open = topAfter(t, "aOptionsState", 0), closed = topAfter(t, "aMainMenuState", open);
    for (std::size_t i = 1; i < options.size(); ++i)
    {
        EXPECT_GT(options[i].frame, open) << i;
        EXPECT_LT(options[i].frame, closed) << i;
    }
}

// The options screen as it opens (OPTIONSSTATE.xml's layout, a unit a
// pixel, y up from the middle): the title OPTIONS (gold, size 48) drops in from
// y 240 to its place at 160, 80 to 128 pixels down, and is hidden until
// then; each row's label (grey-blue or gold, right-aligned at x -20: left
// of 300 pixels across) shows from the frame its value (white, from x 20:
// right of 330) does, 32 pixels a row from 130 down; every value and the
// player line (light grey, 400 to 420 down) show only as the game sent them,
// as they stand at frame 1550, never a placeholder first. The screen's
// fourth frame shows every row.
TEST(FrontEndSession, TheOptionsScreenOpensWithNoTitleAtRestAndNoRowWithoutItsValue)
{
    const std::string folder = run().extrasFolder.path();
    const std::vector<Event> screens = run().extras.all("screen");
    const auto opened = std::find_if(screens.begin(), screens.end(),
                                     [](const Event& e) { return e.values.at(0) == "UI/OPTIONSSTATE.BNI"; });
    ASSERT_NE(opened, screens.end());
    EXPECT_LT(opened->frame, static_cast<int>(OPTIONS_OPENING[0]))
        << "the pictures are not the screen's first";
    EXPECT_GE(opened->frame, static_cast<int>(OPTIONS_OPENING[0]) - 3)
        << "the pictures are not the screen's first";
    const auto picture = [&](const std::string& tag, std::uint64_t frame)
    {
        unsigned width = 0, height = 0;
        std::vector<std::uint8_t> rgb = readRgb(shotPath(folder, tag, frame), width, height);
        EXPECT_EQ(rgb.size(), 640u * 480u * 3u) << "no picture at " << frame;
        rgb.resize(640u * 480u * 3u);
        return rgb;
    };
    // The pixels of a kind in a box, as a mask (which pixels, not only how
    // many: a placeholder 0 is as wide as the 5).
    enum Kind
    {
        TITLE,
        LABEL,
        VALUE,
        PLAYER
    };
    const auto mask =
        [](const std::vector<std::uint8_t>& rgb, Kind kind, int left, int top, int right, int bottom)
    {
        std::vector<bool> m;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                const std::uint8_t* p =
                    &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
                const int r = p[0], g = p[1], b = p[2];
                bool is = false;
                if (kind == TITLE)
                    is = r > 220 && g > 190 && b > 90 && b < 150;
                else if (kind == LABEL)
                    is = (r > 110 && r < 150 && g > 120 && g < 160 && b > 150 && b < 190) ||
                         (r > 220 && g > 160 && g < 210 && b < 70);
                else if (kind == VALUE)
                    is = r > 235 && g > 235 && b > 235;
                else
                    is = r > 180 && r < 220 && g > 180 && g < 220 && b > 180 && b < 220;
                m.push_back(is);
            }
        return m;
    };
    const auto count = [](const std::vector<bool>& m) { return std::count(m.begin(), m.end(), true); };
    constexpr int ROWS = 8, ROW_TOP = 130, ROW = 32;
    const std::vector<std::uint8_t> rest = picture("golden-", OPTIONS_AT_REST);
    std::vector<std::vector<bool>> values;
    for (int row = 0; row < ROWS; ++row)
    {
        values.push_back(mask(rest, VALUE, 330, ROW_TOP + row * ROW, 640, ROW_TOP + row * ROW + ROW - 4));
        ASSERT_GT(count(values.back()), 0) << "row " << row << " has no value at " << OPTIONS_AT_REST;
    }
    // The values as a new game has them, by where each row's word ends
    // (the value box's column): one digit for music (5) and effects (7),
    // two for voice (10); friendly fire, subtitles and both inverts Off,
    // split screen's On narrower. Placeholders (0 and Off on every row)
    // fail the voice's and split screen's lines.
    const auto end = [](const std::vector<bool>& m)
    {
        constexpr std::size_t ACROSS = 640 - 330;
        std::size_t last = 0;
        for (std::size_t i = 0; i < m.size(); ++i)
            if (m[i])
                last = std::max(last, i % ACROSS);
        return last;
    };
    EXPECT_EQ(end(values[0]), end(values[1])) << "music or effects not one digit";
    EXPECT_GT(end(values[2]), end(values[0]) + 6) << "voice not two digits";
    for (const int off : {5, 6, 7})
    {
        EXPECT_EQ(end(values[off]), end(values[3])) << "row " << off << " not Off as friendly fire is";
    }
    EXPECT_LT(end(values[4]), end(values[3])) << "split screen not On";
    EXPECT_LT(count(values[4]), count(values[3]));
    const std::vector<bool> player = mask(rest, PLAYER, 0, 398, 640, 424);
    ASSERT_GT(count(player), 0) << "no player line at " << OPTIONS_AT_REST;

    bool dropped = false;
    for (const std::uint64_t frame : OPTIONS_OPENING)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<std::uint8_t> rgb = picture("opening-", frame);
        const auto dropping = count(mask(rgb, TITLE, 150, 0, 490, 64));
        const auto atRest = count(mask(rgb, TITLE, 150, 80, 490, 129));
        if (!dropped)
        {
            EXPECT_EQ(atRest, 0) << "the title at rest before its drop-in";
        }
        dropped = dropped || dropping > 0;
        for (int row = 0; row < ROWS; ++row)
        {
            const int top = ROW_TOP + row * ROW, bottom = top + ROW - 4;
            const auto label = count(mask(rgb, LABEL, 0, top, 305, bottom));
            const std::vector<bool> value = mask(rgb, VALUE, 330, top, 640, bottom);
            EXPECT_EQ(label > 0, count(value) > 0)
                << "row " << row << ": " << label << " pixels of its label, " << count(value)
                << " of its value";
            if (count(value) > 0)
            {
                EXPECT_EQ(value, values[row]) << "row " << row << ": not the value sent";
            }
            if (frame == std::end(OPTIONS_OPENING)[-1])
            {
                EXPECT_GT(label, 0) << "row " << row << " still without its label";
            }
        }
        const std::vector<bool> line = mask(rgb, PLAYER, 0, 398, 640, 424);
        if (count(line) > 0)
        {
            EXPECT_EQ(line, player) << "the player line before the game named him";
        }
    }
    EXPECT_TRUE(dropped) << "the title never dropped in";
}

// A cheat is activated at the press that completes its code, C clears the
// list at once, the second code adds to the first, and B opens the
// reminder at once; the developer's unlock is never entered.
TEST(FrontEndSession, CheatsAreActivatedClearedAndRemindedOf)
{
    const Trace& t = run().extras;
    const std::vector<std::string> expected = {"-", "BIG_HEADS", "-", "BIG_HEADS",
                                               "BIG_HEADS,INFINITE_HEALTH"};
    EXPECT_EQ(t.firstValues("cheats"), expected);
    const std::vector<Event> cheats = t.all("cheats");
    ASSERT_EQ(cheats.size(), expected.size());

    const std::vector<Press> presses = pressesOf("extras.qvil", 0);
    const std::size_t at =
        find(presses, {UP, UP, DOWN, DOWN, C, UP, UP, DOWN, DOWN, LEFT, RIGHT, LEFT, RIGHT, MINUS, B});
    ASSERT_LT(at, presses.size()) << "the log holds the codes, C and B in order";
    const auto span = [&](std::size_t from, std::size_t to)
    { return static_cast<int>(presses[at + to].frame - presses[at + from].frame); };
    // The trace counts the game's frames, the log the retraces: spans only.
    EXPECT_EQ(cheats[2].frame - cheats[1].frame, span(3, 4)) << "BIG_HEADS at its fourth press, cleared by C";
    EXPECT_EQ(cheats[3].frame - cheats[2].frame, span(4, 8)) << "BIG_HEADS again at the fourth press after C";
    EXPECT_EQ(cheats[4].frame - cheats[3].frame, span(8, 13)) << "INFINITE_HEALTH at its fifth press, the -";
    EXPECT_EQ(topAfter(t, "aPromptStateText", 0) - cheats[4].frame, span(13, 14)) << "the reminder at B";
}

// The cheat screen shows one row under "Active" for each activated cheat,
// in the order they were activated, each by the name a player reads (not
// the game's identifier), and "none" alone while none is: the
// rows after the first are made as cheats come on, so no empty row stands
// under them. The rows change in the frame the game's list does. (The
// session clears the cheats while only one is on, so the removal of a made
// row is not shown here.)
TEST(FrontEndSession, TheCheatScreenShowsOneRowPerActiveCheat)
{
    const Trace& t = run().extras;
    const std::vector<std::string> expected = {"none", "Big heads", "none", "Big heads",
                                               "Big heads,Infinite health"};
    const std::vector<Event> rows = t.all("cheat-rows"), cheats = t.all("cheats");
    std::vector<std::string> shown;
    for (const Event& e : rows)
    {
        std::string words;
        for (const std::string& w : e.values)
        {
            if (!words.empty())
                words += ' ';
            words += w;
        }
        shown.push_back(words);
    }
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(rows.size(), expected.size());
    ASSERT_EQ(cheats.size(), expected.size());
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].frame, cheats[i].frame) << expected[i];
}

// The texts of the "cheat-rows" events, each row's words joined by spaces.
std::vector<std::string> rowsShown(const Trace& t)
{
    std::vector<std::string> shown;
    for (const Event& e : t.all("cheat-rows"))
        shown.push_back(allValues(e));
    return shown;
}

// cheats.qvil enters six codes (CHEATS.XML): the four of the heroes'
// gallery, then BIG_HEADS and INFINITE_HEALTH. The game keeps eight slots;
// every cheat that is on has its row, in the order they came on, the list
// growing by one at each code. Four rows fit under "Active" above the help
// line: from the fifth on the rows stand in two columns either side of the
// middle, so the picture shows the rows' green on both sides and none
// across the middle, where one column of rows would stand.
TEST(FrontEndSession, EverySixActiveCheatsAreListed)
{
    const Trace& t = run().cheats;
    ASSERT_EQ(t.status, 0) << t.errors;
    EXPECT_EQ(t.firstValues("cheats").back(),
              "Invisibility,Invincibility,UnlimitedAmmo,UnlimitedPowerUp,BIG_HEADS,INFINITE_HEALTH");
    const std::vector<std::string> names = {"Invisibility",    "Invincibility", "Unlimited ammo",
                                            "Unlimited power", "Big heads",     "Infinite health"};
    std::vector<std::string> expected = {"none"};
    std::string list;
    for (const std::string& name : names)
    {
        list += (list.empty() ? "" : ",") + name;
        expected.push_back(list);
    }
    EXPECT_EQ(rowsShown(t), expected);
    EXPECT_EQ(t.scriptErrors(), std::vector<std::string>{});

    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb =
        readRgb(shotPath(run().cheatsFolder.path(), "cheats-", SIX_CHEATS_SHOT), width, height);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << "no picture";
    EXPECT_EQ(hashText(fnv1a(rgb)), hashText(SIX_CHEATS_HASH))
        << "look at the picture before storing a new value";
    // The rows' green (140, 220, 140) below "Active" (the layer's y 10, 230
    // pixels down) and above the help line (y -190, 430 down): the columns
    // of pixels that show some.
    std::vector<bool> green(640, false);
    for (int y = 250; y < 420; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const std::uint8_t* p =
                &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
            if (p[1] >= 160 && p[1] >= p[0] + 50 && p[1] >= p[2] + 50)
                green[static_cast<std::size_t>(x)] = true;
        }
    // A clear lane down the middle, with rows either side of it.
    int from = 320, to = 320;
    while (from > 0 && !green[static_cast<std::size_t>(from - 1)])
        --from;
    while (to < 639 && !green[static_cast<std::size_t>(to + 1)])
        ++to;
    EXPECT_FALSE(green[320]) << "a row across the middle";
    EXPECT_GE(to - from, 20) << "the columns' lane " << from << " to " << to;
    EXPECT_GT(from, 100) << "no left column";
    EXPECT_LT(to, 540) << "no right column";
}

// A menu script that fails stops where it failed and leaves its screen half
// drawn, which only a picture of that moment would show; the game's log
// names every such failure. The menus of both sessions run theirs through.
TEST(FrontEndSession, TheMenusScriptsRunWithoutAnError)
{
    EXPECT_EQ(run().extras.scriptErrors(), std::vector<std::string>{});
    EXPECT_EQ(run().battle.scriptErrors(), std::vector<std::string>{});
}

// The battle's end plays the battle's end-game sting (MUSIC\STINGS\STING1),
// which the disc holds: the music turns to it, and the game's log names no
// file missing from the disc.
TEST(FrontEndSession, TheBattlesEndPlaysItsStingFromTheDisc)
{
    const Trace& t = run().battle;
    EXPECT_EQ(t.errors.find("not on the disc"), std::string::npos) << t.errors;
    std::vector<std::string> stings;
    for (const Event& e : t.all("music"))
        if (e.values.size() > 1 && e.values[1].find("STING1") != std::string::npos)
            stings.push_back(e.values[0] + " " + e.values[1]);
    EXPECT_EQ(stings.size(), 1u) << ::testing::PrintToString(stings);
}

// The trophy room marks every statue the campaign has unlocked: in a new
// game none of the three. Its script draws a locked statue in dull stone
// (150, 150, 160), without glow, its emblem four times a face (the texture
// at scale 2); the presentation's own materials are white and its emblems
// at scale 1, so only the script's choice shows these values. The statues
// rise out of the dark over the room's first 0.4 s, 24 frames at 60 Hz,
// brighter every frame, and then hold.
TEST(FrontEndSession, TheTrophyRoomListsTheStatuesNoneUnlocked)
{
    const Trace& t = run().extras;
    const std::vector<Event> rooms = t.all("trophies");
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(allValues(rooms[0]), "StatueOwl=0 StatueAnvil=0 StatueComet=0");
    const std::vector<Event> statues = t.all("statues");
    ASSERT_GE(statues.size(), 3u);
    EXPECT_EQ(allValues(statues.front()), "255,255,255/0/1 255,255,255/0/1 255,255,255/0/1")
        << "the presentation's own, before its script runs";
    const std::string stone = "150,150,160/0/2 150,150,160/0/2 150,150,160/0/2";
    EXPECT_EQ(allValues(statues.back()), stone);
    const int rise = statues.back().frame - statues[1].frame;
    EXPECT_GE(rise, 23);
    EXPECT_LE(rise, 25);
    for (std::size_t i = 2; i < statues.size(); ++i)
    {
        EXPECT_EQ(statues[i].frame, statues[i - 1].frame + 1) << "brighter every frame";
        EXPECT_GT(std::stoi(statues[i].values[0]), std::stoi(statues[i - 1].values[0])) << statues[i].frame;
    }
    EXPECT_LE(std::stoi(statues[1].values[0]), 150 / 24 + 1) << "the first frame nearly black";
}

// The trophy room's rows stand where its script puts them: each statue's
// name and state level with the statue (the presentation gives them no
// height, the statues 70, 25 and -20), the tally 70 under the lowest row,
// its line climbing the last 20 pixels into place and sliding the last 60
// in from the right as the statues rise (0.4 s, 24 frames), ending exactly
// in place, as the statues grow to their size. Each statue faces the camera (at 0, 0, -600; the
// statues at x -190) tipped 0.35 further, so its turn's x is 0.35 +
// atan2(height, hypot(190, 600)) and its y starts at atan2(190, -600), and
// turns at 45 degrees a second on its own.
TEST(FrontEndSession, TheTrophyRoomPlacesItsRowsAndTurnsItsStatuesTowardsTheCamera)
{
    const Trace& t = run().extras;
    const std::vector<Event> layouts = t.all("trophy-layout");
    ASSERT_GE(layouts.size(), 2u);
    const float heights[] = {70, 25, -20};
    for (const Event& e : {layouts.front(), layouts.back()})
    {
        ASSERT_EQ(e.values.size(), 4u) << allValues(e);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(e.values[i], std::to_string(static_cast<int>(heights[i])) + "/" +
                                       std::to_string(static_cast<int>(heights[i])) + "/" +
                                       std::to_string(static_cast<int>(heights[i])))
                << e.frame;
        EXPECT_EQ(e.values[3].substr(0, e.values[3].find('/')), "-90") << e.frame;
    }
    const auto scroll = [](const Event& e)
    { return std::stof(e.values[3].substr(e.values[3].find('/') + 1)); };
    const auto across = [](const Event& e)
    { return std::stof(e.values[3].substr(e.values[3].rfind('/') + 1)); };
    EXPECT_LT(scroll(layouts.front()), -18.0f) << "one frame of the rise gone";
    EXPECT_GE(scroll(layouts.front()), -20.0f);
    EXPECT_EQ(scroll(layouts.back()), 0.0f);
    EXPECT_EQ(across(layouts.back()), 0.0f) << "the slide ends exactly in place";
    for (const Event& e : layouts)
        EXPECT_NEAR(across(e), 3.0f * scroll(e), 0.01f) << "60 across for every 20 up: " << e.frame;
    const int climb = layouts.back().frame - layouts.front().frame;
    EXPECT_GE(climb, 22);
    EXPECT_LE(climb, 25);
    for (std::size_t i = 1; i < layouts.size(); ++i)
        EXPECT_GT(scroll(layouts[i]), scroll(layouts[i - 1])) << layouts[i].frame;

    // The statues grow from half their size with the same rise: 0.5 +
    // 0.5 k where the tally's line is still -20 (1 - k) off its place.
    const std::vector<Event> rise = t.all("trophy-rise");
    ASSERT_GE(rise.size(), 2u);
    for (const Event& e : rise)
    {
        ASSERT_EQ(e.values.size(), 3u) << allValues(e);
        EXPECT_EQ(e.values[1], e.values[0]) << e.frame;
        EXPECT_EQ(e.values[2], e.values[0]) << e.frame;
        for (const Event& l : layouts)
        {
            if (l.frame == e.frame)
            {
                EXPECT_NEAR(e.number(0), 1.0f + scroll(l) / 40.0f, 0.0002f) << e.frame;
            }
        }
    }
    EXPECT_GT(rise.front().number(0), 0.5f);
    EXPECT_EQ(rise.back().values[0], "1.0000");
    EXPECT_EQ(rise.back().frame, layouts.back().frame);

    std::vector<Event> turns;
    for (const Event& e : t.all("statue-turns"))
        if (e.values.at(0) != "0.0000,0.0000")
            turns.push_back(e);
    ASSERT_GE(turns.size(), 30u);
    const double pi = std::acos(-1.0), reach = std::hypot(190.0, 600.0);
    const auto angle = [](const Event& e, std::size_t statue, int which)
    {
        const std::string& v = e.values.at(statue);
        return std::stod(which == 0 ? v.substr(0, v.find(',')) : v.substr(v.find(',') + 1));
    };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(angle(turns.front(), i, 0), 0.35 + std::atan2(heights[i], reach), 0.0005) << i;
        EXPECT_NEAR(angle(turns.back(), i, 0), angle(turns.front(), i, 0), 0.0001) << "only the y turns";
        EXPECT_NEAR(angle(turns.front(), i, 1), std::atan2(190.0, -600.0), pi / 4 / 60 * 1.5) << i;
        const double seconds = (turns.back().frame - turns.front().frame) / 60.0;
        EXPECT_NEAR(angle(turns.back(), i, 1) - angle(turns.front(), i, 1), seconds * pi / 4, 0.01) << i;
    }
    for (std::size_t f = 1; f < turns.size(); ++f)
        EXPECT_EQ(turns[f].frame, turns[f - 1].frame + 1) << "turning every frame";

    // A locked statue's small emblems drift along the face's diagonal, a
    // tile's width every 120 frames: 1 / (120 * sqrt 2) a frame in U and V.
    const std::vector<Event> drift = t.all("emblem-drift");
    ASSERT_GE(drift.size(), 30u);
    const double step = 1.0 / (120.0 * std::sqrt(2.0));
    for (std::size_t f = 2; f < drift.size(); ++f)
    {
        EXPECT_EQ(drift[f].frame, drift[f - 1].frame + 1) << "drifting every frame";
        for (std::size_t uv = 0; uv < 2; ++uv)
            EXPECT_NEAR(std::fmod(drift[f].number(uv) - drift[f - 1].number(uv) + 1.0, 1.0), step, 2e-5)
                << drift[f].frame;
    }
}

// Battle select, join, the battle, its results, the battle select again,
// the join screen again and the main menu.
TEST(FrontEndSession, BattleLeadsThroughJoinBattleAndResultsBack)
{
    const Trace& t = run().battle;
    const std::vector<std::string> expected = {
        "UI/TITLE.BNI",        "UI/LOAD.BNI",       "UI/MENU.BNI",         "UI/BATTLESELECT.BNI",
        "UI/DMCHARJOIN.BNI",   "UI/DMPOSTGAME.BNI", "UI/BATTLESELECT.BNI", "UI/DMCHARJOIN.BNI",
        "UI/BATTLESELECT.BNI", "UI/DMCHARJOIN.BNI", "UI/BATTLESELECT.BNI", "UI/MENU.BNI"};
    EXPECT_EQ(t.firstValues("screen"), expected);
    const std::vector<Event> screens = t.all("screen");
    ASSERT_EQ(screens.size(), expected.size());
    const int battle = topAfter(t, "aDeathmatchPlayState", screens[4].frame);
    EXPECT_GT(battle, screens[4].frame);
    EXPECT_LT(battle, screens[5].frame);
    EXPECT_EQ(topAfter(t, "aBattleSelectState", 0), screens[3].frame - 1);
    EXPECT_EQ(topAfter(t, "aDMCharJoinState", 0), screens[4].frame - 1);
    EXPECT_EQ(topAfter(t, "aDMPostGameState", 0), screens[5].frame - 1);
}

// "Battle" sets battle play (the options' limits at their defaults, 300 s
// and 10 kills); the battle select's choice, time mode at 1 on the ladder,
// sets a 60 s time limit and no kill limit as it opens the join screen.
// The second time + keeps that choice; the third time the limit was
// stepped up the ladder (1, 2, 5, 10, 15, 20) to 2: 120 s.
TEST(FrontEndSession, TheBattleSelectSetsTheTimeLimitAlongItsLadder)
{
    const Trace& t = run().battle;
    const std::vector<Event> options = t.all("battle-options");
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(allValues(options[0]), "0 300 10");
    EXPECT_EQ(allValues(options[1]), "2 300 10");
    EXPECT_EQ(options[1].frame, topAfter(t, "aBattleSelectState", 0));
    EXPECT_EQ(allValues(options[2]), "2 60 0");
    EXPECT_EQ(options[2].frame, topAfter(t, "aDMCharJoinState", 0));
    EXPECT_EQ(allValues(options[3]), "2 120 0");
    const std::vector<Event> screens = t.all("screen");
    ASSERT_EQ(screens.size(), 12u);
    EXPECT_EQ(options[3].frame, topAfter(t, "aDMCharJoinState", screens[8].frame)) << "the third join screen";
}

// The owner's Remote is active from the title; the second and third join
// with A on the join screen and the third leaves with B; two players go
// into the battle with their heroes.
TEST(FrontEndSession, ThreeRemotesJoinOneLeavesAndTwoPlayersBattle)
{
    const Trace& t = run().battle;
    // From the title on (before it, the boot's own activations).
    const int title = topAfter(t, "aTitleState", 0);
    std::vector<Event> joins;
    std::vector<std::string> ports;
    for (const Event& e : t.all("controllers"))
        if (e.frame >= title)
        {
            joins.push_back(e);
            ports.push_back(allValues(e));
        }
    const std::vector<std::string> expected = {"-", "0", "0 1", "0 1 2", "0 1", "0"};
    EXPECT_EQ(ports, expected) << "none on the title, its A's Remote, the joins and the leaves";
    ASSERT_EQ(joins.size(), expected.size());
    const std::vector<Press> second = pressesOf("battle.qvil", 1);
    const std::vector<Press> third = pressesOf("battle.qvil", 2);
    ASSERT_GE(second.size(), 1u);
    ASSERT_EQ(third.size(), 2u) << "A, then B";
    EXPECT_EQ(joins[3].frame - joins[2].frame, static_cast<int>(third[0].frame - second[0].frame));
    // A join is the game's own; a leave comes back from the presentation's
    // script ("onDeactivateController"), a frame each way at most.
    const int leave = joins[4].frame - joins[3].frame,
              pressed = static_cast<int>(third[1].frame - third[0].frame);
    EXPECT_GE(leave, pressed);
    EXPECT_LE(leave, pressed + 2);

    // After the battle the join screen takes both active Remotes back (no
    // change until the second leaves it with B).
    const std::vector<Event> screens = t.all("screen");
    ASSERT_EQ(screens.size(), 12u);
    EXPECT_GT(joins[5].frame, screens[7].frame);
    EXPECT_LT(joins[5].frame, screens[8].frame);
    EXPECT_EQ(second.back().buttons, B) << "the second Remote's last press, its leave";

    const std::vector<Event> players = t.all("players");
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(allValues(players[0]), "1 -");
    EXPECT_EQ(allValues(players[1]), "2 Bolt,Sprocket");

    // The line under the columns says that two players must join while
    // fewer than two have (the script's count, which the active Remotes
    // follow a frame later when one leaves), and nothing once two or three
    // have, nor on a screen's first frame, before its script draws.
    const std::string RULE = "Two players must join to battle";
    std::set<int> opened;
    for (const Event& e : t.all("screen"))
        if (allValues(e) == "UI/DMCHARJOIN.BNI")
            opened.insert(e.frame);
    int shown = 0;
    for (const Event& rule : t.all("join-rule"))
    {
        std::size_t joined = 0;
        for (const Event& e : joins)
            if (e.frame <= rule.frame + 1)
                joined = allValues(e) == "-" ? 0 : e.values.size();
        SCOPED_TRACE("frame " + std::to_string(rule.frame) + ", " + std::to_string(joined) + " joined");
        const std::string expect = opened.count(rule.frame) || joined >= 2 ? "-" : RULE;
        EXPECT_EQ(allValues(rule), expect);
        shown += allValues(rule) == RULE ? 1 : 0;
    }
    EXPECT_EQ(shown, 3) << "on each of the three join screens while its owner is alone";
}

// The two fight: each swing that lands takes the battle attack's 10
// (HEROES/BATTLE.ADF, Bolt's swing) off the hero's 100; at 0 he dies and
// the other's kills go up in that frame; 4 s later he is back, whole, at
// one of the arena's spawn points (the level's hero start at (0, 0) and
// its checkpoint at (0, 18.5), at the heroes' hover height 0.5). The arena
// has no enemy: every blow is the other hero's, and nobody is hurt in the
// first second after he appears (the other is at least 18 units away or
// has just killed him). The battle lasts its minute
// and the finish (3.9 s), and the results show each player under his
// Remote's number with his hero, his kills and deaths: Bolt wins, 2 to 1
// (accuracy counts shots, and swings are none).
TEST(FrontEndSession, TheBattleHeroesKillEachOtherAndTheResultsShowTheScores)
{
    const Trace& t = run().battle;
    const std::vector<Event> kills = t.all("battle-kills");
    std::vector<std::string> tally;
    for (const Event& e : kills)
        tally.push_back(allValues(e));
    EXPECT_EQ(tally, (std::vector<std::string>{"0 0", "1 0", "1 1", "2 1"}));

    const std::vector<Event> deaths = t.all("battle-death");
    ASSERT_EQ(deaths.size(), 3u);
    const char* const dead[] = {"1", "0", "1"};
    for (std::size_t i = 0; i < deaths.size(); ++i)
    {
        EXPECT_EQ(allValues(deaths[i]), dead[i]);
        EXPECT_EQ(deaths[i].frame, kills[i + 1].frame) << "the kill counts in the frame of the death";
    }

    // Health: from 100 down by 10 a blow to 0, whole again on coming back.
    float health[2] = {-1.0f, -1.0f};
    int blows = 0;
    std::vector<Event> afterTheLastDeath;
    for (const Event& e : t.all("battle-health"))
    {
        ASSERT_EQ(e.values.size(), 2u);
        const int p = std::stoi(e.values[0]);
        const float h = std::stof(e.values[1]);
        if (h == 100.0f)
            health[p] = h;
        else
        {
            EXPECT_FLOAT_EQ(h, health[p] - 10.0f) << "player " << p << " at " << e.frame;
            health[p] = h;
            ++blows;
            if (!deaths.empty() && e.frame > deaths.back().frame)
                afterTheLastDeath.push_back(e);
        }
    }
    const std::vector<Event> spawns = t.all("battle-spawn");
    ASSERT_EQ(spawns.size(), 2u + deaths.size());
    // Ten blows a death, and no other: the grunt that stood by the
    // checkpoint hit whoever appeared there.
    EXPECT_EQ(blows, 3 * 10);
    EXPECT_TRUE(afterTheLastDeath.empty());
    for (const Event& spawn : spawns)
        for (const Event& e : t.all("battle-health"))
            if (e.values[0] == spawn.values[0] && e.frame > spawn.frame && e.frame <= spawn.frame + 60)
            {
                ADD_FAILURE() << "player " << e.values[0] << " hurt at " << e.frame << ", "
                              << e.frame - spawn.frame << " frames after he appeared";
            }

    const int start = topAfter(t, "aDeathmatchPlayState", 0);
    for (std::size_t i = 0; i < spawns.size(); ++i)
    {
        ASSERT_EQ(spawns[i].values.size(), 4u);
        const float x = std::stof(spawns[i].values[1]), y = std::stof(spawns[i].values[2]);
        EXPECT_FLOAT_EQ(std::stof(spawns[i].values[3]), 0.5f);
        if (i < 2)
        {
            EXPECT_EQ(spawns[i].frame, start);
            continue;
        }
        // A respawn: the one who died, 4 s (240 frames, the first tick
        // counting from the death's frame) later, at a spawn point.
        EXPECT_EQ(spawns[i].values[0], deaths[i - 2].values[0]);
        EXPECT_EQ(spawns[i].frame - deaths[i - 2].frame, 239);
        EXPECT_FLOAT_EQ(x, 0.0f);
        EXPECT_TRUE(y == 0.0f || y == 18.5f) << y;
    }
    // The two start at both points: one at the checkpoint, the second
    // beside the hero start (its second player's place).
    EXPECT_EQ(allValues(spawns[0]), "0 0.00 18.50 0.50");
    EXPECT_EQ(allValues(spawns[1]), "1 2.00 0.00 0.50");

    const int end = topAfter(t, "aFadeState", start);
    ASSERT_GT(start, 0);
    constexpr int LIMIT_FRAMES = 60 * 60, FINISH_FRAMES = 234;
    EXPECT_GE(end - start, LIMIT_FRAMES);
    EXPECT_LE(end - start, LIMIT_FRAMES + FINISH_FRAMES);
    const std::vector<Event> results = t.all("dm-results");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(allValues(results[0]), "1 Bolt 2 1 0 2 Sprocket 1 2 0");
}

// The value following `key` in a HUD line ("" when the key is absent).
std::string after(const Event& e, const std::string& key)
{
    for (std::size_t i = 0; i + 1 < e.values.size(); ++i)
        if (e.values[i] == key)
            return e.values[i + 1];
    return "";
}

// The battle's HUD: the disc's HUD world builds every element kind and a
// layout for each of the nine screen locations; each of the two viewports
// shows its own player's bars, radar and the battle's clock. The health
// bar follows its own hero's health (a whole one stands just below its
// end, 0.999), the clock counts
// the minute's whole seconds left down from 0:59 to 0:00 in both viewports
// at once, and the battle's end puts the HUD's "battle over"
// text on both.
TEST(FrontEndSession, EachViewportShowsItsOwnPlayersHudAndTheClock)
{
    const Trace& t = run().battle;
    const std::vector<std::string> worlds = t.texts("hud-world");
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0], "health power boss radar icon nif fade reticule layouts 0 1 2 3 4 5 6 7 8");

    std::vector<std::string> clock[2], shownHealth[2], heroHealth[2];
    std::string radar0, radarFirst;
    int radarFrame = -1;
    std::vector<int> ticks[2];
    for (const Event& e : t.all("battle-health"))
    {
        const int p = std::stoi(e.values[0]);
        const float h = std::stof(e.values[1]);
        char bar[16];
        std::snprintf(bar, sizeof bar, "%.3f", h >= 100.0f ? 0.999f : h / 100.0f);
        heroHealth[p].push_back(bar);
    }
    std::string text[2];
    for (const Event& e : t.all("hud"))
    {
        ASSERT_GE(e.values.size(), 2u);
        const int v = std::stoi(e.values[0]);
        ASSERT_TRUE(v == 0 || v == 1) << "two viewports in the split screen";
        if (e.values[1] == "-")
            continue; // the viewport before its player is set
        EXPECT_NE(e.values[1].find(v == 0 ? "Bolt" : "Sprocket"), std::string::npos)
            << "viewport " << v << " shows " << e.values[1];
        const std::string bar = after(e, "health");
        if (shownHealth[v].empty() || shownHealth[v].back() != bar)
            shownHealth[v].push_back(bar);
        EXPECT_EQ(after(e, "power"), "0.000") << e.frame;
        // A blip for the hero himself and one for the other within 20
        // units (HUD/HUDRADAR.DDF): both at the start (18.6 apart), the
        // other's gone while they are further apart after a respawn; the
        // distance is the same seen from either side.
        const std::string blips = after(e, "radar");
        EXPECT_TRUE(blips == "2" || blips == "1") << e.frame << ": " << blips;
        if (v == 1 && radarFrame == e.frame)
        {
            EXPECT_EQ(blips, radar0) << e.frame;
        }
        if (v == 0)
        {
            radarFrame = e.frame;
            radar0 = blips;
            if (radarFirst.empty())
                radarFirst = blips;
        }
        EXPECT_EQ(after(e, "icon"), "clock") << e.frame;
        const std::string shown = e.values.size() >= 12 ? e.values[11] : "";
        if (clock[v].empty() || clock[v].back() != shown)
        {
            clock[v].push_back(shown);
            ticks[v].push_back(e.frame);
        }
        text[v] = after(e, "text");
    }
    std::vector<std::string> minute;
    for (int s = 59; s >= 0; --s)
        minute.push_back("0:" + std::string(s < 10 ? "0" : "") + std::to_string(s));
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_EQ(clock[v], minute) << "viewport " << v;
        // 0:59 shows once the first 60th of a second has gone, 0:58 once a
        // whole second has; then one a second: 60 frames apart, and once in
        // the minute 59, as the game's time (a microsecond ahead at each
        // read within a frame) gains a frame on the frames counted. Which
        // second that is depends on the frame the battle starts on.
        int shortSeconds = 0;
        for (std::size_t i = 1; i < ticks[v].size(); ++i)
        {
            const int apart = ticks[v][i] - ticks[v][i - 1];
            EXPECT_TRUE(apart == 60 || apart == 59)
                << "viewport " << v << " at " << clock[v][i] << ": " << apart;
            shortSeconds += apart == 59 ? 1 : 0;
        }
        EXPECT_EQ(shortSeconds, 1) << "viewport " << v;
        EXPECT_EQ(text[v], "Battle_over!") << "viewport " << v;
        EXPECT_EQ(shownHealth[v], heroHealth[v]) << "viewport " << v;
        EXPECT_EQ(radarFirst, "2");
    }
    EXPECT_EQ(ticks[0], ticks[1]);
}

// The time battle's HUD, as each player sees it in his view half the
// screen wide (the golden picture of frame 1200, the HUD still bright:
// the heroes' first blow has not fallen): the clock's white square stands
// clear of the end of his health bar (its green front or its dark back,
// tools/anim/objectmeshes.cpp, at their full colours), a gap of a few
// pixels at least, and the clock's pink digits end inside his view.
TEST(FrontEndSession, EachViewsClockStandsClearOfItsHealthBar)
{
    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb =
        readRgb(shotPath(run().battleFolder.path(), "golden-", 1200), width, height);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    const auto at = [&](int x, int y) { return &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3]; };
    const auto is = [](const std::uint8_t* q, int r, int g, int b)
    { return q[0] == r && q[1] == g && q[2] == b; };
    constexpr int VIEW = 320, CLEAR = 6;
    for (int view = 0; view < 2; ++view)
    {
        SCOPED_TRACE("view " + std::to_string(view));
        const int left = view * VIEW;
        int barEnd = -1, clockStart = VIEW, digitsEnd = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < VIEW; ++x)
            {
                const std::uint8_t* q = at(left + x, y);
                if (is(q, 50, 216, 64) || is(q, 38, 38, 52))
                    barEnd = x < VIEW / 2 ? std::max(barEnd, x) : barEnd;
                if (std::min({q[0], q[1], q[2]}) > 240)
                    clockStart = std::min(clockStart, x);
                if (q[0] > 200 && q[1] < 170 && q[2] > 150)
                    digitsEnd = std::max(digitsEnd, x);
            }
        ASSERT_GT(barEnd, 0) << "no health bar";
        ASSERT_LT(clockStart, VIEW) << "no clock";
        EXPECT_GE(clockStart - barEnd, CLEAR)
            << "the clock at " << clockStart << " over the bar ending at " << barEnd;
        ASSERT_GT(digitsEnd, clockStart) << "no digits";
        EXPECT_LT(digitsEnd, VIEW - CLEAR) << "the clock's digits run to the view's edge";
    }
}

} // namespace frontEndReplay
