#pragma once
// A small growable array of plain values (pointers, records) on the
// runtime's memory filter. Its buffer always holds at least one zeroed slot
// after the last item, so an array of pointers is also a null-terminated
// list. Capacities only grow (doubling on append); the items keep their
// order when one is removed.
//
// In the checked build its walks are guarded as the engine's arrays are
// (platform/Log/plLog_WalkGuard.h): a walk used after an append, a removal
// or a growth stops the program.
#include <cstring>
#include <type_traits>

#include "platform/Log/plLog_WalkGuard.h"
#include "ui/kernel/VZKernel_Memory.h"

namespace Vuzor
{

template <class T> class CLightweightVector
{
    static_assert(std::is_trivially_copyable_v<T>, "items are moved by copying their bytes");

public:
    static constexpr unsigned long INITIAL_CAPACITY = 10;
#ifdef QUORVEL_CHECKED_WALKS
    using iterator = pl::ArrayWalk<T, CLightweightVector>;
    using const_iterator = pl::ArrayWalk<const T, CLightweightVector>;
#else
    using iterator = T*;
    using const_iterator = const T*;
#endif

    CLightweightVector() { Capacity(INITIAL_CAPACITY); }
    ~CLightweightVector() { CMemoryFilter::Free(m_pItems); }
    CLightweightVector(const CLightweightVector&) = delete;
    CLightweightVector& operator=(const CLightweightVector&) = delete;

    // Grows the buffer to n items, zero-filling the new slots. A request
    // below the present capacity changes nothing: shrinking could cut off
    // items. False, keeping the old buffer, when the pool is exhausted.
    bool Capacity(unsigned long n)
    {
        if (n <= m_ulCapacity)
        {
            return true;
        }
        void* grown = CMemoryFilter::Reallocate(m_pItems, static_cast<long>(n * sizeof(T)), "realloc",
                                                "VZLightweightUtils", "reallocate", 93);
        if (grown == nullptr)
        {
            return false;
        }
        m_pItems = static_cast<T*>(grown);
        std::memset(static_cast<void*>(m_pItems + m_ulCapacity), 0, (n - m_ulCapacity) * sizeof(T));
        m_ulCapacity = n;
        m_Walks.changed();
        return true;
    }
    // False, appending nothing, when the buffer cannot grow.
    bool Append(const T& item)
    {
        if (m_ulCount + 1 >= m_ulCapacity && !Capacity(m_ulCapacity * 2))
        {
            return false;
        }
        m_pItems[m_ulCount++] = item;
        m_Walks.changed();
        return true;
    }
    // Removes the item at index, moving the later ones (and the zeroed slot
    // after them) down.
    void RemoveAt(unsigned long index)
    {
        if (index >= m_ulCount)
        {
            return;
        }
        std::memmove(static_cast<void*>(m_pItems + index), m_pItems + index + 1,
                     (m_ulCount - index) * sizeof(T));
        --m_ulCount;
        m_Walks.changed();
    }

    unsigned long Count() const { return m_ulCount; }
    unsigned long GetCapacity() const { return m_ulCapacity; }
    T& operator[](unsigned long i) { return m_pItems[i]; }
    const T& operator[](unsigned long i) const { return m_pItems[i]; }
    T* Data() { return m_pItems; }
    iterator begin() { return Walk(m_pItems); }
    iterator end() { return Walk(m_pItems + m_ulCount); }
    const_iterator begin() const { return Walk(m_pItems); }
    const_iterator end() const { return Walk(m_pItems + m_ulCount); }

private:
#ifdef QUORVEL_CHECKED_WALKS
    iterator Walk(T* at) { return iterator(at, m_Walks); }
    const_iterator Walk(const T* at) const { return const_iterator(at, m_Walks); }
#else
    static T* Walk(T* at) { return at; }
    static const T* Walk(const T* at) { return at; }
#endif

    T* m_pItems = nullptr;
    unsigned long m_ulCount = 0;
    unsigned long m_ulCapacity = 0;
    [[no_unique_address]] pl::WalkGuard m_Walks;
};

} // namespace Vuzor
