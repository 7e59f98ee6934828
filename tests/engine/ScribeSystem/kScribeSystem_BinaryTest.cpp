/*
 * Pins the byte layout of binary archives and the way damaged ones fail, by comparing saved bytes
 * with literal arrays and feeding hand-made ones to a reader. A value is a four-byte section word
 * followed by its contents, big-endian unless the writer swaps bytes; the word is zero unless a
 * reference has given the value an object id. Layout tests save through written(), and load tests
 * look at failed() and the messages after the reader is closed. The last test drives kCharStream
 * directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Binary.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "kScribeSystem_TestGraph.h"

using namespace scribetest;

namespace
{
using tBytes = std::vector<unsigned char>;

// Makes the bytes unsigned, so that 0xFE in an expected array compares equal whichever way the
// platform signs char.
tBytes bytesOf(const ktArray<char>& bytes) { return tBytes(bytes.begin(), bytes.end()); }

// Runs the given calls on a fresh binary writer and returns its bytes, taken after close(). A
// failed write is reported without stopping the test, so the comparison that follows still shows
// which bytes differ.
template <class F>
tBytes written(F&& transcribe, bool swapBytes = false)
{
    kScribe scribe(kScribe::BINARY_WRITE, swapBytes);
    transcribe(scribe);
    scribe.close();
    EXPECT_FALSE(scribe.failed());
    return bytesOf(scribe.getSavedBytes());
}

// Matches part of any message, so a caller gives just the stable portion, such as "count -1",
// whatever the order of the messages.
bool mentions(const kScribe& scribe, const char* text)
{
    for (const kString& m : scribe.getErrorMessages())
        if (std::strstr(m.c_str(), text))
            return true;
    return false;
}
} // namespace

TEST(BinaryArchive, VectorIsTwentyEightBytesOfSectionWordsAndBigEndianFloats)
{
    kVectorF3 position(1.0f, 2.0f, 3.0f);
    // One section word opens the vector and each float adds its own word and four bytes of value:
    // 4 + 3 * 8 = 28.
    const tBytes expected = {0, 0, 0, 0,                                  // Position
                             0, 0, 0, 0, 0x3F, 0x80, 0, 0,                // X
                             0, 0, 0, 0, 0x40, 0x00, 0, 0,                // Y
                             0, 0, 0, 0, 0x40, 0x40, 0, 0};               // Z
    EXPECT_EQ(written([&](kScribe& s) { s.transcribe("Position", position); }), expected);

    kVectorF3 read;
    kScribe reader(static_cast<std::int32_t>(expected.size()), expected.data(), kScribe::BINARY_READ);
    reader.transcribe("Position", read);
    reader.close();
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(read, position);
}

TEST(BinaryArchive, ArrayIsCountThenItems)
{
    ktArray<std::int32_t> numbers;
    numbers.add(5);
    numbers.add(7);
    // The count is a section of its own, eight bytes like each item, so two numbers take 4 + 8 + 2
    // * 8 = 28 bytes.
    const tBytes expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 7};
    EXPECT_EQ(written([&](kScribe& s) { s.transcribe("Numbers", numbers); }), expected);
}

TEST(BinaryArchive, ReversalFlagReversesValuesAndPatchedIdsButNotZeroWords)
{
    float one = 1.0f;
    EXPECT_EQ(written([&](kScribe& s) { s.transcribe("F", one); }, true), (tBytes{0, 0, 0, 0, 0, 0, 0x80, 0x3F}));

    std::int32_t value = 0x01020304;
    std::int32_t* ref = &value;
    // The reference is a bare id without a section word, so the archive is 4 + 4 + 4 = 12 bytes.
    // The section word of V holds the same id 1 and is reversed with it; in the other order the
    // two would no longer match.
    const tBytes expected = {1, 0, 0, 0, 4, 3, 2, 1, 1, 0, 0, 0};
    EXPECT_EQ(written([&](kScribe& s) {
                  s.transcribe("V", value);
                  s.transcribe("R", ref);
              },
                      true),
              expected);
}

TEST(BinaryArchive, ScalarEncodings)
{
    bool b = true;
    char c = -2;
    std::int16_t sh = -2;
    std::uint64_t ull = 0x0102030405060708ull;
    kRaw128 raw = {{1, 2, 3, 0xFFFFFFFFu}};
    double d = 1.0;
    kString empty;
    // Each value takes its section word and its own width, with no padding: after the one-byte
    // bool, the next section starts at offset 5. The empty string is a zero length with nothing
    // behind it.
    const tBytes expected = {
        0, 0, 0, 0, 1,                                        // bool
        0, 0, 0, 0, 0xFE,                                     // char
        0, 0, 0, 0, 0xFF, 0xFE,                               // short
        0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8,                   // unsigned long long
        0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, // 128 bits
        0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,             // double
        0, 0, 0, 0, 0, 0, 0, 0,                               // empty string
    };
    EXPECT_EQ(written([&](kScribe& s) {
                  s.transcribe("B", b);
                  s.transcribe("C", c);
                  s.transcribe("S", sh);
                  s.transcribe("U", ull);
                  s.transcribe("R", raw);
                  s.transcribe("D", d);
                  s.transcribe("E", empty);
              }),
              expected);
}

TEST(BinaryArchive, NegativeStringLengthReadsAsEmpty)
{
    // The length word 0xFFFFFFFE is -2 as a signed number. It counts as empty and not as a
    // failure, and the old text has to go.
    const tBytes data = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE};
    kString text("unchanged?");
    kScribe reader(static_cast<std::int32_t>(data.size()), data.data(), kScribe::BINARY_READ);
    reader.transcribe("Text", text);
    reader.close();
    EXPECT_FALSE(reader.failed());
    EXPECT_TRUE(text.isEmpty());
}

TEST(BinaryArchive, OversizedLengthsAndCountsFailBeforeAllocating)
{
    // Cases 0 and 1 are strings, 2 and 3 arrays, and the loops below pick them by index: a new
    // case must go into the right half and the bounds move with it. Offset 4 in the string
    // messages is the place of the length word.
    struct Case
    {
        tBytes data;
        const char* message;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 9, 'a', 'b'}, "string at offset 4 longer than the 2 bytes left"},
        {{0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}, "string at offset 4"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, "count 2147483647"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "count -1"},
    };
    for (std::size_t i = 0; i < 2; ++i)
    {
        kString text;
        kScribe reader(static_cast<std::int32_t>(cases[i].data.size()), cases[i].data.data(), kScribe::BINARY_READ);
        reader.transcribe("Text", text);
        reader.close();
        EXPECT_TRUE(reader.failed());
        EXPECT_TRUE(mentions(reader, cases[i].message)) << reader.getErrorMessages()[0].c_str();
    }
    for (std::size_t i = 2; i < 4; ++i)
    {
        ktArray<std::int32_t> numbers;
        kScribe reader(static_cast<std::int32_t>(cases[i].data.size()), cases[i].data.data(), kScribe::BINARY_READ);
        reader.transcribe("Numbers", numbers);
        reader.close();
        EXPECT_TRUE(reader.failed());
        // A refused count leaves the array empty: 2147483647 items cannot fit in the four bytes
        // left, and -1 is no count.
        EXPECT_EQ(numbers.getCount(), 0);
        EXPECT_TRUE(mentions(reader, cases[i].message)) << reader.getErrorMessages()[0].c_str();
    }
}

// A number section is its 4-byte section word and the big-endian value: cut
// anywhere, the value keeps its old contents and the failure names the offset
// of the read that came up short.
TEST(BinaryArchive, CutNumberSectionsNameTheShortRead)
{
    // The second case has a nonzero section word and a spare byte after the value, and neither
    // disturbs the load. In the last case three bytes are too few even for the section word, so
    // the message names offset 0 and not 4.
    struct Case
    {
        tBytes data;
        const char* message; // null: loads
        float value;
    } cases[] = {
        {{0, 0, 0, 0, 0x3F, 0x80, 0, 0}, nullptr, 1.0f},
        {{0, 0, 0, 5, 0xC0, 0x20, 0, 0, 0xEE}, nullptr, -2.5f},
        {{0, 0, 0, 0, 0x3F, 0x80}, "truncated at offset 4: 4 bytes needed, 2 left", 7.0f},
        {{0, 0, 0, 0}, "truncated at offset 4: 4 bytes needed, 0 left", 7.0f},
        {{0, 0, 0}, "truncated at offset 0: 4 bytes needed, 3 left", 7.0f},
    };
    for (const Case& c : cases)
    {
        // No case stores 7.0f, so finding it after a short read shows that nothing was written,
        // not even the bytes that were there.
        float value = 7.0f;
        kScribe reader(static_cast<std::int32_t>(c.data.size()), c.data.data(), kScribe::BINARY_READ);
        reader.transcribe("F", value);
        reader.close();
        EXPECT_EQ(reader.failed(), c.message != nullptr) << c.data.size();
        EXPECT_EQ(value, c.value) << c.data.size();
        if (c.message)
        {
            EXPECT_TRUE(mentions(reader, c.message)) << reader.getErrorMessages()[0].c_str();
        }
    }
    // The other widths: a 16-bit number and a flag cut after their section word.
    const tBytes shortCut = {0, 0, 0, 0, 0x12};
    std::int16_t half = 3;
    kScribe halfReader(static_cast<std::int32_t>(shortCut.size()), shortCut.data(), kScribe::BINARY_READ);
    halfReader.transcribe("H", half);
    halfReader.close();
    EXPECT_EQ(half, 3);
    EXPECT_TRUE(mentions(halfReader, "truncated at offset 4: 2 bytes needed, 1 left"));
    const tBytes flagCut = {0, 0, 0, 0};
    bool flag = true;
    kScribe flagReader(static_cast<std::int32_t>(flagCut.size()), flagCut.data(), kScribe::BINARY_READ);
    flagReader.transcribe("B", flag);
    flagReader.close();
    EXPECT_TRUE(flag);
    EXPECT_TRUE(mentions(flagReader, "truncated at offset 4: 1 bytes needed, 0 left"));
}

TEST(BinaryArchive, EveryTruncationFailsWithTheOffset)
{
    tNode* original = makeGraph();
    const ktArray<char> bytes = save(original, kScribe::BINARY_WRITE);
    delete original;
    ASSERT_GT(bytes.getCount(), 100);
    // Tries each length from 0 to 300, then every thirteenth, to keep the number of loads down.
    // The full length is left out, since that one would load.
    for (std::int32_t size = 0; size < bytes.getCount(); size += size < 300 ? 1 : 13)
    {
        // A copy of exactly the kept bytes, so a read past them is seen.
        std::vector<char> kept(bytes.begin(), bytes.begin() + size);
        bool failed = false;
        std::vector<std::string> messages;
        tNode* loaded = load(kept.data(), size, kScribe::BINARY_READ, failed, &messages);
        EXPECT_TRUE(failed) << size;
        bool named = false;
        for (const std::string& m : messages)
            named = named || m.find("offset") != std::string::npos;
        EXPECT_TRUE(named) << size;
        delete loaded;
    }
}

TEST(BinaryArchive, MapKeepsTheFirstTextOfAKeyAndNoEntryWhoseTextIsCut)
{
    // "A" twice, then "B": three stored entries, two keys.
    const tBytes bytes = written([](kScribe& s) {
        // Writes by hand the layout the map is read from, a count and then Key and Data in turn,
        // so that one key can be stored twice.
        s.transcribeSection("Table", [&] {
            std::int32_t count = 3;
            s.transcribeUnregistered("Count", count);
            const char* entries[][2] = {{"A", "first"}, {"A", "second"}, {"B", "third"}};
            for (const auto& entry : entries)
            {
                kToken key(entry[0]);
                kString text(entry[1]);
                s.transcribeUnregistered("Key", key);
                s.transcribeUnregistered("Data", text);
            }
        });
    });
    // A cut of 2 takes the end of "third", so B must stay out although its key was read in full.
    // Uncut, the second A is dropped, which leaves two entries from three stored.
    const struct
    {
        std::size_t cut;
        bool failed;
        std::uint32_t entries;
        const char* textOfB;
    } cases[] = {{0, false, 2, "third"}, {2, true, 1, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cut);
        ktHashMap<kToken, kString, 1, 31, 32> map;
        kScribe reader(static_cast<std::int32_t>(bytes.size() - c.cut), bytes.data(), kScribe::BINARY_READ);
        reader.transcribe("Table", map);
        reader.close();
        EXPECT_EQ(reader.failed(), c.failed);
        EXPECT_EQ(map.getCount(), c.entries);
        const auto a = map.find(kToken("A"));
        ASSERT_NE(a, map.end());
        EXPECT_STREQ(a->data().c_str(), "first");
        const auto b = map.find(kToken("B"));
        if (c.textOfB)
        {
            ASSERT_NE(b, map.end());
            EXPECT_STREQ(b->data().c_str(), c.textOfB);
        }
        else
            EXPECT_EQ(b, map.end());
    }
}

TEST(CharStream, WritesPatchInPlaceAndReadsStopAtTheEnd)
{
    kCharStream stream;
    ASSERT_TRUE(stream.write("abcdef", 6));
    // Five bytes from position 2 overwrite the four that are there and extend the stream by one: 2
    // + 5 = 7.
    stream.setPosition(2);
    ASSERT_TRUE(stream.write("XYZWV", 5));
    EXPECT_EQ(stream.getCount(), 7);
    EXPECT_EQ(std::string(stream.getData(), 7), "abXYZWV");

    // Two bytes are left from 5. Asking for three takes none and changes neither position nor
    // buffer; asking for two ends at 7, where getChar() gives '\0' without moving.
    stream.setPosition(5);
    char buffer[4] = {'-', '-', '-', '-'};
    EXPECT_FALSE(stream.read(buffer, 3));
    EXPECT_EQ(stream.getPosition(), 5);
    EXPECT_EQ(buffer[0], '-');
    EXPECT_TRUE(stream.read(buffer, 2));
    EXPECT_TRUE(stream.eof());
    EXPECT_EQ(stream.getChar(), '\0');
    EXPECT_EQ(stream.getPosition(), 7);

    kCharStream fresh;
    ASSERT_TRUE(fresh.loadBuffer(3, "xyz"));
    EXPECT_EQ(fresh.getChar(), 'x');

    // Writes one byte at a time move the bytes to larger blocks again and
    // again: the position and the end of reads follow them.
    kCharStream grown;
    for (int i = 0; i < 1000; ++i)
    {
        const char c = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(grown.write(&c, 1));
        ASSERT_EQ(grown.getPosition(), i + 1);
    }
    EXPECT_TRUE(grown.eof());
    grown.setPosition(990);
    char tail[11] = {};
    ASSERT_TRUE(grown.read(tail, 10));
    EXPECT_STREQ(tail, "cdefghijkl"); // bytes 990 ... 999: 990 % 26 is 2
    EXPECT_EQ(grown.read(tail, 1), false);
    // Halted, it hands out nothing more but keeps its place and bytes for
    // messages.
    grown.setPosition(10);
    grown.halt();
    EXPECT_EQ(grown.peek(1), nullptr);
    EXPECT_FALSE(grown.read(tail, 1));
    EXPECT_EQ(grown.getPosition(), 10);
    EXPECT_EQ(grown.remaining(), 990);

    // A stream loaded again keeps its position within the new bytes, or
    // stops at their end.
    ASSERT_TRUE(fresh.loadBuffer(5, "12345"));
    // The getChar() after the first load moved to 1, so reading goes on with the second new byte
    // and moves to 2. A single byte cannot hold position 2, so the next load brings it back to 1,
    // the end.
    EXPECT_EQ(fresh.getPosition(), 1);
    EXPECT_EQ(fresh.getChar(), '2');
    ASSERT_TRUE(fresh.loadBuffer(1, "9"));
    EXPECT_EQ(fresh.getPosition(), 1);
    EXPECT_TRUE(fresh.eof());
    EXPECT_EQ(fresh.available(), 0);
}
