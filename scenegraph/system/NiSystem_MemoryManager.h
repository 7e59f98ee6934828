#pragma once
// The scene graph's memory layer: NiMemObject, the base of every scene-graph
// class made on the heap, the raw-block functions, and the memory manager
// that holds the allocator handed in at start-up. Nothing here allocates
// outside the span between the system layer's start-up and shutdown: there
// the functions answer null.
#include <cstddef>

#include "scenegraph/system/NiSystem_Allocator.h"

class NiMemObject
{
public:
    // Scene-graph objects are 32-byte aligned. A size of 0 asks for 1 byte.
    // Null when the allocator cannot serve the object (the constructor does
    // not run then).
    static void* operator new(std::size_t size) noexcept;
    static void* operator new(std::size_t size, const NiMemObject* owner, const char* file = nullptr,
                              int line = 0) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const NiMemObject*, const char*, int) noexcept;
    static void operator delete(void*, void*) noexcept {}

    static constexpr unsigned int OBJECT_ALIGNMENT = 32;
};

class NiMemManager
{
public:
    static bool IsInitialized() { return ms_pkMemManager != nullptr; }
    static NiMemManager* Get() { return ms_pkMemManager; }
    // The allocator in use; null outside the start-up span.
    static NiAllocator* GetAllocator() { return ms_pkMemManager ? ms_pkMemManager->m_pkAllocator : nullptr; }

    // Creates the manager with the allocator of the start-up options in
    // force; shutdown deletes the manager, never the allocator.
    static void _SDMInit(const NiMemObject* owner);
    static void _SDMShutdown();

private:
    explicit NiMemManager(NiAllocator* allocator) : m_pkAllocator(allocator) {}

    NiAllocator* m_pkAllocator;
    static NiMemManager* ms_pkMemManager;
};

void* _NiMalloc(std::size_t size, unsigned int alignment, const NiMemObject* owner, const char* file = nullptr,
                int line = 0);
void _NiFree(void* block);
void* _NiPhysicalAlloc(std::size_t size, unsigned int a, unsigned int b, unsigned int flags, const NiMemObject* owner,
                       const char* file = nullptr, int line = 0);
void _NiPhysicalFree(void* block);

// An array through the allocator's array allocation: count default-constructed
// elements whose count the allocator keeps; null when it cannot be served.
template <class T>
T* newNDLArray(unsigned int count, unsigned int alignment, const NiMemObject* owner, const char* file = nullptr,
               int line = 0)
{
    NiAllocator* allocator = NiMemManager::GetAllocator();
    if (!allocator || count > 0x7FFFFFFFu)
        return nullptr;
    void* first = allocator->AllocateArray(static_cast<int>(count), sizeof(T), alignment, owner, file, line);
    if (!first)
        return nullptr;
    T* items = static_cast<T*>(first);
    for (unsigned int i = 0; i < count; ++i)
        ::new (static_cast<void*>(items + i)) T();
    return items;
}

// Destroys every element over the count the allocator kept, then releases
// the array; null is ignored.
template <class T>
void deleteNDLArray(T* items)
{
    NiAllocator* allocator = NiMemManager::GetAllocator();
    if (!items || !allocator)
        return;
    const unsigned int count = allocator->GetArrayCount(items, sizeof(T));
    for (unsigned int i = 0; i < count; ++i)
        items[i].~T();
    allocator->DeallocateArray(items);
}
