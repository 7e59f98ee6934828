/*
 * Checks the binary streams: byte swapping, reading and writing in memory, growth, seeking and
 * line handling. Swapping is tested first as a plain function on byte arrays, then through a
 * stream's reads and writes. The stream tests cover three kinds of memory stream: one reading a
 * given buffer, one writing into a fixed buffer, and one that allocates and grows its own. Str()
 * hands the buffer of a growable stream to the caller, who must release it with _NiFree while the
 * memory manager is still up, and the fixture provides that manager.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "NiTestSupport.h"
#include "scenegraph/system/NiSystem_MemStream.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

TEST(NiByteSwap, SwapsEachComponentOfEachRecord)
{
    struct Case
    {
        std::vector<unsigned int> sizes;
        Bytes in;
        Bytes out;
    };
    // The sizes describe one record, which repeats over the data. With {1, 2, 4} a record has 7
    // bytes: 9 stays, 1 2 turns into 2 1, and 3 4 5 6 into 6 5 4 3. Six bytes with size {4} hold
    // one whole record, so the last two stay as they are.
    const Case cases[] = {
        {{4}, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
        {{2, 1, 1}, {1, 2, 3, 4}, {2, 1, 3, 4}},
        {{8}, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
        {{2}, {1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}},
        {{3, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}},        // odd sizes stay as they are
        {{1, 2, 4}, {9, 1, 2, 3, 4, 5, 6}, {9, 2, 1, 6, 5, 4, 3}},
        {{4}, {1, 2, 3, 4, 5, 6}, {4, 3, 2, 1, 5, 6}},  // a partial record is not touched
        {{0}, {1, 2}, {1, 2}},                          // no record size: nothing to do
    };
    for (const Case& c : cases)
    {
        Bytes data = c.in;
        NiBinaryStream::DoByteSwap(data.data(), static_cast<unsigned int>(data.size()), c.sizes.data(),
                                   static_cast<unsigned int>(c.sizes.size()));
        EXPECT_EQ(data, c.out);
    }
}

using NiStreams = NiStartup;

TEST_F(NiStreams, MemoryStreamReadsPlainAndSwapped)
{
    const std::uint8_t data[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    NiMemStream s(data, sizeof(data));
    EXPECT_TRUE(static_cast<bool>(s));
    const unsigned int four = 4;
    std::uint32_t v = 0;
    EXPECT_EQ(s.Read(&v, 4, &four, 1), 4u);
    // The plain value assumes a little-endian host, where the first byte in memory, 0x11, is the
    // lowest.
    EXPECT_EQ(v, 0x44332211u);
    // Seek is relative to the current position, so this returns from 4 to 0.
    s.Seek(-4);
    EXPECT_EQ(s.GetPosition(), 0u);
    s.SetEndianSwap(true);
    EXPECT_EQ(s.Read(&v, 4, &four, 1), 4u);
    EXPECT_EQ(v, 0x11223344u);
    EXPECT_EQ(s.GetPosition(), 4u);
    // No component sizes are passed here, so the bytes keep their order although swapping is still
    // on: 0x55 comes first.
    std::uint8_t rest[8] = {};
    EXPECT_EQ(s.Read(rest, 8), 2u) << "a read past the end answers what is left";
    EXPECT_EQ(s.Read(rest, 8), 0u);
    EXPECT_EQ(rest[0], 0x55);
    std::uint8_t none = 0;
    EXPECT_EQ(s.Write(&none, 1), 0u) << "a read stream takes no writes";
}

TEST_F(NiStreams, SeeksOutsideTheBufferAreIgnored)
{
    const char data[] = "0123456789";
    NiMemStream s(data, 10);
    s.Seek(-1);
    EXPECT_EQ(s.GetOffset(), 0u);
    // The end itself counts as outside: offset 10 of a 10-byte buffer is refused, and 9 is the
    // furthest a seek can go. A refused seek leaves the position where it was.
    s.Seek(10);
    EXPECT_EQ(s.GetOffset(), 0u);
    s.Seek(9);
    EXPECT_EQ(s.GetOffset(), 9u);
    EXPECT_EQ(s.GetPosition(), 9u);
    s.Seek(-9);
    EXPECT_EQ(s.GetOffset(), 0u);
}

TEST_F(NiStreams, GrowableStreamGrowsToTwiceOrToWhatIsNeeded)
{
    struct Case
    {
        unsigned int at;
        unsigned int write;
        unsigned int capacity;
    };
    // A full buffer grows to the larger of twice its capacity and the size needed. From 1024, 1100
    // bytes give 2048 and 6000 bytes give exactly 6000. Writing 1000 + 24 fills the buffer without
    // growing it.
    const Case cases[] = {{1000, 100, 2048}, {1000, 5000, 6000}, {1000, 24, 1024}, {0, 1025, 2048}};
    for (const Case& c : cases)
    {
        NiMemStream s;
        EXPECT_EQ(s.GetCapacity(), NiMemStream::INITIAL_CAPACITY);
        std::vector<std::uint8_t> head(c.at, 0xAB);
        ASSERT_EQ(s.Write(head.data(), c.at), c.at);
        std::vector<std::uint8_t> more(c.write);
        for (unsigned int i = 0; i < c.write; ++i)
            more[i] = static_cast<std::uint8_t>(i * 7);
        EXPECT_EQ(s.Write(more.data(), c.write), c.write);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.at << "+" << c.write;
        EXPECT_EQ(s.GetSize(), c.at + c.write);
        auto* buffer = static_cast<std::uint8_t*>(s.Str());
        // When nothing was written first, byte 0 comes from the second block, whose first value is
        // 0 * 7 = 0.
        EXPECT_EQ(buffer[0], c.at ? 0xAB : 0);
        EXPECT_EQ(std::memcmp(buffer + c.at, more.data(), c.write), 0) << "the old bytes survive the growth";
        _NiFree(buffer);  // the caller owns what Str() handed out
    }
}

// A growable stream can be made large enough at once: what is written
// within that copies nothing and keeps the buffer; fixed or given-away
// streams refuse.
TEST_F(NiStreams, AReservedStreamWritesWithinItsBuffer)
{
    NiMemStream s;
    ASSERT_EQ(s.Write("head", 4), 4u);
    EXPECT_TRUE(s.Reserve(100000));
    // Reserve sets exactly the size asked for, without the doubling that writes use.
    EXPECT_EQ(s.GetCapacity(), 100000u);
    EXPECT_TRUE(s.Reserve(10)) << "already large enough";
    EXPECT_EQ(s.GetCapacity(), 100000u);
    std::vector<std::uint8_t> body(100000 - 4, 0x5A);
    ASSERT_EQ(s.Write(body.data(), static_cast<unsigned int>(body.size())), body.size());
    EXPECT_EQ(s.GetCapacity(), 100000u);
    auto* bytes = static_cast<std::uint8_t*>(s.Str());
    EXPECT_EQ(std::memcmp(bytes, "head", 4), 0) << "what was there before is kept";
    // 4 + 99996 bytes fill the reservation to its last index, 99999.
    EXPECT_EQ(bytes[99999], 0x5A);
    EXPECT_FALSE(s.Reserve(200000)) << "given away";
    _NiFree(bytes);

    char target[8] = {};
    NiMemStream fixed(target, sizeof(target), true);
    EXPECT_FALSE(fixed.Reserve(16));
    EXPECT_EQ(fixed.GetCapacity(), 8u);
}

TEST_F(NiStreams, SwappedWritesSwapACopy)
{
    NiMemStream s;
    s.SetEndianSwap(true);
    const std::uint16_t v[2] = {0x0102, 0x0304};
    const unsigned int two = 2;
    EXPECT_EQ(s.Write(v, 4, &two, 1), 4u);
    EXPECT_EQ(v[0], 0x0102) << "the source is left alone";
    s.SetEndianSwap(false);
    s.Seek(-4);
    // A write stream reads nothing; check the bytes in the buffer instead.
    auto* bytes = static_cast<std::uint8_t*>(s.Str());
    // On a little-endian host 0x0102 lies in memory as 02 01, and the swapped copy puts 01 first.
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[2], 0x03);
    _NiFree(bytes);
}

TEST_F(NiStreams, FixedWriteStreamWritesWhatFits)
{
    // The final constructor argument makes this a write stream over the caller's array. It cannot
    // grow, so Write stores what fits and answers that count: 4 of 6 bytes, then 0.
    char target[4] = {};
    NiMemStream s(target, sizeof(target), true);
    EXPECT_EQ(s.Write("abcdef", 6), 4u);
    EXPECT_EQ(std::memcmp(target, "abcd", 4), 0);
    EXPECT_EQ(s.Write("x", 1), 0u);
    EXPECT_EQ(s.GetCapacity(), 4u);
}

TEST_F(NiStreams, LinesAndStrings)
{
    const char text[] = "ab\r\ncd";
    NiMemStream s(text, 6);
    char line[16];
    // The count covers the characters consumed, including the line end that is not stored: "ab"
    // plus "\r\n" gives 4. The last line has no line end and gives 2. A result of 0 therefore
    // means the end of the stream, not an empty line.
    EXPECT_EQ(s.GetLine(line, sizeof(line)), 4u);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(s.GetLine(line, sizeof(line)), 2u);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(s.GetLine(line, sizeof(line)), 0u);
    EXPECT_STREQ(line, "");

    NiMemStream cut(text, 6);
    EXPECT_EQ(cut.GetLine(line, 2), 1u) << "only max - 1 characters fit";
    EXPECT_STREQ(line, "a");

    NiMemStream out;
    // PutS writes the characters without their terminator, so position and size are both 5.
    EXPECT_EQ(out.PutS("hello"), 5u);
    EXPECT_EQ(out.GetPosition(), 5u);
    EXPECT_EQ(out.GetSize(), 5u);
}

} // namespace
