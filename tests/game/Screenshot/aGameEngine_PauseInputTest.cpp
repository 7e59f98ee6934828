// The pause menu and the HOME-button menu in the level, played with the
// keyboard: an input log made here goes through the title, the load
// screen's first file and the main menu's "Play" as the demo's recorded
// session does (the game pad's A at its frames), then presses Enter (+),
// H and Escape (HOME), X (B) and Z (A) in the level, and the pictures taken
// after each press show which menu is drawn.
//
// The in-game menu's panel covers the whole picture: its texture's light
// blue (120 165 215), at opacity 0.8, over the level. The HOME-button
// menu's band, across the middle of the picture (lines 150 to 330), is the
// console menu's blue (30 70 150) at opacity 0.9 over the picture, which
// the menu dims first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "platform/Host/plHost_InputLog.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

// Whether most of a block of the picture (x0..x1, y0..y1, excluded ends)
// lies within the colour range.
bool mostly(const std::vector<std::uint8_t>& rgb, unsigned x0, unsigned x1, unsigned y0, unsigned y1,
            const int low[3], const int high[3])
{
    unsigned in = 0, all = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x, ++all)
        {
            const std::uint8_t* p = &rgb[(y * 640 + x) * 3];
            bool inside = true;
            for (int c = 0; c < 3; ++c)
                inside = inside && p[c] >= low[c] && p[c] <= high[c];
            in += inside ? 1 : 0;
        }
    return in * 10 >= all * 9;
}

// The pause menu's panel: 0.8 of its colour and up to 0.2 of the level's,
// seen in the top-right corner, where it holds no text. Under the
// HOME-button menu's dimming the same corner is darker: there only the
// band is looked for.
bool panel(const std::vector<std::uint8_t>& rgb)
{
    const int low[3] = {96 - 2, 132 - 2, 172 - 2}, high[3] = {147 + 2, 183 + 2, 223 + 2};
    return mostly(rgb, 560, 630, 20, 100, low, high);
}

// The HOME-button menu's band at the left edge, beside its texts: 0.9 of
// its blue and up to 0.1 of the dimmed picture.
bool band(const std::vector<std::uint8_t>& rgb)
{
    const int low[3] = {27 - 3, 63 - 3, 135 - 3}, high[3] = {37 + 3, 73 + 3, 145 + 3};
    return mostly(rgb, 4, 40, 160, 320, low, high);
}

struct Press
{
    std::uint64_t frame;
    std::uint32_t keys;
    std::uint32_t padButtons;
    std::uint64_t hold;
};

struct Shot
{
    std::uint64_t frame;
    bool panel;
    bool band;
    const char* after;
};

// The game pad's A where the demo's session presses it: the title, the
// load screen's first file, its new-game message, the main menu's "Play";
// the level is up by frame 740.
const std::vector<Press> INTO_THE_LEVEL = {{471, 0, pl::HOST_PAD_A, 3},
                                           {513, 0, pl::HOST_PAD_A, 6},
                                           {553, 0, pl::HOST_PAD_A, 2},
                                           {594, 0, pl::HOST_PAD_A, 3}};

// Runs the log of the presses headless on the demo disc with a fresh save
// area; the pictures at the shots' frames go into the folder.
std::string play(const std::vector<Press>& presses, const std::vector<Shot>& shots, std::uint64_t end,
                 kTestTempFolder& folder)
{
    pl::HostInputLog log;
    for (std::uint64_t f = 0; f < end; ++f)
    {
        pl::HostInputFrame frame;
        frame.attached = 1;
        for (const Press& p : presses)
            if (f >= p.frame && f < p.frame + p.hold)
            {
                frame.keys |= p.keys;
                frame.buttons[0] |= p.padButtons;
            }
        log.append(frame);
    }
    log.setPowerFrame(static_cast<std::uint32_t>(end - 1));
    std::string error;
    if (!log.writeFile(folder / "pause.qvil", error))
        return error;
    std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"),
                                     "--data",
                                     kTestPath("QUORVEL_BUILT_DISC"),
                                     "--headless",
                                     "--replay-input",
                                     folder / "pause.qvil"};
    for (const Shot& s : shots)
        args.insert(args.end(), {"--screenshot-at", std::to_string(s.frame) + ":" +
                                                        folder / (std::to_string(s.frame) + ".png")});
    if (runProgram(args, folder / "out.txt", folder / "errors.txt",
                   {"QUORVEL_SAVE_DIR=" + folder / "nand"}) != 0)
        return "the game failed: " + readText(folder / "errors.txt");
    return "";
}

// HOME (H or Escape) opens the HOME-button menu, drawn over the pause
// menu that it opens beneath it; HOME or B leaves the HOME-button menu and
// the pause menu stays, however it was opened, until B or "Resume" (A)
// leaves it and the level goes on.
TEST(PauseInput, HomeAndBLeaveTheHomeMenuForThePauseMenu)
{
    const std::uint32_t ENTER = pl::HOST_KEY_ENTER, H = pl::HOST_KEY_H, ESCAPE = pl::HOST_KEY_ESCAPE;
    const std::uint32_t X = pl::HOST_KEY_X, Z = pl::HOST_KEY_Z, W = pl::HOST_KEY_W;
    std::vector<Press> presses = INTO_THE_LEVEL;
    const std::vector<Press> inLevel = {
        {790, ENTER, 0, 6},  {830, X, 0, 6},  {870, H, 0, 6},  {910, H, 0, 6},
        {950, ESCAPE, 0, 6}, {990, X, 0, 6},  {1030, X, 0, 6}, {1070, ENTER, 0, 6},
        {1110, H, 0, 6},     {1150, X, 0, 6}, {1190, Z, 0, 6}, {1230, W, 0, 60},
    };
    presses.insert(presses.end(), inLevel.begin(), inLevel.end());
    const std::vector<Shot> shots = {
        {780, false, false, "reaching the level"},
        {820, true, false, "Enter (+): the pause menu"},
        {860, false, false, "X (B) in the pause menu"},
        {900, false, true, "H (HOME): the HOME-button menu"},
        {940, true, false, "H again: the pause menu it opened stays"},
        {980, false, true, "Escape (HOME) over the pause menu"},
        {1020, true, false, "X (B) in the HOME-button menu: the pause menu stays"},
        {1060, false, false, "X (B) in the pause menu"},
        {1100, true, false, "Enter (+) again"},
        {1140, false, true, "H over the pause menu"},
        {1180, true, false, "X (B) in the HOME-button menu: back to the pause menu"},
        {1220, false, false, "Z (A) on Resume"},
        {1250, false, false, "running"},
        {1280, false, false, "running on"},
    };
    kTestTempFolder folder("quorvel_pause");
    ASSERT_TRUE(folder.made());
    ASSERT_EQ(play(presses, shots, 1290, folder), "");
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const Shot& s : shots)
    {
        unsigned w = 0, h = 0;
        pictures.push_back(readRgb(folder / (std::to_string(s.frame) + ".png"), w, h));
        ASSERT_EQ(pictures.back().size(), 640u * 480u * 3u) << "frame " << s.frame << ": no picture";
        EXPECT_EQ(panel(pictures.back()), s.panel) << "frame " << s.frame << ", after " << s.after;
        EXPECT_EQ(band(pictures.back()), s.band) << "frame " << s.frame << ", after " << s.after;
    }
    // The level goes on: Bolt runs with W held, and the picture follows him.
    EXPECT_NE(pictures[pictures.size() - 2], pictures.back()) << "the level stands still after Resume";
}

} // namespace

namespace
{

// The act's goal is marked in the level: a gate of turquoise posts and a
// turquoise-and-white banner over the end zone in the north-west corner,
// above the wall, and a finish line on the ground before it. Nothing else
// in the level is turquoise (the grass is green, the walls red, Bolt blue
// and red, the grunt green, the coin gold), so the picture of the level
// from its start shows turquoise where the gate stands.
TEST(LevelGoal, TheEndZoneIsMarked)
{
    kTestTempFolder folder("quorvel_goal");
    ASSERT_TRUE(folder.made());
    const std::vector<Shot> shots = {{780, false, false, "reaching the level"}};
    ASSERT_EQ(play(INTO_THE_LEVEL, shots, 790, folder), "");
    unsigned w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = readRgb(folder / "780.png", w, h);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    unsigned turquoise = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        if (rgb[i] < 90 && rgb[i + 1] > 120 && rgb[i + 2] > 120 && std::abs(rgb[i + 1] - rgb[i + 2]) < 30)
            ++turquoise;
    EXPECT_GT(turquoise, 100u) << "turquoise pixels in the level's first picture";
}

} // namespace

namespace
{

// Bolt's box of blue pixels in a picture of the level (his body is the only
// blue there): its width and height, 0 when none is seen.
struct Box
{
    unsigned width = 0, height = 0;
};

Box blueBox(const std::vector<std::uint8_t>& rgb)
{
    unsigned left = 640, right = 0, top = 480, bottom = 0;
    for (unsigned y = 0; y < 480; ++y)
        for (unsigned x = 0; x < 640; ++x)
        {
            const std::uint8_t* p = &rgb[(y * 640 + x) * 3];
            if (p[2] > 150 && p[0] < 80 && p[1] < 110)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return right < left ? Box{} : Box{right - left + 1, bottom - top + 1};
}

// The demo's recorded session: the grunt's blows kill Bolt at frame 1462
// and the act starts again three seconds later. Standing before, he is
// taller than wide in the picture; at his death the act's HUD closes its
// iris over his view (a black square growing from the middle over a quarter
// second, hiding him as he falls), and with no other player to watch the
// view stays black until the restart.
TEST(DeathInput, BoltsDeathClosesTheIrisOverHisViewUntilTheRestart)
{
    kTestTempFolder folder("quorvel_death");
    ASSERT_TRUE(folder.made());
    const std::string log = kTestPath("QUORVEL_REPLAYS") + "/demo.qvil";
    std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"),
                                     "--data",
                                     kTestPath("QUORVEL_BUILT_DISC"),
                                     "--headless",
                                     "--replay-input",
                                     log,
                                     "--frames",
                                     "1640"};
    const struct
    {
        std::uint64_t frame;
        bool closed;
    } shots[] = {{1438, false}, {1528, true}, {1618, true}};
    for (const auto& s : shots)
        args.insert(args.end(), {"--screenshot-at", std::to_string(s.frame) + ":" +
                                                        folder / (std::to_string(s.frame) + ".png")});
    ASSERT_EQ(
        runProgram(args, folder / "out.txt", folder / "errors.txt", {"QUORVEL_SAVE_DIR=" + folder / "nand"}),
        0)
        << readText(folder / "errors.txt");
    for (const auto& s : shots)
    {
        unsigned w = 0, h = 0;
        const std::vector<std::uint8_t> rgb = readRgb(folder / (std::to_string(s.frame) + ".png"), w, h);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << "frame " << s.frame;
        if (s.closed)
        {
            EXPECT_EQ(std::count_if(rgb.begin(), rgb.end(), [](std::uint8_t c) { return c >= 8; }), 0)
                << "frame " << s.frame << ": the view not closed";
            continue;
        }
        const Box box = blueBox(rgb);
        ASSERT_GT(box.width, 0u) << "frame " << s.frame << ": Bolt not seen";
        EXPECT_LT(box.width, box.height) << "frame " << s.frame << ": Bolt's box " << box.width << " x "
                                         << box.height;
    }
}

} // namespace
