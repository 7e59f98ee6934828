/*
 * Serves each request from a fixed-size pool, a medium free list, a segment of its own or the C
 * allocator, and puts a 16-byte header in front of the user's memory. The header's kind and size
 * steer the release back to the same source. Pools and free lists are filled with segments from
 * the segment manager, and wholly free medium segments go straight back to it. Two pairs of
 * counters follow this: allocation bytes count whole chunks, headers included, while commit bytes
 * count segments and system blocks.
 */
#include "engine/MemorySystem/kMemorySystem_Heap.h"

#include <cstdlib>
#include <cstring>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/MemorySystem/kMemorySystem_Chunk.h"
#include "engine/MemorySystem/kMemorySystem_OSMemory.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"

namespace
{
// The list node lies over the user bytes behind the header, so it is valid only while the chunk is
// free.
kFreeListNode* node(kChunk* c) { return reinterpret_cast<kFreeListNode*>(reinterpret_cast<std::uint8_t*>(c) + 16); }
// Works only inside a medium segment, where chunks lie end to end and size includes the header.
// The end chunk has size 0, so walking must stop there.
kChunk* after(kChunk* c) { return reinterpret_cast<kChunk*>(reinterpret_cast<std::uint8_t*>(c) + c->size); }
// The mask needs a to be a power of two: 20 rounded to 16 is 35 with the low four bits cleared,
// 32.
std::size_t roundUp(std::size_t v, std::size_t a) { return (v + a - 1) & ~(a - 1); }
} // namespace

kHeap::kHeap(const char* name, kOSMemory* osMemory, kSegmentManager* segmentManager, kABCHeap* parent, bool flag,
             bool systemBlocks)
    : m_flag(flag), m_parent(parent), m_segmentManager(segmentManager), m_osMemory(osMemory),
      m_systemBlocks(systemBlocks)
{
    std::size_t n = 0;
    if (name)
        for (; n < NAME_LENGTH && name[n]; ++n)
            m_name[n] = name[n];
    // n is at most NAME_LENGTH here, which is why m_name has one byte more; longer names are cut
    // and a null name becomes empty.
    m_name[n] = '\0';
    // Pool i holds chunks of 16 * (i + 1) bytes, 16 to 256. The index computations in the
    // allocation and release paths rely on this spacing.
    for (int i = 0; i < POOL_COUNT; ++i)
        m_pools[i].initialise(16 * static_cast<std::size_t>(i + 1), 16);
    (void)m_flag;
    (void)m_parent;
    (void)m_osMemory;
}

// Room for 32 chunks but at least 4096 bytes: 48-byte chunks give 1536 and so get 4096, 256-byte
// chunks get 8192.
std::size_t kHeap::getFixedAllocatorSegmentSize(std::size_t chunkSize)
{
    return chunkSize * 32 > 4096 ? chunkSize * 32 : 4096;
}

// Takes chunk sizes from 1 to 256, header included: 40 rounds to 48 and selects index 2. Zero has
// no pool.
const kFixedAllocator& kHeap::getFixedAllocator(std::size_t size) const
{
    return m_pools[roundUp(size, 16) / 16 - 1];
}

// The size is read again after the manager's call, and that value is what gets counted and what
// the caller sees, so callers must go on with it rather than with what they asked for.
void* kHeap::allocSegment(std::size_t& size)
{
    void* data = m_segmentManager->allocSegment(size, this);
    if (data)
    {
        m_commitBytes += static_cast<std::int32_t>(size);
        if (m_commitBytes > m_commitPeak)
            m_commitPeak = m_commitBytes;
    }
    return data;
}

// The caller gives only the segment's start; the size to take off the commit count comes from the
// manager.
void kHeap::freeSegment(void* data)
{
    std::size_t size = 0;
    m_segmentManager->freeSegment(data, size);
    m_commitBytes -= static_cast<std::int32_t>(size);
}

// For size 0, size - 1 wraps to a huge value, so one comparison admits just 1 to 240. The pool
// index already includes the header: 20 bytes give 35 / 16 = 2, the pool of 48-byte chunks, 16 for
// the header and 32 for the user.
void* kHeap::malloc(std::size_t size, std::size_t alignment, const char* file, int line)
{
    // The common request, a small block at the default alignment from a pool
    // that has room, is served here; everything else by mallocOther.
    if (alignment <= 16 && size - 1 < SMALL_LIMIT - 16 && !m_systemBlocks) [[likely]]
    {
        // A pool with a partial segment always has a chunk; deciding that
        // first leaves nothing of the request to keep for mallocOther.
        kFixedAllocator& pool = m_pools[(size + 15) / 16];
        if (pool.partialSegments().head) [[likely]]
        {
            auto* chunk = static_cast<kChunk*>(pool.malloc(kChunk::MARKER | kChunk::KIND_SMALL << 8));
            if (!chunk) [[unlikely]]
                return nullptr; // a partial segment without a chunk: a corrupt pool
            // The pool wrote the first eight bytes; the other eight (no
            // medium data, no array slack, the user pointer 16 bytes in) in
            // one store too.
            static_assert(offsetof(kChunk, prevInfo) == 8 && offsetof(kChunk, backOffset) == 14, "header tail");
            // Shifted by 48 bits, the 16 lands in the last two of the eight bytes on a
            // little-endian machine, which is backOffset at 14; prevInfo and the array slack
            // become zero.
            const std::uint64_t tail = std::uint64_t{16} << 48;
            std::memcpy(&chunk->prevInfo, &tail, sizeof tail);
            // Counts the whole chunk, 48 for a 20-byte request, because free subtracts the chunk's
            // size and not the requested one.
            m_allocBytes += static_cast<std::int32_t>(pool.getChunkSize());
            if (m_allocBytes > m_allocPeak)
                m_allocPeak = m_allocBytes;
            auto* user = reinterpret_cast<std::uint8_t*>(chunk) + 16;
            debugFill(user, size, 0xCD);
            addDebugTrack(user, size, chunk->size, file, line);
            return user;
        }
    }
    return mallocOther(size, alignment, file, line);
}

// Takes zero sizes, larger alignments, pools without room and everything above the small limit.
// Size 0 becomes 16, so it still yields a block of its own, and alignment 0 becomes 16. The
// alignment must be a power of two for the mask below.
void* kHeap::mallocOther(std::size_t size, std::size_t alignment, const char* file, int line)
{
    if (size == 0)
        size = 16;
    alignment = roundUp(alignment ? alignment : 16, 16);
    // Requests that cannot be described by a chunk header fail like any other
    // exhausted heap instead of wrapping around.
    if (size > 0x7FFFFFFFu - alignment || alignment > 0x8000)
        return nullptr;
    // One extra alignment covers both header and padding: chunks start on a multiple of 16, so the
    // user pointer lies at least 16 and at most alignment bytes in.
    const std::size_t total = size + alignment;

    // The total decides, not the request: 240 bytes at alignment 16 make 256 and still fit a pool,
    // 241 make 257 and go to the medium lists.
    kChunk* chunk;
    std::uint8_t kind;
    if (m_systemBlocks)
    {
        chunk = systemAllocation(total);
        kind = kChunk::KIND_SYSTEM;
    }
    else if (total <= SMALL_LIMIT)
    {
        chunk = smallAllocation(total);
        kind = kChunk::KIND_SMALL;
    }
    else if (total < LARGE_THRESHOLD)
    {
        chunk = mediumAllocation(total);
        kind = kChunk::KIND_MEDIUM;
    }
    else
    {
        chunk = largeAllocation(total);
        kind = kChunk::KIND_LARGE;
    }
    if (!chunk)
        return nullptr;
    chunk->marker = kChunk::MARKER;
    chunk->kind = kind;
    chunk->arraySlack = 0;
    auto* base = reinterpret_cast<std::uint8_t*>(chunk);
    // With alignment 64, a chunk at 0x1010 gives 0x1050 masked to 0x1040, 48 bytes in; one at
    // 0x1000 gives 0x1040, 64 bytes in.
    auto user = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(base) + alignment) &
                                                ~static_cast<std::uintptr_t>(alignment - 1));
    const auto back = static_cast<std::uint16_t>(user - base);
    // The distance back is stored right before the user pointer, where it can be found whatever
    // the padding. Its 16 bits are why alignments above 0x8000 are refused.
    std::memcpy(user - 2, &back, 2);
    m_allocBytes += static_cast<std::int32_t>(chunk->size);
    if (m_allocBytes > m_allocPeak)
        m_allocPeak = m_allocBytes;
    debugFill(user, size, 0xCD);
    addDebugTrack(user, size, chunk->size, file, line);
    return user;
}

void kHeap::releaseOther(void* block, kChunk* chunk)
{
    // Read before the release, since afterwards the chunk may be merged into a neighbour or its
    // segment gone.
    const std::uint32_t size = chunk->size;
    switch (chunk->kind)
    {
    case kChunk::KIND_MEDIUM:
        debugFill(block, chunk->usableSize(block), 0xDD);
        mediumDeallocation(chunk);
        break;
    case kChunk::KIND_LARGE:
        largeDeallocation(chunk);
        break;
    case kChunk::KIND_SYSTEM:
        systemDeallocation(chunk);
        break;
    default:
        // An unknown kind releases nothing and leaves the counters alone.
        return;
    }
    m_allocBytes -= static_cast<std::int32_t>(size);
}

kChunk* kHeap::smallAllocation(std::size_t total)
{
    kFixedAllocator& pool = m_pools[roundUp(total, 16) / 16 - 1];
    if (void* chunk = pool.malloc()) [[likely]]
        return static_cast<kChunk*>(chunk);
    return refillPool(pool);
}

// The pool is given the size that allocSegment left in segSize. When no segment can be had, the
// null travels up through mallocOther to the caller.
kChunk* kHeap::refillPool(kFixedAllocator& pool)
{
    std::size_t segSize = getFixedAllocatorSegmentSize(pool.getChunkSize());
    void* seg = allocSegment(segSize);
    if (!seg)
        return nullptr;
    pool.addSegment(seg, segSize);
    return static_cast<kChunk*>(pool.malloc());
}

// Puts the chunk at the head of the list for its size. back holds the address of whichever pointer
// leads to the chunk, the list head or the previous node's next. List and size copy are fixed
// here, so a chunk must be unlinked before its size changes.
void kHeap::pushFree(kChunk* chunk)
{
    kFreeListNode* n = node(chunk);
    n->size = chunk->size;
    kChunk** head = &m_lists.heads[m_lists.indexOf(chunk->size)];
    n->next = *head;
    n->back = head;
    if (*head)
        node(*head)->back = &n->next;
    *head = chunk;
}

// Through back, the first and a middle chunk are removed alike, without knowing the list or
// searching it.
void kHeap::unlinkFree(kChunk* chunk)
{
    kFreeListNode* n = node(chunk);
    *n->back = n->next;
    if (n->next)
        node(n->next)->back = n->back;
    n->next = nullptr;
    n->back = nullptr;
}

// The request's own list can hold chunks smaller than r, so each is tested; every chunk in a
// higher list is big enough, so the first is taken. For r = 1056 the own list covers 1024 to 1151,
// and the next starts at 1152. If nothing fits, a new segment is pushed and the second attempt
// finds it.
kChunk* kHeap::mediumAllocation(std::size_t total)
{
    const auto r = static_cast<std::uint32_t>(roundUp(total, 32));
    const int index = m_lists.indexOf(r);
    kChunk* found = nullptr;
    for (int attempt = 0; attempt < 2 && !found; ++attempt)
    {
        for (kChunk* c = m_lists.heads[index]; c; c = node(c)->next)
            if (node(c)->size >= r)
            {
                found = c;
                break;
            }
        for (int i = index + 1; !found && i < m_lists.LIST_COUNT; ++i)
            found = m_lists.heads[i];
        if (found || attempt == 1)
            break;

        std::size_t segSize = MEDIUM_SEGMENT_SIZE;
        auto* seg = static_cast<std::uint8_t*>(allocSegment(segSize));
        if (!seg)
            return nullptr;
        // The last 16 bytes hold an end chunk that is never marked free, so merging stops there;
        // the other 65520 form a single free chunk.
        const auto body = static_cast<std::uint32_t>(MEDIUM_SEGMENT_SIZE - 16);
        auto* end = reinterpret_cast<kChunk*>(seg + body);
        end->marker = 0;
        end->kind = kChunk::KIND_MEDIUM;
        end->tag = kChunk::TAG_END;
        end->size = 0;
        end->prevInfo = kChunk::PREV_FREE_BIT | body;
        auto* first = reinterpret_cast<kChunk*>(seg);
        first->marker = 0;
        first->kind = kChunk::KIND_MEDIUM;
        first->tag = kChunk::TAG_FIRST;
        first->size = body;
        first->prevInfo = kChunk::FREE_BIT;
        pushFree(first);
    }
    if (!found)
        return nullptr;

    unlinkFree(found);
    // A rest below 256 bytes stays with the block, as the list index starts at 256 and would turn
    // negative. Taking 1056 from 65520 leaves a free chunk of 64464.
    if (found->size - r >= MIN_SPLIT)
    {
        auto* rest = reinterpret_cast<kChunk*>(reinterpret_cast<std::uint8_t*>(found) + r);
        rest->marker = 0;
        rest->kind = kChunk::KIND_MEDIUM;
        rest->tag = kChunk::TAG_SPLIT;
        rest->size = found->size - r;
        rest->prevInfo = kChunk::FREE_BIT;
        found->size = r;
        kChunk* next = after(rest);
        // Keeps the neighbour's own free bit and replaces its record of the chunk before it, which
        // is now the shorter rest.
        next->prevInfo = (next->prevInfo & kChunk::FREE_BIT) | kChunk::PREV_FREE_BIT | rest->size;
        pushFree(rest);
    }
    found->prevInfo &= ~kChunk::FREE_BIT;
    // The old size may stay in prevInfo, because it is read only while the bit for a free
    // predecessor is set.
    after(found)->prevInfo &= ~kChunk::PREV_FREE_BIT;
    return found;
}

// Merges with free neighbours on both sides at once, so no two free chunks ever lie side by side.
// Freeing 512 bytes between free chunks of 1024 and 2048 gives 1536, then 3584.
void kHeap::mediumDeallocation(kChunk* chunk)
{
    chunk->prevInfo |= kChunk::FREE_BIT;
    kChunk* following = after(chunk);
    following->prevInfo |= kChunk::PREV_FREE_BIT;

    kChunk* current = chunk;
    if (chunk->prevInfo & kChunk::PREV_FREE_BIT)
    {
        auto* prev = reinterpret_cast<kChunk*>(reinterpret_cast<std::uint8_t*>(chunk) -
                                               (chunk->prevInfo & kChunk::PREV_SIZE_MASK));
        // Unlinked before it grows; the merged chunk is pushed again under its new size. The lower
        // chunk's header survives and with it the first-chunk tag.
        unlinkFree(prev);
        prev->size += chunk->size;
        current = prev;
    }
    if (following->tag != kChunk::TAG_END && (following->prevInfo & kChunk::FREE_BIT))
    {
        unlinkFree(following);
        current->size += following->size;
    }
    kChunk* next = after(current);
    next->prevInfo = (next->prevInfo & kChunk::FREE_BIT) | kChunk::PREV_FREE_BIT | current->size;

    // A chunk reaching from the first tag to the end chunk is the entire segment. It was not
    // pushed, so no list points into the memory being given back.
    if (current->tag == kChunk::TAG_FIRST && next->tag == kChunk::TAG_END)
        freeSegment(current);
    else
        pushFree(current);
}

// The header sits at the segment's very start, so the chunk pointer alone is enough to free it.
// The recorded size is the segment's, which may differ from the total asked for.
kChunk* kHeap::largeAllocation(std::size_t total)
{
    std::size_t size = total;
    auto* data = static_cast<kChunk*>(allocSegment(size));
    if (!data)
        return nullptr;
    data->tag = 0;
    data->size = static_cast<std::uint32_t>(size);
    data->prevInfo = 0;
    return data;
}

void kHeap::largeDeallocation(kChunk* chunk) { freeSegment(chunk); }

kChunk* kHeap::systemAllocation(std::size_t total)
{
    // The C allocator aligns to 16, which the user pointer computation needs.
    auto* chunk = static_cast<kChunk*>(std::malloc(total));
    if (!chunk)
        return nullptr;
    chunk->tag = 0;
    chunk->size = static_cast<std::uint32_t>(total);
    chunk->prevInfo = 0;
    m_segmentManager->addSystemBlock(chunk, total, this);
    m_commitBytes += static_cast<std::int32_t>(total);
    if (m_commitBytes > m_commitPeak)
        m_commitPeak = m_commitBytes;
    return chunk;
}

// The header lies inside the block, so its size is read first, and the block is unregistered
// before the C allocator can hand the same address out again.
void kHeap::systemDeallocation(kChunk* chunk)
{
    m_commitBytes -= static_cast<std::int32_t>(chunk->size);
    m_segmentManager->removeSystemBlock(chunk);
    std::free(chunk);
}

// Only the pools can hold back an empty segment; medium and large ones are returned as soon as
// they are free.
void kHeap::compactHeap()
{
    // Reached through the heap itself, not the memory system.
    kMemorySystem::tSharedGuard guard;
    for (auto& pool : m_pools)
        if (kFixedAllocator::tSegment* s = pool.freeCachedSegment())
            freeSegment(s);
}
