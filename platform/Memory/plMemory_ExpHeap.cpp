#include "platform/Memory/plMemory_ExpHeap.h"

#include <sys/mman.h>
#include <cstdlib>
#include <cstring>

#include "platform/Host/plHost_Options.h"

namespace pl
{

namespace
{
std::size_t g_arenaSize[2] = {0, 0};
Arena g_arena[2];
bool g_arenaMapped[2] = {false, false};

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
        g_arenaMapped[index] = true;
        std::size_t size = g_arenaSize[index];
        if (size == 0)
            size = index == 0 ? hostArenaSize(0, DEFAULT_MEM1_SIZE)
                              : hostArenaSize(1, DEFAULT_MEM2_SIZE);
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED)
        {
            g_arena[index].lo = static_cast<std::uint8_t*>(p);
            g_arena[index].hi = static_cast<std::uint8_t*>(p) + size;
        }
    }
    return g_arena[index];
}

struct ExpHeap::FreeRegion
{
    std::size_t size;
    FreeRegion* next;
};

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

bool ExpHeap::create(void* lo, void* hi, bool clearOnAlloc)
{
    auto l = reinterpret_cast<std::uintptr_t>(lo);
    auto h = reinterpret_cast<std::uintptr_t>(hi);
    l = alignUp(l, MIN_ALIGNMENT);
    h &= ~static_cast<std::uintptr_t>(MIN_ALIGNMENT - 1);
    if (l >= h || h - l < 2 * sizeof(BlockHeader))
        return false;
    m_lo = reinterpret_cast<std::uint8_t*>(l);
    m_hi = reinterpret_cast<std::uint8_t*>(h);
    m_clear = clearOnAlloc;
    m_free = reinterpret_cast<FreeRegion*>(m_lo);
    m_free->size = h - l;
    m_free->next = nullptr;
    m_freeBytes = h - l;
    return true;
}

void ExpHeap::destroy()
{
    m_lo = m_hi = nullptr;
    m_free = nullptr;
    m_freeBytes = 0;
}

void* ExpHeap::alloc(std::size_t size, std::size_t alignment)
{
    if (!m_lo || size > totalBytes())
        return nullptr;
    if (alignment < MIN_ALIGNMENT)
        alignment = MIN_ALIGNMENT;
    if (alignment & (alignment - 1))
        return nullptr;
    const std::size_t body = alignUp(size == 0 ? 1 : size, MIN_ALIGNMENT);
    const std::size_t minSplit = 2 * sizeof(BlockHeader);

    FreeRegion** link = &m_free;
    for (FreeRegion* r = m_free; r; link = &r->next, r = r->next)
    {
        auto start = reinterpret_cast<std::uintptr_t>(r);
        std::uintptr_t end = start + r->size;
        std::uintptr_t user = alignUp(start + sizeof(BlockHeader), alignment);
        // Leave room for a free region in front when the alignment gap is
        // large enough to hold one; otherwise the gap joins the block.
        if (user - sizeof(BlockHeader) != start && user - sizeof(BlockHeader) - start < minSplit)
            user = alignUp(start + sizeof(BlockHeader) + minSplit, alignment);
        if (user + body > end || user + body < user)
            continue;

        FreeRegion* next = r->next;
        std::uintptr_t blockStart = start;
        std::uintptr_t blockEnd = user + body;
        // Unlink the region, then give back the unused front and tail.
        *link = next;
        m_freeBytes -= r->size;
        if (user - sizeof(BlockHeader) - start >= minSplit)
        {
            blockStart = user - sizeof(BlockHeader);
            insertFree(reinterpret_cast<std::uint8_t*>(start), blockStart - start);
        }
        if (end - blockEnd >= minSplit)
            insertFree(reinterpret_cast<std::uint8_t*>(blockEnd), end - blockEnd);
        else
            blockEnd = end;

        auto* h = reinterpret_cast<BlockHeader*>(user - sizeof(BlockHeader));
        h->magic = BlockHeader::MAGIC;
        h->unused = 0;
        h->regionStart = reinterpret_cast<std::uint8_t*>(blockStart);
        h->regionSize = blockEnd - blockStart;
        if (m_clear)
            std::memset(reinterpret_cast<void*>(user), 0, blockEnd - user);
        return reinterpret_cast<void*>(user);
    }
    return nullptr;
}

const ExpHeap::BlockHeader* ExpHeap::header(const void* block) const
{
    auto p = static_cast<const std::uint8_t*>(block);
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
    std::uint8_t* start = h->regionStart;
    std::size_t size = h->regionSize;
    const_cast<BlockHeader*>(h)->magic = 0;
    insertFree(start, size);
    return true;
}

void ExpHeap::insertFree(std::uint8_t* start, std::size_t size)
{
    m_freeBytes += size;
    FreeRegion* prev = nullptr;
    FreeRegion* cur = m_free;
    while (cur && reinterpret_cast<std::uint8_t*>(cur) < start)
    {
        prev = cur;
        cur = cur->next;
    }
    auto* region = reinterpret_cast<FreeRegion*>(start);
    region->size = size;
    region->next = cur;
    if (cur && start + size == reinterpret_cast<std::uint8_t*>(cur))
    {
        region->size += cur->size;
        region->next = cur->next;
    }
    if (prev && reinterpret_cast<std::uint8_t*>(prev) + prev->size == start)
    {
        prev->size += region->size;
        prev->next = region->next;
    }
    else if (prev)
        prev->next = region;
    else
        m_free = region;
}

std::size_t ExpHeap::blockSize(const void* block) const
{
    const BlockHeader* h = header(block);
    if (!h)
        return 0;
    return static_cast<std::size_t>(h->regionStart + h->regionSize - static_cast<const std::uint8_t*>(block));
}

bool ExpHeap::contains(const void* address) const
{
    auto p = static_cast<const std::uint8_t*>(address);
    return p >= m_lo && p < m_hi;
}

} // namespace pl
