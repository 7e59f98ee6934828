#pragma once
// An intrusive doubly linked list: the items carry their own node, so moving
// an item between lists never allocates. The head is the newest item.
template <class T>
class ktCircList;

template <class T>
struct ktCircListNode
{
    T* m_next = nullptr;              // toward the tail
    T* m_prev = nullptr;              // toward the head
    ktCircList<T>* m_list = nullptr;  // the list that holds the item
};

// T provides ktCircListNode<T>& getListNode().
template <class T>
class ktCircList
{
public:
    ktCircList() = default;
    ktCircList(const ktCircList&) = delete;
    ktCircList& operator=(const ktCircList&) = delete;
    ~ktCircList() { clear(); }

    T* getHead() const { return m_head; }
    T* getTail() const { return m_tail; }
    bool isEmpty() const { return m_head == nullptr; }
    static T* next(T& item) { return item.getListNode().m_next; }

    // Takes item out of whatever list holds it and puts it at the head.
    void addHead(T& item)
    {
        unlink(item);
        ktCircListNode<T>& node = item.getListNode();
        node.m_next = m_head;
        node.m_prev = nullptr;
        node.m_list = this;
        if (m_head)
            m_head->getListNode().m_prev = &item;
        else
            m_tail = &item;
        m_head = &item;
    }

    // Takes item out of the list that holds it (nothing when in none).
    static void unlink(T& item)
    {
        ktCircListNode<T>& node = item.getListNode();
        ktCircList* list = node.m_list;
        if (!list)
            return;
        if (node.m_prev)
            node.m_prev->getListNode().m_next = node.m_next;
        else
            list->m_head = node.m_next;
        if (node.m_next)
            node.m_next->getListNode().m_prev = node.m_prev;
        else
            list->m_tail = node.m_prev;
        node = ktCircListNode<T>();
    }

    void clear()
    {
        while (m_head)
            unlink(*m_head);
    }

private:
    T* m_head = nullptr;
    T* m_tail = nullptr;
};
