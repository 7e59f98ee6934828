/*
 * Checks that a functor owns its call object: copying or assigning clones that object onto the
 * heap that holds the source's, while the target object or function stays shared. An empty
 * functor, whether built so or left so by a failed allocation, can still be called and answers
 * zero. The heap in each test counts requests and can be made to refuse them, and it is declared
 * first so that it outlives the functors using it.
 */
#include <gtest/gtest.h>

#include "support/kTestSupport_GateHeap.h"
#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"

namespace
{
using tGateHeap = kTestGateHeap;

struct tCounter
{
    // Returns the running total rather than the amount, so a result shows whether several functors
    // reached the same object.
    int add(int amount)
    {
        calls += 1;
        total += amount;
        return total;
    }
    int peek() const { return total * 10; }
    void touch(int& where, long value) { where = static_cast<int>(value); }
    int calls = 0;
    int total = 0;
};

// A plain function has no object to count in. The test that reads this resets it first.
int g_plainCalls = 0;
int twice(int value)
{
    ++g_plainCalls;
    return value * 2;
}

using tAddFunctor = ktFunctor<int, int>;
} // namespace

TEST(Functor, EmptyFunctorCallsNothingAndAnswersZero)
{
    const tAddFunctor empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty(5), 0);
    const ktFunctor<void> emptyVoid;
    emptyVoid();

    // Copies and assignments of the empty functor stay empty and allocate nothing.
    tGateHeap heap;
    tCounter counter;
    // The target starts with a call object, so the assignment below has something to drop.
    tAddFunctor target(&counter, &tCounter::add, heap);
    target = empty;
    const tAddFunctor copy(empty);
    EXPECT_TRUE(target.isEmpty());
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(target(3), 0);
    EXPECT_EQ(counter.calls, 0);
    // The one request is the target's own construction.
    EXPECT_EQ(heap.requests, 1);
}

TEST(Functor, CopiesOfAMemberFunctionCallTheSameObject)
{
    tGateHeap heap;
    tCounter counter;
    tAddFunctor original(&counter, &tCounter::add, heap);
    ASSERT_FALSE(original.isEmpty());
    tAddFunctor copy(original);
    tAddFunctor assigned;
    assigned = copy;

    // Three distinct call objects, all bound to the one counter.
    EXPECT_NE(copy.getImpl(), original.getImpl());
    EXPECT_NE(assigned.getImpl(), copy.getImpl());
    // The totals run on across the functors: 1, then 1 + 2 = 3, then 3 + 4 = 7.
    EXPECT_EQ(original(1), 1);
    EXPECT_EQ(copy(2), 3);
    EXPECT_EQ(assigned(4), 7);
    EXPECT_EQ(counter.calls, 3);

    // The original going away leaves the copies working.
    original = tAddFunctor();
    EXPECT_EQ(copy(10), 17);
    EXPECT_EQ(counter.calls, 4);
}

TEST(Functor, ClonesGoOntoTheHeapHoldingTheCallObject)
{
    tGateHeap heap;
    tCounter counter;
    const tAddFunctor original(&counter, &tCounter::add, heap);
    ASSERT_EQ(kMemorySystem::get().whatHeap(original.getImpl()), &heap);

    // The copy itself lives on the stack, yet its call object is on the
    // source's heap.
    const tAddFunctor copy(original);
    // One request for the original and one for its clone.
    EXPECT_EQ(heap.requests, 2);
    EXPECT_EQ(kMemorySystem::get().whatHeap(copy.getImpl()), &heap);

    const ktFunctor<int, int> plain(&twice, heap);
    const ktFunctor<int, int> plainCopy(plain);
    EXPECT_EQ(kMemorySystem::get().whatHeap(plainCopy.getImpl()), &heap);
}

TEST(Functor, ACloneThatCannotBeAllocatedGivesAnEmptyFunctor)
{
    tGateHeap heap;
    tCounter counter;
    tAddFunctor original(&counter, &tCounter::add, heap);
    // Cloned while the heap still serves, so that the failed assignment below has a call object to
    // lose.
    tAddFunctor target(original);
    heap.allow = 0;

    const tAddFunctor copy(original);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy(5), 0);

    // Assignment releases the old call object even when the clone fails.
    target = original;
    EXPECT_TRUE(target.isEmpty());
    EXPECT_EQ(counter.calls, 0);

    // So does construction on an exhausted heap.
    const tAddFunctor none(&counter, &tCounter::add, heap);
    EXPECT_TRUE(none.isEmpty());
    // A failed clone leaves its source intact. The counter was untouched until now, so the total
    // is 5.
    EXPECT_EQ(original(5), 5);
}

TEST(Functor, PlainConstAndReferenceSignatures)
{
    tGateHeap heap;
    g_plainCalls = 0;
    const ktFunctor<int, int> plain(&twice, heap);
    const ktFunctor<int, int> plainCopy(plain);
    EXPECT_EQ(plain(21), 42);
    EXPECT_EQ(plainCopy(4), 8);
    EXPECT_EQ(g_plainCalls, 2);

    tCounter counter;
    counter.total = 3;
    const ktFunctor<int> peek(&counter, &tCounter::peek, heap);
    EXPECT_EQ(ktFunctor<int>(peek)(), 30);

    // A reference argument reaches the member function as a reference.
    int where = 0;
    const ktFunctor<void, int&, long> touch(&counter, &tCounter::touch, heap);
    touch(where, 77L);
    EXPECT_EQ(where, 77);
}

TEST(Functor, SelfAssignmentKeepsTheCallObject)
{
    tGateHeap heap;
    tCounter counter;
    tAddFunctor functor(&counter, &tCounter::add, heap);
    auto* impl = functor.getImpl();
    tAddFunctor& alias = functor;
    // Releasing the old call object before cloning would destroy the source here, as both sides
    // are one functor. The unchanged pointer and the single request show that nothing was released
    // or cloned.
    functor = alias;
    EXPECT_EQ(functor.getImpl(), impl);
    EXPECT_EQ(functor(2), 2);
    EXPECT_EQ(heap.requests, 1);
}
