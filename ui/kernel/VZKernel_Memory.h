#pragma once
// The UI runtime's memory. Every block comes from one pool manager, which
// the engine's GUI system serves from its GUI heap (SetHeap); until a heap is
// installed every request answers null. On top of it:
//  - two tagged forms of operator new: with an explicit size straight from
//    the pool manager, and without through the memory filter, whose 8-byte
//    header remembers the size so the block can be freed without knowing it;
//  - CAllocator, the allocator of the runtime's containers and strings
//    (TString);
//  - the Lua interpreter's hooks;
//  - probes, pools and the statistics report the script performance
//    functions read.
// Limitations:
// [ ] pool managers in the statistics: nothing registers one, so the fact sheet's manager
//     lines, histograms and pool lines stay zero
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vuzor
{

// Where the pool manager's blocks come from: the GUI heap. Blocks are
// aligned to 16 bytes; null when the heap is exhausted.
class IMemoryHeap
{
public:
    virtual ~IMemoryHeap() = default;
    virtual void* Allocate(long size, const char* type, const char* file, const char* function,
                           long line) = 0;
    virtual void Free(void* block) = 0;
};

class CMemoryProbe;
class CMemoryPool;

class CMemoryPoolManager
{
public:
    // What the statistics read of a manager. This manager passes every
    // request to its heap and keeps no pools: the figures come from
    // placeholder records that nothing updates, one pool's worth.
    struct SPoolData
    {
        long m_lOverhead = 0;
    };
    static constexpr long POOL_COUNT = 1;
    static CMemoryProbe s_DummyProbe;
    static CMemoryPool s_DummyPool;
    static SPoolData s_DummyPoolData;
    CMemoryProbe& GetProbe() { return s_DummyProbe; }
    long GetHeapOverflow() const { return 0; }
    // Null for an index out of 0..POOL_COUNT-1.
    CMemoryPool* GetPool(long index) { return index == 0 ? &s_DummyPool : nullptr; }
    long GetPoolOverhead(long /*index*/) const { return s_DummyPoolData.m_lOverhead; }

    // The heap that serves the runtime (null: none; every request fails).
    static void SetHeap(IMemoryHeap* heap);
    static IMemoryHeap* GetHeap();

    void Initialize() {}
    void* Allocate(long size, const char* type, const char* file, const char* function, long line);
    void Free(void* block, long size);
    // Null block: allocates. New size 0: frees and answers null. Otherwise a
    // new block with the old contents; when that fails the old block is left
    // as it was and the answer is null.
    void* Reallocate(void* block, long oldSize, long newSize, const char* type, const char* file,
                     const char* function, long line);
};

// The one pool manager; the first call initialises it.
CMemoryPoolManager& GetGlobalMemoryManager();

class CMemoryFilter
{
public:
    static constexpr std::uint32_t MAGIC = 0x1337F1D0u;
    static constexpr long HEADER_SIZE = 8;

    struct SHeader
    {
        std::uint32_t m_ulMagic;
        std::uint32_t m_ulTotalSize;
    };

    // Null when the pool cannot serve size + 8 bytes.
    static void* Allocate(long size, const char* type, const char* file, const char* function, long line,
                          bool zeroFill);
    static void Free(void* p);
    // Null when the pool cannot serve the new size; p then stays valid.
    static void* Reallocate(void* p, long size, const char* type, const char* file, const char* function,
                            long line);
};

// The allocator of the runtime's containers. A container cannot report a
// failed allocation, so an exhausted pool stops the program with a message,
// as a plain new of the engine does.
template <class T> class CAllocator
{
public:
    using value_type = T;
    CAllocator() = default;
    template <class U> CAllocator(const CAllocator<U>&) {}
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n)
    {
        GetGlobalMemoryManager().Free(p, static_cast<long>(n * sizeof(T)));
    }
    template <class U> bool operator==(const CAllocator<U>&) const { return true; }
};

[[noreturn]] void OutOfContainerMemory(std::size_t bytes);

template <class T> T* CAllocator<T>::allocate(std::size_t n)
{
    void* block = GetGlobalMemoryManager().Allocate(static_cast<long>(n * sizeof(T)), "STL", "VZKernelSTL",
                                                    "allocate", 124);
    if (block == nullptr)
    {
        OutOfContainerMemory(n * sizeof(T));
    }
    return static_cast<T*>(block);
}

// Destroys an object made with the sized tagged operator new and gives its
// block back; the pointer is left null. Nothing for null.
template <class T> void DeleteTagged(T*& object)
{
    if (object != nullptr)
    {
        object->~T();
        GetGlobalMemoryManager().Free(object, sizeof(T));
        object = nullptr;
    }
}

// The runtime's string.
using TString = std::basic_string<char, std::char_traits<char>, CAllocator<char>>;

class CMemoryProbe
{
public:
    struct SValue
    {
        long m_lAllocated;
        long m_lFreed;
        long m_lPeak;
        long m_lCurrent;
        void Reset() { *this = SValue{}; }
    };
    enum
    {
        SINCE_RESET = 0,
        LIFETIME = 1
    };

    // The bytes a probe's counters take in the statistics' overhead.
    static constexpr long OVERHEAD = 64;

    CMemoryProbe();
    ~CMemoryProbe();
    CMemoryProbe(const CMemoryProbe&) = delete;
    CMemoryProbe& operator=(const CMemoryProbe&) = delete;

    void Free(long size);
    void Reset();

    SValue m_Calls[2];
    SValue m_Bytes[2];
};

class CMemoryHeap
{
public:
    static void Free(void* block, long size);
    static CMemoryProbe s_Probe;
};

class CMemoryPool
{
public:
    CMemoryPool();
    ~CMemoryPool();
    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

    long GetFreeChunks() const;
    long GetFreeHoles() const;
    // A pool without chunks (chunk size 0) has 0 free tops.
    long GetFreeTops() const;

    long m_lChunkSize = 0;
    long m_lChunkCount = 0;
    unsigned char* m_pEnd = nullptr;
    unsigned char* m_pBuffer = nullptr;
    unsigned char* m_pTop = nullptr;
    void* m_pFreeList = nullptr;
    CMemoryProbe m_Probe;
};

class CMemoryStatistics
{
public:
    static constexpr int MANAGERS = 5;
    static constexpr int HISTOGRAM_SCORES = 20;
    static constexpr int TEXT_SIZE = 2048;

    struct SLine
    {
        char m_szName[32];
        long m_lMem;
        long m_lHits;
        long m_lUsed;
        long m_lAlign;
        long m_lMiss;
    };
    struct SHistogramScore
    {
        std::uint16_t m_usBucket;
        std::uint16_t m_usCount;
    };
    struct SFactSheet
    {
        SLine m_Summary[3];
        SLine m_Managers[MANAGERS];
        SHistogramScore m_Histograms[MANAGERS][HISTOGRAM_SCORES];
        SLine m_Pools[MANAGERS];
    };

    static long& Overhead();
    // Fills the sheet from the heap probe (lifetime or since-reset values,
    // peak or current) and answers the runtime's total in bytes.
    static long GetFacts(SFactSheet& sheet, bool peak, bool total);
    // The memory report as text; the buffer is shared by every report.
    static const char* Report(bool peak, bool total);

    static long s_Overhead;
    static CMemoryPoolManager* s_PoolManagers[MANAGERS];
    static char s_TextBuffer[TEXT_SIZE];
};

} // namespace Vuzor

// The Lua interpreter's allocation hooks.
void* vz_lua_realloc(void* block, long oldSize, long newSize, const char* file, long line,
                     const char* function);
void vz_lua_free(void* block, long size);

// Tagged allocation with an explicit size: the block is `bytes` long and
// comes straight from the pool manager; free it with CMemoryPoolManager::Free
// after running the destructor. Null when the pool is exhausted (the
// new-expression then constructs nothing).
void* operator new(std::size_t size, unsigned long bytes, const char* type, const char* file,
                   const char* function, int line) noexcept;
// Tagged allocation through the memory filter: free with CMemoryFilter::Free.
void* operator new(std::size_t size, const char* type, const char* file, const char* function,
                   int line) noexcept;
void operator delete(void* p, unsigned long bytes, const char* type, const char* file, const char* function,
                     int line) noexcept;
void operator delete(void* p, const char* type, const char* file, const char* function, int line) noexcept;
