#pragma once
// A GUI heap for the UI runtime's fuzz targets and benchmarks: 16-byte
// aligned blocks from the C allocator (so the sanitizers see every fault),
// with a count of the blocks still live, so a caller can tell that
// everything was given back.
#include <cstddef>
#include <cstdlib>

#include "ui/kernel/VZKernel_Memory.h"

namespace VZTestSupport
{

class CMallocHeap : public Vuzor::IMemoryHeap
{
public:
    void* Allocate(long size, const char*, const char*, const char*, long) override
    {
        ++live;
        return std::aligned_alloc(16, static_cast<std::size_t>((size + 15) / 16 * 16 + 16));
    }
    void Free(void* block) override
    {
        --live;
        std::free(block);
    }
    long live = 0;
};

} // namespace VZTestSupport
