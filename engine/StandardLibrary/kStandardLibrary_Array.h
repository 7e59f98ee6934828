#pragma once
// The engine's arrays:
//   ktArray<T>          growable array on the heap that holds it,
//   ktFixedArray<T, N>  N items held inline,
//   ktBuffer<T, ALIGN>  exact-size array at a chosen alignment.
//
// Items are relocated as raw bytes (growing copies the block, insertion and
// removal shift the tail with kMemmove), so an element type must survive a
// byte-wise move: no pointers into itself.
//
// Allocation failures never write anything: the operations that allocate
// answer false (or null / -1) and leave the container as it was.
//
// In the checked build the growable array's walks are guarded
// (platform/Log/plLog_WalkGuard.h): begin() and end() hand out positions
// that stop the program when used after the array changed other than
// through them; every other build hands out bare pointers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Algorithm.h"
#include "engine/StandardLibrary/kStandardLibrary_ContainerClass.h"
#include "platform/Log/plLog_Channel.h"
#include "platform/Log/plLog_WalkGuard.h"

namespace kContainerDetail
{
// A block for count items of T on heap, or null (also for a count that does
// not fit in memory).
template <class T>
inline T* allocateItems(kABCHeap& heap, std::size_t count, std::size_t alignment)
{
    if (count == 0 || count > static_cast<std::size_t>(-1) / sizeof(T))
        return nullptr;
    if (alignment < alignof(T))
        alignment = alignof(T);
    return static_cast<T*>(kMemorySystem::get().malloc(count * sizeof(T), alignment, &heap));
}

template <class T>
inline void freeItems(T* items)
{
    if (items)
        kMemorySystem::get().free(static_cast<void*>(items));
}

// Whether address is one of the count items from items on (an argument that
// is an element of the container it is passed to).
template <class T>
inline bool isWithin(const T* address, const T* items, std::size_t count)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    const auto first = reinterpret_cast<std::uintptr_t>(items);
    return items && a >= first && a < first + count * sizeof(T);
}
} // namespace kContainerDetail

template <class T>
class ktArray : public kContainerClass
{
public:
    using value_type = T;
    static constexpr std::size_t ALIGNMENT = 16;
#ifdef QUORVEL_CHECKED_WALKS
    using iterator = pl::ArrayWalk<T, ktArray>;
    using const_iterator = pl::ArrayWalk<const T, ktArray>;
#else
    using iterator = T*;
    using const_iterator = const T*;
#endif

    ktArray() = default;
    ktArray(const ktArray& other) : kContainerClass() { *this = other; }
    ~ktArray() { clear(); }

    // Exact-size copy of other. When the copy cannot be allocated the array
    // is left as it was.
    ktArray& operator=(const ktArray& other)
    {
        if (this == &other)
            return *this;
        if (other.m_count == 0)
        {
            clear();
            return *this;
        }
        T* block = kContainerDetail::allocateItems<T>(getHeap(), other.m_count, ALIGNMENT);
        if (!block)
            return *this;
        for (std::int32_t i = 0; i < other.m_count; ++i)
            ::new (static_cast<void*>(block + i)) T(other.m_items[i]);
        clear();
        m_items = block;
        m_count = m_capacity = other.m_count;
        m_walks.changed();
        return *this;
    }

    void clear()
    {
        if (!m_items)
            return;
        destroy(0, m_count);
        kContainerDetail::freeItems(m_items);
        m_items = nullptr;
        m_count = m_capacity = 0;
        m_walks.changed();
    }

    std::int32_t getCount() const { return m_count; }
    std::int32_t getCapacity() const { return m_capacity; }
    bool isEmpty() const { return m_count == 0; }

    iterator begin() { return walk(m_items); }
    iterator end() { return walk(m_items + m_count); }
    const_iterator begin() const { return walk(m_items); }
    const_iterator end() const { return walk(m_items + m_count); }

    // A container whose walks cope with changes made under them (none of the
    // arrays walked with iterators is one today).
    void allowChangeDuringWalk() { m_walks.allowChangeDuringWalk(); }

    // Past the count, the block holds no element (or one already
    // destroyed), even where the capacity reaches.
    T& getAt(std::int32_t i)
    {
        QV_ASSERT(i >= 0 && i < m_count);
        return m_items[i];
    }
    const T& getAt(std::int32_t i) const
    {
        QV_ASSERT(i >= 0 && i < m_count);
        return m_items[i];
    }
    T& operator[](std::int32_t i) { return getAt(i); }
    const T& operator[](std::int32_t i) const { return getAt(i); }

    T& head() { return getAt(0); }
    const T& head() const { return getAt(0); }
    T& tail() { return getAt(m_count - 1); }
    const T& tail() const { return getAt(m_count - 1); }

    bool add(const T& item) { return insertAt(m_count, item); }

    // Inserts a copy of item at index i (0 ... count). item may be one of
    // this array's own elements: it is copied before the old block goes or
    // the tail moves. False, with nothing changed, when the block cannot grow.
    bool insertAt(std::int32_t i, const T& item)
    {
        if (m_capacity <= m_count)
        {
            const std::int32_t capacity = getNextBufferSize();
            T* block = kContainerDetail::allocateItems<T>(getHeap(), static_cast<std::size_t>(capacity), ALIGNMENT);
            if (!block)
                return false;
            ::new (static_cast<void*>(block + i)) T(item);
            if (m_items)
            {
                kMemcpy(block, m_items, static_cast<std::size_t>(i) * sizeof(T));
                kMemcpy(block + i + 1, m_items + i, static_cast<std::size_t>(m_count - i) * sizeof(T));
                kContainerDetail::freeItems(m_items);
            }
            m_items = block;
            m_capacity = capacity;
            ++m_count;
            m_walks.changed();
            return true;
        }
        if (i < m_count)
        {
            if (kContainerDetail::isWithin(&item, m_items, static_cast<std::size_t>(m_count)))
            {
                const T held(item);
                return insertAt(i, held);
            }
            kMemmove(m_items + i + 1, m_items + i, static_cast<std::size_t>(m_count - i) * sizeof(T));
        }
        ::new (static_cast<void*>(m_items + i)) T(item);
        ++m_count;
        m_walks.changed();
        return true;
    }

    // insertAt(position - begin()); the position of the new element, or null
    // when the array could not grow.
    T* insert(T* position, const T& item)
    {
        const std::int32_t i = static_cast<std::int32_t>(position - m_items);
        if (!insertAt(i, item))
            return nullptr;
        return m_items + i;
    }

#ifdef QUORVEL_CHECKED_WALKS
    // The same through a walk's position: the walk goes on from the answer
    // (null when the array could not grow).
    iterator insert(iterator position, const T& item)
    {
        T* at = insert(position.get(), item);
        return at ? walk(at) : iterator();
    }
#endif

    std::int32_t getNextBufferSize() const { return m_capacity + m_capacity / 2 + 1; }

    // Moves the elements into a block of n items; false, nothing changed, when
    // it cannot be allocated. n must not be below the count.
    bool growBuffer(std::int32_t n)
    {
        if (n < m_count || n <= 0)
            return false;
        T* block = kContainerDetail::allocateItems<T>(getHeap(), static_cast<std::size_t>(n), ALIGNMENT);
        if (!block)
            return false;
        if (m_items)
        {
            kMemcpy(block, m_items, static_cast<std::size_t>(m_count) * sizeof(T));
            kContainerDetail::freeItems(m_items);
        }
        m_items = block;
        m_capacity = n;
        m_walks.changed();
        return true;
    }

    bool reserve(std::int32_t n) { return n > m_capacity ? growBuffer(n) : true; }

    // Replaces the elements with copies of the n items at items, in one copy
    // (trivial element types only, which need no construction); false,
    // nothing changed, when the block cannot grow.
    bool assign(const T* items, std::int32_t n)
    {
        static_assert(std::is_trivial_v<T>, "assign copies bytes");
        if (n < 0 || (n > 0 && !items))
            return false;
        if (n > m_capacity)
        {
            const std::int32_t count = m_count;
            m_count = 0; // the old elements need not move into the new block
            if (!growBuffer(n))
            {
                m_count = count;
                return false;
            }
        }
        if (n > 0)
            kMemcpy(m_items, items, static_cast<std::size_t>(n) * sizeof(T));
        m_count = n;
        m_walks.changed();
        return true;
    }

    // Destroys the element and closes the gap (order kept). Returns
    // position - 1, so that a forward loop's increment lands on the element
    // that moved into the freed slot.
    T* remove(T* position)
    {
        position->~T();
        const std::int32_t i = static_cast<std::int32_t>(position - m_items);
        kMemmove(m_items + i, m_items + i + 1, static_cast<std::size_t>(m_count - i - 1) * sizeof(T));
        --m_count;
        m_walks.changed();
        return position - 1;
    }

#ifdef QUORVEL_CHECKED_WALKS
    // The same through a walk's position: the walk goes on from the answer,
    // as the forward loops that remove while they walk do.
    iterator remove(iterator position) { return walk(remove(position.get())); }
#endif

    void delHead() { remove(m_items); }
    void delTail() { remove(m_items + m_count - 1); }

    // Removes every element equal to item (which may itself be an element).
    void del(const T& item)
    {
        if (kContainerDetail::isWithin(&item, m_items, static_cast<std::size_t>(m_count)))
        {
            const T held(item);
            del(held);
            return;
        }
        for (std::int32_t i = 0; i < m_count;)
        {
            if (m_items[i] == item)
                remove(m_items + i);
            else
                ++i;
        }
    }

    T* find(const T& item) { return kAlgorithm::find(*this, item); }
    const T* find(const T& item) const { return kAlgorithm::find(*this, item); }
    bool exists(const T& item) const { return find(item) != end(); }

    std::int32_t indexOf(const T& item) const
    {
        const T* position = find(item);
        return position == end() ? -1 : static_cast<std::int32_t>(position - m_items);
    }

    // Index of the first element equal to item, else appends it; -1 when it
    // had to be appended and the array could not grow.
    std::int32_t addUnique(const T& item)
    {
        const std::int32_t i = indexOf(item);
        if (i >= 0)
            return i;
        return add(item) ? m_count - 1 : -1;
    }

    // Sets the count to n: new elements are default-constructed, removed ones
    // destroyed. False, nothing changed, when the block cannot grow.
    bool setCount(std::int32_t n)
    {
        if (n < 0)
            return false;
        const std::int32_t oldCount = m_count;
        if (!expandCount(n))
            return false;
        // A value-initialised trivial element is all zero bits here; one
        // memset instead of a store per element keeps large byte buffers
        // (archives, files) cheap to size.
        if constexpr (std::is_trivial_v<T>)
        {
            if (n > oldCount)
                std::memset(static_cast<void*>(m_items + oldCount), 0,
                            static_cast<std::size_t>(n - oldCount) * sizeof(T));
        }
        else
        {
            for (std::int32_t i = oldCount; i < n; ++i)
                ::new (static_cast<void*>(m_items + i)) T();
        }
        m_count = n;
        m_walks.changed();
        return true;
    }

    // Makes room for exactly n elements when the block is smaller (false,
    // nothing changed, on failure) and destroys the elements from n on when
    // shrinking, which leaves the count at n. Growing leaves the count as it
    // is: the slots above it are raw memory for the caller (setCount) to
    // construct.
    bool expandCount(std::int32_t n)
    {
        if (n < 0)
            return false;
        if (n == m_count)
            return true;
        if (n > m_capacity && !growBuffer(n))
            return false;
        if (n < m_count)
        {
            destroy(n, m_count);
            m_count = n;
            m_walks.changed();
        }
        return true;
    }

    // Shrinks the block to exactly the count (frees it for an empty array).
    // False, nothing changed, when the smaller block cannot be allocated.
    bool compress()
    {
        if (m_count == 0)
        {
            kContainerDetail::freeItems(m_items);
            m_items = nullptr;
            m_capacity = 0;
            m_walks.changed();
            return true;
        }
        if (m_capacity == m_count)
            return true;
        return growBuffer(m_count);
    }

    // Frees the block only when the array is empty.
    void flush()
    {
        if (m_count == 0)
            compress();
    }

    void memset(unsigned char byte)
    {
        if (m_count > 0)
            std::memset(static_cast<void*>(m_items), byte, static_cast<std::size_t>(m_count) * sizeof(T));
    }

    bool operator==(const ktArray& other) const { return kAlgorithm::cmp(*this, other); }
    bool operator!=(const ktArray& other) const { return !(*this == other); }

private:
    // Destroys elements from..to-1, last first.
    void destroy(std::int32_t from, std::int32_t to)
    {
        for (std::int32_t i = to - 1; i >= from; --i)
            m_items[i].~T();
    }

#ifdef QUORVEL_CHECKED_WALKS
    iterator walk(T* at) { return iterator(at, m_walks); }
    const_iterator walk(const T* at) const { return const_iterator(at, m_walks); }
#else
    static T* walk(T* at) { return at; }
    static const T* walk(const T* at) { return at; }
#endif

    T* m_items = nullptr;
    std::int32_t m_count = 0;
    std::int32_t m_capacity = 0;
    [[no_unique_address]] pl::WalkGuard m_walks;
};

// N items held inline; nothing else.
template <class T, std::int32_t N>
class ktFixedArray
{
public:
    static constexpr std::int32_t COUNT = N;

    std::int32_t getCount() const { return N; }
    // An index past N reaches the object's neighbouring members, which the
    // address checker does not guard.
    T& getAt(std::int32_t i)
    {
        QV_ASSERT(i >= 0 && i < N);
        return m_items[i];
    }
    const T& getAt(std::int32_t i) const
    {
        QV_ASSERT(i >= 0 && i < N);
        return m_items[i];
    }
    T& operator[](std::int32_t i) { return getAt(i); }
    const T& operator[](std::int32_t i) const { return getAt(i); }
    T* begin() { return m_items; }
    T* end() { return m_items + N; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + N; }

    void memset(unsigned char byte) { std::memset(static_cast<void*>(m_items), byte, sizeof(m_items)); }

private:
    T m_items[N];
};

// An array whose block always holds exactly count elements at alignment
// ALIGN; every count change reallocates. Meant for data whose size is set
// once (pool summaries, geometry for the graphics hardware).
template <class T, std::size_t ALIGN>
class ktBuffer : public kContainerClass
{
public:
    using value_type = T;

    ktBuffer() = default;
    // Copying would share the block; the buffers are never copied.
    ktBuffer(const ktBuffer&) = delete;
    ktBuffer& operator=(const ktBuffer&) = delete;
    ~ktBuffer() { clear(); }

    void clear()
    {
        if (!m_items)
            return;
        for (std::uint32_t i = m_count; i > 0; --i)
            m_items[i - 1].~T();
        kContainerDetail::freeItems(m_items);
        m_items = nullptr;
        m_count = 0;
    }

    std::uint32_t getCount() const { return m_count; }
    T* getData() { return m_items; }
    const T* getData() const { return m_items; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }
    T& getAt(std::uint32_t i)
    {
        QV_ASSERT(i < m_count);
        return m_items[i];
    }
    const T& getAt(std::uint32_t i) const
    {
        QV_ASSERT(i < m_count);
        return m_items[i];
    }
    T& operator[](std::uint32_t i) { return getAt(i); }
    const T& operator[](std::uint32_t i) const { return getAt(i); }

    // Reallocates to exactly n elements (n = 0 frees the block). New elements
    // are value-initialised. False, nothing changed, on failure.
    bool expandCount(std::uint32_t n)
    {
        const std::uint32_t oldCount = m_count;
        if (!resize(n))
            return false;
        for (std::uint32_t i = oldCount; i < n; ++i)
            ::new (static_cast<void*>(m_items + i)) T();
        return true;
    }

    // Reallocates to exactly n elements, copies of fill in the new ones.
    // fill may be one of the buffer's own elements.
    bool setCount(std::uint32_t n, const T& fill = T())
    {
        if (kContainerDetail::isWithin(&fill, m_items, m_count))
        {
            const T held(fill);
            return setCount(n, held);
        }
        const std::uint32_t oldCount = m_count;
        if (!resize(n))
            return false;
        for (std::uint32_t i = oldCount; i < n; ++i)
            ::new (static_cast<void*>(m_items + i)) T(fill);
        return true;
    }

    // Inserts a copy of item at index i (0 ... count) in a block one element
    // larger. item may be one of the buffer's own elements.
    bool insertAt(std::uint32_t i, const T& item)
    {
        T* block = kContainerDetail::allocateItems<T>(getHeap(), static_cast<std::size_t>(m_count) + 1, ALIGN);
        if (!block)
            return false;
        ::new (static_cast<void*>(block + i)) T(item);
        if (m_items)
        {
            kMemcpy(block, m_items, static_cast<std::size_t>(i) * sizeof(T));
            kMemcpy(block + i + 1, m_items + i, static_cast<std::size_t>(m_count - i) * sizeof(T));
            kContainerDetail::freeItems(m_items);
        }
        m_items = block;
        ++m_count;
        return true;
    }

    bool add(const T& item) { return insertAt(m_count, item); }

private:
    // Moves to a block of exactly n elements; elements from the old count on
    // are left raw for the caller to construct.
    bool resize(std::uint32_t n)
    {
        if (n == m_count)
            return true;
        if (n == 0)
        {
            clear();
            return true;
        }
        T* block = kContainerDetail::allocateItems<T>(getHeap(), n, ALIGN);
        if (!block)
            return false;
        for (std::uint32_t i = m_count; i > n; --i)
            m_items[i - 1].~T();
        const std::uint32_t kept = n < m_count ? n : m_count;
        if (m_items)
        {
            kMemcpy(block, m_items, static_cast<std::size_t>(kept) * sizeof(T));
            kContainerDetail::freeItems(m_items);
        }
        m_items = block;
        m_count = n;
        return true;
    }

    std::uint32_t m_count = 0;
    T* m_items = nullptr;
};
