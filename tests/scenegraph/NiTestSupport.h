#pragma once
// Test support: an allocator that records what it is asked for and can be
// told to fail, and a fixture that starts the scene graph with it and checks
// that everything was given back by the end of the test.
#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

class RecordingAllocator : public NiStandardAllocator
{
public:
    struct Request
    {
        std::size_t size;
        unsigned int alignment;
        const NiMemObject* owner;
        void* block;
    };

    void* Allocate(std::size_t size, unsigned int alignment, const NiMemObject* owner, const char* file,
                   int line) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (failAfter == 0)
            return nullptr;
        if (failAfter > 0)
            --failAfter;
        void* block = NiStandardAllocator::Allocate(size, alignment, owner, file, line);
        requests.push_back(Request{size, alignment, owner, block});
        if (block)
            live.insert(block);
        return block;
    }

    void Deallocate(void* block) override
    {
        if (!block)
            return;
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_EQ(live.erase(block), 1u) << "release of a block this allocator did not hand out";
        freed.push_back(block);
        NiStandardAllocator::Deallocate(block);
    }

    // Physical memory, when the test asks for it, comes from the same
    // recorded blocks.
    void* PhysicalAlloc(std::size_t size, unsigned int, unsigned int alignment, unsigned int,
                        const NiMemObject* owner, const char* file, int line) override
    {
        return physical ? Allocate(size, alignment, owner, file, line) : nullptr;
    }
    void PhysicalFree(void* block) override
    {
        if (physical)
            Deallocate(block);
    }

    const Request& last() const { return requests.back(); }

    std::vector<Request> requests;
    std::vector<void*> freed;
    std::set<void*> live;
    // Allocations left before every further one fails; -1 never fails.
    long failAfter = -1;
    bool physical = false;
    std::mutex mutex;
};

class NiStartup : public ::testing::Test
{
protected:
    void SetUp() override { NiStaticDataManager::Init(&options); }
    void TearDown() override
    {
        NiStaticDataManager::Shutdown();
        EXPECT_TRUE(allocator.live.empty()) << allocator.live.size() << " blocks never given back";
    }

    RecordingAllocator allocator;
    NiInitOptions options{&allocator};
};
