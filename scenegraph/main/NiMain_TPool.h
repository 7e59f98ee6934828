#pragma once
// The item pool shared by every scene-graph list and map: items of three
// pointer-sized words, taken from blocks of ms_uiBlockSize items (the first
// item of a block links the block chain, so a block serves one item fewer).
// Given-back items are handed out again, last given back first; blocks are
// released only when the main library shuts down.
#include <cstdint>
#include <cstring>

#include "scenegraph/system/NiSystem_CriticalSection.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

template <class T>
class NiTAbstractPoolAllocator
{
public:
    struct AllocNode
    {
        AllocNode* m_pkNext;
        void* m_pkData;
        const void* m_element;
    };

    // Hands every block back to the allocator and empties the pool.
    static void _SDMShutdown();
    // Blocks made so far (for diagnostics and tests).
    static unsigned int GetBlockCount();

    static inline AllocNode* ms_pkBlockHeader = nullptr;
    static inline AllocNode* ms_pkFreeMem = nullptr;
    static inline std::uint32_t ms_uiBlockSize = 8192;
    static inline NiCriticalSection ms_kCriticalSection;

protected:
    // Under the lock: a new block, its items chained onto the free list.
    static bool CreateFreeMem(const NiMemObject* owner);
};

// The per-container face of the pool: the container's element count and the
// item traffic.
template <class T>
class NiTPointerAllocator : public NiTAbstractPoolAllocator<T>
{
    using Base = NiTAbstractPoolAllocator<T>;

public:
    using AllocNode = typename Base::AllocNode;

    // A cleared item, or null when no block could be made.
    void* Allocate(const NiMemObject* owner)
    {
        NiCriticalSectionGuard guard(Base::ms_kCriticalSection);
        if (!Base::ms_pkFreeMem && !Base::CreateFreeMem(owner))
            return nullptr;
        AllocNode* item = Base::ms_pkFreeMem;
        Base::ms_pkFreeMem = item->m_pkNext;
        item->m_pkNext = nullptr;
        item->m_pkData = nullptr;
        item->m_element = nullptr;
        return item;
    }

    void Deallocate(void* p)
    {
        if (!p)
            return;
        auto* item = static_cast<AllocNode*>(p);
        NiCriticalSectionGuard guard(Base::ms_kCriticalSection);
        item->m_pkData = nullptr;
        item->m_pkNext = Base::ms_pkFreeMem;
        Base::ms_pkFreeMem = item;
    }

    unsigned int m_uiCount = 0;
};

template <class T>
bool NiTAbstractPoolAllocator<T>::CreateFreeMem(const NiMemObject* owner)
{
    NiAllocator* allocator = NiMemManager::GetAllocator();
    if (!allocator || ms_uiBlockSize < 2)
        return false;
    auto* block = static_cast<AllocNode*>(allocator->AllocateArray(static_cast<int>(ms_uiBlockSize),
                                                                   sizeof(AllocNode), 32, owner, nullptr, 0));
    if (!block)
        return false;
    for (std::uint32_t i = 1; i + 1 < ms_uiBlockSize; ++i)
    {
        block[i].m_pkNext = &block[i + 1];
        block[i].m_pkData = nullptr;
        block[i].m_element = nullptr;
    }
    block[ms_uiBlockSize - 1] = AllocNode{nullptr, nullptr, nullptr};
    block[0] = AllocNode{ms_pkBlockHeader, nullptr, nullptr};
    ms_pkBlockHeader = block;
    ms_pkFreeMem = &block[1];
    return true;
}

template <class T>
void NiTAbstractPoolAllocator<T>::_SDMShutdown()
{
    NiCriticalSectionGuard guard(ms_kCriticalSection);
    NiAllocator* allocator = NiMemManager::GetAllocator();
    while (ms_pkBlockHeader)
    {
        AllocNode* next = ms_pkBlockHeader->m_pkNext;
        if (allocator)
            allocator->DeallocateArray(ms_pkBlockHeader);
        ms_pkBlockHeader = next;
    }
    ms_pkFreeMem = nullptr;
}

template <class T>
unsigned int NiTAbstractPoolAllocator<T>::GetBlockCount()
{
    NiCriticalSectionGuard guard(ms_kCriticalSection);
    unsigned int n = 0;
    for (AllocNode* b = ms_pkBlockHeader; b; b = b->m_pkNext)
        ++n;
    return n;
}

// The one pool every list and map of the scene graph shares.
using NiTPoolAllocator = NiTPointerAllocator<unsigned long>;

// Whether an item type fits a pool item.
template <class Item>
constexpr bool NiTFitsPoolItem =
    sizeof(Item) <= sizeof(NiTAbstractPoolAllocator<unsigned long>::AllocNode) &&
    alignof(Item) <= alignof(NiTAbstractPoolAllocator<unsigned long>::AllocNode);
