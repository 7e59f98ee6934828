// The global allocation operators of programs that run on the engine's heaps:
// plain new goes to the default heap; a request the heap cannot serve stops
// the program with a message (the engine is built without exceptions).
#include <new>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

namespace
{
// Hands out only non-null blocks: the null test sits here so that the two plain operators below
// need none. The alignment of 16 is the one the heap's quick path for small blocks accepts.
void* allocate(std::size_t size)
{
    kMemorySystem& ms = kMemorySystem::get();
    void* block = ms.malloc(size, 16, ms.getDefaultHeap());
    if (!block)
        kFatalOutOfMemory(size, ms.getDefaultHeap());
    return block;
}

// The compiler picks the align_val_t forms for types aligned beyond the default of new, such as an
// alignas(64) struct, and passes that alignment along.
void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    kMemorySystem& ms = kMemorySystem::get();
    void* block = ms.malloc(size, static_cast<std::size_t>(alignment), ms.getDefaultHeap());
    if (!block)
        kFatalOutOfMemory(size, ms.getDefaultHeap());
    return block;
}

// Deleting null must do nothing, and the heap's free reads a header in front of the block, so null
// is stopped here.
void release(void* block) noexcept
{
    if (block)
        kMemorySystem::get().free(block);
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Goes to the memory system directly instead of through allocate, because a nothrow caller expects
// null on failure and must get the chance to handle it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    kMemorySystem& ms = kMemorySystem::get();
    return ms.malloc(size, 16, ms.getDefaultHeap());
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    kMemorySystem& ms = kMemorySystem::get();
    return ms.malloc(size, 16, ms.getDefaultHeap());
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
// The size and alignment arguments of the delete forms are dropped: the chunk header already
// records the chunk's size and the way back to its start.
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
