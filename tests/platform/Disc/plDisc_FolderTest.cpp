/*
 * Mounts a temporary host folder as the disc and checks which paths resolve to files in it and
 * what bytes a read delivers. Each test starts from the same small tree, and the mount and the
 * memory files are dropped afterwards because both outlive the fixture object. Reads go through
 * open, asynchronous start, status polls and close, in that order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Disc/plDisc_Sim.h"
#include "support/kTestSupport_TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// A disc root with a few files, and a file just outside it.
struct RootFixture : ::testing::Test
{
    kTestTempFolder temp{"quorvel_disc"};
    fs::path base;
    fs::path root;

    void write(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void SetUp() override
    {
        ASSERT_TRUE(temp.made());
        base = temp.path();
        root = base / "disc";
        write(root / "MAIN.PAK", "archive bytes");
        write(root / "Movies" / "Intro.thp", std::string(100, 'm'));
        write(base / "secret.txt", "outside the disc");
        // The link leads back to the parent of the root, so escape/secret.txt exists on the host
        // and only the root check can refuse it.
        fs::create_directory_symlink(base, root / "escape");
        // Memory files win over the root's, so one left behind would hide a file written above.
        pl::discRemoveAllFiles();
        std::string error;
        ASSERT_TRUE(pl::discMountRoot(root.c_str(), error)) << error;
    }
    void TearDown() override
    {
        pl::discUnmountRoot();
        pl::discRemoveAllFiles();
    }
    static std::string readAll(const char* path)
    {
        pl::DiscFileInfo info;
        if (!pl::discOpen(path, &info))
            return "<absent>";
        alignas(32) char buffer[256] = {};
        // Rounded up to a multiple of 32: 13 bytes ask for 32 and 100 ask for 128. The buffer
        // limits this helper to files of 256 bytes.
        const std::uint32_t length = (info.length + 31) & ~31u;
        pl::discReadAsync(&info, buffer, length, 0, nullptr, 2);
        while (pl::discGetCommandBlockStatus(&info.block) == pl::DISC_STATE_BUSY)
        {
        }
        pl::discClose(&info);
        // Cuts off the padding that the rounded length may have brought in.
        return std::string(buffer, info.length);
    }
};

TEST_F(RootFixture, FilesAreFoundWithoutRegardToCaseAndReadWhenTheTransferEnds)
{
    EXPECT_EQ(readAll("main.pak"), "archive bytes");
    EXPECT_EQ(readAll("/MOVIES/INTRO.THP"), std::string(100, 'm'));
    EXPECT_GE(pl::discConvertPathToEntry("movies\\intro.thp"), 0);
    EXPECT_EQ(pl::discConvertPathToEntry("movies"), -1) << "folders are not files";

    // Lazily: a file written after mounting is found, and its bytes are the
    // ones on the host when the transfer ends.
    write(root / "Late.bin", "late");
    EXPECT_EQ(readAll("LATE.BIN"), "late");
    pl::DiscFileInfo info;
    ASSERT_TRUE(pl::discOpen("late.bin", &info));
    alignas(32) char buffer[32] = {};
    pl::discReadAsync(&info, buffer, 32, 0, nullptr, 2);
    // Rewritten between the start and the first status poll, at the same length, so the opened
    // length still fits.
    write(root / "Late.bin", "LATE");
    EXPECT_EQ(pl::discGetCommandBlockStatus(&info.block), pl::DISC_STATE_END);
    EXPECT_EQ(std::string(buffer, 4), "LATE");
}

TEST_F(RootFixture, PathsNeverLeaveTheRoot)
{
    // Some of these, such as ./main.pak and movies//intro.thp, would name a file inside the root
    // on the host, yet are refused for their form.
    for (const char* path : {"../secret.txt", "movies/../../secret.txt", "./main.pak", "c:/main.pak", "escape/secret.txt",
                             "movies//intro.thp", ""})
        EXPECT_EQ(pl::discConvertPathToEntry(path), -1) << path;
    // Memory files shadow the root's.
    pl::discAddFile("MAIN.PAK", "memory", 6);
    EXPECT_EQ(readAll("MAIN.PAK"), "memory");
    pl::discRemoveAllFiles();
    EXPECT_EQ(readAll("MAIN.PAK"), "archive bytes");
    pl::discUnmountRoot();
    EXPECT_EQ(pl::discConvertPathToEntry("MAIN.PAK"), -1);
    std::string error;
    EXPECT_FALSE(pl::discMountRoot((base / "none").c_str(), error));
    EXPECT_NE(error.find("not a readable folder"), std::string::npos) << error;
}

} // namespace
