/*
 * Exercises heaps through the shared memory system, from single blocks up to whole segments and
 * the registry of heaps. The parameterised tests use only promises that hold in both modes, while
 * the arena tests also pin chunk sizes, block kinds and committed bytes. Both fixtures give each
 * test a heap of its own and at teardown check live bytes, compact, check committed bytes and
 * destroy the heap, in that order. The memory system itself outlives the tests, so its counters
 * and heap count are compared with a value read at the start of the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/MemorySystem/kMemorySystem_Chunk.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

namespace
{

std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// A heap of its own per test, in the arena mode (segments, pools, free lists)
// or in the system-block mode; every test releases what it allocated.
struct HeapFixture : ::testing::TestWithParam<bool>
{
    kMemorySystem& ms = kMemorySystem::get();
    kABCHeap* heap = nullptr;
    bool system() const { return GetParam(); }

    void SetUp() override
    {
        // The last argument picks the mode: false for arenas, true for system blocks.
        heap = ms.createHeap("HeapTest", nullptr, true, GetParam());
        ASSERT_NE(heap, nullptr);
    }
    void TearDown() override
    {
        // Live bytes are checked before compacting, so a leaked block is reported as a leak and
        // not only as a segment that could not go. Compacting must come before the next check,
        // because a pool may still cache one empty segment after its last block is freed.
        EXPECT_EQ(heap->getAllocationBytes(), 0) << "test leaked blocks";
        heap->compactHeap();
        EXPECT_EQ(heap->getCommitBytes(), 0) << "segments still held";
        ms.destroyHeap(heap);
    }
    void* alloc(std::size_t size, std::size_t alignment = 16) { return ms.malloc(size, alignment, heap); }
};

// Runs every parameterised test twice and ends its name in the mode, so a failure shows at once
// which mode broke.
INSTANTIATE_TEST_SUITE_P(Modes, HeapFixture, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "SystemBlocks" : "Arenas"; });

TEST_P(HeapFixture, EveryAlignmentIsHonouredAndTheBlockStillFindsItsHeap)
{
    struct Case
    {
        std::size_t size, alignment, expected;
    };
    // The expected alignment is the requested one but at least 16, so a request for 1 or 8 still
    // gives 16. The last three rows sit on the size limits between the small, medium and large
    // paths of the arena mode.
    const Case cases[] = {{1, 1, 16},    {1, 8, 16},      {10, 16, 16},  {100, 32, 32},  {100, 64, 64},
                          {200, 64, 64}, {3000, 64, 64},  {40000, 64, 64}, {7, 128, 128}, {0, 16, 16},
                          {240, 16, 16}, {241, 16, 16},   {32752, 16, 16}};
    for (const Case& c : cases)
    {
        auto* p = static_cast<std::uint8_t*>(alloc(c.size, c.alignment));
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(addr(p) % c.expected, 0u) << "size " << c.size << " alignment " << c.alignment;
        EXPECT_EQ(ms.whatHeap(p), heap);
        // Looks up the last requested byte as well. A block of size 0 has none, so its start is
        // used again instead of the byte before it.
        EXPECT_EQ(ms.whatHeap(p + (c.size ? c.size - 1 : 0)), heap);
        kChunk* chunk = kChunk::fromUser(p);
        EXPECT_EQ(chunk->marker, kChunk::MARKER);
        // The user pointer lies at least the 16 header bytes after its chunk and at most the
        // alignment. With alignment 16 the distance is therefore exactly 16; with 64 it may be
        // anything from 16 to 64.
        EXPECT_GE(addr(p) - addr(chunk), 16u);
        EXPECT_LE(addr(p) - addr(chunk), std::max<std::size_t>(c.alignment, 16));
        EXPECT_GE(kMemorySystem::getUsableSize(p), c.size ? c.size : 16);
        // Fills the whole request, so a block shorter than promised would have a neighbour or its
        // bookkeeping overwritten before the release.
        std::memset(p, 0x5A, c.size);
        ms.free(p);
    }
}

TEST_P(HeapFixture, StatisticsFollowLiveBlocks)
{
    void* a = alloc(100);
    void* b = alloc(1000);
    void* c = alloc(50000);
    // The statistics count whole chunks, header and rounding included, so the expected sum comes
    // from the chunk headers and not from the 51,100 bytes requested.
    const std::int32_t chunks = kChunk::fromUser(a)->size + kChunk::fromUser(b)->size + kChunk::fromUser(c)->size;
    EXPECT_EQ(heap->getAllocationBytes(), chunks);
    EXPECT_EQ(heap->getAllocationPeak(), chunks);
    EXPECT_GT(heap->getCommitBytes(), 0);
    ms.free(c);
    ms.free(b);
    ms.free(a);
    EXPECT_EQ(heap->getAllocationBytes(), 0);
    // The peak stays at the highest total reached and does not fall with the releases.
    EXPECT_EQ(heap->getAllocationPeak(), chunks);
}

TEST_P(HeapFixture, ArrayCountsRoundTripForEveryElementSize)
{
    // Products such as 17 x 3 = 51 are no multiple of 16, so a count worked out from the rounded
    // block size would come back too high. A count of 0 also has to survive, on a request of 0
    // bytes.
    for (std::uint32_t elementSize : {1u, 2u, 3u, 4u, 12u, 16u, 48u, 100u})
        for (std::uint32_t count : {0u, 1u, 5u, 17u, 300u})
        {
            void* p = alloc(static_cast<std::size_t>(count) * elementSize, 64);
            ASSERT_NE(p, nullptr);
            ms.setArrayCount(p, count, elementSize);
            EXPECT_EQ(ms.getArrayCount(p, elementSize), count) << elementSize << " x " << count;
            ms.free(p);
        }
}

TEST_P(HeapFixture, ReleasesThatNoHeapHandedOutAreRefused)
{
    // The counter belongs to the memory system and not to this heap, so only its growth is
    // checked: one each for the stack address, the static address and the second release.
    const std::uint32_t before = ms.getRefusedFrees();
    int onStack = 0;
    static int inStatic = 0;
    ms.free(&onStack);
    ms.free(&inStatic);
    void* p = alloc(64);
    ms.free(p);
    ms.free(p); // second release
    EXPECT_EQ(ms.getRefusedFrees(), before + 3);
    // The heap is still sound.
    void* q = alloc(64);
    void* r = alloc(64);
    // If the second release had put the block on a free list twice, these two allocations could
    // return the same address.
    EXPECT_NE(q, r);
    ms.free(q);
    ms.free(r);
}

TEST_P(HeapFixture, ExhaustionAnswersNull)
{
    // The first size does not fit in 32 bits. The second does, but adding the 16-byte header takes
    // it past the largest signed 32-bit value, so a total computed in that width would wrap.
    // Neither failure may leave anything in the statistics.
    EXPECT_EQ(alloc(std::size_t(1) << 40), nullptr);
    EXPECT_EQ(alloc(0x7FFFFFFF), nullptr);
    EXPECT_EQ(heap->getAllocationBytes(), 0);
}

// --- arena mode: the three paths and their layouts ---

struct ArenaHeap : ::testing::Test
{
    kMemorySystem& ms = kMemorySystem::get();
    kABCHeap* heap = nullptr;
    void SetUp() override { heap = ms.createHeap("ArenaHeap", nullptr, true, false); }
    void TearDown() override
    {
        EXPECT_EQ(heap->getAllocationBytes(), 0);
        heap->compactHeap();
        EXPECT_EQ(heap->getCommitBytes(), 0);
        ms.destroyHeap(heap);
    }
    void* alloc(std::size_t size, std::size_t alignment = 16) { return ms.malloc(size, alignment, heap); }
};

TEST_F(ArenaHeap, SizeThresholdsChooseThePath)
{
    struct Case
    {
        std::size_t size, alignment;
        std::uint8_t kind;
        std::uint32_t chunkSize; // 0: not checked
    };
    // The path depends on the request plus header space, before rounding: 16 bytes, or 64 when the
    // alignment is 64. So 241 + 16 = 257 is medium and rounds up to 288, as does 193 + 64.
    // Requests of 32751 and 32752 both end with chunks of 32768 but take different paths. Large
    // totals are not rounded to 32, as 100016 shows.
    const Case cases[] = {
        {0, 16, kChunk::KIND_SMALL, 32},          // served as 16 bytes
        {1, 16, kChunk::KIND_SMALL, 32},          // never the 16-byte pool
        {240, 16, kChunk::KIND_SMALL, 256},       // total 256: still small
        {241, 16, kChunk::KIND_MEDIUM, 288},      // rounded to 32
        {192, 64, kChunk::KIND_SMALL, 256},
        {193, 64, kChunk::KIND_MEDIUM, 288},
        {32751, 16, kChunk::KIND_MEDIUM, 32768},  // total 32767
        {32752, 16, kChunk::KIND_LARGE, 32768},   // total reaches 32768
        {100000, 16, kChunk::KIND_LARGE, 100016},
    };
    for (const Case& c : cases)
    {
        void* p = alloc(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        const kChunk* chunk = kChunk::fromUser(p);
        EXPECT_EQ(chunk->kind, c.kind) << c.size << "/" << c.alignment;
        EXPECT_EQ(chunk->size, c.chunkSize) << c.size << "/" << c.alignment;
        ms.free(p);
    }
}

TEST_F(ArenaHeap, LargeBlockIsASegmentOfExactlyItsTotal)
{
    void* p = alloc(32752);
    // 32752 + 16 = 32768: the segment's own header is not part of the committed figure. The
    // release gives the segment back at once, without compacting.
    EXPECT_EQ(heap->getCommitBytes(), 32768);
    ms.free(p);
    EXPECT_EQ(heap->getCommitBytes(), 0);
}

TEST_F(ArenaHeap, ReleasesOfArenaMemoryOutsideAnyBlockAreRefused)
{
    // Arena memory that is no allocated block: a segment's header and page
    // links, the space between a small block's header and its user pointer,
    // and a block taken from the arena directly.
    const std::uint32_t before = ms.getRefusedFrees();
    auto* large = static_cast<std::uint8_t*>(alloc(50000));
    auto* small = static_cast<std::uint8_t*>(alloc(40));
    ASSERT_TRUE(large && small);
    void* physical = ms.physicalAlloc(4096, 0, 32, 1);
    ASSERT_NE(physical, nullptr);
    ms.free(large - 16 - 8);  // the segment's back pointer
    ms.free(large - 16 - 40); // inside its page links
    ms.free(small - 8);       // inside the small block's own header
    ms.free(static_cast<std::uint8_t*>(physical) + 64);
    EXPECT_EQ(ms.getRefusedFrees(), before + 4);
    // A refused release must leave the real headers untouched, or the proper releases below would
    // be refused too.
    EXPECT_EQ(kChunk::fromUser(large)->marker, kChunk::MARKER);
    EXPECT_EQ(kChunk::fromUser(small)->marker, kChunk::MARKER);
    ms.physicalFree(physical);
    ms.free(small);
    ms.free(large);
}

// Large blocks of two heaps, taken in turn, lie in neighbouring segments: the
// page where one segment ends and the next begins is listed under both. Every
// byte of each block still reports its own heap, and each release reaches it.
TEST_F(ArenaHeap, SegmentsSharingAPageKeepTheirOwnHeaps)
{
    // The fixture knows nothing of this second heap, so the test checks and destroys it itself.
    kABCHeap* other = ms.createHeap("ArenaNeighbour", nullptr, true, false);
    ASSERT_NE(other, nullptr);
    struct Block
    {
        std::uint8_t* p;
        std::size_t size;
        kABCHeap* heap;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 8; ++i)
    {
        kABCHeap* h = i % 2 ? other : heap;
        // Sizes run from 40,000 to 47,000, all on the large path and none a multiple of the
        // 4,096-byte page, which lets one segment end and the next begin inside the same page.
        const std::size_t size = 40000 + 1000 * static_cast<std::size_t>(i);
        blocks.push_back({static_cast<std::uint8_t*>(ms.malloc(size, 16, h)), size, h});
        ASSERT_NE(blocks.back().p, nullptr);
    }
    int sharedPages = 0;
    // Shifting by 12 gives the page number. A pair counts when the last byte of one block and the
    // first byte of another heap's block share a page; without such a pair the lookups below would
    // prove nothing about sharing.
    for (const Block& a : blocks)
        for (const Block& b : blocks)
            if (a.heap != b.heap && (addr(a.p + a.size - 1) >> 12) == (addr(b.p) >> 12))
                ++sharedPages;
    ASSERT_GT(sharedPages, 0) << "no two blocks of different heaps met on one page";
    for (const Block& b : blocks)
    {
        EXPECT_EQ(ms.whatHeap(b.p), b.heap);
        EXPECT_EQ(ms.whatHeap(b.p + b.size - 1), b.heap);
        EXPECT_EQ(ms.findHeap(b.p + b.size / 2), b.heap);
    }
    for (const Block& b : blocks)
        ms.free(b.p);
    EXPECT_EQ(heap->getAllocationBytes(), 0);
    EXPECT_EQ(other->getAllocationBytes(), 0);
    EXPECT_EQ(other->getCommitBytes(), 0);
    ms.destroyHeap(other);
}

TEST_F(ArenaHeap, MediumSegmentIsReleasedWhateverTheOrderOfFrees)
{
    // Must start in ascending order, since next_permutation stops after the last ordering; from
    // here it visits all 5! = 120.
    std::array<int, 5> order = {0, 1, 2, 3, 4};
    int permutations = 0;
    do
    {
        void* blocks[5];
        for (void*& b : blocks)
            b = alloc(10000);
        // Each block takes 10000 + 16 = 10016 bytes, already a multiple of 32, so five need 50,080
        // of the segment's 65,520. Once all five are free the segment must go back without
        // compacting, whichever block was last.
        ASSERT_EQ(heap->getCommitBytes(), 65536) << "five blocks share one medium segment";
        for (int i : order)
            ms.free(blocks[i]);
        ASSERT_EQ(heap->getCommitBytes(), 0) << "segment kept after freeing in order " << order[0] << order[1]
                                             << order[2] << order[3] << order[4];
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 120);
}

TEST_F(ArenaHeap, NeighbouringFreeChunksMergeSoTheirSpaceIsReused)
{
    void* a = alloc(8000);
    void* b = alloc(8000);
    void* c = alloc(8000);
    // Stays allocated through the frees below, so the segment is not released when the other three
    // blocks are gone.
    void* keep = alloc(8000);
    ASSERT_EQ(heap->getCommitBytes(), 65536);
    // Free the middle ones in an order that merges on both sides.
    ms.free(a);
    ms.free(c);
    ms.free(b);
    // 24,000 bytes now fit in the merged space without a new segment.
    void* big = alloc(23000);
    EXPECT_EQ(heap->getCommitBytes(), 65536);
    EXPECT_EQ(ms.whatHeap(big), heap);
    ms.free(big);
    ms.free(keep);
}

TEST_F(ArenaHeap, SplitLeavesNoSliverAndSmallExcessStaysInside)
{
    // One 65,520-byte free chunk is carved up: 1,024 + 30,016 + 30,016 leaves 4,464.
    void* a = alloc(1000);
    // 30000 + 16 = 30016 is already a multiple of 32, while 1000 + 16 = 1016 rounds up to 1024.
    void* b = alloc(30000);
    void* c = alloc(30000);
    ASSERT_EQ(kChunk::fromUser(a)->size, 1024u);
    ASSERT_EQ(kChunk::fromUser(b)->size, 30016u);
    ASSERT_EQ(heap->getCommitBytes(), 65536);

    struct Case
    {
        std::size_t request;
        std::uint32_t chunkSize;
    };
    const Case cases[] = {
        // The request plus 16 is rounded up to 32 before fitting.
        {4240, 4464}, // 4,256: 208 spare, handed out whole
        {4176, 4192}, // 4,192: 272 spare, split off as a free chunk
        {4432, 4464}, // 4,448: 16 spare, handed out whole
    };
    // Each pass needs the free 4,464 bytes whole again. After the second case the 4,192-byte chunk
    // must merge with the 272 split from it, otherwise the third request, 4,448 bytes, would not
    // fit and the committed size would grow.
    for (const Case& k : cases)
    {
        void* d = alloc(k.request);
        EXPECT_EQ(kChunk::fromUser(d)->size, k.chunkSize) << k.request;
        EXPECT_EQ(heap->getCommitBytes(), 65536) << k.request;
        ms.free(d);
    }
    ms.free(b);
    ms.free(a);
    ms.free(c);
}

TEST_F(ArenaHeap, PoolKeepsOneEmptySegmentUntilCompacted)
{
    const std::size_t segBytes = kHeap::getFixedAllocatorSegmentSize(32);
    std::vector<void*> blocks;
    // Two segments' worth of 32-byte chunks.
    const auto& pool = static_cast<kHeap*>(heap)->getFixedAllocator(32);
    // Stops as soon as the second segment is opened, so the first is full and the second holds a
    // single block. A request of 1 byte plus the header takes a 32-byte chunk.
    while (heap->getCommitBytes() < static_cast<std::int32_t>(2 * segBytes))
        blocks.push_back(alloc(1));
    ASSERT_EQ(heap->getCommitBytes(), static_cast<std::int32_t>(2 * segBytes));
    // Releasing in allocation order empties the first segment first, which becomes the cached one.
    // The last block then empties the second, and that one is handed back.
    for (void* b : blocks)
        ms.free(b);
    // One empty segment was handed back, the other stays cached.
    EXPECT_EQ(heap->getCommitBytes(), static_cast<std::int32_t>(segBytes));
    EXPECT_NE(pool.cachedSegment(), nullptr);
    void* again = alloc(1);
    EXPECT_EQ(heap->getCommitBytes(), static_cast<std::int32_t>(segBytes)) << "cached segment not reused";
    ms.free(again);
    heap->compactHeap();
    EXPECT_EQ(heap->getCommitBytes(), 0);
    EXPECT_EQ(pool.cachedSegment(), nullptr);
}

// --- the memory system's registry ---

TEST(MemorySystem, DefaultHeapRegistryAndLookups)
{
    kMemorySystem& ms = kMemorySystem::get();
    ASSERT_NE(ms.getDefaultHeap(), nullptr);
    EXPECT_STREQ(ms.getDefaultHeap()->getName(), "DefaultHeap");
    // The default heap is registered first and keeps index 0.
    EXPECT_EQ(ms.getHeapAt(0), ms.getDefaultHeap());
    EXPECT_EQ(ms.getHeap("DefaultHeap"), ms.getDefaultHeap());
    EXPECT_EQ(ms.getHeap("NoSuchHeap"), nullptr);
    EXPECT_EQ(ms.getHeap(nullptr), nullptr);
    static int staticObject;
    int stackObject;
    // For an address no heap owns, whatHeap falls back to the default heap while findHeap answers
    // null, so only findHeap can tell that an address is foreign.
    EXPECT_EQ(ms.whatHeap(&staticObject), ms.getDefaultHeap());
    EXPECT_EQ(ms.whatHeap(&stackObject), ms.getDefaultHeap());
    EXPECT_EQ(ms.findHeap(&staticObject), nullptr);
    EXPECT_GE(ms.getTotalOSMemory(), 0x100000u);
}

TEST(MemorySystem, DeregisteringKeepsTheOrderOfTheOthers)
{
    kMemorySystem& ms = kMemorySystem::get();
    // Other heaps, at least the default one, are already registered, so positions are taken
    // relative to this count.
    const int before = ms.getHeapCount();
    kABCHeap* a = ms.createHeap("OrderA", nullptr, true);
    kABCHeap* b = ms.createHeap("OrderB", nullptr, true);
    kABCHeap* c = ms.createHeap("OrderC", nullptr, true);
    ms.destroyHeap(b);
    ASSERT_EQ(ms.getHeapCount(), before + 2);
    // Removing the middle heap moves the later one down by one place instead of filling the gap in
    // some other order.
    EXPECT_EQ(ms.getHeapAt(before), a);
    EXPECT_EQ(ms.getHeapAt(before + 1), c);
    ms.deregisterHeap(b); // not registered any more: nothing changes
    EXPECT_EQ(ms.getHeapCount(), before + 2);
    ms.destroyHeap(a);
    ms.destroyHeap(c);
    EXPECT_EQ(ms.getHeapCount(), before);
}

TEST(MemorySystem, LongHeapNamesAreCutTo64Characters)
{
    kMemorySystem& ms = kMemorySystem::get();
    std::string name(100, 'h');
    kABCHeap* h = ms.createHeap(name.c_str(), nullptr, true);
    // Building the string from getName reads up to the terminator, so this also checks that one
    // follows the 64th character.
    EXPECT_EQ(std::string(h->getName()), name.substr(0, 64));
    ms.destroyHeap(h);
}

} // namespace
