// A set-up the game cannot run with is explained and ends the program with
// a failure status: a data folder with no disc in it, a disc whose archive
// is cut short, and an option the program does not know. Each run is
// headless with a frame limit, so a game that sat on a screen instead of
// stopping would end at the limit with status 0. Told no data folder at all,
// the program runs the disc the build made beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

namespace fs = std::filesystem;

TEST(GameSetUp, WhatCannotRunIsExplainedAndFails)
{
    kTestTempFolder folder("quorvel_setup");
    ASSERT_TRUE(folder.made());
    const fs::path empty = fs::path(folder / "empty");
    fs::create_directories(empty);
    // The demo disc with its archive cut in the middle of its directory.
    const fs::path cut = fs::path(folder / "cut");
    fs::copy(kTestPath("QUORVEL_BUILT_DISC"), cut, fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(cut / "MAIN.PAK"));
    fs::resize_file(cut / "MAIN.PAK", 64);

    const struct
    {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> said; // each must be in the error output
    } cases[] = {
        {"an empty data folder",
         {"--data", empty.string()},
         {"the disc in \"" + fs::canonical(empty).string() + "\" has no MAIN.PAK"}},
        {"a cut archive", {"--data", cut.string()}, {"MAIN.PAK", "offset"}},
        {"an unknown option", {"--dta", empty.string()}, {"--dta", "--data <folder>", "--help"}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"), "--headless", "--frames", "600"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string errors = folder / ("errors" + std::to_string(++n) + ".txt");
        const int status = runProgram(args, folder / "out.txt", errors,
                                      {"QUORVEL_SAVE_DIR=" + std::string(folder / "nand")});
        const std::string said = readText(errors);
        EXPECT_GT(status, 0) << c.what << "; it said: " << said;
        for (const std::string& s : c.said)
            EXPECT_NE(said.find(s), std::string::npos) << c.what << ": no \"" << s << "\" in: " << said;
    }
}

TEST(GameSetUp, WithoutADataFolderTheBuildsDiscRuns)
{
    kTestTempFolder folder("quorvel_setup");
    ASSERT_TRUE(folder.made());
    // No --data and no QUORVEL_DATA: the build's disc, found from the
    // program's folder and not from the working folder (ctest's, in the
    // build's test folders, has no disc beside it).
    const std::string errors = folder / "errors.txt";
    const int status =
        runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--headless", "--frames", "30"}, folder / "out.txt",
                   errors, {"QUORVEL_DATA", "QUORVEL_SAVE_DIR=" + std::string(folder / "nand")});
    EXPECT_EQ(status, 0) << readText(errors);
    // An empty QUORVEL_DATA is refused, as --data "" is.
    const int refused =
        runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--headless", "--frames", "30"}, folder / "out.txt",
                   errors, {"QUORVEL_DATA=", "QUORVEL_SAVE_DIR=" + std::string(folder / "nand")});
    EXPECT_NE(refused, 0);
    EXPECT_NE(readText(errors).find("QUORVEL_DATA needs a value"), std::string::npos) << readText(errors);
}

} // namespace
