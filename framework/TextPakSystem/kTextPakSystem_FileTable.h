#pragma once
// A text pak's table of files: names to texts. Names are interned (equal
// names share one record), so an entry is found by the address of its
// name's record, through an open-addressed index that doubles as the table
// fills: a pak of n files is read in time linear in n, where a map with a
// fixed number of chains would take time n squared over that number (a pak
// of 80,000 files, seconds).
//
// It answers as the engine's iterable hash maps do (iteration newest entry
// first, insert keeping an existing entry), so the archive reads and writes
// it as such a map.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

template <class K>
class ktTextPakTable
{
public:
    using tPair = ktKeyPair<K, kString>;

    // Walks the entries from the newest to the oldest.
    class iterator
    {
    public:
        iterator(ktArray<tPair>* entries, std::int32_t index) : m_entries(entries), m_index(index) {}
        tPair& operator*() const { return (*m_entries)[m_index]; }
        tPair* operator->() const { return &(*m_entries)[m_index]; }
        iterator& operator++()
        {
            --m_index;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const iterator& other) const { return m_index != other.m_index; }

    private:
        ktArray<tPair>* m_entries;
        std::int32_t m_index;
    };

    std::uint32_t getCount() const { return static_cast<std::uint32_t>(m_entries.getCount()); }
    iterator begin() { return iterator(&m_entries, m_entries.getCount() - 1); }
    iterator end() { return iterator(&m_entries, -1); }

    // The text of key's entry, or null.
    const kString* find(const K& key) const
    {
        const std::int32_t slot = slotOf(key);
        return slot >= 0 && m_slots[slot] >= 0 ? &m_entries[m_slots[slot]].data() : nullptr;
    }
    bool exists(const K& key) const { return find(key) != nullptr; }

    // Key's entry: one already there keeps its text, a new one holds text.
    // end(), with nothing changed, when out of memory.
    iterator insert(const K& key, const kString& text)
    {
        std::int32_t slot = slotOf(key);
        if (slot >= 0 && m_slots[slot] >= 0)
            return iterator(&m_entries, m_slots[slot]);
        if (!reserve(m_entries.getCount() + 1) || !m_entries.add(tPair(key, text)))
            return end();
        slot = slotOf(key);
        m_slots[slot] = m_entries.getCount() - 1;
        return iterator(&m_entries, m_slots[slot]);
    }

    // Takes key's entry out (the index is built again: not for a hot path).
    void remove(const K& key)
    {
        const std::int32_t slot = slotOf(key);
        if (slot < 0 || m_slots[slot] < 0)
            return;
        m_entries.remove(&m_entries[m_slots[slot]]);
        index();
    }

    void clear()
    {
        m_entries.clear();
        m_slots.clear();
        m_bits = 0;
    }

    // Index slots looked at by lookups so far: what loading costs, without
    // a clock.
    std::uint64_t getProbes() const { return m_probes; }

private:
    // Fibonacci hashing of the name record's address: the top bits of the
    // product, as many as the index has.
    std::uint32_t home(const K& key) const
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.getData()));
        return static_cast<std::uint32_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
    }

    // The slot holding key, or the empty slot where it would go; -1 while
    // there is no index.
    std::int32_t slotOf(const K& key) const
    {
        if (m_bits == 0)
            return -1;
        const std::uint32_t mask = (std::uint32_t{1} << m_bits) - 1;
        std::uint32_t slot = home(key);
        for (;;)
        {
            ++m_probes;
            const std::int32_t entry = m_slots[static_cast<std::int32_t>(slot)];
            if (entry < 0 || m_entries[entry].key() == key)
                return static_cast<std::int32_t>(slot);
            slot = (slot + 1) & mask;
        }
    }

    // Room for count entries with the index at most half full; the index is
    // built anew twice as large when it would be fuller.
    bool reserve(std::int32_t count)
    {
        if (m_bits > 0 && count <= (std::int32_t{1} << (m_bits - 1)))
            return true;
        // The index is at most 2^30 slots: the width is checked before each
        // shift, so no shift reaches past the 32 bits.
        std::int32_t bits = m_bits > 0 ? m_bits + 1 : 4;
        for (;; ++bits)
        {
            if (bits > 30)
                return false;
            if (count <= (std::int32_t{1} << (bits - 1)))
                break;
        }
        if (!m_entries.reserve(std::int32_t{1} << (bits - 1)) || !m_slots.setCount(std::int32_t{1} << bits))
            return false;
        m_bits = bits;
        index();
        return true;
    }

    // Enters every entry in an emptied index.
    void index()
    {
        for (std::int32_t& slot : m_slots)
            slot = -1;
        for (std::int32_t i = 0; i < m_entries.getCount(); ++i)
            m_slots[slotOf(m_entries[i].key())] = i;
    }

    ktArray<tPair> m_entries;      // oldest first
    ktArray<std::int32_t> m_slots; // entry indices; -1 for an empty slot
    std::int32_t m_bits = 0;       // the index has 2^m_bits slots
    mutable std::uint64_t m_probes = 0;
};
