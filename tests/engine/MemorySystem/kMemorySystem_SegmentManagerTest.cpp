// The segment manager's address lookups on segments placed where each test
// wants them: inside one region that a test memory hands out block by block
// at the offsets the test chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_OSMemory.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"

namespace
{

// One arena: a region of REGION bytes (page-aligned) whose next block starts
// at the offset the test sets (the page table, taken first, at 0; segments
// from BASE on). Releases change nothing.
class PlacedMemory : public kOSMemory
{
public:
    static constexpr std::size_t REGION = 20u << 20;
    static constexpr std::size_t BASE = 1u << 20;

    PlacedMemory() : m_region(static_cast<std::uint8_t*>(std::aligned_alloc(4096, REGION))) {}
    ~PlacedMemory() override { std::free(m_region); }
    long getNumMemArenas() override { return 1; }
    void* allocate(long, std::size_t size) override
    {
        if (!m_region || m_next + size > REGION)
            return nullptr;
        return m_region + m_next;
    }
    void deallocate(long, void*) override {}

    void placeNextAt(std::size_t offset) { m_next = BASE + offset; }
    std::uint8_t* at(std::size_t offset) const { return m_region + BASE + offset; }

private:
    std::uint8_t* m_region;
    std::size_t m_next = 0;
};

struct Placed
{
    std::size_t offset, dataSize;
};

struct SegmentLookups : ::testing::Test
{
    PlacedMemory memory;
    kSegmentManager segments;
    kHeap first{"First", &memory, &segments, nullptr, true, false};
    kHeap second{"Second", &memory, &segments, nullptr, true, false};

    void SetUp() override { ASSERT_TRUE(segments.initialise(&memory)); }

    struct Live
    {
        std::uint8_t* data;
        std::size_t size;
        kHeap* heap;
    };
    std::vector<Live> place(const std::vector<Placed>& where)
    {
        std::vector<Live> live;
        for (std::size_t i = 0; i < where.size(); ++i)
        {
            memory.placeNextAt(where[i].offset);
            std::size_t size = where[i].dataSize;
            kHeap* heap = i % 2 ? &second : &first;
            auto* data = static_cast<std::uint8_t*>(segments.allocSegment(size, heap));
            EXPECT_NE(data, nullptr) << i;
            if (data)
                live.push_back({data, size, heap});
        }
        return live;
    }
    // Every segment's first and last data byte report its heap; its header
    // and the byte after its data report no data; a byte that no block
    // covers reports nothing.
    void expectOwners(const std::vector<Live>& live, const char* what)
    {
        for (std::size_t i = 0; i < live.size(); ++i)
        {
            const Live& s = live[i];
            EXPECT_EQ(segments.whatHeap(s.data), s.heap) << what << " " << i;
            EXPECT_EQ(segments.whatHeap(s.data + s.size - 1), s.heap) << what << " " << i;
            EXPECT_EQ(segments.whatHeap(s.data + s.size / 2), s.heap) << what << " " << i;
            EXPECT_EQ(segments.whatHeap(s.data - 1), nullptr) << what << " " << i;
            const kSegmentManager::tSegmentHeader* block = segments.findBlock(s.data - 8);
            ASSERT_NE(block, nullptr) << what << " " << i;
            EXPECT_EQ(block->heap, s.heap) << what << " " << i;
            EXPECT_EQ(block->dataStart, s.data) << what << " " << i;
        }
        int stack = 0;
        EXPECT_EQ(segments.whatHeap(&stack), nullptr) << what;
        EXPECT_EQ(segments.findBlock(&stack), nullptr) << what;
    }
};

// Blocks that meet inside a page (one ends where the next starts, in the
// same page, with a gap of a few bytes between two others), and one far
// enough away that the owner table must grow to take it.
TEST_F(SegmentLookups, EveryAddressFindsTheSegmentThatHoldsIt)
{
    const std::size_t a = 4096 * 3 + 512;
    const std::size_t aBlock = kSegmentManager::blockSizeFor(9000);
    const std::vector<Placed> where = {
        {a, 9000},                                          // ends in a page...
        {a + aBlock, 5000},                                 // ...where this one starts
        {a + aBlock + kSegmentManager::blockSizeFor(5000) + 64, 4096}, // 64 bytes after it
        {PlacedMemory::REGION - (2u << 20), 65536},         // past the first 16 MB
    };
    std::vector<Live> live = place(where);
    ASSERT_EQ(live.size(), where.size());
    EXPECT_TRUE(segments.keepsOwnerTable());
    expectOwners(live, "all live");
    // The gap of 64 bytes between the second block's end and the third.
    const std::uint8_t* gap = memory.at(a + aBlock + kSegmentManager::blockSizeFor(5000) + 8);
    EXPECT_EQ(segments.findBlock(gap), nullptr);
    EXPECT_EQ(segments.whatHeap(gap), nullptr);

    // Released segments are no longer found, their neighbours still are.
    for (std::size_t released : {std::size_t{1}, std::size_t{3}})
    {
        std::size_t size = 0;
        segments.freeSegment(live[released].data, size);
        EXPECT_EQ(size, live[released].size);
        EXPECT_EQ(segments.whatHeap(live[released].data), nullptr) << released;
        EXPECT_EQ(segments.findBlock(live[released].data), nullptr) << released;
    }
    expectOwners({live[0], live[2]}, "two released");
    std::size_t size = 0;
    segments.freeSegment(live[0].data, size);
    segments.freeSegment(live[2].data, size);
    EXPECT_EQ(segments.getCommittedBytes(), 0u);
}

// Two blocks that start in one page (segments shorter than a page, which no
// heap asks for): the owner table cannot describe them, and the page-table
// chains answer from then on, for those and later segments alike.
TEST_F(SegmentLookups, SegmentsStartingInOnePageAreFoundThroughTheChains)
{
    const std::vector<Placed> where = {
        {8192, 4096},                                              // owner table kept
        {8192 + kSegmentManager::blockSizeFor(4096) + 1024, 200},  // starts in one page...
        {8192 + kSegmentManager::blockSizeFor(4096) + 1536, 300},  // ...with this one
        {2u << 20, 70000},
    };
    std::vector<Live> live = place({where[0]});
    ASSERT_EQ(live.size(), 1u);
    EXPECT_TRUE(segments.keepsOwnerTable());
    std::vector<Live> more = place({where[1], where[2], where[3]});
    live.insert(live.end(), more.begin(), more.end());
    ASSERT_EQ(live.size(), where.size());
    EXPECT_FALSE(segments.keepsOwnerTable());
    expectOwners(live, "chains");
    for (const Live& s : live)
    {
        std::size_t size = 0;
        segments.freeSegment(s.data, size);
        EXPECT_EQ(segments.whatHeap(s.data), nullptr);
    }
}

} // namespace
