/*
 * Routes the scene-graph engine's memory requests to the engine's memory system, choosing a heap
 * by the address of the object a block is for. Freeing needs only the block, and null is ignored.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLAllocator.h"

kABCHeap* kNDLAllocator::getHeapFor(const NiMemObject* owner) const
{
    if (!owner)
        return m_heap;
    kABCHeap* heap = kMemorySystem::get().findHeap(owner);
    return heap ? heap : m_heap;
}

void* kNDLAllocator::Allocate(std::size_t size, unsigned int alignment, const NiMemObject* owner, const char* file,
                              int line)
{
    return kMemorySystem::get().malloc(size, alignment, getHeapFor(owner), file, line);
}

void kNDLAllocator::Deallocate(void* block)
{
    if (block)
        kMemorySystem::get().free(block);
}

// The owner plays no part here, so neither getHeapFor nor the default heap is consulted. These
// blocks go back through PhysicalFree, not Deallocate.
void* kNDLAllocator::PhysicalAlloc(std::size_t size, unsigned int a, unsigned int b, unsigned int flags,
                                   const NiMemObject*, const char* file, int line)
{
    return kMemorySystem::get().physicalAlloc(size, a, b, static_cast<long>(flags), file, line);
}

void kNDLAllocator::PhysicalFree(void* block)
{
    if (block)
        kMemorySystem::get().physicalFree(block);
}
