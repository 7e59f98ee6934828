#pragma once
// The allocator the display system hands to the scene-graph engine: every
// scene-graph block lives in the engine heap that holds the object it was
// made for, so scene data follows its owner's heap.
#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/system/NiSystem_Allocator.h"

class kNDLAllocator : public NiStandardAllocator
{
public:
    // defaultHeap serves blocks made for no owner, and for owners that live
    // in no engine heap (on the stack or in static storage).
    explicit kNDLAllocator(kABCHeap& defaultHeap) : m_heap(&defaultHeap) {}

    void* Allocate(std::size_t size, unsigned int alignment, const NiMemObject* owner, const char* file,
                   int line) override;
    void Deallocate(void* block) override;
    void* PhysicalAlloc(std::size_t size, unsigned int a, unsigned int b, unsigned int flags,
                        const NiMemObject* owner, const char* file, int line) override;
    void PhysicalFree(void* block) override;
    // The engine's heaps serve one thread: a scene load on a thread of its
    // own puts them in shared use for its span.
    void BeginSharedUse() override { kMemorySystem::beginSharedUse(); }
    void EndSharedUse() override { kMemorySystem::endSharedUse(); }

    // The heap a block for owner goes to.
    kABCHeap* getHeapFor(const NiMemObject* owner) const;
    kABCHeap& getDefaultHeap() const { return *m_heap; }

private:
    kABCHeap* m_heap;
};
