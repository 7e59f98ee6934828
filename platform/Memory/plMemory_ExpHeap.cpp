/*
 * Maps up to two zero-filled ranges of host memory on demand, and runs a first-fit allocator over
 * whatever range it is given. Free space is recorded in a separate array sorted by address, while
 * each block handed out carries a header with the extent to give back. alloc() cuts a block from
 * the first region that fits and keeps the remainder in the array; free() checks the header and
 * merges the extent with its neighbours. A heap answers null to alloc() until create() has
 * succeeded.
 */
#include "platform/Memory/plMemory_ExpHeap.h"

#include <sys/mman.h>
#include <cstdlib>
#include <cstring>

#include "platform/Host/plHost_Options.h"

namespace pl
{

namespace
{
// Zero means that no size was set; getArena() then asks hostArenaSize().
std::size_t g_arenaSize[2] = {0, 0};
Arena g_arena[2];
bool g_arenaMapped[2] = {false, false};

// a must be a power of two: alignUp(33, 32) is (33 + 31) & ~31 = 64.
std::uintptr_t alignUp(std::uintptr_t v, std::size_t a) { return (v + a - 1) & ~(static_cast<std::uintptr_t>(a) - 1); }
} // namespace

void setArenaSizes(std::size_t mem1, std::size_t mem2)
{
    if (!g_arenaMapped[0])
        g_arenaSize[0] = mem1;
    if (!g_arenaMapped[1])
        g_arenaSize[1] = mem2;
}

Arena getArena(int index)
{
    if (index < 0 || index > 1)
        return {};
    if (!g_arenaMapped[index])
    {
        // Set before the mapping is tried, so a failed mmap is not repeated and the arena stays
        // empty. It also freezes the size against later setArenaSizes() calls.
        g_arenaMapped[index] = true;
        std::size_t size = g_arenaSize[index];
        if (size == 0)
            size = index == 0 ? hostArenaSize(0, DEFAULT_MEM1_SIZE)
                              : hostArenaSize(1, DEFAULT_MEM2_SIZE);
        // Anonymous pages read as zero until written, which is what lets claimFreshArena() promise
        // a zeroed range.
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED)
        {
            g_arena[index].lo = static_cast<std::uint8_t*>(p);
            g_arena[index].hi = static_cast<std::uint8_t*>(p) + size;
        }
    }
    return g_arena[index];
}

bool claimFreshArena(int index)
{
    static bool claimed[2] = {false, false};
    if (index < 0 || index > 1 || claimed[index] || !getArena(index).lo)
        return false;
    claimed[index] = true;
    return true;
}

// Sits immediately before every block handed out; 32 bytes so blocks keep
// the minimum alignment.
struct alignas(32) ExpHeap::BlockHeader
{
    static constexpr std::uint32_t MAGIC = 0x4558484Bu;
    std::uint32_t magic;
    std::uint32_t unused;
    std::uint8_t* regionStart;
    std::size_t regionSize;
};

// Only the region array is released; the range under the heap came from the caller of create().
ExpHeap::~ExpHeap() { std::free(m_regions); }

bool ExpHeap::create(void* lo, void* hi, bool clearOnAlloc, bool knownZero)
{
    auto l = reinterpret_cast<std::uintptr_t>(lo);
    auto h = reinterpret_cast<std::uintptr_t>(hi);
    // Both ends move inwards to multiples of 32. At least 64 bytes must remain: one header and the
    // smallest body.
    l = alignUp(l, MIN_ALIGNMENT);
    h &= ~static_cast<std::uintptr_t>(MIN_ALIGNMENT - 1);
    if (l >= h || h - l < 2 * sizeof(BlockHeader))
        return false;
    m_count = 0;
    if (!reserve())
        return false;
    m_lo = reinterpret_cast<std::uint8_t*>(l);
    m_hi = reinterpret_cast<std::uint8_t*>(h);
    m_clear = clearOnAlloc;
    // Over a zeroed range the mark starts at the bottom, as nothing has been written; otherwise it
    // starts at the top, so a clearing heap wipes each block in full.
    m_untouched = knownZero ? l : h;
    m_regions[m_count++] = Region{l, h - l};
    m_freeBytes = h - l;
    return true;
}

void ExpHeap::destroy()
{
    // With both bounds null, alloc() refuses and header() rejects any pointer. The region array is
    // kept for the next create().
    m_lo = m_hi = nullptr;
    m_count = 0;
    m_freeBytes = 0;
    m_untouched = 0;
}

bool ExpHeap::reserve()
{
    if (m_count < m_capacity)
        return true;
    // Grows to 256, 512, 1024 regions and so on. When realloc fails the old array is still valid,
    // so the heap carries on with the room it has.
    const std::size_t capacity = m_capacity ? 2 * m_capacity : 256;
    // The C allocator, not the engine's operator new, which may be what is
    // asking for memory here.
    void* grown = std::realloc(m_regions, capacity * sizeof(Region));
    if (!grown)
        return false;
    m_regions = static_cast<Region*>(grown);
    m_capacity = capacity;
    return true;
}

void ExpHeap::insertAt(std::size_t index, Region region)
{
    // There is no capacity check here: the caller must have had a true answer from reserve()
    // first.
    std::memmove(m_regions + index + 1, m_regions + index, (m_count - index) * sizeof(Region));
    m_regions[index] = region;
    ++m_count;
}

void ExpHeap::eraseAt(std::size_t index)
{
    std::memmove(m_regions + index, m_regions + index + 1, (m_count - index - 1) * sizeof(Region));
    --m_count;
}

void* ExpHeap::alloc(std::size_t size, std::size_t alignment)
{
    // Refusing sizes beyond the heap also keeps alignUp() from wrapping a huge size round to 0.
    if (!m_lo || size > totalBytes())
        return nullptr;
    if (alignment < MIN_ALIGNMENT)
        alignment = MIN_ALIGNMENT;
    if (alignment & (alignment - 1))
        return nullptr;
    const std::size_t body = alignUp(size == 0 ? 1 : size, MIN_ALIGNMENT);
    // The smallest region kept on its own is 64 bytes, a header and a 32-byte body.
    const std::size_t minSplit = 2 * sizeof(BlockHeader);
    // A split can leave two regions where there was one.
    if (!reserve())
        return nullptr;

    for (std::size_t i = 0; i < m_count; ++i)
    {
        const std::uintptr_t start = m_regions[i].start;
        const std::uintptr_t end = start + m_regions[i].size;
        // For a region at 0x1000 and alignment 64, user is first 0x1040, which leaves a 32-byte
        // gap before the header. That is under minSplit, so user moves to 0x1080 and the gap
        // becomes 96 bytes, a region of its own.
        std::uintptr_t user = alignUp(start + sizeof(BlockHeader), alignment);
        // Leave room for a free region in front when the alignment gap is
        // large enough to hold one; otherwise the gap joins the block.
        if (user - sizeof(BlockHeader) != start && user - sizeof(BlockHeader) - start < minSplit)
            user = alignUp(start + sizeof(BlockHeader) + minSplit, alignment);
        if (user + body > end || user + body < user)
            continue;

        std::uintptr_t blockStart = start;
        std::uintptr_t blockEnd = user + body;
        // The region gives way to what is left of it in front and behind.
        m_freeBytes -= end - start;
        // at is the slot for the piece behind. It still equals i when no piece in front took that
        // slot, so the piece behind overwrites the old region; otherwise it goes in at i + 1 and
        // address order holds.
        std::size_t at = i;
        if (user - sizeof(BlockHeader) - start >= minSplit)
        {
            blockStart = user - sizeof(BlockHeader);
            m_regions[at++] = Region{start, blockStart - start};
            m_freeBytes += blockStart - start;
        }
        if (end - blockEnd >= minSplit)
        {
            if (at == i)
                m_regions[at] = Region{blockEnd, end - blockEnd};
            else
                insertAt(at, Region{blockEnd, end - blockEnd});
            m_freeBytes += end - blockEnd;
        }
        else
        {
            // A tail too small to stand alone goes to the block: 100 bytes from a 192-byte region
            // use 32 + 128, and the last 32 join them, so blockSize() answers 160.
            blockEnd = end;
            if (at == i)
                eraseAt(i);
        }

        auto* h = reinterpret_cast<BlockHeader*>(user - sizeof(BlockHeader));
        h->magic = BlockHeader::MAGIC;
        h->unused = 0;
        h->regionStart = reinterpret_cast<std::uint8_t*>(blockStart);
        h->regionSize = blockEnd - blockStart;
        if (m_clear)
        {
            // Bytes never written since the heap was laid over zeroed memory
            // are zero already.
            const std::uintptr_t dirtyEnd = blockEnd < m_untouched ? blockEnd : m_untouched;
            if (dirtyEnd > user)
                std::memset(reinterpret_cast<void*>(user), 0, dirtyEnd - user);
        }
        // Raised even when the heap does not clear, and only upwards: released memory stays below
        // the mark and counts as written.
        if (blockEnd > m_untouched)
            m_untouched = blockEnd;
        return reinterpret_cast<void*>(user);
    }
    return nullptr;
}

const ExpHeap::BlockHeader* ExpHeap::header(const void* block) const
{
    auto p = static_cast<const std::uint8_t*>(block);
    // The range test must come first, since the marker is read from the 32 bytes before the
    // pointer.
    if (!p || p < m_lo + sizeof(BlockHeader) || p >= m_hi ||
        (reinterpret_cast<std::uintptr_t>(p) & (MIN_ALIGNMENT - 1)) != 0)
        return nullptr;
    auto h = reinterpret_cast<const BlockHeader*>(p - sizeof(BlockHeader));
    if (h->magic != BlockHeader::MAGIC || h->regionStart < m_lo || h->regionStart > p - sizeof(BlockHeader) ||
        h->regionSize > static_cast<std::size_t>(m_hi - h->regionStart))
        return nullptr;
    return h;
}

bool ExpHeap::free(void* block)
{
    const BlockHeader* h = header(block);
    if (!h)
        return false;
    const auto start = reinterpret_cast<std::uintptr_t>(h->regionStart);
    const std::size_t size = h->regionSize;
    // Wiping the marker makes an immediate second free() of the same block fail in header().
    const_cast<BlockHeader*>(h)->magic = 0;
    insertFree(start, size);
    return true;
}

void ExpHeap::insertFree(std::uintptr_t start, std::size_t size)
{
    // The first region above the released one.
    std::size_t lo = 0, hi = m_count;
    while (lo < hi)
    {
        const std::size_t mid = (lo + hi) / 2;
        if (m_regions[mid].start < start)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Freeing 0x1100 to 0x1200 between regions that end at 0x1100 and start at 0x1200 turns three
    // extents into one entry. Merging here keeps neighbouring regions from ever touching; only the
    // case with no neighbour needs a new slot.
    const bool joinsBefore = lo > 0 && m_regions[lo - 1].start + m_regions[lo - 1].size == start;
    const bool joinsAfter = lo < m_count && start + size == m_regions[lo].start;
    if (joinsBefore && joinsAfter)
    {
        m_regions[lo - 1].size += size + m_regions[lo].size;
        eraseAt(lo);
    }
    else if (joinsBefore)
        m_regions[lo - 1].size += size;
    else if (joinsAfter)
    {
        m_regions[lo].start = start;
        m_regions[lo].size += size;
    }
    else if (reserve())
        insertAt(lo, Region{start, size});
    else
        return; // no room to record it: the region stays out of use
    m_freeBytes += size;
}

std::size_t ExpHeap::blockSize(const void* block) const
{
    const BlockHeader* h = header(block);
    if (!h)
        return 0;
    // Counts to the end of the extent, so it includes rounding and any tail that joined the block.
    return static_cast<std::size_t>(h->regionStart + h->regionSize - static_cast<const std::uint8_t*>(block));
}

bool ExpHeap::contains(const void* address) const
{
    auto p = static_cast<const std::uint8_t*>(address);
    // A range test only: headers and free memory count as contained too.
    return p >= m_lo && p < m_hi;
}

} // namespace pl
