#pragma once
// Hands out variable-size segments from the arenas and maps any address back
// to the heap that owns the segment holding it, through a table of 4 KB pages.
#include <cstddef>
#include <cstdint>

class kOSMemory;
class kABCHeap;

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
    // or null when no arena can hold it (MEM2 is tried before MEM1).
    void* allocSegment(std::size_t& size, kABCHeap* heap);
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
        if (m_table)
        {
            auto a = static_cast<const std::uint8_t*>(address);
            for (const tPageLink* link = m_table[getTableIndex(address)]; link; link = link->next)
            {
                const tSegmentHeader* s = link->segment;
                if (s->dataStart <= a && a < s->dataEnd)
                    return {s->heap, s->dataStart};
            }
        }
        if (m_systemBlocks)
            return findSystemBlock(address);
        return {nullptr, nullptr};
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
    tOwner findSystemBlock(const void* address) const;

    kOSMemory* m_osMemory = nullptr;
    std::size_t m_committed = 0;
    std::size_t m_committedPeak = 0;
    tPageLink** m_table = nullptr;
    struct SystemBlocks;
    SystemBlocks* m_systemBlocks = nullptr;
};
