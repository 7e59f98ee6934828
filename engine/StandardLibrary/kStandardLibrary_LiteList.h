#pragma once
// Intrusive singly-headed list: the link lives inside the listed object, so
// listing an object allocates nothing and an object can leave its list
// without knowing which list holds it.
//
//   class aThing { public: ktLiteLink<aThing> m_dirtyLink; };
//   ktLiteList<aThing, &aThing::m_dirtyLink> dirtyList;
//
// ITEM is the class handed out by the list (T or a class derived from it).
//
// Two walks: the iterators (a range for) step from the item they stand on,
// so the loop's body must leave that item on the list; kWalk takes each
// item's successor before handing the item out, so the body may take its
// own item off the list, destroy it or move it, but must leave the held
// successor alone. In the checked build (QUORVEL_CHECKED_WALKS,
// platform/Log/plLog_WalkGuard.h) either mistake stops the program with the
// guards' report naming the list: an iterator stepping from an item that
// left its list, or the successor a kWalk holds leaving its list. The guard
// watches those items rather than counting the list's changes as the
// other containers' guards do: unlinking costs the list nothing (an item
// leaves without knowing its list), and a walk that drops its own item is
// what the list is made for.
#include "platform/Log/plLog_WalkGuard.h"

template <class T>
struct ktLiteLink
{
    T* next = nullptr;
    // The word that points to this item: the list's head for the first item,
    // the previous item's next otherwise; null while on no list.
    T** back = nullptr;

    ktLiteLink() = default;
    // A copied object is on no list.
    ktLiteLink(const ktLiteLink&) {}
    ktLiteLink& operator=(const ktLiteLink&) { return *this; }
};

template <class T, ktLiteLink<T> T::*LINK, class ITEM = T>
class ktLiteList
{
public:
    class iterator
    {
    public:
        iterator() = default;
        explicit iterator(T* item, [[maybe_unused]] const ktLiteList* list = nullptr) : m_item(item)
        {
#ifdef QUORVEL_CHECKED_WALKS
            m_list = list;
#endif
        }
        ITEM& operator*() const { return *static_cast<ITEM*>(m_item); }
        ITEM* operator->() const { return static_cast<ITEM*>(m_item); }
        ITEM* get() const { return static_cast<ITEM*>(m_item); }
        iterator& operator++()
        {
#ifdef QUORVEL_CHECKED_WALKS
            // Off its list, the item's next is null: the walk would end
            // here, short of the items still listed.
            if (!(m_item->*LINK).back)
                pl::walkedAfterChange(pl::walkContainerName<ktLiteList>(), m_list);
#endif
            m_item = (m_item->*LINK).next;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const { return m_item == other.m_item; }
        bool operator!=(const iterator& other) const { return m_item != other.m_item; }

    private:
        T* m_item = nullptr;
#ifdef QUORVEL_CHECKED_WALKS
        const ktLiteList* m_list = nullptr;
#endif
    };

    // A walk whose body may unlink (or destroy) the item it was handed, but
    // not the one after it:
    //   ktLiteList::kWalk walk(list);
    //   while (ITEM* item = walk.next()) ...
    // Items linked during the walk go to the head, behind it.
    class kWalk
    {
    public:
        explicit kWalk(const ktLiteList& list) : m_next(list.m_head)
        {
#ifdef QUORVEL_CHECKED_WALKS
            m_list = &list;
            m_outer = s_walks;
            s_walks = this;
#endif
        }
        ~kWalk()
        {
#ifdef QUORVEL_CHECKED_WALKS
            kWalk** link = &s_walks;
            while (*link != this)
                link = &(*link)->m_outer;
            *link = m_outer;
#endif
        }
        kWalk(const kWalk&) = delete;
        kWalk& operator=(const kWalk&) = delete;

        ITEM* next()
        {
            T* item = m_next;
            if (item)
                m_next = (item->*LINK).next;
            return static_cast<ITEM*>(item);
        }
        // The item the walk goes on with, for a look ahead.
        ITEM* peek() const
        {
            return static_cast<ITEM*>(m_next);
        }

    private:
        friend class ktLiteList;
        T* m_next;
#ifdef QUORVEL_CHECKED_WALKS
        const ktLiteList* m_list = nullptr;
        kWalk* m_outer = nullptr;
#endif
    };

    ktLiteList() = default;
    // The items hold the address of the head: a list cannot be copied or moved.
    ktLiteList(const ktLiteList&) = delete;
    ktLiteList& operator=(const ktLiteList&) = delete;
    // The list owns nothing: its items keep their links.
    ~ktLiteList() = default;

    // Links item at the head, taking it off whatever list (of this link
    // member) held it.
    void insert(ITEM* item)
    {
        T* t = item;
        ktLiteLink<T>& link = t->*LINK;
        if (link.back)
            unlink(t, this);
        link.next = m_head;
        link.back = &m_head;
        if (m_head)
            (m_head->*LINK).back = &link.next;
        m_head = t;
    }

    // Unlinks item from its list; an item on no list is left alone.
    static void remove(ITEM* item)
    {
        T* t = item;
        if ((t->*LINK).back)
            unlink(t);
    }

    ITEM* popHead()
    {
        T* head = m_head;
        if (!head)
            return nullptr;
        unlink(head);
        return static_cast<ITEM*>(head);
    }

    // Whether item is on a list of this link member (not necessarily this one).
    static bool isItemOnList(const ITEM* item)
    {
        const T* t = item;
        return (t->*LINK).back != nullptr;
    }

    int getCount() const
    {
        int count = 0;
        for (T* item = m_head; item; item = (item->*LINK).next)
            ++count;
        return count;
    }

    bool isEmpty() const { return m_head == nullptr; }
    ITEM* getHead() const { return static_cast<ITEM*>(m_head); }

    iterator begin() const
    {
        return iterator(m_head, this);
    }
    iterator end() const { return iterator(); }

private:
    // into: the list the item is linked to next, by insert. A walk whose
    // held item moves to the head of the walk's own list goes on from the
    // head: it still reaches every item it had to visit, and again those
    // before it that are still listed (the scene database's request walk
    // takes each item off as it goes, so there nothing is visited twice).
    static void unlink(T* item, [[maybe_unused]] const ktLiteList* into = nullptr)
    {
#ifdef QUORVEL_CHECKED_WALKS
        // The walk would go on from an item that is gone, or on another list.
        for (const kWalk* walk = s_walks; walk; walk = walk->m_outer)
            if (walk->m_next == item && walk->m_list != into)
                pl::walkedAfterChange(pl::walkContainerName<ktLiteList>(), walk->m_list);
#endif
        ktLiteLink<T>& link = item->*LINK;
        *link.back = link.next;
        if (link.next)
            (link.next->*LINK).back = link.back;
        link.next = nullptr;
        link.back = nullptr;
    }

    T* m_head = nullptr;
#ifdef QUORVEL_CHECKED_WALKS
    // The walks under way over lists of this type, innermost first.
    static inline thread_local kWalk* s_walks = nullptr;
#endif
};
