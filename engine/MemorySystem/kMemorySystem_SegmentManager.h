#pragma once
// Hands out variable-size segments from the arenas and maps any address back
// to the heap that owns the segment holding it, through a table of 4 KB pages.
#include <cstddef>
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_Select.h"

class kOSMemory;
class kABCHeap;
class kHeap;

class kSegmentManager
{
public:
    static constexpr std::uint32_t SEGMENT_MARKER = 0x54FEBEEF;
    static constexpr std::size_t PAGE_SIZE = 4096;
    static constexpr unsigned PAGE_SHIFT = 12;
    static constexpr std::uintptr_t ADDRESS_MASK = 0x01FFFFFF;
    static constexpr std::size_t TABLE_LENGTH = 8192;

    struct tPageLink;
    struct tSegmentHeader
    {
        std::uint32_t marker;
        kABCHeap* heap;
        std::size_t blockSize;
        std::uint8_t* dataStart;
        std::uint8_t* dataEnd;
        long arena;
    };
    struct tPageLink
    {
        tSegmentHeader* segment;
        tPageLink* next;
        tPageLink** back;
    };

    // Size of an OS block holding a segment of dataSize bytes.
    static std::size_t blockSizeFor(std::size_t dataSize)
    {
        return sizeof(tSegmentHeader) + sizeof(tPageLink) * getLinkCount(dataSize) + sizeof(void*) + 16 + dataSize;
    }

    kSegmentManager() = default;
    kSegmentManager(const kSegmentManager&) = delete;
    kSegmentManager& operator=(const kSegmentManager&) = delete;
    ~kSegmentManager();

    bool initialise(kOSMemory* osMemory);

    // Data start of a new segment of exactly `size` data bytes owned by heap,
    // or null when no arena can hold it (MEM2 is tried before MEM1). Only
    // kHeap takes segments, which lets a release skip the virtual call.
    void* allocSegment(std::size_t& size, kHeap* heap);
    // Releases a segment; `size` receives its data size.
    void freeSegment(void* data, std::size_t& size);
    // The heap of the segment (or system block) that contains an address and
    // where that segment's data starts; heap null when none contains it.
    struct tOwner
    {
        kABCHeap* heap;
        const std::uint8_t* start;
    };
    tOwner findOwner(const void* address) const
    {
        if (const tSegmentHeader* s = findSegment(address))
            return {s->heap, s->dataStart};
        return findSystemBlock(address);
    }
    // The arena segment whose data contains an address, or null.
    const tSegmentHeader* findSegment(const void* address) const
    {
        const tSegmentHeader* s = findBlock(address);
        return s && contains(s, reinterpret_cast<std::uintptr_t>(address)) ? s : nullptr;
    }
    // The arena segment whose OS block (header, links and data) contains an
    // address, or null. Whether the address lies in the data part is the
    // caller's test (the release path compares the chunk it finds with the
    // data start, in the same header line).
    //
    // Answered by the owner table in one load when it is kept (see
    // tPageOwner), by the page-table chains otherwise.
    const tSegmentHeader* findBlock(const void* address) const
    {
        const auto a = reinterpret_cast<std::uintptr_t>(address);
        if (m_owners) [[likely]]
        {
            // Every segment lies inside the table's pages, so an address
            // outside them (the stack, static storage) has no segment.
            const std::uintptr_t page = (a >> PAGE_SHIFT) - m_ownerFirstPage;
            if (page >= m_ownerPageCount)
                return nullptr;
            const tPageOwner& owner = m_owners[page];
            const tSegmentHeader* s = kSelect(a >= owner.startAt, owner.starting, owner.covering);
            // An empty side reads a segment that nothing lies in; beyond the
            // end of a block (the gap before the next) nothing does either.
            return a - reinterpret_cast<std::uintptr_t>(s) < s->blockSize ? s : nullptr;
        }
        return m_ownersOff ? findBlockInChains(address) : nullptr;
    }
    // The system block that contains an address (see below).
    tOwner findSystemBlock(const void* address) const
    {
        return m_systemBlocks ? findSystemBlockIn(address) : tOwner{nullptr, nullptr};
    }
    // The heap of the segment that contains address, or null.
    kABCHeap* whatHeap(const void* address) const { return findOwner(address).heap; }

    // System blocks: blocks a heap takes from the C allocator in its
    // system-block mode, registered so that whatHeap finds them too.
    void addSystemBlock(void* start, std::size_t size, kABCHeap* heap);
    void removeSystemBlock(void* start);

    static long getLinkCount(std::size_t size) { return static_cast<long>((size - 1) / PAGE_SIZE + 2); }
    static std::size_t getTableIndex(const void* address)
    {
        return (reinterpret_cast<std::uintptr_t>(address) & ADDRESS_MASK) >> PAGE_SHIFT;
    }

    std::size_t getCommittedBytes() const { return m_committed; }
    std::size_t getCommittedPeak() const { return m_committedPeak; }

    // Whether the owner table answers the lookups (tests see the chains
    // take over when it cannot).
    bool keepsOwnerTable() const { return m_owners != nullptr; }

private:
    // The owner table: per 4 KB page of the address range that the arena
    // segments span, the segment whose OS block covers the page's start and
    // the one whose block starts inside the page (from startAt on). Every
    // heap segment is more than a page long, so no page holds the start of
    // two; when one does (or the range grows past MAX_OWNER_PAGES) the table
    // is dropped for good and the chains answer every lookup. The chains are
    // kept either way: they are the record the table is rebuilt from.
    struct tPageOwner
    {
        std::uintptr_t startAt;
        const tSegmentHeader* starting;
        const tSegmentHeader* covering;
    };
    // 2 GB of address space, a 12 MB table at most.
    static constexpr std::uintptr_t MAX_OWNER_PAGES = std::uintptr_t{1} << 19;
    // The table grows in steps of 16 MB of address space.
    static constexpr std::uintptr_t OWNER_STEP_PAGES = 4096;

    const tSegmentHeader* findBlockInChains(const void* address) const;
    void noteOwner(const tSegmentHeader* header);
    void dropOwner(const tSegmentHeader* header);
    bool placeOwner(const tSegmentHeader* header);
    void rebuildOwners(std::uintptr_t firstPage, std::uintptr_t lastPage);
    void stopOwners();
    tOwner findSystemBlockIn(const void* address) const;
    static bool contains(const tSegmentHeader* s, std::uintptr_t a)
    {
        const auto start = reinterpret_cast<std::uintptr_t>(s->dataStart);
        return a - start < reinterpret_cast<std::uintptr_t>(s->dataEnd) - start;
    }
    // The link that stands in for the end of a chain: its segment is empty.
    static const tPageLink s_noLink;
    // The segment that stands in for an empty side of an owner: nothing lies
    // in it.
    static const tSegmentHeader s_noSegment;

    kOSMemory* m_osMemory = nullptr;
    std::size_t m_committed = 0;
    std::size_t m_committedPeak = 0;
    tPageLink** m_table = nullptr;
    tPageOwner* m_owners = nullptr;
    std::uintptr_t m_ownerFirstPage = 0;
    std::uintptr_t m_ownerPageCount = 0;
    bool m_ownersOff = false;
    struct SystemBlocks;
    SystemBlocks* m_systemBlocks = nullptr;
};
