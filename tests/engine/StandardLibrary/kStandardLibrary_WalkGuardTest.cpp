// The checked build's walk guards: a walk that goes on after its container
// changed under it stops the program, for the standard containers (the
// standard library's debug mode) and for the engine's own (the UI runtime's
// vector: VZKernel_KernelTest.cpp); the walks the containers are made for (removing through the walk's
// own position, a found position kept while others come and go, a change
// followed by leaving the loop) go on as in any other build.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"

namespace
{
using tMap = ktHashMap<int, int, 1, 31, 32>;

struct tListed
{
    int id = 0;
    ktLiteLink<tListed> link;
};
using tLiteList = ktLiteList<tListed, &tListed::link>;

std::vector<int> itemsOf(const ktArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}
} // namespace

// Valid in every build: these are the walks the containers are made for.
TEST(WalkGuard, TheWalksMadeForChangesGoOn)
{
    // Removing every odd item through the loop's own position.
    ktArray<int> array;
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(array.add(i));
    for (auto it = array.begin(); it != array.end(); ++it)
        if (*it % 2 == 1)
            it = array.remove(it);
    EXPECT_EQ(itemsOf(array), (std::vector<int>{2, 4, 6}));

    // A change and then out of the loop: nothing walks on.
    for (int& item : array)
        if (item == 4)
        {
            array.remove(&item);
            break;
        }
    EXPECT_EQ(itemsOf(array), (std::vector<int>{2, 6}));

    ktArrayMap<int, int> sorted;
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(sorted.insert(i, i * 10), nullptr);
    for (auto it = sorted.begin(); it != sorted.end(); ++it)
        if (it->key() == 1)
            it = sorted.remove(it);
    ASSERT_EQ(sorted.getCount(), 3);
    EXPECT_EQ(sorted[1].key(), 2);

    ktLinkedList<int> list;
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(list.pushTail(i));
    // A found node stays where it is while others come and go.
    const auto three = list.find(3);
    ASSERT_TRUE(list.pushHead(0));
    list.delHead();
    EXPECT_EQ(*three, 3);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it % 2 == 0)
            it = list.remove(it);
    std::vector<int> listed;
    for (int item : list)
        listed.push_back(item);
    EXPECT_EQ(listed, (std::vector<int>{1, 3, 5}));

    tMap map;
    for (int i = 1; i <= 5; ++i)
        ASSERT_NE(map.insert(i, i), map.end());
    const auto found = map.find(2);
    ASSERT_NE(map.insert(9, 9), map.end());
    map.remove(9);
    EXPECT_EQ(found->data(), 2);
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->key() % 2 == 1)
            it = map.removeit(it);
    std::vector<int> keys;
    for (const auto& pair : map)
        keys.push_back(pair.key());
    EXPECT_EQ(keys, (std::vector<int>{4, 2}));
}

#ifdef QUORVEL_CHECKED_WALKS
// The change comes from inside the walk, as a callback's would, and the block
// has room for it: the items do not move, so the address checker sees
// nothing. The guard names the container.
TEST(WalkGuardDeathTest, AWalkOverAChangedContainerStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* name;
        std::function<void()> walk;
        const char* report;
    } cases[] = {
        {"an array that grew",
         []
         {
             ktArray<int> array;
             ASSERT_TRUE(array.reserve(8));
             ASSERT_TRUE(array.add(1));
             ASSERT_TRUE(array.add(2));
             for (int item : array)
                 if (item == 1)
                     array.add(3);
         },
         "ktArray<int> at 0x[0-9a-f]+ changed during a walk over it"},
        {"an array that lost the item after the walk's",
         []
         {
             ktArray<int> array;
             for (int i = 0; i < 4; ++i)
                 ASSERT_TRUE(array.add(i));
             for (auto it = array.begin(); it != array.end(); ++it)
                 if (*it == 1)
                     array.remove(&array[2]);
         },
         "ktArray<int> at 0x[0-9a-f]+ changed during a walk over it"},
        {"a sorted map given a key",
         []
         {
             ktArrayMap<int, int> sorted;
             ASSERT_TRUE(sorted.reserve(8));
             sorted.insert(1, 1);
             sorted.insert(5, 5);
             for (const auto& pair : sorted)
                 sorted.get(pair.key() + 1);
         },
         "ktArray<ktKeyPair<int, int> ?> at 0x[0-9a-f]+ changed during a walk over it"},
        {"a list given an item",
         []
         {
             ktLinkedList<int> list;
             ASSERT_TRUE(list.pushTail(1));
             ASSERT_TRUE(list.pushTail(2));
             for (int item : list)
                 if (item == 1)
                     list.pushTail(3);
         },
         "ktLinkedList<int> at 0x[0-9a-f]+ changed during a walk over it"},
        {"a hash map that lost an item",
         []
         {
             tMap map;
             map.insert(1, 1);
             map.insert(2, 2);
             map.insert(3, 3);
             for (const auto& pair : map)
                 if (pair.key() == 3)
                     map.remove(1);
         },
         "ktHashMap<int, int, 1, 31, 32.*> at 0x[0-9a-f]+ changed during a walk over it"},
        {"a hash map given an item in a walk over its chains",
         []
         {
             ktHashMap<int, int, 0, 31, 32> lookup;
             lookup.insert(1, 1);
             lookup.insert(2, 2);
             lookup.forEachInChains([&](auto& pair) { lookup.insert(pair.key() + 40, 0); });
         },
         "ktHashMap<int, int, 0, 31, 32.*> at 0x[0-9a-f]+ changed during a walk over it"},
        // An intrusive list's walks: the item a range for stands on, or the
        // successor a kWalk holds, leaves the list in the walk's body.
        {"a lite list whose walked item leaves it",
         []
         {
             tListed items[3];
             tLiteList list;
             for (tListed& item : items)
                 list.insert(&item);
             for (tListed& item : list)
                 tLiteList::remove(&item);
         },
         "ktLiteList<.*tListed, &.*tListed::link> at 0x[0-9a-f]+ changed during a walk over it"},
        {"a lite list whose held successor is destroyed",
         []
         {
             tListed items[3];
             tLiteList list;
             for (tListed& item : items)
                 list.insert(&item);
             tLiteList::kWalk walk(list);
             while (tListed* item = walk.next())
                 if (item == &items[2])
                     tLiteList::remove(&items[1]); // as its destructor does
         },
         "ktLiteList<.*tListed, &.*tListed::link> at 0x[0-9a-f]+ changed during a walk over it"},
        {"a lite list whose held successor moves to another list",
         []
         {
             tListed items[2];
             tLiteList list, other;
             for (tListed& item : items)
                 list.insert(&item);
             tLiteList::kWalk walk(list);
             while (tListed* item = walk.next())
                 if (item == &items[1])
                     other.insert(&items[0]);
         },
         "ktLiteList<.*tListed, &.*tListed::link> at 0x[0-9a-f]+ changed during a walk over it"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.walk(), c.report);
    }
}
#endif

#ifdef _GLIBCXX_DEBUG
// The standard containers' walks, checked by the standard library's debug
// mode: the walk's callback removes a later item, which moves nothing but
// the end the walk holds.
TEST(WalkGuardDeathTest, AStandardContainerChangedUnderItsWalkStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<int> items{1, 2, 3};
    EXPECT_DEATH(
        for (int item : items) if (item == 1) items.erase(items.begin() + 2), "singular iterator");
}
#endif
