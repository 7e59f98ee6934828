#pragma once
// Object pool: objects are allocated a page of PAGE at a time and kept on a
// free and a used intrusive list. Objects keep their addresses for the
// pool's lifetime; a released object is neither destroyed nor reset, so the
// next alloc hands it out as it was left.
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"

template <class T, std::int32_t PAGE = 128>
class ktPool
{
public:
    static_assert(PAGE > 0, "a pool page holds at least one object");

    // A T extended by the link of the free or used list.
    struct tPoolItem : public T
    {
        ktLiteLink<tPoolItem> m_poolLink;
    };
    using tList = ktLiteList<tPoolItem, &tPoolItem::m_poolLink>;

    ktPool() = default;
    ktPool(const ktPool&) = delete;
    ktPool& operator=(const ktPool&) = delete;
    ~ktPool() { clear(); }

    // An object from the free list (a new page first when it is empty), or
    // null when no page could be allocated.
    T* alloc()
    {
        if (m_free.isEmpty())
            allocPage();
        tPoolItem* item = m_free.getHead();
        if (!item)
            return nullptr;
        ++m_inUse;
        m_used.insert(item); // takes it off the free list
        return item;
    }

    // Back to the head of the free list, as it is.
    void release(T* object)
    {
        tPoolItem* item = static_cast<tPoolItem*>(object);
        m_free.insert(item);
        --m_inUse;
    }

    // One page of PAGE objects from the heap that holds the pool; items 0 to
    // PAGE-1 go to the head of the free list in turn, so the last item is
    // handed out first. False, with nothing changed, when the page (or its
    // place in the page array) cannot be allocated.
    bool allocPage()
    {
        kABCHeap& heap = *kMemorySystem::get().whatHeap(this);
        const std::size_t alignment = alignof(tPoolItem) > 16 ? alignof(tPoolItem) : 16;
        void* block =
            kPooledObject::operator new(sizeof(tPoolItem) * static_cast<std::size_t>(PAGE), alignment, heap, nullptr, 0);
        if (!block)
            return false;
        tPoolItem* page = static_cast<tPoolItem*>(block);
        if (!m_pages.add(page))
        {
            kPooledObject::operator delete(block);
            return false;
        }
        for (std::int32_t i = 0; i < PAGE; ++i)
            ::new (static_cast<void*>(page + i)) tPoolItem();
        for (std::int32_t i = 0; i < PAGE; ++i)
            m_free.insert(page + i);
        return true;
    }

    // Destroys every object (each page's objects in reverse order) and frees
    // the pages; the pool is empty afterwards.
    void clear()
    {
        while (m_free.popHead())
        {
        }
        while (m_used.popHead())
        {
        }
        for (tPoolItem* page : m_pages)
        {
            for (std::int32_t i = PAGE - 1; i >= 0; --i)
                page[i].~tPoolItem();
            kPooledObject::operator delete(page);
        }
        m_pages.clear();
        m_inUse = 0;
    }

    std::int32_t getInUse() const { return m_inUse; }
    std::int32_t getPageCount() const { return m_pages.getCount(); }
    tPoolItem* getPage(std::int32_t i) const { return m_pages[i]; }
    const tList& getFreeList() const { return m_free; }
    const tList& getUsedList() const { return m_used; }

private:
    ktArray<tPoolItem*> m_pages;
    tList m_free;
    tList m_used;
    std::int32_t m_inUse = 0;
};
