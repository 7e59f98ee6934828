/*
 * Checks an owning linked list through its public calls, with itemsOf flattening a list into a
 * vector so that contents and order compare in one step. The tests go from order under insertion
 * and removal, through erasing inside a loop and deep copying, to where node memory comes from.
 * The last two build the list on a chosen heap, because its nodes are expected on the heap that
 * holds the list itself.
 */
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "kStandardLibrary_ContainerTestSupport.h"

using containertest::destroyOnHeap;

namespace
{
template <class T>
std::vector<T> itemsOf(const ktLinkedList<T>& list)
{
    std::vector<T> out;
    for (auto it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    return out;
}
} // namespace

TEST(ktLinkedList, PushesInsertsAndPopsKeepTheOrder)
{
    ktLinkedList<int> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    ASSERT_TRUE(list.pushTail(2));
    ASSERT_TRUE(list.pushTail(4));
    ASSERT_TRUE(list.pushHead(1));
    ASSERT_TRUE(list.insertAfter(list.find(2), 3));
    // Inserting after end() puts the item at the front, so 1, 2, 3, 4 becomes 0, 1, 2, 3, 4.
    ASSERT_TRUE(list.insertAfter(list.end(), 0));
    EXPECT_EQ(itemsOf(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.getCount(), 5);
    EXPECT_EQ(list.head(), 0);

    EXPECT_EQ(list.popHead(), 0);
    list.delHead();
    EXPECT_EQ(itemsOf(list), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(list.find(9), list.end());

    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.begin(), list.end());
    // Deleting the head of an empty list must do nothing.
    list.delHead();
    EXPECT_TRUE(list.empty());
}

TEST(ktLinkedList, RemoveInsideAForwardLoopVisitsEveryRemainingItemOnce)
{
    ktLinkedList<int> list;
    for (int v : {2, 1, 2, 2, 3, 4, 5, 6})
        list.pushTail(v);
    std::vector<int> visited;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        // The loop still runs ++it after a removal, so remove has to return a position whose
        // successor is the item after the removed one. If it returned that item itself, the second
        // of the adjacent 2s would be skipped and stay listed.
        if (*it % 2 == 0)
            it = list.remove(it);
        else
            visited.push_back(*it);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(itemsOf(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.getCount(), 3);

    // The sentinel is never removed.
    list.removeItem(list.end().getNode());
    EXPECT_EQ(list.getCount(), 3);
}

TEST(ktLinkedList, CopiesOwnTheirNodes)
{
    ktLinkedList<kString> list;
    list.pushTail("a");
    list.pushTail("b");
    ktLinkedList<kString> copy(list);
    *copy.begin() = "changed";
    EXPECT_EQ(list.head(), "a");
    EXPECT_EQ(itemsOf(copy), (std::vector<kString>{"changed", "b"}));

    copy = list;
    EXPECT_EQ(itemsOf(copy), itemsOf(list));
    // Self-assignment must not empty the list before reading from it.
    copy = copy;
    EXPECT_EQ(copy.getCount(), 2);
    EXPECT_EQ(copy.head(), "a");
}

TEST(ktLinkedList, AddsNodesMadeElsewhere)
{
    ktLinkedList<int> list;
    using Node = ktLinkedList<int>::kBaseListItem;
    Node* tail = new (list.getHeap()) Node(2);
    Node* head = new (list.getHeap()) Node(1);
    ASSERT_TRUE(tail && head);
    list.addTail(tail);
    list.addHead(head);
    EXPECT_EQ(itemsOf(list), (std::vector<int>{1, 2}));
}

TEST(ktLinkedList, NodesComeFromTheListsHeap)
{
    kABCHeap& heap = containertest::namedHeap();
    auto* list = new (heap) ktLinkedList<int>;
    ASSERT_NE(list, nullptr);
    // Taken after the list exists, so the growth below comes from the node alone.
    const std::int32_t before = heap.getAllocationBytes();
    list->pushTail(1);
    EXPECT_GT(heap.getAllocationBytes(), before);
    EXPECT_EQ(kMemorySystem::get().whatHeap(&*list->begin()), &heap);
    destroyOnHeap(list);
}

TEST(ktLinkedList, AllocationFailureLeavesTheListUnchanged)
{
    auto* list = new (containertest::arenaHeap()) ktLinkedList<int>;
    ASSERT_NE(list, nullptr);
    list->pushTail(1);
    {
        // The inner scope ends the exhaustion, which lets the push of 2 after it succeed.
        containertest::Exhaustion exhaustion;
        exhaustion.exhaust();
        EXPECT_FALSE(list->pushTail(2));
        EXPECT_FALSE(list->pushHead(0));
        EXPECT_FALSE(list->insertAfter(list->begin(), 5));
        EXPECT_EQ(itemsOf(*list), (std::vector<int>{1}));
    }
    EXPECT_TRUE(list->pushTail(2));
    EXPECT_EQ(itemsOf(*list), (std::vector<int>{1, 2}));
    destroyOnHeap(list);
}
