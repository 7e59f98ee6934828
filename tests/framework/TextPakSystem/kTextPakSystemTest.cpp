// Text paks: the archive's exact bytes, round trips, case-insensitive
// lookup, corrupt archives, and the system's list of paks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "support/kTestSupport_TempFolder.h"

namespace
{
using tBytes = std::vector<unsigned char>;

// Takes the length from the std::string instead of looking for a terminator, so a text with a zero
// byte inside it goes into the pak whole.
kString text(const std::string& s)
{
    kString out;
    out.set(s.data(), static_cast<std::int32_t>(s.size()));
    return out;
}

// Writes the pak through a binary scribe and copies out what it saved. The scribe is closed before
// its bytes are fetched. A failure is reported with EXPECT because gtest's ASSERT macros can't be
// used in a function that returns a value.
tBytes bytesOf(kTextPak& pak)
{
    kScribe scribe(kScribe::BINARY_WRITE);
    pak.transcribe(scribe);
    scribe.close();
    EXPECT_FALSE(scribe.failed());
    const ktArray<char>& bytes = scribe.getSavedBytes();
    return tBytes(bytes.begin(), bytes.end());
}

// Appends the word high byte first, whatever the host's byte order: 3 becomes 00 00 00 03. The
// cast keeps the low eight bits of each shift.
void word(tBytes& out, std::uint32_t w)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(w >> shift));
}
// A string in the archive is a zero word, its length as a word and its bytes with no terminator,
// so "<x/>" takes 4 + 4 + 4 = 12 bytes.
void str(tBytes& out, const std::string& s)
{
    word(out, 0);
    word(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

class TextPakTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so this pak starts out empty every time.
    kTextPakConsole pak{kTokenPath("DATA\\SEL_PAK.PAK"), kString("name"), kString("SEL")};
};

// Six words of four bytes make the 24: three for the empty file list and three for the empty map
// of texts. Reading them back still counts as loaded, so isLoaded() doesn't mean that the pak
// holds files.
TEST_F(TextPakTest, EmptyPakIsSixZeroWords)
{
    EXPECT_EQ(bytesOf(pak), tBytes(24, 0));
    kTextPakConsole reader(kTokenPath("X"), kString(), kString());
    const tBytes empty(24, 0);
    EXPECT_TRUE(reader.loadBuffer(empty.data(), 24));
    EXPECT_TRUE(reader.isLoaded());
    EXPECT_EQ(reader.getFileList().getCount(), 0);
}

TEST_F(TextPakTest, OneFileLayout)
{
    // The path goes in with a forward slash and in lower case; the bytes below expect it with a
    // backslash and in upper case, both in the list and as the text's key.
    ASSERT_TRUE(pak.addFile(kTokenPath("states/a.sel"), text("<x/>")));
    tBytes expected;
    word(expected, 0); // FileList
    word(expected, 0); // Count
    word(expected, 1);
    str(expected, "STATES\\A.SEL"); // Item
    word(expected, 0); // TextPakFiles
    word(expected, 0); // Count
    word(expected, 1);
    word(expected, 0); // Key
    str(expected, "STATES\\A.SEL"); // String
    str(expected, "<x/>"); // Data
    EXPECT_EQ(bytesOf(pak), expected);
}

TEST_F(TextPakTest, RoundTripKeepsListOrderTextsAndFindsAnyCase)
{
    // The explicit 11 (4 + 1 + 6) keeps the zero byte and what follows it; built from the literal
    // alone, the string would end after "zero".
    const std::string binary("zero\0inside", 11);
    ASSERT_TRUE(pak.addFile(kTokenPath("b\\second.sel"), text("two")));
    ASSERT_TRUE(pak.addFile(kTokenPath("a\\first.sel"), text(binary)));
    ASSERT_TRUE(pak.addFile(kTokenPath("c\\empty.sel"), kString()));
    // This is the first path again in another case. The call succeeds but adds nothing: the list
    // stays at three files and the text stays "two".
    ASSERT_TRUE(pak.addFile(kTokenPath("B\\SECOND.SEL"), text("ignored")));
    const tBytes bytes = bytesOf(pak);

    kTextPakConsole copy(kTokenPath("X"), kString(), kString());
    ASSERT_TRUE(copy.loadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    ASSERT_EQ(copy.getFileList().getCount(), 3);
    EXPECT_STREQ(copy.getFileList()[0].asString('\\').c_str(), "B\\SECOND.SEL");
    EXPECT_STREQ(copy.getFileList()[1].asString('\\').c_str(), "A\\FIRST.SEL");
    kString out;
    ASSERT_TRUE(copy.getFile(kTokenPath("b/Second.Sel"), out));
    EXPECT_STREQ(out.c_str(), "two");
    ASSERT_TRUE(copy.getFile(kTokenPath("A\\FIRST.SEL"), out));
    // Built from pointer and length, since a comparison of C strings would stop at the zero byte
    // and miss a text cut short there.
    EXPECT_EQ(std::string(out.c_str(), static_cast<std::size_t>(out.length())), binary);
    ASSERT_TRUE(copy.getFile(kTokenPath("c\\empty.sel"), out));
    // out still held the text of the previous file, so a length of 0 also shows that an empty file
    // overwrites it.
    EXPECT_EQ(out.length(), 0);
    EXPECT_FALSE(copy.getFile(kTokenPath("a\\first.txt"), out));
    // Writing the copy again must give the same bytes, so a load has to preserve the order of the
    // texts as well as that of the list.
    EXPECT_EQ(bytesOf(copy), bytes);

    copy.unload();
    EXPECT_FALSE(copy.isLoaded());
    EXPECT_FALSE(copy.getFile(kTokenPath("b\\second.sel"), out));
    EXPECT_EQ(copy.getFileList().getCount(), 0);
}

// The texts are archived as a map iterated newest first; read back, a key
// met again keeps its first text, and of two keys naming one path (they
// differ in case) the one the map gives first, the newer, keeps its text.
TEST_F(TextPakTest, TextsAreArchivedNewestFirstAndTheMapsOrderDecidesBetweenKeysOfOnePath)
{
    ASSERT_TRUE(pak.addFile(kTokenPath("b.sel"), text("two")));
    ASSERT_TRUE(pak.addFile(kTokenPath("a.sel"), text("one")));
    ASSERT_TRUE(pak.addFile(kTokenPath("c.sel"), text("three")));
    tBytes expected;
    word(expected, 0); // FileList
    word(expected, 0); // Count
    word(expected, 3);
    for (const char* name : {"B.SEL", "A.SEL", "C.SEL"})
        str(expected, name);
    word(expected, 0); // TextPakFiles
    word(expected, 0); // Count
    word(expected, 3);
    // The list above keeps the order of the addFile calls, B, A, C, while the texts come out in
    // reverse, C, A, B.
    for (const auto& [name, data] : {std::pair{"C.SEL", "three"}, {"A.SEL", "one"}, {"B.SEL", "two"}})
    {
        word(expected, 0); // Key
        str(expected, name);
        str(expected, data);
    }
    EXPECT_EQ(bytesOf(pak), expected);

    // The first row repeats one spelling, and the earlier text wins. In the other two the
    // spellings differ in case, and the later entry wins whether it is the upper-case or the
    // lower-case one, even with another file in between.
    const struct
    {
        std::vector<std::pair<const char*, const char*>> entries; // in the archive's order
        const char* path;
        const char* text;
    } rows[] = {
        {{{"X.SEL", "first"}, {"X.SEL", "second"}}, "x.sel", "first"},
        {{{"y.sel", "older"}, {"Y.SEL", "newer"}}, "Y.SEL", "newer"},
        {{{"Y.SEL", "older"}, {"z.sel", "other"}, {"y.sel", "newer"}}, "y.sel", "newer"},
    };
    for (const auto& row : rows)
    {
        tBytes bytes;
        word(bytes, 0); // FileList
        word(bytes, 0); // Count
        // The file list is left empty although texts follow, so getFile() has to find them by
        // their keys and not through the list.
        word(bytes, 0);
        word(bytes, 0); // TextPakFiles
        word(bytes, 0); // Count
        word(bytes, static_cast<std::uint32_t>(row.entries.size()));
        for (const auto& [name, data] : row.entries)
        {
            // The keys are written by hand because addFile() turns paths to upper case and refuses
            // repeats, so it could produce neither the lower-case keys nor the duplicates.
            word(bytes, 0); // Key
            str(bytes, name);
            str(bytes, data);
        }
        kTextPakConsole reader(kTokenPath("X"), kString(), kString());
        ASSERT_TRUE(reader.loadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
        kString out;
        ASSERT_TRUE(reader.getFile(kTokenPath(row.path), out)) << row.path;
        EXPECT_STREQ(out.c_str(), row.text) << row.path;
    }
}

// Reading a pak costs a few index probes a file, however many files it
// holds; every file is found, in any case.
TEST_F(TextPakTest, AManyFilePakIsReadWithAFewProbesAFile)
{
    // The number has to be large for the probe limit to tell anything: with 100 files, 31 chains
    // would cost about 2 probes a file and pass. With 5000 the limit is 80,000 probes, against
    // some 400,000 for such chains.
    constexpr int FILES = 5000;
    const auto name = [](int i) { return "dir\\file" + std::to_string(i) + ".sel"; };
    for (int i = 0; i < FILES; ++i)
        ASSERT_TRUE(pak.addFile(kTokenPath(name(i).c_str()), kString()));
    const tBytes bytes = bytesOf(pak);
    kTextPakConsole reader(kTokenPath("X"), kString(), kString());
    ASSERT_TRUE(reader.loadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    // A map of 31 chains would look at some FILES / 62 entries a file (80).
    EXPECT_LE(reader.getTableProbes(), 16u * FILES);
    ASSERT_EQ(reader.getFileList().getCount(), FILES);
    kString out;
    for (int i : {0, 1, FILES / 2, FILES - 1})
    {
        EXPECT_STREQ(reader.getFileList()[i].asString('\\').c_str(),
                     ("DIR\\FILE" + std::to_string(i) + ".SEL").c_str());
        EXPECT_TRUE(reader.getFile(kTokenPath(("Dir/File" + std::to_string(i) + ".Sel").c_str()), out)) << i;
    }
    // name(5000) is one past the last file added, file4999.
    EXPECT_FALSE(reader.getFile(kTokenPath(name(FILES).c_str()), out));
    EXPECT_EQ(bytesOf(reader), bytes);
}

TEST_F(TextPakTest, CorruptArchivesAreRefusedWithAMessage)
{
    ASSERT_TRUE(pak.addFile(kTokenPath("a.sel"), text("alpha")));
    ASSERT_TRUE(pak.addFile(kTokenPath("b.sel"), text("beta")));
    const tBytes bytes = bytesOf(pak);
    // One reader takes all the loads below, so each refusal must leave it empty and able to load
    // again. Its path is what the messages have to start with.
    kTextPakConsole reader(kTokenPath("DATA\\SEL_PAK.PAK"), kString(), kString());
    // Every truncation, and a count far beyond the bytes.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        EXPECT_FALSE(reader.loadBuffer(bytes.data(), static_cast<std::int32_t>(size))) << size;
        EXPECT_FALSE(reader.isLoaded());
        EXPECT_EQ(reader.getFileList().getCount(), 0);
        // find() returning 0 means that the message begins with the pak's path, not just that it
        // contains it.
        EXPECT_EQ(reader.getLoadMessage().find(0, "DATA\\SEL_PAK.PAK: "), 0) << reader.getLoadMessage().c_str();
    }
    tBytes huge = bytes;
    // Bytes 8 to 11 hold the number of listed files, high byte first, so this turns 2 into 127.
    // Each entry needs at least 8 bytes, 1016 in all, and the archive has 109.
    huge[11] = 0x7F;
    EXPECT_FALSE(reader.loadBuffer(huge.data(), static_cast<std::int32_t>(huge.size())));
    // The intact bytes load after all those failures, and the success clears the last failure's
    // message.
    EXPECT_TRUE(reader.loadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    EXPECT_TRUE(reader.getLoadMessage().isEmpty());
}

TEST_F(TextPakTest, SavePakFileWritesTheArchive)
{
    const kTestTempFolder folder("quorvel_textpak");
    ASSERT_TRUE(folder.made());
    ASSERT_TRUE(pak.addFile(kTokenPath("a.sel"), text("alpha")));
    const std::string target = folder / "SEL_PAK.PAK";
    EXPECT_TRUE(pak.savePakFile(kTokenPath(target.c_str()), false));
    ktArray<char> written;
    ASSERT_TRUE(kArchiveFile::readAll(kTokenPath(target.c_str()), written));
    EXPECT_EQ(tBytes(written.begin(), written.end()), bytesOf(pak));
    // The folder "missing" was not created, so the save has to report failure instead of making
    // it.
    EXPECT_FALSE(pak.savePakFile(kTokenPath((folder / "missing/X.PAK").c_str()), false));
}

TEST_F(TextPakTest, ConsolePakWithoutALoadIsNotLoaded)
{
    EXPECT_FALSE(pak.isLoaded());
    EXPECT_FALSE(pak.load(false)); // no asset system
    EXPECT_FALSE(pak.isLoaded());
}

TEST(TextPakSystem, CreatesNamedPaksAndReleasesThem)
{
    // The calls are static, so they can be made before the system exists; the answer is then null.
    EXPECT_EQ(kTextPakSystem::createTextPak("GAMEDATA", "x", "SEL"), nullptr); // no system yet
    ASSERT_TRUE(kTextPakSystem::create("kTextPakSystem", *kMemorySystem::get().getDefaultHeap()));
    kiTextPak* sel = kTextPakSystem::createTextPak("GAMEDATA", "states", "SEL");
    kiTextPak* adf = kTextPakSystem::createTextPak("GameData\\Attacks", "attacks", "ADF");
    ASSERT_NE(sel, nullptr);
    ASSERT_NE(adf, nullptr);
    auto* selPak = static_cast<kTextPak*>(sel);
    // The file name comes from the directory and the extension, "GAMEDATA" and "SEL" giving
    // GAMEDATA\SEL_PAK.PAK; the second argument, "states", is just the pak's name and has no part
    // in the path.
    EXPECT_STREQ(selPak->getPath().asString('\\').c_str(), "GAMEDATA\\SEL_PAK.PAK");
    EXPECT_STREQ(selPak->getName().c_str(), "states");
    EXPECT_STREQ(selPak->getExtension().c_str(), "SEL");
    EXPECT_STREQ(static_cast<kTextPak*>(adf)->getPath().asString('\\').c_str(), "GAMEDATA\\ATTACKS\\ADF_PAK.PAK");
    EXPECT_FALSE(sel->isLoaded());
    EXPECT_EQ(kTextPakSystem::get()->getTextPaks().getCount(), 2);
    kTextPakSystem::releaseTextPak(*sel);
    EXPECT_EQ(kTextPakSystem::get()->getTextPaks().getCount(), 1);
    kTextPakSystem::destroy(); // deletes the ADF pak
}
} // namespace
