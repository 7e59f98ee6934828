#include "engine/MemorySystem/kMemorySystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/MemorySystem/kMemorySystem_Chunk.h"
#include "engine/MemorySystem/kMemorySystem_OSMemory.h"
#include "platform/Log/plLog_Channel.h"
#include "platform/Threads/plThreads_RecursiveMutex.h"

#ifndef KMEM_SYSTEM_HEAP_DEFAULT
#define KMEM_SYSTEM_HEAP_DEFAULT 0
#endif

bool kMemorySystem::getSystemBlocksDefault() { return KMEM_SYSTEM_HEAP_DEFAULT != 0; }

kMemorySystem* kMemorySystem::s_self = nullptr;
std::atomic<std::int32_t> kMemorySystem::s_sharedUsers{0};

namespace
{
// The heaps' lock in shared use. Recursive: a release that runs while an
// allocation holds it (an out-of-memory report) takes it again.
pl::RecursiveMutex& sharedLock()
{
    static pl::RecursiveMutex lock;
    return lock;
}
} // namespace

void kMemorySystem::beginSharedUse()
{
    // Made before the first other thread can ask for it.
    sharedLock();
    s_sharedUsers.fetch_add(1, std::memory_order_acq_rel);
}

void kMemorySystem::endSharedUse()
{
    if (s_sharedUsers.load(std::memory_order_acquire) > 0)
        s_sharedUsers.fetch_sub(1, std::memory_order_acq_rel);
}

void kMemorySystem::lockShared() { sharedLock().lock(); }
void kMemorySystem::unlockShared() { sharedLock().unlock(); }

void* kMemorySystem::mallocShared(kABCHeap& heap, std::size_t size, std::size_t alignment, const char* file,
                                  int line)
{
    tSharedGuard guard;
    return heap.malloc(size, alignment, file, line);
}

kMemorySystem& kMemorySystem::create()
{
    if (!s_self)
    {
        kOSMemory* os = kOSMemory::get();
        void* block = os->allocate(0, sizeof(kMemorySystem));
        if (!block)
        {
            pl::logLine(pl::LogLevel::Fatal, "MemorySystem",
                        "fatal: the memory arenas could not be set up\n");
            std::abort();
        }
        auto* ms = new (block) kMemorySystem();
        ms->m_osMemory = os;
        if (!ms->initialise())
        {
            pl::logLine(pl::LogLevel::Fatal, "MemorySystem",
                        "fatal: the memory system could not be initialised\n");
            std::abort();
        }
        s_self = ms;
    }
    return *s_self;
}

bool kMemorySystem::initialise()
{
    if (!m_segmentManager.initialise(m_osMemory))
        return false;
    m_defaultHeap = createHeap("DefaultHeap", nullptr, true);
    return m_defaultHeap != nullptr;
}

kABCHeap* kMemorySystem::createHeap(const char* name, kABCHeap* parent, bool flag)
{
    return createHeap(name, parent, flag, getSystemBlocksDefault());
}

kABCHeap* kMemorySystem::createHeap(const char* name, kABCHeap* parent, bool flag, bool systemBlocks)
{
    tSharedGuard guard;
    if (m_heapCount >= MAX_HEAPS)
        return nullptr;
    void* block = m_osMemory->allocate(0, sizeof(kHeap));
    if (!block)
        return nullptr;
    auto* heap = new (block) kHeap(name, m_osMemory, &m_segmentManager, parent, flag, systemBlocks);
    registerHeap(heap);
    return heap;
}

void kMemorySystem::destroyHeap(kABCHeap* heap)
{
    if (!heap)
        return;
    tSharedGuard guard;
    deregisterHeap(heap);
    auto* h = static_cast<kHeap*>(heap);
    h->~kHeap();
    m_osMemory->deallocate(0, h);
}

void kMemorySystem::registerHeap(kABCHeap* heap)
{
    tSharedGuard guard;
    if (m_heapCount < MAX_HEAPS)
        m_heaps[m_heapCount++] = heap;
}

void kMemorySystem::deregisterHeap(kABCHeap* heap)
{
    tSharedGuard guard;
    for (int i = 0; i < m_heapCount; ++i)
        if (m_heaps[i] == heap)
        {
            for (int j = i + 1; j < m_heapCount; ++j)
                m_heaps[j - 1] = m_heaps[j];
            m_heaps[--m_heapCount] = nullptr;
            return;
        }
}

void kMemorySystem::free(void* block)
{
    tSharedGuard guard;
    // Only blocks that a heap handed out and that are still allocated reach
    // the heap: anything else (memory the engine never owned, a second
    // release) would corrupt its free lists. The chunk header must lie in the
    // data of the segment that holds the block, which one page-table walk
    // settles.
    // The chunk header is usually cold; start loading it while the table is
    // walked (a prefetch never faults, whatever the address).
    __builtin_prefetch(static_cast<const std::uint8_t*>(block) - 2);
    const auto* user = static_cast<const std::uint8_t*>(block);
    if (const kSegmentManager::tSegmentHeader* segment = m_segmentManager.findBlock(block)) [[likely]]
    {
        // The block lies in an arena segment, far above the 64 KB that its
        // back offset could reach down, so the chunk cannot wrap below 0.
        const auto* chunk = reinterpret_cast<const std::uint8_t*>(kChunk::fromUser(block));
        if (chunk >= segment->dataStart && reinterpret_cast<const kChunk*>(chunk)->marker == kChunk::MARKER)
            [[likely]]
        {
            // Arena segments belong to kHeaps only (see allocSegment).
            static_cast<kHeap*>(segment->heap)->free(block);
            return;
        }
    }
    else
    {
        const kSegmentManager::tOwner owner = m_segmentManager.findSystemBlock(block);
        const auto* chunk = owner.heap ? reinterpret_cast<const std::uint8_t*>(kChunk::fromUser(block)) : nullptr;
        if (owner.heap && chunk <= user && chunk >= owner.start &&
            reinterpret_cast<const kChunk*>(chunk)->marker == kChunk::MARKER)
        {
            owner.heap->free(block);
            return;
        }
    }
    refuseFree(block);
}

void kMemorySystem::refuseFree(void* block)
{
    if (m_refusedFrees++ == 0)
        pl::logLine(pl::LogLevel::Warning, "MemorySystem",
                    "warning: release of %p refused: no engine heap holds it as an allocated block\n", block);
}

kABCHeap* kMemorySystem::whatHeap(const void* address) const
{
    tSharedGuard guard;
    kABCHeap* heap = m_segmentManager.whatHeap(address);
    return heap ? heap : m_defaultHeap;
}

kABCHeap* kMemorySystem::getHeap(const char* name) const
{
    if (!name)
        return nullptr;
    tSharedGuard guard;
    for (int i = 0; i < m_heapCount; ++i)
        if (std::strcmp(m_heaps[i]->getName(), name) == 0)
            return m_heaps[i];
    return nullptr;
}

void* kMemorySystem::physicalAlloc(std::size_t size, unsigned long hint, unsigned long alignment,
                                   long preferredArena, const char*, int)
{
    tSharedGuard guard;
    return m_osMemory->physicalAlloc(size, hint, alignment, preferredArena);
}

void kMemorySystem::physicalFree(void* block)
{
    tSharedGuard guard;
    m_osMemory->physicalFree(block);
}

std::size_t kMemorySystem::getTotalOSMemory() const { return m_osMemory ? m_osMemory->getTotalMemory() : 0; }

void kMemorySystem::setArrayCount(void* block, std::uint32_t count, std::uint32_t elementSize)
{
    kChunk* chunk = kChunk::fromUser(block);
    // The count is read back from the 16-bit slack: a block that does not
    // hold the elements, or holds them with more to spare, would give a
    // wrong count to the destructor loop.
    const std::uint64_t used = std::uint64_t{count} * elementSize;
    QV_ASSERT(used <= chunk->size && chunk->size - used <= UINT16_MAX);
    chunk->arraySlack = static_cast<std::uint16_t>(chunk->size - used);
}

std::uint32_t kMemorySystem::getArrayCount(const void* block, std::uint32_t elementSize) const
{
    const kChunk* chunk = kChunk::fromUser(block);
    return (chunk->size - chunk->arraySlack) / elementSize;
}

std::size_t kMemorySystem::getUsableSize(const void* block) { return kChunk::fromUser(block)->usableSize(block); }

void kFatalOutOfMemory(std::size_t size, const kABCHeap* heap)
{
    pl::logLine(pl::LogLevel::Fatal, "MemorySystem",
                "fatal: out of memory: %zu bytes could not be allocated from heap \"%s\"\n", size,
                heap ? heap->getName() : "?");
    std::abort();
}
