// The runtime's memory: the filter's header and sizes, reallocation and its
// failures, the tagged operator new forms, the Lua hooks, probes, pools and
// the exact text of the memory report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VZTestHeap.h"
#include "ui/kernel/VZKernel_Memory.h"

namespace
{

using Vuzor::CMemoryFilter;
using Vuzor::GetGlobalMemoryManager;

// The fixture's heap records requests and frees and can be told to fail, so the tests check what
// reached it as well as what the caller got back.
class VZMemory : public VZTest::CHeapFixture
{
};

TEST_F(VZMemory, FilterAddsAnEightByteHeaderAndFreesTheWholeBlock)
{
    void* p = CMemoryFilter::Allocate(20, "T", "F", "Fn", 7, true);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(heap.requests.size(), 1u);
    // 20 bytes asked for plus the 8 of the header.
    EXPECT_EQ(heap.requests[0].size, 28);
    EXPECT_EQ(heap.requests[0].type, "T");
    EXPECT_EQ(heap.requests[0].line, 7);
    std::uint32_t header[2];
    // The header lies directly before the pointer handed out: a fixed mark, then the size of the
    // whole block with the header included.
    std::memcpy(header, static_cast<unsigned char*>(p) - 8, sizeof header);
    EXPECT_EQ(header[0], 0x1337F1D0u);
    EXPECT_EQ(header[1], 28u);
    const unsigned char zero[20] = {};
    // The last argument of Allocate asks for zeroed memory, and the fill must cover all 20 bytes
    // of the caller's part.
    EXPECT_EQ(std::memcmp(p, zero, 20), 0);
    CMemoryFilter::Free(p);
    ASSERT_EQ(heap.frees.size(), 1u);
    // Free is given no size. The heap still hears 28, the total kept in the header, and not the
    // caller's 20.
    EXPECT_EQ(heap.frees[0], 28);
    CMemoryFilter::Free(nullptr);
    EXPECT_EQ(heap.frees.size(), 1u);
}

TEST_F(VZMemory, FilterReallocationKeepsContentsAndSurvivesFailure)
{
    // A null block makes this a plain allocation: 16 + 8 = 24.
    void* p = CMemoryFilter::Reallocate(nullptr, 16, "V", "F", "Fn", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.requests.back().size, 24);
    std::memcpy(p, "0123456789abcdef", 16);

    void* q = CMemoryFilter::Reallocate(p, 40, "V", "F", "Fn", 2);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(heap.requests.back().size, 48);
    EXPECT_EQ(std::memcmp(q, "0123456789abcdef", 16), 0);
    std::uint32_t total;
    // The second header word must follow the new size, 40 + 8 = 48, since a later Free depends on
    // it.
    std::memcpy(&total, static_cast<unsigned char*>(q) - 4, 4);
    EXPECT_EQ(total, 48u);

    // A failed reallocation answers null and leaves the old block usable.
    heap.failAfter = 0;
    // With failAfter at 0 the next request fails, and -1 below turns the failures off again. The
    // old block may be released only after its replacement exists, or q would be lost here.
    EXPECT_EQ(CMemoryFilter::Reallocate(q, 400, "V", "F", "Fn", 3), nullptr);
    EXPECT_EQ(CMemoryFilter::Allocate(8, "V", "F", "Fn", 4, false), nullptr);
    EXPECT_EQ(std::memcmp(q, "0123456789abcdef", 16), 0);
    heap.failAfter = -1;
    CMemoryFilter::Free(q);
}

TEST_F(VZMemory, NothingIsServedWithoutAHeap)
{
    // The heap pointer is static and so shared with other tests. It is set back below, before the
    // fixture is torn down.
    Vuzor::CMemoryPoolManager::SetHeap(nullptr);
    EXPECT_EQ(GetGlobalMemoryManager().Allocate(16, "T", "F", "Fn", 1), nullptr);
    // Zeroing is asked for here, so the filter must notice the null before it fills the block.
    EXPECT_EQ(CMemoryFilter::Allocate(16, "T", "F", "Fn", 1, true), nullptr);
    EXPECT_EQ(GetGlobalMemoryManager().Reallocate(nullptr, 0, 16, "T", "F", "Fn", 1), nullptr);
    Vuzor::CMemoryPoolManager::SetHeap(&heap);
    EXPECT_TRUE(heap.requests.empty());
}

TEST_F(VZMemory, PoolManagerReallocation)
{
    auto& manager = GetGlobalMemoryManager();
    void* p = manager.Reallocate(nullptr, 0, 8, "T", "F", "Fn", 1);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcdefgh", 8);
    // The manager keeps no header, so the caller passes the old size. When shrinking, only the
    // smaller size may be copied: 4 of the 8 bytes.
    void* q = manager.Reallocate(p, 8, 4, "T", "F", "Fn", 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::memcmp(q, "abcd", 4), 0);
    // A new size of 0 frees the block and answers null, which here is no failure. The empty live
    // list confirms that neither block was left behind.
    EXPECT_EQ(manager.Reallocate(q, 4, 0, "T", "F", "Fn", 1), nullptr);
    EXPECT_TRUE(heap.live.empty());
}

// Counts constructor runs, which shows whether a new expression got as far as building an object.
// The value 5 is a second sign that construction took place.
struct SCounted
{
    static int s_Constructed;
    SCounted() { ++s_Constructed; }
    int value = 5;
};
int SCounted::s_Constructed = 0;

TEST_F(VZMemory, TaggedNewForms)
{
    SCounted::s_Constructed = 0;
    // The sized form allocates the given size straight from the pool.
    auto* sized = new (64ul, "SCounted", "VZTest", "Make", 10) SCounted;
    ASSERT_NE(sized, nullptr);
    // The heap sees the 64 given, not sizeof(SCounted) and with no header added. The matching Free
    // must therefore name 64 again.
    EXPECT_EQ(heap.requests.back().size, 64);
    EXPECT_EQ(heap.requests.back().function, "Make");
    GetGlobalMemoryManager().Free(sized, 64);

    // The unsized form goes through the filter.
    auto* filtered = new ("SCounted", "VZTest", "Make", 11) SCounted;
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(heap.requests.back().size, static_cast<long>(sizeof(SCounted) + 8));
    EXPECT_EQ(filtered->value, 5);
    // A block from the filter must go back through the filter, which looks for its header. No
    // destructor call is needed, as SCounted's is trivial.
    CMemoryFilter::Free(filtered);

    // An exhausted pool gives null and constructs nothing.
    heap.failAfter = 0;
    // C++ skips the constructor on a null result only when the operator new is declared as not
    // throwing. Without that, the object would be built at address null.
    EXPECT_EQ(new ("SCounted", "VZTest", "Make", 12) SCounted, nullptr);
    EXPECT_EQ(new (64ul, "SCounted", "VZTest", "Make", 13) SCounted, nullptr);
    // Only the two successful forms above were counted.
    EXPECT_EQ(SCounted::s_Constructed, 2);
}

TEST_F(VZMemory, LuaHooks)
{
    void* p = vz_lua_realloc(nullptr, 0, 32, "lmem", 94, "luaM_realloc");
    ASSERT_NE(p, nullptr);
    // The hook supplies the type name "Lua" itself, while file and line are passed on from the
    // caller.
    EXPECT_EQ(heap.requests.back().type, "Lua");
    EXPECT_EQ(heap.requests.back().file, "lmem");
    EXPECT_EQ(heap.requests.back().line, 94);
    std::memcpy(p, "lua!", 4);
    void* q = vz_lua_realloc(p, 32, 64, "lmem", 94, "luaM_realloc");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::memcmp(q, "lua!", 4), 0);
    vz_lua_free(q, 64);
    // Freeing null with size 0 must be accepted.
    vz_lua_free(nullptr, 0);
}

TEST(VZMemoryStatistics, ProbesCountOverheadAndFrees)
{
    // The overhead is a running total for the process, so it is compared with its starting value
    // and not with 0.
    const long before = Vuzor::CMemoryStatistics::Overhead();
    {
        Vuzor::CMemoryProbe probe;
        EXPECT_EQ(Vuzor::CMemoryStatistics::Overhead(), before + 64);
        // Only the 100 counts: sizes of 0 and below are ignored, in the calls as well as in the
        // bytes. Nothing was allocated through this probe, so the current values go below zero.
        probe.Free(100);
        probe.Free(0);
        probe.Free(-5);
        for (int set = 0; set < 2; ++set)
        {
            EXPECT_EQ(probe.m_Calls[set].m_lFreed, 1);
            EXPECT_EQ(probe.m_Calls[set].m_lCurrent, -1);
            EXPECT_EQ(probe.m_Bytes[set].m_lFreed, 100);
            EXPECT_EQ(probe.m_Bytes[set].m_lCurrent, -100);
        }
        // Reset clears one of the two sets and leaves the lifetime set as it was.
        probe.Reset();
        EXPECT_EQ(probe.m_Bytes[Vuzor::CMemoryProbe::SINCE_RESET].m_lFreed, 0);
        EXPECT_EQ(probe.m_Calls[Vuzor::CMemoryProbe::SINCE_RESET].m_lFreed, 0);
        EXPECT_EQ(probe.m_Bytes[Vuzor::CMemoryProbe::LIFETIME].m_lFreed, 100);
    }
    // The probe's destructor takes back the 64 bytes it had added.
    EXPECT_EQ(Vuzor::CMemoryStatistics::Overhead(), before);
}

TEST(VZMemoryStatistics, PoolChunkCounts)
{
    Vuzor::CMemoryPool empty;
    EXPECT_EQ(empty.GetFreeTops(), 0); // chunk size 0: no division
    EXPECT_EQ(empty.GetFreeChunks(), 0);

    alignas(16) unsigned char buffer[128];
    Vuzor::CMemoryPool pool;
    pool.m_lChunkSize = 16;
    // Space from the top to the end has never been handed out: 64 bytes make 64 / 16 = 4 chunks.
    // The two on the free list come on top, 6 in all.
    pool.m_pTop = buffer + 64;
    pool.m_pEnd = buffer + 128;
    // Two freed chunks, linked through their first word.
    void** first = reinterpret_cast<void**>(buffer);
    void** second = reinterpret_cast<void**>(buffer + 16);
    *first = second;
    *second = nullptr;
    pool.m_pFreeList = first;
    EXPECT_EQ(pool.GetFreeTops(), 4);
    EXPECT_EQ(pool.GetFreeHoles(), 2);
    EXPECT_EQ(pool.GetFreeChunks(), 6);
    pool.m_pBuffer = nullptr; // not the pool's to free
}

TEST(VZMemoryStatistics, ReportTextWithNothingCounted)
{
    const std::string rule(65, '-');
    const std::string expected = "\n"
                                 "=PRES=                   MEM          \n" +
                                 rule +
                                 "\n"
                                 "Actual                     0k     \n"
                                 "\n"
                                 "=HEAP=                   MEM      HITS\n" +
                                 rule +
                                 "\n"
                                 "Peak                       0k        0\n"
                                 "Allocations                0k        0\n"
                                 "\n"
                                 "=POOLS=                  HEAP     HITS   USED  ALIGN   MISS\n" +
                                 rule +
                                 "\n"
                                 "All Managers               0k        0     0%   100%      0\n"
                                 "\n";
    // The text is compared whole, so a changed column width or blank line fails as well. With
    // nothing counted, use reads 0% but alignment 100%.
    EXPECT_EQ(std::string(Vuzor::CMemoryStatistics::Report(true, true)), expected);

    Vuzor::CMemoryStatistics::SFactSheet sheet;
    EXPECT_EQ(Vuzor::CMemoryStatistics::GetFacts(sheet, false, false), 0);
    // These three rows head the summary in a fixed order even when there is nothing to report.
    EXPECT_STREQ(sheet.m_Summary[0].m_szName, "Heap");
    EXPECT_STREQ(sheet.m_Summary[1].m_szName, "Allocations");
    EXPECT_STREQ(sheet.m_Summary[2].m_szName, "All Managers");
    EXPECT_EQ(sheet.m_Summary[2].m_lAlign, 100);
}

} // namespace
