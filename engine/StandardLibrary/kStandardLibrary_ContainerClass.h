#pragma once
// Base of the engine's containers: remembers the heap that holds the
// container object so that everything the container allocates lives on the
// same heap (a container on the stack or in static storage uses the default
// heap).
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class kContainerClass
{
public:
    // The owning heap is looked up at the first allocation, not at
    // construction: a container built and dropped without ever holding an
    // item (a per-frame record left empty) then costs no lookup. A container
    // never moves, so the answer is the same either way.
    kContainerClass() = default;
    // A copy lives where it is built, not where its source lives.
    kContainerClass(const kContainerClass&) {}
    kContainerClass& operator=(const kContainerClass&) { return *this; }

    kABCHeap& getHeap() const
    {
        if (!m_heap)
            m_heap = kMemorySystem::get().whatHeap(this);
        return *m_heap;
    }

protected:
    ~kContainerClass() = default;

private:
    mutable kABCHeap* m_heap = nullptr;
};
