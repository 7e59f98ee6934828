// The game program run headless for a few frames with --screenshot: the file
// it leaves must decode as a 640 x 480 picture. Its pixels are not checked:
// they change as the game grows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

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

TEST(GameScreenshot, AHeadlessRunWritesTheLastFrameAsA640By480Png)
{
    kTestTempFolder folder("quorvel_shot");
    ASSERT_TRUE(folder.made());
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    const std::string shot = folder / "shot.png";
    ASSERT_EQ(run({QUORVEL_GAME_PROGRAM, "--data", QUORVEL_BUILT_DISC, "--headless", "--frames", "30",
                   "--screenshot", shot},
                  folder / "errors.txt"),
              0);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << shot << ": " << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    png_image_free(&image);
}

// A file that cannot be written is reported, and the game still ends well.
TEST(GameScreenshot, AnUnwritableScreenshotIsReportedNotFatal)
{
    kTestTempFolder folder("quorvel_shot");
    ASSERT_TRUE(folder.made());
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    const std::string shot = folder / "missing/shot.png";
    EXPECT_EQ(run({QUORVEL_GAME_PROGRAM, "--data", QUORVEL_BUILT_DISC, "--headless", "--frames", "2",
                   "--screenshot", shot},
                  folder / "errors.txt"),
              0);
    std::ifstream in(folder / "errors.txt");
    std::stringstream errors;
    errors << in.rdbuf();
    EXPECT_NE(errors.str().find("no screenshot: " + shot), std::string::npos) << errors.str();
}

} // namespace
