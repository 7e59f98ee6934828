#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Host/plHost_Files.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

// A path the run will write at its end is judged before the run: a new file
// in a folder that is there, or a file that is there, may be written; a
// missing folder, a folder in place of the file, or a folder the process may
// not write in is refused, naming the path. Nothing is made by asking.
TEST(HostFiles, AFileToWriteIsJudgedBeforeAnythingIsWritten)
{
    kTestTempFolder folder("quorvel_canwrite");
    ASSERT_TRUE(folder.made());
    const std::string there = folder / "there.png";
    std::FILE* f = std::fopen(there.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_directory(folder / "locked");
    ::chmod((folder / "locked").c_str(), 0500);
    // The superuser may write anywhere: a locked folder refuses only others.
    const bool locked = ::geteuid() != 0;

    const struct
    {
        std::string path;
        bool writable;
    } cases[] = {
        {folder / "new.qvil", true},
        {there, true},
        {folder / "sub/deeper.png", true},
        {"/nonexistent/dir/x.qvil", false},
        {folder / "missing/x.qvil", false},
        {folder / "sub", false},
        {folder / "locked/x.png", !locked},
        {"", false},
    };
    for (const auto& c : cases)
    {
        std::string error = "left over";
        EXPECT_EQ(pl::hostCanWriteFile(c.path, error), c.writable) << c.path << ": " << error;
        if (c.writable)
        {
            EXPECT_EQ(error, "") << c.path;
        }
        else if (!c.path.empty())
        {
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "new.qvil")) << "asking makes nothing";
    EXPECT_FALSE(std::filesystem::exists(folder / "sub/deeper.png"));
    ::chmod((folder / "locked").c_str(), 0700);
}

} // namespace
