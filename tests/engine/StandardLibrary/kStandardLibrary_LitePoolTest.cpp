#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_LitePool.h"
#include "engine/StandardLibrary/kStandardLibrary_SmallAllocator.h"
#include "kStandardLibrary_TestHeap.h"

namespace
{
std::uintptr_t addr(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

using tIntPool = ktLitePool<std::int32_t, 32>; // C = 1

// Records the order in which items are destroyed.
std::vector<int> g_litePoolDestroyed;
struct tTracked
{
    explicit tTracked(int i = 0) : id(i) {}
    tTracked(const tTracked&) = default;
    ~tTracked() { g_litePoolDestroyed.push_back(id); }
    int id;
    void* pointer = nullptr; // needs pointer alignment
};
using tTrackedPool = ktLitePool<tTracked, 32>;

// Checks the pool's bookkeeping against its pages: pages ascending by
// address, none empty, summary bits set exactly for full mask words.
template <class POOL>
void expectConsistent(const POOL& pool)
{
    const std::int32_t C = POOL::MASK_WORDS;
    for (std::int32_t p = 0; p < pool.getPageCount(); ++p)
    {
        if (p > 0)
        {
            EXPECT_LT(addr(pool.getPage(p - 1)), addr(pool.getPage(p)));
        }
        bool used = false;
        for (std::int32_t m = 0; m < C; ++m)
            used = used || pool.getPage(p)->getMasks()[m] != 0;
        EXPECT_TRUE(used) << "empty page " << p;
    }
    const std::uint32_t words = static_cast<std::uint32_t>(C * pool.getPageCount());
    EXPECT_GE(pool.getSummaryCount() * 32, words);
    for (std::uint32_t w = 0; w < pool.getSummaryCount() * 32; ++w)
    {
        const bool bit = (pool.getSummary(w / 32) >> (w % 32)) & 1u;
        const bool full = w < words && pool.getPage(static_cast<std::int32_t>(w / C))->getMasks()[w % C] == 0xFFFFFFFFu;
        EXPECT_EQ(bit, full) << "global word " << w;
    }
}

// The address of the lowest free slot over all pages, or 0 when every slot
// is in use.
template <class POOL>
std::uintptr_t lowestFreeSlot(const POOL& pool)
{
    for (std::int32_t p = 0; p < pool.getPageCount(); ++p)
        for (std::int32_t k = 0; k < POOL::MASK_WORDS * 32; ++k)
            if (!((pool.getPage(p)->getMasks()[k / 32] >> (k % 32)) & 1u))
                return addr(pool.getPage(p)) + POOL::SLOT_OFFSET + k * POOL::SLOT_SIZE;
    return 0;
}

TEST(kLitePool, PageLayoutFollowsTheItemType)
{
    EXPECT_EQ(tIntPool::SLOT_OFFSET, 4u);
    EXPECT_EQ(tIntPool::PAGE_SIZE, 4u + 32 * sizeof(std::int32_t));
    EXPECT_EQ((ktLitePool<char, 32>::PAGE_SIZE), 4u + 32u);
    // Slots of pointer-aligned items start at the next multiple of their
    // alignment; with an even mask-word count that is 4C itself.
    EXPECT_EQ(tTrackedPool::SLOT_OFFSET, alignof(tTracked) > 4 ? alignof(tTracked) : 4u);
    EXPECT_EQ((ktLitePool<void*, 128>::SLOT_OFFSET), 16u);
    EXPECT_EQ((ktLitePool<void*, 128>::PAGE_SIZE), 16u + 128 * sizeof(void*));
}

TEST(kLitePool, FirstAllocationCreatesAPageAndUsesSlotZero)
{
    tIntPool pool;
    std::int32_t* item = pool.alloc(17);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(*item, 17);
    ASSERT_EQ(pool.getPageCount(), 1);
    EXPECT_EQ(addr(item), addr(pool.getPage(0)) + 4);
    EXPECT_EQ(addr(pool.getPage(0)) % 16, 0u);
    EXPECT_EQ(pool.getPage(0)->getMasks()[0], 1u);
    pool.release(item);
    EXPECT_EQ(pool.getPageCount(), 0);
}

TEST(kLitePool, ALowerSecondPageMovesToTheFrontAndServesTheNextAllocations)
{
    tTestHeap heap;
    heap.prepareDescending(tIntPool::PAGE_SIZE, 2);
    tIntPool& pool = *heap.place<tIntPool>();

    std::vector<std::int32_t*> items;
    for (int i = 0; i < 32; ++i)
        items.push_back(pool.alloc(i));
    ASSERT_EQ(pool.getPageCount(), 1);
    kLitePool::kLitePage* first = pool.getPage(0);
    EXPECT_EQ(pool.getSummary(0), 1u); // word 0 full

    std::int32_t* item33 = pool.alloc(32);
    ASSERT_EQ(pool.getPageCount(), 2);
    EXPECT_EQ(pool.getPage(1), first);
    EXPECT_LT(addr(pool.getPage(0)), addr(first));
    EXPECT_EQ(addr(item33), addr(pool.getPage(0)) + 4);
    // Rebuilt: page 0 (the new one) has a free slot, page 1 is full.
    EXPECT_EQ(pool.getSummary(0), 2u);
    expectConsistent(pool);

    std::int32_t* item34 = pool.alloc(33);
    EXPECT_EQ(addr(item34), addr(pool.getPage(0)) + 8);

    heap.destroy(&pool);
}

// Filling a pool costs the same bookkeeping per item at any size: a page
// created above the others is placed without walking them, so only pages
// that really move, and the summary rebuilt after a move, are visited.
TEST(kLitePool, FillingAPoolVisitsABoundedNumberOfPagesPerItem)
{
    for (const int count : {5000, 50000})
    {
        SCOPED_TRACE(count);
        tIntPool pool;
        std::vector<std::int32_t*> items;
        for (int i = 0; i < count; ++i)
            items.push_back(pool.alloc(i));
        ASSERT_EQ(pool.getPageCount(), (count + 31) / 32);
        // The heap hands a few pages out below earlier ones (in the holes the
        // growing page array leaves), and each of those is stepped past the
        // pages above it: about one page an item at 50,000 items, so two
        // is the bound. Sorting every page per page created, and rebuilding
        // the summary from every page, visits some count * count / 1,000
        // (24,000 for 5,000 items, 2,400,000 for 50,000).
        EXPECT_LE(pool.getPageVisits(), static_cast<std::uint64_t>(2 * count));
        expectConsistent(pool);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(*items[i], i);
        EXPECT_EQ(lowestFreeSlot(pool), count % 32 ? addr(items.back()) + sizeof(std::int32_t) : 0u);
        for (std::int32_t* item : items)
            pool.release(item);
        EXPECT_EQ(pool.getPageCount(), 0);
    }
}

TEST(kLitePool, ReleasedSlotOfAFullPageIsReusedExactly)
{
    tIntPool pool;
    std::vector<std::int32_t*> items;
    for (int i = 0; i < 64; ++i)
        items.push_back(pool.alloc(i));
    ASSERT_EQ(pool.getPageCount(), 2);
    EXPECT_EQ(pool.getSummary(0), 3u);
    // A slot in the higher page, then one in the lower page.
    for (std::int32_t page : {1, 0})
    {
        SCOPED_TRACE(page);
        std::int32_t* victim = nullptr;
        for (std::int32_t* item : items)
            if (addr(item) > addr(pool.getPage(page)) && addr(item) < addr(pool.getPage(page)) + tIntPool::PAGE_SIZE)
                victim = item;
        ASSERT_NE(victim, nullptr);
        const std::uintptr_t where = addr(victim);
        pool.release(victim);
        EXPECT_EQ(pool.getSummary(0), 3u & ~(1u << page));
        std::int32_t* again = pool.alloc(99);
        EXPECT_EQ(addr(again), where);
        EXPECT_EQ(pool.getSummary(0), 3u);
        EXPECT_EQ(pool.getPageCount(), 2);
    }
    pool.clear();
}

TEST(kLitePool, PagesAreFreedWithTheirLastItemAndTheArrayWithTheLastPage)
{
    kABCHeap* heap = kMemorySystem::get().createHeap("LitePoolTestHeap", nullptr, false, true);
    ASSERT_NE(heap, nullptr);
    auto* pool = new (*heap) tIntPool();
    ASSERT_NE(pool, nullptr);
    const std::int32_t baseline = heap->getAllocationBytes();

    std::vector<std::int32_t*> items;
    for (int i = 0; i < 64; ++i)
        items.push_back(pool->alloc(i));
    ASSERT_EQ(pool->getPageCount(), 2);
    // Empty the page that holds items[0], leaving the other one.
    kLitePool::kLitePage* page0 = pool->getPage(0);
    std::vector<std::int32_t*> inPage0, inPage1;
    for (std::int32_t* item : items)
        (addr(item) < addr(page0) + tIntPool::PAGE_SIZE && addr(item) > addr(page0) ? inPage0 : inPage1).push_back(item);
    ASSERT_EQ(inPage0.size(), 32u);
    for (std::size_t i = 0; i + 1 < inPage0.size(); ++i)
        pool->release(inPage0[i]);
    EXPECT_EQ(pool->getPageCount(), 2);
    pool->release(inPage0.back());
    ASSERT_EQ(pool->getPageCount(), 1);
    EXPECT_NE(pool->getPage(0), page0);
    expectConsistent(*pool);

    for (std::int32_t* item : inPage1)
        pool->release(item);
    EXPECT_EQ(pool->getPageCount(), 0);
    EXPECT_EQ(pool->getSummaryCount(), 0u);
    EXPECT_EQ(heap->getAllocationBytes(), baseline); // page array storage released too

    pool->~tIntPool();
    kMemorySystem::get().free(pool);
    kMemorySystem::get().destroyHeap(heap);
}

// Random allocations and releases: every allocation must take the free slot
// with the lowest address, and the bookkeeping must match the pages.
TEST(kLitePool, AllocationAlwaysTakesTheLowestFreeAddress)
{
    for (int variant = 0; variant < 2; ++variant)
    {
        SCOPED_TRACE(variant == 0 ? "C = 1" : "C = 4");
        std::mt19937 random(1234 + variant);
        ktLitePool<std::int64_t, 32> small;
        ktLitePool<std::int64_t, 128> large;
        std::vector<std::int64_t*> live;
        for (int step = 0; step < 3000; ++step)
        {
            const bool grow = live.empty() || random() % 100 < (step < 1500 ? 65u : 35u);
            if (grow)
            {
                const std::uintptr_t expected = variant == 0 ? lowestFreeSlot(small) : lowestFreeSlot(large);
                std::int64_t* item = variant == 0 ? small.alloc(step) : large.alloc(step);
                ASSERT_NE(item, nullptr);
                if (expected != 0)
                {
                    ASSERT_EQ(addr(item), expected) << "step " << step;
                }
                live.push_back(item);
            }
            else
            {
                const std::size_t i = random() % live.size();
                variant == 0 ? small.release(live[i]) : large.release(live[i]);
                live[i] = live.back();
                live.pop_back();
            }
            if (step % 97 == 0)
            {
                if (variant == 0)
                    expectConsistent(small);
                else
                    expectConsistent(large);
            }
        }
        std::set<std::int64_t*> distinct(live.begin(), live.end());
        EXPECT_EQ(distinct.size(), live.size());
    }
}

TEST(kLitePool, ClearDestroysItemsPageByPageInAddressOrder)
{
    tTestHeap heap;
    heap.prepareDescending(tTrackedPool::PAGE_SIZE, 2);
    tTrackedPool& pool = *heap.place<tTrackedPool>();
    std::map<std::uintptr_t, int> byAddress;
    for (int i = 0; i < 40; ++i)
        byAddress[addr(pool.alloc(tTracked(i)))] = i;
    // A hole in the middle of the first page.
    for (auto& [address, id] : byAddress)
        if (id == 3)
        {
            pool.release(reinterpret_cast<tTracked*>(address));
            byAddress.erase(address);
            break;
        }
    g_litePoolDestroyed.clear();
    pool.clear();
    std::vector<int> expected;
    for (const auto& entry : byAddress)
        expected.push_back(entry.second);
    EXPECT_EQ(g_litePoolDestroyed, expected);
    EXPECT_EQ(pool.getPageCount(), 0);
    EXPECT_EQ(pool.getSummaryCount(), 0u);
    heap.destroy(&pool);
}

// Allocation steps that can fail: the page, the page array, the summary (the
// first page needs all three; the second page still fits in the summary).
TEST(kLitePool, FailedPageAllocationReturnsNullAndLeavesThePoolUnchanged)
{
    for (long budget = 0; budget < 3; ++budget)
    {
        SCOPED_TRACE(budget);
        tTestHeap heap;
        tIntPool& pool = *heap.place<tIntPool>();
        heap.setBudget(budget);
        EXPECT_EQ(pool.alloc(1), nullptr);
        EXPECT_EQ(pool.getPageCount(), 0);
        EXPECT_EQ(pool.getSummaryCount(), 0u);
        heap.setBudget(-1);
        std::vector<std::int32_t*> items;
        for (int i = 0; i < 32; ++i)
            items.push_back(pool.alloc(i));
        ASSERT_EQ(pool.getPageCount(), 1);

        heap.setBudget(budget);
        std::int32_t* second = pool.alloc(2);
        if (budget < 2)
        {
            EXPECT_EQ(second, nullptr);
            EXPECT_EQ(pool.getPageCount(), 1);
            EXPECT_EQ(pool.getSummary(0), 1u);
            heap.setBudget(-1);
            second = pool.alloc(2);
        }
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(pool.getPageCount(), 2);
        expectConsistent(pool);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(*items[i], i);
        EXPECT_GE(heap.getRefusals(), 1);
        heap.destroy(&pool);
    }
}

// Releasing what the pool does not hold (a second release, a foreign
// address, the mask area of a page) is ignored instead of corrupting it.
TEST(kLitePool, ReleasesOfAddressesItDoesNotHoldAreIgnored)
{
    tTrackedPool pool;
    tTracked* a = pool.alloc(tTracked(1));
    tTracked* b = pool.alloc(tTracked(2));
    tTracked outside(3);
    g_litePoolDestroyed.clear();
    pool.release(a);
    pool.release(a);
    pool.release(&outside);
    pool.release(reinterpret_cast<tTracked*>(pool.getPage(0)));
    pool.release(nullptr);
    EXPECT_EQ(g_litePoolDestroyed, std::vector<int>{1});
    EXPECT_EQ(pool.getPageCount(), 1);
    EXPECT_EQ(pool.getPage(0)->getMasks()[0], 2u);
    EXPECT_EQ(pool.alloc(tTracked(4)), a);
    (void)b;
    g_litePoolDestroyed.clear();
}

TEST(kLitePool, UntypedPoolRefusesAPageItCannotGet)
{
    kLitePool pool;
    const std::size_t impossible = static_cast<std::size_t>(1) << 62;
    EXPECT_EQ(pool.talloc(nullptr, 1, impossible, [](kLitePool::kLitePage&, std::int32_t, const void*) -> void*
                          { return nullptr; }),
              nullptr);
    EXPECT_EQ(pool.getPageCount(), 0);
}

struct tSeven
{
    int value = 7;
};

TEST(ktSmallAllocator, DispatchEntriesReferToTheirClasses)
{
    ktSmallAllocator<char, 24, 32> allocator;
    using A = ktSmallAllocator<char, 24, 32>;
    EXPECT_EQ(allocator.getDispatch(0), &A::pool<1>);
    EXPECT_EQ(allocator.getDispatch(1), &A::pool<2>);
    EXPECT_EQ(allocator.getDispatch(12), &A::pool<13>);
    EXPECT_EQ(allocator.getDispatch(23), &A::pool<24>);
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(allocator.getPool(n), nullptr) << n;
}

TEST(ktSmallAllocator, EveryClassHandsOutDefaultValuedArraysOfItsSize)
{
    ktSmallAllocator<char, 24, 32> chars;
    ktSmallAllocator<tSeven, 24, 32> sevens;
    std::vector<std::pair<char*, int>> charArrays;
    std::vector<std::pair<tSeven*, int>> sevenArrays;
    for (int n = 1; n <= 24; ++n)
    {
        SCOPED_TRACE(n);
        for (int copy = 0; copy < 2; ++copy)
        {
            char* c = chars.allocate(n);
            ASSERT_NE(c, nullptr);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(c[i], 0);
            std::memset(c, 'x', static_cast<std::size_t>(n)); // the whole array is writable
            charArrays.emplace_back(c, n);
            tSeven* s = sevens.allocate(n);
            ASSERT_NE(s, nullptr);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(s[i].value, 7);
            sevenArrays.emplace_back(s, n);
        }
        // Two arrays of class n lie next to each other in one page.
        EXPECT_EQ(addr(charArrays[charArrays.size() - 1].first) - addr(charArrays[charArrays.size() - 2].first),
                  static_cast<std::uintptr_t>(n));
        EXPECT_EQ(chars.getPool(n)->getPageCount(), 1);
    }
    for (auto& [array, n] : charArrays)
        chars.release(array, n);
    for (auto& [array, n] : sevenArrays)
        sevens.release(array, n);
    for (int n = 1; n <= 24; ++n)
    {
        EXPECT_EQ(chars.getPool(n)->getPageCount(), 0) << n;
        EXPECT_EQ(sevens.getPool(n)->getPageCount(), 0) << n;
    }
}

TEST(ktSmallAllocator, PoolMemberAllocatesOnNullAndReleasesOtherwise)
{
    ktSmallAllocator<char, 24, 32> allocator;
    char* a = allocator.pool<5>(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(allocator.getPool(5)->getPageCount(), 1);
    EXPECT_EQ(allocator.pool<5>(a), nullptr);
    EXPECT_EQ(allocator.getPool(5)->getPageCount(), 0);
}

TEST(ktSmallAllocator, PoolsAndPagesLiveOnTheAllocatorsHeap)
{
    kABCHeap* heap = kMemorySystem::get().createHeap("SmallAllocatorTestHeap", nullptr, false, true);
    ASSERT_NE(heap, nullptr);
    using tAllocator = ktSmallAllocator<char, 24, 32>;
    auto* allocator = new (*heap) tAllocator();
    ASSERT_NE(allocator, nullptr);
    const std::int32_t withPools = heap->getAllocationBytes();
    EXPECT_GE(withPools, static_cast<std::int32_t>(sizeof(tAllocator) + 24 * sizeof(kLitePool)));
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(kMemorySystem::get().whatHeap(allocator->getPool(n)), heap) << n;

    char* a = allocator->allocate(20);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(kMemorySystem::get().whatHeap(a), heap);
    EXPECT_GE(heap->getAllocationBytes() - withPools, static_cast<std::int32_t>(4 + 32 * 20));
    allocator->release(a, 20);
    EXPECT_EQ(heap->getAllocationBytes(), withPools);

    allocator->allocate(7); // left live: the allocator's destruction clears it
    allocator->~tAllocator();
    kMemorySystem::get().free(allocator);
    EXPECT_EQ(heap->getAllocationBytes(), 0);
    kMemorySystem::get().destroyHeap(heap);
}
} // namespace
