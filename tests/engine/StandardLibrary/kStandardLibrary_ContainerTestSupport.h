#pragma once
// Heaps for the container tests: a named heap that serves its blocks from
// the C allocator (so the sanitizers watch every container block), and a heap
// over the memory arenas that a test can exhaust to make the next allocation
// fail.
#include <cstddef>
#include <new>
#include <vector>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

namespace containertest
{
// A named heap whose blocks come from the C allocator.
inline kABCHeap& namedHeap()
{
    static kABCHeap* heap = kMemorySystem::get().createHeap("ContainerTestHeap", nullptr, true, true);
    return *heap;
}

// A heap over the arenas; it is never destroyed, so whatever it keeps after a
// test is reused by the next one.
inline kABCHeap& arenaHeap()
{
    static kABCHeap* heap = kMemorySystem::get().createHeap("tiny", nullptr, true, false);
    return *heap;
}

// Takes every block the arena heap can still give, largest first, so that
// any further allocation from it fails; gives them back when released.
class Exhaustion
{
public:
    Exhaustion() = default;
    Exhaustion(const Exhaustion&) = delete;
    Exhaustion& operator=(const Exhaustion&) = delete;
    ~Exhaustion() { release(); }

    void exhaust()
    {
        kABCHeap& heap = arenaHeap();
        m_blocks.reserve(4096);
        for (std::size_t size = std::size_t(1) << 26; size >= 512; size /= 2)
            takeAll(heap, size);
        for (std::size_t size = 511; size >= 1; --size)
            takeAll(heap, size);
    }

    void release()
    {
        for (void* block : m_blocks)
            kMemorySystem::get().free(block);
        m_blocks.clear();
        arenaHeap().compactHeap();
    }

private:
    void takeAll(kABCHeap& heap, std::size_t size)
    {
        while (void* block = kMemorySystem::get().malloc(size, 16, &heap))
            m_blocks.push_back(block);
    }

    std::vector<void*> m_blocks;
};

// Objects made with `new (heap) T(...)` are released this way (the tests do
// not replace the global operator delete).
template <class T>
void destroyOnHeap(T* object)
{
    if (!object)
        return;
    object->~T();
    kMemorySystem::get().free(object);
}
} // namespace containertest
