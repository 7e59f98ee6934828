#pragma once
// Platform memory: the arenas that every engine heap takes its segments from.
#include <cstddef>
#include <cstdint>

#include "platform/Memory/plMemory_ExpHeap.h"

class kOSMemory
{
public:
    // The platform memory of the program: on the first call a kOSMemoryWii is
    // built in static storage and initialised.
    static kOSMemory* get();

    virtual long getNumMemArenas();
    virtual std::size_t getTotalMemory();
    virtual void* allocate(long arena, std::size_t size);
    virtual void deallocate(long arena, void* block);
    virtual void* physicalAlloc(std::size_t size, unsigned long hint, unsigned long alignment, long preferredArena);
    virtual void physicalFree(void* block);
    virtual std::size_t physicalSize(void* block);
    virtual ~kOSMemory() = default;
    virtual void initialise() {}
};

// The console's two arenas (MEM1 = arena 0, MEM2 = arena 1), each taken whole
// as one expanded heap whose blocks are handed out cleared to zero.
class kOSMemoryWii : public kOSMemory
{
public:
    kOSMemoryWii() = default;
    ~kOSMemoryWii() override;

    long getNumMemArenas() override { return 2; }
    std::size_t getTotalMemory() override { return m_mem1Size + m_mem2Size; }
    void* allocate(long arena, std::size_t size) override;
    void deallocate(long arena, void* block) override;
    void* physicalAlloc(std::size_t size, unsigned long hint, unsigned long alignment, long preferredArena) override;
    void physicalFree(void* block) override;
    std::size_t physicalSize(void* block) override;
    void initialise() override;

    std::int32_t getFreeBytes() const { return m_freeBytes; }

private:
    pl::ExpHeap* heap(long arena);

    bool m_initialised = false;
    pl::ExpHeap m_mem1;
    pl::ExpHeap m_mem2;
    std::size_t m_mem1Size = 0;
    std::size_t m_mem2Size = 0;
    std::int32_t m_freeBytes = 0;
};

// Published so the graphics layer can take its command buffer straight from MEM1.
extern pl::ExpHeap* s_kOSMemory_MEM1HeapHandle;
