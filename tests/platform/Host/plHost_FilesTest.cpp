#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Host/plHost_Files.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

// A path the run will write at its end is judged before the run: a new file
// in a folder that is there, or anything there that is not a folder and may
// be written (a file, a device, a pipe a caller reads the output from), may
// be written; a missing folder, a folder in place of the file, a file in
// place of the folder, a folder the process may not write in or a read-only
// file is refused, naming the path. Nothing is made by asking.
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
    const std::string readOnly = folder / "readonly.png";
    std::FILE* r = std::fopen(readOnly.c_str(), "wb");
    ASSERT_NE(r, nullptr);
    std::fclose(r);
    ::chmod(readOnly.c_str(), 0400);
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The superuser may write anywhere: a locked folder or a read-only file
    // refuses only others.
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
        {readOnly, !locked},
        {"/dev/null", true},
        {pipe, true},
        {there + "/x.png", false},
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

// An output's path takes the host spelling of the folders that are there in
// another letter case, and that spelling is what is judged: the path given
// itself, in a folder that is not there as spelled, is refused as such (the
// picture's writer, given it, would fail at the end of the run).
TEST(HostFiles, AnOutputIsJudgedAtThePathItIsWrittenAt)
{
    kTestTempFolder folder("quorvel_outpath");
    ASSERT_TRUE(folder.made());
    std::filesystem::create_directory(folder / "out");
    // A file that differs from an output's name only in case is another
    // file: the output keeps its name as typed and never lands on it.
    { std::ofstream(folder / "out/Shot.png") << "kept"; }
    const struct
    {
        std::string given;
        std::string settled; // "" when refused
    } cases[] = {
        {folder / "out/x.png", folder / "out/x.png"},
        {folder / "OUT/x.png", folder / "out/x.png"},
        {folder / "OUT/shot.png", folder / "out/shot.png"},
        {folder / "out/Shot.png", folder / "out/Shot.png"},
        {folder / "missing/x.png", ""},
    };
    for (const auto& c : cases)
    {
        std::string path = c.given;
        std::string error;
        EXPECT_EQ(pl::hostOutputPath(path, error), !c.settled.empty()) << c.given << ": " << error;
        if (!c.settled.empty())
        {
            EXPECT_EQ(path, c.settled);
        }
    }
    std::string error;
    EXPECT_FALSE(pl::hostCanWriteFile(folder / "OUT/x.png", error));
    EXPECT_NE(error.find("OUT/x.png: no folder"), std::string::npos) << error;
}

} // namespace
