#pragma once
// The registry of named heaps and the entry point of every allocation.
//
// The heaps, and the table that maps an address to its heap, serve the
// game's one thread. While another thread may allocate as well (a scene
// load on a thread of its own), they are in shared use: every allocation,
// release, heap look-up and heap change holds one lock. The game's thread
// begins shared use before it starts such a thread and ends it once the
// thread has ended, so outside that span nothing takes the lock.
#include <atomic>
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

    // Shared use, counted: each begin (on the game's thread, before the
    // other thread starts) needs its end (after that thread has ended).
    static void beginSharedUse();
    static void endSharedUse();
    static bool isInSharedUse() { return s_sharedUsers.load(std::memory_order_relaxed) != 0; }
    // Holds the heaps' lock for a scope while they are in shared use.
    class tSharedGuard
    {
    public:
        tSharedGuard() : m_locked(isInSharedUse())
        {
            if (m_locked) [[unlikely]]
                lockShared();
        }
        ~tSharedGuard()
        {
            if (m_locked) [[unlikely]]
                unlockShared();
        }
        tSharedGuard(const tSharedGuard&) = delete;
        tSharedGuard& operator=(const tSharedGuard&) = delete;

    private:
        bool m_locked;
    };

    // Inline: every allocation passes through here.
    void* malloc(std::size_t size, std::size_t alignment, kABCHeap* heap, const char* file = nullptr, int line = 0)
    {
        kABCHeap* from = heap ? heap : m_defaultHeap;
        if (isInSharedUse()) [[unlikely]]
            return mallocShared(*from, size, alignment, file, line);
        return from->malloc(size, alignment, file, line);
    }
    // Releases a block. Blocks that no heap handed out, or that are not
    // allocated any more, are refused (counted, never handed to a heap).
    void free(void* block);
    // The heap that holds address; the default heap for memory that no heap
    // holds (static storage, the stack).
    kABCHeap* whatHeap(const void* address) const;
    // The heap that holds address, or null.
    kABCHeap* findHeap(const void* address) const
    {
        tSharedGuard guard;
        return m_segmentManager.whatHeap(address);
    }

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
    [[gnu::noinline]] static void* mallocShared(kABCHeap& heap, std::size_t size, std::size_t alignment,
                                                const char* file, int line);
    [[gnu::noinline]] static void lockShared();
    [[gnu::noinline]] static void unlockShared();

    static kMemorySystem* s_self;
    static std::atomic<std::int32_t> s_sharedUsers;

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
