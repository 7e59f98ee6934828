/*
 * Checks how file paths are split into parts, rebuilt, cleaned of mixed separators, and turned
 * into a sequence of places to look for a file. Most tests are tables of input and expected text,
 * run through NiFilename, NiPath or NiSearchPath. Size limits get tests of their own: an overlong
 * part is cut and reported, while a result that does not fit the caller's buffer is refused. A
 * search path is stateful, so its two paths are set first and the candidates are then drawn one by
 * one until it answers false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NiTestSupport.h"
#include "scenegraph/system/NiSystem_Path.h"

namespace
{

TEST(NiFilename, SplitsAndRebuildsPaths)
{
    struct Case
    {
        const char* path;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
        const char* full;
    };
    // The directory runs through the last separator of either kind and keeps it. The extension
    // starts at the last dot after that point, so "a.b/c" has none and "archive.tar.gz" gives only
    // ".gz".
    const Case cases[] = {
        {"C:\\data\\tex.nif", "C:", "\\data\\", "tex", ".nif", "C:\\data\\tex.nif"},
        {"a.b/c", "", "a.b/", "c", "", "a.b/c"},
        {"tex/wall.tga", "", "tex/", "wall", ".tga", "tex/wall.tga"},
        {"wall.tga", "", "", "wall", ".tga", "wall.tga"},
        {"archive.tar.gz", "", "", "archive.tar", ".gz", "archive.tar.gz"},
        {"dir/", "", "dir/", "", "", "dir/"},
        {"C:", "C:", "", "", "", "C:"},
        {"", "", "", "", "", ""},
        {"x\\y/z.q", "", "x\\y/", "z", ".q", "x\\y/z.q"},
    };
    for (const Case& c : cases)
    {
        NiFilename f(c.path);
        EXPECT_STREQ(f.GetDrive(), c.drive) << c.path;
        EXPECT_STREQ(f.GetDir(), c.dir) << c.path;
        EXPECT_STREQ(f.GetFilename(), c.name) << c.path;
        EXPECT_STREQ(f.GetExt(), c.ext) << c.path;
        EXPECT_TRUE(f.IsComplete());
        char buffer[64];
        ASSERT_TRUE(f.GetFullPath(buffer, sizeof(buffer))) << c.path;
        EXPECT_STREQ(buffer, c.full);
    }
    NiFilename null(nullptr);
    EXPECT_STREQ(null.GetFilename(), "");
}

TEST(NiFilename, BuildingAddsSeparatorsAndRefusesSmallBuffers)
{
    NiFilename f("wall");
    f.SetDir("maps");
    f.SetPlatformSubDir("wii");
    f.SetExt("tga");
    char buffer[32];
    ASSERT_TRUE(f.GetFullPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "maps/wii/wall.tga");
    // Needed: drive 2 + terminator 1 + "maps"+1 + "wii"+1 + "wall" + "tga"+1 = 20.
    EXPECT_FALSE(f.GetFullPath(buffer, 19));
    // The text is 17 characters, so 18 bytes would hold it, yet 19 are refused above. The check
    // reserves two bytes for the drive even when there is none.
    EXPECT_TRUE(f.GetFullPath(buffer, 20));
    EXPECT_FALSE(f.GetFullPath(nullptr, 100));
}

TEST(NiFilename, OverlongPartsFromDataAreCut)
{
    // Each of the three parts exceeds its field. Each keeps FIELD_SIZE - 1 characters, which
    // leaves room for the terminator, and IsComplete() remembers that something was lost.
    const std::string dir(400, 'd');
    const std::string path = dir + "/" + std::string(300, 'n') + "." + std::string(300, 'e');
    NiFilename f(path.c_str());
    EXPECT_FALSE(f.IsComplete());
    EXPECT_EQ(std::string(f.GetDir()).size(), NiFilename::FIELD_SIZE - 1);
    EXPECT_EQ(std::string(f.GetFilename()).size(), NiFilename::FIELD_SIZE - 1);
    EXPECT_EQ(std::string(f.GetExt()).size(), NiFilename::FIELD_SIZE - 1);
    EXPECT_FALSE(f.SetDir(dir.c_str()));
    EXPECT_TRUE(f.SetDir("ok/"));
}

TEST(NiPath, StandardizeNormalisesSeparators)
{
    struct Case
    {
        const char* in;
        const char* out;
        bool changed;
    };
    // Backslashes become slashes and runs shrink to one, except that a leading pair survives as
    // the start of a host path: "///a" becomes "//a", not "/a". The flag is true if the text was
    // altered in any way.
    const Case cases[] = {
        {"//srv\\\\x//y", "//srv/x/y", true},
        {"C:\\data\\tex.nif", "C:/data/tex.nif", true},
        {"a/b/c", "a/b/c", false},
        {"a///b", "a/b", true},
        {"\\\\host\\share", "//host/share", true},
        {"///a", "//a", true},
        {"", "", false},
    };
    for (const Case& c : cases)
    {
        std::string s = c.in;
        // Standardize edits the text in place, so it needs a writable copy with its own
        // terminator.
        std::vector<char> buffer(s.begin(), s.end());
        buffer.push_back('\0');
        EXPECT_EQ(NiPath::Standardize(buffer.data()), c.changed) << c.in;
        EXPECT_STREQ(buffer.data(), c.out) << c.in;
    }
    EXPECT_FALSE(NiPath::Standardize(nullptr));
}

// Draws candidates until the search path answers false. A candidate too long for the buffer ends
// the loop as well, so the size must exceed the longest expected path.
std::vector<std::string> candidates(NiSearchPath& s, unsigned int size = 256)
{
    std::vector<std::string> out;
    std::vector<char> buffer(size);
    while (s.GetNextSearchPath(buffer.data(), size))
        out.push_back(buffer.data());
    return out;
}

TEST(NiSearchPath, ProposesThePlacesInOrder)
{
    struct Case
    {
        const char* reference;
        const char* file;
        std::vector<std::string> expected;
    };
    // The order is the path as given, the bare name, the reference directory with the path, then
    // the reference directory with the bare name. Duplicates are kept, so an empty reference
    // yields the same name four times. A drive in the file path is dropped when it is joined to
    // the reference: "D:/tex/a.tga" becomes "maps/tex/a.tga".
    const Case cases[] = {
        {"maps/level1/", "tex/wall.tga",
         {"tex/wall.tga", "wall.tga", "maps/level1/tex/wall.tga", "maps/level1/wall.tga"}},
        {"C:\\game\\maps\\level1.nif", "textures\\wall.tga",
         {"textures/wall.tga", "wall.tga", "C:/game/maps/textures/wall.tga", "C:/game/maps/wall.tga"}},
        {"", "wall.tga", {"wall.tga", "wall.tga", "wall.tga", "wall.tga"}},
        {"maps/", "D:/tex/a.tga", {"D:/tex/a.tga", "a.tga", "maps/tex/a.tga", "maps/a.tga"}},
    };
    for (const Case& c : cases)
    {
        NiSearchPath s;
        s.SetReferencePath(c.reference);
        s.SetFilePath(c.file);
        EXPECT_EQ(candidates(s), c.expected) << c.file;
        EXPECT_TRUE(candidates(s).empty()) << "exhausted until reset";
        // Reset rewinds the sequence but keeps both paths, so the same four candidates come again.
        s.Reset();
        EXPECT_EQ(candidates(s), c.expected);
    }
}

TEST(NiSearchPath, ACandidateThatDoesNotFitAnswersFalse)
{
    NiSearchPath s;
    s.SetReferencePath("maps/level1/");
    s.SetFilePath("tex/wall.tga");
    // The third candidate, "maps/level1/tex/wall.tga", has 24 characters and cannot fit in 16
    // bytes.
    char small[16];
    EXPECT_TRUE(s.GetNextSearchPath(small, sizeof(small)));  // "tex/wall.tga"
    EXPECT_TRUE(s.GetNextSearchPath(small, sizeof(small)));  // "wall.tga"
    EXPECT_FALSE(s.GetNextSearchPath(small, sizeof(small)));
    EXPECT_STREQ(small, "") << "nothing usable is left in the buffer";

    // A reference path longer than a directory field cannot be combined.
    NiSearchPath deep;
    deep.SetReferencePath((std::string(300, 'r') + "/x.nif").c_str());
    deep.SetFilePath("wall.tga");
    // The first two candidates do not use the reference directory and still succeed. With 1024
    // bytes available, the third cannot fail for lack of buffer space.
    char big[1024];
    EXPECT_TRUE(deep.GetNextSearchPath(big, sizeof(big)));
    EXPECT_TRUE(deep.GetNextSearchPath(big, sizeof(big)));
    EXPECT_FALSE(deep.GetNextSearchPath(big, sizeof(big)));
}

} // namespace
