/*
 * Checks files opened through the file system and read synchronously from the simulated disc. A
 * file keeps a 1 KB buffer: small reads and seeks inside it are served from memory, while the
 * whole kilobytes of a large read go around it. The tests tell the two apart by the simulator's
 * count of transfers and the offset of the last one, so the statistics are reset just before the
 * step being measured. The last test adds an archive in front of the disc.
 */
#include <cstring>
#include <memory>

#include "engine/FileSystem/kFileSystem_NativeWii.h"
#include "kFileSystem_TestSupport.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{
using disctest::pattern;

struct NativeFixture : disctest::DiscFixture
{
    std::vector<std::uint8_t> bytes = pattern(10000);
    void SetUp() override
    {
        DiscFixture::SetUp();
        pl::discAddFile("DATA/BIG.BIN", bytes.data(), bytes.size());
        pl::discAddFile("DATA/EMPTY.BIN", nullptr, 0);
        ASSERT_TRUE(kFileSystem::create(kString("kFileSystem"), *kMemorySystem::get().getDefaultHeap()));
    }
    // The caller owns the file returned and must delete it.
    kFile* open(const char* path) { return fs().open(kTokenPath(path), FILE_OPEN_READ, FILE_OPEN_MODE); }
};

struct NativeFileDeleter
{
    // Files held this way are deleted when the test body ends, before the fixture's TearDown runs.
    void operator()(kFile* f) const { delete f; }
};
using tNativeFile = std::unique_ptr<kFile, NativeFileDeleter>;

TEST_F(NativeFixture, SequentialReadsGoThroughTheBufferAndLargeOnesAroundIt)
{
    tNativeFile f(open("data\\big.bin"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 10000);
    unsigned char out[4000];
    EXPECT_EQ(f->read(out, 100), 100);
    EXPECT_EQ(pl::discGetStats().reads, 1u);
    EXPECT_EQ(pl::discGetStats().lastLength, 1024u) << "one transfer fills the 1 KB buffer";

    pl::discResetStats();
    // The buffer holds bytes 0 to 1023 and gives 924 from offset 100. The two whole kilobytes from
    // 1024 go around it, and the last 28 bytes come from a refill at 3072: 924 + 2048 + 28 = 3000.
    EXPECT_EQ(f->read(out, 3000), 3000);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 100, 3000), 0);
    const pl::DiscStats s = pl::discGetStats();
    EXPECT_EQ(s.reads, 2u) << "the temporary array, then the refill";
    EXPECT_EQ(s.lastOffset, 3072u);
    EXPECT_EQ(f->tell(), 3100);

    // Reads never pass the end; the next read answers 0.
    EXPECT_EQ(f->lseek(9990, SEEKMODE_SET), 9990);
    EXPECT_FALSE(f->atEndOfFile());
    EXPECT_EQ(f->read(out, 100), 10);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 9990, 10), 0);
    EXPECT_TRUE(f->atEndOfFile()) << "at the end means position == size";
    EXPECT_EQ(f->read(out, 100), 0);
    // At the end from the last byte on.
    disctest::expectAtEndOfFile(*f, {{9998, false}, {9999, true}, {10000, true}, {0, false}});
}

TEST_F(NativeFixture, SeeksInsideTheBufferDoNotTouchTheDisc)
{
    tNativeFile f(open("DATA/BIG.BIN"));
    ASSERT_TRUE(f);
    unsigned char out[64];
    // Nothing buffered: the buffer is filled from offset 96.
    EXPECT_EQ(f->lseek(100, SEEKMODE_SET), 100);
    // Transfers start on a multiple of 32, so 100 is rounded down to 96 and the next read skips
    // the first 4 bytes of the buffer.
    EXPECT_EQ(pl::discGetStats().lastOffset, 96u);
    EXPECT_EQ(f->read(out, 10), 10);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 100, 10), 0);
    pl::discResetStats();
    // The read above moved the position to 110, so 5 back is 105, still inside the buffer that
    // starts at 96.
    EXPECT_EQ(f->lseek(-5, SEEKMODE_CUR), 105);
    EXPECT_EQ(f->read(out, 4), 4);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 105, 4), 0);
    EXPECT_EQ(pl::discGetStats().reads, 0u);
    EXPECT_EQ(f->lseek(-10, SEEKMODE_END), 9990);
    EXPECT_EQ(f->read(out, 64), 10);
}

TEST_F(NativeFixture, SeeksPastTheEndAnswerThePositionAskedForAndReadNothing)
{
    tNativeFile f(open("DATA/BIG.BIN"));
    ASSERT_TRUE(f);
    unsigned char out[64];
    ASSERT_EQ(f->read(out, 40), 40); // something buffered at the start
    struct Case
    {
        std::int64_t offset;
        eSeekMode mode;
        std::int64_t position;
    };
    // The order matters: the last two cases are relative to the position the case before them
    // left, 12048 + 7 = 12055 and 12055 - 55 = 12000. 10010 is past the end but still in the
    // file's last 32-byte block, which runs to 10015.
    const Case cases[] = {
        {10000, SEEKMODE_SET, 10000},   {10010, SEEKMODE_SET, 10010}, {10033, SEEKMODE_SET, 10033},
        {100000, SEEKMODE_SET, 100000}, {5, SEEKMODE_END, 10005},     {2048, SEEKMODE_END, 12048},
        {7, SEEKMODE_CUR, 12055},       {-55, SEEKMODE_CUR, 12000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "seek " << c.offset << " mode " << c.mode);
        pl::discResetStats();
        EXPECT_EQ(f->lseek(c.offset, c.mode), c.position);
        EXPECT_EQ(f->tell(), c.position);
        EXPECT_TRUE(f->atEndOfFile());
        EXPECT_EQ(f->read(out, sizeof(out)), 0);
        EXPECT_EQ(f->tell(), c.position) << "a read at the end leaves the position";
        EXPECT_EQ(pl::discGetStats().reads, 0u) << "nothing past the end is read";
    }
    // The file reads normally again once the position is inside it.
    EXPECT_EQ(f->lseek(-2010, SEEKMODE_CUR), 9990);
    EXPECT_EQ(f->read(out, sizeof(out)), 10);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 9990, 10), 0);
    EXPECT_EQ(f->lseek(50, SEEKMODE_SET), 50);
    EXPECT_EQ(f->read(out, 8), 8);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 50, 8), 0);
}

TEST_F(NativeFixture, ClosedFilesAndEmptyFiles)
{
    tNativeFile f(open("DATA/BIG.BIN"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->close());
    unsigned char out[8];
    EXPECT_EQ(f->read(out, 8), -1);
    EXPECT_EQ(f->write(out, 8), -1);
    EXPECT_EQ(f->lseek(0, SEEKMODE_SET), -1);
    EXPECT_EQ(f->tell(), -1);
    EXPECT_EQ(f->size(), -1);
    // A closed file counts as being at its end, so a loop that reads until then stops.
    EXPECT_TRUE(f->atEndOfFile());

    // An empty file is absent for size-based lookups but opens directly.
    EXPECT_EQ(fs().size(kTokenPath("DATA/EMPTY.BIN")), 0u);
    tNativeFile e(open("DATA/EMPTY.BIN"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->read(out, 8), 0);
    // Unlike a file with data, an empty one does not take a position past its end: the answer is
    // 0, not 5.
    EXPECT_EQ(e->lseek(5, SEEKMODE_SET), 0);
    EXPECT_TRUE(e->atEndOfFile());
    EXPECT_EQ(open(""), nullptr);
    EXPECT_EQ(open("DATA/MISSING.BIN"), nullptr);
    EXPECT_EQ(e->write(out, 1), -1) << "the disc is read-only";
}

TEST_F(NativeFixture, DriveErrorsAreWaitedOutAndCancelledReadsGiveNothing)
{
    tNativeFile f(open("DATA/BIG.BIN"));
    ASSERT_TRUE(f);
    unsigned char out[16];
    pl::discSetBusyPolls(3);
    // A synchronous read has no pending answer to give, so it waits inside the call until the
    // drive has recovered and the data is there.
    pl::discFailReads(1, pl::DISC_STATE_COVER_OPEN);
    EXPECT_EQ(f->read(out, 16), 16) << "the error screen runs, then the read goes on";
    EXPECT_EQ(std::memcmp(out, bytes.data(), 16), 0);

    // A second file starts with nothing buffered, so its read must reach the drive and meet the
    // fault. The first file would answer from its buffer.
    tNativeFile g(open("DATA/BIG.BIN"));
    pl::discFailReads(1, pl::DISC_STATE_CANCELED);
    std::memset(out, 0xEE, sizeof out);
    // The cancelled read also leaves the position at 0, which is why the next one gives the file's
    // first 16 bytes.
    EXPECT_EQ(g->read(out, 16), 0);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(g->read(out, 16), 16) << "the next read goes to the disc again";
    EXPECT_EQ(std::memcmp(out, bytes.data(), 16), 0);
}

TEST_F(NativeFixture, TheArchiveIsTriedBeforeTheDisc)
{
    const auto packed = pattern(300, 7);
    // The two copies differ in size, 13 bytes here and 300 in the archive, so the size alone tells
    // which one was opened.
    pl::discAddFile("BOTH.TXT", "from the disc", 13);
    const auto pak = disctest::archive({disctest::file("both.txt", packed)});
    pl::discAddFile("MAIN.PAK", pak.data(), pak.size());
    ASSERT_TRUE(fs().addPakFileSystem(kString("MAIN.PAK")));
    // The disc's file system and the archive. The archive was added later but is asked first.
    EXPECT_EQ(fs().getFileSystemCount(), 2);
    tNativeFile f(open("BOTH.TXT"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 300) << "the archive's copy";
    EXPECT_EQ(fs().size(kTokenPath("both.txt")), 300u);
    EXPECT_TRUE(fs().exists(kTokenPath("DATA/BIG.BIN"))) << "the disc answers what the archive lacks";
    // A request without the read flag asks each file system to open directly;
    // the archive refuses writes, the disc opens its file and writes fail.
    tNativeFile w(fs().open(kTokenPath("DATA/BIG.BIN"), FILE_OPEN_WRITE, FILE_OPEN_MODE));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->write("x", 1), -1);
}
} // namespace
