#pragma once
// The allocator interface through which every scene-graph allocation goes,
// and the standard allocator over the C runtime heap that serves when the
// application hands in none.
#include <cstddef>
#include <cstdint>

class NiMemObject;

class NiAllocator
{
public:
    virtual ~NiAllocator() = default;

    // A block of size bytes aligned to alignment, placed for owner (null: no
    // owner); null when it cannot be served.
    virtual void* Allocate(std::size_t size, unsigned int alignment, const NiMemObject* owner, const char* file,
                           int line) = 0;
    // Releases a block from Allocate; null is ignored.
    virtual void Deallocate(void* block) = 0;
    // An array of count elements that remembers its count; answers the first
    // element or null.
    virtual void* AllocateArray(int count, std::size_t elementSize, unsigned int alignment, const NiMemObject* owner,
                                const char* file, int line) = 0;
    virtual unsigned int GetArrayCount(const void* first, std::size_t elementSize) = 0;
    virtual void DeallocateArray(void* first) = 0;
    // Memory for the graphics hardware; the three values are passed through
    // unchanged to whoever serves them.
    virtual void* PhysicalAlloc(std::size_t size, unsigned int a, unsigned int b, unsigned int flags,
                                const NiMemObject* owner, const char* file, int line) = 0;
    virtual void PhysicalFree(void* block) = 0;
    // Another thread (a scene load of its own) may allocate from BeginSharedUse
    // until EndSharedUse; both are called on the thread that starts and ends
    // it, before it starts and after it has ended. An allocator whose heaps
    // serve one thread guards them for that span; the C runtime heap needs
    // nothing.
    virtual void BeginSharedUse() {}
    virtual void EndSharedUse() {}
};

// The default allocator. Blocks are aligned as asked (at least to a pointer).
// Arrays carry a header in front of their first element: the element count
// as a 32-bit word at the block's start and the block's own address in the
// pointer-sized word just before the first element; the elements start at
// offset max(alignment, ARRAY_HEADER_MIN).
class NiStandardAllocator : public NiAllocator
{
public:
    // The smallest header that holds the count and the block address.
    static constexpr std::size_t ARRAY_COUNT_SLOT =
        (sizeof(std::uint32_t) + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
    static constexpr std::size_t ARRAY_HEADER_MIN = ARRAY_COUNT_SLOT + sizeof(void*);
    static std::size_t GetArrayHeaderSize(unsigned int alignment)
    {
        return alignment > ARRAY_HEADER_MIN ? alignment : ARRAY_HEADER_MIN;
    }

    void* Allocate(std::size_t size, unsigned int alignment, const NiMemObject* owner, const char* file,
                   int line) override;
    void Deallocate(void* block) override;
    void* AllocateArray(int count, std::size_t elementSize, unsigned int alignment, const NiMemObject* owner,
                        const char* file, int line) override;
    unsigned int GetArrayCount(const void* first, std::size_t elementSize) override;
    void DeallocateArray(void* first) override;
    void* PhysicalAlloc(std::size_t size, unsigned int a, unsigned int b, unsigned int flags,
                        const NiMemObject* owner, const char* file, int line) override;
    void PhysicalFree(void* block) override;

    // The block address stored in an array's header.
    static void* GetArrayBlock(const void* first);
};
