#pragma once
// An engine heap whose blocks lie in its own segments, so that whatever is
// built in it allocates from it again, and which refuses every request
// while it is starved or once its budget is spent.
#include <cstddef>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_OSMemory.h"

class tStarvableHeap final : public kHeap
{
public:
    tStarvableHeap()
        : kHeap("StarvableHeap", kOSMemory::get(),
                &const_cast<kSegmentManager&>(kMemorySystem::get().getSegmentManager()), nullptr, false, true)
    {
    }
    void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) override
    {
        if (starved || budget == 0)
            return nullptr;
        if (budget > 0)
            --budget;
        return kHeap::malloc(size, alignment, file, line);
    }
    bool starved = false;
    // Requests served before the heap refuses (-1: no limit).
    long budget = -1;
};
