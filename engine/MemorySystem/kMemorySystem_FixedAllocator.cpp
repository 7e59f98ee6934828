/*
 * Manages the segments behind a pool of equal-size chunks. Added segments join the partial list;
 * one that empties leaves its list and is kept as the single cached spare, or goes back to the
 * caller if a spare exists. The spare is in no list until it is consumed.
 */
#include "engine/MemorySystem/kMemorySystem_FixedAllocator.h"

#include "engine/MemorySystem/kMemorySystem_Chunk.h"

kFixedAllocator::tSegment* kFixedAllocator::tSegment::create(void* memory, std::size_t size, std::size_t chunkSize,
                                                             std::size_t alignment)
{
    auto* s = static_cast<tSegment*>(memory);
    auto start = reinterpret_cast<std::uintptr_t>(memory);
    s->next = nullptr;
    s->back = nullptr;
    s->chunkSize = static_cast<std::uint16_t>(chunkSize);
    auto data = (start + sizeof(tSegment) + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    s->dataStart = reinterpret_cast<std::uint8_t*>(data);
    // The header uses up part of the memory: with 4096 bytes, data starting 48 bytes in and
    // 48-byte chunks, 4048 / 48 gives 84, and the remainder stays unused.
    s->capacity = static_cast<std::uint16_t>((start + size - data) / chunkSize);
    s->freeCount = s->capacity;
    s->freshIndex = 0;
    s->freeList = nullptr;
    return s;
}

void kFixedAllocator::initialise(std::size_t chunkSize, std::size_t alignment)
{
    m_chunkSize = chunkSize;
    m_alignment = alignment;
    m_cached = nullptr;
}

kFixedAllocator::tSegment* kFixedAllocator::releaseEmpty(tSegment* s)
{
    ktList<tSegment>::unlink(s);
    return cacheSegment(s) ? nullptr : s;
}

void kFixedAllocator::addSegment(void* memory, std::size_t size)
{
    m_partial.insert(tSegment::create(memory, size, m_chunkSize, m_alignment));
}

bool kFixedAllocator::cacheSegment(tSegment* segment)
{
    if (m_cached)
        return false;
    m_cached = segment;
    return true;
}

kFixedAllocator::tSegment* kFixedAllocator::consumeCachedSegment()
{
    tSegment* s = m_cached;
    if (s)
    {
        m_cached = nullptr;
        m_partial.insert(s);
    }
    return s;
}

kFixedAllocator::tSegment* kFixedAllocator::freeCachedSegment()
{
    tSegment* s = m_cached;
    // The caller now owns the segment, which needs no unlinking.
    m_cached = nullptr;
    return s;
}
