/*
 * Pins down how a memory stream reads a fixed block of bytes. Each test builds a stream over a
 * small local array, sets the byte order where it matters, then checks return values together with
 * the position, since every read or seek starts from where the last one ended. Plain reads ignore
 * the declared order, endian reads obey it, and writes are refused.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "ui/loader/VZLoader_MemoryInputStream.h"

using namespace Vuzor;

namespace
{

// Passing !kHostBig to SetBigEndian asks for the order opposite to the host's, so the reversing
// path runs on any machine.
constexpr bool kHostBig = std::endian::native == std::endian::big;

TEST(MemoryInputStream, EndianReadsFollowTheDeclaredOrderPlainReadsNever)
{
    const unsigned char bytes[] = {0x22, 0x11};
    std::uint16_t host = 0;
    std::memcpy(&host, bytes, 2);
    struct SCase
    {
        bool bigEndian;
        std::uint16_t endianValue;
    };
    // The bytes 22 11 give 0x1122 read as little-endian and 0x2211 as big-endian, whatever the
    // host is.
    for (const SCase& c : {SCase{false, 0x1122}, SCase{true, 0x2211}})
    {
        CMemoryInputStream stream(bytes, 2);
        stream.SetBigEndian(c.bigEndian);
        std::uint16_t value = 0;
        EXPECT_EQ(stream.ReadWithEndian(&value, 2), 2);
        EXPECT_EQ(value, c.endianValue) << c.bigEndian;
        // The endian read consumed both bytes, so without this rewind the plain read would find
        // nothing left.
        stream.Seek(IStream::ESEEK_BEGIN, 0);
        EXPECT_EQ(stream.Read(&value, 2), 2);
        EXPECT_EQ(value, host);
    }
}

TEST(MemoryInputStream, ArraysAreReversedElementByElement)
{
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    CMemoryInputStream stream(bytes, 6);
    stream.SetBigEndian(!kHostBig);
    std::uint8_t out[6] = {};
    // Element size comes first, then the count: 3 elements of 2 bytes, with the result in bytes,
    // not elements.
    EXPECT_EQ(stream.ReadArrayWithEndian(out, 2, 3), 6);
    const std::uint8_t expected[6] = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05};
    EXPECT_EQ(0, std::memcmp(out, expected, 6));
    EXPECT_EQ(stream.GetCurrentPosition(), 6);
}

TEST(MemoryInputStream, SeeksAndReadsStayInsideTheBlock)
{
    unsigned char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CMemoryInputStream stream(bytes, 10);
    EXPECT_EQ(stream.Seek(IStream::ESEEK_END, -4), 6);
    // Neither 0 nor 4 is a known origin, so the position stays at 6.
    EXPECT_EQ(stream.Seek(static_cast<IStream::ESeekPosition>(0), 3), 6);
    EXPECT_EQ(stream.Seek(static_cast<IStream::ESeekPosition>(4), 3), 6);
    unsigned char out[8] = {};
    // A plain read is all or nothing: 8 bytes wanted with 4 left copies none and does not move.
    EXPECT_EQ(stream.Read(out, 8), 0);
    EXPECT_EQ(stream.GetCurrentPosition(), 6);
    EXPECT_EQ(stream.Read(out, 4), 4);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);
    EXPECT_EQ(stream.Read(out, 1), 0) << "at the end";
    // Seek does not clamp: 10 - 12 gives -2, and it is the following read that refuses the
    // position.
    EXPECT_EQ(stream.Seek(IStream::ESEEK_CURRENT, -12), -2);
    EXPECT_EQ(stream.Read(out, 1), 0) << "before the start";
    EXPECT_EQ(stream.Seek(IStream::ESEEK_BEGIN, 20), 20);
    EXPECT_EQ(stream.Read(out, 1), 0) << "past the end";
    EXPECT_EQ(stream.Read(out, -1), 0);
    // A reversed value that straddles the end reads only the bytes present.
    stream.Seek(IStream::ESEEK_BEGIN, 8);
    stream.SetBigEndian(!kHostBig);
    std::uint32_t value = 0;
    EXPECT_EQ(stream.ReadWithEndian(&value, 4), 2);
}

TEST(MemoryInputStream, WritesDoNothing)
{
    unsigned char bytes[4] = {1, 2, 3, 4};
    CMemoryInputStream stream(bytes, 4);
    const std::uint32_t value = 0xAABBCCDD;
    // One of the two orders differs from the host's, so both the plain and the reversing write
    // paths are covered.
    for (bool big : {false, true})
    {
        stream.SetBigEndian(big);
        EXPECT_EQ(stream.Write(&value, 4), 0);
        EXPECT_EQ(stream.WriteWithEndian(&value, 4), 0);
        EXPECT_EQ(stream.WriteArrayWithEndian(&value, 2, 2), 0);
    }
    const unsigned char expected[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 4));
    EXPECT_EQ(stream.GetCurrentPosition(), 0);
}

TEST(MemoryInputStream, OpenCloseAndCopy)
{
    const unsigned char a[2] = {1, 2};
    const unsigned char b[3] = {7, 8, 9};
    CMemoryInputStream stream(a, 2);
    EXPECT_FALSE(stream.IsBigEndian());
    stream.SetBigEndian(true);
    stream.Seek(IStream::ESEEK_BEGIN, 1);
    stream.Open(b, 3);
    EXPECT_TRUE(stream.IsBigEndian()) << "a reopened stream keeps its order";
    EXPECT_EQ(stream.GetCurrentPosition(), 0);
    EXPECT_EQ(stream.Seek(IStream::ESEEK_END, 0), 3);
    stream.Close();
    // Close leaves the stream open; below, a stream built on a null block reports itself closed.
    EXPECT_TRUE(stream.IsOpen());
    CMemoryInputStream empty(nullptr, 0);
    EXPECT_FALSE(empty.IsOpen());
    unsigned char out = 0;
    EXPECT_EQ(empty.Read(&out, 1), 0);

    unsigned char destination[2] = {0, 0};
    // A source larger than the destination is refused with -1, not truncated.
    EXPECT_EQ(CMemoryInputStream::Memcpy(destination, 2, b, 3), -1);
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(CMemoryInputStream::Memcpy(destination, 2, b, 2), 0);
    EXPECT_EQ(destination[1], 8);
}

} // namespace
