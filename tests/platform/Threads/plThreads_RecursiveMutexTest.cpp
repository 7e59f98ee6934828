/*
 * Checks a lock that its owning thread may take repeatedly, and atomic functions that work on
 * plain 32-bit integers. Ownership is probed from a second thread, joined before its results are
 * read; exclusion is probed by threads raising one ordinary long.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Threads/plThreads_RecursiveMutex.h"

namespace
{

TEST(RecursiveMutex, TheOwnerTakesItAgainOthersAreRefused)
{
    pl::RecursiveMutex m;
    EXPECT_FALSE(m.isLocked());
    m.lock();
    EXPECT_TRUE(m.tryLock());
    EXPECT_EQ(m.getLockCount(), 2u);
    // Both start as true, so a false afterwards proves that the other thread ran and was refused.
    bool otherTook = true;
    bool otherReleased = true;
    std::thread other([&] {
        otherReleased = m.unlock();
        otherTook = m.tryLock();
    });
    other.join();
    EXPECT_FALSE(otherReleased) << "a release by a thread that does not own the lock is ignored";
    EXPECT_FALSE(otherTook);
    EXPECT_EQ(m.getLockCount(), 2u);
    // Two takes, lock and tryLock, need two releases; after the first the count is 1 and the
    // caller still owns it.
    EXPECT_TRUE(m.unlock());
    EXPECT_TRUE(m.isOwnedByCaller());
    EXPECT_TRUE(m.unlock());
    EXPECT_FALSE(m.isLocked());
    EXPECT_FALSE(m.unlock());

    std::thread later([&] {
        otherTook = m.tryLock();
        m.unlock();
    });
    later.join();
    EXPECT_TRUE(otherTook);
}

TEST(RecursiveMutex, GuardsACounterAcrossThreads)
{
    pl::RecursiveMutex m;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i)
        {
            m.lock();
            m.lock();
            ++counter;
            // The inner release must keep the lock held. No increment may be lost: 3 * 20000 =
            // 60000.
            m.unlock();
            m.unlock();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 60000);
}

TEST(AtomicCounters, StayWholeAcrossThreads)
{
    std::uint32_t value = 0;
    auto up = [&] {
        for (int i = 0; i < 50000; ++i)
            pl::atomicIncrement(value);
    };
    std::thread a(up), b(up);
    a.join();
    b.join();
    EXPECT_EQ(pl::atomicLoad(value), 100000u);
    EXPECT_EQ(pl::atomicDecrement(value), 99999u);

    std::uint32_t refs = 2;
    EXPECT_TRUE(pl::atomicDecrementUnlessLast(refs));
    EXPECT_EQ(refs, 1u);
    EXPECT_FALSE(pl::atomicDecrementUnlessLast(refs)) << "the last one is left to the caller";
    EXPECT_EQ(refs, 1u);
    // At 0 the value stays put rather than wrapping to 4294967295.
    refs = 0;
    EXPECT_FALSE(pl::atomicDecrementUnlessLast(refs));
    EXPECT_EQ(refs, 0u);
}

} // namespace
