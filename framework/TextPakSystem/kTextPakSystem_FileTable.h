#pragma once
// A text pak's table of files: names to texts. Names are interned (equal
// names share one record), so an entry is found by the address of its
// name's record, through an open-addressed index that doubles as the table
// fills: a pak of n files is read in time linear in n, where a map with a
// fixed number of chains would take time n squared over that number (a pak
// of 80,000 files, seconds).
//
// Entries keep the order the engine's iterable hash maps give, newest
// first: the order in which a pak's archive holds its texts.
#include <cstdint>
#include <type_traits>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

template <class K>
class ktTextPakTable
{
public:
    struct tEntry
    {
        K key;
        kString text;
    };

    std::int32_t getCount() const { return m_entries.getCount(); }
    // The entry i places from the newest (0: the newest).
    const tEntry& fromNewest(std::int32_t i) const { return m_entries[m_entries.getCount() - 1 - i]; }

    // The text of key's entry, or null.
    const kString* find(const K& key) const
    {
        const std::int32_t slot = slotOf(key);
        return slot >= 0 && m_slots[slot] >= 0 ? &m_entries[m_slots[slot]].text : nullptr;
    }
    bool exists(const K& key) const { return find(key) != nullptr; }

    // The text of key's entry: an entry already there keeps its text, a new
    // one holds text. Null, with nothing changed, when out of memory.
    kString* insert(const K& key, const kString& text)
    {
        if (const kString* found = find(key))
            return const_cast<kString*>(found);
        if (!reserve(m_entries.getCount() + 1) || !m_entries.add(tEntry{key, text}))
            return nullptr;
        m_slots[slotOf(key)] = m_entries.getCount() - 1;
        return &m_entries[m_entries.getCount() - 1].text;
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

    // "Count", then per entry "Key" (the name) and "Data" (the text), newest
    // first, as an archived hash map of names to texts. Reading adds Count
    // entries; a name met again keeps its first text.
    void transcribe(kScribe& s)
        requires(std::is_same_v<K, kToken>)
    {
        std::int32_t count = getCount();
        s.transcribeUnregistered("Count", count);
        if (s.failed())
            return;
        if (s.isWriting())
        {
            for (std::int32_t i = 0; i < count && !s.failed(); ++i)
            {
                kToken key = fromNewest(i).key;
                s.transcribeUnregistered("Key", key);
                s.transcribe("Data", m_entries[count - 1 - i].text);
            }
            return;
        }
        if (!kScribeImp::prepareCount(s, count, 2))
            return;
        for (std::int32_t i = 0; i < count && !s.failed(); ++i)
        {
            kToken key;
            s.transcribeUnregistered("Key", key);
            if (s.failed())
                return;
            if (exists(key))
            {
                kString ignored;
                s.transcribeUnregistered("Data", ignored);
                continue;
            }
            // The text is read into its entry (texts can be long: no copy).
            kString* text = insert(key, kString());
            if (!text)
            {
                kScribeImp::outOfMemory(s);
                return;
            }
            s.transcribeUnregistered("Data", *text);
        }
    }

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
            if (entry < 0 || m_entries[entry].key == key)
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
        std::int32_t bits = m_bits > 0 ? m_bits + 1 : 4;
        while (count > (std::int32_t{1} << (bits - 1)))
            ++bits;
        if (bits > 30 || !m_entries.reserve(std::int32_t{1} << (bits - 1)) ||
            !m_slots.setCount(std::int32_t{1} << bits))
            return false;
        for (std::int32_t& slot : m_slots)
            slot = -1;
        m_bits = bits;
        for (std::int32_t i = 0; i < m_entries.getCount(); ++i)
            m_slots[slotOf(m_entries[i].key)] = i;
        return true;
    }

    ktArray<tEntry> m_entries; // oldest first
    ktArray<std::int32_t> m_slots; // entry indices; -1 for an empty slot
    std::int32_t m_bits = 0;       // the index has 2^m_bits slots
    mutable std::uint64_t m_probes = 0;
};
