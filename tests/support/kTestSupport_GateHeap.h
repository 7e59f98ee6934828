#pragma once
// An engine heap for tests that serves a set number of further requests and
// then refuses, so every allocation failure path can be reached on purpose.
// Its blocks come from the C allocator, like the test build's other heaps.
#include <cstddef>

#include "engine/MemorySystem/kMemorySystem.h"

class kTestGateHeap : public kHeap
{
public:
    explicit kTestGateHeap(const char* name = "TestGateHeap")
        : kHeap(name, nullptr, &kMemorySystem::get().getSegmentManager(), nullptr, false, true)
    {
    }
    void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) override
    {
        ++requests;
        if (allow == 0)
            return nullptr;
        if (allow > 0)
            --allow;
        return kHeap::malloc(size, alignment, file, line);
    }
    // Requests still served (-1: no limit).
    int allow = -1;
    // Requests seen, served or not.
    int requests = 0;
};
