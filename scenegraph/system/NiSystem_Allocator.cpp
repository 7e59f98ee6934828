/*
 * Serves blocks from the C runtime heap, and arrays as such blocks with a header in front.
 * AllocateArray writes the count and block address there; GetArrayCount and DeallocateArray get
 * back to the block through GetArrayBlock, so they accept only pointers that AllocateArray
 * returned.
 */
#include "scenegraph/system/NiSystem_Allocator.h"

#include <cstdlib>
#include <cstring>

void* NiStandardAllocator::Allocate(std::size_t size, unsigned int alignment, const NiMemObject*, const char*, int)
{
    // posix_memalign wants a power of two that is a multiple of a pointer.
    std::size_t align = sizeof(void*);
    // With 4-byte pointers, alignment 20 goes 4, 8, 16, 32; alignment 0 stays at 4.
    while (align < alignment)
        align <<= 1;
    void* block = nullptr;
    if (posix_memalign(&block, align, size ? size : 1) != 0)
        return nullptr;
    return block;
}

void NiStandardAllocator::Deallocate(void* block) { std::free(block); }

void* NiStandardAllocator::AllocateArray(int count, std::size_t elementSize, unsigned int alignment,
                                         const NiMemObject* owner, const char* file, int line)
{
    // Dividing keeps the size check itself from overflowing, and the 4096 leaves room for the
    // header.
    if (count < 0 || (elementSize && static_cast<std::size_t>(count) > (SIZE_MAX - 4096) / elementSize))
        return nullptr;
    const std::size_t header = GetArrayHeaderSize(alignment);
    auto* block = static_cast<unsigned char*>(
        Allocate(header + static_cast<std::size_t>(count) * elementSize, alignment, owner, file, line));
    if (!block)
        return nullptr;
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    std::memcpy(block, &n, sizeof(n));
    // With 8-byte pointers and alignment 32, the count is at offset 0, this address at 24 and the
    // elements at 32.
    std::memcpy(block + header - sizeof(void*), &block, sizeof(void*));
    return block + header;
}

void* NiStandardAllocator::GetArrayBlock(const void* first)
{
    if (!first)
        return nullptr;
    void* block = nullptr;
    std::memcpy(&block, static_cast<const unsigned char*>(first) - sizeof(void*), sizeof(void*));
    return block;
}

unsigned int NiStandardAllocator::GetArrayCount(const void* first, std::size_t)
{
    if (!first)
        return 0;
    std::uint32_t n = 0;
    std::memcpy(&n, GetArrayBlock(first), sizeof(n));
    return n;
}

void NiStandardAllocator::DeallocateArray(void* first)
{
    if (first)
        Deallocate(GetArrayBlock(first));
}

void* NiStandardAllocator::PhysicalAlloc(std::size_t, unsigned int, unsigned int, unsigned int, const NiMemObject*,
                                         const char*, int)
{
    // No physical memory here: each request answers null, so PhysicalFree has nothing to release.
    return nullptr;
}

void NiStandardAllocator::PhysicalFree(void*) {}
