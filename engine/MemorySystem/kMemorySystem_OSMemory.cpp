/*
 * Supplies raw memory by arena number or, for the physical calls, from whichever arena has room.
 * The base class is a plain stand-alone version over the C allocator, while kOSMemoryWii turns
 * each platform arena into an expanded heap. get() builds and initialises the latter on first use,
 * and blocks can be had only after that. A running count of free bytes follows each successful
 * allocation and release.
 */
#include "engine/MemorySystem/kMemorySystem_OSMemory.h"

#include <cstdlib>
#include <new>

// Stays null until kOSMemoryWii::initialise has run.
pl::ExpHeap* s_kOSMemory_MEM1HeapHandle = nullptr;

long kOSMemory::getNumMemArenas() { return 1; }
std::size_t kOSMemory::getTotalMemory() { return 0x20000000; }
void* kOSMemory::allocate(long, std::size_t size) { return std::malloc(size); }
void kOSMemory::deallocate(long, void* block) { std::free(block); }
void* kOSMemory::physicalAlloc(std::size_t size, unsigned long, unsigned long, long) { return std::malloc(size); }
void kOSMemory::physicalFree(void* block) { std::free(block); }
// Standard C has no way to ask for a block's size, so the base class reports 0.
std::size_t kOSMemory::physicalSize(void*) { return 0; }

kOSMemory* kOSMemory::get()
{
    // Built in static storage and never destroyed: allocations run before and
    // after every other static object's lifetime.
    alignas(kOSMemoryWii) static unsigned char storage[sizeof(kOSMemoryWii)];
    static kOSMemory* self = nullptr;
    if (!self)
    {
        // self is set before initialise runs, so a nested call to get() from there finds the
        // object instead of building a second one.
        self = new (storage) kOSMemoryWii();
        self->initialise();
    }
    return self;
}

kOSMemoryWii::~kOSMemoryWii()
{
    if (m_initialised)
    {
        m_mem1.destroy();
        m_mem2.destroy();
    }
}

// An arena that is absent or cannot be turned into a heap keeps size 0 and adds nothing to the
// totals.
void kOSMemoryWii::initialise()
{
    pl::Arena a1 = pl::getArena(0);
    pl::Arena a2 = pl::getArena(1);
    // A fresh arena is all zero bytes, which spares the heap clearing memory
    // it has never handed out.
    if (a1.lo && m_mem1.create(a1.lo, a1.hi, true, pl::claimFreshArena(0)))
        m_mem1Size = m_mem1.totalBytes();
    if (a2.lo && m_mem2.create(a2.lo, a2.hi, true, pl::claimFreshArena(1)))
        m_mem2Size = m_mem2.totalBytes();
    s_kOSMemory_MEM1HeapHandle = &m_mem1;
    m_freeBytes = static_cast<std::int32_t>(m_mem1Size + m_mem2Size);
    m_initialised = true;
}

pl::ExpHeap* kOSMemoryWii::heap(long arena)
{
    if (arena == 0)
        return &m_mem1;
    if (arena == 1)
        return &m_mem2;
    return nullptr;
}

void* kOSMemoryWii::allocate(long arena, std::size_t size)
{
    pl::ExpHeap* h = heap(arena);
    if (!h)
        return nullptr;
    void* block = h->alloc(size, 32);
    // Counts the size the heap reports for the block, not the one requested, so that deallocate
    // can add back the same amount.
    if (block)
        m_freeBytes -= static_cast<std::int32_t>(h->blockSize(block));
    return block;
}

void kOSMemoryWii::deallocate(long arena, void* block)
{
    pl::ExpHeap* h = heap(arena);
    if (!h || !block)
        return;
    // The size must be asked for while the block is still allocated, and it is credited only if
    // the heap accepts the release.
    std::size_t size = h->blockSize(block);
    if (h->free(block))
        m_freeBytes += static_cast<std::int32_t>(size);
}

void* kOSMemoryWii::physicalAlloc(std::size_t size, unsigned long, unsigned long alignment, long preferredArena)
{
    const long n = getNumMemArenas();
    // Any preference is folded into the arena range: with two arenas, 3 becomes 1, and -1 stays -1
    // under % and is raised to 1. The loop then tries arena 1 and after it arena 0.
    long start = preferredArena % n;
    if (start < 0)
        start += n;
    for (long i = 0; i < n; ++i)
    {
        long arena = (start + i) % n;
        pl::ExpHeap* h = heap(arena);
        if (void* block = h->alloc(size, alignment ? alignment : 32))
        {
            m_freeBytes -= static_cast<std::int32_t>(h->blockSize(block));
            return block;
        }
    }
    return nullptr;
}

// No arena number is given, so the owner is found by address; a pointer outside both heaps is
// ignored.
void kOSMemoryWii::physicalFree(void* block)
{
    if (!block)
        return;
    for (long arena = 0; arena < 2; ++arena)
    {
        pl::ExpHeap* h = heap(arena);
        if (h->contains(block))
        {
            std::size_t size = h->blockSize(block);
            if (h->free(block))
                m_freeBytes += static_cast<std::int32_t>(size);
            return;
        }
    }
}

std::size_t kOSMemoryWii::physicalSize(void* block)
{
    if (!block)
        return 0;
    for (long arena = 0; arena < 2; ++arena)
        if (heap(arena)->contains(block))
            return heap(arena)->blockSize(block);
    return 0;
}
