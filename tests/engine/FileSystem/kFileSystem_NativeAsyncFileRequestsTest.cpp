/*
 * Drives the asynchronous disc reader against a simulated drive. A file is registered for a file
 * handle, a read of 2048-byte sectors is requested for a read handle, polling moves the transfer
 * on, and asking for the result gives the read handle back once the read has ended. The later
 * tests go through a reader object that does the asking itself and keeps the final state. Faults
 * and busy polls are set on the simulator before the request they are meant for.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem_Hooks.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{

struct ReaderFixture : ::testing::Test
{
    kNativeAsyncFileRequestsWii* reader = nullptr;
    std::vector<unsigned char> bytes;
    // The drive takes only aligned destinations, as the unaligned read further down shows. Each
    // row holds four sectors.
    alignas(32) unsigned char buffer[4][8192];

    void SetUp() override
    {
        // The simulated disc is global, so files and faults left by another test are cleared
        // before this one adds its own.
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        pl::discResetDriveStatus();
        // 5000 bytes are two whole sectors and 904 bytes of a third, so sector 2 is the last one
        // with data and sector 3 lies wholly beyond the end.
        bytes.resize(5000);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 13);
        pl::discAddFile("DATA/FILE.BIN", bytes.data(), bytes.size());
        pl::discAddFile("OTHER.BIN", bytes.data(), 100);
        ASSERT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::create(*kMemorySystem::get().getDefaultHeap(), 16));
        reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
        ASSERT_TRUE(reader->initialise());
    }
    void TearDown() override
    {
        // The reader goes first, while the files it has registered still exist.
        ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
        kErrorSystem::destroy();
        pl::discClearFaults();
        pl::discRemoveAllFiles();
    }
};

TEST_F(ReaderFixture, HandlesAreHandedOutFromTheFreeStack)
{
    // The path differs from the disc's name in case and slash, yet finds the file.
    EXPECT_EQ(reader->addAsyncFile(kTokenPath("data\\file.bin")), 0);
    EXPECT_EQ(reader->addAsyncFile(kTokenPath("missing.bin")), -1);
    EXPECT_EQ(reader->addAsyncFile(kTokenPath("other.bin")), 1) << "the missing file's handle is reused";
    pl::discSetBusyPolls(3);
    // There are three read handles, handed out from 2 down to 0. With none left the answer is -2,
    // which means ask again later, unlike the final -1.
    EXPECT_EQ(reader->requestAsyncRead(buffer[0], 0, 1, 0), 2);
    EXPECT_EQ(reader->requestAsyncRead(buffer[1], 0, 1, 0), 1);
    EXPECT_EQ(reader->requestAsyncRead(buffer[2], 0, 1, 1), 0);
    EXPECT_EQ(reader->requestAsyncRead(buffer[3], 0, 1, 0), -2);
    // No read handle is free at this point, so -1 instead of -2 shows that the range is judged
    // before a handle is looked for.
    EXPECT_EQ(reader->requestAsyncRead(buffer[3], 3, 1, 0), -1) << "wholly beyond the file";
    for (kAsyncReadHandle h : {2, 1, 0})
        reader->returnReadHandle(h);
    EXPECT_EQ(reader->getActiveReadCount(), 0);
}

TEST_F(ReaderFixture, ALastPartialSectorIsRoundedToThirtyTwoBytes)
{
    const kAsyncFileHandle f = reader->addAsyncFile(kTokenPath("DATA/FILE.BIN"));
    // Four sectors are asked for, but only the 904 bytes from offset 4096 are left. The transfer
    // is cut to 29 blocks of 32 bytes, which is 928.
    const kAsyncReadHandle r = reader->requestAsyncRead(buffer[0], 2, 4, f);
    ASSERT_GE(r, 0);
    keReadResult state = READ_PENDING;
    unsigned long length = 0;
    while (state == READ_PENDING)
    {
        reader->pollAsyncReadRequests(false);
        // The call that reports the end also gives the handle back, so the loop must stop there
        // and not ask again.
        ASSERT_TRUE(reader->asyncReadCompleted(r, state, length));
    }
    EXPECT_EQ(state, READ_FINISHED);
    EXPECT_EQ(length, 928u); // 5,000 - 4,096 = 904 bytes, rounded up
    // Only the file's own 904 bytes are compared; the last 24 are padding from the rounding.
    EXPECT_EQ(std::memcmp(buffer[0], bytes.data() + 4096, 904), 0);
    EXPECT_FALSE(reader->asyncReadCompleted(r, state, length)) << "the handle went back to the free stack";
}

TEST_F(ReaderFixture, PendingReadsKeepTheirHandleUntilCollected)
{
    const kAsyncFileHandle f = reader->addAsyncFile(kTokenPath("DATA/FILE.BIN"));
    pl::discSetBusyPolls(2);
    const kAsyncReadHandle r = reader->requestAsyncRead(buffer[0], 0, 1, f);
    keReadResult state;
    unsigned long length;
    // No poll has run yet, so the read is still pending. Asking about a pending read does not use
    // up its handle.
    ASSERT_TRUE(reader->asyncReadCompleted(r, state, length));
    EXPECT_EQ(state, READ_PENDING);
    ASSERT_TRUE(reader->asyncReadCompleted(r, state, length)) << "still valid";

    // Removing the file while its read is pending keeps it open until a poll
    // after the read ended; its handle is then reused.
    reader->removeAsyncFile(f);
    // Handle 0 is still held by the removed file, so the next file gets 1.
    EXPECT_EQ(reader->addAsyncFile(kTokenPath("OTHER.BIN")), 1);
    reader->returnReadHandle(r);
    EXPECT_EQ(reader->getActiveReadCount(), 0);
    // Ending the read is not enough to free the file's handle; this poll does it.
    reader->pollAsyncReadRequests(false);
    EXPECT_EQ(reader->addAsyncFile(kTokenPath("OTHER.BIN")), f);
}

TEST_F(ReaderFixture, CancelledReadsReportTheirState)
{
    const kAsyncFileHandle f = reader->addAsyncFile(kTokenPath("DATA/FILE.BIN"));
    pl::discFailReads(1, pl::DISC_STATE_CANCELED);
    const kAsyncReadHandle r = reader->requestAsyncRead(buffer[0], 0, 1, f);
    reader->pollAsyncReadRequests(false);
    keReadResult state;
    unsigned long length;
    ASSERT_TRUE(reader->asyncReadCompleted(r, state, length));
    EXPECT_EQ(state, READ_CANCELLED);
}

// A drive error never fails a read: the poll that meets it hands control to
// the disc-error hook once and leaves the read pending; the poll after the
// drive recovered finishes it with the file's bytes.
int g_discErrors = 0;

TEST_F(ReaderFixture, DriveErrorsKeepAReadPendingAndCallTheErrorScreen)
{
    const std::int32_t statuses[] = {pl::DISC_STATE_FATAL_ERROR, pl::DISC_STATE_COVER_OPEN,
                                     pl::DISC_STATE_WRONG_DISK,  pl::DISC_STATE_NO_DISK,
                                     pl::DISC_STATE_RETRY};
    kFileSystemHooks hooks;
    // The lambda captures nothing, so it counts in a global, which is set to 0 again for each
    // status.
    hooks.discError = [] { ++g_discErrors; };
    kFileSystemHooks::connect(hooks);
    const kAsyncFileHandle f = reader->addAsyncFile(kTokenPath("DATA/FILE.BIN"));
    for (const std::int32_t status : statuses)
    {
        SCOPED_TRACE(status);
        g_discErrors = 0;
        pl::discFailReads(1, status);
        // The fill makes sure that the bytes compared below come from this transfer and not from
        // the round before.
        std::memset(buffer[0], 0xEE, 2048);
        const kAsyncReadHandle r = reader->requestAsyncRead(buffer[0], 1, 1, f);
        ASSERT_GE(r, 0);
        // Starts as the opposite of what is expected, so the check below proves that the call
        // wrote the state.
        keReadResult state = READ_FINISHED;
        unsigned long length = 0;
        reader->pollAsyncReadRequests(false);
        ASSERT_TRUE(reader->asyncReadCompleted(r, state, length));
        EXPECT_EQ(state, READ_PENDING) << "the error keeps the read pending";
        EXPECT_EQ(g_discErrors, 1);
        EXPECT_EQ(reader->getActiveReadCount(), 1);
        // The fault was set for one read only, so the drive has recovered by this poll.
        reader->pollAsyncReadRequests(false);
        ASSERT_TRUE(reader->asyncReadCompleted(r, state, length));
        EXPECT_EQ(state, READ_FINISHED);
        EXPECT_EQ(length, 2048u);
        EXPECT_EQ(std::memcmp(buffer[0], bytes.data() + 2048, 2048), 0);
        EXPECT_EQ(g_discErrors, 1) << "the recovered drive calls the error screen no more";
    }
    // Puts the default hooks back, so that later tests do not call this counter.
    kFileSystemHooks::connect(kFileSystemHooks());
}

TEST_F(ReaderFixture, AReaderObjectAsksAgainUntilARequestIsFree)
{
    const kAsyncFileHandle f = reader->addAsyncFile(kTokenPath("DATA/FILE.BIN"));
    pl::discSetBusyPolls(1);
    kAsyncReadHandle held[3];
    // Takes all three read handles, so that the object below finds none.
    for (auto& h : held)
        h = reader->requestAsyncRead(buffer[0], 0, 1, f);
    kNativeAsyncFile file;
    // True does not mean that a request was taken: the object holds -2 and has yet to get one.
    EXPECT_TRUE(file.startRead(buffer[1], 1, 1, static_cast<unsigned long>(f)));
    EXPECT_EQ(file.getReadHandle(), -2);
    EXPECT_FALSE(file.pollCompletion());
    for (kAsyncReadHandle h : held)
        reader->returnReadHandle(h);
    int polls = 0;
    // The limit of 20 polls lets the test fail rather than hang if the read never ends.
    while (!file.pollCompletion() && polls < 20)
    {
        reader->pollAsyncReadRequests(false);
        ++polls;
    }
    EXPECT_EQ(file.getState(), READ_FINISHED);
    EXPECT_EQ(std::memcmp(buffer[1], bytes.data() + 2048, 2048), 0);
}

TEST_F(ReaderFixture, AReaderObjectEndsReadsThatCanNeverBeServed)
{
    const kAsyncFileHandle f = reader->addAsyncFile(kTokenPath("DATA/FILE.BIN"));
    kNativeAsyncFile beyond;
    beyond.startRead(buffer[0], 3, 1, static_cast<unsigned long>(f));
    EXPECT_FALSE(beyond.pollCompletion());
    EXPECT_EQ(beyond.getState(), READ_FAILED) << "wholly beyond the file: failed, not asked for again";
    EXPECT_EQ(reader->getActiveReadCount(), 0);

    kNativeAsyncFile unaligned;
    // Four bytes off the 32-byte alignment. The read has failed as soon as startRead returns,
    // without a poll.
    unaligned.startRead(buffer[0] + 4, 0, 1, static_cast<unsigned long>(f));
    EXPECT_EQ(unaligned.getState(), READ_FAILED) << "the drive refuses it";

    // A cancelled read is final: no data, and no new request is taken.
    pl::discFailReads(1, pl::DISC_STATE_CANCELED);
    std::memset(buffer[1], 0xEE, 2048);
    kNativeAsyncFile cancelled;
    cancelled.startRead(buffer[1], 0, 1, static_cast<unsigned long>(f));
    // Only one read was set to fail, so a second request would succeed and put the file's first
    // byte, 0, over the 0xEE. Five rounds give such a request time to show.
    for (int i = 0; i < 5; ++i)
    {
        reader->pollAsyncReadRequests(false);
        EXPECT_FALSE(cancelled.pollCompletion());
    }
    EXPECT_EQ(cancelled.getState(), READ_CANCELLED);
    EXPECT_EQ(buffer[1][0], 0xEE);
    EXPECT_EQ(reader->getActiveReadCount(), 0);
    EXPECT_EQ(reader->requestAsyncRead(buffer[2], 0, 1, f), 2) << "every request is free again";
    reader->returnReadHandle(2);
}

TEST_F(ReaderFixture, AbandoningAReadWaitsForItsTransfer)
{
    const kAsyncFileHandle f = reader->addAsyncFile(kTokenPath("DATA/FILE.BIN"));
    pl::discSetBusyPolls(40);
    kNativeAsyncFile file;
    file.startRead(buffer[0], 0, 1, static_cast<unsigned long>(f));
    ASSERT_TRUE(file.isInFlight());
    // Nothing polls the reader here, so abandon has to see the 40 busy polls through itself. If it
    // returned earlier, the drive could still write into a buffer the caller has already reused.
    file.abandon();
    EXPECT_FALSE(file.isInFlight());
    EXPECT_EQ(reader->getActiveReadCount(), 0) << "the transfer ended before abandon returned";
    EXPECT_EQ(std::memcmp(buffer[0], bytes.data(), 2048), 0);
}

} // namespace
