// Handles to world instances: a handle answers its instance until the
// database applies the instance's destroy, answers null from then on (while
// the instance's destructors run too), and a new instance made in the freed
// block is never taken for the old one; the live instance beside answers
// throughout. Handles key a hash map by identity.
#include <gtest/gtest.h>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "kWorldSystem_TestWorld.h"

namespace
{
using namespace worldtest;

// Notes what its own handle answered when its destructor ran, and whether a
// handle made from it then (as a going instance tells its holders about
// itself) still equalled the one kept while it lived.
class tWatchedInstance : public tInstance
{
public:
    tWatchedInstance(kElement& element, bool& answeredInDestructor, bool* sameInDestructor = nullptr)
        : tInstance(element, kVectorF3(0, 0, 0), 1.0f), m_answered(answeredInDestructor),
          m_same(sameInDestructor), m_self(this)
    {
    }
    ~tWatchedInstance() override
    {
        m_answered = m_self.get() != nullptr;
        const ktInstanceHandle<tWatchedInstance> now(this);
        if (m_same)
            *m_same = now == m_self && now.get() == nullptr;
    }

private:
    bool& m_answered;
    bool* m_same;
    ktInstanceHandle<tWatchedInstance> m_self;
};

struct InstanceHandle : ::testing::Test
{
    tWorld w;
    kSceneDatabase& db() { return w.world->getSceneDatabase(); }
};

TEST_F(InstanceHandle, NullOnceDestroyedAndNotTakenForANewInstanceInTheSameBlock)
{
    // An arena heap: it gives a freed block of the same size back first (the
    // checked build's default heap holds freed blocks back).
    kABCHeap* heap = kMemorySystem::get().createHeap("InstanceHandleTest", nullptr, false, false);
    ASSERT_NE(heap, nullptr);
    tElement* element = w.element();
    auto* live = new tInstance(*element, kVectorF3(5, 0, 0), 1.0f);
    bool answeredInDestructor = true;
    bool sameInDestructor = false;
    auto* first = new (*heap) tWatchedInstance(*element, answeredInDestructor, &sameInDestructor);
    db().flush();
    const ktInstanceHandle<tWatchedInstance> toFirst(first);
    const kInstanceHandle toLive(live);
    EXPECT_EQ(toFirst.get(), first);
    EXPECT_TRUE(toFirst == first);

    first->submitDestroyTransaction();
    EXPECT_EQ(toFirst.get(), first) << "still there until the flush applies the destroy";
    db().flush();
    EXPECT_EQ(toFirst.get(), nullptr);
    EXPECT_FALSE(toFirst);
    EXPECT_FALSE(answeredInDestructor) << "the handle answered null while the instance was torn down";
    EXPECT_TRUE(sameInDestructor) << "a handle made from it then is null, and equal to the one kept";
    EXPECT_FALSE(kInstanceHandle(live) == kInstanceHandle(first)) << "the live one is not taken for it";
    EXPECT_EQ(toLive.get(), live) << "the instance beside still answers";

    bool ignored = false;
    auto* second = new (*heap) tWatchedInstance(*element, ignored);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first)) << "the heap gave the block back";
    db().flush();
    const ktInstanceHandle<tWatchedInstance> toSecond(second);
    EXPECT_EQ(toFirst.get(), nullptr) << "the old handle is not taken for the new instance";
    EXPECT_FALSE(toFirst == second);
    EXPECT_FALSE(toFirst == toSecond);
    EXPECT_EQ(toSecond.get(), second);

    // As a hash map's key: the set of instances already seen does not hold
    // the new one though it has the old one's address.
    ktHashMap<kInstanceHandle, kEmptyType, 1, 31, 32> seen;
    seen.insert(toFirst, kEmptyType());
    seen.insert(toLive, kEmptyType());
    EXPECT_FALSE(seen.exists(kInstanceHandle(second)));
    EXPECT_TRUE(seen.exists(kInstanceHandle(live)));

    second->submitDestroyTransaction();
    db().flush();
    kMemorySystem::get().destroyHeap(heap);
}

TEST_F(InstanceHandle, AnInstanceDeletedWithoutItsDatabaseEndsItsHandlesToo)
{
    // An instance of no world (a load that failed before it joined one).
    const std::uint32_t open = kInstanceHandle::getSlots().getOpenCount();
    auto* loose = new tInstance();
    const kInstanceHandle handle(loose);
    EXPECT_EQ(handle.get(), loose);
    EXPECT_EQ(kInstanceHandle::getSlots().getOpenCount(), open + 1);
    delete loose;
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(kInstanceHandle::getSlots().getOpenCount(), open);
    EXPECT_EQ(kInstanceHandle().get(), nullptr);
    EXPECT_EQ(kInstanceHandle(nullptr).get(), nullptr);
}
} // namespace
