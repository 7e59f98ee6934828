#pragma once
// Host stand-in for the console's memory arenas and the "expanded heaps" that
// the engine lays over them. Each arena is one contiguous range of host memory
// taken when the program starts; an expanded heap hands out variable-size
// blocks from such a range (first fit, address-ordered free list, neighbouring
// free regions merged on release).
#include <cstddef>
#include <cstdint>

namespace pl
{

// Arena sizes in bytes. The defaults are those of the console (24 MiB and
// 64 MiB); QUORVEL_MEM1_MB / QUORVEL_MEM2_MB override them, and so does
// setArenaSizes() when it is called before the first arena is taken.
constexpr std::size_t DEFAULT_MEM1_SIZE = 24u * 1024u * 1024u;
constexpr std::size_t DEFAULT_MEM2_SIZE = 64u * 1024u * 1024u;

void setArenaSizes(std::size_t mem1, std::size_t mem2);

struct Arena
{
    std::uint8_t* lo = nullptr;
    std::uint8_t* hi = nullptr;
};

// The whole range of arena 0 (MEM1) or 1 (MEM2), mapped on the first call and
// kept for the life of the process. An arena that cannot be mapped is empty.
Arena getArena(int index);

class ExpHeap
{
public:
    static constexpr std::size_t MIN_ALIGNMENT = 32;

    // Lays a heap over [lo, hi). With clearOnAlloc, blocks are handed out
    // filled with zero.
    bool create(void* lo, void* hi, bool clearOnAlloc);
    void destroy();

    // A block of at least size bytes aligned to max(alignment, 32) (a power of
    // two), or null when no free region is large enough.
    void* alloc(std::size_t size, std::size_t alignment);
    // Releases a block from alloc(). Null and blocks that this heap did not
    // hand out (checked by range and block marker) are ignored: answers false.
    bool free(void* block);
    // Usable bytes of a block from alloc(); 0 for null or a foreign block.
    std::size_t blockSize(const void* block) const;
    bool contains(const void* address) const;

    std::size_t freeBytes() const { return m_freeBytes; }
    std::size_t totalBytes() const { return static_cast<std::size_t>(m_hi - m_lo); }

private:
    struct FreeRegion;
    struct BlockHeader;
    const BlockHeader* header(const void* block) const;
    void insertFree(std::uint8_t* start, std::size_t size);

    std::uint8_t* m_lo = nullptr;
    std::uint8_t* m_hi = nullptr;
    FreeRegion* m_free = nullptr;
    std::size_t m_freeBytes = 0;
    bool m_clear = false;
};

} // namespace pl
