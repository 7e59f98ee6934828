/*
 * Routes the placement, class-level and C-style allocation calls to the memory system, either on a
 * heap the caller names or on the default heap. Failure comes back as null in all of them.
 * Releases pass the block alone, without its heap, and let null through as a no-op.
 */
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

#include <cstring>

// noexcept matters here: it makes a new expression test the result and skip the constructor on
// null. Without it the constructor would run on a null pointer.
void* operator new(std::size_t size, kABCHeap& heap) noexcept { return kMemorySystem::get().malloc(size, 16, &heap); }
void* operator new(std::size_t size, kABCHeap& heap, const char* file, int line) noexcept
{
    return kMemorySystem::get().malloc(size, 16, &heap, file, line);
}
void* operator new[](std::size_t size, kABCHeap& heap) noexcept { return kMemorySystem::get().malloc(size, 16, &heap); }
// Matches the placement new above; the language calls such a form only when a constructor throws.
// The heap argument just selects the overload.
void operator delete(void* block, kABCHeap&) noexcept
{
    if (block)
        kMemorySystem::get().free(block);
}
void operator delete(void* block, kABCHeap&, const char*, int) noexcept
{
    if (block)
        kMemorySystem::get().free(block);
}
void operator delete[](void* block, kABCHeap&) noexcept
{
    if (block)
        kMemorySystem::get().free(block);
}

// Unlike the global operator new, exhaustion yields null here, so code creating pooled objects has
// to check the pointer.
void* kPooledObject::operator new(std::size_t size) noexcept
{
    kMemorySystem& ms = kMemorySystem::get();
    return ms.malloc(size, 16, ms.getDefaultHeap());
}
void* kPooledObject::operator new(std::size_t size, kABCHeap& heap) noexcept
{
    return kMemorySystem::get().malloc(size, 16, &heap);
}
void* kPooledObject::operator new(std::size_t size, kABCHeap& heap, const char* file, int line) noexcept
{
    return kMemorySystem::get().malloc(size, 16, &heap, file, line);
}
void* kPooledObject::operator new(std::size_t size, std::size_t alignment, kABCHeap& heap, const char* file,
                                  int line) noexcept
{
    return kMemorySystem::get().malloc(size, alignment, &heap, file, line);
}
void kPooledObject::operator delete(void* block) noexcept
{
    if (block)
        kMemorySystem::get().free(block);
}
void kPooledObject::operator delete(void* block, kABCHeap&) noexcept { operator delete(block); }
void kPooledObject::operator delete(void* block, kABCHeap&, const char*, int) noexcept { operator delete(block); }
void kPooledObject::operator delete(void* block, std::size_t, kABCHeap&, const char*, int) noexcept
{
    operator delete(block);
}

extern "C" {

void* kmalloc(std::size_t size)
{
    kMemorySystem& ms = kMemorySystem::get();
    return ms.malloc(size, 16, ms.getDefaultHeap());
}

// Dividing first catches a product that would wrap: with a 32-bit size_t, 0x10000 * 0x10000 would
// become 0 and yield a tiny block. The test for size 0 prevents a division by zero.
void* kcalloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > static_cast<std::size_t>(-1) / size)
        return nullptr;
    void* block = kmalloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

// Always moves to a new block, so old pointers are invalid after success. A null block makes it a
// plain kmalloc, and size 0 frees the block and returns null.
void* krealloc(void* block, std::size_t size)
{
    if (size == 0)
    {
        kfree(block);
        return nullptr;
    }
    void* fresh = kmalloc(size);
    // A failed reallocation keeps the old block intact, as C's realloc does.
    if (!fresh)
        return nullptr;
    if (block)
    {
        // The usable size bounds the copy on the old side, the new size on the other: from 32
        // usable bytes, growing to 100 copies 32 and shrinking to 20 copies 20.
        std::size_t old = kMemorySystem::getUsableSize(block);
        std::memcpy(fresh, block, old < size ? old : size);
        kfree(block);
    }
    return fresh;
}

void kfree(void* block)
{
    if (block)
        kMemorySystem::get().free(block);
}
}
