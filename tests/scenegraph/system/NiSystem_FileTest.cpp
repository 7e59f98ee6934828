/*
 * Exercises reading through NiFile over a simulated disc drive: buffer sizing, sequential reads,
 * seeks, drive faults, a busy drive and byte swapping. Each test puts a file with known bytes on
 * the simulated disc, opens it by name and compares what comes back with the source bytes. The
 * simulated disc is state shared between tests, so the fixture empties it and resets its faults
 * and counters around each one. Faults are armed just before the call meant to meet them, so the
 * order of those lines matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "NiTestSupport.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"
#include "scenegraph/system/NiSystem_File.h"

namespace
{

// Neighbouring bytes differ by 31, and since 31 is odd no value repeats within 256 bytes. The i >>
// 8 term shifts each further 256-byte block by one, so data from the wrong block does not match:
// byte 0 is 0, byte 256 is 1.
std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 31 + (i >> 8));
    return v;
}

class NiFiles : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        pl::discResetStats();
    }
    void TearDown() override
    {
        // The counters were reset in SetUp, so a refused transfer here belongs to the test that
        // just ran.
        const pl::DiscStats stats = pl::discGetStats();
        EXPECT_EQ(stats.refused, 0u) << "every transfer was whole 32-byte blocks into aligned memory";
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        NiStartup::TearDown();
    }

    // A failed assertion here returns only from this helper; the calling test carries on.
    static void add(const char* path, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(pl::discAddFile(path, bytes.data(), bytes.size()));
    }
};

TEST_F(NiFiles, SmallFileGetsASmallBufferAndEndsCleanly)
{
    const auto bytes = pattern(40);
    add("DATA/small.bin", bytes);
    NiFile* f = NiFile::GetFile("data\\SMALL.bin", NiFile::READ_ONLY, 0x8000);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(static_cast<bool>(*f));
    // 40 bytes round up to two 32-byte blocks, so the 0x8000 asked for is cut to 64.
    EXPECT_EQ(f->GetBufferSize(), 64u);
    EXPECT_EQ(f->GetFileSize(), 40u);
    std::uint8_t out[100] = {};
    EXPECT_EQ(f->Read(out, 100), 40u);
    EXPECT_EQ(std::memcmp(out, bytes.data(), 40), 0);
    EXPECT_EQ(f->Read(out, 100), 0u);
    EXPECT_EQ(f->GetPosition(), 40u);
    delete f;
}

TEST_F(NiFiles, MissingFilesReadNothing)
{
    EXPECT_FALSE(NiFile::Access("nowhere.nif", NiFile::READ_ONLY));
    NiFile* f = NiFile::GetFile("nowhere.nif", NiFile::READ_ONLY, 0x8000);
    // A missing file still yields an object, which tests false and must be deleted like an open
    // one.
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(static_cast<bool>(*f));
    std::uint8_t b[4];
    EXPECT_EQ(f->Read(b, 4), 0u);
    f->Seek(2, NiFile::ms_iSeekSet);
    delete f;
    add("here.nif", pattern(8));
    EXPECT_TRUE(NiFile::Access("/here.nif", NiFile::READ_ONLY));
}

// Reads of every size across buffer refills and straight transfers give the
// file's bytes in order, up to its end.
TEST_F(NiFiles, SequentialReadsMatchTheFile)
{
    const unsigned int lengths[] = {1, 31, 32, 33, 100, 1000, 5000};
    // The chunks fall below, at and above the 64-byte buffer, and on both sides of a 32-byte
    // block.
    const unsigned int chunks[] = {1, 7, 32, 64, 65, 300, 4096};
    for (unsigned int length : lengths)
    {
        const auto bytes = pattern(length);
        add("seq.bin", bytes);
        for (unsigned int chunk : chunks)
        {
            NiFile f("seq.bin", NiFile::READ_ONLY, 64);
            ASSERT_TRUE(static_cast<bool>(f));
            std::vector<std::uint8_t> got;
            std::vector<std::uint8_t> part(chunk);
            for (;;)
            {
                const unsigned int n = f.Read(part.data(), chunk);
                ASSERT_LE(n, chunk);
                if (n == 0)
                    break;
                got.insert(got.end(), part.begin(), part.begin() + n);
                // Also ends the loop if Read never reports the end by returning 0.
                ASSERT_LE(got.size(), length) << "read past the end";
            }
            EXPECT_EQ(got, bytes) << "length " << length << " chunk " << chunk;
        }
    }
}

TEST_F(NiFiles, SeeksLandWhereAsked)
{
    const auto bytes = pattern(300);
    add("seek.bin", bytes);
    NiFile f("seek.bin", NiFile::READ_ONLY, 64);
    struct Case
    {
        int offset;
        int whence;
        unsigned int expected;  // file offset of the next byte read
    };
    // The order matters, as whence 1 counts from where the previous case left off: after 100, -10
    // lands on 90, and 10 more returns to 100. Whence 0 counts from the start and 2 from the end,
    // so -40 gives 300 - 40 = 260.
    const Case cases[] = {
        {0, 0, 0},   {5, 0, 5},    {100, 0, 100}, {-10, 1, 90},  {10, 1, 100}, {-1, 2, 299},
        {-40, 2, 260}, {64, 0, 64}, {33, 0, 33},  {0, 1, 33},   {250, 0, 250},
    };
    for (const Case& c : cases)
    {
        f.Seek(c.offset, c.whence);
        std::uint8_t b = 0;
        ASSERT_EQ(f.Read(&b, 1), 1u) << c.offset << "/" << c.whence;
        EXPECT_EQ(b, bytes[c.expected]) << c.offset << "/" << c.whence;
        // Without this step back, the relative cases would start one byte too far on.
        f.Seek(-1);  // back onto the byte just read
    }
    f.Seek(0, 2);
    std::uint8_t b = 0;
    EXPECT_EQ(f.Read(&b, 1), 0u) << "the end is length + 0, not the last byte";
    f.Seek(-2, 2);
    std::uint8_t two[4] = {};
    EXPECT_EQ(f.Read(two, 4), 2u);
    EXPECT_EQ(two[1], bytes[299]);
}

TEST_F(NiFiles, DriveFaultsGiveNoBytes)
{
    const auto bytes = pattern(200);
    add("fault.bin", bytes);
    NiFile f("fault.bin", NiFile::READ_ONLY, 64);
    std::uint8_t out[128] = {};
    // Each call arms a single failure. The 10-byte read fits the 64-byte buffer and the 100-byte
    // one exceeds it, so both ways of reading meet a fault.
    pl::discFailReads(1, pl::DISC_STATE_FATAL_ERROR);
    EXPECT_EQ(f.Read(out, 10), 0u);
    pl::discFailReads(1, pl::DISC_STATE_CANCELED);
    EXPECT_EQ(f.Read(out, 100), 0u) << "a straight transfer that fails gives nothing";
    // The drive recovers; the file reads from where it stood.
    EXPECT_EQ(f.Read(out, 10), 10u);
    EXPECT_EQ(std::memcmp(out, bytes.data(), 10), 0);

    // A failed refill after a seek keeps the place.
    pl::discFailReads(1);
    f.Seek(77, 0);
    EXPECT_EQ(f.Read(out, 5), 5u);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 77, 5), 0);
    pl::discFailReads(1);
    f.Seek(150, 0);
    // Only 200 - 150 = 50 bytes remain, so the read comes back short although the fault has
    // passed.
    EXPECT_EQ(f.Read(out, 100), 50u);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 150, 50), 0);
    // Two failed reads and two faults around the seeks make four; this shows that the last two
    // really struck, since the reads after them succeed.
    EXPECT_GE(pl::discGetStats().failed, 4u);
}

TEST_F(NiFiles, BusyDriveIsWaitedFor)
{
    const auto bytes = pattern(100);
    add("busy.bin", bytes);
    pl::discSetBusyPolls(5);
    NiFile f("busy.bin", NiFile::READ_ONLY, 0);
    EXPECT_EQ(f.GetBufferSize(), 128u) << "buffer of 1024 by default, cut to the file";
    std::uint8_t out[100] = {};
    EXPECT_EQ(f.Read(out, 100), 100u);
    EXPECT_EQ(std::memcmp(out, bytes.data(), 100), 0);
}

TEST_F(NiFiles, SwappedReadsAndWritesOfAReadOnlyFile)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    add("swap.bin", bytes);
    NiFile f("swap.bin", NiFile::READ_ONLY, 64);
    f.SetEndianSwap(true);
    const unsigned int four = 4;
    std::uint32_t v = 0;
    EXPECT_EQ(f.Read(&v, 4, &four, 1), 4u);
    // The file holds the highest byte first; unswapped, a little-endian machine would give
    // 0x04030201.
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_EQ(f.Write(&v, 4, &four, 1), 0u) << "disc files take no writes";
}

} // namespace
