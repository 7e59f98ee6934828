/*
 * Checks that global new and delete go through the engine's memory system: blocks are traced to
 * their heap by address, and byte counts show that a delete gives them back. The failure paths
 * follow: an impossible request yields null or ends the process, and a foreign block is counted as
 * refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/MemorySystem/kMemorySystem.h"

namespace
{

TEST(GlobalNew, PlainNewGoesToTheDefaultHeap)
{
    kMemorySystem& ms = kMemorySystem::get();
    auto* v = new std::vector<int>(1000, 3);
    EXPECT_EQ(ms.findHeap(v), ms.getDefaultHeap());
    EXPECT_EQ(ms.findHeap(v->data()), ms.getDefaultHeap());
    const std::int32_t before = ms.getDefaultHeap()->getAllocationBytes();
    delete v;
    EXPECT_LT(ms.getDefaultHeap()->getAllocationBytes(), before);

    int* arr = new int[10];
    EXPECT_EQ(ms.findHeap(arr), ms.getDefaultHeap());
    delete[] arr;
}

TEST(GlobalNew, OverAlignedTypesAreAligned)
{
    struct alignas(128) Big
    {
        char c[128];
    };
    // make_unique has to pick the aligned form of operator new here, because 128 exceeds the
    // default new alignment.
    auto p = std::make_unique<Big>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.get()) % 128, 0u);
}

TEST(GlobalNew, NothrowNewAnswersNullWhenTheHeapIsExhausted)
{
    void* p = ::operator new(std::size_t(1) << 40, std::nothrow);
    EXPECT_EQ(p, nullptr);
}

TEST(GlobalNew, BlocksFromElsewhereNeverReachAHeap)
{
    kMemorySystem& ms = kMemorySystem::get();
    const std::uint32_t refused = ms.getRefusedFrees();
    void* foreign = std::malloc(64);
    // Not an engine block: refused, the heap is left untouched. (Called
    // through a volatile pointer so the compiler does not flag the deliberate
    // mismatch.)
    void (*volatile release)(void*) noexcept = ::operator delete;
    release(foreign);
    EXPECT_EQ(ms.getRefusedFrees(), refused + 1);
    std::free(foreign);
    // 300 characters are too many for the string's internal buffer, so this really allocates.
    std::string s(300, 'x'); // the heap still works
    EXPECT_EQ(s.size(), 300u);
}

TEST(GlobalNewDeath, ExhaustionStopsWithAMessage)
{
    EXPECT_DEATH({ [[maybe_unused]] void* p = ::operator new(std::size_t(1) << 40); }, "out of memory");
}

} // namespace
