#pragma once
// Base of the engine's containers: remembers the heap that holds the
// container object so that everything the container allocates lives on the
// same heap (a container on the stack or in static storage uses the default
// heap).
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class kContainerClass
{
public:
    kContainerClass() : m_heap(kMemorySystem::get().whatHeap(this)) {}
    // A copy lives where it is built, not where its source lives.
    kContainerClass(const kContainerClass&) : m_heap(kMemorySystem::get().whatHeap(this)) {}
    kContainerClass& operator=(const kContainerClass&) { return *this; }

    kABCHeap& getHeap() const { return *m_heap; }

protected:
    ~kContainerClass() = default;

private:
    kABCHeap* m_heap;
};
