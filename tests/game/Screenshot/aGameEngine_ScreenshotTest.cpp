// The game program run headless for a few frames with --screenshot: the file
// it leaves must decode as a 640 x 480 picture. After the splashes and the
// fade the main menu shows: only coarse facts of it are checked (its title in
// the title's warm colour in the upper band, bright entries below it, and
// nothing outside the middle columns), since exact pixels change as the game
// grows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

// Runs the game headless on the built disc for some frames, its save area
// and errors in the folder; the exit status, as runProgram answers it.
int runFrames(const kTestTempFolder& folder, const char* frames, const std::string& shot)
{
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    return runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--data", kTestPath("QUORVEL_BUILT_DISC"),
                       "--headless", "--frames", frames, "--screenshot", shot},
                      "", folder / "errors.txt");
}

TEST(GameScreenshot, AHeadlessRunWritesTheLastFrameAsA640By480Png)
{
    kTestTempFolder folder("quorvel_shot");
    ASSERT_TRUE(folder.made());
    const std::string shot = folder / "shot.png";
    ASSERT_EQ(runFrames(folder, "30", shot), 0);

    unsigned width = 0, height = 0;
    EXPECT_FALSE(readRgb(shot, width, height).empty()) << shot;
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
}

TEST(GameScreenshot, TheMainMenuIsVisibleOnceTheSplashesAreOver)
{
    kTestTempFolder folder("quorvel_shot");
    ASSERT_TRUE(folder.made());
    const std::string shot = folder / "menu.png";
    ASSERT_EQ(runFrames(folder, "700", shot), 0);
    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = readRgb(shot, width, height);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << shot;
    // Counts the pixels of a band of rows, between columns, that pass a test.
    const auto count = [&](unsigned top, unsigned bottom, unsigned left, unsigned right, auto test) {
        unsigned n = 0;
        for (unsigned y = top; y < bottom; ++y)
            for (unsigned x = left; x < right; ++x)
            {
                const std::uint8_t* p = &rgb[(y * width + x) * 3];
                n += test(p[0], p[1], p[2]) ? 1u : 0u;
            }
        return n;
    };
    // The title "QUORVEL" (255 220 120) is centred 160 units above the
    // middle; the entries (white and light grey) lie around the middle.
    const auto warm = [](int r, int g, int b) { return r > 180 && g > 140 && b < 170 && r - b > 60; };
    const auto bright = [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; };
    EXPECT_GT(count(60, 160, 160, 480, warm), 200u) << "no title in " << shot;
    EXPECT_EQ(count(160, 480, 0, 640, warm), 0u) << "the title's colour below the title in " << shot;
    EXPECT_GT(count(180, 320, 200, 440, bright), 300u) << "no menu entries in " << shot;
    // The licence notice (white text across the middle) is gone.
    EXPECT_EQ(count(0, 480, 0, 120, bright) + count(0, 480, 520, 640, bright), 0u) << shot;
}

// A picture that could not be written where it is asked for is refused
// before the run (a run played through for a picture it then cannot keep
// would be lost), naming the file, with exit status 1.
TEST(GameScreenshot, AnUnwritableScreenshotIsRefusedAtStart)
{
    kTestTempFolder folder("quorvel_shot");
    ASSERT_TRUE(folder.made());
    const std::string shot = folder / "missing/shot.png";
    EXPECT_EQ(runFrames(folder, "2", shot), 1);
    const std::string errors = readText(folder / "errors.txt");
    EXPECT_NE(errors.find(shot + ": no folder"), std::string::npos) << errors;
}

// Each file the run writes is written where the start's check found room
// for it: a folder named in another letter case is the folder that is there
// (as for every file the run reads), and a device such as /dev/null takes
// the output. A picture at a frame or a first frame's number that then
// cannot be written (a file standing for a full disc) ends the run with
// status 1, naming what was lost, as a lost input log or last picture does.
TEST(GameScreenshot, EachOutputIsWrittenWhereItWasCheckedOrTheRunFails)
{
    kTestTempFolder folder("quorvel_outputs");
    ASSERT_TRUE(folder.made());
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    std::filesystem::create_directory(folder / "out");
    const auto run = [&](std::vector<std::string> outputs) {
        std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"), "--data", kTestPath("QUORVEL_BUILT_DISC"),
                                         "--headless", "--frames", "3"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        return runProgram(args, "", folder / "errors.txt");
    };
    std::string at1 = "1:";
    at1.append(folder / "at1.png");
    EXPECT_EQ(run({"--screenshot", folder / "OUT/last.png", "--screenshot-at", at1, "--screenshot-at", "2:/dev/null",
                   "--first-frame", "/dev/null"}),
              0)
        << readText(folder / "errors.txt");
    unsigned width = 0, height = 0;
    EXPECT_EQ(readRgb(folder / "out/last.png", width, height).size(), 640u * 480u * 3u);
    EXPECT_EQ(readRgb(folder / "at1.png", width, height).size(), 640u * 480u * 3u);

    // A link to /dev/full may be written but takes no byte (and a writer
    // that removes what it could not finish removes the link, not the
    // device). Without that device there is no write that is sure to fail.
    struct stat device = {};
    if (::stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
        GTEST_SKIP() << "no /dev/full here";
    const struct
    {
        const char* option;
        const char* prefix;
        const char* report;
    } lost[] = {
        {"--screenshot-at", "1:", "no screenshot at frame 1: "},
        {"--first-frame", "", "cannot write the first frame's number to "},
    };
    for (const auto& c : lost)
    {
        SCOPED_TRACE(c.option);
        const std::string full = folder / "full";
        std::filesystem::remove(full);
        ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
        EXPECT_EQ(run({c.option, std::string(c.prefix).append(full)}), 1);
        const std::string errors = readText(folder / "errors.txt");
        EXPECT_NE(errors.find(std::string(c.report).append(full)), std::string::npos) << errors;
        struct stat still = {};
        EXPECT_TRUE(::stat("/dev/full", &still) == 0 && S_ISCHR(still.st_mode)) << "the device is still there";
    }
}

// --first-frame names the first frame the game presents: a frame from 1 and
// at the latest the first whose picture shows anything.
TEST(GameScreenshot, TheFirstFrameComesNoLaterThanTheFirstLitPicture)
{
    kTestTempFolder folder("quorvel_shot");
    ASSERT_TRUE(folder.made());
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    constexpr unsigned FRAMES = 30;
    std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"),
                                     "--data",
                                     kTestPath("QUORVEL_BUILT_DISC"),
                                     "--headless",
                                     "--frames",
                                     std::to_string(FRAMES),
                                     "--first-frame",
                                     folder / "first.txt"};
    // The picture of frame f (names built by appending: GCC 12 warns
    // wrongly about a literal added to a temporary string at -O2).
    const auto shotOf = [&](unsigned f) {
        std::string name("f");
        name.append(std::to_string(f)).append(".png");
        return folder / name;
    };
    for (unsigned f = 1; f <= FRAMES; ++f)
    {
        std::string at = std::to_string(f);
        at.append(":").append(shotOf(f));
        args.push_back("--screenshot-at");
        args.push_back(at);
    }
    ASSERT_EQ(runProgram(args, "", folder / "errors.txt"), 0);
    unsigned lit = 0;
    for (unsigned f = 1; f <= FRAMES && lit == 0; ++f)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(shotOf(f), width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << f;
        for (std::uint8_t c : rgb)
            if (c != 0)
            {
                lit = f;
                break;
            }
    }
    ASSERT_NE(lit, 0u) << "nothing shown in " << FRAMES << " frames";
    const std::string text = readText(folder / "first.txt");
    ASSERT_FALSE(text.empty());
    const unsigned first = static_cast<unsigned>(std::atoi(text.c_str()));
    EXPECT_GE(first, 1u) << text;
    EXPECT_LE(first, lit) << text;
}

} // namespace
