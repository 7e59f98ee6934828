#pragma once
// Host stand-in for the console's memory arenas and the "expanded heaps" that
// the engine lays over them. Each arena is one contiguous range of host memory
// taken when the program starts; an expanded heap hands out variable-size
// blocks from such a range (first fit, address-ordered free list, neighbouring
// free regions merged on release).
// Limitations:
// [ ] reusing a released region when the host cannot grow the free-region index: its
//     bytes stay counted as used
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
// True exactly once per arena, for the first caller, who may then rely on
// the arena holding only zero bytes (nothing is written into an arena but by
// the heap laid over it).
bool claimFreshArena(int index);

class ExpHeap
{
public:
    static constexpr std::size_t MIN_ALIGNMENT = 32;

    ExpHeap() = default;
    ~ExpHeap();
    ExpHeap(const ExpHeap&) = delete;
    ExpHeap& operator=(const ExpHeap&) = delete;

    // Lays a heap over [lo, hi). With clearOnAlloc, blocks are handed out
    // filled with zero. knownZero says that the range holds only zero bytes
    // (a fresh mapping): memory never handed out since is then not cleared
    // again.
    bool create(void* lo, void* hi, bool clearOnAlloc, bool knownZero = false);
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
    // A free region. The regions are kept in an array of their own, sorted
    // by address, rather than in the free memory itself: a search then
    // reads a few packed cache lines instead of one line in every region.
    struct Region
    {
        std::uintptr_t start;
        std::size_t size;
    };
    struct BlockHeader;
    const BlockHeader* header(const void* block) const;
    void insertFree(std::uintptr_t start, std::size_t size);
    // Room for one more region; false when the host has none.
    bool reserve();
    void insertAt(std::size_t index, Region region);
    void eraseAt(std::size_t index);

    std::uint8_t* m_lo = nullptr;
    std::uint8_t* m_hi = nullptr;
    Region* m_regions = nullptr;
    std::size_t m_count = 0;
    std::size_t m_capacity = 0;
    std::size_t m_freeBytes = 0;
    // Nothing at or above this address has been written since create (it is
    // m_hi when the range was not known to be zero).
    std::uintptr_t m_untouched = 0;
    bool m_clear = false;
};

} // namespace pl
