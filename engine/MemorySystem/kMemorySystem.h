#pragma once
// The registry of named heaps and the entry point of every allocation.
#include <cstddef>
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"

class kOSMemory;

class kMemorySystem
{
public:
    static constexpr int MAX_HEAPS = 64;

    // The memory system, created on first use: the default heap "DefaultHeap"
    // is registered first.
    // Inline: every allocation and release asks for it.
    static kMemorySystem& get() { return s_self ? *s_self : create(); }

    virtual ~kMemorySystem() = default;

    // Whether new heaps serve their blocks from the C allocator (the
    // sanitizer build turns this on; see kHeap).
    static bool getSystemBlocksDefault();

    kABCHeap* createHeap(const char* name, kABCHeap* parent, bool flag);
    kABCHeap* createHeap(const char* name, kABCHeap* parent, bool flag, bool systemBlocks);
    void destroyHeap(kABCHeap* heap);
    void registerHeap(kABCHeap* heap);
    void deregisterHeap(kABCHeap* heap);

    // Inline: every allocation passes through here.
    void* malloc(std::size_t size, std::size_t alignment, kABCHeap* heap, const char* file = nullptr, int line = 0)
    {
        return (heap ? heap : m_defaultHeap)->malloc(size, alignment, file, line);
    }
    // Releases a block. Blocks that no heap handed out, or that are not
    // allocated any more, are refused (counted, never handed to a heap).
    void free(void* block);
    // The heap that holds address; the default heap for memory that no heap
    // holds (static storage, the stack).
    kABCHeap* whatHeap(const void* address) const;
    // The heap that holds address, or null.
    kABCHeap* findHeap(const void* address) const { return m_segmentManager.whatHeap(address); }

    kABCHeap* getDefaultHeap() const { return m_defaultHeap; }
    kABCHeap* getHeap(const char* name) const;
    int getHeapCount() const { return m_heapCount; }
    kABCHeap* getHeapAt(int i) const { return m_heaps[i]; }

    void* physicalAlloc(std::size_t size, unsigned long hint, unsigned long alignment, long preferredArena,
                        const char* file = nullptr, int line = 0);
    void physicalFree(void* block);
    std::size_t getTotalOSMemory() const;

    void setArrayCount(void* block, std::uint32_t count, std::uint32_t elementSize);
    std::uint32_t getArrayCount(const void* block, std::uint32_t elementSize) const;
    // Bytes usable from block to the end of its chunk.
    static std::size_t getUsableSize(const void* block);

    void pushTrack() {}
    void popTrack(bool, bool, bool) {}

    std::uint32_t getRefusedFrees() const { return m_refusedFrees; }
    const kSegmentManager& getSegmentManager() const { return m_segmentManager; }
    kSegmentManager& getSegmentManager() { return m_segmentManager; }

private:
    kMemorySystem() = default;
    // Builds the memory system on first use.
    static kMemorySystem& create();
    bool initialise();
    [[gnu::noinline, gnu::cold]] void refuseFree(void* block);

    static kMemorySystem* s_self;

    kABCHeap* m_defaultHeap = nullptr;
    int m_heapCount = 0;
    kABCHeap* m_heaps[MAX_HEAPS] = {};
    kOSMemory* m_osMemory = nullptr;
    kSegmentManager m_segmentManager;
    std::uint32_t m_refusedFrees = 0;
};

// Copy routines used by the containers to move items as raw bytes.
void kMemcpy(void* dst, const void* src, std::size_t count);
void kMemcpyReverse(void* dst, const void* src, std::size_t count);
void kMemmove(void* dst, const void* src, std::size_t count);

// Reports a fatal failure (an allocation the program cannot go on without)
// and stops the program.
[[noreturn]] void kFatalOutOfMemory(std::size_t size, const kABCHeap* heap);
