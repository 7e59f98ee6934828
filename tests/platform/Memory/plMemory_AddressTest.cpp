#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Memory/plMemory_Address.h"
#include "platform/Memory/plMemory_ExpHeap.h"

namespace
{

// The arenas sit where the console's memory is: MEM1 from physical 0, MEM2
// from 0x10000000; the cached address is 0x80000000 above.
TEST(MemoryAddress, ArenasConvertAtTheConsolesPhysicalBases)
{
    const pl::Arena mem1 = pl::getArena(0);
    const pl::Arena mem2 = pl::getArena(1);
    ASSERT_NE(mem1.lo, nullptr);
    ASSERT_NE(mem2.lo, nullptr);
    struct Case
    {
        const void* host;
        std::uint32_t physical;
    };
    const Case cases[] = {
        {mem1.lo, 0x00000000u},
        {mem1.lo + 0x1234, 0x00001234u},
        {mem1.hi - 1, static_cast<std::uint32_t>(mem1.hi - mem1.lo - 1)},
        {mem2.lo, 0x10000000u},
        {mem2.lo + 0x60, 0x10000060u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(pl::cachedToPhysical(c.host), c.physical);
        EXPECT_EQ(pl::physicalToCached(c.physical), c.host);
    }
    EXPECT_EQ(pl::cachedToPhysical(nullptr), pl::PHYSICAL_NONE);
    EXPECT_EQ(pl::physicalToCached(static_cast<std::uint32_t>(mem1.hi - mem1.lo)), nullptr) << "past MEM1";
    EXPECT_EQ(pl::physicalToCached(0x7FFFFFF0u), nullptr);
}

// Memory of the C allocator is reachable the same way, through a window that
// keeps a buffer contiguous, and the same buffer keeps its address.
TEST(MemoryAddress, OtherMemoryGetsAWindowThatKeepsItContiguous)
{
    std::vector<unsigned char> block(100000);
    const std::uint32_t p = pl::cachedToPhysical(block.data());
    ASSERT_NE(p, pl::PHYSICAL_NONE);
    EXPECT_GE(p, pl::PHYSICAL_WINDOWS_BASE);
    EXPECT_EQ(pl::cachedToPhysical(block.data() + 99999), p + 99999);
    EXPECT_EQ(pl::physicalToCached(p + 5000), block.data() + 5000);
    EXPECT_EQ(pl::cachedToPhysical(block.data()), p);
    EXPECT_LT(2ull * (p + 99999), 0x100000000ull) << "nibble addresses stay within 32 bits";
}

// A background load's textures and the sound system convert addresses on
// two threads at once. Both here open windows in step, one each per round,
// so that their windows are opened at the same moment: each keeps its own
// window, and every answer leads back to its pointer.
TEST(MemoryAddress, TwoThreadsOpeningWindowsAtOnceEachKeepTheirOwn)
{
    // Addresses no memory of this program has (they are never read), each
    // far from the others so that each needs a window.
    constexpr int ROUNDS = 90;
    constexpr std::uintptr_t BASE = std::uintptr_t{0x4000} << 32;
    const auto address = [](int thread, int round)
    {
        return reinterpret_cast<const void*>(
            BASE + (std::uintptr_t{2} * round + thread) * 16u * 1024u * 1024u + 0x40);
    };
    std::atomic<int> arrived{0};
    std::uint32_t physical[2][ROUNDS] = {};
    const auto convert = [&](int thread)
    {
        for (int round = 0; round < ROUNDS; ++round)
        {
            // Both threads start each round together.
            arrived.fetch_add(1);
            while (arrived.load() < 2 * (round + 1))
            {
            }
            physical[thread][round] = pl::cachedToPhysical(address(thread, round));
        }
    };
    std::thread other(convert, 1);
    convert(0);
    other.join();

    std::vector<std::uint32_t> windows;
    for (int thread = 0; thread < 2; ++thread)
        for (int round = 0; round < ROUNDS; ++round)
        {
            const std::uint32_t p = physical[thread][round];
            ASSERT_NE(p, pl::PHYSICAL_NONE) << thread << " " << round;
            EXPECT_EQ(pl::physicalToCached(p), address(thread, round)) << thread << " " << round;
            EXPECT_EQ(pl::cachedToPhysical(address(thread, round)), p) << thread << " " << round;
            windows.push_back((p - pl::PHYSICAL_WINDOWS_BASE) / pl::PHYSICAL_WINDOW_SIZE);
        }
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(std::adjacent_find(windows.begin(), windows.end()), windows.end()) << "a window given twice";
}

} // namespace
