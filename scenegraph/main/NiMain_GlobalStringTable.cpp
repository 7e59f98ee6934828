/*
 * Interns strings so that equal texts share one counted block. AddString hashes the text, searches
 * the index under the table lock, and either raises the count of the block it finds or adds a new
 * block to a bucket list and the index. DecRefCount leads the last reference to RemoveLocked,
 * which undoes both entries and frees the block. Each string must therefore be in its list and in
 * the index together. The table has to be created by _SDMInit before strings can be added.
 */
#include "scenegraph/main/NiMain_GlobalStringTable.h"

#include <cstring>

#include "platform/Threads/plThreads_RecursiveMutex.h"

NiGlobalStringTable* NiGlobalStringTable::ms_pkTable = nullptr;
std::size_t NiGlobalStringTable::ms_stNumStrings = 0;

namespace
{
// A handle points at the characters, so the count lies 8 bytes before it and the length 4 bytes
// before it. This works only for handles that AddString returned.
std::uint32_t& countOf(char* handle) { return *reinterpret_cast<std::uint32_t*>(handle - 8); }
std::uint32_t lengthOf(const char* handle) { return *reinterpret_cast<const std::uint32_t*>(handle - 4); }
} // namespace

// Multiplies by 33 and adds each character, wrapping at 32 bits: "ab" gives 97 * 33 + 98 = 3299,
// which falls in bucket 221. The signed cast keeps results the same on platforms where plain char
// is unsigned.
std::uint32_t NiGlobalStringTable::FullHash(const char* text, std::size_t length)
{
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(text[i])));
    return h;
}

unsigned int NiGlobalStringTable::HashFunction(const char* text, std::size_t length)
{
    return FullHash(text, length) % NUM_BUCKETS;
}

unsigned int NiGlobalStringTable::SlotOf(std::uint32_t hash) const
{
    // Fibonacci hashing: the product's top bits mix all of the hash, whose
    // low bits alone follow the last character.
    return static_cast<unsigned int>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> 32) &
           (m_uiIndexCapacity - 1);
}

NiGlobalStringTable::IndexSlot* NiGlobalStringTable::FindText(const char* text, std::size_t length,
                                                              std::uint32_t hash) const
{
    if (!m_pkIndex)
        return nullptr;
    // The walk stops at the first free slot. One always exists because ReserveSlot keeps the index
    // at most half full. Hash and length are compared first, so the characters are rarely touched
    // for a different string.
    for (unsigned int i = SlotOf(hash); m_pkIndex[i].m_pcHandle; i = (i + 1) & (m_uiIndexCapacity - 1))
    {
        IndexSlot& slot = m_pkIndex[i];
        if (slot.m_uiHash == hash && lengthOf(slot.m_pcHandle) == length &&
            std::memcmp(slot.m_pcHandle, text, length) == 0)
            return &slot;
    }
    return nullptr;
}

NiGlobalStringTable::IndexSlot* NiGlobalStringTable::FindHandle(const char* handle, std::uint32_t hash) const
{
    if (!m_pkIndex)
        return nullptr;
    // Compares addresses rather than text; the hash only tells where to start looking.
    for (unsigned int i = SlotOf(hash); m_pkIndex[i].m_pcHandle; i = (i + 1) & (m_uiIndexCapacity - 1))
        if (m_pkIndex[i].m_pcHandle == handle)
            return &m_pkIndex[i];
    return nullptr;
}

bool NiGlobalStringTable::ReserveSlot()
{
    // With 1024 slots the 512th string still fits, and the 513th needs 1026 and doubles the index.
    // A capacity of 0 always fails this test, which creates the first index.
    if ((m_uiIndexCount + 1) * 2 <= m_uiIndexCapacity)
        return true;
    if (m_uiIndexCapacity > 0x10000000u)
        return false;
    const unsigned int capacity = m_uiIndexCapacity ? m_uiIndexCapacity * 2 : 1024;
    auto* slots = static_cast<IndexSlot*>(_NiMalloc(sizeof(IndexSlot) * capacity, 8, this));
    if (!slots)
        return false;
    // A null handle marks a free slot, so the new slots must be zeroed before any entry is placed.
    std::memset(static_cast<void*>(slots), 0, sizeof(IndexSlot) * capacity);
    IndexSlot* old = m_pkIndex;
    const unsigned int oldCapacity = m_uiIndexCapacity;
    m_pkIndex = slots;
    m_uiIndexCapacity = capacity;
    // PlaceSlot counts every entry it moves, so the count has to start again from zero.
    m_uiIndexCount = 0;
    for (unsigned int i = 0; i < oldCapacity; ++i)
        if (old[i].m_pcHandle)
            PlaceSlot(old[i]);
    _NiFree(old);
    return true;
}

// Neither checks for room nor for duplicates: ReserveSlot must have succeeded and the string must
// be absent.
void NiGlobalStringTable::PlaceSlot(const IndexSlot& entry)
{
    unsigned int i = SlotOf(entry.m_uiHash);
    while (m_pkIndex[i].m_pcHandle)
        i = (i + 1) & (m_uiIndexCapacity - 1);
    m_pkIndex[i] = entry;
    ++m_uiIndexCount;
}

void NiGlobalStringTable::FreeSlot(IndexSlot* slot)
{
    // Later slots of the same run move back into the gap when their home
    // slot is not between the gap and them, so that no search stops short.
    const unsigned int mask = m_uiIndexCapacity - 1;
    unsigned int gap = static_cast<unsigned int>(slot - m_pkIndex);
    for (unsigned int j = (gap + 1) & mask; m_pkIndex[j].m_pcHandle; j = (j + 1) & mask)
    {
        const unsigned int home = SlotOf(m_pkIndex[j].m_uiHash);
        // Distances are taken modulo the capacity, so runs that wrap past the end work too. With
        // the gap at 3, an entry in slot 4 whose home is 3 moves back (1 >= 1), while one whose
        // home is 4 stays (0 < 1).
        if (((j - home) & mask) >= ((j - gap) & mask))
        {
            m_pkIndex[gap] = m_pkIndex[j];
            gap = j;
        }
    }
    m_pkIndex[gap] = IndexSlot{nullptr, nullptr, 0};
    --m_uiIndexCount;
}

NiGlobalStringTable::GlobalStringHandle NiGlobalStringTable::AddString(const char* text)
{
    NiGlobalStringTable* table = ms_pkTable;
    if (!text || !table)
        return NULL_STRING;
    const std::size_t length = std::strlen(text);
    if (length > 0xFFFFFFF0u)
        return NULL_STRING;
    const std::uint32_t hash = FullHash(text, length);

    // Held from the search to the insertion, so two threads adding the same text cannot create two
    // blocks.
    NiCriticalSectionGuard guard(table->m_kCriticalSection);
    if (IndexSlot* slot = table->FindText(text, length, hash))
    {
        pl::atomicIncrement(countOf(slot->m_pcHandle));
        return slot->m_pcHandle;
    }
    // Room in the index is secured before anything is allocated, so PlaceSlot below cannot fail
    // and leave a listed string without an index entry.
    if (!table->ReserveSlot())
        return NULL_STRING;
    // Adds header and terminator, then rounds up to a multiple of 4: "abc" needs 8 + 3 + 1 = 12
    // bytes, "Node" needs 13 and gets 16.
    const std::size_t size = (HEADER_SIZE + length + 1 + 3) & ~static_cast<std::size_t>(3);
    auto* block = static_cast<char*>(_NiMalloc(size, 4, table));
    if (!block)
        return NULL_STRING;
    const std::uint32_t header[2] = {1u, static_cast<std::uint32_t>(length)};
    std::memcpy(block, header, sizeof(header));
    char* handle = block + HEADER_SIZE;
    std::memcpy(handle, text, length + 1);
    NiTListIterator pos = table->m_akHashArray[hash % NUM_BUCKETS].AddHead(handle);
    if (!pos)
    {
        _NiFree(block);
        return NULL_STRING;
    }
    table->PlaceSlot(IndexSlot{handle, pos, hash});
    ++ms_stNumStrings;
    return handle;
}

void NiGlobalStringTable::RemoveString(const GlobalStringHandle& handle)
{
    NiGlobalStringTable* table = ms_pkTable;
    if (!handle || !table)
        return;
    NiCriticalSectionGuard guard(table->m_kCriticalSection);
    table->RemoveLocked(handle);
}

// The caller must hold the table lock.
void NiGlobalStringTable::RemoveLocked(GlobalStringHandle handle)
{
    // A string taken again since its count reached 0 stays.
    if (pl::atomicLoad(countOf(handle)) != 0)
        return;
    // The hash is rebuilt from the stored characters, so this has to come before the block is
    // freed.
    const std::uint32_t hash = FullHash(handle, lengthOf(handle));
    IndexSlot* slot = FindHandle(handle, hash);
    if (!slot)
        return;
    // The list position is copied out because FreeSlot overwrites the slot.
    NiTListIterator pos = slot->m_kPos;
    m_akHashArray[hash % NUM_BUCKETS].RemovePos(pos);
    FreeSlot(slot);
    _NiFree(handle - HEADER_SIZE);
    --ms_stNumStrings;
}

// Takes no lock, so the caller must already hold a reference that keeps the block alive.
void NiGlobalStringTable::IncRefCount(GlobalStringHandle handle)
{
    if (handle)
        pl::atomicIncrement(countOf(handle));
}

void NiGlobalStringTable::DecRefCount(GlobalStringHandle handle)
{
    // A count above 1 drops here without the lock; from 3 it simply becomes 2. Only a count of 1
    // goes on to the locked path.
    if (!handle || pl::atomicDecrementUnlessLast(countOf(handle)))
        return;
    // What may be the last reference is let go under the table lock, so that
    // no AddString can take the string between the count reaching 0 and its
    // removal, and no other thread can free it twice.
    NiGlobalStringTable* table = ms_pkTable;
    if (!table)
    {
        pl::atomicDecrement(countOf(handle));
        return;
    }
    NiCriticalSectionGuard guard(table->m_kCriticalSection);
    // Another thread may have raised the count while this one waited for the lock. It then drops
    // from 2 to 1 and the string stays.
    if (pl::atomicDecrement(countOf(handle)) == 0)
        table->RemoveLocked(handle);
}

std::uint32_t NiGlobalStringTable::GetRefCount(GlobalStringHandle handle)
{
    return handle ? pl::atomicLoad(countOf(handle)) : 0;
}

std::uint32_t NiGlobalStringTable::GetLength(GlobalStringHandle handle) { return handle ? lengthOf(handle) : 0; }

// A second call while a table exists does nothing.
void NiGlobalStringTable::_SDMInit(const NiMemObject* owner)
{
    if (!ms_pkTable)
        ms_pkTable = new (owner) NiGlobalStringTable();
}

void NiGlobalStringTable::_SDMShutdown()
{
    delete ms_pkTable;
    ms_pkTable = nullptr;
}

NiGlobalStringTable::~NiGlobalStringTable()
{
    // Strings still held at shutdown are freed with the table: their
    // handles must not be used afterwards.
    for (NiTPointerList<char*>& list : m_akHashArray)
        while (!list.IsEmpty())
        {
            // The list holds handles, and the allocated block starts HEADER_SIZE bytes earlier.
            _NiFree(list.RemoveHead() - HEADER_SIZE);
            --ms_stNumStrings;
        }
    _NiFree(m_pkIndex);
}
