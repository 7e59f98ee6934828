#pragma once
// A pool of equal-size chunks carved from heap segments; every heap owns
// sixteen of them for its small blocks.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/MemorySystem/kMemorySystem_Chunk.h"
#include "engine/MemorySystem/kMemorySystem_Select.h"

// Intrusive doubly linked list whose object is only the head pointer. A node
// starts with its next pointer, then a pointer to the word that points to it
// (the list's head for the first node), so a node unlinks without its list.
template <class T>
class ktList
{
public:
    T* head = nullptr;

    static void unlink(T* node)
    {
        if (!node->back)
            return;
        *node->back = node->next;
        if (node->next)
            node->next->back = node->back;
        node->next = nullptr;
        node->back = nullptr;
    }
    void insert(T* node)
    {
        unlink(node);
        node->next = head;
        node->back = &head;
        if (head)
            head->back = &node->next;
        head = node;
    }
};

class kFixedAllocator
{
public:
    struct tSegment
    {
        tSegment* next;
        tSegment** back;
        std::uint16_t chunkSize;
        std::uint16_t freeCount;
        std::uint16_t capacity;
        std::uint16_t freshIndex;
        std::uint8_t* dataStart;
        void* freeList;

        static tSegment* create(void* memory, std::size_t size, std::size_t chunkSize, std::size_t alignment);
        void* alloc()
        {
            void* chunk;
            if (freshIndex < capacity)
                chunk = dataStart + static_cast<std::size_t>(freshIndex++) * chunkSize;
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
        void free(void* chunk)
        {
            *static_cast<void**>(chunk) = freeList;
            freeList = chunk;
            ++freeCount;
        }
        bool full() const { return freeCount == 0; }
        bool empty() const { return freeCount == capacity; }
    };

    kFixedAllocator() = default;
    void initialise(std::size_t chunkSize, std::size_t alignment);

    // A chunk, or null when no segment has room (the heap then adds one).
    // lead is written to the chunk's first two bytes together with its
    // offset and size (the heap passes its marker and kind).
    // Inline: every small heap block passes through here.
    void* malloc(std::uint16_t lead = 0)
    {
        tSegment* s = m_partial.head;
        if (!s)
            s = consumeCachedSegment();
        if (!s)
            return nullptr;
        void* chunk = s->alloc();
        if (!chunk)
            return nullptr;
        // A full segment moves to the head of the full list.
        relink(s, kSelect(s->freeCount, &m_partial.head, &m_full.head));
        stamp(chunk, s, lead);
        return chunk;
    }
    // Takes a chunk back; answers a segment for the caller to release when
    // it became empty while another empty segment is already cached.
    tSegment* free(void* chunk)
    {
        tSegment* s = segmentOf(chunk);
        // A full segment (in the full list) moves to the head of the partial
        // list; any other stays where it is.
        relink(s, kSelect(s->freeCount, s->back, &m_partial.head));
        s->free(chunk);
        return s->empty() ? releaseEmpty(s) : nullptr;
    }
    void addSegment(void* memory, std::size_t size);
    bool cacheSegment(tSegment* segment);
    tSegment* consumeCachedSegment();
    tSegment* freeCachedSegment();

    std::size_t getChunkSize() const { return m_chunkSize; }
    const ktList<tSegment>& partialSegments() const { return m_partial; }
    const ktList<tSegment>& fullSegments() const { return m_full; }
    const tSegment* cachedSegment() const { return m_cached; }

private:
    // Writes lead, the chunk's offset from its segment and its size into the
    // first eight bytes of its header, in one store.
    void stamp(void* chunk, tSegment* s, std::uint16_t lead) const;
    static tSegment* segmentOf(void* chunk);
    tSegment* releaseEmpty(tSegment* s);
    // Unlinks s from its list and pushes it at the head word *head. When
    // head is the word that points to s already, the lists stay as they
    // were. Whether malloc and free move a segment is a coin toss in a steady
    // mix of sizes, so they always call this, with a head chosen without a
    // branch.
    static void relink(tSegment* s, tSegment** head);

    ktList<tSegment> m_partial;
    ktList<tSegment> m_full;
    tSegment* m_cached = nullptr;
    std::size_t m_chunkSize = 0;
    std::size_t m_alignment = 16;
};

inline void kFixedAllocator::stamp(void* chunk, tSegment* s, std::uint16_t lead) const
{
    static_assert(std::endian::native == std::endian::little, "header bytes are packed in host order");
    static_assert(offsetof(kChunk, tag) == 2 && offsetof(kChunk, size) == 4, "lead, offset and size fill 8 bytes");
    const auto offset =
        static_cast<std::uint16_t>(static_cast<std::uint8_t*>(chunk) - reinterpret_cast<std::uint8_t*>(s));
    const std::uint64_t word = lead | std::uint64_t{offset} << 16 | std::uint64_t{m_chunkSize} << 32;
    std::memcpy(chunk, &word, sizeof word);
}

inline kFixedAllocator::tSegment* kFixedAllocator::segmentOf(void* chunk)
{
    return reinterpret_cast<tSegment*>(static_cast<std::uint8_t*>(chunk) - static_cast<kChunk*>(chunk)->tag);
}

inline void kFixedAllocator::relink(tSegment* s, tSegment** head)
{
    // Updates meant for a missing neighbour land in s->back, which is
    // written last.
    tSegment* const next = s->next;
    tSegment** const back = s->back;
    *back = next;
    kSelect(next, next, s)->back = back;
    tSegment* const first = *head;
    kSelect(first, first, s)->back = &s->next;
    s->next = first;
    s->back = head;
    *head = s;
}
