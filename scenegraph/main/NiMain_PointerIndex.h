#pragma once
// A growable index from addresses to unsigned numbers. The scene graph's maps
// keep the bucket count they were made with, so a lookup in one of them costs
// a walk that grows with what it holds; a save numbers every object and
// string it meets and looks each one up again, so it keeps this index beside
// them, where a lookup costs the same however many it holds. Open addressing
// with linear probing over a power-of-two table that doubles when half full;
// keys go all at once, never one by one.
#include <cstdint>
#include <cstring>

#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiPointerIndex : public NiMemObject
{
public:
    NiPointerIndex() = default;
    ~NiPointerIndex() { _NiFree(m_pkSlots); }
    NiPointerIndex(const NiPointerIndex&) = delete;
    NiPointerIndex& operator=(const NiPointerIndex&) = delete;

    unsigned int GetCount() const { return m_uiCount; }

    bool Lookup(const void* key, unsigned int& value) const
    {
        if (!m_pkSlots || !key)
            return false;
        for (unsigned int i = SlotOf(key);; i = (i + 1) & (m_uiCapacity - 1))
        {
            if (m_pkSlots[i].m_pvKey == key)
            {
                value = m_pkSlots[i].m_uiValue;
                return true;
            }
            if (!m_pkSlots[i].m_pvKey)
                return false;
        }
    }

    // Starts fetching where a lookup of the key begins, so that lookups of
    // several keys, fetched first, wait for memory together.
    void Fetch(const void* key) const
    {
        if (m_pkSlots && key)
            __builtin_prefetch(m_pkSlots + SlotOf(key));
    }

    // Adds a key that is not in the index yet (null is never a key). False,
    // nothing changed, when the table cannot grow.
    bool Add(const void* key, unsigned int value)
    {
        if (!key || ((m_uiCount + 1) * 2 > m_uiCapacity && !Grow()))
            return false;
        Place(key, value);
        ++m_uiCount;
        return true;
    }

    // Makes the table large enough for count keys at once, so that adding
    // them never grows it again. False, nothing changed, when it cannot.
    bool Reserve(unsigned int count)
    {
        if (count > 0x20000000u)
            return false;
        unsigned int capacity = m_uiCapacity ? m_uiCapacity : 64;
        while (count * 2 > capacity)
            capacity *= 2;
        return capacity == m_uiCapacity || Rehash(capacity);
    }

    // Empties the index and gives its table back.
    void RemoveAll()
    {
        _NiFree(m_pkSlots);
        m_pkSlots = nullptr;
        m_uiCapacity = 0;
        m_uiCount = 0;
    }

private:
    struct Slot
    {
        const void* m_pvKey;
        unsigned int m_uiValue;
    };

    unsigned int SlotOf(const void* key) const
    {
        // Fibonacci hashing: the top bits of the product mix every bit of
        // the address, aligned low bits included.
        const std::uint64_t h =
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<unsigned int>(h >> 32) & (m_uiCapacity - 1);
    }

    void Place(const void* key, unsigned int value)
    {
        unsigned int i = SlotOf(key);
        while (m_pkSlots[i].m_pvKey)
            i = (i + 1) & (m_uiCapacity - 1);
        m_pkSlots[i] = Slot{key, value};
    }

    bool Grow()
    {
        if (m_uiCapacity > 0x40000000u)
            return false;
        return Rehash(m_uiCapacity ? m_uiCapacity * 2 : 64);
    }

    // Moves the keys into a table of capacity slots (a power of two).
    bool Rehash(unsigned int capacity)
    {
        auto* slots = static_cast<Slot*>(_NiMalloc(sizeof(Slot) * capacity, 8, this));
        if (!slots)
            return false;
        std::memset(static_cast<void*>(slots), 0, sizeof(Slot) * capacity);
        Slot* old = m_pkSlots;
        const unsigned int oldCapacity = m_uiCapacity;
        m_pkSlots = slots;
        m_uiCapacity = capacity;
        for (unsigned int i = 0; i < oldCapacity; ++i)
            if (old[i].m_pvKey)
                Place(old[i].m_pvKey, old[i].m_uiValue);
        _NiFree(old);
        return true;
    }

    Slot* m_pkSlots = nullptr;
    unsigned int m_uiCapacity = 0;
    unsigned int m_uiCount = 0;
};
