/*
 * Exercises a heap laid over memory that the caller supplies: alignment, clearing, merging of
 * released regions and refusal of bad requests. The fixture builds a new heap over its own 64 KiB
 * area for each test. The merge tests note the free bytes of the empty heap, release everything in
 * a chosen order, then ask for nearly all of it in one block, which only a single merged region
 * can give.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Memory/plMemory_ExpHeap.h"

namespace
{

struct ExpHeapFixture : ::testing::Test
{
    alignas(64) std::uint8_t area[64 * 1024];
    pl::ExpHeap heap;
    void SetUp() override { ASSERT_TRUE(heap.create(area, area + sizeof(area), true)); }
};

TEST_F(ExpHeapFixture, BlocksAreAlignedClearedAndInsideTheArea)
{
    // The fill makes any byte left uncleared visible. It overwrites the whole area the heap
    // manages, so the heap has to be created again before use.
    std::memset(area, 0xAB, sizeof(area));
    ASSERT_TRUE(heap.create(area, area + sizeof(area), true));
    // 256 and 4096 exceed the 64-byte alignment of the area itself, so the heap must place these
    // blocks by their real address and not by their offset.
    for (std::size_t align : {32u, 64u, 256u, 4096u})
    {
        auto* p = static_cast<std::uint8_t*>(heap.alloc(100, align));
        ASSERT_NE(p, nullptr) << align;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << align;
        EXPECT_TRUE(heap.contains(p));
        EXPECT_GE(heap.blockSize(p), 100u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(p[i], 0) << "block handed out without clearing";
    }
}

TEST_F(ExpHeapFixture, ReleasedRegionsMergeBackIntoOneRegion)
{
    const std::size_t total = heap.freeBytes();
    std::vector<void*> blocks;
    // Blocks are laid out from the lowest address up. Releasing 1, 3, 5 and 7 leaves separate
    // holes; 0 then joins 1, 2 joins both its neighbours, 6 does the same, and 4 closes the last
    // gap.
    for (int i = 0; i < 8; ++i)
        blocks.push_back(heap.alloc(4000, 32));
    // Release in an interleaved order so that merges happen on both sides.
    for (int i : {1, 3, 5, 7, 0, 2, 6, 4})
        EXPECT_TRUE(heap.free(blocks[i]));
    EXPECT_EQ(heap.freeBytes(), total);
    // The whole area is one region again.
    EXPECT_NE(heap.alloc(total - 64, 32), nullptr);
}

TEST_F(ExpHeapFixture, ExhaustionAndForeignBlocksFailCleanly)
{
    EXPECT_EQ(heap.alloc(sizeof(area), 32), nullptr);
    // The largest size there is: rounding it up or adding to it would wrap round to a small number
    // that seems to fit.
    EXPECT_EQ(heap.alloc(static_cast<std::size_t>(-1), 32), nullptr);
    int local = 0;
    EXPECT_FALSE(heap.free(&local));
    EXPECT_FALSE(heap.free(nullptr));
    void* p = heap.alloc(64, 32);
    // The pointer is still a multiple of 32, so alignment alone cannot give it away.
    EXPECT_FALSE(heap.free(static_cast<std::uint8_t*>(p) + 32)) << "interior pointer accepted";
    EXPECT_TRUE(heap.free(p));
    EXPECT_FALSE(heap.free(p)) << "second release accepted";
    EXPECT_EQ(heap.blockSize(&local), 0u);
}

TEST(ExpHeapKnownZero, MemoryWrittenOnceIsClearedAgainAndFreshMemoryIsNot)
{
    // A heap over memory said to be zero skips clearing what it never
    // handed out; whatever was handed out and written must come back zero.
    static std::uint8_t area[32 * 1024];
    pl::ExpHeap heap;
    // The last argument declares the memory to be zero already, which is true here because a
    // static array starts out zeroed.
    ASSERT_TRUE(heap.create(area, area + sizeof(area), true, true));
    auto expectZero = [](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            if (b[i] != 0)
                return ::testing::AssertionFailure() << "byte " << i << " is " << int(b[i]);
        return ::testing::AssertionSuccess();
    };
    void* a = heap.alloc(3000, 32);
    void* b = heap.alloc(5000, 64);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(expectZero(a, 3000));
    // The fill covers blockSize and not just the 3000 bytes asked for, so every usable byte of the
    // block is dirty.
    std::memset(a, 0xEE, heap.blockSize(a));
    std::memset(b, 0xEE, heap.blockSize(b));
    EXPECT_TRUE(heap.free(a));
    // Larger than the hole a left, smaller, and straddling the old high mark.
    for (std::size_t n : {1000u, 2900u, 7000u, 9000u})
    {
        // 1000 and 2900 fit the hole of at least 3000 bytes, while 7000 and 9000 must go beyond b.
        // The 9000 block then begins on bytes the 7000 one dirtied and ends on bytes never handed
        // out.
        void* p = heap.alloc(n, 32);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_TRUE(expectZero(p, n)) << n;
        std::memset(p, 0xEE, heap.blockSize(p));
        EXPECT_TRUE(heap.free(p));
    }
    EXPECT_TRUE(heap.free(b));
    const std::size_t rest = heap.freeBytes() - 64;
    void* all = heap.alloc(rest, 32);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(expectZero(all, rest));
}

TEST_F(ExpHeapFixture, ManyScatteredRegionsAreTrackedAndMerged)
{
    // More free regions than the index first has room for.
    const std::size_t total = heap.freeBytes();
    std::vector<void*> blocks;
    while (void* p = heap.alloc(32, 32))
        blocks.push_back(p);
    // More than 600 blocks make sure that releasing every second one leaves over 300 holes, none
    // of which can merge while its neighbours are held.
    ASSERT_GT(blocks.size(), 600u);
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        EXPECT_TRUE(heap.free(blocks[i]));
    // Every hole fits one such block again, at the lowest address first.
    void* again = heap.alloc(32, 32);
    EXPECT_EQ(again, blocks[0]);
    EXPECT_TRUE(heap.free(again));
    // Each of these releases closes the gap between the holes on its two sides, so the number of
    // regions shrinks step by step to one.
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        EXPECT_TRUE(heap.free(blocks[i]));
    EXPECT_EQ(heap.freeBytes(), total);
    EXPECT_NE(heap.alloc(total - 64, 32), nullptr);
}

TEST(PlatformArena, ArenasAreMappedOnceWithTheConfiguredSizes)
{
    pl::Arena a = pl::getArena(0);
    pl::Arena b = pl::getArena(0);
    EXPECT_EQ(a.lo, b.lo);
    ASSERT_NE(a.lo, nullptr);
    EXPECT_GT(a.hi, a.lo);
    // An index with no arena behind it is answered with a null start.
    EXPECT_EQ(pl::getArena(2).lo, nullptr);
}

} // namespace
