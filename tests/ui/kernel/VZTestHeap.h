#pragma once
// A GUI heap for the UI runtime's tests: serves 16-byte aligned blocks from
// the C allocator, records every request with its tag, counts the live
// blocks (so a test can tell that everything it made was given back) and
// can be told to fail after a number of requests, or to serve a request
// from the last block of the same size given back (as a real heap's free
// list does, and the sanitizer's quarantine never would).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ui/kernel/VZKernel_Memory.h"

namespace VZTest
{

struct SRequest
{
    long size;
    std::string type;
    std::string file;
    std::string function;
    long line;
};

class CTestHeap : public Vuzor::IMemoryHeap
{
public:
    void* Allocate(long size, const char* type, const char* file, const char* function, long line) override
    {
        requests.push_back({size, type ? type : "", file ? file : "", function ? function : "", line});
        if (failAfter == 0 || (!failType.empty() && requests.back().type == failType))
        {
            return nullptr;
        }
        if (failAfter > 0)
        {
            --failAfter;
        }
        void* block = nullptr;
        std::vector<void*>& spare = spares[size];
        if (reuseFreed && !spare.empty())
        {
            block = spare.back();
            spare.pop_back();
        }
        else
        {
            block = std::aligned_alloc(16, static_cast<std::size_t>((size + 15) / 16 * 16 + 16));
        }
        live[block] = size;
        return block;
    }
    void Free(void* block) override
    {
        auto it = live.find(block);
        if (it == live.end())
        {
            ++badFrees;
            return;
        }
        frees.push_back(it->second);
        if (reuseFreed)
        {
            spares[it->second].push_back(block);
        }
        else
        {
            std::free(block);
        }
        live.erase(it);
    }
    ~CTestHeap() override
    {
        for (auto& [size, blocks] : spares)
        {
            for (void* block : blocks)
            {
                std::free(block);
            }
        }
    }
    // The size of the last request with this type tag, or -1.
    long LastSize(const std::string& type) const
    {
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        {
            if (it->type == type)
            {
                return it->size;
            }
        }
        return -1;
    }

    std::vector<SRequest> requests;
    std::vector<long> frees; // sizes of the blocks given back, in order
    std::map<void*, long> live;
    int badFrees = 0;
    long failAfter = -1;     // requests still served before every request fails; -1: never fail
    std::string failType;    // requests with this type tag fail (none when empty)
    bool reuseFreed = false; // a request takes the last block given back of its size
    std::map<long, std::vector<void*>> spares;
};

// Installs a test heap for the duration of a test and checks at the end
// that every block was given back, and nothing given back twice.
class CHeapFixture : public ::testing::Test
{
protected:
    void SetUp() override { Vuzor::CMemoryPoolManager::SetHeap(&heap); }
    void TearDown() override
    {
        ReleaseAll();
        for (const auto& block : heap.live)
        {
            ADD_FAILURE() << "a block of " << block.second << " bytes never given back";
        }
        EXPECT_EQ(heap.badFrees, 0);
        Vuzor::CMemoryPoolManager::SetHeap(nullptr);
        for (auto& block : heap.live)
        {
            std::free(block.first);
        }
    }
    // Fixtures that own runtime objects destroy them here, before the check.
    virtual void ReleaseAll() {}

    CTestHeap heap;
};

} // namespace VZTest
