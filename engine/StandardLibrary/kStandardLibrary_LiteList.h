#pragma once
// Intrusive singly-headed list: the link lives inside the listed object, so
// listing an object allocates nothing and an object can leave its list
// without knowing which list holds it.
//
//   class aThing { public: ktLiteLink<aThing> m_dirtyLink; };
//   ktLiteList<aThing, &aThing::m_dirtyLink> dirtyList;
//
// ITEM is the class handed out by the list (T or a class derived from it).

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
        explicit iterator(T* item) : m_item(item) {}
        ITEM& operator*() const { return *static_cast<ITEM*>(m_item); }
        ITEM* operator->() const { return static_cast<ITEM*>(m_item); }
        ITEM* get() const { return static_cast<ITEM*>(m_item); }
        iterator& operator++()
        {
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
            unlink(t);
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

    iterator begin() const { return iterator(m_head); }
    iterator end() const { return iterator(); }

private:
    static void unlink(T* item)
    {
        ktLiteLink<T>& link = item->*LINK;
        *link.back = link.next;
        if (link.next)
            (link.next->*LINK).back = link.back;
        link.next = nullptr;
        link.back = nullptr;
    }

    T* m_head = nullptr;
};
