// The UI runtime's memory front end: pool manager, filter, Lua hooks,
// probes, pools and the statistics report.
#include "ui/kernel/VZKernel_Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Log/plLog_Channel.h"

namespace Vuzor
{

namespace
{
// The heap is file-level state, not a manager member, so the static SetHeap and GetHeap and the
// manager's own methods share one pointer. It is borrowed: nothing here deletes it.
IMemoryHeap* g_pHeap = nullptr;
bool g_bInitialised = false;
} // namespace

// Frees go to whichever heap is installed at that moment, so swapping heaps while blocks are
// outstanding would hand them to a heap that did not issue them.
void CMemoryPoolManager::SetHeap(IMemoryHeap* heap)
{
    g_pHeap = heap;
}
IMemoryHeap* CMemoryPoolManager::GetHeap()
{
    return g_pHeap;
}

void* CMemoryPoolManager::Allocate(long size, const char* type, const char* file, const char* function,
                                   long line)
{
    // A size of 0 passes this test and goes on to the heap; only negative sizes are refused here.
    if (g_pHeap == nullptr || size < 0)
    {
        return nullptr;
    }
    return g_pHeap->Allocate(size, type, file, function, line);
}

// The size is ignored because the heap finds a block by its pointer alone. With no heap installed
// the call does nothing, so the block is not returned anywhere.
void CMemoryPoolManager::Free(void* block, long /*size*/)
{
    if (block != nullptr && g_pHeap != nullptr)
    {
        g_pHeap->Free(block);
    }
}

void* CMemoryPoolManager::Reallocate(void* block, long oldSize, long newSize, const char* type,
                                     const char* file, const char* function, long line)
{
    if (g_pHeap == nullptr)
    {
        return nullptr;
    }
    // Tested before the zero size, so a null block with new size 0 becomes an allocation of 0
    // bytes rather than a free.
    if (block == nullptr)
    {
        return Allocate(newSize, type, file, function, line);
    }
    if (newSize == 0)
    {
        Free(block, oldSize);
        return nullptr;
    }
    void* fresh = Allocate(newSize, type, file, function, line);
    if (fresh == nullptr)
    {
        return nullptr;
    }
    // Only the smaller size is copied, which keeps both reads and writes in bounds: 64 to 24
    // copies 24 bytes, and 24 to 64 also copies 24, leaving the last 40 uninitialised.
    const long keep = oldSize < newSize ? oldSize : newSize;
    if (keep > 0)
    {
        std::memcpy(fresh, block, static_cast<std::size_t>(keep));
    }
    // The old block goes last: the copy reads from it, and a failed allocation above has to leave
    // it intact for the caller.
    Free(block, oldSize);
    return fresh;
}

CMemoryPoolManager& GetGlobalMemoryManager()
{
    static CMemoryPoolManager manager;
    if (!g_bInitialised)
    {
        // Set before Initialize runs, so a call back into this function from there would get the
        // manager instead of initialising it again.
        g_bInitialised = true;
        manager.Initialize();
    }
    return manager;
}

namespace
{
// The stored total includes the header itself. The returned pointer lies 8 bytes into the block,
// and that pointer, not the block, is what callers hold.
void* WriteHeader(void* block, long total)
{
    auto* header = static_cast<CMemoryFilter::SHeader*>(block);
    header->m_ulMagic = CMemoryFilter::MAGIC;
    header->m_ulTotalSize = static_cast<std::uint32_t>(total);
    return static_cast<unsigned char*>(block) + CMemoryFilter::HEADER_SIZE;
}

// Valid only for pointers that WriteHeader returned; for any other block it would point 8 bytes
// before the start.
CMemoryFilter::SHeader* HeaderOf(void* p)
{
    return reinterpret_cast<CMemoryFilter::SHeader*>(static_cast<unsigned char*>(p) -
                                                     CMemoryFilter::HEADER_SIZE);
}
} // namespace

void* CMemoryFilter::Allocate(long size, const char* type, const char* file, const char* function, long line,
                              bool zeroFill)
{
    if (size < 0)
    {
        return nullptr;
    }
    // A request for 100 bytes takes 108 from the manager, and 108 is what the header records.
    const long total = size + HEADER_SIZE;
    void* block = GetGlobalMemoryManager().Allocate(total, type, file, function, line);
    if (block == nullptr)
    {
        return nullptr;
    }
    void* p = WriteHeader(block, total);
    if (zeroFill)
    {
        std::memset(p, 0, static_cast<std::size_t>(size));
    }
    return p;
}

void CMemoryFilter::Free(void* p)
{
    if (p == nullptr)
    {
        return;
    }
    SHeader* header = HeaderOf(p);
    GetGlobalMemoryManager().Free(header, static_cast<long>(header->m_ulTotalSize));
}

// The copy in the manager covers the old header too, so it is written again with the new total.
// Growing from 100 to 200 bytes asks for 208 and copies 108. The total is at least 8, so size 0
// never reaches the manager's freeing branch: it leaves a block holding just a header.
void* CMemoryFilter::Reallocate(void* p, long size, const char* type, const char* file, const char* function,
                                long line)
{
    if (size < 0)
    {
        return nullptr;
    }
    const long total = size + HEADER_SIZE;
    void* block = p == nullptr ? nullptr : HeaderOf(p);
    const long oldTotal = p == nullptr ? 0 : static_cast<long>(HeaderOf(p)->m_ulTotalSize);
    void* result = GetGlobalMemoryManager().Reallocate(block, oldTotal, total, type, file, function, line);
    if (result == nullptr)
    {
        return nullptr;
    }
    return WriteHeader(result, total);
}

// Must not return, as CAllocator would otherwise hand a null block to its container. The abort
// runs no destructors.
void OutOfContainerMemory(std::size_t bytes)
{
    pl::logLine(pl::LogLevel::Fatal, "ui", "UI runtime: out of memory for a container of %zu bytes\n", bytes);
    std::abort();
}

// Probes -------------------------------------------------------------------

long CMemoryStatistics::s_Overhead = 0;
CMemoryPoolManager* CMemoryStatistics::s_PoolManagers[CMemoryStatistics::MANAGERS] = {};
char CMemoryStatistics::s_TextBuffer[CMemoryStatistics::TEXT_SIZE] = {};
// Constructing a probe adds 64 to s_Overhead. The two probes here and the one inside s_DummyPool
// contribute 3 * 64 = 192 bytes.
CMemoryProbe CMemoryHeap::s_Probe;
CMemoryProbe CMemoryPoolManager::s_DummyProbe;
CMemoryPool CMemoryPoolManager::s_DummyPool;
CMemoryPoolManager::SPoolData CMemoryPoolManager::s_DummyPoolData;

long& CMemoryStatistics::Overhead()
{
    return s_Overhead;
}

CMemoryProbe::CMemoryProbe() : m_Calls{}, m_Bytes{}
{
    CMemoryStatistics::s_Overhead += OVERHEAD;
}

CMemoryProbe::~CMemoryProbe()
{
    CMemoryStatistics::s_Overhead -= OVERHEAD;
}

// Updates both the since-reset and the lifetime set; peaks are left alone. Sizes of 0 or less are
// not counted as calls either.
void CMemoryProbe::Free(long size)
{
    if (size <= 0)
    {
        return;
    }
    for (int set = 0; set < 2; ++set)
    {
        m_Calls[set].m_lFreed += 1;
        m_Calls[set].m_lCurrent -= 1;
        m_Bytes[set].m_lFreed += size;
        m_Bytes[set].m_lCurrent -= size;
    }
}

// Lifetime figures survive. Since-reset values are relative to this point, so freeing 100 bytes
// right afterwards takes the current byte count to -100.
void CMemoryProbe::Reset()
{
    m_Calls[SINCE_RESET].Reset();
    m_Bytes[SINCE_RESET].Reset();
}

// Releases with std::free, so it takes blocks from the C heap, not from the pool manager. The size
// serves the probe alone and must match what was allocated for the figures to balance.
void CMemoryHeap::Free(void* block, long size)
{
    if (block == nullptr)
    {
        return;
    }
    s_Probe.Free(size);
    std::free(block);
}

// Pools --------------------------------------------------------------------

CMemoryPool::CMemoryPool() = default;

CMemoryPool::~CMemoryPool()
{
    // The byte count is the product of both fields, so this has to run before they are cleared. A
    // pool that never got a buffer passes null, which leaves the probe untouched.
    CMemoryHeap::Free(m_pBuffer, m_lChunkSize * m_lChunkCount);
    m_lChunkSize = 0;
    m_lChunkCount = 0;
    m_pEnd = m_pBuffer = m_pTop = nullptr;
    m_pFreeList = nullptr;
}

long CMemoryPool::GetFreeHoles() const
{
    long count = 0;
    // The free list is threaded through the chunks themselves: the first pointer-sized bytes of a
    // free chunk hold the address of the next, and null ends the list. The cost grows with the
    // number of holes.
    for (void* chunk = m_pFreeList; chunk != nullptr; chunk = *static_cast<void**>(chunk))
    {
        ++count;
    }
    return count;
}

long CMemoryPool::GetFreeTops() const
{
    if (m_lChunkSize <= 0)
    {
        return 0;
    }
    // Counts whole chunks between m_pTop and m_pEnd: 256 bytes left with 64-byte chunks gives 4.
    return static_cast<long>(m_pEnd - m_pTop) / m_lChunkSize;
}

long CMemoryPool::GetFreeChunks() const
{
    return GetFreeTops() + GetFreeHoles();
}

// Statistics ---------------------------------------------------------------

namespace
{
// Names longer than 31 characters are cut to fit, still terminated.
void Name(CMemoryStatistics::SLine& line, const char* name)
{
    std::snprintf(line.m_szName, sizeof line.m_szName, "%s", name);
}
} // namespace

// The total flag picks the counter set, while peak affects just the "Heap" line; "Allocations"
// shows the allocated counters either way.
long CMemoryStatistics::GetFacts(SFactSheet& sheet, bool peak, bool total)
{
    std::memset(&sheet, 0, sizeof sheet);
    const int set = total ? CMemoryProbe::LIFETIME : CMemoryProbe::SINCE_RESET;
    const CMemoryProbe::SValue& bytes = CMemoryHeap::s_Probe.m_Bytes[set];
    const CMemoryProbe::SValue& calls = CMemoryHeap::s_Probe.m_Calls[set];

    Name(sheet.m_Summary[0], "Heap");
    sheet.m_Summary[0].m_lMem = peak ? bytes.m_lPeak : bytes.m_lCurrent;
    sheet.m_Summary[0].m_lHits = peak ? calls.m_lPeak : calls.m_lCurrent;
    Name(sheet.m_Summary[1], "Allocations");
    sheet.m_Summary[1].m_lMem = bytes.m_lAllocated;
    sheet.m_Summary[1].m_lHits = calls.m_lAllocated;
    // No manager is ever registered: nothing is used, and no chunk byte is
    // lost to alignment.
    Name(sheet.m_Summary[2], "All Managers");
    sheet.m_Summary[2].m_lUsed = 0;
    sheet.m_Summary[2].m_lAlign = 100;
    return 0;
}

const char* CMemoryStatistics::Report(bool peak, bool total)
{
    SFactSheet sheet;
    const long all = GetFacts(sheet, peak, total);
    const char* rule = "-----------------------------------------------------------------";
    const SLine& heap = sheet.m_Summary[0];
    const SLine& allocations = sheet.m_Summary[1];
    const SLine& managers = sheet.m_Summary[2];
    // Byte figures are divided down to whole kilobytes, so 2047 prints as 1k. Output is bounded by
    // the buffer size, and the next report overwrites it, so copy text that must last.
    std::snprintf(s_TextBuffer, sizeof s_TextBuffer,
                  "\n"
                  "=PRES=                   MEM          \n"
                  "%s\n"
                  "Actual               %7ldk     \n"
                  "\n"
                  "=HEAP=                   MEM      HITS\n"
                  "%s\n"
                  "Peak                 %7ldk %8ld\n"
                  "Allocations          %7ldk %8ld\n"
                  "\n"
                  "=POOLS=                  HEAP     HITS   USED  ALIGN   MISS\n"
                  "%s\n"
                  "All Managers         %7ldk %8ld %5ld%% %5ld%% %6ld\n"
                  "\n",
                  rule, static_cast<long>(static_cast<unsigned long>(all) >> 10), rule, heap.m_lMem / 1024,
                  heap.m_lHits, allocations.m_lMem / 1024, allocations.m_lHits, rule, managers.m_lMem / 1024,
                  managers.m_lHits, managers.m_lUsed, managers.m_lAlign, managers.m_lMiss);
    return s_TextBuffer;
}

} // namespace Vuzor

// Lua blocks carry no filter header, so the caller has to supply the true old size; it bounds the
// copy. Note that line comes before function here, the reverse of the manager's order.
void* vz_lua_realloc(void* block, long oldSize, long newSize, const char* file, long line,
                     const char* function)
{
    return Vuzor::GetGlobalMemoryManager().Reallocate(block, oldSize, newSize, "Lua", file, function, line);
}

void vz_lua_free(void* block, long size)
{
    Vuzor::GetGlobalMemoryManager().Free(block, size);
}

// The size the compiler passes is ignored, so bytes must be at least the size of the object being
// constructed.
void* operator new(std::size_t /*size*/, unsigned long bytes, const char* type, const char* file,
                   const char* function, int line) noexcept
{
    return Vuzor::GetGlobalMemoryManager().Allocate(static_cast<long>(bytes), type, file, function, line);
}

// The block is not zero-filled; members the constructor leaves unset hold indeterminate values.
void* operator new(std::size_t size, const char* type, const char* file, const char* function,
                   int line) noexcept
{
    return Vuzor::CMemoryFilter::Allocate(static_cast<long>(size), type, file, function, line, false);
}

// The language calls this form by itself only when a constructor throws after the matching tagged
// new; a plain delete expression does not reach it. Its parameters after the pointer must mirror
// that operator new.
void operator delete(void* p, unsigned long bytes, const char*, const char*, const char*, int) noexcept
{
    Vuzor::GetGlobalMemoryManager().Free(p, static_cast<long>(bytes));
}

// Counterpart of the filtered form: p lies past a header, so it has to go back through the filter
// and not straight to the manager.
void operator delete(void* p, const char*, const char*, const char*, int) noexcept
{
    Vuzor::CMemoryFilter::Free(p);
}
