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
    s->capacity = static_cast<std::uint16_t>((start + size - data) / chunkSize);
    s->freeCount = s->capacity;
    s->freshIndex = 0;
    s->freeList = nullptr;
    return s;
}

void* kFixedAllocator::tSegment::alloc()
{
    void* chunk = nullptr;
    if (freshIndex < capacity)
    {
        chunk = dataStart + static_cast<std::size_t>(freshIndex) * chunkSize;
        ++freshIndex;
    }
    else if (freeList)
    {
        chunk = freeList;
        freeList = *static_cast<void**>(chunk);
    }
    else
        return nullptr;
    --freeCount;
    return chunk;
}

void kFixedAllocator::tSegment::free(void* chunk)
{
    *static_cast<void**>(chunk) = freeList;
    freeList = chunk;
    ++freeCount;
}

void kFixedAllocator::initialise(std::size_t chunkSize, std::size_t alignment)
{
    m_chunkSize = chunkSize;
    m_alignment = alignment;
    m_cached = nullptr;
}

void* kFixedAllocator::malloc()
{
    tSegment* s = m_partial.head;
    if (!s)
        s = consumeCachedSegment();
    if (!s)
        return nullptr;
    void* chunk = s->alloc();
    if (!chunk)
        return nullptr;
    if (s->full())
        m_full.insert(s);
    auto* c = static_cast<kChunk*>(chunk);
    c->tag = static_cast<std::uint16_t>(static_cast<std::uint8_t*>(chunk) - reinterpret_cast<std::uint8_t*>(s));
    c->size = static_cast<std::uint32_t>(m_chunkSize);
    return chunk;
}

kFixedAllocator::tSegment* kFixedAllocator::free(void* chunk)
{
    auto* c = static_cast<kChunk*>(chunk);
    auto* s = reinterpret_cast<tSegment*>(static_cast<std::uint8_t*>(chunk) - c->tag);
    if (s->full())
        m_partial.insert(s);
    s->free(chunk);
    if (s->empty())
    {
        ktList<tSegment>::unlink(s);
        if (cacheSegment(s))
            return nullptr;
        return s;
    }
    return nullptr;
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
    m_cached = nullptr;
    return s;
}
