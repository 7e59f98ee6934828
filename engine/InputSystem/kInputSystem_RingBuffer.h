#pragma once
// A fixed-capacity queue that keeps the newest elements: pushing into a full
// buffer overwrites the oldest. The element array lives on the heap that
// holds the buffer. Elements are copied by assignment.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

template <class T> class kRingBuffer : public kPooledObject
{
public:
    // An array of capacity elements; when it cannot be allocated the buffer
    // has capacity 0 (every push fails).
    explicit kRingBuffer(long capacity)
    {
        if (capacity > 0)
        {
            m_items = kPooledObject::newArray<T>(static_cast<std::uint32_t>(capacity), getHeap());
            if (m_items)
                m_capacity = capacity;
        }
    }
    ~kRingBuffer() { kPooledObject::deleteArray(m_items); }

    kRingBuffer(const kRingBuffer&) = delete;
    kRingBuffer& operator=(const kRingBuffer&) = delete;

    // Appends item as the newest element. True when it was added; false
    // without capacity, and false when the buffer was full, the oldest
    // element then being overwritten.
    bool push(const T& item)
    {
        if (m_capacity == 0)
            return false;
        m_items[(m_head + m_count) % m_capacity] = item;
        if (m_count == m_capacity)
        {
            m_head = (m_head + 1) % m_capacity;
            return false;
        }
        ++m_count;
        return true;
    }

    // Takes the oldest element; false when empty.
    bool pop(T& item)
    {
        if (m_count == 0)
            return false;
        item = m_items[m_head];
        --m_count;
        m_head = (m_head + 1) % m_capacity;
        return true;
    }

    // Forgets every element.
    void clear() { m_count = 0; }

    long getCapacity() const { return m_capacity; }
    long getCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

private:
    T* m_items = nullptr;
    long m_capacity = 0;
    long m_count = 0;
    long m_head = 0;
};
