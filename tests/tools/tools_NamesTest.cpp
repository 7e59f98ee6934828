// The packers refuse two files that the engine would look up as one path.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/pak/pakformat.h"
#include "tests/support/kTestSupport_Paths.h"

namespace
{
namespace fs = std::filesystem;

// A scratch folder removed with the test.
struct Scratch
{
    fs::path root;
    Scratch()
    {
        char pattern[] = "/tmp/toolnamesXXXXXX";
        root = mkdtemp(pattern);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void add(const std::string& name, const std::string& text = "x")
    {
        const fs::path p = root / "in" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

struct tToolOutput
{
    int status;
    std::string output;
};

tToolOutput runTool(const std::string& command)
{
    tToolOutput r{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe))
        r.output += buffer;
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct NameCase
{
    const char* first;
    const char* second;
    bool oneFile;
};

// Pairs of names and whether the engine sees them as one file.
const NameCase kNameCases[] = {
    {"x.y/z.bin", "x/y/z.bin", true},        {"x/y.z.bin", "x/y/z.bin", true},
    {"Levels/One.dat", "LEVELS/ONE.DAT", true}, {"a//b.c", "a/b.c", true},
    {"a/b.c", "a.b/c", false},               {"a.b", "a.b.c", false},
    {"x/y;1", "x/y", false},                 {"x/y/z.bin", "x/y/w.bin", false},
};

TEST(PakFormat, RefusesNamesTheReaderTakesForOneFile)
{
    for (const NameCase& c : kNameCases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " / " << c.second);
        pakformat::File a, b;
        a.name = c.first;
        b.name = c.second;
        std::vector<std::uint8_t> out;
        std::string error;
        EXPECT_EQ(pakformat::build({a, b}, out, error), !c.oneFile);
        if (c.oneFile)
        {
            EXPECT_NE(error.find(c.first), std::string::npos) << error;
            EXPECT_NE(error.find(c.second), std::string::npos) << error;
        }
    }
    pakformat::File deep;
    deep.name = "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z";
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(pakformat::build({deep}, out, error)) << "more parts than a path holds";
    EXPECT_NE(error.find("not a usable file name"), std::string::npos) << error;
}

TEST(Pakpack, RefusesAFolderWhoseFilesAreOnePathForTheReader)
{
    for (const NameCase& c : kNameCases)
    {
        if (fs::path(c.first).lexically_normal() == fs::path(c.second).lexically_normal())
            continue; // one file on the host's disc already
        SCOPED_TRACE(testing::Message() << c.first << " / " << c.second);
        Scratch s;
        s.add(c.first);
        s.add(c.second);
        const fs::path archive = s.root / "MAIN.PAK";
        const tToolOutput r =
            runTool(kTestPath("PAKPACK") + " " + (s.root / "in").string() + " " + archive.string());
        if (c.oneFile)
        {
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find("name the same file"), std::string::npos) << r.output;
            EXPECT_FALSE(fs::exists(archive)) << "nothing is written";
        }
        else
        {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_TRUE(fs::exists(archive));
        }
    }
}

// pakpack is a host tool: a disc larger than the console's memory (a movie
// or a sound stream can be tens of megabytes) is packed whole.
TEST(Pakpack, PacksAFileLargerThanTheConsolesMemory)
{
    Scratch s;
    s.add("MOVIES/LONG.THP");
    const std::uintmax_t size = 48u << 20;
    fs::resize_file(s.root / "in" / "MOVIES" / "LONG.THP", size);
    const fs::path archive = s.root / "MAIN.PAK";
    const tToolOutput r =
        runTool(kTestPath("PAKPACK") + " " + (s.root / "in").string() + " " + archive.string());
    EXPECT_EQ(r.status, 0) << r.output;
    std::error_code ec;
    EXPECT_GT(fs::file_size(archive, ec), size) << ec.message();
}

TEST(Textpak, RefusesNamesDifferingOnlyInCaseInsteadOfDroppingOne)
{
    Scratch s;
    s.add("states/Walk.sel", "walk");
    s.add("states/WALK.sel", "other walk");
    const fs::path out = s.root / "out";
    tToolOutput r = runTool(kTestPath("TEXTPAK") + " " + (s.root / "in").string() + " SEL " + out.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("name the same file"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out / "SEL_PAK.PAK"));

    Scratch fine;
    fine.add("states/Walk.sel", "walk");
    fine.add("states/Run.sel", "run");
    const fs::path fineOut = fine.root / "out";
    r = runTool(kTestPath("TEXTPAK") + " " + (fine.root / "in").string() + " SEL " + fineOut.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(fineOut / "SEL_PAK.PAK"));
}

// The pak may go to any host folder: one whose name holds a dot gets the
// same pak as a plain one.
TEST(Textpak, WritesIntoAFolderWhoseNameHoldsADot)
{
    Scratch s;
    s.add("states/Walk.sel", "walk");
    const fs::path plain = s.root / "plain", dotted = s.root / "with.dot";
    for (const fs::path& out : {plain, dotted})
    {
        const tToolOutput r =
            runTool(kTestPath("TEXTPAK") + " " + (s.root / "in").string() + " SEL " + out.string());
        EXPECT_EQ(r.status, 0) << r.output;
    }
    const auto bytes = [](const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(bytes(plain / "SEL_PAK.PAK").empty());
    EXPECT_EQ(bytes(dotted / "SEL_PAK.PAK"), bytes(plain / "SEL_PAK.PAK"));
}

} // namespace

// The paks carry what the game reads: comments go, each leaving the line
// breaks it held, so that a record's line in the game's errors is still its
// line in the source; text that only looks like a comment stays, and so do a
// record file's blanks, while markup loses its indentation and its opening
// declaration.
TEST(Textpak, LeavesCommentsOutButKeepsEveryLineWhereItWas)
{
    struct tCase
    {
        const char* kind;
        const char* file;
        const char* source;
        const char* stored;
    };
    const tCase cases[] = {
        {"DDF", "objects/crate.ddf",
         "// A crate.\n  // Two lines of notes.\r\nobject Crate\n{\n  string mesh = \"A//B.NIF\"; // kept\n}\n",
         "\n\r\nobject Crate\n{\n  string mesh = \"A//B.NIF\"; // kept\n}\n"},
        {"SEL", "states/walk.sel",
         "<?xml version=\"1.0\" ?>\n<!-- notes\n   over two lines -->\n<States><!--x--><State name=\"a\"/></States>\n",
         "\n\n\n<States><State name=\"a\"/></States>\n"},
        {"SEL", "states/open.sel", "<States/>\n<!-- never closed\n", "<States/>\n<!-- never closed\n"},
        // Markup's indentation goes; a value carried onto the next line
        // keeps its blanks.
        {"ADF", "attacks/swing.adf", "<Attacks>\r\n  <Attack name=\"a\"\n    hits=\"x  y\"/>\n \t\n\t</Attacks>\n",
         "<Attacks>\r\n<Attack name=\"a\"\n    hits=\"x  y\"/>\n\n</Attacks>\n"},
    };
    for (const tCase& c : cases)
    {
        Scratch s;
        s.add(c.file, c.source);
        const fs::path out = s.root / "out";
        const tToolOutput r =
            runTool(kTestPath("TEXTPAK") + " " + (s.root / "in").string() + " " + c.kind + " " + out.string());
        ASSERT_EQ(r.status, 0) << r.output;
        std::ifstream in(out / (std::string(c.kind) + "_PAK.PAK"), std::ios::binary);
        const std::string pak((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(pak.find(c.stored), std::string::npos) << c.file;
        EXPECT_EQ(pak.find("<?xml"), std::string::npos) << c.file;
        EXPECT_EQ(pak.find("notes"), std::string::npos) << c.file;
    }
}
