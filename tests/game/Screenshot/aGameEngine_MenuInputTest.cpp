// The front end played with the keyboard and with a game pad: input logs
// made here are replayed headless on the demo disc, and the pictures taken
// after each press show which entry is highlighted and which menu is open.
//
// The menus draw the highlighted entry in gold (255 190 40) and the others
// in grey-blue (130 140 170) (data/ui/MENU.xml, OPTIONS.xml, LOAD.xml); their texts
// lie 40 units apart on a plane the camera sees about 500 units high, so at
// 480 lines each entry has a band of about 38 lines: the main menu's Play,
// Story, Battle, Options, Extras and Quit, and the options menu's note and
// Back in the first two.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "platform/Host/plHost_InputLog.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

struct Band
{
    const char* name;
    unsigned top, bottom; // picture lines, bottom excluded
};

const Band BANDS[] = {{"first", 195, 233},  {"second", 235, 272}, {"third", 274, 312},
                      {"fourth", 313, 351}, {"fifth", 352, 390},  {"sixth", 391, 429}};

bool near(const std::uint8_t* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

// What a picture of a menu shows: the band holding the gold entry ("" if
// none or several do), and whether grey-blue text reaches left of x 250 in
// the first band, which only the options menu's wide note does.
struct Seen
{
    std::string highlighted;
    bool options = false;
};

Seen look(const std::vector<std::uint8_t>& rgb)
{
    Seen seen;
    for (const Band& band : BANDS)
    {
        unsigned gold = 0;
        for (unsigned y = band.top; y < band.bottom; ++y)
            for (unsigned x = 0; x < 640; ++x)
            {
                const std::uint8_t* p = &rgb[(y * 640 + x) * 3];
                if (near(p, 255, 190, 40))
                    ++gold;
                if (band.top == BANDS[0].top && x < 250 && near(p, 130, 140, 170))
                    seen.options = true;
            }
        // A word of the menu's font is a few hundred pixels.
        if (gold > 50)
            seen.highlighted = seen.highlighted.empty() ? band.name : "several";
    }
    return seen;
}

// A press: the keyboard keys or the pad's buttons and stick held for a few
// frames from `frame`; then the picture at `shot` and what it must show
// (no picture for a shot of 0: a press on the way to the main menu).
struct Step
{
    std::uint64_t frame;
    std::uint32_t keys;
    std::uint32_t padButtons;
    float stickY;
    std::uint64_t shot;
    const char* highlighted;
    bool options;
    const char* what;
};

constexpr std::uint64_t HOLD = 6;

// Writes the presses as an input log and runs the game on it headless with
// the folder's save area ("nand"); "" or what went wrong.
std::string play(const std::vector<Step>& steps, kTestTempFolder& folder)
{
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    pl::HostInputLog log;
    const std::uint64_t end = steps.back().shot + 10;
    for (std::uint64_t f = 0; f < end; ++f)
    {
        pl::HostInputFrame frame;
        frame.attached = 1;
        for (const Step& s : steps)
            if (f >= s.frame && f < s.frame + HOLD)
            {
                frame.keys = s.keys;
                frame.setPad(0, pl::HostPad{s.padButtons, 0.0f, s.stickY});
            }
        log.append(frame);
    }
    log.setPowerFrame(static_cast<std::uint32_t>(end - 1));
    std::string error;
    if (!log.writeFile(folder / "menu.qvil", error))
        return error;
    std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"),
                                     "--data",
                                     kTestPath("QUORVEL_BUILT_DISC"),
                                     "--headless",
                                     "--replay-input",
                                     folder / "menu.qvil"};
    for (const Step& s : steps)
        if (s.shot)
            args.insert(args.end(), {"--screenshot-at",
                                 std::to_string(s.shot) + ":" + folder / (std::to_string(s.shot) + ".png")});
    if (runProgram(args, folder / "out.txt", folder / "errors.txt") != 0)
        return "the game failed: " + readText(folder / "errors.txt");
    return "";
}

std::string run(const std::vector<Step>& steps, const char* tag)
{
    kTestTempFolder folder(tag);
    if (!folder.made())
        return "no folder";
    if (std::string failed = play(steps, folder); !failed.empty())
        return failed;
    std::string faults;
    for (const Step& s : steps)
    {
        if (!s.shot)
            continue;
        unsigned w = 0, h = 0;
        const std::vector<std::uint8_t> rgb = readRgb(folder / (std::to_string(s.shot) + ".png"), w, h);
        if (w != 640 || h != 480 || rgb.size() != 640u * 480u * 3u)
        {
            faults += "frame " + std::to_string(s.shot) + ": no picture\n";
            continue;
        }
        const Seen seen = look(rgb);
        if (seen.highlighted != s.highlighted || seen.options != s.options)
            faults += "frame " + std::to_string(s.shot) + " after " + s.what + ": expected the " +
                      s.highlighted + " entry of the " + (s.options ? "options" : "main") + " menu, saw '" +
                      seen.highlighted + "' highlighted in the " + (seen.options ? "options" : "main") +
                      " menu\n";
    }
    return faults;
}

// The title is up by frame 500 (the committed replay shows it there) and a
// menu opened by a press is drawn 40 frames later at the latest. The title
// leads to the load screen, where the first file is picked and its "new
// game" message answered, and then to the main menu.
TEST(MenuInput, TheKeyboardMovesTheHighlightSelectsAndGoesBack)
{
    const std::uint32_t Z = pl::HOST_KEY_Z, X = pl::HOST_KEY_X, ENTER = pl::HOST_KEY_ENTER;
    const std::uint32_t UP = pl::HOST_KEY_UP, DOWN = pl::HOST_KEY_DOWN;
    const std::vector<Step> steps = {
        {520, ENTER, 0, 0.0f, 0, "", false, "Enter on the title"},
        {560, Z, 0, 0.0f, 0, "", false, "Z on the load screen's first file"},
        {600, Z, 0, 0.0f, 650, "first", false, "Z on the load screen's new-game message"},
        {670, DOWN, 0, 0.0f, 680, "second", false, "down to Story"},
        {690, DOWN, 0, 0.0f, 700, "third", false, "down to Battle"},
        {710, DOWN, 0, 0.0f, 720, "fourth", false, "down to Options"},
        {730, DOWN, 0, 0.0f, 740, "fifth", false, "down to Extras"},
        {750, DOWN, 0, 0.0f, 760, "sixth", false, "down to Quit"},
        {770, DOWN, 0, 0.0f, 780, "first", false, "down on the last entry"},
        {790, UP, 0, 0.0f, 800, "sixth", false, "up on the first entry"},
        {810, UP, 0, 0.0f, 820, "fifth", false, "up"},
        {830, UP, 0, 0.0f, 840, "fourth", false, "up to Options"},
        {850, Z, 0, 0.0f, 890, "second", true, "Z (the Remote's A) on Options"},
        {900, DOWN, 0, 0.0f, 910, "second", true, "down in the options menu"},
        {920, X, 0, 0.0f, 960, "first", false, "X (the Remote's B) in the options menu"},
        {970, UP, 0, 0.0f, 980, "sixth", false, "up round to Quit"},
        {990, UP, 0, 0.0f, 1000, "fifth", false, "up"},
        {1010, UP, 0, 0.0f, 1020, "fourth", false, "up to Options"},
        {1030, ENTER, 0, 0.0f, 1070, "second", true, "Enter on Options"},
        {1080, ENTER, 0, 0.0f, 1120, "first", false, "Enter on Back"},
    };
    EXPECT_EQ(run(steps, "quorvel_menukeys"), "");
}

// The load screen's files lie where the main menu's entries do, in the
// same colours: Up and Down move the gold highlight round its three files.
// The file picked has its message shown over the files: the prompt's panel
// covers them, so no file shows in gold.
TEST(MenuInput, UpAndDownMoveTheLoadScreensHighlight)
{
    const std::uint32_t A = pl::HOST_PAD_A, UP = pl::HOST_PAD_UP, DOWN = pl::HOST_PAD_DOWN;
    const std::vector<Step> steps = {
        {520, 0, A, 0.0f, 550, "first", false, "A on the title: the load screen, File 1 highlighted"},
        {560, 0, DOWN, 0.0f, 575, "second", false, "down on the load screen"},
        {580, 0, DOWN, 0.0f, 595, "third", false, "down again"},
        {600, 0, DOWN, 0.0f, 615, "first", false, "down on the last file"},
        {620, 0, UP, 0.0f, 635, "third", false, "up on the first file"},
        {640, 0, UP, 0.0f, 655, "second", false, "up"},
        {660, 0, A, 0.0f, 700, "", false, "A on File 2, its new-game message showing over the files"},
    };
    EXPECT_EQ(run(steps, "quorvel_loadpad"), "");
}

// The file picked after moving the highlight is the one loaded. Each file
// of the save area holds a record whose one act entry names a sequence no
// act has (its file's number times 1111), which the game reports on its
// error output when it reads that record to load it (refusing it as
// damaged: no act of the campaign has that id): the report names the file
// read.
// A file of the save area: a 96-byte description, then the 1,024-byte
// record: its version (50), six statue and nine skin flags, the count of
// act entries, then each entry from its sequence, all big-endian.
TEST(MenuInput, TheFileHighlightedIsTheOneLoaded)
{
    const std::uint32_t A = pl::HOST_PAD_A, UP = pl::HOST_PAD_UP, DOWN = pl::HOST_PAD_DOWN;
    const struct
    {
        std::vector<std::uint32_t> moves;
        int file;
    } cases[] = {
        {{}, 1}, {{DOWN}, 2}, {{DOWN, UP}, 1}, {{DOWN, DOWN, UP}, 2}, {{UP}, 3},
    };
    for (const auto& c : cases)
    {
        kTestTempFolder folder("quorvel_loadfile");
        ASSERT_TRUE(folder.made());
        std::filesystem::create_directories(folder / "nand");
        for (int file = 1; file <= 3; ++file)
        {
            std::vector<unsigned char> record(96 + 1024, 0);
            const auto put = [&record](std::size_t at, std::uint32_t v)
            {
                for (int i = 0; i < 4; ++i)
                    record[96 + at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
            };
            put(0, 50);
            put(19, 1);
            put(23, static_cast<std::uint32_t>(file * 1111));
            std::ofstream out(std::filesystem::path(folder / "nand") / std::to_string(file - 1),
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(record.data()),
                      static_cast<std::streamsize>(record.size()));
        }
        std::vector<Step> steps = {{520, 0, A, 0.0f, 0, "", false, "A on the title"}};
        std::uint64_t frame = 560;
        for (std::uint32_t move : c.moves)
        {
            steps.push_back({frame, 0, move, 0.0f, 0, "", false, "a move"});
            frame += 20;
        }
        steps.push_back({frame, 0, A, 0.0f, frame + 300, "", false, "A on the highlighted file"});
        ASSERT_EQ(play(steps, folder), "");
        const std::string errors = readText(folder / "errors.txt");
        std::string loaded;
        for (int file = 1; file <= 3; ++file)
            if (errors.find("act " + std::to_string(file * 1111) + " is no act of the campaign; nothing restored") !=
                std::string::npos)
                loaded += "File " + std::to_string(file);
        EXPECT_EQ(loaded, "File " + std::to_string(c.file)) << c.moves.size() << " moves; errors: " << errors;
    }
}

// "Quit", the main menu's last entry, powers the console off as its POWER
// button does: the program ends there, by itself, with status 0, long
// before the input log would end it (a replay that runs out presses POWER
// for "the replay ended"); the picture asked for near the log's end is
// never taken.
TEST(MenuInput, QuitOnTheMainMenuPowersOff)
{
    const std::uint32_t A = pl::HOST_PAD_A, DOWN = pl::HOST_PAD_DOWN;
    const std::vector<Step> steps = {
        {520, 0, A, 0.0f, 0, "", false, "A on the title"},
        {560, 0, A, 0.0f, 0, "", false, "A on the load screen's first file"},
        {600, 0, A, 0.0f, 0, "", false, "A on the load screen's new-game message"},
        {670, 0, DOWN, 0.0f, 0, "", false, "down to Story"},
        {690, 0, DOWN, 0.0f, 0, "", false, "down to Battle"},
        {710, 0, DOWN, 0.0f, 0, "", false, "down to Options"},
        {730, 0, DOWN, 0.0f, 0, "", false, "down to Extras"},
        {750, 0, DOWN, 0.0f, 0, "", false, "down to Quit"},
        {770, 0, A, 0.0f, 0, "", false, "A on Quit"},
        {990, 0, 0, 0.0f, 990, "", false, "nothing: the game has gone"},
    };
    kTestTempFolder folder("quorvel_menuquit");
    ASSERT_TRUE(folder.made());
    ASSERT_EQ(play(steps, folder), "");
    const std::string out = readText(folder / "out.txt");
    const std::string said = "quorvel: powered off after ";
    const std::size_t at = out.find(said);
    ASSERT_NE(at, std::string::npos) << out;
    const unsigned long frames = std::stoul(out.substr(at + said.size()));
    EXPECT_GT(frames, 770u) << out;
    EXPECT_LT(frames, 860u) << "ended by the menu, not by the log: " << out;
    EXPECT_NE(out.find("; the game asked to quit."), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(folder / "990.png"));
}

TEST(MenuInput, TheGamePadMovesTheHighlightSelectsAndGoesBack)
{
    const std::uint32_t A = pl::HOST_PAD_A, B = pl::HOST_PAD_B;
    const std::uint32_t UP = pl::HOST_PAD_UP, DOWN = pl::HOST_PAD_DOWN;
    const std::vector<Step> steps = {
        {520, 0, A, 0.0f, 0, "", false, "A on the title"},
        {560, 0, A, 0.0f, 0, "", false, "A on the load screen's first file"},
        {600, 0, A, 0.0f, 650, "first", false, "A on the load screen's new-game message"},
        {670, 0, DOWN, 0.0f, 680, "second", false, "the D-pad's down"},
        // Held for less than the first repeat: one step.
        {690, 0, 0, -1.0f, 700, "third", false, "the stick pushed down"},
        {710, 0, UP, 0.0f, 720, "second", false, "the D-pad's up"},
        {730, 0, DOWN, 0.0f, 740, "third", false, "the D-pad's down"},
        {750, 0, DOWN, 0.0f, 760, "fourth", false, "the D-pad's down to Options"},
        {770, 0, A, 0.0f, 810, "second", true, "A on Options"},
        {820, 0, B, 0.0f, 860, "first", false, "B in the options menu"},
    };
    EXPECT_EQ(run(steps, "quorvel_menupad"), "");
}

} // namespace
