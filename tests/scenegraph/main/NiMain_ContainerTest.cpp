/*
 * Exercises the lists, maps, arrays and sets, along with the node pool that lists and maps share
 * and the recursive lock. The fixture's allocator serves two purposes: its request log shows the
 * size, alignment and owner of what a container asked for, and its failure switch shows what
 * happens when memory runs out. Reference counts on a test property reveal when containers take
 * and release their elements. Because the pool is shared and already partly used after start-up,
 * tests that depend on block limits first fill it to a known point.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "NiMain_TestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_TArray.h"
#include "scenegraph/main/NiMain_TList.h"
#include "scenegraph/main/NiMain_TMap.h"

namespace
{

using Pool = NiTAbstractPoolAllocator<unsigned long>;
using NiContainers = NiStartup;

TEST_F(NiContainers, PoolBlocksServeOneItemFewerThanTheyHold)
{
    // Start-up already took items (the stream's loader registry): fill the
    // pool until it needs a block of its own.
    const unsigned int blocks = Pool::GetBlockCount();
    // Each pass takes one node. The loop ends on the insertion that needed a new block, so that
    // block has already served one item.
    NiTPointerList<int*> list;
    while (Pool::GetBlockCount() == blocks)
        ASSERT_NE(list.AddTail(nullptr), nullptr);
    EXPECT_EQ(Pool::GetBlockCount(), blocks + 1);
    const std::size_t header = NiStandardAllocator::GetArrayHeaderSize(32);
    // A block is allocated as an array with 32-byte alignment, so the request includes the array
    // header on top of the nodes.
    EXPECT_EQ(allocator.last().size, header + Pool::ms_uiBlockSize * sizeof(Pool::AllocNode));
    EXPECT_EQ(allocator.last().owner, &list) << "the pool asks for blocks on behalf of the container";

    // One item of the new block is in use, and this loop takes ms_uiBlockSize - 2 more, for
    // ms_uiBlockSize - 1 in all. The insertion after it must therefore ask for another block.
    for (std::uint32_t i = 1; i < Pool::ms_uiBlockSize - 1; ++i)
        ASSERT_NE(list.AddTail(nullptr), nullptr);
    EXPECT_EQ(Pool::GetBlockCount(), blocks + 1);
    ASSERT_NE(list.AddTail(nullptr), nullptr);
    EXPECT_EQ(Pool::GetBlockCount(), blocks + 2);
    list.RemoveAll();
    EXPECT_EQ(Pool::GetBlockCount(), blocks + 2) << "blocks stay until the main library shuts down";
}

TEST_F(NiContainers, TheLastItemGivenBackIsTheNextHandedOut)
{
    NiTPointerList<int*> list;
    NiTListIterator a = list.AddTail(nullptr);
    NiTListIterator b = list.AddTail(nullptr);
    list.AddTail(nullptr);
    // RemovePos moves the position it is given, so a copy is passed and a keeps the address of the
    // first item. After the removals a and b serve as addresses to compare and must not be
    // followed.
    NiTListIterator pos = a;
    list.RemovePos(pos);
    EXPECT_EQ(pos, b) << "the position moves to the item after the removed one";
    list.RemovePos(pos);  // b goes back after a
    // The free items form a stack: a went back first and b second, so b comes out now and a on the
    // next request.
    EXPECT_EQ(list.AddHead(nullptr), b);
    // The pool is shared by every list and map, whatever its element type.
    NiTPointerList<NiPointer<TestProperty>> other;
    EXPECT_EQ(other.AddTail(nullptr), a);
}

TEST_F(NiContainers, ListsKeepOrderAndCount)
{
    int v[5] = {};
    NiTPointerList<int*> list;
    EXPECT_TRUE(list.IsEmpty());
    list.AddTail(&v[1]);
    list.AddTail(&v[3]);
    list.AddHead(&v[0]);
    NiTListIterator three = list.FindPos(&v[3]);
    ASSERT_NE(three, nullptr);
    // The list was 0, 1, 3 before this, and becomes 0, 1, 2, 3. The null position then puts 4 in
    // front, not at the end.
    list.InsertBefore(three, &v[2]);
    list.InsertBefore(nullptr, &v[4]);  // null position: at the head
    EXPECT_EQ(list.GetSize(), 5u);
    std::vector<int*> order;
    // GetNext returns the element at the position and then advances it, so the loop has no step of
    // its own and ends when the position turns null.
    for (NiTListIterator pos = list.GetHeadPos(); pos;)
        order.push_back(list.GetNext(pos));
    EXPECT_EQ(order, (std::vector<int*>{&v[4], &v[0], &v[1], &v[2], &v[3]}));

    EXPECT_EQ(list.RemoveHead(), &v[4]);
    EXPECT_EQ(list.RemoveTail(), &v[3]);
    list.Remove(&v[1]);
    list.Remove(&v[1]);  // missing: nothing happens
    EXPECT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list.GetHead(), &v[0]);
    EXPECT_EQ(list.GetTail(), &v[2]);
    EXPECT_EQ(list.FindPos(&v[3]), nullptr);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPos(), nullptr);
    EXPECT_EQ(list.RemoveHead(), nullptr);
}

TEST_F(NiContainers, ListsOfCountedPointersReleaseWhatTheyDrop)
{
    NiPointer<TestProperty> p = new TestProperty();
    {
        NiTPointerList<NiPointer<TestProperty>> list;
        list.AddTail(p);
        list.AddTail(p);
        // One reference from the local pointer and one from each of the two list items. Leaving
        // the inner scope destroys the list, which must release the item still in it.
        EXPECT_EQ(p->GetRefCount(), 3u);
        list.RemoveHead();
        EXPECT_EQ(p->GetRefCount(), 2u);
    }
    EXPECT_EQ(p->GetRefCount(), 1u);
}

TEST_F(NiContainers, PointerKeysHashByTheirLowBits)
{
    // Remembers where the log stands, so that the map's first request can be looked up at the end.
    const std::size_t first = allocator.requests.size();
    NiTPointerMap<const void*, int> map(37);
    // 256 = 6 * 37 + 34, so the key falls into bucket 34.
    EXPECT_EQ(map.KeyToHashIndex(reinterpret_cast<const void*>(0x100)), 256u % 37u);
    EXPECT_EQ(map.KeyToHashIndex(reinterpret_cast<const void*>(0x100)), 34u);
    if constexpr (sizeof(void*) > 4)
    {
        // The low 32 bits are 0x100 again. Taking the remainder of the whole address would give
        // bucket 9 instead of 34.
        const auto high = static_cast<std::uintptr_t>(0x700000100ull);
        EXPECT_EQ(map.KeyToHashIndex(reinterpret_cast<const void*>(high)), 34u) << "only the low 32 bits count";
    }
    int a = 0, b = 0;
    EXPECT_TRUE(map.SetAt(&a, 1));
    EXPECT_TRUE(map.SetAt(&b, 2));
    // Setting a known key replaces its value, so the count stays at two.
    EXPECT_TRUE(map.SetAt(&a, 3));
    EXPECT_EQ(map.GetCount(), 2u);
    int out = 0;
    EXPECT_TRUE(map.Lookup(&a, out));
    EXPECT_EQ(out, 3);
    EXPECT_TRUE(map.RemoveKey(&a));
    EXPECT_FALSE(map.RemoveKey(&a));
    EXPECT_FALSE(map.Lookup(&a, out));
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(allocator.requests[first].owner, &map) << "the bucket array belongs to the map";
}

TEST_F(NiContainers, StringKeysHashAsTheFormatDoes)
{
    using Map = NiTStringPointerMap<int>;
    // The hash multiplies by 33 and adds the next byte: 97 * 33 + 98 = 3299. With 59 buckets, 3299
    // - 55 * 59 leaves 54.
    EXPECT_EQ(Map::Hash("ab"), 3299u);
    Map loaders(59, false);
    EXPECT_EQ(loaders.KeyToHashIndex("ab"), 54u);
    // 0xE9 is 233 unsigned but -23 as a signed byte. Reading bytes as unsigned would change the
    // hash of non-ASCII names.
    EXPECT_EQ(Map::Hash("\xE9"), static_cast<std::uint32_t>(-23)) << "bytes count as signed";
    EXPECT_EQ(Map::Hash("a\xE9"), static_cast<std::uint32_t>(33 * 97 - 23));
    EXPECT_EQ(Map::Hash(""), 0u);
}

TEST_F(NiContainers, CopyingStringMapsKeepTheFirstKeyCopy)
{
    // The second argument makes the map copy its keys. With false it stores the caller's pointer,
    // which must then outlive the entry.
    NiTStringPointerMap<int> map(37, true);
    char key[] = "NiNode";
    ASSERT_TRUE(map.SetAt(key, 1));
    key[0] = 'X';  // the map holds its own copy
    int out = 0;
    EXPECT_TRUE(map.Lookup("NiNode", out));
    EXPECT_EQ(out, 1);
    const std::size_t before = allocator.requests.size();
    EXPECT_TRUE(map.SetAt("NiNode", 2));
    EXPECT_EQ(allocator.requests.size(), before) << "a known key is not copied again";
    EXPECT_TRUE(map.Lookup("NiNode", out));
    EXPECT_EQ(out, 2);
    EXPECT_FALSE(map.Lookup("ninode", out)) << "keys are case-sensitive";
    ASSERT_TRUE(map.SetAt("Other", 3));
    EXPECT_TRUE(map.RemoveKey("Other"));
    EXPECT_EQ(map.GetCount(), 1u);
    // The destructor frees the remaining copy; the fixture checks nothing leaks.
}

TEST_F(NiContainers, BorrowingStringMapsKeepTheCallersPointer)
{
    static const char name[] = "NiCamera";
    NiTStringPointerMap<int> map(59, false);
    const std::size_t before = allocator.requests.size();
    ASSERT_TRUE(map.SetAt(name, 7));
    // Inserting may legitimately allocate a pool block, so the test does not demand an unchanged
    // log. It looks for a request of 9 bytes, the name with its terminator, which is what a key
    // copy would need.
    for (std::size_t i = before; i < allocator.requests.size(); ++i)
        EXPECT_NE(allocator.requests[i].size, sizeof(name)) << "no key copy";
    int out = 0;
    EXPECT_TRUE(map.Lookup("NiCamera", out));
}

TEST_F(NiContainers, MapsWithCountedValuesHoldReferences)
{
    NiPointer<TestProperty> p = new TestProperty();
    {
        NiTPointerMap<int, NiPointer<TestProperty>> map(5);
        map.SetAt(1, p);
        map.SetAt(2, p);
        EXPECT_EQ(p->GetRefCount(), 3u);
        map.RemoveKey(1);
        EXPECT_EQ(p->GetRefCount(), 2u);
    }
    EXPECT_EQ(p->GetRefCount(), 1u);
}

TEST_F(NiContainers, MapsAnswerFalseWhenMemoryRunsOut)
{
    NiTPointerMap<int, int> map(5);
    // Use up the pool's free items (start-up took some of a block), then
    // let no new block be made.
    NiTPointerList<int*> filler;
    // The map already has its bucket array. Using up the pool as in the block test leaves an
    // entry's node as the one thing SetAt still has to allocate.
    const unsigned int blocks = Pool::GetBlockCount();
    while (Pool::GetBlockCount() == blocks)
        ASSERT_NE(filler.AddTail(nullptr), nullptr);
    for (std::uint32_t i = 1; i < Pool::ms_uiBlockSize - 1; ++i)
        ASSERT_NE(filler.AddTail(nullptr), nullptr);
    allocator.failAfter = 0;  // no pool block can be made
    EXPECT_FALSE(map.SetAt(1, 1));
    EXPECT_EQ(map.GetCount(), 0u);
    allocator.failAfter = -1;

    allocator.failAfter = 0;
    // Here the constructor itself meets the failure. The allocator works again before SetAt is
    // called, so the refusal comes from the missing bucket array.
    NiTPointerMap<int, int> broken(5);
    allocator.failAfter = -1;
    EXPECT_FALSE(broken.SetAt(1, 1)) << "no bucket array";
    int out = 0;
    EXPECT_FALSE(broken.Lookup(1, out));
}

TEST_F(NiContainers, ArraysGrowByTheirStep)
{
    struct Case
    {
        std::uint16_t allocated;
        std::uint16_t fill;
        std::uint16_t growBy;
        std::uint16_t newAllocated;
    };
    // The arrays start full, so one append forces growth by the step: 2 + 3 = 5 and 4 + 10 = 14. A
    // step of zero still makes room, here from 2 to 3 and from 1 to 2.
    const Case cases[] = {{2, 2, 3, 5}, {0, 0, 1, 1}, {4, 4, 10, 14}, {2, 2, 0, 3}, {1, 1, 0, 2}};
    for (const Case& c : cases)
    {
        NiTPrimitiveArray<int> a(c.allocated, c.growBy);
        // Values start at 1 because a zero counts as an empty slot.
        for (int i = 0; i < c.fill; ++i)
            a.SetAt(static_cast<std::uint16_t>(i), i + 1);
        EXPECT_EQ(a.Append(99), c.fill);
        EXPECT_EQ(a.GetAllocatedSize(), c.newAllocated) << c.allocated << "/" << c.growBy;
        EXPECT_EQ(a.GetSize(), c.fill + 1);
        EXPECT_EQ(a.GetAt(c.fill), 99);
        for (int i = 0; i < c.fill; ++i)
            EXPECT_EQ(a.GetAt(static_cast<std::uint16_t>(i)), i + 1);
    }
}

TEST_F(NiContainers, RemovalEmptiesSlotsWithoutMovingThem)
{
    NiTPrimitiveArray<int> a(4, 1);
    for (int v : {10, 20, 30})
        a.Append(v);
    struct Step
    {
        std::uint16_t index;
        int removed;
        std::uint16_t size;
        std::uint16_t effective;
    };
    // The size is one past the last slot in use, while the effective size counts the slots that
    // are not empty. In the last step the size falls from 2 to 1 although slot 0 is empty too: it
    // drops by one and does not skip back over earlier gaps.
    const Step steps[] = {
        {0, 10, 3, 2},  // not the last slot: the size stays
        {0, 0, 3, 2},   // already empty
        {2, 30, 2, 1},  // the last slot: the size falls by one
        {5, 0, 2, 1},   // beyond the size: nothing
        {1, 20, 1, 0},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(a.RemoveAt(s.index), s.removed) << s.index;
        EXPECT_EQ(a.GetSize(), s.size) << s.index;
        EXPECT_EQ(a.GetEffectiveSize(), s.effective) << s.index;
    }
    // Slot 0 is empty and below the size of 1, so it is taken first. The next call finds no gap
    // and appends at index 1.
    EXPECT_EQ(a.AppendToFirstFree(7), 0u) << "the lowest empty slot below the size";
    EXPECT_EQ(a.AppendToFirstFree(8), 1u);
    EXPECT_EQ(a.GetEffectiveSize(), 2u);
    // Storing zero empties the slot just as removal does, and the effective size has to follow.
    a.SetAt(0, 0);
    EXPECT_EQ(a.GetEffectiveSize(), 1u);
    // Four slots are allocated, so index 4 is the first one out of range.
    EXPECT_FALSE(a.SetAt(4, 1)) << "SetAt does not grow";
    EXPECT_TRUE(a.SetAtExtend(9, 1));
    EXPECT_EQ(a.GetAllocatedSize(), 10u);
    EXPECT_EQ(a.GetSize(), 10u);
}

TEST_F(NiContainers, ResizingReleasesDroppedReferences)
{
    NiPointer<TestProperty> p[3] = {new TestProperty(), new TestProperty(), new TestProperty()};
    {
        const std::size_t first = allocator.requests.size();
        NiTObjectArray<NiPointer<TestProperty>> a(3, 1);
        for (auto& x : p)
            a.Append(x);
        EXPECT_EQ(a.GetEffectiveSize(), 3u);
        for (auto& x : p)
            EXPECT_EQ(x->GetRefCount(), 2u);
        EXPECT_EQ(allocator.requests[first].owner, &a);
        EXPECT_EQ(allocator.requests[first].alignment, 32u);
        // Shrinking to one slot must release the second and third elements at once and leave the
        // first alone.
        EXPECT_TRUE(a.Resize(1));
        EXPECT_EQ(a.GetSize(), 1u);
        EXPECT_EQ(a.GetEffectiveSize(), 1u);
        EXPECT_EQ(a.GetAllocatedSize(), 1u);
        EXPECT_EQ(p[0]->GetRefCount(), 2u);
        EXPECT_EQ(p[1]->GetRefCount(), 1u);
        EXPECT_EQ(p[2]->GetRefCount(), 1u);
        // The removed element is returned and compared in the same statement. Its count is back to
        // one by the next line, so the array has kept nothing.
        EXPECT_EQ(a.RemoveAt(0), p[0]);
        EXPECT_EQ(p[0]->GetRefCount(), 1u);
        // Extending to index 3 leaves empty slots before it. Resizing to zero has to cope with
        // those gaps and still release the last element.
        a.SetAtExtend(3, p[2]);
        EXPECT_TRUE(a.Resize(0));
        EXPECT_EQ(a.GetSize(), 0u);
    }
    for (auto& x : p)
        EXPECT_EQ(x->GetRefCount(), 1u);
}

TEST_F(NiContainers, ArraysThatCannotGrowStayAsTheyWere)
{
    NiTPrimitiveArray<int> a(2, 2);
    a.Append(1);
    a.Append(2);
    // Growth is refused from here on, so both calls need a new block and fail. The old block must
    // not be given up before a new one exists, or the two values would be lost.
    allocator.failAfter = 0;
    EXPECT_EQ(a.Append(3), NiTPrimitiveArray<int>::INVALID_INDEX);
    EXPECT_FALSE(a.Resize(10));
    allocator.failAfter = -1;
    EXPECT_EQ(a.GetSize(), 2u);
    EXPECT_EQ(a.GetAllocatedSize(), 2u);
    EXPECT_EQ(a.GetAt(1), 2);

    NiTPrimitiveArray<std::uint8_t> full(0, 1000);
    // Index 65534 needs 65535 slots, the most a 16-bit count can hold.
    EXPECT_TRUE(full.SetAtExtend(65534, 1));
    EXPECT_EQ(full.GetAllocatedSize(), 65535u) << "16-bit arrays stop at 65535 slots";
    // The allocator works again, so this failure is the size limit itself. Growing by the step
    // would give 66535, which wraps to 999 in 16 bits.
    EXPECT_EQ(full.Append(2), NiTPrimitiveArray<std::uint8_t>::INVALID_INDEX);

    NiTLargePrimitiveArray<int> large(0, 0);
    EXPECT_EQ(large.Append(5), 0u);
    EXPECT_EQ(large.GetAllocatedSize(), 1u);
    // The array holds the sole reference to the new property, so its destructor has to free it for
    // the fixture's leak check to pass.
    NiTLargeObjectArray<NiPointer<TestProperty>> objects(2, 2);
    EXPECT_EQ(objects.Append(new TestProperty()), 0u);
}

TEST_F(NiContainers, SetsDoubleAsTheyGrow)
{
    NiTPrimitiveSet<int> set;
    std::vector<std::uint32_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(set.Append(i));
        capacities.push_back(set.GetAllocatedSize());
    }
    // Capacity starts at nothing, becomes 1 on the first append and doubles when full. The fourth
    // item still fits in four slots, and the fifth moves it to eight.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 2, 4, 4, 8}));
    for (std::uint32_t i = 0; i < set.GetSize(); ++i)
        EXPECT_EQ(set.GetAt(i), static_cast<int>(i));
}

// Uses no fixture, since the lock is tested without starting the scene graph.
TEST(NiCriticalSection, RecursiveForItsOwnerOnly)
{
    NiCriticalSection lock;
    lock.Lock();
    lock.Lock();
    EXPECT_EQ(lock.GetCurrentLockCount(), 2u);
    EXPECT_TRUE(lock.IsOwnedByCurrentThread());
    // Starts as true so that the later expectation fails unless the thread really wrote its
    // answer. Reading it is free of a race because the join comes first.
    bool otherOwned = true;
    std::thread other([&] {
        lock.Unlock();  // not the owner: ignored
        otherOwned = lock.IsOwnedByCurrentThread();
    });
    other.join();
    EXPECT_FALSE(otherOwned);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.GetCurrentLockCount(), 2u);
    // The lock was taken twice, so one release lowers the count and keeps ownership, and the
    // second one frees it.
    lock.Unlock();
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());

    // Another thread takes it once it is free.
    bool took = false;
    // The new thread would block for good at Lock if the releases above had left the section held.
    std::thread later([&] {
        lock.Lock();
        took = lock.IsOwnedByCurrentThread();
        lock.Unlock();
    });
    later.join();
    EXPECT_TRUE(took);
}

} // namespace
