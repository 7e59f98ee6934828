#pragma once
// Allocation front ends: the pooled-object base, allocation on a named heap
// and the C-style functions.
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/MemorySystem/kMemorySystem.h"

// Allocation on a chosen heap: `new (heap) T(...)`. Answers null (and builds
// nothing) when the heap is exhausted.
void* operator new(std::size_t size, kABCHeap& heap) noexcept;
void* operator new(std::size_t size, kABCHeap& heap, const char* file, int line) noexcept;
void* operator new[](std::size_t size, kABCHeap& heap) noexcept;
void operator delete(void* block, kABCHeap& heap) noexcept;
void operator delete(void* block, kABCHeap& heap, const char* file, int line) noexcept;
void operator delete[](void* block, kABCHeap& heap) noexcept;

// The base of heap-allocated engine objects: objects are made on a named heap
// and released without naming it, and an object can tell which heap holds it
// so that what it owns can live on the same heap.
class kPooledObject
{
public:
    static void* operator new(std::size_t size) noexcept;
    static void* operator new(std::size_t size, kABCHeap& heap) noexcept;
    static void* operator new(std::size_t size, kABCHeap& heap, const char* file, int line) noexcept;
    static void* operator new(std::size_t size, std::size_t alignment, kABCHeap& heap, const char* file,
                              int line) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, kABCHeap&) noexcept;
    static void operator delete(void* block, kABCHeap&, const char*, int) noexcept;
    static void operator delete(void* block, std::size_t, kABCHeap&, const char*, int) noexcept;
    static void operator delete(void*, void*) noexcept {}

    // The heap whose segment holds this object (the default heap for an
    // object in static storage or on the stack).
    kABCHeap& getHeap() const { return *kMemorySystem::get().whatHeap(this); }

    // Counted arrays: the count is kept in the block's header.
    template <class T>
    static T* newArray(std::uint32_t count, kABCHeap& heap, const char* file = nullptr, int line = 0)
    {
        const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
        if (count != 0 && bytes / count != sizeof(T))
            return nullptr;
        void* block = kMemorySystem::get().malloc(bytes, 64, &heap, file, line);
        if (!block)
            return nullptr;
        kMemorySystem::get().setArrayCount(block, count, sizeof(T));
        T* items = static_cast<T*>(block);
        for (std::uint32_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(items + i)) T();
        return items;
    }

    template <class T>
    static void deleteArray(T* array)
    {
        if (!array)
            return;
        const std::uint32_t count = kMemorySystem::get().getArrayCount(array, sizeof(T));
        for (std::uint32_t i = 0; i < count; ++i)
            array[i].~T();
        kMemorySystem::get().free(array);
    }
};

extern "C" {
void* kmalloc(std::size_t size);
void* kcalloc(std::size_t count, std::size_t size);
void* krealloc(void* block, std::size_t size);
void kfree(void* block);
}
