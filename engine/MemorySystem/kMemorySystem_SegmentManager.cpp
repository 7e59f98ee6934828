#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_OSMemory.h"

namespace
{
// The registry of system blocks must not allocate through the engine's own
// operator new, which may be the caller.
template <class T>
struct CAllocator
{
    using value_type = T;
    CAllocator() = default;
    template <class U>
    CAllocator(const CAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        void* p = std::malloc(n * sizeof(T));
        if (!p)
            std::abort();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U>
    bool operator==(const CAllocator<U>&) const
    {
        return true;
    }
};

struct SystemBlockInfo
{
    std::uintptr_t hiddenEnd; // stored inverted, see below
    kABCHeap* heap;
};
} // namespace

// Keys are stored inverted (~address) so that the registry holds no plain
// pointer to the blocks: a leak checker then still reports a block that the
// program itself no longer references. ~ reverses the order, so the map is
// sorted with std::less on inverted keys, i.e. by descending address.
struct kSegmentManager::SystemBlocks
{
    std::map<std::uintptr_t, SystemBlockInfo, std::less<std::uintptr_t>,
             CAllocator<std::pair<const std::uintptr_t, SystemBlockInfo>>>
        blocks;
    // The highest end any block has had, inverted like the keys: addresses
    // above it (the stack, where many containers and records live) are
    // answered without a search. It never comes down, which only costs a
    // search now and then.
    std::uintptr_t hiddenTop = ~std::uintptr_t{0};
};

namespace
{
kSegmentManager::tSegmentHeader noSegment = {0, nullptr, 0, nullptr, nullptr, 0};
}
const kSegmentManager::tPageLink kSegmentManager::s_noLink = {&noSegment, nullptr, nullptr};

bool kSegmentManager::initialise(kOSMemory* osMemory)
{
    m_osMemory = osMemory;
    m_committed = m_committedPeak = 0;
    m_table = static_cast<tPageLink**>(osMemory->allocate(0, TABLE_LENGTH * sizeof(tPageLink*)));
    if (!m_table)
        return false;
    std::memset(m_table, 0, TABLE_LENGTH * sizeof(tPageLink*));
    // The registry lives in static storage, where a leak checker looks for
    // references (the arenas are not scanned); it is never destroyed, since
    // blocks are released until the very end of the program.
    alignas(SystemBlocks) static unsigned char storage[sizeof(SystemBlocks)];
    static SystemBlocks* shared = nullptr;
    if (!shared)
        shared = new (storage) SystemBlocks();
    m_systemBlocks = shared;
    return true;
}

void* kSegmentManager::allocSegment(std::size_t& size, kHeap* heap)
{
    if (!m_osMemory || !m_table || size == 0)
        return nullptr;
    const long n = getLinkCount(size);
    const std::size_t blockSize = blockSizeFor(size);
    if (blockSize < size)
        return nullptr;
    void* block = nullptr;
    long arena = m_osMemory->getNumMemArenas() - 1;
    for (; arena >= 0; --arena)
    {
        block = m_osMemory->allocate(arena, blockSize);
        if (block)
            break;
    }
    if (!block)
        return nullptr;

    auto* base = static_cast<std::uint8_t*>(block);
    auto* header = reinterpret_cast<tSegmentHeader*>(base);
    auto* links = reinterpret_cast<tPageLink*>(base + sizeof(tSegmentHeader));
    auto afterLinks = reinterpret_cast<std::uintptr_t>(links + n) + sizeof(void*);
    auto* data = reinterpret_cast<std::uint8_t*>((afterLinks + 15) & ~static_cast<std::uintptr_t>(15));

    header->marker = SEGMENT_MARKER;
    header->heap = heap;
    header->blockSize = blockSize;
    header->dataStart = data;
    header->dataEnd = data + size;
    header->arena = arena;
    std::memcpy(data - sizeof(void*), &header, sizeof(void*));

    for (long i = 0; i < n; ++i)
    {
        tPageLink** slot = &m_table[getTableIndex(data + PAGE_SIZE * static_cast<std::size_t>(i))];
        tPageLink* link = &links[i];
        link->segment = header;
        link->next = *slot;
        link->back = slot;
        if (*slot)
            (*slot)->back = &link->next;
        *slot = link;
    }

    size = static_cast<std::size_t>(header->dataEnd - header->dataStart);
    m_committed += blockSize;
    if (m_committed > m_committedPeak)
        m_committedPeak = m_committed;
    return data;
}

void kSegmentManager::freeSegment(void* data, std::size_t& size)
{
    tSegmentHeader* header;
    std::memcpy(&header, static_cast<std::uint8_t*>(data) - sizeof(void*), sizeof(void*));
    header->marker = 0;
    size = static_cast<std::size_t>(header->dataEnd - header->dataStart);
    const long n = getLinkCount(size);
    auto* links = reinterpret_cast<tPageLink*>(reinterpret_cast<std::uint8_t*>(header) + sizeof(tSegmentHeader));
    for (long i = 0; i < n; ++i)
    {
        tPageLink* link = &links[i];
        *link->back = link->next;
        if (link->next)
            link->next->back = link->back;
        link->next = nullptr;
        link->back = nullptr;
    }
    m_committed -= header->blockSize;
    m_osMemory->deallocate(header->arena, header);
}

kSegmentManager::tOwner kSegmentManager::findSystemBlockIn(const void* address) const
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    if (!m_systemBlocks->blocks.empty() && a < ~m_systemBlocks->hiddenTop)
    {
        // The block with the greatest start at or below the address is the
        // first with an inverted key at or above the inverted address.
        auto it = m_systemBlocks->blocks.lower_bound(~a);
        if (it != m_systemBlocks->blocks.end() && ~it->second.hiddenEnd > a)
            return {it->second.heap, reinterpret_cast<const std::uint8_t*>(~it->first)};
    }
    return {nullptr, nullptr};
}

void kSegmentManager::addSystemBlock(void* start, std::size_t size, kABCHeap* heap)
{
    const auto s = reinterpret_cast<std::uintptr_t>(start);
    m_systemBlocks->blocks[~s] = SystemBlockInfo{~(s + size), heap};
    if (s + size > ~m_systemBlocks->hiddenTop)
        m_systemBlocks->hiddenTop = ~(s + size);
}

void kSegmentManager::removeSystemBlock(void* start)
{
    m_systemBlocks->blocks.erase(~reinterpret_cast<std::uintptr_t>(start));
}
