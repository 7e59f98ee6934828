/*
 * Checks the pool allocator against the table that describes it. The pool is cut into 1 KB units,
 * and the table entry at a run's first unit holds the run's length in bytes together with its
 * state. The order of the calls matters, since it decides where the free runs lie.
 */
#include <gtest/gtest.h>

#include "engine/FileSystem/kFileSystem_MemoryManagement.h"

namespace
{
using namespace kCachePool;
constexpr std::uint32_t KB = 1024;
constexpr std::uint32_t MB = 1024 * KB;

struct PoolFixture : ::testing::Test
{
    // The pool's state is global, so it is set up again before each test.
    void SetUp() override { ASSERT_TRUE(init_memory_management(3 * MB)); }
    static std::uint32_t unit(const void* p) { return find_node(p); }
};

TEST_F(PoolFixture, AFreshPoolIsOneFreeRunAndAllocationsCutItFromTheStart)
{
    EXPECT_EQ(total_free_memory(), 3145728u);
    EXPECT_EQ(num_admin_blocks, 3072u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(main_block) % KB, 0u);
    void* a = allocate_memory(2048);
    EXPECT_EQ(a, main_block);
    EXPECT_EQ(admin_block[0], STATE_ALLOCATED | 2048u);
    // 2048 bytes take exactly two units, which leaves 3145728 - 2048 = 3143680 bytes from entry 2
    // on.
    EXPECT_EQ(admin_block[2], 3143680u) << "the rest is one free run at unit 2";
    EXPECT_EQ(allocs_made, 1u);

    // Rounding to whole units is counted as waste.
    const std::uint32_t waste = mem_pad_wasteage;
    // 1025 bytes need two units, so 2048 - 1025 = 1023 bytes are lost.
    void* b = allocate_memory(1025);
    EXPECT_EQ(unit(b), 2u);
    EXPECT_EQ(admin_block[2] & LENGTH_MASK, 2048u);
    EXPECT_EQ(mem_pad_wasteage - waste, 1023u);
    free_memory(b);
    free_memory(a);
    EXPECT_EQ(total_free_memory(), 3 * MB);
    EXPECT_EQ(allocs_made, 0u);
}

TEST_F(PoolFixture, SeparateFreeRunsAreMergedOnlyWhenFirstFitFails)
{
    void* a = allocate_memory(MB);
    void* b = allocate_memory(MB);
    void* c = allocate_memory(MB);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(allocate_memory(KB), nullptr) << "full";
    free_memory(a);
    free_memory(b);
    EXPECT_EQ(admin_block[0], MB) << "freeing does not merge";
    EXPECT_EQ(admin_block[1024], MB);
    // 1.5 MB fits neither free 1 MB run, so the two are joined into 2 MB at unit 0. The request
    // takes units 0 to 1535 and leaves 512 KB at unit 1536.
    void* big = allocate_memory(MB + MB / 2);
    EXPECT_EQ(big, main_block) << "merged and served at unit 0";
    EXPECT_EQ(last_allocated, 0u);
    EXPECT_EQ(admin_block[1536], MB / 2) << "what is left of the merged run";
    free_memory(big);
    free_memory(c);
}

TEST_F(PoolFixture, AfterAMergeTheSmallestRunThatFitsWins)
{
    // Units: a0 [0,2) a1 [2,4) s1 [4] a2 [5] a3 [6,8) s2 [8] rest [9, end).
    void* a0 = allocate_memory(2 * KB);
    void* a1 = allocate_memory(2 * KB);
    // s1 and s2 stay allocated while their neighbours are freed. They are the walls that keep the
    // merge from joining the runs at 0 and 5.
    void* s1 = allocate_memory(KB);
    void* a2 = allocate_memory(KB);
    void* a3 = allocate_memory(2 * KB);
    void* s2 = allocate_memory(KB);
    void* rest = allocate_memory(3 * MB - 9 * KB);
    ASSERT_TRUE(a0 && a1 && s1 && a2 && a3 && s2 && rest);
    for (void* p : {a0, a1, a2, a3})
        free_memory(p);
    // No single run holds 3 units; merged: 4 units at 0 and 3 units at 5.
    void* q = allocate_memory(3 * KB);
    EXPECT_EQ(unit(q), 5u) << "best fit, not the first merged run";
    EXPECT_EQ(admin_block[0], 4 * KB);
    for (void* p : {q, s1, s2, rest})
        free_memory(p);
    EXPECT_EQ(total_free_memory(), 3 * MB);

    // The pool still lies in the pieces freed above, so this succeeds only if they are joined
    // again.
    void* all = allocate_memory(3 * MB);
    ASSERT_NE(all, nullptr) << "after a merge the whole pool is one run";
    EXPECT_EQ(allocate_memory(KB), nullptr);
    free_memory(all);
}

TEST_F(PoolFixture, BigAndImpossibleRequests)
{
    void* big = allocate_memory(600 * KB);
    EXPECT_NE(big, nullptr) << "a big allocation is served";
    free_memory(big);
    EXPECT_EQ(allocate_memory(0), nullptr);
    EXPECT_EQ(allocate_memory(3 * MB + 1), nullptr);
    // Pointers that are not allocations change nothing.
    const std::uint32_t before = total_free_memory();
    free_memory(main_block + 5);
    // This is the start of a unit, but the unit is free by now.
    free_memory(main_block);
    EXPECT_EQ(total_free_memory(), before);
}

} // namespace
