#pragma once
// ktLinkedList<T>: a doubly linked list, circular through a sentinel node
// that holds no item. The sentinel and the nodes come from the heap that
// holds the list object, so the list object itself may be relocated as raw
// bytes (nothing points into it).
//
// Operations that allocate a node answer false when the heap is exhausted and
// leave the list unchanged. Should the sentinel itself not be allocated, the
// list behaves as an empty list whose pushes fail until the sentinel can be
// made.
//
// In the checked build a walk that steps on after the list changed other
// than through its own iterator stops the program
// (platform/Log/plLog_WalkGuard.h); a position held without walking (a
// found node) stays usable, as nodes do not move.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_ContainerClass.h"
#include "platform/Log/plLog_WalkGuard.h"

// The links of a list node; the sentinel is a bare link.
struct kListLink : public kPooledObject
{
    kListLink* next = nullptr;
    kListLink* previous = nullptr;
};

// An iterator position: a node pointer, stepped along next. LIST is the
// list type the walk guard's report names.
template <class NODE, class LIST = void>
class ktIteratorBase
{
public:
    ktIteratorBase() = default;
    explicit ktIteratorBase(kListLink* node) : m_node(node) {}
    ktIteratorBase(kListLink* node, const pl::WalkGuard& walks) : m_node(node), m_mark(walks) {}

    kListLink* getNode() const { return m_node; }
    bool operator==(const ktIteratorBase& other) const { return m_node == other.m_node; }
    bool operator!=(const ktIteratorBase& other) const { return m_node != other.m_node; }

protected:
    NODE* node() const { return static_cast<NODE*>(m_node); }
    void step()
    {
        m_mark.check();
        m_node = m_node->next;
    }

    kListLink* m_node = nullptr;
    [[no_unique_address]] pl::WalkMark<LIST> m_mark;
};

template <class T>
class ktLinkedList : public kContainerClass
{
public:
    struct kBaseListItem : public kListLink
    {
        explicit kBaseListItem(const T& value) : item(value) {}
        T item;
    };

    class kConstIterator : public ktIteratorBase<kBaseListItem, ktLinkedList>
    {
    public:
        kConstIterator() = default;
        explicit kConstIterator(kListLink* node) : ktIteratorBase<kBaseListItem, ktLinkedList>(node) {}
        kConstIterator(kListLink* node, const pl::WalkGuard& walks)
            : ktIteratorBase<kBaseListItem, ktLinkedList>(node, walks)
        {
        }
        const T& operator*() const { return this->node()->item; }
        const T* operator->() const { return &this->node()->item; }
        kConstIterator& operator++()
        {
            this->step();
            return *this;
        }
        kConstIterator operator++(int)
        {
            kConstIterator before(*this);
            this->step();
            return before;
        }
    };

    class kIterator : public kConstIterator
    {
    public:
        kIterator() = default;
        explicit kIterator(kListLink* node) : kConstIterator(node) {}
        kIterator(kListLink* node, const pl::WalkGuard& walks) : kConstIterator(node, walks) {}
        T& operator*() const { return this->node()->item; }
        T* operator->() const { return &this->node()->item; }
        kIterator& operator++()
        {
            this->step();
            return *this;
        }
        kIterator operator++(int)
        {
            kIterator before(*this);
            this->step();
            return before;
        }
    };

    ktLinkedList() { makeSentinel(); }
    ktLinkedList(const ktLinkedList& other) : kContainerClass()
    {
        makeSentinel();
        copyFrom(other);
    }
    virtual ~ktLinkedList()
    {
        if (m_count)
            clear();
        delete m_sentinel;
    }

    // The items of other, in order. Items that cannot be allocated are left
    // out (the copy stops there).
    ktLinkedList& operator=(const ktLinkedList& other)
    {
        if (this != &other)
        {
            clear();
            copyFrom(other);
        }
        return *this;
    }

    kIterator begin() { return kIterator(m_sentinel ? m_sentinel->next : nullptr, m_walks); }
    kIterator end() { return kIterator(m_sentinel, m_walks); }
    kConstIterator begin() const { return kConstIterator(m_sentinel ? m_sentinel->next : nullptr, m_walks); }
    kConstIterator end() const { return kConstIterator(m_sentinel, m_walks); }

    // A list whose walks cope with changes made under them.
    void allowChangeDuringWalk() { m_walks.allowChangeDuringWalk(); }
    std::int32_t getCount() const { return m_count; }
    bool empty() const { return m_count == 0; }

    bool pushTail(const T& item)
    {
        kBaseListItem* node = makeNode(item);
        if (!node)
            return false;
        link(node, m_sentinel->previous);
        return true;
    }

    bool pushHead(const T& item)
    {
        kBaseListItem* node = makeNode(item);
        if (!node)
            return false;
        link(node, m_sentinel);
        return true;
    }

    // Links a node made elsewhere (on any heap; it is freed with its heap
    // found from its address).
    bool addTail(kBaseListItem* node)
    {
        if (!node || !makeSentinel())
            return false;
        link(node, m_sentinel->previous);
        return true;
    }

    bool addHead(kBaseListItem* node)
    {
        if (!node || !makeSentinel())
            return false;
        link(node, m_sentinel);
        return true;
    }

    // A new node after the iterator's node (end() inserts at the head).
    bool insertAfter(kConstIterator position, const T& item)
    {
        if (!position.getNode())
            return false;
        kBaseListItem* node = makeNode(item);
        if (!node)
            return false;
        link(node, position.getNode());
        return true;
    }

    // The first item; the list must not be empty.
    T& head() { return static_cast<kBaseListItem*>(m_sentinel->next)->item; }
    const T& head() const { return static_cast<const kBaseListItem*>(m_sentinel->next)->item; }

    // A copy of the first item, whose node is removed; the list must not be
    // empty.
    T popHead()
    {
        T first(head());
        delHead();
        return first;
    }

    void delHead()
    {
        if (m_count)
            removeItem(m_sentinel->next);
    }

    // Unlinks the node, destroys its item and frees it; nothing for the
    // sentinel.
    void removeItem(kListLink* node)
    {
        if (!node || node == m_sentinel)
            return;
        node->previous->next = node->next;
        node->next->previous = node->previous;
        --m_count;
        m_walks.changed();
        delete static_cast<kBaseListItem*>(node);
    }

    // Removes the iterator's node; answers the node before it (end() for the
    // first node), so that a loop's increment lands on the next node.
    kIterator remove(kConstIterator position)
    {
        kListLink* node = position.getNode();
        kListLink* before = node ? node->previous : nullptr;
        removeItem(node);
        return kIterator(before, m_walks);
    }

    kIterator find(const T& item)
    {
        kIterator it = begin();
        for (const kIterator last = end(); it != last; ++it)
            if (*it == item)
                break;
        return it;
    }

    kConstIterator find(const T& item) const
    {
        kConstIterator it = begin();
        for (const kConstIterator last = end(); it != last; ++it)
            if (*it == item)
                break;
        return it;
    }

    // Destroys every item from head to tail.
    void clear()
    {
        if (!m_sentinel)
            return;
        kListLink* node = m_sentinel->next;
        while (node != m_sentinel)
        {
            kListLink* next = node->next;
            delete static_cast<kBaseListItem*>(node);
            node = next;
        }
        m_sentinel->next = m_sentinel->previous = m_sentinel;
        m_count = 0;
        m_walks.changed();
    }

private:
    bool makeSentinel()
    {
        if (m_sentinel)
            return true;
        m_sentinel = new (getHeap()) kListLink;
        if (!m_sentinel)
            return false;
        m_sentinel->next = m_sentinel->previous = m_sentinel;
        return true;
    }

    kBaseListItem* makeNode(const T& item)
    {
        if (!makeSentinel())
            return nullptr;
        return new (getHeap()) kBaseListItem(item);
    }

    // Links node after after.
    void link(kListLink* node, kListLink* after)
    {
        node->previous = after;
        node->next = after->next;
        after->next->previous = node;
        after->next = node;
        ++m_count;
        m_walks.changed();
    }

    void copyFrom(const ktLinkedList& other)
    {
        for (const T& item : other)
            if (!pushTail(item))
                return;
    }

    kListLink* m_sentinel = nullptr;
    std::int32_t m_count = 0;
    [[no_unique_address]] pl::WalkGuard m_walks;
};
