#pragma once
// Doubly linked lists whose items come from the shared pool. A position is
// an item (null past either end).
#include <new>

#include "scenegraph/main/NiMain_TPool.h"

using NiTListIterator = void*;

template <class T>
struct NiTListItem
{
    NiTListItem* m_pkNext = nullptr;
    NiTListItem* m_pkPrev = nullptr;
    T m_element{};
};

template <class TAlloc, class T>
class NiTListBase : public NiMemObject
{
public:
    virtual ~NiTListBase() = default;
    NiTListBase(const NiTListBase&) = delete;
    NiTListBase& operator=(const NiTListBase&) = delete;

    unsigned int GetSize() const { return m_kAllocator.m_uiCount; }
    bool IsEmpty() const { return m_kAllocator.m_uiCount == 0; }
    NiTListIterator GetHeadPos() const { return m_pkHead; }
    NiTListIterator GetTailPos() const { return m_pkTail; }

protected:
    NiTListBase() = default;
    virtual NiTListItem<T>* NewItem() = 0;
    virtual void DeleteItem(NiTListItem<T>* item) = 0;

    NiTListItem<T>* m_pkHead = nullptr;
    NiTListItem<T>* m_pkTail = nullptr;
    TAlloc m_kAllocator;
};

template <class TAlloc, class T>
class NiTPointerListBase : public NiTListBase<TAlloc, T>
{
    using Item = NiTListItem<T>;
    static_assert(NiTFitsPoolItem<Item>, "list elements must fit a pool item");

public:
    NiTPointerListBase() = default;
    ~NiTPointerListBase() override { RemoveAll(); }

    // Each add answers the new position, or null when no item could be had
    // (the list is then unchanged).
    NiTListIterator AddHead(const T& element)
    {
        Item* item = NewItem();
        if (!item)
            return nullptr;
        item->m_element = element;
        item->m_pkNext = this->m_pkHead;
        if (this->m_pkHead)
            this->m_pkHead->m_pkPrev = item;
        else
            this->m_pkTail = item;
        this->m_pkHead = item;
        ++this->m_kAllocator.m_uiCount;
        return item;
    }

    NiTListIterator AddTail(const T& element)
    {
        Item* item = NewItem();
        if (!item)
            return nullptr;
        item->m_element = element;
        item->m_pkPrev = this->m_pkTail;
        if (this->m_pkTail)
            this->m_pkTail->m_pkNext = item;
        else
            this->m_pkHead = item;
        this->m_pkTail = item;
        ++this->m_kAllocator.m_uiCount;
        return item;
    }

    // Before pos; a null pos adds at the head.
    NiTListIterator InsertBefore(NiTListIterator pos, const T& element)
    {
        auto* next = static_cast<Item*>(pos);
        if (!next)
            return AddHead(element);
        Item* item = NewItem();
        if (!item)
            return nullptr;
        item->m_element = element;
        item->m_pkNext = next;
        item->m_pkPrev = next->m_pkPrev;
        if (next->m_pkPrev)
            next->m_pkPrev->m_pkNext = item;
        else
            this->m_pkHead = item;
        next->m_pkPrev = item;
        ++this->m_kAllocator.m_uiCount;
        return item;
    }

    // The element at pos; pos moves to the next item.
    const T& GetNext(NiTListIterator& pos) const
    {
        auto* item = static_cast<Item*>(pos);
        pos = item->m_pkNext;
        return item->m_element;
    }
    const T& GetPrev(NiTListIterator& pos) const
    {
        auto* item = static_cast<Item*>(pos);
        pos = item->m_pkPrev;
        return item->m_element;
    }
    // Get, GetHead and GetTail need an item: a valid position, a non-empty list.
    const T& Get(NiTListIterator pos) const { return static_cast<Item*>(pos)->m_element; }
    const T& GetHead() const { return this->m_pkHead->m_element; }
    const T& GetTail() const { return this->m_pkTail->m_element; }

    // The first position holding an element equal to element, or null.
    NiTListIterator FindPos(const T& element) const
    {
        for (Item* item = this->m_pkHead; item; item = item->m_pkNext)
            if (item->m_element == element)
                return item;
        return nullptr;
    }

    T RemoveHead() { return Unlink(this->m_pkHead); }
    T RemoveTail() { return Unlink(this->m_pkTail); }
    // pos moves to the item after the removed one.
    T RemovePos(NiTListIterator& pos)
    {
        auto* item = static_cast<Item*>(pos);
        pos = item ? item->m_pkNext : nullptr;
        return Unlink(item);
    }
    // Removes the first equal element; a missing one changes nothing.
    void Remove(const T& element) { Unlink(static_cast<Item*>(FindPos(element))); }

    void RemoveAll()
    {
        Item* item = this->m_pkHead;
        while (item)
        {
            Item* next = item->m_pkNext;
            DeleteItem(item);
            item = next;
        }
        this->m_pkHead = this->m_pkTail = nullptr;
        this->m_kAllocator.m_uiCount = 0;
    }

protected:
    Item* NewItem() override
    {
        void* mem = this->m_kAllocator.Allocate(this);
        return mem ? ::new (mem) Item() : nullptr;
    }

    void DeleteItem(Item* item) override
    {
        item->~Item();  // releases the element
        this->m_kAllocator.Deallocate(item);
    }

private:
    T Unlink(Item* item)
    {
        if (!item)
            return T();
        if (item->m_pkPrev)
            item->m_pkPrev->m_pkNext = item->m_pkNext;
        else
            this->m_pkHead = item->m_pkNext;
        if (item->m_pkNext)
            item->m_pkNext->m_pkPrev = item->m_pkPrev;
        else
            this->m_pkTail = item->m_pkPrev;
        T element = item->m_element;
        DeleteItem(item);
        --this->m_kAllocator.m_uiCount;
        return element;
    }
};

template <class T>
class NiTPointerList : public NiTPointerListBase<NiTPoolAllocator, T>
{
};
