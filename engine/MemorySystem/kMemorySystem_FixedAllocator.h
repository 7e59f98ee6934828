#pragma once
// A pool of equal-size chunks carved from heap segments; every heap owns
// sixteen of them for its small blocks.
#include <cstddef>
#include <cstdint>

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
        void* alloc();
        void free(void* chunk);
        bool full() const { return freeCount == 0; }
        bool empty() const { return freeCount == capacity; }
    };

    kFixedAllocator() = default;
    void initialise(std::size_t chunkSize, std::size_t alignment);

    // A chunk, or null when no segment has room (the heap then adds one).
    void* malloc();
    // Takes a chunk back; answers a segment for the caller to release when
    // it became empty while another empty segment is already cached.
    tSegment* free(void* chunk);
    void addSegment(void* memory, std::size_t size);
    bool cacheSegment(tSegment* segment);
    tSegment* consumeCachedSegment();
    tSegment* freeCachedSegment();

    std::size_t getChunkSize() const { return m_chunkSize; }
    const ktList<tSegment>& partialSegments() const { return m_partial; }
    const ktList<tSegment>& fullSegments() const { return m_full; }
    const tSegment* cachedSegment() const { return m_cached; }

private:
    ktList<tSegment> m_partial;
    ktList<tSegment> m_full;
    tSegment* m_cached = nullptr;
    std::size_t m_chunkSize = 0;
    std::size_t m_alignment = 16;
};
