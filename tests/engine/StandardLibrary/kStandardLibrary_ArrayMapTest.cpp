/*
 * Exercises ktArrayMap as a sorted array of key and value pairs, plus the equality of ktPair.
 * Several tests start from makeMap, which inserts keys out of order, and compare the whole content
 * through pairsOf, so a misplaced key shows as well as a wrong value. Positions are checked as
 * offsets from begin(), and the last test runs on the arena heap to see what the calls return when
 * memory is gone.
 */
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "kStandardLibrary_ContainerTestSupport.h"

using containertest::destroyOnHeap;

namespace
{
using Map = ktArrayMap<int, int>;

std::vector<std::pair<int, int>> pairsOf(const Map& map)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& pair : map)
        out.emplace_back(pair.key(), pair.data());
    return out;
}

Map makeMap()
{
    Map map;
    for (int key : {30, 10, 20})
        map.insert(key, key * 10);
    return map;
}
} // namespace

TEST(ktArrayMap, InsertKeepsKeysSortedAndTheFirstValue)
{
    Map map = makeMap();
    EXPECT_EQ(pairsOf(map), (std::vector<std::pair<int, int>>{{10, 100}, {20, 200}, {30, 300}}));

    // insert leaves a present key alone and returns the pair already stored, so a caller must read
    // data() to learn which value won.
    Map::tPair* existing = map.insert(20, 999);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing, map.begin() + 1);
    EXPECT_EQ(existing->data(), 200);
    EXPECT_EQ(map.getCount(), 3);

    Map::tPair* replaced = map.replace(Map::tPair(20, 999));
    EXPECT_EQ(replaced, map.begin() + 1);
    EXPECT_EQ(map.get(20), 999);
    // 25 is absent, so replace adds it between 20 and 30, at index 2.
    EXPECT_EQ(map.replace(Map::tPair(25, 250)), map.begin() + 2);
    EXPECT_EQ(map.getCount(), 4);
}

TEST(ktArrayMap, GetOfAMissingKeyInsertsAZeroValueInOrder)
{
    Map map = makeMap();
    EXPECT_EQ(map.get(15), 0);
    EXPECT_EQ(pairsOf(map), (std::vector<std::pair<int, int>>{{10, 100}, {15, 0}, {20, 200}, {30, 300}}));
    map.get(15) = 150;
    // get returns a reference into the map, so the missing 5 is first stored with 0 and then
    // raised to 7.
    map.get(5) += 7;
    EXPECT_EQ(pairsOf(map), (std::vector<std::pair<int, int>>{{5, 7}, {10, 100}, {15, 150}, {20, 200}, {30, 300}}));
}

TEST(ktArrayMap, LowerBoundFindAndExists)
{
    Map map = makeMap();
    struct Row
    {
        int key;
        int lowerBound;
        bool found;
    };
    // lowerBound is the index of the first key not below the one asked for: 11 gives 1, where 20
    // sits, and 31 gives 3, the end.
    const Row rows[] = {{5, 0, false}, {10, 0, true}, {11, 1, false}, {20, 1, true},
                        {29, 2, false}, {30, 2, true}, {31, 3, false}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(map.lowerBound(r.key) - map.begin(), r.lowerBound) << "key " << r.key;
        EXPECT_EQ(map.exists(r.key), r.found) << "key " << r.key;
        EXPECT_EQ(map.find(r.key) != map.end(), r.found) << "key " << r.key;
    }
    EXPECT_EQ(map.lowerBound(31), map.end());

    Map empty;
    EXPECT_EQ(empty.lowerBound(1), empty.end());
    EXPECT_FALSE(empty.exists(1));
}

TEST(ktArrayMap, RemoveKeepsTheOrder)
{
    Map map = makeMap();
    map.remove(map.find(10));
    EXPECT_EQ(pairsOf(map), (std::vector<std::pair<int, int>>{{20, 200}, {30, 300}}));
}

TEST(ktArrayMap, StringKeysOrderByText)
{
    ktArrayMap<kString, kString> map;
    map.insert("pear", "b");
    map.insert("apple", "a");
    map.get("zucchini") = "c";
    ASSERT_EQ(map.getCount(), 3);
    EXPECT_EQ(map[0].key(), "apple");
    EXPECT_EQ(map[1].key(), "pear");
    EXPECT_EQ(map[2].data(), "c");
    EXPECT_TRUE(map.get("nothing").isEmpty());
}

TEST(ktPair, EqualWhenBothMembersAre)
{
    ktPair<int, kString> a;
    EXPECT_EQ(a.first, 0);
    EXPECT_TRUE(a.second.isEmpty());
    const ktPair<int, kString> b(1, "x");
    EXPECT_TRUE(b == (ktPair<int, kString>(1, "x")));
    EXPECT_FALSE(b == (ktPair<int, kString>(1, "y")));
    EXPECT_FALSE(b == (ktPair<int, kString>(2, "x")));
}

TEST(ktArrayMap, AllocationFailureLeavesTheMapUnchanged)
{
    auto* map = new (containertest::arenaHeap()) Map;
    ASSERT_NE(map, nullptr);
    map->insert(1, 10);
    {
        containertest::Exhaustion exhaustion;
        exhaustion.exhaust();
        EXPECT_EQ(map->insert(2, 20), nullptr);
        EXPECT_EQ(map->replace(Map::tPair(0, 5)), nullptr);
        // With no memory get still returns a reference, to a zero value outside the map. Writing
        // 77 there must not reach the map or the next failed get, which has to read 0 again.
        int& scratch = map->get(3);
        EXPECT_EQ(scratch, 0);
        scratch = 77;
        EXPECT_EQ(map->get(4), 0);
        // A present key needs no memory.
        map->get(1) = 11;
        EXPECT_EQ(pairsOf(*map), (std::vector<std::pair<int, int>>{{1, 11}}));
    }
    destroyOnHeap(map);
}
