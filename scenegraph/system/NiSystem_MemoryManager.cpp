/*
 * Sends scene-graph allocations to the one allocator that NiMemManager took from the start-up
 * options. _SDMInit must run before the first allocation and _SDMShutdown after the last release,
 * because without a manager the allocating functions answer null and the freeing ones do nothing.
 * NiMemObject's new and delete go through the same functions as raw blocks.
 */
#include "scenegraph/system/NiSystem_MemoryManager.h"

#include <new>

#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

NiMemManager* NiMemManager::ms_pkMemManager = nullptr;

void NiMemManager::_SDMInit(const NiMemObject*)
{
    if (ms_pkMemManager)
        return;
    const NiInitOptions* options = NiStaticDataManager::ms_pkInitOptions;
    // The manager itself comes from the global heap, as no allocator is in force yet. Without
    // options it holds a null allocator, and requests are answered with null.
    ms_pkMemManager = new (std::nothrow) NiMemManager(options ? options->GetAllocator() : nullptr);
}

void NiMemManager::_SDMShutdown()
{
    delete ms_pkMemManager;
    ms_pkMemManager = nullptr;
}

void* _NiMalloc(std::size_t size, unsigned int alignment, const NiMemObject* owner, const char* file, int line)
{
    NiAllocator* allocator = NiMemManager::GetAllocator();
    if (!allocator)
        return nullptr;
    return allocator->Allocate(size ? size : 1, alignment, owner, file, line);
}

void _NiFree(void* block)
{
    NiAllocator* allocator = NiMemManager::GetAllocator();
    if (block && allocator)
        allocator->Deallocate(block);
}

void* _NiPhysicalAlloc(std::size_t size, unsigned int a, unsigned int b, unsigned int flags, const NiMemObject* owner,
                       const char* file, int line)
{
    NiAllocator* allocator = NiMemManager::GetAllocator();
    if (!allocator)
        return nullptr;
    return allocator->PhysicalAlloc(size, a, b, flags, owner, file, line);
}

void _NiPhysicalFree(void* block)
{
    NiAllocator* allocator = NiMemManager::GetAllocator();
    if (block && allocator)
        allocator->PhysicalFree(block);
}

void* NiMemObject::operator new(std::size_t size) noexcept
{
    return _NiMalloc(size, OBJECT_ALIGNMENT, nullptr);
}

void* NiMemObject::operator new(std::size_t size, const NiMemObject* owner, const char* file, int line) noexcept
{
    return _NiMalloc(size, OBJECT_ALIGNMENT, owner, file, line);
}

void NiMemObject::operator delete(void* block) noexcept { _NiFree(block); }

// Called by the language only when a constructor throws after the matching new.
void NiMemObject::operator delete(void* block, const NiMemObject*, const char*, int) noexcept { _NiFree(block); }
