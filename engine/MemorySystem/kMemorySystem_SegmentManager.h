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
    // The arena segment that contains an address, or null: one walk of the
    // address's page-table chain.
    const tSegmentHeader* findSegment(const void* address) const
    {
        if (!m_table)
            return nullptr;
        const auto a = reinterpret_cast<std::uintptr_t>(address);
        // A page is usually touched by one or two segments (two small ones
        // that meet in it), and which of them holds the address is a coin
        // toss: both are tested before choosing, with no branch on the
        // outcome. A missing second link reads an empty segment.
        for (const tPageLink* link = m_table[getTableIndex(address)]; link;)
        {
            const tPageLink* second = link->next ? link->next : &s_noLink;
            const tSegmentHeader* s0 = link->segment;
            const tSegmentHeader* s1 = second->segment;
            const bool in0 = contains(s0, a);
            if (kOpaque(in0 | contains(s1, a)))
                return kSelect(in0, s0, s1);
            link = second->next;
        }
        return nullptr;
    }
    // The arena segment whose OS block (header, links and data) contains an
    // address, or null: one walk of the address's page-table chain, reading
    // the header of one segment only. OS blocks never overlap, so of the
    // segments linked to the page the only one that can hold the address is
    // the one whose block starts last at or below it; its header's first
    // words (block size, data start) then settle it. Whether the address
    // lies in the data part is the caller's test (the release path compares
    // the chunk it finds with the data start, in the same header line).
    const tSegmentHeader* findBlock(const void* address) const
    {
        if (!m_table)
            return nullptr;
        const auto a = reinterpret_cast<std::uintptr_t>(address);
        // Links are taken two at a time, as in findSegment; a missing second
        // link reads an empty segment that nothing lies in.
        for (const tPageLink* link = m_table[getTableIndex(address)]; link;)
        {
            const tPageLink* const next = link->next;
            const tPageLink* second = kSelect(next, next, &s_noLink);
            const std::uintptr_t d0 = a - reinterpret_cast<std::uintptr_t>(link->segment);
            const std::uintptr_t d1 = a - reinterpret_cast<std::uintptr_t>(second->segment);
            // A block that starts above the address gives a distance that
            // wraps to a huge value and loses.
            const bool later = d1 < d0;
            const tSegmentHeader* s = kSelect(later, static_cast<const tSegmentHeader*>(second->segment),
                                              static_cast<const tSegmentHeader*>(link->segment));
            if (kSelect(later, d1, d0) < s->blockSize) [[likely]]
                return s;
            link = second->next;
        }
        return nullptr;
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

private:
    tOwner findSystemBlockIn(const void* address) const;
    static bool contains(const tSegmentHeader* s, std::uintptr_t a)
    {
        const auto start = reinterpret_cast<std::uintptr_t>(s->dataStart);
        return a - start < reinterpret_cast<std::uintptr_t>(s->dataEnd) - start;
    }
    // The link that stands in for the end of a chain: its segment is empty.
    static const tPageLink s_noLink;

    kOSMemory* m_osMemory = nullptr;
    std::size_t m_committed = 0;
    std::size_t m_committedPeak = 0;
    tPageLink** m_table = nullptr;
    struct SystemBlocks;
    SystemBlocks* m_systemBlocks = nullptr;
};
