#pragma once
// A fixed-capacity array of pointers held inline, for the game-state stack:
// no allocation ever, membership found by a linear search over at most N
// pointers. An append past the capacity is refused (false) rather than
// written past the end, so a runaway push or pop shows as an error.
#include <cstdint>

template <class T, std::int32_t N> class aStaticArray
{
public:
    static constexpr std::int32_t CAPACITY = N;

    std::int32_t getCount() const { return m_count; }
    bool isFull() const { return m_count >= N; }
    T* operator[](std::int32_t index) const { return m_items[index]; }
    T** begin() { return m_items; }
    T** end() { return m_items + m_count; }
    T* const* begin() const { return m_items; }
    T* const* end() const { return m_items + m_count; }

    bool append(T* item)
    {
        if (m_count >= N)
            return false;
        m_items[m_count++] = item;
        return true;
    }
    // False when full or the index is outside 0..count.
    bool insertAt(std::int32_t index, T* item)
    {
        if (m_count >= N || index < 0 || index > m_count)
            return false;
        for (std::int32_t i = m_count; i > index; --i)
            m_items[i] = m_items[i - 1];
        m_items[index] = item;
        ++m_count;
        return true;
    }
    T** find(const T* item)
    {
        T** it = begin();
        while (it != end() && *it != item)
            ++it;
        return it;
    }
    bool contains(const T* item) const
    {
        for (T* const* it = begin(); it != end(); ++it)
            if (*it == item)
                return true;
        return false;
    }
    // Removes the element at it, keeping the order of the later ones.
    void remove(T** it)
    {
        for (T** next = it + 1; next != end(); ++it, ++next)
            *it = *next;
        m_items[--m_count] = nullptr;
    }
    // Removes item if present.
    void removeItem(const T* item)
    {
        T** it = find(item);
        if (it != end())
            remove(it);
    }
    void clear()
    {
        for (std::int32_t i = 0; i < m_count; ++i)
            m_items[i] = nullptr;
        m_count = 0;
    }

private:
    std::int32_t m_count = 0;
    T* m_items[N] = {};
};
