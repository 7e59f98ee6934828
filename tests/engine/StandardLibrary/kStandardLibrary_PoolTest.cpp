/*
 * Checks how the pool grows by pages, hands items out, takes them back and tears them down. The
 * item type draws a serial from a global counter when built and appends it to a global list when
 * destroyed, so a test can tell which slot it was given and in which order a page was taken apart.
 * The fixture resets these globals before each test, because the expected serials count from 0.
 * The failure test builds its pool inside a test heap, so that the pool's own requests can be
 * refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_Pool.h"
#include "kStandardLibrary_TestHeap.h"

namespace
{
int g_built = 0;
int g_poolDestroyed = 0;
std::vector<int> g_destroyOrder;

struct tBody
{
    tBody() : serial(g_built++) {}
    ~tBody()
    {
        ++g_poolDestroyed;
        g_destroyOrder.push_back(serial);
    }
    int serial;
    int state = 0;
};
using tBodyPool = ktPool<tBody, 128>;

class ktPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_built = g_poolDestroyed = 0;
        g_destroyOrder.clear();
    }
};

TEST_F(ktPoolTest, FirstAllocationTakesTheLastItemOfANewPage)
{
    tBodyPool pool;
    tBody* first = pool.alloc();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(pool.getPageCount(), 1);
    // One allocation builds the whole page of 128, and items are handed out from its end, so the
    // first one out carries serial 127.
    EXPECT_EQ(g_built, 128);
    EXPECT_EQ(first, static_cast<tBody*>(pool.getPage(0) + 127));
    EXPECT_EQ(first->serial, 127);
    EXPECT_EQ(pool.getInUse(), 1);
    EXPECT_EQ(pool.getFreeList().getCount(), 127);
    EXPECT_EQ(pool.getUsedList().getCount(), 1);
    // Then downwards through the page.
    EXPECT_EQ(pool.alloc(), static_cast<tBody*>(pool.getPage(0) + 126));
}

TEST_F(ktPoolTest, TheSecondPageComesAfter128Allocations)
{
    tBodyPool pool;
    std::set<tBody*> distinct;
    for (int i = 0; i < 128; ++i)
        distinct.insert(pool.alloc());
    EXPECT_EQ(pool.getPageCount(), 1);
    EXPECT_EQ(distinct.size(), 128u);
    EXPECT_TRUE(pool.getFreeList().isEmpty());
    tBody* next = pool.alloc();
    EXPECT_EQ(pool.getPageCount(), 2);
    EXPECT_EQ(next, static_cast<tBody*>(pool.getPage(1) + 127));
    EXPECT_EQ(pool.getInUse(), 129);
    EXPECT_EQ(pool.getUsedList().getCount(), 129);
}

TEST_F(ktPoolTest, AReleasedObjectComesBackAsItWasLeft)
{
    tBodyPool pool;
    tBody* a = pool.alloc();
    tBody* b = pool.alloc();
    a->state = 42;
    pool.release(a);
    EXPECT_EQ(pool.getInUse(), 1);
    EXPECT_EQ(g_poolDestroyed, 0);
    tBody* again = pool.alloc();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->state, 42);
    EXPECT_EQ(pool.getUsedList().getCount(), 2);
    pool.release(b);
    pool.release(again);
    EXPECT_EQ(pool.getUsedList().getCount(), 0);
    EXPECT_EQ(pool.getFreeList().getCount(), 128);
}

TEST_F(ktPoolTest, ClearDestroysEachPageInReverseOrder)
{
    tBodyPool pool;
    for (int i = 0; i < 130; ++i)
        pool.alloc();
    // 130 allocations need two pages. Clearing destroys all 256 built items, including the 126
    // that were never handed out.
    pool.clear();
    EXPECT_EQ(g_poolDestroyed, 256);
    ASSERT_EQ(g_destroyOrder.size(), 256u);
    // Page 0 holds serials 0 to 127 and page 1 holds 128 to 255. The pages go in order but their
    // items go backwards, so entry 0 is 127 and entry 128 is 255.
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(g_destroyOrder[i], 127 - i);
        EXPECT_EQ(g_destroyOrder[128 + i], 255 - i);
    }
    EXPECT_EQ(pool.getPageCount(), 0);
    EXPECT_EQ(pool.getInUse(), 0);
    EXPECT_TRUE(pool.getFreeList().isEmpty());
    EXPECT_TRUE(pool.getUsedList().isEmpty());
}

TEST_F(ktPoolTest, AllocationFailsCleanlyWhenNoPageCanBeHad)
{
    for (long budget = 0; budget < 2; ++budget) // the page, then its place in the page array
    {
        SCOPED_TRACE(budget);
        tTestHeap heap;
        tBodyPool& pool = *heap.place<tBodyPool>();
        heap.setBudget(budget);
        EXPECT_EQ(pool.alloc(), nullptr);
        EXPECT_EQ(pool.getPageCount(), 0);
        EXPECT_EQ(pool.getInUse(), 0);
        // Lifting the limit shows that the refused attempt left the pool able to allocate.
        heap.setBudget(-1);
        EXPECT_NE(pool.alloc(), nullptr);
        // The pool lies in the heap's region, so its destructor has to run before the heap goes
        // out of scope and frees that region.
        heap.destroy(&pool);
    }
}
} // namespace
