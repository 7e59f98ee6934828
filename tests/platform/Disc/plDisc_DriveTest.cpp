/*
 * Checks the simulated disc drive through its public calls: path lookup, block reads, refused
 * requests, injected faults and the completion callback. The drive keeps its files, faults and
 * counters outside the fixture, so SetUp clears them and registers one 70-byte file before each
 * test. A read is started asynchronously and then driven by polling its command block; readAll
 * wraps that loop for tests that need only the final state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{

struct DiscFixture : ::testing::Test
{
    void SetUp() override
    {
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        pl::discResetStats();
        // Bytes run from 1 to 70 and are never zero, so zero padding after the end of the file
        // can't be mistaken for file data.
        for (std::size_t i = 0; i < sizeof(data); ++i)
            data[i] = static_cast<std::uint8_t>(i + 1);
        ASSERT_TRUE(pl::discAddFile("Data/Level1/Tex.bin", data, sizeof(data)));
    }
    void TearDown() override
    {
        pl::discRemoveAllFiles();
        pl::discClearFaults();
    }

    // Starts a read and polls it to its end; answers the final state.
    static std::int32_t readAll(pl::DiscFileInfo& info, void* dst, std::uint32_t length, std::uint32_t offset,
                                int* polls = nullptr)
    {
        // The result can be ignored: a refused request leaves the block in the fatal error state,
        // which ends the loop below at its first poll.
        pl::discReadAsync(&info, dst, length, offset, nullptr, 2);
        int n = 0;
        std::int32_t state;
        // Only polls that find the read unfinished are counted; the one that sees the final state
        // is not.
        while ((state = pl::discGetCommandBlockStatus(&info.block)) == pl::DISC_STATE_BUSY ||
               state == pl::DISC_STATE_WAITING)
            ++n;
        if (polls)
            *polls = n;
        return state;
    }

    std::uint8_t data[70];
    // Aligned to 32 so that the buffer itself is acceptable and a shift of 1 or 16 bytes is not.
    // It is longer than the largest read, 64 bytes, which leaves room to detect an overrun.
    alignas(32) std::uint8_t out[128];
};

TEST_F(DiscFixture, PathsIgnoreCaseAndSeparatorStyle)
{
    const std::int32_t entry = pl::discConvertPathToEntry("Data/Level1/Tex.bin");
    ASSERT_GE(entry, 0);
    for (const char* p : {"data/level1/tex.bin", "\\DATA\\LEVEL1\\TEX.BIN", "/data/Level1\\tex.BIN"})
        EXPECT_EQ(pl::discConvertPathToEntry(p), entry) << p;
    EXPECT_EQ(pl::discConvertPathToEntry("data/level1"), -1);
    EXPECT_EQ(pl::discConvertPathToEntry(""), -1);
    EXPECT_EQ(pl::discConvertPathToEntry(nullptr), -1);

    EXPECT_TRUE(pl::discRemoveFile("data/level1/tex.bin"));
    EXPECT_EQ(pl::discConvertPathToEntry("Data/Level1/Tex.bin"), -1);
    ASSERT_TRUE(pl::discAddFile("DATA/LEVEL1/TEX.BIN", data, 3));
    EXPECT_EQ(pl::discConvertPathToEntry("Data/Level1/Tex.bin"), entry) << "entry numbers stay with their path";
}

TEST_F(DiscFixture, ReadsDeliverWholeBlocksWithZerosPastTheEnd)
{
    pl::DiscFileInfo info;
    ASSERT_TRUE(pl::discOpen("data/level1/tex.bin", &info));
    EXPECT_EQ(info.length, 70u);
    std::memset(out, 0xEE, sizeof(out));
    // From offset 32 the file has 70 - 32 = 38 bytes left, so the other 26 of the 64 must arrive
    // as zeros.
    EXPECT_EQ(readAll(info, out, 64, 32), pl::DISC_STATE_END);
    EXPECT_EQ(std::memcmp(out, data + 32, 38), 0);
    for (int i = 38; i < 64; ++i)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[64], 0xEE) << "nothing beyond the transfer is touched";
    // The count covers the whole transfer, padding included.
    EXPECT_EQ(info.block.transferred, 64u);
    EXPECT_TRUE(pl::discClose(&info));
    EXPECT_FALSE(pl::discClose(&info));
}

TEST_F(DiscFixture, RequestsThatBreakTheDrivesRulesAreRefused)
{
    pl::DiscFileInfo info;
    ASSERT_TRUE(pl::discOpen("data/level1/tex.bin", &info));
    struct Case
    {
        std::size_t shift;
        std::uint32_t length;
        std::uint32_t offset;
    };
    // In turn: buffer off by one byte, length not a multiple of 32, offset not a multiple of 4,
    // and buffer aligned to 16 only.
    const Case cases[] = {{1, 32, 0}, {0, 33, 0}, {0, 32, 2}, {16, 32, 0}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE(pl::discReadAsync(&info, out + c.shift, c.length, c.offset, nullptr, 2));
        EXPECT_EQ(pl::discGetCommandBlockStatus(&info.block), pl::DISC_STATE_FATAL_ERROR);
    }
    EXPECT_EQ(pl::discGetStats().refused, 4u);
    EXPECT_TRUE(pl::discReadAsync(&info, out, 32, 4, nullptr, 2)) << "offsets need only be word aligned";
    pl::discClose(&info);
    EXPECT_FALSE(pl::discReadAsync(&info, out, 32, 0, nullptr, 2)) << "a closed file cannot be read";
}

TEST_F(DiscFixture, FaultsAndBusyPolls)
{
    pl::DiscFileInfo info;
    ASSERT_TRUE(pl::discOpen("data/level1/tex.bin", &info));
    pl::discSetBusyPolls(4);
    int polls = 0;
    EXPECT_EQ(readAll(info, out, 32, 0, &polls), pl::DISC_STATE_END);
    EXPECT_EQ(polls, 3) << "busy for the first polls, done on the fourth";

    pl::discSetBusyPolls(0);
    // Lets one read through, then fails the next two; the fourth succeeds again.
    pl::discFailReads(2, pl::DISC_STATE_RETRY, 1);
    EXPECT_EQ(readAll(info, out, 32, 0), pl::DISC_STATE_END);
    // The read before this left file data here, so refill to make a stray write visible.
    std::memset(out, 0xEE, 32);
    EXPECT_EQ(readAll(info, out, 32, 0), pl::DISC_STATE_RETRY);
    EXPECT_EQ(out[0], 0xEE) << "a failed read delivers nothing";
    EXPECT_EQ(readAll(info, out, 32, 0), pl::DISC_STATE_RETRY);
    EXPECT_EQ(readAll(info, out, 32, 0), pl::DISC_STATE_END);
    EXPECT_EQ(pl::discGetStats().failed, 2u);
}

// -2 stands for "not called yet"; the callback is a plain function, so its result has to go
// through a global.
std::int32_t g_callbackResult = -2;
void onDone(std::int32_t result, pl::DiscFileInfo*) { g_callbackResult = result; }

TEST_F(DiscFixture, TheCallbackHearsTheEnd)
{
    pl::DiscFileInfo info;
    ASSERT_TRUE(pl::discOpen("data/level1/tex.bin", &info));
    pl::discSetBusyPolls(2);
    g_callbackResult = -2;
    ASSERT_TRUE(pl::discReadAsync(&info, out, 64, 0, &onDone, 2));
    EXPECT_EQ(pl::discGetCommandBlockStatus(&info.block), pl::DISC_STATE_BUSY);
    EXPECT_EQ(g_callbackResult, -2);
    EXPECT_EQ(pl::discGetCommandBlockStatus(&info.block), pl::DISC_STATE_END);
    // The callback runs inside the poll that finishes the read and receives the byte count, not a
    // state.
    EXPECT_EQ(g_callbackResult, 64);
}

} // namespace
