/*
 * Tests the hash functions and the ktHashMap built on them. The maps vary in their template
 * arguments: an ordered one that iterates, one that just looks up, one with a single chain where
 * all keys collide, one with string values, and a pair that compares growing with fixed chain
 * counts. keysInOrder turns iteration order into a vector, and tTestHeap lets a test refuse
 * allocations by a budget and count requests. A map placed on such a heap is destroyed through the
 * heap before the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_Hash.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "kStandardLibrary_TestHeap.h"

namespace
{
using tOrdered = ktHashMap<std::uint32_t, std::int32_t, 1, 31, 32>;
using tUnordered = ktHashMap<std::uint32_t, std::int32_t, 0, 31, 32>;
// One chain: every key collides, so chain unlinking is exercised everywhere.
using tOneChain = ktHashMap<std::uint32_t, std::int32_t, 1, 1, 32>;
using tStrings = ktHashMap<std::uint32_t, kString, 1, 7, 32>;

// For maps whose third argument is 1; with 0, begin() gives a null iterator and there is no order
// to list.
template <class MAP>
std::vector<std::uint32_t> keysInOrder(const MAP& map)
{
    std::vector<std::uint32_t> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it->key());
    return keys;
}

// 200 does not fit a signed 8-bit value, so sign extension in the hash would give 0xFFFFFFC8 in
// place of 200.
enum class tColour : std::uint8_t
{
    RED = 3,
    BLUE = 200,
};
} // namespace

TEST(ktGenHash, DefaultHashesOfNumbersEnumsPointersAndPairs)
{
    std::uint32_t h = 0;
    ktGenHash<std::int32_t>::hash(-1, h);
    EXPECT_EQ(h, 0xFFFFFFFFu);
    // Of a 64-bit value the low 32 bits are kept, and the pointer below is cut the same way.
    ktGenHash<std::uint64_t>::hash(0x123456789ABCDEF0ull, h);
    EXPECT_EQ(h, 0x9ABCDEF0u);
    ktGenHash<tColour>::hash(tColour::BLUE, h);
    EXPECT_EQ(h, 200u);
    int* pointer = reinterpret_cast<int*>(static_cast<std::uintptr_t>(0x7F00DEADBEEFull));
    ktGenHash<int*>::hash(pointer, h);
    EXPECT_EQ(h, 0xDEADBEEFu);
    // The first member's low 16 bits go to the upper half and the second's low 16 bits to the
    // lower: 0x1234 and 0xABCDEF give 0x1234CDEF.
    ktGenHash<ktPair<std::uint32_t, std::uint32_t>>::hash(ktPair<std::uint32_t, std::uint32_t>(0x1234, 0xABCDEF), h);
    EXPECT_EQ(h, 0x1234CDEFu);
    ktGenHash<ktPair<std::uint32_t, std::uint32_t>>::hash(ktPair<std::uint32_t, std::uint32_t>(0x56781234, 1), h);
    EXPECT_EQ(h, 0x12340001u); // a's high half falls off
}

TEST(kHash, SboxStringHashesEachByteAndCountsThem)
{
    // Starts at a wrong value to show that the call writes it even for an empty string.
    std::uint32_t length = 99;
    EXPECT_EQ(kHash::sboxString("", length), 0u);
    EXPECT_EQ(length, 0u);

    const char text[] = "Wall\xE9";
    std::uint32_t expected = 0;
    // The byte is cast to unsigned because 0xE9 in a signed char would index the table with a
    // negative number.
    for (const char* c = text; *c; ++c)
        expected = (expected ^ g_sboxTable[static_cast<unsigned char>(*c)]) * 3u;
    EXPECT_EQ(kHash::sboxString(text, length), expected);
    EXPECT_EQ(length, 5u);
    EXPECT_NE(kHash::sboxString("Floor", length), kHash::sboxString("floor", length));
}

// The hash runs several bytes a step with a separate tail: every length from
// 0 to 40, with bytes from the whole range (high bytes included), against the
// one-byte-at-a-time definition.
TEST(kHash, SboxStringMatchesTheDefinitionAtEveryLength)
{
    char text[41];
    for (std::uint32_t n = 0; n <= 40; ++n)
    {
        for (std::uint32_t seed = 1; seed <= 3; ++seed)
        {
            std::uint32_t expected = 0;
            for (std::uint32_t i = 0; i < n; ++i)
            {
                // The remainder plus 1 stays within 1 to 255, so no zero byte ends the string
                // early. With i = 0, seed = 1, n = 1 it is 62 + 1 = 63.
                const auto byte = static_cast<unsigned char>((i * 97u + seed * 61u + n) % 255u + 1u);
                text[i] = static_cast<char>(byte);
                expected = (expected ^ g_sboxTable[byte]) * 3u;
            }
            text[n] = '\0';
            std::uint32_t length = 999;
            EXPECT_EQ(kHash::sboxString(text, length), expected) << "length " << n << " seed " << seed;
            EXPECT_EQ(length, n);
        }
    }
    // A null pointer is treated as an empty string: hash 0, and the old length of 7 overwritten
    // with 0.
    std::uint32_t length = 7;
    EXPECT_EQ(kHash::sboxString(nullptr, length), 0u);
    EXPECT_EQ(length, 0u);
}

TEST(kHash, TableValuesArePairwiseDifferentAndMixed)
{
    std::set<std::uint32_t> values(g_sboxTable, g_sboxTable + 256);
    EXPECT_EQ(values.size(), 256u);
    int bits = 0;
    for (std::uint32_t v : g_sboxTable)
        bits += __builtin_popcount(v);
    // A well-mixed 32-bit value has about half its bits set; the tolerance allows a total of 3840
    // to 4352 over the 256 entries.
    EXPECT_NEAR(bits / 256.0, 16.0, 1.0);
}

TEST(ktHashMap, InsertKeepsTheOldValueReplaceOverwritesIt)
{
    tOrdered map;
    auto first = map.insert(5, 50);
    ASSERT_NE(first, map.end());
    auto again = map.insert(5, 51);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->data(), 50);
    EXPECT_EQ(map.getCount(), 1u);

    auto replaced = map.replace(5, 52);
    EXPECT_EQ(replaced, first);
    EXPECT_EQ(map.find(5)->data(), 52);
    map.replace(6, 60);
    EXPECT_EQ(map.getCount(), 2u);
    EXPECT_TRUE(map.exists(6));
    EXPECT_FALSE(map.exists(7));
    EXPECT_EQ(map.find(7), map.end());
}

TEST(ktHashMap, GetInsertsADefaultValueForAnAbsentKey)
{
    tOrdered map;
    map.insert(1, 10);
    ASSERT_NE(map.get(1), nullptr);
    EXPECT_EQ(*map.get(1), 10);
    EXPECT_EQ(map.getCount(), 1u);
    std::int32_t* fresh = map.get(2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*fresh, 0);
    EXPECT_EQ(map.getCount(), 2u);
    // The first += finds no item and starts from the inserted 0, the second adds to the 7, so one
    // item ends at 14.
    map[3] += 7;
    map[3] += 7;
    EXPECT_EQ(map.find(3)->data(), 14);
    EXPECT_EQ(map.getCount(), 3u);
}

TEST(ktHashMap, IterationRunsNewestFirstAndACopyRunsTheOtherWay)
{
    tOrdered map;
    map.insert('a', 1);
    map.insert('b', 2);
    map.insert('c', 3);
    EXPECT_EQ(keysInOrder(map), (std::vector<std::uint32_t>{'c', 'b', 'a'}));

    tOrdered copy;
    copy.insert('z', 26);
    // Assignment drops z and yields the reverse order, as inserting c, b, a in walk order makes a
    // the newest.
    copy = map;
    EXPECT_EQ(keysInOrder(copy), (std::vector<std::uint32_t>{'a', 'b', 'c'}));
    EXPECT_EQ(copy.find('b')->data(), 2);
    EXPECT_FALSE(copy.exists('z'));

    const tOrdered constructed(map);
    EXPECT_EQ(keysInOrder(constructed), (std::vector<std::uint32_t>{'a', 'b', 'c'}));
    // Replacing a value does not move the item.
    map.replace('a', 100);
    EXPECT_EQ(keysInOrder(map), (std::vector<std::uint32_t>{'c', 'b', 'a'}));
}

TEST(ktHashMap, FlushReversesTheOrderKeepsThePairsAndCompactsTheHeap)
{
    tTestHeap heap;
    tOrdered& map = *heap.place<tOrdered>();
    for (std::uint32_t k = 1; k <= 40; ++k)
        map.insert(k * 31, static_cast<std::int32_t>(k)); // all in bucket 0 too
    std::vector<std::uint32_t> before = keysInOrder(map);
    EXPECT_TRUE(map.flush());
    std::vector<std::uint32_t> after = keysInOrder(map);
    std::reverse(before.begin(), before.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(heap.getCompactions(), 1);
    EXPECT_EQ(map.getCount(), 40u);
    for (std::uint32_t k = 1; k <= 40; ++k)
        EXPECT_EQ(map.find(k * 31)->data(), static_cast<std::int32_t>(k));
    heap.destroy(&map);
}

TEST(ktHashMap, RemoveitLoopVisitsEveryItemOnceAndEmptiesTheMap)
{
    tOneChain map;
    for (std::uint32_t k = 0; k < 50; ++k)
        map.insert(k, static_cast<std::int32_t>(k));
    std::vector<std::uint32_t> visited;
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        visited.push_back(it->key());
        // The loop advances after each removal, so removeit returns an iterator whose ++ reaches
        // the next unvisited item. Here the first item is removed each time, so that must hold
        // with nothing before it.
        it = map.removeit(it);
    }
    EXPECT_EQ(visited.size(), 50u);
    EXPECT_EQ(std::set<std::uint32_t>(visited.begin(), visited.end()).size(), 50u);
    EXPECT_EQ(map.getCount(), 0u);
    EXPECT_EQ(map.begin(), map.end());
    // Usable again afterwards.
    map.insert(7, 70);
    EXPECT_EQ(keysInOrder(map), (std::vector<std::uint32_t>{7}));
}

TEST(ktHashMap, RemoveitOfSelectedItemsKeepsTheOthersInOrder)
{
    for (int buckets = 0; buckets < 2; ++buckets)
    {
        SCOPED_TRACE(buckets == 0 ? "31 chains" : "one chain");
        tOrdered spread;
        tOneChain single;
        std::vector<std::uint32_t> visited, remaining;
        // Generic because the two maps are different types. Keys 0, 3, ... 18 are removed, which
        // leaves 13 of 20; 18 goes from the middle of the order and 0 from its end.
        auto run = [&](auto& map)
        {
            for (std::uint32_t k = 0; k < 20; ++k)
                map.insert(k, static_cast<std::int32_t>(k));
            for (auto it = map.begin(); it != map.end(); ++it)
            {
                visited.push_back(it->key());
                if (it->key() % 3 == 0)
                    it = map.removeit(it);
            }
            remaining = keysInOrder(map);
            EXPECT_EQ(map.getCount(), remaining.size());
            for (std::uint32_t k = 0; k < 20; ++k)
                EXPECT_EQ(map.exists(k), k % 3 != 0) << k;
        };
        if (buckets == 0)
            run(spread);
        else
            run(single);
        std::vector<std::uint32_t> expectedVisit, expectedRemaining;
        for (int k = 19; k >= 0; --k)
        {
            expectedVisit.push_back(static_cast<std::uint32_t>(k));
            if (k % 3 != 0)
                expectedRemaining.push_back(static_cast<std::uint32_t>(k));
        }
        EXPECT_EQ(visited, expectedVisit);
        EXPECT_EQ(remaining, expectedRemaining);
    }
}

TEST(ktHashMap, RemoveByKeyAndIteratorFromEveryChainPosition)
{
    // Keys 0, 1, 2 share the single chain; remove each position in turn.
    for (std::uint32_t victim = 0; victim < 3; ++victim)
    {
        SCOPED_TRACE(victim);
        tOneChain byKey, byIterator;
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            byKey.insert(k, static_cast<std::int32_t>(k));
            byIterator.insert(k, static_cast<std::int32_t>(k));
        }
        byKey.remove(victim);
        // find supplies the iterator, so both overloads of remove meet the same victim at the
        // head, middle and tail of the chain.
        byIterator.remove(byIterator.find(victim));
        for (tOneChain* map : {&byKey, &byIterator})
        {
            EXPECT_EQ(map->getCount(), 2u);
            for (std::uint32_t k = 0; k < 3; ++k)
                EXPECT_EQ(map->exists(k), k != victim);
            EXPECT_EQ(keysInOrder(*map).size(), 2u);
        }
    }
    tOrdered map;
    map.insert(1, 1);
    map.remove(2); // absent
    // End and default-constructed iterators are accepted and remove nothing.
    map.remove(map.end());
    map.remove(tOrdered::iterator());
    EXPECT_EQ(map.getCount(), 1u);
}

TEST(ktHashMap, UnorderedMapsLookUpButDoNotIterate)
{
    tUnordered map;
    for (std::uint32_t k = 0; k < 100; ++k)
        map.insert(k * 7, static_cast<std::int32_t>(k));
    EXPECT_TRUE(map.begin().isNull());
    EXPECT_EQ(map.getCount(), 100u);
    for (std::uint32_t k = 0; k < 100; ++k)
        EXPECT_EQ(map.find(k * 7)->data(), static_cast<std::int32_t>(k));
    // Even k go: 14 is k = 2 and disappears, 7 is k = 1 and stays, and 21 keeps its value 3
    // through the copy and the flush.
    for (std::uint32_t k = 0; k < 100; k += 2)
        map.remove(k * 7);
    EXPECT_EQ(map.getCount(), 50u);
    EXPECT_FALSE(map.exists(14));
    EXPECT_TRUE(map.exists(7));

    tUnordered copy(map);
    EXPECT_EQ(copy.getCount(), 50u);
    EXPECT_EQ(copy.find(21)->data(), 3);
    EXPECT_TRUE(copy.flush());
    EXPECT_EQ(copy.getCount(), 50u);
    EXPECT_EQ(copy.find(21)->data(), 3);
}

TEST(ktHashMap, ClearDestroysValuesAndEmptiesEverything)
{
    tStrings map;
    map.insert(1, "one");
    map.insert(2, "two");
    map.replace(2, "deux");
    EXPECT_EQ(map.find(2)->data(), "deux");
    map.clear();
    EXPECT_EQ(map.getCount(), 0u);
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_FALSE(map.exists(1));
    map.insert(3, "three");
    tStrings copy(map);
    EXPECT_EQ(copy.find(3)->data(), "three");
    // Left filled: the destructor releases the strings (the leak checker
    // watches).
}

TEST(ktHashMap, ItemsLiveOnTheMapsHeapAndFailuresWriteNothing)
{
    tTestHeap heap;
    tOrdered& map = *heap.place<tOrdered>();
    // A budget of 0 refuses requests and -1 lifts the limit.
    heap.setBudget(0);
    EXPECT_EQ(map.insert(1, 10), map.end());
    EXPECT_EQ(map.replace(1, 10), map.end());
    // Unlike ktArrayMap, which hands out a scratch value, get returns null on failure, so callers
    // must check it.
    EXPECT_EQ(map.get(1), nullptr);
    EXPECT_EQ(map.getCount(), 0u);
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_GE(heap.getRefusals(), 3);

    heap.setBudget(-1);
    // Fills the page so that the next new key needs memory, while calls on stored keys still work
    // under a budget of 0.
    for (std::uint32_t k = 0; k < 32; ++k) // exactly one page
        ASSERT_NE(map.insert(k, static_cast<std::int32_t>(k)), map.end());
    const int requests = heap.getRequests();
    EXPECT_GE(requests, 1);

    heap.setBudget(0);
    EXPECT_EQ(map.insert(100, 1), map.end());
    EXPECT_EQ(map.get(101), nullptr);
    EXPECT_NE(map.replace(5, 55), map.end()); // existing items need no memory
    EXPECT_NE(map.get(6), nullptr);
    EXPECT_EQ(map.getCount(), 32u);
    EXPECT_EQ(keysInOrder(map).size(), 32u);
    EXPECT_EQ(map.find(5)->data(), 55);
    heap.setBudget(-1);
    // The same key goes in once memory is back, so the failed insert left nothing behind.
    EXPECT_NE(map.insert(100, 1), map.end());
    heap.destroy(&map);
}

namespace
{
// Counts the key comparisons lookups make: the items they walk.
std::uint64_t g_growComparisons = 0;
// Passed to the map as its key comparison, so the counter grows with each item a lookup examines.
// Other calls can raise it too, which is why it is reset before measuring.
bool countingEqual(const std::uint32_t& a, const std::uint32_t& b)
{
    ++g_growComparisons;
    return a == b;
}
// Multiplying by an odd number modulo 2^32 maps different keys to different hashes.
void spreadHash(const std::uint32_t& key, std::uint32_t& result)
{
    result = key * 2654435761u;
}
using tGrowing = ktHashMap<std::uint32_t, std::int32_t, 0, 31, 32, &spreadHash, &countingEqual, 1u << 20>;
using tFixed = ktHashMap<std::uint32_t, std::int32_t, 0, 31, 32, &spreadHash, &countingEqual>;
} // namespace

// A growing map walks a few items a lookup at any size, and every key keeps
// its value through the moves; a fixed map keeps its chains and walks about
// count / 62 items a lookup.
TEST(ktHashMap, AGrowingMapWalksAFewItemsALookupAtAnySize)
{
    for (const std::uint32_t count : {5000u, 50000u})
    {
        SCOPED_TRACE(count);
        tGrowing map;
        for (std::uint32_t k = 0; k < count; ++k)
            ASSERT_NE(map.insert(k * 7u, static_cast<std::int32_t>(k)), map.end());
        EXPECT_EQ(map.getCount(), count);
        // At least one chain for two items, so a chain holds two on average at most.
        EXPECT_GE(2 * map.getChainCount(), count);
        g_growComparisons = 0;
        for (std::uint32_t k = 0; k < count; ++k)
        {
            auto it = map.find(k * 7u);
            ASSERT_NE(it, map.end());
            ASSERT_EQ(it->data(), static_cast<std::int32_t>(k));
        }
        // Three comparisons a lookup is the limit, 15000 for the 5000 keys, at either size.
        EXPECT_LE(g_growComparisons, 3ull * count);
        EXPECT_FALSE(map.exists(count * 7u));
        std::uint32_t visited = 0;
        // Iterators cannot walk an unordered map, so the chains are walked directly to see that
        // growth neither lost nor doubled an item.
        map.forEachInChains([&](auto&) { ++visited; });
        EXPECT_EQ(visited, count);
        for (std::uint32_t k = 0; k < count; k += 2)
            map.remove(k * 7u);
        EXPECT_EQ(map.getCount(), count / 2);
        EXPECT_TRUE(map.exists(7u) && !map.exists(0u));
        map.clear();
        EXPECT_EQ(map.getCount(), 0u);
        EXPECT_FALSE(map.exists(7u));
    }
    tFixed fixed;
    for (std::uint32_t k = 0; k < 5000; ++k)
        fixed.insert(k, 0);
    EXPECT_EQ(fixed.getChainCount(), 31u);
    g_growComparisons = 0;
    for (std::uint32_t k = 0; k < 5000; ++k)
        EXPECT_TRUE(fixed.exists(k));
    // 5000 keys in 31 chains make about 161 a chain, and finding a stored key walks about half of
    // it, near 81. The bound asks for half of that again, 201612 comparisons in all, to leave room
    // for uneven chains.
    EXPECT_GT(g_growComparisons, 5000ull * 5000 / 62 / 2);
}
