/*
 * Tests an intrusive list whose links live inside the items, then an owning pointer that hands
 * over its object when copied, and a small stack. Each link holds next and back, where back is the
 * address of the pointer that leads to the item. That is why remove and isItemOnList are static
 * and need no list, and why inserting an item that is already linked moves it. The list tests
 * compare id sequences from head to tail, which is the reverse of insertion order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_AutoPtr.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"
#include "engine/StandardLibrary/kStandardLibrary_Stack.h"

namespace
{
// An object that can be on one list of each of two kinds at once.
struct tNode
{
    explicit tNode(int i = 0) : id(i) {}
    int id;
    ktLiteLink<tNode> objectLink;
    ktLiteLink<tNode> dirtyLink;
};
struct tDerivedNode : tNode
{
    explicit tDerivedNode(int i) : tNode(i) {}
};

using tObjectList = ktLiteList<tNode, &tNode::objectLink>;
using tDirtyList = ktLiteList<tNode, &tNode::dirtyLink>;
using tDerivedList = ktLiteList<tNode, &tNode::objectLink, tDerivedNode>;

template <class LIST>
std::vector<int> ids(const LIST& list)
{
    std::vector<int> out;
    for (auto it = list.begin(); it != list.end(); ++it)
        out.push_back(it->id);
    return out;
}

class ktLiteListTest : public ::testing::Test
{
protected:
    // The framework builds a new fixture for each test, so these items start out unlinked. Lists
    // declared in a test body are destroyed before them.
    tNode a{1}, b{2}, c{3};
};

TEST_F(ktLiteListTest, InsertLinksAtTheHeadThroughBackPointers)
{
    tObjectList list;
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.begin(), list.end());
    list.insert(&a);
    list.insert(&b);
    list.insert(&c);
    EXPECT_EQ(ids(list), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.getCount(), 3);
    // The first item's back points at the list's own head pointer. The cast works only while that
    // pointer sits at the very start of the list object. For b, which follows c, back is the
    // address of c's next.
    EXPECT_EQ(c.objectLink.back, reinterpret_cast<tNode**>(&list)); // the head word
    EXPECT_EQ(b.objectLink.back, &c.objectLink.next);
    EXPECT_EQ(a.objectLink.next, nullptr);
    EXPECT_TRUE(tObjectList::isItemOnList(&a));
}

// The walk that takes each successor first: the body may unlink its own
// item, move it to another list or back to the head of this one, and link
// new items (at the head, behind the walk); every item listed when the walk
// began is visited once, in order.
TEST_F(ktLiteListTest, AWalkGoesOnPastTheItemItsBodyUnlinksOrMoves)
{
    tNode d{4}, e{5}, fresh{6};
    tObjectList list, other;
    // Insertion is at the head, so adding e first and a last gives 1, 2, 3, 4, 5.
    for (tNode* n : {&e, &d, &c, &b, &a})
        list.insert(n);
    std::vector<int> visited;
    tObjectList::kWalk walk(list);
    while (tNode* n = walk.next())
    {
        visited.push_back(n->id);
        if (n == &a)
            tObjectList::remove(n);
        else if (n == &b)
            other.insert(n);
        else if (n == &c)
        {
            // By now a and b are gone and the list is 3, 4, 5. Inserting fresh gives 6, 3, 4, 5,
            // and moving c gives 3, 6, 4, 5. The walk already holds d as its successor, so it
            // continues with 4 and meets neither fresh nor c again.
            list.insert(&fresh);
            list.insert(n); // back to the head
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids(list), (std::vector<int>{3, 6, 4, 5}));
    EXPECT_EQ(ids(other), (std::vector<int>{2}));
    EXPECT_FALSE(tObjectList::isItemOnList(&a));
}

TEST_F(ktLiteListTest, InsertOfTheHeadLeavesTheListUnchanged)
{
    tObjectList list;
    list.insert(&a);
    list.insert(&b);
    list.insert(&b);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1}));
    // Re-inserting an item from the middle moves it to the head.
    list.insert(&c);
    list.insert(&b);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 3, 1}));
}

TEST_F(ktLiteListTest, InsertMovesAnItemBetweenListsOfTheSameLink)
{
    tObjectList first, second;
    first.insert(&a);
    first.insert(&b);
    first.insert(&c);
    // Both lists use objectLink, so b can be on only one of them. The insert first unlinks it from
    // between c and a, which leaves 3, 1 in the first list.
    second.insert(&b);
    EXPECT_EQ(ids(first), (std::vector<int>{3, 1}));
    EXPECT_EQ(ids(second), (std::vector<int>{2}));
    second.insert(&c);
    EXPECT_EQ(ids(first), (std::vector<int>{1}));
    EXPECT_EQ(ids(second), (std::vector<int>{3, 2}));
}

TEST_F(ktLiteListTest, TwoLinkMembersAreIndependent)
{
    tObjectList objects;
    tDirtyList dirty;
    objects.insert(&a);
    objects.insert(&b);
    dirty.insert(&b);
    EXPECT_EQ(ids(objects), (std::vector<int>{2, 1}));
    EXPECT_EQ(ids(dirty), (std::vector<int>{2}));
    // Only dirtyLink is touched, so b keeps its place among the objects.
    tDirtyList::remove(&b);
    EXPECT_EQ(ids(objects), (std::vector<int>{2, 1}));
    EXPECT_FALSE(tDirtyList::isItemOnList(&b));
    EXPECT_TRUE(tObjectList::isItemOnList(&b));
}

TEST_F(ktLiteListTest, RemoveFromHeadMiddleAndTailWithoutTheList)
{
    for (int which = 0; which < 3; ++which)
    {
        SCOPED_TRACE(which);
        tNode n[3] = {tNode(1), tNode(2), tNode(3)};
        tObjectList list;
        for (tNode& node : n)
            list.insert(&node);
        // The list reads 3, 2, 1, so index 0 removes the tail, 1 the middle and 2 the head. For
        // index 1 the expected ids are 3, 1.
        tObjectList::remove(&n[which]);
        std::vector<int> expected;
        for (int i = 2; i >= 0; --i)
            if (i != which)
                expected.push_back(i + 1);
        EXPECT_EQ(ids(list), expected);
        // Null links mark the item as unlisted. The loop below relies on this, since it removes
        // n[which] a second time.
        EXPECT_EQ(n[which].objectLink.next, nullptr);
        EXPECT_EQ(n[which].objectLink.back, nullptr);
        // The rest can still be unlinked one by one.
        for (tNode& node : n)
            tObjectList::remove(&node);
        EXPECT_EQ(list.getCount(), 0);
    }
}

TEST_F(ktLiteListTest, RemoveOfAnItemOnNoListChangesNothing)
{
    tObjectList list;
    list.insert(&a);
    tObjectList::remove(&b);
    EXPECT_EQ(ids(list), (std::vector<int>{1}));
    EXPECT_FALSE(tObjectList::isItemOnList(&b));
}

TEST_F(ktLiteListTest, PopHeadUnlinksInListOrder)
{
    tObjectList list;
    EXPECT_EQ(list.popHead(), nullptr);
    list.insert(&a);
    list.insert(&b);
    EXPECT_EQ(list.popHead(), &b);
    EXPECT_FALSE(tObjectList::isItemOnList(&b));
    // Popping b must redirect a's back to the list head. Otherwise a later removal of a would
    // write into b's link and leave the list still pointing at a.
    EXPECT_EQ(a.objectLink.back, reinterpret_cast<tNode**>(&list));
    EXPECT_EQ(list.popHead(), &a);
    EXPECT_EQ(list.popHead(), nullptr);
    EXPECT_EQ(list.getCount(), 0);
}

TEST_F(ktLiteListTest, ListsHandOutTheItemClass)
{
    tDerivedNode d1(10), d2(20);
    tDerivedList list;
    list.insert(&d1);
    list.insert(&d2);
    // The link member belongs to tNode, yet popHead returns the derived type without a cast by the
    // caller.
    tDerivedNode* head = list.popHead();
    EXPECT_EQ(head, &d2);
    EXPECT_EQ((*list.begin()).id, 10);
    tDerivedList::remove(&d1);
}

TEST_F(ktLiteListTest, ACopiedObjectIsOnNoList)
{
    tObjectList list;
    list.insert(&a);
    // tNode has no copy constructor of its own, so the link's copy must come out empty. Plain
    // copied pointers would make the copy look listed, and removing it would alter the neighbours
    // of a.
    tNode copy(a);
    EXPECT_FALSE(tObjectList::isItemOnList(&copy));
    EXPECT_EQ(list.getCount(), 1);
}

// Counts live tOwned objects, so a leak leaves it above zero and a double delete takes it below.
int g_alive = 0;
struct tOwned
{
    tOwned() { ++g_alive; }
    virtual ~tOwned() { --g_alive; }
};
struct tOwnedDerived : tOwned
{
    ~tOwnedDerived() override { ++derivedGone; }
    static inline int derivedGone = 0;
};

int takeOwnership(ktAutoPtr<tOwned> owner)
{
    return owner ? 1 : 0;
}

TEST(ktAutoPtr, CopyingHandsTheObjectOnAndTheLastOwnerDeletesIt)
{
    g_alive = 0;
    {
        ktAutoPtr<tOwned> first(new tOwned());
        // Copying empties the source, so one owner remains and the object is deleted once.
        ktAutoPtr<tOwned> second(first);
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_NE(second.get(), nullptr);
        EXPECT_EQ(g_alive, 1);
        // The parameter takes the object from second and deletes it when the call is over, so the
        // count is already 0 before the scope closes.
        EXPECT_EQ(takeOwnership(second), 1); // passed by value: the callee deletes it
        EXPECT_EQ(second.get(), nullptr);
        EXPECT_EQ(g_alive, 0);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(ktAutoPtr, DeletesThroughTheVirtualDestructor)
{
    tOwnedDerived::derivedGone = 0;
    {
        ktAutoPtr<tOwned> owner(new tOwnedDerived());
        ktAutoPtr<tOwned> other;
        other = owner;
        EXPECT_EQ(owner.get(), nullptr);
    }
    // The pointer type is the base class, so this count reaches 1 only if deletion runs the
    // derived destructor, and only once although two pointers held the object in turn.
    EXPECT_EQ(tOwnedDerived::derivedGone, 1);
    EXPECT_EQ(g_alive, 0);
}

TEST(ktStack, PushPopTop)
{
    ktStack<int> stack;
    EXPECT_TRUE(stack.isEmpty());
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(stack.push(i * 10));
    // The pushes leave 10 to 50 with 50 on top. Two pops drop 50 and 40, so 30 is on top of three
    // items.
    EXPECT_EQ(stack.top(), 50);
    stack.pop();
    stack.pop();
    EXPECT_EQ(stack.top(), 30);
    EXPECT_EQ(stack.getCount(), 3);
}
} // namespace
