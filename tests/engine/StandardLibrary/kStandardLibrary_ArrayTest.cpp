/*
 * Checks ktArray, ktFixedArray and ktBuffer for content, capacity, element lifetime, heap choice
 * and behaviour when memory runs out. Tracked counts live objects, valuesOf turns an array into a
 * vector that a failed check can print, and the address of begin() tells whether the block was
 * replaced. Failure tests put the container on the arena heap and drain that heap with Exhaustion,
 * whose destructor gives the blocks back at the end of the scope. Tests that count objects reset
 * Tracked::s_live first, as the counter is shared.
 */
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "kStandardLibrary_ContainerTestSupport.h"

using containertest::destroyOnHeap;

namespace
{
// Counts live instances so that tests can see constructions and
// destructions the containers perform.
struct Tracked
{
    static int s_live;
    int value;

    // -1 marks an element that was default-constructed, as setCount does for new slots.
    Tracked() : value(-1) { ++s_live; }
    explicit Tracked(int v) : value(v) { ++s_live; }
    Tracked(const Tracked& other) : value(other.value) { ++s_live; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --s_live; }
    bool operator==(const Tracked& other) const { return value == other.value; }
};
int Tracked::s_live = 0;

std::vector<int> valuesOf(const ktArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

std::vector<int> valuesOf(const ktArray<Tracked>& array)
{
    std::vector<int> out;
    for (const Tracked& t : array)
        out.push_back(t.value);
    return out;
}
} // namespace

// The capacities follow n + n / 2 + 1 in integer division: 4 gives 4 + 2 + 1 = 7, 7 gives 7 + 3 +
// 1 = 11, and a full block of 11 would next become 17.
TEST(ktArray, ElevenAppendsReallocateAtCountsZeroOneTwoFourSeven)
{
    ktArray<int> array;
    std::vector<std::int32_t> reallocatedAt;
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < 11; ++i)
    {
        const int* before = array.begin();
        const std::int32_t count = array.getCount();
        ASSERT_TRUE(array.add(i));
        // The first add counts as a reallocation too, since begin() changes when the first block
        // appears.
        if (array.begin() != before)
        {
            reallocatedAt.push_back(count);
            capacities.push_back(array.getCapacity());
        }
    }
    EXPECT_EQ(reallocatedAt, (std::vector<std::int32_t>{0, 1, 2, 4, 7}));
    EXPECT_EQ(capacities, (std::vector<std::int32_t>{1, 2, 4, 7, 11}));
    EXPECT_EQ(valuesOf(array), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(array.getNextBufferSize(), 17);
}

TEST(ktArray, RemoveInsideAForwardLoopVisitsEveryRemainingElementOnce)
{
    ktArray<int> array;
    for (int v : {2, 1, 2, 2, 3, 4, 4, 4, 5, 6})
        array.add(v);
    std::vector<int> visited;
    for (int* it = array.begin(); it != array.end(); ++it)
    {
        // The loop's ++it also runs after a removal, so remove has to return the position before
        // the gap. Returning the gap itself would skip the element that slid into it, and the
        // second of the adjacent 2s would survive.
        if (*it % 2 == 0)
            it = array.remove(it);
        else
            visited.push_back(*it);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 3, 5}));
}

TEST(ktArray, RemovalDestroysAndKeepsOrder)
{
    Tracked::s_live = 0;
    {
        ktArray<Tracked> array;
        for (int v = 0; v < 6; ++v)
            array.add(Tracked(v));
        EXPECT_EQ(Tracked::s_live, 6);
        array.delHead();
        array.delTail();
        EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 2, 3, 4}));
        array.add(Tracked(2));
        // Both 2s go, the one at index 1 and the one just appended.
        array.del(Tracked(2));
        EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 3, 4}));
        // The item to delete is one of the array's own elements: every equal
        // element goes, not only the first one.
        array.add(Tracked(3));
        // The argument refers to a slot that the removal itself overwrites, so its value has to
        // outlive the first deletion for the later 3 to be found.
        array.del(array[1]);
        EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 4}));
        EXPECT_EQ(Tracked::s_live, 2);
    }
    EXPECT_EQ(Tracked::s_live, 0);
}

TEST(ktArray, InsertionPlacesItemsAndReportsPositions)
{
    ktArray<int> array;
    array.add(1);
    array.add(3);
    EXPECT_TRUE(array.insertAt(1, 2));
    EXPECT_TRUE(array.insertAt(0, 0));
    // The insertion may move the block, so the returned pointer is compared with begin() taken
    // afterwards.
    int* position = array.insert(array.end(), 4);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position, array.begin() + 4);
    EXPECT_EQ(valuesOf(array), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(array.head(), 0);
    EXPECT_EQ(array.tail(), 4);

    EXPECT_EQ(array.indexOf(3), 3);
    EXPECT_EQ(array.indexOf(9), -1);
    EXPECT_EQ(array.find(9), array.end());
    EXPECT_TRUE(array.exists(2));
    // addUnique returns the index of an equal element when there is one, here 2, and otherwise the
    // index of the appended item.
    EXPECT_EQ(array.addUnique(2), 2);
    EXPECT_EQ(array.addUnique(7), 5);
    EXPECT_EQ(array.getCount(), 6);
}

// The item added is one of the array's own elements, both when the block is
// full (it must be copied before the old block is freed) and when the tail
// moves over it.
TEST(ktArray, AddingItsOwnElementWhileGrowingCopiesItFirst)
{
    ktArray<kString> array;
    array.add(kString("first"));
    int fullAdds = 0;
    for (int round = 0; round < 12; ++round)
    {
        fullAdds += array.getCount() == array.getCapacity();
        ASSERT_TRUE(array.add(array[0]));
        fullAdds += array.getCount() == array.getCapacity();
        ASSERT_TRUE(array.insertAt(0, array[array.getCount() - 1]));
    }
    // Makes sure the full-block path was really taken several times; the rounds add two items
    // each, which gives 1 + 12 * 2 = 25.
    EXPECT_GE(fullAdds, 5);
    EXPECT_EQ(array.getCount(), 25);
    for (const kString& s : array)
        EXPECT_EQ(s, "first");

    ktArray<int> numbers;
    for (int v : {10, 20, 30})
        numbers.add(v);
    ASSERT_TRUE(numbers.reserve(8));
    // Not full: the shift moves the referenced element one slot up.
    ASSERT_TRUE(numbers.insertAt(0, numbers[1]));
    // After the first insert the array is {20, 10, 20, 30}, so numbers[3] is 30. Read after the
    // shift that slot would hold 20, and the result would begin {20, 20}.
    ASSERT_TRUE(numbers.insertAt(1, numbers[3]));
    EXPECT_EQ(valuesOf(numbers), (std::vector<int>{20, 30, 10, 20, 30}));
    ASSERT_EQ(numbers.getCapacity(), 8);
}

TEST(ktArray, SetCountShrinksInPlaceAndCompressFitsTheBlock)
{
    Tracked::s_live = 0;
    {
        ktArray<Tracked> array;
        // From empty, setCount makes a block of exactly the count asked for, with no growth step
        // added.
        ASSERT_TRUE(array.setCount(10));
        EXPECT_EQ(array.getCapacity(), 10);
        EXPECT_EQ(Tracked::s_live, 10);
        EXPECT_EQ(array[9].value, -1);
        for (int i = 0; i < 10; ++i)
            array[i].value = i;

        const Tracked* block = array.begin();
        // Shrinking destroys the last six elements but keeps the block; giving memory back is left
        // to compress.
        ASSERT_TRUE(array.setCount(4));
        EXPECT_EQ(Tracked::s_live, 4);
        EXPECT_EQ(array.begin(), block);
        EXPECT_EQ(array.getCapacity(), 10);

        ASSERT_TRUE(array.compress());
        EXPECT_EQ(array.getCapacity(), 4);
        EXPECT_EQ(valuesOf(array), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(Tracked::s_live, 4);

        ASSERT_TRUE(array.expandCount(2));
        EXPECT_EQ(array.getCount(), 2);
        EXPECT_EQ(Tracked::s_live, 2);

        // Growing: room is made, the count waits for the caller.
        ASSERT_TRUE(array.expandCount(6));
        EXPECT_EQ(array.getCount(), 2);
        EXPECT_EQ(array.getCapacity(), 6);

        array.setCount(0);
        array.flush();
        EXPECT_EQ(array.begin(), nullptr);
        EXPECT_EQ(array.getCapacity(), 0);
    }
    EXPECT_EQ(Tracked::s_live, 0);
}

TEST(ktArray, FlushKeepsTheBlockOfANonEmptyArray)
{
    ktArray<int> array;
    array.add(1);
    array.add(2);
    array.flush();
    EXPECT_EQ(array.getCapacity(), 2);
    array.clear();
    EXPECT_EQ(array.begin(), nullptr);
    EXPECT_EQ(array.getCount(), 0);
}

TEST(ktArray, CopiesAreExactAndIndependent)
{
    ktArray<kString> source;
    source.add("a");
    source.add("b");
    source.add("c");
    // Spare room in the source makes the difference visible: the copy gets capacity 3 from the
    // count, not 20.
    ASSERT_TRUE(source.reserve(20));

    ktArray<kString> copy(source);
    EXPECT_EQ(copy.getCapacity(), 3);
    EXPECT_TRUE(copy == source);
    copy[0] = "changed";
    EXPECT_EQ(source[0], "a");
    EXPECT_FALSE(copy == source);

    // Self-assignment must not release the elements it is about to read.
    copy = copy;
    EXPECT_EQ(copy.getCount(), 3);
    EXPECT_EQ(copy[0], "changed");

    ktArray<kString> empty;
    copy = empty;
    EXPECT_EQ(copy.getCount(), 0);
    EXPECT_EQ(copy.begin(), nullptr);
}

TEST(ktArray, MemsetFillsTheBytesOfTheElements)
{
    ktArray<std::uint32_t> array;
    array.setCount(3);
    // The value is a byte: four 0xAB bytes read back as 0xABABABAB.
    array.memset(0xAB);
    for (std::uint32_t v : array)
        EXPECT_EQ(v, 0xABABABABu);

    ktFixedArray<std::uint16_t, 5> fixed;
    fixed.memset(0x11);
    for (std::int32_t i = 0; i < fixed.getCount(); ++i)
        EXPECT_EQ(fixed.getAt(i), 0x1111);
}

TEST(ktArray, ContainersOnANamedHeapAllocateFromIt)
{
    kABCHeap& heap = containertest::namedHeap();
    auto* array = new (heap) ktArray<int>;
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(&array->getHeap(), &heap);

    // Taken after the array object itself was allocated, so the difference counts the element
    // blocks alone.
    const std::int32_t before = heap.getAllocationBytes();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(array->add(i));
    EXPECT_GE(heap.getAllocationBytes() - before, static_cast<std::int32_t>(100 * sizeof(int)));
    EXPECT_EQ(kMemorySystem::get().whatHeap(array->begin()), &heap);
    destroyOnHeap(array);

    ktArray<int> onStack;
    EXPECT_EQ(&onStack.getHeap(), kMemorySystem::get().getDefaultHeap());
    // A copy belongs to the heap where it is built, not its source's.
    auto* copy = new (heap) ktArray<int>(onStack);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->getHeap(), &heap);
    destroyOnHeap(copy);
}

TEST(ktArray, ImpossibleSizesFailAndChangeNothing)
{
    ktArray<int> array;
    array.add(5);
    const int* block = array.begin();
    EXPECT_FALSE(array.reserve(0x7fffffff));
    // 0x40000000 ints of four bytes come to 2^32 bytes, which 32-bit arithmetic would wrap to 0,
    // so an unchecked size would look like an empty request.
    EXPECT_FALSE(array.setCount(0x40000000));
    EXPECT_FALSE(array.expandCount(0x40000000));
    EXPECT_FALSE(array.growBuffer(0x7fffffff));
    EXPECT_EQ(array.begin(), block);
    EXPECT_EQ(array.getCount(), 1);
    EXPECT_EQ(array.getCapacity(), 1);
    EXPECT_EQ(array[0], 5);
}

TEST(ktArray, AllocationFailureLeavesTheArrayUnchanged)
{
    auto* array = new (containertest::arenaHeap()) ktArray<int>;
    ASSERT_NE(array, nullptr);
    for (int v : {1, 2, 3, 4})
        array->add(v);
    // Six slots and five elements leave exactly one free for the add that must succeed without
    // memory.
    ASSERT_TRUE(array->reserve(6));
    array->add(5);
    const int* block = array->begin();
    {
        containertest::Exhaustion exhaustion;
        exhaustion.exhaust();
        // Room for one more: that add needs no memory.
        EXPECT_TRUE(array->add(6));
        EXPECT_FALSE(array->add(7));
        EXPECT_FALSE(array->insertAt(0, (*array)[3]));
        EXPECT_EQ(array->insert(array->begin(), 0), nullptr);
        EXPECT_EQ(array->addUnique(8), -1);
        array->setCount(2);
        // Compressing needs a new, smaller block before the old one can go, so it fails as well
        // and the capacity stays 6.
        EXPECT_FALSE(array->compress());
        EXPECT_EQ(array->begin(), block);
        EXPECT_EQ(array->getCapacity(), 6);
        EXPECT_EQ(valuesOf(*array), (std::vector<int>{1, 2}));
        // The kept block still has four free slots.
        array->add(3);
        array->add(4);
        EXPECT_EQ(valuesOf(*array), (std::vector<int>{1, 2, 3, 4}));
    }
    EXPECT_TRUE(array->compress());
    EXPECT_EQ(array->getCapacity(), 4);
    destroyOnHeap(array);
}

TEST(ktBuffer, ExpandCountToZeroFreesTheBlock)
{
    ktBuffer<std::uint32_t, 64> buffer;
    ASSERT_TRUE(buffer.expandCount(5));
    // Unlike ktArray::expandCount, which leaves a growing count to the caller, this one sets the
    // count and the new elements read 0.
    EXPECT_EQ(buffer.getCount(), 5u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.getData()) % 64, 0u);
    for (std::uint32_t v : buffer)
        EXPECT_EQ(v, 0u);
    ASSERT_TRUE(buffer.expandCount(0));
    EXPECT_EQ(buffer.getCount(), 0u);
    EXPECT_EQ(buffer.getData(), nullptr);
}

TEST(ktBuffer, EveryCountChangeMakesAnExactBlock)
{
    Tracked::s_live = 0;
    {
        ktBuffer<Tracked, 16> buffer;
        ASSERT_TRUE(buffer.setCount(3, Tracked(7)));
        ASSERT_TRUE(buffer.add(Tracked(9)));
        ASSERT_TRUE(buffer.insertAt(0, Tracked(1)));
        // Its own element as the item and as the fill.
        ASSERT_TRUE(buffer.insertAt(2, buffer[4]));
        // Before this call the values are {1, 7, 9, 7, 7, 9}; buffer[4] was the 9, and buffer[0],
        // a 1, fills the two new places even though its old block is being replaced.
        ASSERT_TRUE(buffer.setCount(8, buffer[0]));
        std::vector<int> values;
        for (const Tracked& t : buffer)
            values.push_back(t.value);
        EXPECT_EQ(values, (std::vector<int>{1, 7, 9, 7, 7, 9, 1, 1}));
        EXPECT_EQ(Tracked::s_live, 8);
        ASSERT_TRUE(buffer.expandCount(2));
        EXPECT_EQ(Tracked::s_live, 2);
        EXPECT_EQ(buffer.getAt(1).value, 7);
    }
    EXPECT_EQ(Tracked::s_live, 0);
}

TEST(ktBuffer, AllocationFailureLeavesTheBufferUnchanged)
{
    using Buffer = ktBuffer<std::uint32_t, 64>;
    auto* buffer = new (containertest::arenaHeap()) Buffer;
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->setCount(4, 3u));
    EXPECT_FALSE(buffer->expandCount(0x7fffffff));
    {
        containertest::Exhaustion exhaustion;
        exhaustion.exhaust();
        EXPECT_FALSE(buffer->add(1u));
        EXPECT_FALSE(buffer->insertAt(0, (*buffer)[0]));
        // Even a smaller count needs a new block here, so it fails, where ktArray would shrink in
        // place.
        EXPECT_FALSE(buffer->setCount(2, 0u));
        EXPECT_FALSE(buffer->expandCount(9));
        EXPECT_EQ(buffer->getCount(), 4u);
        for (std::uint32_t v : *buffer)
            EXPECT_EQ(v, 3u);
        // Freeing needs no memory.
        EXPECT_TRUE(buffer->expandCount(0));
    }
    destroyOnHeap(buffer);
}

#ifdef QV_ASSERTIONS
// An index past the elements is stopped where it is made, not left to read
// a destroyed element (inside the capacity) or a neighbouring member (in a
// fixed array), neither of which the address checker sees.
TEST(ktArrayDeathTest, AnIndexPastTheElementsStopsTheProgram)
{
    // The threadsafe style starts the test binary again for each death check and reruns this test
    // up to it, so the setup must give the same result on every run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ktArray<int> array;
    ASSERT_TRUE(array.add(1));
    ASSERT_TRUE(array.add(2));
    // One element stays in a block of two, so index 1 is allocated memory but no longer an
    // element.
    array.delTail();
    ktArray<int> empty;
    ktFixedArray<int, 2> fixed;
    fixed[1] = 7;
    ktBuffer<std::uint32_t, 16> buffer;
    ASSERT_TRUE(buffer.setCount(2, 0u));
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(fixed[1], 7);
    EXPECT_EQ(buffer[1], 0u);
    const struct
    {
        const char* name;
        std::function<void()> reach;
    } cases[] = {
        {"a removed element inside the capacity", [&] { (void)array[1]; }},
        {"a negative index", [&] { (void)array.getAt(-1); }},
        {"the tail of an empty array", [&] { (void)empty.tail(); }},
        {"the head of an empty array", [&] { (void)empty.head(); }},
        {"one past a fixed array", [&] { (void)fixed[2]; }},
        {"one past a buffer", [&] { (void)buffer[2]; }},
    };
    // The pattern ties the message to the array header, so a crash elsewhere does not pass as the
    // assertion.
    for (const auto& c : cases)
        EXPECT_DEATH(c.reach(), "kStandardLibrary_Array\\.h:[0-9]+: assertion failed: ") << c.name;
}
#endif
