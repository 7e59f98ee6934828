/*
 * Exercises the memory system from the caller's side: pooled objects on a chosen heap, counted
 * arrays, the C-style allocation calls and the copy routines. Counted keeps a tally of live
 * instances, so the tests can tell whether constructors and destructors ran in step. The copy
 * tests use the C runtime as reference and mostly compare whole buffers, so a stray write inside
 * the buffer but outside the range is caught too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

namespace
{

// The tally is a static shared between tests, so a test that makes objects must bring it back to 0
// for the counts in the others to hold.
struct Counted : kPooledObject
{
    static int live;
    int value = 7;
    Counted() { ++live; }
    virtual ~Counted() { --live; }
};
int Counted::live = 0;

// Needs stricter alignment than the 16 bytes checked for plain pooled objects, so it is created
// with the form of new that takes an alignment.
struct alignas(64) Wide : kPooledObject
{
    char bytes[64];
};

TEST(PooledObject, ObjectsLiveOnTheHeapTheyWereMadeOn)
{
    kMemorySystem& ms = kMemorySystem::get();
    for (bool system : {false, true})
    {
        kABCHeap* heap = ms.createHeap("Pooled", nullptr, true, system);
        Counted* c = new (*heap) Counted();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(&c->getHeap(), heap);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % 16, 0u);
        EXPECT_GT(heap->getAllocationBytes(), 0);
        delete c;
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(heap->getAllocationBytes(), 0);
        Counted onStack;
        EXPECT_EQ(&onStack.getHeap(), ms.getDefaultHeap());
        Wide* w = new (64, *heap, __FILE__, __LINE__) Wide();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 64, 0u);
        delete w;
        // Both heap objects are deleted by this point, so neither still lives in the heap when it
        // is destroyed.
        heap->compactHeap();
        ms.destroyHeap(heap);
    }
}

TEST(PooledObject, CountedArraysConstructAndDestroyEveryElement)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    Counted* none = kPooledObject::newArray<Counted>(0, heap);
    ASSERT_NE(none, nullptr) << "an empty array still gets a block";
    EXPECT_EQ(kMemorySystem::get().getArrayCount(none, sizeof(Counted)), 0u);
    kPooledObject::deleteArray(none);

    Counted* items = kPooledObject::newArray<Counted>(33, heap);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(items) % 64, 0u);
    EXPECT_EQ(Counted::live, 33);
    EXPECT_EQ(items[32].value, 7);
    kPooledObject::deleteArray(items);
    EXPECT_EQ(Counted::live, 0);
    kPooledObject::deleteArray<Counted>(nullptr);

    EXPECT_EQ(kPooledObject::newArray<Counted>(0xFFFFFFFFu, heap), nullptr);
    EXPECT_EQ(Counted::live, 0) << "a failed array constructs nothing";
}

TEST(CStyleAllocation, ReallocKeepsContentsAndCSemantics)
{
    auto* p = static_cast<unsigned char*>(kmalloc(40));
    ASSERT_NE(p, nullptr);
    // The values 1 to 40 fit in a byte and differ from zero, so lost or cleared contents show up
    // after each resize.
    std::iota(p, p + 40, 1);
    const std::size_t usable = kMemorySystem::getUsableSize(p);

    // A successful krealloc may move the block, so from here on p must not be used, only the
    // returned pointer.
    auto* bigger = static_cast<unsigned char*>(krealloc(p, 5000));
    ASSERT_NE(bigger, nullptr);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(bigger[i], i + 1);
    (void)usable;

    auto* smaller = static_cast<unsigned char*>(krealloc(bigger, 10));
    ASSERT_NE(smaller, nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(smaller[i], i + 1);

    // A failed reallocation leaves the old block intact and owned by the caller.
    EXPECT_EQ(krealloc(smaller, std::size_t(1) << 40), nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(smaller[i], i + 1);

    // A null result here does not mean failure, unlike the call above: size 0 releases the block,
    // and smaller must not be touched again.
    EXPECT_EQ(krealloc(smaller, 0), nullptr); // frees
    void* fresh = krealloc(nullptr, 24);
    ASSERT_NE(fresh, nullptr);
    kfree(fresh);
    kfree(nullptr);
}

TEST(CStyleAllocation, CallocClearsAndRefusesOverflowingCounts)
{
    auto* z = static_cast<unsigned char*>(kcalloc(100, 3));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(z[i], 0);
    kfree(z);
    void* empty = kcalloc(0, 8);
    EXPECT_NE(empty, nullptr);
    kfree(empty);
    // The product is 2 to the power 66, which wraps to 0 in a 64-bit size. An unchecked
    // multiplication would therefore ask for 0 bytes and succeed, as the empty request above does.
    EXPECT_EQ(kcalloc(std::size_t(1) << 33, std::size_t(1) << 33), nullptr);
    EXPECT_EQ(kcalloc(static_cast<std::size_t>(-1), 2), nullptr);
}

TEST(CopyRoutines, CopiesMatchTheCRuntimeForEveryAlignmentAndLength)
{
    alignas(16) unsigned char src[200];
    // Multiplying by an odd number keeps the 200 byte values distinct modulo 256, so a byte copied
    // from the wrong place cannot pass unnoticed.
    for (int i = 0; i < 200; ++i)
        src[i] = static_cast<unsigned char>(i * 7 + 3);
    for (std::size_t so = 0; so < 16; so += 1)
        for (std::size_t dOff : {0u, 1u, 4u, 8u, 12u, 16u})
            for (std::size_t n : {0u, 1u, 3u, 4u, 7u, 16u, 31u, 64u, 100u})
            {
                alignas(16) unsigned char a[200] = {};
                alignas(16) unsigned char b[200] = {};
                kMemcpy(a + dOff, src + so, n);
                std::memcpy(b + dOff, src + so, n);
                ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << so << " " << dOff << " " << n;
                // a is cleared so that the reverse copy is not credited with bytes left by the
                // forward one; b stays as the reference.
                std::memset(a, 0, sizeof a);
                kMemcpyReverse(a + dOff, src + so, n);
                ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "reverse " << so << " " << dOff << " " << n;
            }
}

TEST(CopyRoutines, CopiesOfNothingAcceptNullPointers)
{
    // An empty file's buffer is null; reading nothing from it copies nothing.
    unsigned char byte = 9;
    kMemcpy(&byte, nullptr, 0);
    kMemcpyReverse(&byte, nullptr, 0);
    kMemmove(&byte, nullptr, 0);
    kMemcpy(nullptr, &byte, 0);
    EXPECT_EQ(byte, 9);
}

TEST(CopyRoutines, ForwardAndReverseCopiesAreSafeInTheirOwnOverlapDirection)
{
    // A forward copy may overlap with the destination below the source, a
    // reverse copy with the destination above it.
    for (int shift : {1, 3, 4, 8, 16, 20})
        for (int count : {5, 16, 33, 64, 100})
        {
            alignas(16) unsigned char a[200], ref[200];
            for (int i = 0; i < 200; ++i)
                a[i] = ref[i] = static_cast<unsigned char>(i * 5);
            kMemcpy(a + 16, a + 16 + shift, count);
            std::memmove(ref + 16, ref + 16 + shift, count);
            ASSERT_EQ(std::memcmp(a, ref, sizeof a), 0) << "forward " << shift << " " << count;
            // This starts from the buffers as the forward copy left them, which works because the
            // assertion above has just shown them equal.
            kMemcpyReverse(a + 16 + shift, a + 16, count);
            std::memmove(ref + 16 + shift, ref + 16, count);
            ASSERT_EQ(std::memcmp(a, ref, sizeof a), 0) << "reverse " << shift << " " << count;
        }
}

TEST(CopyRoutines, MoveHandlesOverlapInBothDirections)
{
    struct Case
    {
        int dst, src, count;
    };
    // Besides overlaps in both directions the table has a copy onto itself (3, 3), an empty copy,
    // and 8 bytes to offset 8, where the ranges only touch.
    const Case cases[] = {{4, 0, 50}, {0, 4, 50}, {1, 0, 63}, {0, 1, 63}, {16, 0, 64},
                          {0, 16, 64}, {3, 3, 20}, {10, 0, 0}, {8, 0, 8}};
    for (const Case& c : cases)
    {
        alignas(16) unsigned char buf[160];
        alignas(16) unsigned char ref[160];
        for (int i = 0; i < 160; ++i)
            buf[i] = ref[i] = static_cast<unsigned char>(i);
        kMemmove(buf + c.dst, buf + c.src, c.count);
        std::memmove(ref + c.dst, ref + c.src, c.count);
        EXPECT_EQ(std::memcmp(buf, ref, sizeof buf), 0) << c.dst << " <- " << c.src << " x" << c.count;
    }
}

} // namespace
