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

const kSegmentManager::tSegmentHeader kSegmentManager::s_noSegment = {0, nullptr, 0, nullptr, nullptr, 0};
const kSegmentManager::tPageLink kSegmentManager::s_noLink = {const_cast<tSegmentHeader*>(&s_noSegment), nullptr,
                                                              nullptr};

namespace
{
// Owner tables are taken from the C allocator and referenced otherwise only
// from their segment manager, which (for the memory system's) lives in an
// arena that a leak checker does not scan: every table is kept on this list
// in static storage, through a header in front of its entries.
struct OwnerTableHead
{
    OwnerTableHead* next;
    OwnerTableHead** back;
    // Pads the entries to their own alignment.
    std::uintptr_t unused[2];
};
OwnerTableHead* g_ownerTables = nullptr;

void* takeOwnerTable(std::size_t bytes)
{
    auto* head = static_cast<OwnerTableHead*>(std::malloc(sizeof(OwnerTableHead) + bytes));
    if (!head)
        return nullptr;
    head->next = g_ownerTables;
    head->back = &g_ownerTables;
    if (g_ownerTables)
        g_ownerTables->back = &head->next;
    g_ownerTables = head;
    return head + 1;
}

void giveOwnerTable(void* table)
{
    if (!table)
        return;
    OwnerTableHead* head = static_cast<OwnerTableHead*>(table) - 1;
    *head->back = head->next;
    if (head->next)
        head->next->back = head->back;
    std::free(head);
}
} // namespace

kSegmentManager::~kSegmentManager() { giveOwnerTable(m_owners); }

bool kSegmentManager::initialise(kOSMemory* osMemory)
{
    m_osMemory = osMemory;
    m_committed = m_committedPeak = 0;
    giveOwnerTable(m_owners);
    m_owners = nullptr;
    m_ownerFirstPage = m_ownerPageCount = 0;
    m_ownersOff = false;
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

    noteOwner(header);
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
    dropOwner(header);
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

const kSegmentManager::tSegmentHeader* kSegmentManager::findBlockInChains(const void* address) const
{
    if (!m_table)
        return nullptr;
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    // OS blocks never overlap, so of the segments linked to the page the only
    // one that can hold the address is the one whose block starts last at or
    // below it. Links are taken two at a time; a missing second link reads
    // an empty segment that nothing lies in.
    for (const tPageLink* link = m_table[getTableIndex(address)]; link;)
    {
        const tPageLink* const next = link->next;
        const tPageLink* second = kSelect(next, next, &s_noLink);
        const std::uintptr_t d0 = a - reinterpret_cast<std::uintptr_t>(link->segment);
        const std::uintptr_t d1 = a - reinterpret_cast<std::uintptr_t>(second->segment);
        // A block that starts above the address gives a distance that wraps
        // to a huge value and loses.
        const bool later = d1 < d0;
        const tSegmentHeader* s = kSelect(later, static_cast<const tSegmentHeader*>(second->segment),
                                          static_cast<const tSegmentHeader*>(link->segment));
        if (kSelect(later, d1, d0) < s->blockSize)
            return s;
        link = second->next;
    }
    return nullptr;
}

void kSegmentManager::noteOwner(const tSegmentHeader* header)
{
    if (m_ownersOff)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(header);
    const std::uintptr_t first = start >> PAGE_SHIFT;
    const std::uintptr_t last = (start + header->blockSize - 1) >> PAGE_SHIFT;
    if (!m_owners || first < m_ownerFirstPage || last - m_ownerFirstPage >= m_ownerPageCount)
        rebuildOwners(first, last); // the chains already hold the new segment
    else if (!placeOwner(header))
        stopOwners();
}

bool kSegmentManager::placeOwner(const tSegmentHeader* header)
{
    const auto start = reinterpret_cast<std::uintptr_t>(header);
    const std::uintptr_t first = (start >> PAGE_SHIFT) - m_ownerFirstPage;
    const std::uintptr_t last = ((start + header->blockSize - 1) >> PAGE_SHIFT) - m_ownerFirstPage;
    if (first >= m_ownerPageCount || last >= m_ownerPageCount)
        return false;
    tPageOwner& head = m_owners[first];
    if (head.starting != &s_noSegment && head.starting != header)
        return false;
    for (std::uintptr_t page = first + 1; page <= last; ++page)
        if (m_owners[page].covering != &s_noSegment && m_owners[page].covering != header)
            return false;
    head.startAt = start;
    head.starting = header;
    for (std::uintptr_t page = first + 1; page <= last; ++page)
        m_owners[page].covering = header;
    return true;
}

void kSegmentManager::dropOwner(const tSegmentHeader* header)
{
    if (!m_owners)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(header);
    const std::uintptr_t first = (start >> PAGE_SHIFT) - m_ownerFirstPage;
    const std::uintptr_t last = ((start + header->blockSize - 1) >> PAGE_SHIFT) - m_ownerFirstPage;
    // Every segment lies inside the table (it was placed or the table was
    // dropped), but a header that is not there changes nothing.
    if (first >= m_ownerPageCount || last >= m_ownerPageCount)
        return;
    if (m_owners[first].starting == header)
        m_owners[first] = tPageOwner{~std::uintptr_t{0}, &s_noSegment, m_owners[first].covering};
    for (std::uintptr_t page = first + 1; page <= last; ++page)
        if (m_owners[page].covering == header)
            m_owners[page].covering = &s_noSegment;
}

void kSegmentManager::rebuildOwners(std::uintptr_t firstPage, std::uintptr_t lastPage)
{
    std::uintptr_t lo = firstPage, hi = lastPage + 1;
    if (m_owners)
    {
        lo = lo < m_ownerFirstPage ? lo : m_ownerFirstPage;
        hi = hi > m_ownerFirstPage + m_ownerPageCount ? hi : m_ownerFirstPage + m_ownerPageCount;
    }
    lo &= ~(OWNER_STEP_PAGES - 1);
    hi = (hi + OWNER_STEP_PAGES - 1) & ~(OWNER_STEP_PAGES - 1);
    giveOwnerTable(m_owners);
    m_owners = nullptr;
    if (hi - lo > MAX_OWNER_PAGES)
        return stopOwners();
    auto* owners = static_cast<tPageOwner*>(takeOwnerTable((hi - lo) * sizeof(tPageOwner)));
    if (!owners)
        return stopOwners();
    for (std::uintptr_t page = 0; page < hi - lo; ++page)
        owners[page] = tPageOwner{~std::uintptr_t{0}, &s_noSegment, &s_noSegment};
    m_owners = owners;
    m_ownerFirstPage = lo;
    m_ownerPageCount = hi - lo;
    // Every live segment is linked in the chains, once for each page its
    // data can touch.
    for (std::size_t slot = 0; slot < TABLE_LENGTH; ++slot)
        for (const tPageLink* link = m_table[slot]; link; link = link->next)
            if (!placeOwner(link->segment))
                return stopOwners();
}

void kSegmentManager::stopOwners()
{
    giveOwnerTable(m_owners);
    m_owners = nullptr;
    m_ownerFirstPage = m_ownerPageCount = 0;
    m_ownersOff = true;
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
