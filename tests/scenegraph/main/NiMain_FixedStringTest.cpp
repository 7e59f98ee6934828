/*
 * Checks the interned strings: NiFixedString handles that point at counted blocks kept in one
 * global table. Handles for equal texts share a block, copying a handle raises its count, and
 * dropping the last one takes the string out of the table. Most cases note the number of strings
 * first and compare against it, since the table need not be empty at the start. The fixture
 * supplies the table and an allocator that records its requests. The two cases written with plain
 * TEST do without it: one calls the hash function alone, the other needs the table to be absent.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_FixedString.h"

namespace
{

using NiFixedStrings = NiStartup;

TEST_F(NiFixedStrings, EqualTextsShareOneCountedBlock)
{
    const std::size_t before = NiGlobalStringTable::GetNumStrings();
    {
        NiFixedString a("NiNode");
        NiFixedString b("NiNode");
        EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(b));
        EXPECT_TRUE(a == b);
        EXPECT_EQ(a.GetRefCount(), 2u);
        EXPECT_EQ(a.GetLength(), 6u);
        EXPECT_EQ(NiGlobalStringTable::GetNumStrings(), before + 1);
        // The block: count and length in front of the characters.
        const char* h = a;
        std::uint32_t header[2];
        // The handle points at the characters, so the header is found by stepping back from it.
        // memcpy reads the two words without treating characters as integers in place.
        std::memcpy(header, h - NiGlobalStringTable::HEADER_SIZE, sizeof(header));
        EXPECT_EQ(header[0], 2u);
        EXPECT_EQ(header[1], 6u);
        EXPECT_STREQ(h, "NiNode");
        {
            // One copy by construction and one by assignment, so the count goes from 2 to 4 and
            // falls back to 2 when the scope ends.
            NiFixedString c = a;
            NiFixedString d;
            d = c;
            EXPECT_EQ(a.GetRefCount(), 4u);
        }
        EXPECT_EQ(a.GetRefCount(), 2u);
    }
    EXPECT_EQ(NiGlobalStringTable::GetNumStrings(), before) << "dropping both handles removes the string";
}

TEST_F(NiFixedStrings, NullIsNotEmpty)
{
    NiFixedString none;
    NiFixedString fromNull(static_cast<const char*>(nullptr));
    NiFixedString empty("");
    EXPECT_FALSE(none.Exists());
    EXPECT_FALSE(fromNull.Exists());
    EXPECT_TRUE(empty.Exists());
    EXPECT_EQ(empty.GetLength(), 0u);
    // Both kinds report length 0, so code that must tell a null handle from an empty text has to
    // ask Exists.
    EXPECT_EQ(none.GetLength(), 0u);
    EXPECT_TRUE(none == fromNull);
    EXPECT_FALSE(none == empty);
    // The table itself turns null into its null handle and stores no block for it.
    EXPECT_EQ(NiGlobalStringTable::AddString(nullptr), NiGlobalStringTable::NULL_STRING);
}

TEST_F(NiFixedStrings, CaseMatters)
{
    NiFixedString a("Texture");
    NiFixedString b("texture");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
}

TEST_F(NiFixedStrings, AssigningTextReplacesTheHandle)
{
    const std::size_t before = NiGlobalStringTable::GetNumStrings();
    NiFixedString s("first");
    s = "second";
    EXPECT_STREQ(s, "second");
    EXPECT_EQ(NiGlobalStringTable::GetNumStrings(), before + 1) << "the first string went with its last handle";
    // Assigns the text that s already holds. The count must end at 1: neither a reference left
    // over nor the shared block freed on the way.
    s = "second";
    EXPECT_EQ(s.GetRefCount(), 1u);
    // A move hands over the reference without raising the count and leaves the source null, which
    // is why s is read again on purpose.
    NiFixedString moved(std::move(s));
    EXPECT_FALSE(s.Exists());
    EXPECT_EQ(moved.GetRefCount(), 1u);
    moved = nullptr;
    EXPECT_EQ(NiGlobalStringTable::GetNumStrings(), before);
}

TEST_F(NiFixedStrings, BlocksArePaddedToWholeWords)
{
    struct Case
    {
        const char* text;
        std::size_t size;
    };
    // Eight bytes of count and length, the text and its terminator, rounded up to four: "abc"
    // needs 8 + 3 + 1 = 12 exactly, while "abcd" needs 13 and gets 16.
    const Case cases[] = {{"", 12}, {"abc", 12}, {"abcd", 16}, {"abcdefg", 16}, {"abcdefgh", 20}};
    for (const Case& c : cases)
    {
        NiFixedString s(c.text);
        // An earlier case's block may have been freed and its address handed
        // out again, so only the latest request at this address is the live one.
        bool found = false;
        for (auto r = allocator.requests.rbegin(); r != allocator.requests.rend(); ++r)
            if (static_cast<const char*>(r->block) + NiGlobalStringTable::HEADER_SIZE == static_cast<const char*>(s))
            {
                EXPECT_EQ(r->size, c.size) << c.text;
                found = true;
                break;
            }
        // Without this check a block that was not in the request log would skip the size
        // comparison and pass unnoticed.
        EXPECT_TRUE(found) << c.text;
    }
}

TEST(NiGlobalStringTable, HashesInto513Buckets)
{
    // 'a' is 97 and 'b' is 98, so 97 * 33 + 98 = 3299, which lands in bucket 221.
    EXPECT_EQ(NiGlobalStringTable::HashFunction("ab", 2), 3299u % 513u);
    EXPECT_EQ(NiGlobalStringTable::HashFunction("", 0), 0u);
    // Characters count as signed: byte E9 is -23, which wraps to 4294967273 and gives bucket 458.
    // Read as unsigned it would be 233.
    EXPECT_EQ(NiGlobalStringTable::HashFunction("\xE9", 1), static_cast<std::uint32_t>(-23) % 513u);
    // h for "abcde" = ((((97)*33+98)*33+99)*33+100)*33+101.
    const std::uint32_t h = (((97u * 33 + 98) * 33 + 99) * 33 + 100) * 33 + 101;
    EXPECT_EQ(NiGlobalStringTable::HashFunction("abcde", 5), h % 513u);
}

TEST(NiGlobalStringTable, NoTableNoStrings)
{
    // States the precondition. With no table, making a handle from text must give a null handle.
    EXPECT_FALSE(NiGlobalStringTable::Exists());
    NiFixedString s("anything");
    EXPECT_FALSE(s.Exists());
}

TEST_F(NiFixedStrings, ThreadsInterningTheSameNamesAgree)
{
    const std::size_t before = NiGlobalStringTable::GetNumStrings();
    // Keeps name7 in the table for the whole run, whereas the other fifteen names come and go as
    // the threads drop them.
    NiFixedString anchor("name7");
    auto work = [] {
        for (int round = 0; round < 200; ++round)
        {
            // Goes out of scope with each round, so both threads keep adding and removing the same
            // names.
            std::vector<NiFixedString> held;
            for (int i = 0; i < 16; ++i)
                held.emplace_back(("name" + std::to_string(i)).c_str());
            NiFixedString again("name7");
            if (!(again == held[7]))
                ADD_FAILURE() << "two handles for one text";
        }
    };
    std::thread t1(work);
    std::thread t2(work);
    t1.join();
    t2.join();
    // Both threads have ended, so the anchor is the one handle left. A lost increment or decrement
    // would show up in this count.
    EXPECT_EQ(anchor.GetRefCount(), 1u);
    EXPECT_EQ(NiGlobalStringTable::GetNumStrings(), before + 1);
}

// Thousands of strings, and strings whose hashes are equal ("Aa" and "B@"
// hash alike, so every string made of those pairs does): after some go,
// each of the others is still found as the same block, and a text that went
// comes back as a new string.
TEST_F(NiFixedStrings, StringsStayFoundAsOthersComeAndGo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back("name " + std::to_string(i));
    for (int bits = 0; bits < 64; ++bits)
    {
        std::string text;
        // Bit number pair of bits picks one of two pairs with the same hash: 65 * 33 + 97 and 66 *
        // 33 + 64 are both 2242. The 64 texts therefore share a bucket.
        for (int pair = 0; pair < 6; ++pair)
            text += (bits >> pair) & 1 ? "B@" : "Aa";
        texts.push_back(text);
    }
    ASSERT_EQ(NiGlobalStringTable::HashFunction("AaB@", 4), NiGlobalStringTable::HashFunction("B@Aa", 4));
    const std::size_t before = NiGlobalStringTable::GetNumStrings();
    std::vector<NiFixedString> held;
    for (const std::string& text : texts)
        held.emplace_back(text.c_str());
    ASSERT_EQ(NiGlobalStringTable::GetNumStrings(), before + texts.size());
    std::vector<const char*> handles;
    // Bare addresses, which add nothing to the counts, kept for comparison after the removals.
    for (const NiFixedString& h : held)
        handles.push_back(h);
    std::size_t dropped = 0;
    // Drops entries 0, 3, 6 and so on: 1688 of the 5064 texts.
    for (std::size_t i = 0; i < held.size(); i += 3, ++dropped)
        held[i] = nullptr;
    EXPECT_EQ(NiGlobalStringTable::GetNumStrings(), before + texts.size() - dropped);
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        // Lives for one pass, so a text that is brought back here is removed again before the next
        // one.
        NiFixedString again(texts[i].c_str());
        if (i % 3 == 0)
        {
            // A count of 1 shows the string was entered anew. Its address is not compared, because
            // freed memory may be handed out again.
            EXPECT_EQ(again.GetRefCount(), 1u) << texts[i];
            EXPECT_STREQ(again, texts[i].c_str());
        }
        else
        {
            EXPECT_EQ(static_cast<const char*>(again), handles[i]) << texts[i];
            // One reference from held and one from again.
            EXPECT_EQ(again.GetRefCount(), 2u) << texts[i];
        }
    }
    held.clear();
    EXPECT_EQ(NiGlobalStringTable::GetNumStrings(), before);
}

} // namespace
