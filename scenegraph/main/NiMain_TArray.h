#pragma once
// Growable arrays with 16-bit (NiTArray) and 32-bit (NiTLargeArray) sizes.
// "Size" is one past the highest slot ever set, "effective size" the number
// of non-empty slots; removal empties a slot without moving the others, and
// the storage grows by a fixed step, never by doubling. Element storage is
// plain zeroed memory (primitive arrays) or constructed elements from the
// allocator's array allocation (object arrays, e.g. of NiPointer).
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "scenegraph/system/NiSystem_MemoryManager.h"

template <class T>
class NiTMallocInterface
{
    static_assert(std::is_trivially_copyable_v<T>, "primitive arrays hold plain values");

public:
    static T* Allocate(std::size_t count, const NiMemObject* owner)
    {
        T* p = static_cast<T*>(_NiMalloc(count * sizeof(T), 32, owner));
        if (p)
            std::memset(static_cast<void*>(p), 0, count * sizeof(T));
        return p;
    }
    static void Deallocate(T* p) { _NiFree(p); }
};

template <class T>
class NiTNewInterface
{
public:
    static T* Allocate(std::size_t count, const NiMemObject* owner)
    {
        return newNDLArray<T>(static_cast<unsigned int>(count), 32, owner);
    }
    static void Deallocate(T* p) { deleteNDLArray(p); }
};

template <class T, class TAlloc, class SizeT>
class NiTArrayImpl : public NiMemObject
{
public:
    // No slot index reaches this value; Append answers it on failure.
    static constexpr SizeT INVALID_INDEX = std::numeric_limits<SizeT>::max();

    // maxSize slots allocated at once (when that succeeds); grow-by 0 counts
    // as 1.
    explicit NiTArrayImpl(SizeT maxSize = 0, SizeT growBy = 1) : m_usGrowBy(growBy)
    {
        if (maxSize > 0)
        {
            m_pBase = TAlloc::Allocate(maxSize, this);
            if (m_pBase)
                m_usMaxSize = maxSize;
        }
    }
    virtual ~NiTArrayImpl() { TAlloc::Deallocate(m_pBase); }
    NiTArrayImpl(const NiTArrayImpl&) = delete;
    NiTArrayImpl& operator=(const NiTArrayImpl&) = delete;

    SizeT GetSize() const { return m_usSize; }
    SizeT GetEffectiveSize() const { return m_usESize; }
    SizeT GetAllocatedSize() const { return m_usMaxSize; }
    SizeT GetGrowBy() const { return m_usGrowBy; }
    void SetGrowBy(SizeT growBy) { m_usGrowBy = growBy; }

    // The element in slot i; an empty element beyond the allocated size.
    const T& GetAt(SizeT i) const
    {
        static const T s_empty{};
        return i < m_usMaxSize ? m_pBase[i] : s_empty;
    }
    const T* GetBase() const { return m_pBase; }

    // False (nothing changes) when i is not below the allocated size.
    bool SetAt(SizeT i, const T& element)
    {
        if (i >= m_usMaxSize)
            return false;
        if (i >= m_usSize)
        {
            m_usSize = static_cast<SizeT>(i + 1);
            if (!IsEmpty(element))
                ++m_usESize;
        }
        else if (IsEmpty(m_pBase[i]) && !IsEmpty(element))
        {
            ++m_usESize;
        }
        else if (!IsEmpty(m_pBase[i]) && IsEmpty(element))
        {
            --m_usESize;
        }
        m_pBase[i] = element;
        return true;
    }

    // Grows the storage to i + grow-by first when i is beyond it.
    bool SetAtExtend(SizeT i, const T& element)
    {
        if (i >= m_usMaxSize)
        {
            if (i == INVALID_INDEX)
                return false;
            const SizeT step = m_usGrowBy ? m_usGrowBy : 1;
            const std::uint64_t want = static_cast<std::uint64_t>(i) + step;
            const SizeT size = want > INVALID_INDEX ? INVALID_INDEX : static_cast<SizeT>(want);
            if (!Resize(size))
                return false;
        }
        return SetAt(i, element);
    }

    // The slot taken, or INVALID_INDEX when the array could not grow.
    SizeT Append(const T& element)
    {
        const SizeT slot = m_usSize;
        return SetAtExtend(slot, element) ? slot : INVALID_INDEX;
    }

    // The lowest empty slot below the size, else a new slot at the end.
    SizeT AppendToFirstFree(const T& element)
    {
        for (SizeT i = 0; i < m_usSize; ++i)
            if (IsEmpty(m_pBase[i]))
            {
                SetAt(i, element);
                return i;
            }
        return Append(element);
    }

    // Storage of exactly n slots; slots from n up are emptied. False (the
    // array unchanged) when the new storage cannot be had.
    bool Resize(SizeT n)
    {
        if (n == m_usMaxSize)
            return true;
        T* fresh = nullptr;
        if (n > 0)
        {
            fresh = TAlloc::Allocate(n, this);
            if (!fresh)
                return false;
        }
        const SizeT kept = n < m_usSize ? n : m_usSize;
        for (SizeT i = kept; i < m_usSize; ++i)
            if (!IsEmpty(m_pBase[i]))
                --m_usESize;
        // Moved, so that counted elements keep their counts untouched.
        for (SizeT i = 0; i < kept; ++i)
            fresh[i] = std::move(m_pBase[i]);
        TAlloc::Deallocate(m_pBase);  // releases what the dropped slots held
        m_pBase = fresh;
        m_usMaxSize = n;
        m_usSize = kept;
        return true;
    }

    // Empties slot i and answers what it held (empty when i is not below
    // the size). The size falls only when i was the last slot.
    T RemoveAt(SizeT i)
    {
        if (i >= m_usSize)
            return T{};
        T element = m_pBase[i];
        m_pBase[i] = T{};
        if (!IsEmpty(element))
            --m_usESize;
        if (i == m_usSize - 1)
            --m_usSize;
        return element;
    }

    static bool IsEmpty(const T& element) { return element == T{}; }

protected:
    T* m_pBase = nullptr;
    SizeT m_usMaxSize = 0;
    SizeT m_usSize = 0;
    SizeT m_usESize = 0;
    SizeT m_usGrowBy;
};

template <class T, class TAlloc>
class NiTArray : public NiTArrayImpl<T, TAlloc, std::uint16_t>
{
public:
    explicit NiTArray(std::uint16_t maxSize = 0, std::uint16_t growBy = 1)
        : NiTArrayImpl<T, TAlloc, std::uint16_t>(maxSize, growBy)
    {
    }
};

template <class T, class TAlloc>
class NiTLargeArray : public NiTArrayImpl<T, TAlloc, std::uint32_t>
{
public:
    explicit NiTLargeArray(std::uint32_t maxSize = 0, std::uint32_t growBy = 1)
        : NiTArrayImpl<T, TAlloc, std::uint32_t>(maxSize, growBy)
    {
    }
};

template <class T>
class NiTPrimitiveArray : public NiTArray<T, NiTMallocInterface<T>>
{
public:
    using NiTArray<T, NiTMallocInterface<T>>::NiTArray;
};

template <class T>
class NiTObjectArray : public NiTArray<T, NiTNewInterface<T>>
{
public:
    using NiTArray<T, NiTNewInterface<T>>::NiTArray;
};

template <class T>
class NiTLargePrimitiveArray : public NiTLargeArray<T, NiTMallocInterface<T>>
{
public:
    using NiTLargeArray<T, NiTMallocInterface<T>>::NiTLargeArray;
};

template <class T>
class NiTLargeObjectArray : public NiTLargeArray<T, NiTNewInterface<T>>
{
public:
    using NiTLargeArray<T, NiTNewInterface<T>>::NiTLargeArray;
};

// A small growable set of plain values; its storage doubles.
template <class T>
class NiTPrimitiveSet : public NiMemObject
{
    static_assert(std::is_trivially_copyable_v<T>, "sets hold plain values");

public:
    NiTPrimitiveSet() = default;
    ~NiTPrimitiveSet() { _NiFree(m_pBase); }
    NiTPrimitiveSet(const NiTPrimitiveSet&) = delete;
    NiTPrimitiveSet& operator=(const NiTPrimitiveSet&) = delete;

    // False (the set unchanged) when it could not grow.
    bool Append(const T& element)
    {
        if (m_uiUsed == m_uiAlloced)
        {
            const std::uint32_t capacity = m_uiAlloced ? 2 * m_uiAlloced : 1;
            if (capacity < m_uiAlloced)
                return false;
            T* fresh = static_cast<T*>(_NiMalloc(static_cast<std::size_t>(capacity) * sizeof(T), 32, this));
            if (!fresh)
                return false;
            if (m_uiUsed)
                std::memcpy(static_cast<void*>(fresh), m_pBase, m_uiUsed * sizeof(T));
            _NiFree(m_pBase);
            m_pBase = fresh;
            m_uiAlloced = capacity;
        }
        m_pBase[m_uiUsed++] = element;
        return true;
    }

    std::uint32_t GetSize() const { return m_uiUsed; }
    std::uint32_t GetAllocatedSize() const { return m_uiAlloced; }
    const T& GetAt(std::uint32_t i) const { return m_pBase[i]; }
    // Empties the set and frees its storage.
    void RemoveAll()
    {
        _NiFree(m_pBase);
        m_pBase = nullptr;
        m_uiAlloced = m_uiUsed = 0;
    }

private:
    T* m_pBase = nullptr;
    std::uint32_t m_uiAlloced = 0;
    std::uint32_t m_uiUsed = 0;
};
