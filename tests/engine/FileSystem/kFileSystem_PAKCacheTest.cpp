#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/FileSystem/kFileSystem_MemoryManagement.h"
#include "kFileSystem_TestSupport.h"
#include "platform/Disc/plDisc_Sim.h"
#include "tools/pak/paklayout.h"

namespace
{
using disctest::archive;
using disctest::file;
using disctest::pattern;
constexpr std::uint32_t SECTOR = 2048;

struct CacheFixture : disctest::DiscFixture
{
    std::int32_t request(const char* name) { return pak().requestAsyncLoad(kTokenPath(name)); }
    const std::uint8_t* data(const char* name, unsigned long* size = nullptr)
    {
        return static_cast<const std::uint8_t*>(pak().getAsyncFileData(kTokenPath(name), size));
    }
    void release(const char* name) { fs().releaseAsyncFileData(kTokenPath(name)); }
    std::int32_t blocks() { return pak().getCacheBlocks().getCount(); }
};

TEST_F(CacheFixture, NeighboursRequestedTogetherAreReadWithOneTransfer)
{
    const auto a = pattern(100, 1), b = pattern(3000, 2), c = pattern(50, 3), far = pattern(10, 4);
    ASSERT_TRUE(mount(archive({file("A", a), file("B", b), file("C", c), file("FAR", far, 300 * SECTOR + 16)})));
    EXPECT_EQ(request("C"), kFileSystemPAK::ASYNC_REQUESTED);
    EXPECT_EQ(request("A"), kFileSystemPAK::ASYNC_REQUESTED);
    EXPECT_EQ(request("B"), kFileSystemPAK::ASYNC_REQUESTED);
    EXPECT_EQ(request("B"), kFileSystemPAK::ASYNC_PENDING);
    EXPECT_EQ(blocks(), 1) << "A and B joined C's block";
    // 300 sectors from the anchor: a block of its own although the span
    // would be well under 1 MB.
    EXPECT_EQ(request("FAR"), kFileSystemPAK::ASYNC_REQUESTED);
    EXPECT_EQ(blocks(), 2);

    pl::discResetStats();
    cacheTick(8);
    EXPECT_EQ(pl::discGetStats().reads, 0u) << "a block waits 8 ticks for neighbours";
    unsigned long size = 0;
    EXPECT_EQ(data("A", &size), nullptr);
    EXPECT_EQ(size, 100u) << "the size is known before the data";
    cacheTick(3);
    EXPECT_EQ(pl::discGetStats().reads, 2u) << "one transfer per block";
    for (const char* n : {"A", "B", "C", "FAR"})
        EXPECT_EQ(request(n), kFileSystemPAK::ASYNC_READY) << n;
    const std::uint8_t* pa = data("A", &size);
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(std::memcmp(pa, a.data(), a.size()), 0);
    EXPECT_EQ(std::memcmp(data("B"), b.data(), b.size()), 0);
    EXPECT_EQ(std::memcmp(data("C"), c.data(), c.size()), 0);
    EXPECT_EQ(std::memcmp(data("FAR"), far.data(), far.size()), 0);
    const kFileDirectoryFile* first = pak().getEntry(0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pa - first->offset) % 1024, 0u) << "sectors start 1 KB aligned";
    for (const char* n : {"A", "B", "C", "FAR"})
        release(n);
    EXPECT_EQ(data("A"), nullptr) << "released data is not handed out";
}

TEST_F(CacheFixture, ReleasedBlocksStayForAWhileAndServeNewRequestsWithoutATransfer)
{
    const auto a = pattern(500, 1);
    ASSERT_TRUE(mount(archive({file("A", a), file("B", pattern(20, 2))})));
    request("A");
    cacheTick(12);
    ASSERT_EQ(request("A"), kFileSystemPAK::ASYNC_READY);
    release("A");
    EXPECT_EQ(pak().getCacheBlocks().begin()->getReferences(), 0);
    cacheTick(100);
    pl::discResetStats();
    // Still loaded: a new request joins the block and is ready at the next
    // poll, without a transfer.
    EXPECT_EQ(request("A"), kFileSystemPAK::ASYNC_REQUESTED);
    EXPECT_EQ(request("A"), kFileSystemPAK::ASYNC_READY);
    EXPECT_EQ(std::memcmp(data("A"), a.data(), a.size()), 0);
    EXPECT_EQ(pl::discGetStats().reads, 0u);
    release("A");
    cacheTick(16); // the block is 128 ticks old
    EXPECT_EQ(blocks(), 1) << "discarded only when older than 128 ticks";
    cacheTick(1);
    EXPECT_EQ(blocks(), 0);
    EXPECT_EQ(pak().getEntry(0)->flags, 0u) << "a discarded block clears its entries";
    EXPECT_EQ(kCachePool::total_free_memory(), kFileSystemPAK::POOL_SIZE);
}

TEST_F(CacheFixture, ARequestInsideALoadingRunIsReadyWhenTheTransferEnds)
{
    ASSERT_TRUE(mount(archive({file("A", pattern(100)), file("B", pattern(100)), file("C", pattern(100))})));
    request("A");
    request("C");
    pl::discSetBusyPolls(6);
    cacheTick(9);
    const kFileCacheBlock& block = *pak().getCacheBlocks().begin();
    ASSERT_TRUE(block.isLoading());
    EXPECT_EQ(request("B"), kFileSystemPAK::ASYNC_REQUESTED);
    EXPECT_EQ(block.getReferences(), 3);
    unsigned long size = 0;
    EXPECT_EQ(data("B", &size), nullptr);
    EXPECT_EQ(size, 100u);
    cacheTick(8);
    EXPECT_EQ(request("B"), kFileSystemPAK::ASYNC_READY);
}

TEST_F(CacheFixture, UnderPoolPressureUnusedBlocksAreDiscardedAtOnce)
{
    // Two files of 1.5 MB fill the 3 MB pool.
    const std::uint32_t big = 768 * SECTOR;
    ASSERT_TRUE(mount(archive({file("A", pattern(big, 1), SECTOR), file("B", pattern(big, 2), SECTOR + big),
                               file("C", pattern(1000, 3), SECTOR + 2 * big)})));
    request("A");
    request("B");
    cacheTick(12);
    ASSERT_EQ(request("A"), kFileSystemPAK::ASYNC_READY);
    ASSERT_EQ(request("B"), kFileSystemPAK::ASYNC_READY);
    EXPECT_EQ(kCachePool::total_free_memory(), 0u);
    release("A");
    request("C");
    cacheTick(9);
    EXPECT_EQ(blocks(), 2) << "A went at once to make room; B is still in use";
    cacheTick(2);
    EXPECT_EQ(request("C"), kFileSystemPAK::ASYNC_READY);
    EXPECT_EQ(request("B"), kFileSystemPAK::ASYNC_READY);
    EXPECT_EQ(request("A"), kFileSystemPAK::ASYNC_REQUESTED) << "A must be read again";

    // Nothing can be discarded while B and C are in use: A waits.
    cacheTick(12);
    EXPECT_EQ(request("A"), kFileSystemPAK::ASYNC_PENDING);
    release("B");
    cacheTick(3);
    EXPECT_EQ(request("A"), kFileSystemPAK::ASYNC_READY);
    release("A");
    release("C");
}

TEST_F(CacheFixture, ImpossibleRequestsFailInsteadOfWaitingForEver)
{
    const auto huge = pattern(kFileSystemPAK::POOL_SIZE + 1, 5);
    ASSERT_TRUE(mount(archive({file("SMALL", pattern(64)), file("HUGE", huge), file("LATE", pattern(64))})));
    EXPECT_EQ(request("HUGE"), kFileSystemPAK::ASYNC_NOT_FOUND) << "larger than the pool";
    EXPECT_EQ(request("NOT.THERE"), kFileSystemPAK::ASYNC_NOT_FOUND);
    EXPECT_EQ(blocks(), 0);

    // A cancelled transfer hands nothing over: the requests fail.
    pl::discFailReads(1, pl::DISC_STATE_CANCELED);
    request("SMALL");
    cacheTick(12);
    EXPECT_EQ(data("SMALL"), nullptr);
    EXPECT_EQ(request("SMALL"), kFileSystemPAK::ASYNC_NOT_FOUND);
    cacheTick(1);
    EXPECT_EQ(blocks(), 0) << "the failed block goes with its last request";
    EXPECT_EQ(kCachePool::total_free_memory(), kFileSystemPAK::POOL_SIZE);
    EXPECT_EQ(request("SMALL"), kFileSystemPAK::ASYNC_REQUESTED) << "a new request tries again";
    cacheTick(12);
    EXPECT_EQ(request("SMALL"), kFileSystemPAK::ASYNC_READY);
    release("SMALL");
}

// Puts the files on the disc and starts the reader with them registered in
// order (their handles counting up from 0).
void startReader(kNativeAsyncFileRequestsWii*& reader, std::initializer_list<const char*> registered)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    ASSERT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16));
    reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    ASSERT_TRUE(reader->initialise());
    std::int32_t next = 0;
    for (const char* name : registered)
        ASSERT_EQ(reader->addAsyncFile(kTokenPath(name)), next++) << name;
    ASSERT_TRUE(kFileSystem::create(kString("kFileSystem"), heap));
}

TEST_F(CacheFixture, TheCacheReadsThroughTheHandleTheArchiveWasRegisteredUnder)
{
    // Another file holds handle 0 and has different bytes at the archive's
    // sectors: reading through 0 would hand out the wrong data.
    const auto a = pattern(300, 5);
    const auto bytes = archive({file("A", a)});
    const std::vector<std::uint8_t> other(bytes.size(), 0xEE);
    pl::discAddFile("OTHER.BIN", other.data(), other.size());
    pl::discAddFile("MAIN.PAK", bytes.data(), bytes.size());
    startReader(reader, {"OTHER.BIN", "MAIN.PAK"});
    ASSERT_TRUE(fs().addPakFileSystem(kString("MAIN.PAK")));
    EXPECT_EQ(pak().getAsyncFile(), 1);
    request("A");
    cacheTick(12);
    ASSERT_EQ(request("A"), kFileSystemPAK::ASYNC_READY);
    EXPECT_EQ(std::memcmp(data("A"), a.data(), a.size()), 0);
    release("A");
}

TEST_F(CacheFixture, AnArchiveTheReaderDoesNotKnowLoadsNothingAsynchronously)
{
    const auto a = pattern(300, 6);
    const auto bytes = archive({file("A", a)});
    pl::discAddFile("MAIN.PAK", bytes.data(), bytes.size());
    startReader(reader, {});
    ASSERT_TRUE(fs().addPakFileSystem(kString("MAIN.PAK")));
    EXPECT_EQ(pak().getAsyncFile(), -1);
    request("A");
    cacheTick(12);
    EXPECT_EQ(request("A"), kFileSystemPAK::ASYNC_NOT_FOUND);
    cacheTick(1);
    EXPECT_EQ(kCachePool::total_free_memory(), kFileSystemPAK::POOL_SIZE);
    kFile* f = fs().open(kTokenPath("A"), FILE_OPEN_READ, FILE_OPEN_MODE);
    ASSERT_NE(f, nullptr) << "synchronous reads do not need the reader";
    std::vector<std::uint8_t> out(a.size());
    EXPECT_EQ(f->read(out.data(), static_cast<unsigned long>(out.size())),
              static_cast<std::int32_t>(a.size()));
    EXPECT_EQ(out, a);
    delete f;
}

TEST_F(CacheFixture, AReadBeyondTheEndOfTheReadersFileFails)
{
    // The reader's file is shorter than the archive it stands for: the read
    // of LATE lies wholly beyond it.
    const auto bytes = archive({file("EARLY", pattern(64)), file("LATE", pattern(64), 10 * SECTOR)});
    pl::discAddFile("MAIN.PAK", bytes.data(), bytes.size());
    pl::discAddFile("SHORT.PAK", bytes.data(), 4 * SECTOR);
    startReader(reader, {"SHORT.PAK"});
    ASSERT_TRUE(fs().addPakFileSystem(kString("MAIN.PAK")));
    pak().setAsyncFile(0);
    request("LATE");
    cacheTick(12);
    EXPECT_EQ(request("LATE"), kFileSystemPAK::ASYNC_NOT_FOUND);
    request("EARLY");
    cacheTick(12);
    EXPECT_EQ(request("EARLY"), kFileSystemPAK::ASYNC_READY);
    release("EARLY");
}

TEST_F(CacheFixture, AnEmptyFileAtTheVeryEndOfTheArchiveLoadsBothWays)
{
    // The empty file's data starts where the archive ends: on a sector
    // boundary (no sector of the archive holds it) and inside the last sector.
    for (const std::uint64_t at : {std::uint64_t(2 * SECTOR), std::uint64_t(2 * SECTOR + 16)})
    {
        SCOPED_TRACE(at);
        const auto bytes = archive({file("A", pattern(100)), file("EMPTY", {}, at)});
        ASSERT_EQ(bytes.size(), at);
        ASSERT_TRUE(mount(bytes));

        kFile* f = fs().open(kTokenPath("EMPTY"), FILE_OPEN_READ, FILE_OPEN_MODE);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->size(), 0);
        std::uint8_t out[16];
        EXPECT_EQ(f->read(out, sizeof(out)), 0);
        delete f;

        EXPECT_EQ(request("EMPTY"), kFileSystemPAK::ASYNC_REQUESTED);
        cacheTick(12);
        EXPECT_EQ(request("EMPTY"), kFileSystemPAK::ASYNC_READY);
        unsigned long size = 1;
        EXPECT_NE(data("EMPTY", &size), nullptr);
        EXPECT_EQ(size, 0u);
        release("EMPTY");
        TearDown();
        SetUp();
    }
}

TEST_F(CacheFixture, SynchronousReadsWaitForTheCacheAndDestructionForTransfers)
{
    const auto a = pattern(4000, 9);
    ASSERT_TRUE(mount(archive({file("A", a), file("B", pattern(100))})));
    request("B");
    pl::discSetBusyPolls(50);
    cacheTick(9);
    ASSERT_TRUE(pak().getCacheBlocks().begin()->isLoading());
    kFile* f = fs().open(kTokenPath("A"), FILE_OPEN_READ, FILE_OPEN_MODE);
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> out(4000);
    EXPECT_EQ(f->read(out.data(), 4000), 4000);
    EXPECT_EQ(out, a);
    EXPECT_FALSE(pak().getCacheBlocks().begin()->isLoading()) << "the read waited for the transfer";
    delete f;

    // A transfer still running when the archive goes is waited for before
    // its buffer returns to the pool.
    pl::discSetBusyPolls(1000);
    request("A");
    cacheTick(10);
    EXPECT_GT(reader->getActiveReadCount(), 0);
    kFileSystem::destroy();
    EXPECT_EQ(reader->getActiveReadCount(), 0);
}

// A level's load in miniature: its first two files are asked for together
// (they lie 200 sectors apart, so one transfer reads them and everything
// between), and once they are in, a third that lies between them. Answers
// the frames until all three are ready. The disc is unmounted afterwards.
int levelLoadFrames(CacheFixture& fixture, const std::vector<std::uint8_t>& disc)
{
    if (!fixture.mount(disc))
        return -1;
    int frames = 0;
    bool thirdAsked = false;
    fixture.request("LEVELS\\OURS.TBW");
    fixture.request("SOUNDS\\OURS.XSB");
    for (; frames < 100; ++frames)
    {
        const bool firstTwo = fixture.request("LEVELS\\OURS.TBW") == kFileSystemPAK::ASYNC_READY &&
                              fixture.request("SOUNDS\\OURS.XSB") == kFileSystemPAK::ASYNC_READY;
        if (firstTwo && !thirdAsked)
        {
            fixture.request("OBJECTS\\OURS.NIF");
            thirdAsked = true;
        }
        else if (firstTwo && fixture.request("OBJECTS\\OURS.NIF") == kFileSystemPAK::ASYNC_READY)
            break;
        fixture.cacheTick();
    }
    kFileSystem::destroy();
    ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
    pl::discRemoveAllFiles();
    return frames;
}

std::vector<std::uint8_t> packed(const std::vector<pakformat::File>& files, const paklayout::Layout* layout)
{
    std::vector<pakformat::File> placed;
    std::string error;
    EXPECT_TRUE(paklayout::place(files, layout, placed, error)) << error;
    return archive(placed);
}

// Another level's file that grows, or a new file put among the level's, moves
// the level's files on the disc, and with them the transfers its load takes
// and the frames it lasts: a recorded session of the level would no longer
// replay. Packed with the layout of the disc the session was made on, the
// level's files stay where they were and its load lasts as long.
TEST_F(CacheFixture, ALevelLoadsInAsManyFramesWhateverElseTheDiscHolds)
{
    const std::vector<pakformat::File> before = {
        file("LEVELS\\OTHER.TBW", pattern(300 * SECTOR, 1)), file("LEVELS\\OURS.TBW", pattern(100, 2)),
        file("OBJECTS\\OURS.NIF", pattern(500, 3)), file("OBJECTS\\PADDING.NIF", pattern(198 * SECTOR, 4)),
        file("SOUNDS\\OURS.XSB", pattern(300, 5))};
    std::vector<pakformat::File> made;
    std::string error;
    ASSERT_TRUE(paklayout::place(before, nullptr, made, error));
    paklayout::Layout layout;
    ASSERT_TRUE(paklayout::parse(paklayout::write(made), layout, error)) << error;
    const int recorded = levelLoadFrames(*this, archive(made));
    // One transfer for the first two after the 8-tick wait, and the third
    // with them: ready at the poll after it is asked for.
    EXPECT_EQ(recorded, 11);

    struct tChange
    {
        const char* label;
        std::vector<pakformat::File> files;
    } changes[] = {
        {"the other level grows", before},
        {"a file in the level's folder grows", before},
        {"a new file among the level's", before},
    };
    changes[0].files[0].bytes.resize(400 * SECTOR);
    changes[1].files[3].bytes.resize(260 * SECTOR);
    changes[2].files.push_back(file("LEVELS\\PAD.BIN", pattern(80 * SECTOR, 6)));
    for (const tChange& c : changes)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(levelLoadFrames(*this, packed(c.files, &layout)), recorded);
    }
    // In name order alone the level's files move: the two first no longer
    // share a transfer and the third needs one of its own, each after a wait.
    EXPECT_GT(levelLoadFrames(*this, packed(changes[1].files, nullptr)), recorded);
    EXPECT_GT(levelLoadFrames(*this, packed(changes[2].files, nullptr)), recorded);
}

} // namespace
