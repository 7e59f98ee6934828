#pragma once
// Named engine heaps: small blocks from sixteen fixed-size pools, medium
// blocks from segregated free lists over 64 KB segments, large blocks as
// segments of their own.
#include <cstddef>
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_Chunk.h"
#include "engine/MemorySystem/kMemorySystem_FixedAllocator.h"

class kOSMemory;
class kSegmentManager;
struct kChunk;

// The heap interface.
class kABCHeap
{
public:
    virtual const char* getName() const = 0;
    virtual std::int32_t getAllocationBytes() const = 0;
    virtual std::int32_t getAllocationPeak() const = 0;
    virtual std::int32_t getCommitBytes() const = 0;
    virtual std::int32_t getCommitPeak() const = 0;
    virtual void compactHeap() = 0;
    virtual const void* getHeapPointer() const = 0;
    virtual void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) = 0;
    virtual void free(void* block) = 0;

protected:
    ~kABCHeap() = default;
};

// Node of a free medium chunk, stored 16 bytes into the chunk.
struct kFreeListNode
{
    kChunk* next;
    kChunk** back;
    std::uint32_t size;
};

// Free lists of medium chunks, segregated by size: each power of two from
// 2^FL_BASE upwards has eight lists, each covering an eighth of the range.
template <int MIN_SIZE, int GRANULE, int UNUSED, class CHUNK>
class ktSegregatedFitLists
{
public:
    static constexpr int LIST_COUNT = 128;
    static constexpr int FL_BASE = MIN_SIZE == 256 ? 8 : 0;
    static constexpr int SL_TERM = 9 - (GRANULE == 16 ? 4 : 0);
    static_assert(MIN_SIZE == 256 && GRANULE == 16, "only the heap's parameter set is used");

    static int indexOf(std::uint32_t size)
    {
        int fl = 31 - __builtin_clz(size);
        int index = 16 * (fl - FL_BASE) + static_cast<int>((size - (1u << fl)) >> (fl - 3));
        return index > LIST_COUNT - 1 ? LIST_COUNT - 1 : index;
    }

    CHUNK* heads[LIST_COUNT] = {};
};

class kHeap : public kABCHeap
{
public:
    static constexpr int POOL_COUNT = 16;
    static constexpr std::size_t SMALL_LIMIT = 256;
    static constexpr std::size_t LARGE_THRESHOLD = 32768;
    static constexpr std::size_t MEDIUM_SEGMENT_SIZE = 65536;
    static constexpr std::size_t MIN_SPLIT = 256;
    static constexpr std::size_t NAME_LENGTH = 64;

    // systemBlocks: serve every block from the C allocator instead of the
    // arenas, so memory checkers see each block on its own.
    kHeap(const char* name, kOSMemory* osMemory, kSegmentManager* segmentManager, kABCHeap* parent, bool flag,
          bool systemBlocks);
    virtual ~kHeap() = default;

    const char* getName() const override { return m_name; }
    std::int32_t getAllocationBytes() const override { return m_allocBytes; }
    std::int32_t getAllocationPeak() const override { return m_allocPeak; }
    std::int32_t getCommitBytes() const override { return m_commitBytes; }
    std::int32_t getCommitPeak() const override { return m_commitPeak; }
    void compactHeap() override;
    const void* getHeapPointer() const override { return this; }
    void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) override;
    // Inline and final: the memory system releases arena blocks through here
    // without a virtual call.
    void free(void* block) final
    {
        kChunk* chunk = kChunk::fromUser(block);
        chunk->marker = 0;
        removeDebugTrack(block);
        const std::uint32_t size = chunk->size;
        if (chunk->kind == kChunk::KIND_SMALL) [[likely]]
        {
            debugFill(block, chunk->usableSize(block), 0xDD);
            m_allocBytes -= static_cast<std::int32_t>(size);
            smallDeallocation(chunk);
            return;
        }
        releaseOther(block, chunk);
    }

    bool usesSystemBlocks() const { return m_systemBlocks; }
    const kFixedAllocator& getFixedAllocator(std::size_t size) const;
    static std::size_t getFixedAllocatorSegmentSize(std::size_t chunkSize);

private:
    // Every request but a small one at the default alignment from a pool
    // with room.
    [[gnu::noinline]] void* mallocOther(std::size_t size, std::size_t alignment, const char* file, int line);
    kChunk* smallAllocation(std::size_t total);
    // A new segment for a pool that has no room, and a chunk from it.
    [[gnu::noinline]] kChunk* refillPool(kFixedAllocator& pool);
    void smallDeallocation(kChunk* chunk)
    {
        kFixedAllocator& pool = m_pools[chunk->size / 16 - 1];
        if (kFixedAllocator::tSegment* empty = pool.free(chunk)) [[unlikely]]
            freeSegment(empty);
    }
    [[gnu::noinline]] void releaseOther(void* block, kChunk* chunk);
    kChunk* mediumAllocation(std::size_t total);
    void mediumDeallocation(kChunk* chunk);
    kChunk* largeAllocation(std::size_t total);
    void largeDeallocation(kChunk* chunk);
    kChunk* systemAllocation(std::size_t total);
    void systemDeallocation(kChunk* chunk);
    void* allocSegment(std::size_t& size);
    [[gnu::noinline]] void freeSegment(void* data);

    void pushFree(kChunk* chunk);
    void unlinkFree(kChunk* chunk);

    void debugFill(void*, std::size_t, std::uint8_t) {}
    void addDebugTrack(void*, std::size_t, std::size_t, const char*, int) {}
    void removeDebugTrack(void*) {}

    char m_name[NAME_LENGTH + 1];
    bool m_flag;
    kABCHeap* m_parent;
    kSegmentManager* m_segmentManager;
    kOSMemory* m_osMemory;
    std::int32_t m_allocBytes = 0;
    std::int32_t m_allocPeak = 0;
    std::int32_t m_commitBytes = 0;
    std::int32_t m_commitPeak = 0;
    kFixedAllocator m_pools[POOL_COUNT];
    ktSegregatedFitLists<256, 16, 0, kChunk> m_lists;
    bool m_systemBlocks;
};
