#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/MemorySystem/kMemorySystem_Chunk.h"
#include "engine/MemorySystem/kMemorySystem_FixedAllocator.h"

namespace
{

// Segments carved from local buffers, so the pool is observed on its own.
struct PoolFixture : ::testing::Test
{
    static constexpr std::size_t SEG = 4096;
    alignas(16) std::uint8_t mem[3][SEG];
    kFixedAllocator pool;
    void SetUp() override { pool.initialise(64, 16); }

    std::size_t capacity() const
    {
        const std::size_t first = (sizeof(kFixedAllocator::tSegment) + 15) & ~std::size_t(15);
        return (SEG - first) / 64;
    }
};

TEST_F(PoolFixture, CapacityFollowsTheSegmentHeaderSize)
{
    pool.addSegment(mem[0], SEG);
    EXPECT_EQ(pool.partialSegments().head->capacity, capacity());
    EXPECT_EQ(pool.partialSegments().head->dataStart,
              mem[0] + ((sizeof(kFixedAllocator::tSegment) + 15) & ~std::size_t(15)));
}

TEST_F(PoolFixture, FreshChunksInAddressOrderThenLastFreedFirst)
{
    pool.addSegment(mem[0], SEG);
    void* a = pool.malloc();
    void* b = pool.malloc();
    void* c = pool.malloc();
    EXPECT_EQ(static_cast<std::uint8_t*>(b) - static_cast<std::uint8_t*>(a), 64);
    EXPECT_EQ(static_cast<std::uint8_t*>(c) - static_cast<std::uint8_t*>(b), 64);
    EXPECT_EQ(static_cast<kChunk*>(a)->size, 64u);
    EXPECT_EQ(static_cast<kChunk*>(b)->tag, static_cast<std::uint8_t*>(b) - mem[0]);
    EXPECT_EQ(pool.free(a), nullptr);
    EXPECT_EQ(pool.free(b), nullptr);
    // Untouched chunks come first, then freed ones, last freed first.
    std::vector<void*> rest;
    for (std::size_t i = 3; i < capacity(); ++i)
        rest.push_back(pool.malloc());
    EXPECT_EQ(pool.malloc(), b);
    EXPECT_EQ(pool.malloc(), a);
    EXPECT_EQ(pool.malloc(), nullptr) << "a full pool asks for a segment";
}

TEST_F(PoolFixture, FullSegmentReturnsToTheHeadOfThePartialList)
{
    pool.addSegment(mem[0], SEG);
    std::vector<void*> first;
    for (std::size_t i = 0; i < capacity(); ++i)
        first.push_back(pool.malloc());
    EXPECT_EQ(pool.partialSegments().head, nullptr);
    EXPECT_EQ(pool.fullSegments().head, reinterpret_cast<kFixedAllocator::tSegment*>(mem[0]));
    pool.addSegment(mem[1], SEG);
    void* fromSecond = pool.malloc();
    EXPECT_GE(static_cast<std::uint8_t*>(fromSecond), mem[1]);
    pool.free(first[5]);
    EXPECT_EQ(pool.partialSegments().head, reinterpret_cast<kFixedAllocator::tSegment*>(mem[0]));
    EXPECT_EQ(pool.fullSegments().head, nullptr);
    EXPECT_EQ(pool.malloc(), first[5]);
}

// The list holds exactly these segments in this order, each back link
// pointing at the word that points to its segment.
void expectLinked(const ktList<kFixedAllocator::tSegment>& list, std::vector<std::uint8_t*> order)
{
    const kFixedAllocator::tSegment* const* expectedBack = &list.head;
    const kFixedAllocator::tSegment* s = list.head;
    for (std::uint8_t* mem : order)
    {
        ASSERT_EQ(s, reinterpret_cast<kFixedAllocator::tSegment*>(mem));
        EXPECT_EQ(s->back, expectedBack);
        expectedBack = &s->next;
        s = s->next;
    }
    EXPECT_EQ(s, nullptr);
}

TEST_F(PoolFixture, SegmentsInsideTheListsStayLinkedWhenTheirNeighboursMove)
{
    // Three full segments, the middle one of the full list gets a chunk back.
    std::vector<void*> chunks[3];
    for (int i = 0; i < 3; ++i)
    {
        pool.addSegment(mem[i], SEG);
        for (std::size_t c = 0; c < capacity(); ++c)
            chunks[i].push_back(pool.malloc());
    }
    expectLinked(pool.fullSegments(), {mem[2], mem[1], mem[0]});
    EXPECT_EQ(pool.free(chunks[1][7]), nullptr);
    expectLinked(pool.partialSegments(), {mem[1]});
    expectLinked(pool.fullSegments(), {mem[2], mem[0]});
    // Two more leave the full list from its head and its tail.
    EXPECT_EQ(pool.free(chunks[0][3]), nullptr);
    EXPECT_EQ(pool.free(chunks[2][4]), nullptr);
    expectLinked(pool.partialSegments(), {mem[2], mem[0], mem[1]});
    expectLinked(pool.fullSegments(), {});
    // A release into a partial segment inside the list moves nothing.
    EXPECT_EQ(pool.free(chunks[0][5]), nullptr);
    expectLinked(pool.partialSegments(), {mem[2], mem[0], mem[1]});
    // Allocation serves the head until it is full, which moves it over.
    EXPECT_EQ(pool.malloc(), chunks[2][4]);
    expectLinked(pool.partialSegments(), {mem[0], mem[1]});
    expectLinked(pool.fullSegments(), {mem[2]});
}

TEST_F(PoolFixture, SecondEmptySegmentIsHandedBackWhileTheFirstStaysCached)
{
    pool.addSegment(mem[0], SEG);
    pool.addSegment(mem[1], SEG);
    void* inSecond = pool.malloc(); // head is the newest segment
    pool.partialSegments();
    ASSERT_GE(static_cast<std::uint8_t*>(inSecond), mem[1]);
    // Make the first segment hold one chunk too.
    std::vector<void*> chunks;
    for (std::size_t i = 1; i < capacity(); ++i)
        chunks.push_back(pool.malloc());
    void* inFirst = pool.malloc();
    ASSERT_LT(static_cast<std::uint8_t*>(inFirst), mem[0] + SEG);
    for (void* c : chunks)
        EXPECT_EQ(pool.free(c), nullptr);
    EXPECT_EQ(pool.free(inFirst), nullptr);
    EXPECT_EQ(pool.cachedSegment(), reinterpret_cast<kFixedAllocator::tSegment*>(mem[0]));
    EXPECT_EQ(pool.free(inSecond), reinterpret_cast<kFixedAllocator::tSegment*>(mem[1]));
    EXPECT_EQ(pool.cachedSegment(), reinterpret_cast<kFixedAllocator::tSegment*>(mem[0]));
    // After the cache is emptied a pool with no partial segment has nothing.
    EXPECT_EQ(pool.freeCachedSegment(), reinterpret_cast<kFixedAllocator::tSegment*>(mem[0]));
    EXPECT_EQ(pool.malloc(), nullptr);
}

} // namespace
