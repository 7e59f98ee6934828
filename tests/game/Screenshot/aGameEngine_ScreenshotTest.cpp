// The game program run headless for a few frames with --screenshot: the file
// it leaves must decode as a 640 x 480 picture. After the splashes and the
// fade the main menu shows: only coarse facts of it are checked (its title in
// the title's warm colour in the upper band, bright entries below it, and
// nothing outside the middle columns), since exact pixels change as the game
// grows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kTestSupport_TempFolder.h"

extern char** environ;

namespace
{

// Runs the program with its output thrown away and its errors into
// `errors`; its exit status, or -1.
int run(std::vector<std::string> args, const std::string& errors)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs the game headless on the built disc for some frames, its save area
// and errors in the folder; the exit status, as run answers it.
int runFrames(const kTestTempFolder& folder, const char* frames, const std::string& shot)
{
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    return run({QUORVEL_GAME_PROGRAM, "--data", QUORVEL_BUILT_DISC, "--headless", "--frames", frames,
                "--screenshot", shot},
               folder / "errors.txt");
}

// Reads a PNG file as 8-bit RGB rows; empty when it does not decode.
std::vector<std::uint8_t> readRgb(const std::string& file, unsigned& width, unsigned& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return pixels;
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

// A file that cannot be written is reported, and the game still ends well.
TEST(GameScreenshot, AnUnwritableScreenshotIsReportedNotFatal)
{
    kTestTempFolder folder("quorvel_shot");
    ASSERT_TRUE(folder.made());
    const std::string shot = folder / "missing/shot.png";
    EXPECT_EQ(runFrames(folder, "2", shot), 0);
    std::ifstream in(folder / "errors.txt");
    std::stringstream errors;
    errors << in.rdbuf();
    EXPECT_NE(errors.str().find("no screenshot: " + shot), std::string::npos) << errors.str();
}

} // namespace
