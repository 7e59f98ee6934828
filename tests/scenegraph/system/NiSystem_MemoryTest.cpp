/*
 * Checks how memory requests reach the installed allocator and how the standard allocator lays out
 * its blocks. The fixture tests make a request through _NiMalloc or a class operator new, then
 * read what the recording allocator noted: size, alignment, owner and freed address. The tests
 * without the fixture either show that requests give null while no memory manager is initialized,
 * or drive an allocator or options object directly. Init options are covered too, since they
 * decide who deletes the allocator.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "NiTestSupport.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_SystemDesc.h"

namespace
{

struct Thing : NiMemObject
{
    int value = 5;
};

using NiMemory = NiStartup;

TEST_F(NiMemory, BlocksGoThroughTheAllocatorWithTheirOwner)
{
    Thing owner;
    void* raw = _NiMalloc(0, 4, &owner);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(allocator.last().size, 1u) << "a size of 0 asks for 1 byte";
    EXPECT_EQ(allocator.last().alignment, 4u);
    EXPECT_EQ(allocator.last().owner, &owner);
    _NiFree(raw);
    EXPECT_EQ(allocator.freed.back(), raw);

    void* one = NiMemObject::operator new(0, &owner);
    EXPECT_EQ(allocator.last().size, 1u);
    NiMemObject::operator delete(one);

    // The placement argument names the owner, not an address to build at. The class operator new
    // passes it on with the 32-byte alignment that scene-graph objects get, whatever the size of
    // the object.
    Thing* t = new (&owner) Thing();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(allocator.last().alignment, 32u);
    EXPECT_EQ(allocator.last().owner, &owner);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t) % 32, 0u) << "scene-graph objects are 32-byte aligned";
    delete t;

    Thing* orphan = new Thing();
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(allocator.last().owner, nullptr);
    delete orphan;

    _NiFree(nullptr);
    EXPECT_EQ(_NiPhysicalAlloc(64, 0, 32, 0, nullptr), nullptr) << "the standard allocator has no physical memory";
    _NiPhysicalFree(nullptr);
}

TEST_F(NiMemory, AFailingAllocatorMakesNoObject)
{
    // Zero allowed requests makes the next one fail. The class operator new then answers null
    // instead of throwing, so callers have to test the result of new.
    allocator.failAfter = 0;
    Thing* t = new Thing();
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(_NiMalloc(16, 4, nullptr), nullptr);
}

TEST(NiMemoryOutsideStartup, NothingIsAllocated)
{
    EXPECT_FALSE(NiMemManager::IsInitialized());
    EXPECT_EQ(_NiMalloc(16, 4, nullptr), nullptr);
    EXPECT_EQ(new Thing(), nullptr);
}

TEST(NiStandardAllocator, StandardBlocksHonourTheAlignment)
{
    NiStandardAllocator a;
    for (unsigned int align : {1u, 4u, 16u, 32u, 64u, 128u})
    {
        void* p = a.Allocate(24, align, nullptr, nullptr, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << align;
        a.Deallocate(p);
    }
    a.Deallocate(nullptr);
}

TEST(NiStandardAllocator, ArrayHeaderRoundTrip)
{
    struct Case
    {
        unsigned int alignment;
        std::size_t header;
    };
    const std::size_t minimum = NiStandardAllocator::ARRAY_HEADER_MIN;
    // The header grows to a full alignment step so that the first element stays aligned, but never
    // drops below the minimum. At alignment 32 it takes 32 bytes, and three elements of 12 bytes
    // make a request of 32 + 36 = 68.
    const Case cases[] = {{4, minimum}, {8, minimum}, {16, minimum > 16 ? minimum : 16}, {32, 32}, {64, 64}};
    for (const Case& c : cases)
    {
        RecordingAllocator a;
        auto* first = static_cast<unsigned char*>(a.AllocateArray(3, 12, c.alignment, nullptr, nullptr, 0));
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(a.requests.size(), 1u);
        const RecordingAllocator::Request r = a.requests[0];
        EXPECT_EQ(r.size, c.header + 36) << c.alignment;
        EXPECT_EQ(first - static_cast<unsigned char*>(r.block), static_cast<std::ptrdiff_t>(c.header));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % c.alignment, 0u);
        std::uint32_t count = 0;
        std::memcpy(&count, r.block, sizeof(count));
        EXPECT_EQ(count, 3u) << "the count sits at the block's start";
        void* stored = nullptr;
        std::memcpy(&stored, first - sizeof(void*), sizeof(void*));
        EXPECT_EQ(stored, r.block) << "the block address sits just before the first element";
        EXPECT_EQ(a.GetArrayCount(first, 12), 3u);
        a.DeallocateArray(first);
        ASSERT_EQ(a.freed.size(), 1u);
        EXPECT_EQ(a.freed[0], r.block);
    }
    NiStandardAllocator a;
    EXPECT_EQ(a.GetArrayCount(nullptr, 4), 0u);
    a.DeallocateArray(nullptr);
    // A negative count is refused with null before any element is laid out.
    EXPECT_EQ(a.AllocateArray(-1, 4, 4, nullptr, nullptr, 0), nullptr);
}

// Mirrors its own lifetime in a flag outside the object, so a test can tell whether it was deleted
// without touching freed memory.
struct Witness : NiStandardAllocator
{
    explicit Witness(bool* alive) : m_alive(alive) { *m_alive = true; }
    ~Witness() override { *m_alive = false; }
    bool* m_alive;
};

TEST(NiInitOptions, OnlyOptionsThatMadeTheirAllocatorDeleteIt)
{
    bool alive = false;
    Witness* w = new Witness(&alive);
    {
        NiInitOptions options(w);
        EXPECT_EQ(options.GetAllocator(), w);
        EXPECT_FALSE(options.OwnsAllocator());
    }
    EXPECT_TRUE(alive) << "the application's allocator outlives its options";
    delete w;

    NiInitOptions own;
    EXPECT_NE(own.GetAllocator(), nullptr);
    EXPECT_TRUE(own.OwnsAllocator());
}

} // namespace
