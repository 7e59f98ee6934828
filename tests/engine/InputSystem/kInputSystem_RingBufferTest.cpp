/*
 * Checks the order, overflow and empty behaviour of kRingBuffer on heap-allocated buffers. Pushing
 * into a full buffer stores the new element, drops the oldest and returns false, so the return
 * value reports a loss and not a rejection. Only a buffer of capacity 0 stores nothing.
 */
#include <gtest/gtest.h>

#include "support/kTestSupport_GateHeap.h"
#include "engine/InputSystem/kInputSystem_RingBuffer.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"
#include "platform/Input/plInput_Wpad.h"

namespace
{
kABCHeap& defaultHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

using tGateHeap = kTestGateHeap;
} // namespace

TEST(RingBuffer, FullBufferOverwritesTheOldestAndWrapsAround)
{
    auto* ring = new (defaultHeap()) kRingBuffer<int>(3);
    ASSERT_NE(ring, nullptr);
    int out = 0;
    EXPECT_FALSE(ring->pop(out));
    EXPECT_TRUE(ring->push(1));
    EXPECT_TRUE(ring->push(2));
    EXPECT_TRUE(ring->push(3));
    // 4 replaces 1 and the next push replaces 2, which leaves 3, 4, 5.
    EXPECT_FALSE(ring->push(4)) << "a push into a full buffer reports the loss";
    EXPECT_FALSE(ring->push(5));
    EXPECT_EQ(ring->getCount(), 3);
    for (int expected : {3, 4, 5})
    {
        ASSERT_TRUE(ring->pop(out));
        EXPECT_EQ(out, expected);
    }
    EXPECT_FALSE(ring->pop(out));

    // Interleaved use keeps FIFO order across the wrap.
    for (int i = 10; i < 30; ++i)
    {
        EXPECT_TRUE(ring->push(i));
        // Every odd i empties the buffer with two pops, so it never holds more than two of three.
        // Twenty pushes wrap it several times, and the pairs start at different slots.
        if (i % 2)
        {
            ASSERT_TRUE(ring->pop(out));
            ASSERT_TRUE(ring->pop(out));
            EXPECT_EQ(out, i);
        }
    }
    delete ring;
}

TEST(RingBuffer, StatusRecordOverflowKeepsTheNewestHundred)
{
    auto* ring = new (defaultHeap()) kRingBuffer<pl::PadStatus>(100);
    ASSERT_NE(ring, nullptr);
    pl::PadStatus s;
    int accepted = 0;
    for (std::uint32_t i = 0; i < 130; ++i)
    {
        s.held = i;
        accepted += ring->push(s) ? 1 : 0;
    }
    // The last 30 pushes return false although their records are kept; records 0 to 29 are the
    // ones lost.
    EXPECT_EQ(accepted, 100);
    EXPECT_EQ(ring->getCount(), 100);
    for (std::uint32_t expected = 30; expected < 130; ++expected)
    {
        ASSERT_TRUE(ring->pop(s));
        EXPECT_EQ(s.held, expected);
    }
    EXPECT_TRUE(ring->isEmpty());
    delete ring;
}

TEST(RingBuffer, WithoutCapacityEveryPushFails)
{
    auto* empty = new (defaultHeap()) kRingBuffer<int>(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->push(1));
    int out = 0;
    EXPECT_FALSE(empty->pop(out));
    delete empty;

    // The element array could not be allocated: a buffer of capacity 0.
    tGateHeap heap;
    // The one permitted allocation goes to the buffer object, so the one for its elements fails.
    heap.allow = 1;
    auto* starved = new (heap) kRingBuffer<int>(8);
    ASSERT_NE(starved, nullptr);
    EXPECT_EQ(starved->getCapacity(), 0);
    EXPECT_FALSE(starved->push(1));
    delete starved;
}
