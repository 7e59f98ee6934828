/*
 * Checks how a path text becomes a shared record of tokens plus flags, and how that record is
 * printed, joined, edited, ordered, hashed and counted. Parsing upper-cases the components, except
 * for the drive letter, and accepts either slash, so different spellings of one path meet in the
 * same record. The flags say which roles the tokens play, and the index methods and the text form
 * follow from them. The last test fills the tables of the token manager that tokens and paths
 * share, and checks that lookups still find the right records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Foundation/kFoundation_TokenManager.h"

namespace
{

// Copies the token texts out, so that a whole path can be compared with a list in one step. With a
// count of 0 the loop never touches getPath(), which is null for such a path.
std::vector<std::string> tokensOf(const kTokenPath& p)
{
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < p.getCount(); ++i)
        out.emplace_back(p.getPath()[i].str());
    return out;
}

// One row of the parse table. The flag bits are 0x01 for a drive letter, 0x02 for a file name,
// 0x04 for an extension, 0x08 for an ISO session and 0x10 for an absolute path.
struct ParseCase
{
    const char* input;
    std::vector<std::string> tokens;
    std::uint32_t flags;
    const char* text;
};

class TokenPathParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(TokenPathParse, TokensFlagsAndTextForm)
{
    const ParseCase& c = GetParam();
    kTokenPath p;
    kString error;
    ASSERT_TRUE(p.set(c.input, &error)) << error.c_str();
    EXPECT_EQ(tokensOf(p), c.tokens);
    EXPECT_EQ(p.getFlags(), c.flags);
    EXPECT_STREQ(p.asString('\\').c_str(), c.text);
    // The text form parses back to the same record.
    EXPECT_EQ(kTokenPath(p.asString('\\')), p);
    EXPECT_FALSE(p.isEmpty());
}

// Only the last dot of a name splits off an extension: file.tar.gz gives the folder FILE, the name
// TAR and the extension GZ, and so prints as FILE\TAR.GZ. A trailing slash leaves the file name
// flag clear, which makes the last token a folder.
INSTANTIATE_TEST_SUITE_P(
    Table, TokenPathParse,
    ::testing::Values(
        ParseCase{"C:\\GameData\\Boot\\Boot.xml", {"c", "GAMEDATA", "BOOT", "BOOT", "XML"}, 0x01 | 0x02 | 0x04 | 0x10,
                  "c:\\GAMEDATA\\BOOT\\BOOT.XML"},
        ParseCase{"sound/banks/", {"SOUND", "BANKS"}, 0, "SOUND\\BANKS\\"},
        ParseCase{"/a//b", {"A", "B"}, 0x02 | 0x10, "\\A\\B"},
        ParseCase{"file.tar.gz", {"FILE", "TAR", "GZ"}, 0x02 | 0x04, "FILE\\TAR.GZ"},
        ParseCase{"name.ext;1", {"NAME", "EXT", "1"}, 0x02 | 0x04 | 0x08, "NAME.EXT;1"},
        ParseCase{"./x", {"X"}, 0x02 | 0x10, "\\X"}, ParseCase{"../x", {"X"}, 0x02 | 0x10, "\\X"},
        ParseCase{"/", {}, 0x10, "\\"},
        // A dangling '.', ';' or ':' sets no flag.
        ParseCase{"a.", {"A"}, 0x02, "A"}, ParseCase{"a.b;", {"A", "B"}, 0x02 | 0x04, "A.B"},
        ParseCase{":abc", {"ABC"}, 0x02, "ABC"}, ParseCase{"dir/.", {"DIR"}, 0, "DIR\\"}));

TEST(kTokenPath, CaseIsIgnoredAndTheDriveStaysLowerCase)
{
    kTokenPath a("a/B.c");
    kTokenPath b("A/b.C");
    EXPECT_EQ(a, b);
    // Equal paths are one record, so even the data pointers agree.
    EXPECT_EQ(a.getData(), b.getData());
    EXPECT_STREQ(kTokenPath("D:x").getPath()[0].str(), "d");
    EXPECT_EQ(kTokenPath("a/b").asString('/'), kString("A/B"));
}

TEST(kTokenPath, EmptyAndSeparatorOnlyTexts)
{
    EXPECT_TRUE(kTokenPath("").isEmpty());
    EXPECT_TRUE(kTokenPath(static_cast<const char*>(nullptr)).isEmpty());
    kTokenPath seps("\\\\//");
    // The absolute flag alone is enough to make a path non-empty, although it has no tokens.
    EXPECT_FALSE(seps.isEmpty());
    EXPECT_EQ(seps.getCount(), 0);
    EXPECT_EQ(seps.getPath(), nullptr);
    EXPECT_EQ(kTokenPath().getFlags(), 0u);
}

TEST(kTokenPath, HostileTextsAreRefusedWithAMessage)
{
    // Each text breaks a different limit: one component of 300 characters, 25 components, and a
    // text of 259 characters in just two components.
    std::string longComponent(300, 'a');
    std::string many;
    for (int i = 0; i < 25; ++i)
        many += "d/";
    std::string longText(250, 'x');
    longText += "/abcdefgh";
    for (const std::string& text : {longComponent, many, longText})
    {
        // Starting from a filled path shows that a refused set() leaves the path empty and does
        // not keep the old value.
        kTokenPath p("Previous\\Value");
        kString error;
        EXPECT_FALSE(p.set(text.c_str(), &error));
        EXPECT_TRUE(p.isEmpty());
        EXPECT_NE(error.find(0, "Invalid path"), -1) << error.c_str();
    }
    // 24 components are fine.
    std::string twentyFour;
    // 23 folders and one file name make exactly 24 tokens, the most a path can hold.
    for (int i = 0; i < 23; ++i)
        twentyFour += "d/";
    twentyFour += "f";
    kTokenPath ok;
    EXPECT_TRUE(ok.set(twentyFour.c_str()));
    EXPECT_EQ(ok.getCount(), 24);
}

TEST(kTokenPath, IndexesFollowTheFlags)
{
    // The tokens are c, A, B, FILE, EXT and 2, at indexes 0 to 5. The folders start after the
    // drive, and the count of 2 leaves out the drive and the file parts.
    kTokenPath p("c:\\a\\b\\file.ext;2");
    EXPECT_EQ(p.driveLetterIndex(), 0);
    EXPECT_EQ(p.folderStartIndex(), 1);
    EXPECT_EQ(p.getFolderCount(), 2);
    EXPECT_EQ(p.filenameIndex(), 3);
    EXPECT_EQ(p.extensionIndex(), 4);
    EXPECT_EQ(p.isoSessionIndex(), 5);
    EXPECT_STREQ(p.getFilename().str(), "FILE");
    EXPECT_STREQ(p.getExtension().str(), "EXT");
    EXPECT_TRUE(p.hasIsoSession() && p.hasDriveLetter() && p.isAbsolute());
}

TEST(kTokenPath, AppendingRules)
{
    struct Case
    {
        const char *a, *b, *result;
    };
    // When b brings a file name, the name and extension of a turn into folders: A.B + C gives
    // A\B\C. When b is only a session, as in ;1, it is attached to the file a already has.
    const Case cases[] = {
        {"SOUND\\", "BANK.BIN", "SOUND\\BANK.BIN"},
        {"A.B", "C", "A\\B\\C"},
        {"A.B", ";1", "A.B;1"},
        {"X", "\\Y", "\\X\\Y"},     // no folders, not absolute: takes b's absolute flag
        {"\\X\\", "Y", "\\X\\Y"},
        {"c:", "\\Data\\f.x", "c:\\DATA\\F.X"},
    };
    for (const Case& c : cases)
    {
        kTokenPath a(c.a);
        // The sum is taken before a changes, so that += can be checked against it.
        const kTokenPath sum = a + kTokenPath(c.b);
        EXPECT_STREQ(sum.asString('\\').c_str(), c.result) << c.a << " + " << c.b;
        a += kTokenPath(c.b);
        EXPECT_EQ(a, sum);
    }
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "d/";
    kTokenPath big(twenty.c_str());
    const kTokenPath before = big;
    // 20 folders and 5 more tokens would make 25, one above the limit.
    EXPECT_FALSE(big.append(kTokenPath("a/b/c/d/e")));
    EXPECT_EQ(big, before) << "an append past 24 tokens changes nothing";
}

TEST(kTokenPath, EditsOfFileNameAndExtension)
{
    kTokenPath p("dir\\name.ext;1");
    EXPECT_TRUE(p.setExtension("txt"));
    EXPECT_STREQ(p.asString('\\').c_str(), "DIR\\NAME.TXT;1");
    EXPECT_TRUE(p.setFilename("other.part"));
    EXPECT_STREQ(p.getFilename().str(), "OTHER.PART") << "a name with a dot stays one token";
    EXPECT_TRUE(p.clearExtension());
    // Removing the extension leaves the session in place; the session has a flag and a token of
    // its own.
    EXPECT_STREQ(p.asString('\\').c_str(), "DIR\\OTHER.PART;1");
    EXPECT_TRUE(p.clearFilename());
    EXPECT_STREQ(p.asString('\\').c_str(), "DIR\\;1");

    kTokenPath folder("dir\\");
    // An extension needs a file name to belong to, so a bare folder refuses it and stays as it
    // was.
    EXPECT_FALSE(folder.setExtension("x"));
    EXPECT_STREQ(folder.asString('\\').c_str(), "DIR\\");
    EXPECT_TRUE(folder.setFilename("f"));
    EXPECT_TRUE(folder.setExtension("x"));
    EXPECT_STREQ(folder.asString('\\').c_str(), "DIR\\F.X");
    // An empty name removes the file name, and here the extension goes with it.
    EXPECT_TRUE(folder.setFilename(""));
    EXPECT_STREQ(folder.asString('\\').c_str(), "DIR\\");

    EXPECT_EQ(kTokenPath::toToken("aBc", true), kToken("ABC"));
    EXPECT_EQ(kTokenPath::toToken("aBc", false), kToken("abc"));
}

TEST(kTokenPath, OrderIsByTokenTextAndPrefixesAreUnordered)
{
    // Tokens are compared pair by pair. A\B and A\C differ at the second token, but A\B and A\B\C
    // agree as far as the shorter one goes, so neither is less although the paths are not equal.
    kTokenPath ab("A\\B");
    kTokenPath abc("A\\B\\C");
    kTokenPath ac("A\\C");
    EXPECT_FALSE(ab < abc);
    EXPECT_FALSE(abc < ab);
    EXPECT_TRUE(ab < ac);
    EXPECT_FALSE(ac < ab);
}

TEST(kTokenPath, ReferenceCountsAndRecordLifetime)
{
    kTokenManager& m = kToken::manager();
    const std::uint32_t before = m.getPathCount();
    {
        kTokenPath a("Lifetime\\Of\\Record.x");
        kTokenPath b(a);
        kTokenPath c("lifetime/of/record.X");
        // Three handles, made from a text, by copying and from another spelling, share one record,
        // so the manager's path count rises by 1.
        EXPECT_EQ(a.getRefCount(), 3u);
        EXPECT_EQ(m.getPathCount(), before + 1);
        std::vector<kTokenPath> many(2000, a);
        EXPECT_EQ(a.getRefCount(), 2003u) << "no wrap at 1,023";
    }
    EXPECT_EQ(m.getPathCount(), before);
}

TEST(kTokenPath, HashCombinesTheTokenHashes)
{
    kTokenPath p("One\\Two");
    std::uint32_t h = 0;
    // The texts are upper case because those are the tokens the path holds. Each step mixes in one
    // token hash and multiplies by 3, so the order of the components matters; the result is cut to
    // 12 bits.
    for (const char* t : {"ONE", "TWO"})
        h = (h ^ kToken(t).getHash()) * 3u;
    EXPECT_EQ(p.getHash(), h & 0xFFFu);
    std::uint32_t viaGen = 0;
    ktGenHash<kTokenPath>::hash(p, viaGen);
    EXPECT_EQ(viaGen, p.getHash());
}

} // namespace

// The intern tables grow with the names they hold: tens of thousands of
// distinct names and paths leave at most two records a chain (a lookup walks
// a few records), and every name still finds its one record.
TEST(kTokenManager, InternTablesKeepTheirChainsShortAsTheyFill)
{
    kTokenManager& m = kToken::manager();
    for (const int count : {5000, 50000})
    {
        SCOPED_TRACE(count);
        // The vectors hold references, which keeps the records alive while the tables are
        // measured.
        std::vector<kTokenPath> paths;
        std::vector<kToken> names;
        paths.reserve(count);
        names.reserve(count);
        for (int i = 0; i < count; ++i)
        {
            // The count is part of the name, so the two rounds use different names.
            const std::string name = "grow" + std::to_string(count) + "_" + std::to_string(i);
            names.emplace_back(name.c_str());
            paths.emplace_back(("dir\\" + name + ".sel").c_str());
        }
        // This bounds the average load: records may number at most twice the chains, so the tables
        // have to add chains as they fill.
        EXPECT_LE(m.getTokenCount(), 2 * m.getTokenChainCount());
        EXPECT_LE(m.getPathCount(), 2 * m.getPathChainCount());
        for (int i : {0, count / 2, count - 1})
        {
            const std::string name = "grow" + std::to_string(count) + "_" + std::to_string(i);
            EXPECT_EQ(kToken(name.c_str()), names[i]);
            EXPECT_EQ(kTokenPath(("DIR/" + name + ".SEL").c_str()), paths[i]);
            EXPECT_STREQ(
                paths[i].asString('\\').c_str(),
                (std::string("DIR\\") + kTokenPath::toToken(name.c_str(), true).str() + ".SEL").c_str());
        }
    }
}
