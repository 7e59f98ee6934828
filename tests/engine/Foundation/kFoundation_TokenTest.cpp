/*
 * Checks interned names: equal texts share one counted record, and the last token to let go of a
 * record removes it from the manager. The tests cover how a record is found, counted, stored and
 * released, and how tokens compare with texts, strings and each other. Short texts, long texts and
 * static texts are stored differently, but all have to behave alike as names. The manager is
 * shared by the whole program, so its counts are compared with a value read at the start of the
 * test and not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Foundation/kFoundation_TokenManager.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

namespace
{

TEST(kToken, EmptyAndNullTextsGiveTheEmptyToken)
{
    // Each way of making a token from nothing has to end in the same empty token, null pointers
    // included.
    for (const kToken& t : {kToken(), kToken(static_cast<const char*>(nullptr)), kToken(""), kToken(kString()),
                            kToken(kString(""))})
    {
        EXPECT_TRUE(t.isEmpty());
        EXPECT_STREQ(t.str(), "");
        EXPECT_EQ(t.length(), 0);
        EXPECT_EQ(t.getHash(), 0u);
        EXPECT_EQ(t, kToken::EMPTY);
        // Index 0 of the empty token reads as the terminator.
        EXPECT_EQ(t[0], 0);
    }
}

TEST(kToken, EqualTextsShareOneRecordAndCaseMatters)
{
    std::string built = "Wa";
    built += "ll";
    kToken a("Wall");
    kToken b(built.c_str());
    kToken c(kString("Wall"));
    kToken lower("wall");
    // Comparing the data pointers proves that the record is shared, which equal texts alone would
    // not.
    EXPECT_EQ(a.getData(), b.getData());
    EXPECT_EQ(a, c);
    EXPECT_NE(a, lower);
    EXPECT_NE(a.str(), built.c_str()) << "the text is copied";
    EXPECT_EQ(a.length(), 4);
    // Masking with 0xFFFF changes nothing, so the hash fits in 16 bits.
    EXPECT_EQ(a.getHash(), a.getHash() & 0xFFFFu);
    EXPECT_EQ(a[1], 'a');
}

// The orderings compare texts, the empty token reading as "": a strict weak
// order, so that a sorted map keeps an empty key apart from the others.
TEST(kToken, OrderingsAreAStrictWeakOrderWithTheEmptyTokenFirst)
{
    // The cases below hold references to these three tokens, so they must live as long as the
    // table.
    const kToken empty, a("A"), b("B");
    struct tCase
    {
        const kToken& left;
        const kToken& right;
        bool less, lessOrEqual, greater, greaterOrEqual;
    };
    const tCase cases[] = {
        {empty, a, true, true, false, false},     {a, empty, false, false, true, true},
        {empty, empty, false, true, false, true}, {a, b, true, true, false, false},
        {b, a, false, false, true, true},         {a, a, false, true, false, true},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.left.str() + "' against '" + c.right.str() + "'");
        EXPECT_EQ(c.left < c.right, c.less);
        EXPECT_EQ(c.left <= c.right, c.lessOrEqual);
        EXPECT_EQ(c.left > c.right, c.greater);
        EXPECT_EQ(c.left >= c.right, c.greaterOrEqual);
    }
    // A null text is ordered like the empty text: A comes after it, and the empty token is not
    // less than it.
    EXPECT_TRUE(a > static_cast<const char*>(nullptr));
    EXPECT_FALSE(empty < static_cast<const char*>(nullptr));

    ktArrayMap<kToken, int> map;
    map.replace(kToken("Blunt"), 1);
    // The empty key is added after Blunt but sorts before it. A count of 3 shows that it was not
    // taken for a key already there.
    map.replace(kToken(), 2);
    map.replace(kToken("Slash"), 3);
    ASSERT_EQ(map.getCount(), 3);
    EXPECT_EQ(map.find(kToken("Blunt"))->data(), 1);
    EXPECT_EQ(map.find(kToken())->data(), 2);
    EXPECT_EQ(map.find(kToken("Slash"))->data(), 3);
}

// The intern table's key test reads names a word at a time, the last words
// overlapping those before them: at every length up to 40, a difference in
// any one byte must tell two records apart, while an equal copy elsewhere in
// memory matches. Hash and length take part, the static flag and the count
// do not.
TEST(kTokenData, RecordsAreTheSameKeyExactlyWhenHashLengthAndBytesAgree)
{
    // 40 characters and the terminator.
    char a[41], b[41];
    for (std::uint32_t n = 1; n <= 40; ++n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            a[i] = b[i] = static_cast<char>('A' + (i * 7 + n) % 26);
        a[n] = b[n] = '\0';
        kTokenData x, y;
        x.text = a;
        y.text = b;
        x.hash = y.hash = 0x1234;
        x.packed = n << kTokenData::LENGTH_SHIFT;
        // The records differ in the static flag here and in the count below, and must still be the
        // same key.
        y.packed = (n << kTokenData::LENGTH_SHIFT) | kTokenData::STATIC_BIT;
        y.count = 7;
        EXPECT_TRUE(kTokenData::same(x, y)) << "length " << n;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // Flipping bit 0x20 changes one capital letter to lower case; flipping it again
            // restores the byte for the next round.
            b[i] ^= 0x20;
            EXPECT_FALSE(kTokenData::same(x, y)) << "length " << n << " byte " << i;
            b[i] ^= 0x20;
        }
        y.hash = 0x1235;
        EXPECT_FALSE(kTokenData::same(x, y)) << "length " << n;
        y.hash = x.hash;
        // Text and hash agree again here, so only the shorter length can tell the records apart.
        y.packed = (n - 1) << kTokenData::LENGTH_SHIFT;
        EXPECT_FALSE(kTokenData::same(x, y)) << "length " << n;
    }
}

TEST(kToken, CountFollowsLiveReferencesAndTheLastOneRemovesTheRecord)
{
    kTokenManager& m = kToken::manager();
    const std::uint32_t before = m.getTokenCount();
    {
        kToken a("CountFollowsLiveReferences");
        EXPECT_EQ(a.getRefCount(), 1u);
        EXPECT_EQ(m.getTokenCount(), before + 1);
        {
            kToken b(a);
            kToken c("CountFollowsLiveReferences");
            kToken d;
            d = c;
            // The four references are a, b, c and d. Assigning c to d adds one, since d held the
            // empty token before.
            EXPECT_EQ(a.getRefCount(), 4u);
            // A move hands over the reference of d, so the count stays at 4 and d is left empty.
            kToken moved(std::move(d));
            EXPECT_EQ(a.getRefCount(), 4u);
            EXPECT_TRUE(d.isEmpty());
        }
        EXPECT_EQ(a.getRefCount(), 1u);
        a = a; // self-assignment keeps the record
        EXPECT_EQ(a.getRefCount(), 1u);
    }
    EXPECT_EQ(m.getTokenCount(), before);
    // The record was removed with its last reference, so this makes a new one whose count starts
    // at 1.
    kToken again("CountFollowsLiveReferences");
    EXPECT_EQ(again.getRefCount(), 1u);
    EXPECT_EQ(m.getTokenCount(), before + 1);
}

TEST(kToken, CountsDoNotWrapAt65535)
{
    // The temporary token that fills the vector is gone by the next statement, so the count is
    // 70,000 and not 70,001.
    std::vector<kToken> many(70000, kToken("ManyReferences"));
    EXPECT_EQ(many[0].getRefCount(), 70000u);
    // Dropping 69,999 references must leave the one remaining token with its text intact.
    many.resize(1);
    EXPECT_EQ(many[0].getRefCount(), 1u);
    EXPECT_STREQ(many[0].str(), "ManyReferences");
}

TEST(kToken, ShortTextsUseSizeClassesLongerOnesAHeapBlock)
{
    kTokenManager& m = kToken::manager();
    kABCHeap* heap = m.getTokenHeap();
    // With the terminator these take 24 and 25 bytes, one on each side of the largest size class.
    const std::string t23(23, 'q');
    const std::string t24(24, 'q');
    const std::int32_t before = heap->getAllocationBytes();
    {
        kToken small(t23.c_str());
        // A 24-byte class slot: no block of its own (a pool page may appear,
        // but never a 25-byte block).
        const std::int32_t afterSmall = heap->getAllocationBytes();
        kToken large(t24.c_str());
        // Measuring from after the small token keeps any pool page it needed out of this
        // difference.
        const std::int32_t delta = heap->getAllocationBytes() - afterSmall;
        EXPECT_GE(static_cast<std::size_t>(delta), 25u);
        EXPECT_STREQ(large.str(), t24.c_str());
        EXPECT_STREQ(small.str(), t23.c_str());
    }
    EXPECT_LE(heap->getAllocationBytes() - before, 0) << "texts released with their records";
}

// The length field has 15 bits: a longer text keeps its first 32,767 bytes
// and is the same token as that prefix, a new name or a known one.
TEST(kToken, TextsBeyondTheLengthFieldKeepTheirFirst32767Bytes)
{
    std::string longText(40000, 'x');
    for (std::size_t i = 0; i < longText.size(); i += 7)
        longText[i] = static_cast<char>('a' + i % 26);
    // MAX_LENGTH is 32,767, the largest value that 15 bits can hold.
    const std::string prefix = longText.substr(0, kTokenData::MAX_LENGTH);
    kToken cut(longText.c_str());
    EXPECT_EQ(cut.length(), 32767);
    EXPECT_EQ(std::string(cut.str()), prefix);
    kToken same(prefix.c_str());
    EXPECT_EQ(same, cut);
    kToken again(longText.c_str());
    EXPECT_EQ(again, cut);
    // The three references are cut, same and again, so both the long text and its prefix led to
    // one record.
    EXPECT_EQ(cut.getRefCount(), 3u);
}

TEST(kToken, StaticTextsAreNotCopiedAndKeepTheirFlag)
{
    // The token points straight at this array, so it needs static storage to outlive every token
    // that uses it.
    static const char literal[] = "StaticTokenLiteral";
    kToken s(kStaticString{literal});
    // On char pointers EXPECT_EQ compares addresses, which is the point here: the same text at
    // another address would fail.
    EXPECT_EQ(s.str(), literal);
    kToken fromBuffer(std::string("StaticTokenLiteral").c_str());
    EXPECT_EQ(fromBuffer.str(), literal) << "a text interned as static is shared";

    // The first token to intern a text decides how it is stored, so the copied one has to be made
    // first and stay alive.
    kToken copied(std::string("CopiedFirst").c_str());
    static const char literal2[] = "CopiedFirst";
    kToken staticLater(kStaticString{literal2});
    EXPECT_NE(staticLater.str(), literal2) << "an existing copied entry keeps its copy";
    EXPECT_EQ(staticLater, copied);
}

TEST(kToken, AssignmentFromItsOwnTextIsSafe)
{
    kToken t(std::string("OwnTextAssignment").c_str());
    t = t.str(); // the last reference: interned before it is released
    EXPECT_STREQ(t.str(), "OwnTextAssignment");
    // The new text starts inside the text being replaced: skipping the 3 letters of Own leaves
    // TextAssignment. It has to be read before the old record is let go.
    t.set(t.str() + 3, false);
    EXPECT_STREQ(t.str(), "TextAssignment");
}

TEST(kToken, ComparisonTable)
{
    // Equality with a text is false for the empty token, even against an empty or null text, while
    // the orderings read it as an empty text. That is why == is false but <= is true for the same
    // pair.
    const kToken empty;
    const kToken b("b");
    struct Case
    {
        const char* what;
        bool got, expected;
    };
    const Case cases[] = {
        {"empty == \"\"", empty == "", false},
        {"empty == null", empty == static_cast<const char*>(nullptr), false},
        {"empty != \"\"", empty != "", true},
        {"empty < \"a\"", empty < "a", true},
        {"empty <= \"\"", empty <= "", true},
        {"empty > \"\"", empty > "", false},
        {"empty >= \"a\"", empty >= "a", false},
        {"b == \"b\"", b == "b", true},
        {"b != null", b != static_cast<const char*>(nullptr), true},
        {"b < null", b < static_cast<const char*>(nullptr), false},
        {"b > empty", b > empty, true},
        {"b >= empty", b >= empty, true},
        {"b < empty", b < empty, false},
        {"b <= empty", b <= empty, false},
        {"empty < b", empty < b, true},
        {"empty <= b", empty <= b, true},
        {"empty > b", empty > b, false},
        {"empty >= b", empty >= b, false},
        {"b < c", b < kToken("c"), true},
        {"b == kString b", b == kString("b"), true},
        {"empty == kString", empty == kString(), false},
    };
    // The comparisons ran while the table was built; this loop only reports them, with the
    // expression as the message.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(kToken, StringsAreMadeFromTokensAndCompareWithThem)
{
    const kToken wall("Wall");
    const std::uint32_t references = wall.getRefCount();
    {
        const kString made(wall);
        EXPECT_STREQ(made.c_str(), "Wall");
        EXPECT_EQ(made.length(), 4);
        EXPECT_EQ(wall.getRefCount(), references) << "the string copies the text, it holds no reference";
    }
    // The braces matter: with round brackets this line would declare a function.
    const kString fromEmpty{kToken()};
    EXPECT_TRUE(fromEmpty.isEmpty());

    kString s("old text");
    // The new text is shorter than the old one, so the length has to shrink from 8 to 4.
    s = wall;
    EXPECT_STREQ(s.c_str(), "Wall");
    EXPECT_EQ(s.length(), 4);
    s = kToken();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.length(), 0);
    {
        kToken shortLived("Door");
        s = shortLived;
    }
    EXPECT_STREQ(s.c_str(), "Door") << "the text outlives the token";

    // Called as members so that the string's own operator is the one tested.
    struct Case
    {
        const char* string;
        const char* token;
        bool equal;
    };
    // Wal and Walls catch a comparison that stops at the end of the shorter text. The empty rows
    // follow the token's own rule: an empty token equals no string, not even an empty one.
    const Case cases[] = {
        {"Wall", "Wall", true}, {"wall", "Wall", false}, {"Wal", "Wall", false}, {"Walls", "Wall", false},
        {"", "", false},        {nullptr, "", false},    {"", "Wall", false},    {"Wall", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kString(c.string).operator==(kToken(c.token)), c.equal)
            << '"' << (c.string ? c.string : "(null)") << "\" == token \"" << c.token << '"';
}

TEST(kToken, ConcatenationAndAppending)
{
    kToken t("Abc");
    // Kept for comparison: appending null must leave t the same token.
    const kToken before = t;
    t += static_cast<const char*>(nullptr);
    EXPECT_EQ(t, before);
    t += "Def";
    EXPECT_EQ(t, kToken("AbcDef"));
    kToken e;
    e += "Xyz";
    EXPECT_EQ(e, kToken("Xyz"));
    EXPECT_EQ(kToken("a") + kToken("b"), kToken("ab"));
    EXPECT_EQ(kToken("a") + kToken(), kToken("a"));
    EXPECT_EQ(kToken() + "q", kToken("q"));
}

TEST(kToken, CompactMemoryKeepsIdentityAndText)
{
    kTokenManager& m = kToken::manager();
    std::vector<kToken> tokens;
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
    {
        // The texts run from 8 to 49 characters, so some fit the size classes and others need a
        // heap block. The number at the end keeps them distinct.
        texts.push_back("Compact" + std::string(static_cast<std::size_t>(i % 40), 'x') + std::to_string(i));
        tokens.emplace_back(texts.back().c_str());
    }
    static const char literal[] = "CompactStaticLiteral";
    kToken st(kStaticString{literal});
    kTokenPath path("C:\\Compact\\Folder\\File.ext");
    // Tokens refer to their records by address, so compacting must leave every record where it is;
    // the addresses are noted here to check that afterwards.
    std::vector<const kTokenData*> identities;
    for (const kToken& t : tokens)
        identities.push_back(t.getData());
    const kTokenPathData* pathIdentity = path.getData();

    m.compactMemory();

    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        EXPECT_EQ(tokens[i].getData(), identities[i]);
        EXPECT_STREQ(tokens[i].str(), texts[i].c_str());
        // Looking the name up again shows that the table still finds the old record and does not
        // make a second one.
        EXPECT_EQ(kToken(texts[i].c_str()), tokens[i]);
    }
    // A static text belongs to the program, so its address must stay the same as well.
    EXPECT_EQ(st.str(), literal);
    EXPECT_EQ(path.getData(), pathIdentity);
    EXPECT_EQ(path.asString('\\'), kString("c:\\COMPACT\\FOLDER\\FILE.EXT"));
    EXPECT_EQ(kTokenPath("c:/compact/folder/file.EXT"), path);
}

} // namespace
