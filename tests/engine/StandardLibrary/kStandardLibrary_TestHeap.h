#pragma once
// A test heap for containers that allocate from the heap holding them:
// objects placed in its region report it as their heap, and it can refuse
// requests (after a budget) or hand out prepared blocks of one size in a
// chosen address order. Every block it hands out is a default-heap block, so
// the memory system frees them as usual.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class tTestHeap final : public kABCHeap
{
public:
    static constexpr std::size_t REGION_SIZE = 64 * 1024;

    tTestHeap()
    {
        m_region = std::aligned_alloc(64, REGION_SIZE);
        segments().addSystemBlock(m_region, REGION_SIZE, this);
    }
    ~tTestHeap()
    {
        for (void* block : m_prepared)
            kMemorySystem::get().free(block);
        segments().removeSystemBlock(m_region);
        std::free(m_region);
    }
    tTestHeap(const tTestHeap&) = delete;
    tTestHeap& operator=(const tTestHeap&) = delete;

    // Builds one T in the region (one object per heap); the caller destroys
    // it with destroy().
    template <class T>
    T* place()
    {
        static_assert(sizeof(T) <= REGION_SIZE, "region too small");
        return ::new (m_region) T();
    }
    template <class T>
    void destroy(T* object)
    {
        object->~T();
    }

    // Requests allowed from now on (-1: no limit).
    void setBudget(long budget) { m_budget = budget; }
    // Blocks of `size` bytes are served from `count` prepared blocks, highest
    // address first.
    void prepareDescending(std::size_t size, int count)
    {
        for (int i = 0; i < count; ++i)
            m_prepared.push_back(kMemorySystem::get().malloc(size, 16, kMemorySystem::get().getDefaultHeap()));
        std::sort(m_prepared.begin(), m_prepared.end(), [](void* a, void* b)
                  { return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b); });
        m_preparedSize = size;
    }

    int getRequests() const { return m_requests; }
    int getRefusals() const { return m_refusals; }

    const char* getName() const override { return "TestHeap"; }
    std::int32_t getAllocationBytes() const override { return 0; }
    std::int32_t getAllocationPeak() const override { return 0; }
    std::int32_t getCommitBytes() const override { return 0; }
    std::int32_t getCommitPeak() const override { return 0; }
    void compactHeap() override { ++m_compactions; }
    const void* getHeapPointer() const override { return this; }
    int getCompactions() const { return m_compactions; }

    void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) override
    {
        ++m_requests;
        if (m_budget == 0)
        {
            ++m_refusals;
            return nullptr;
        }
        if (m_budget > 0)
            --m_budget;
        if (size == m_preparedSize && !m_prepared.empty())
        {
            void* block = m_prepared.back();
            m_prepared.pop_back();
            return block;
        }
        return kMemorySystem::get().getDefaultHeap()->malloc(size, alignment, file, line);
    }
    // Never reached: the blocks belong to the default heap.
    void free(void* block) override { kMemorySystem::get().free(block); }

private:
    static kSegmentManager& segments()
    {
        return const_cast<kSegmentManager&>(kMemorySystem::get().getSegmentManager());
    }

    void* m_region = nullptr;
    long m_budget = -1;
    int m_requests = 0;
    int m_refusals = 0;
    int m_compactions = 0;
    std::vector<void*> m_prepared;
    std::size_t m_preparedSize = 0;
};
