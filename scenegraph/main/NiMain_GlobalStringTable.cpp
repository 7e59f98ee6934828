#include "scenegraph/main/NiMain_GlobalStringTable.h"

#include <cstring>

#include "platform/Threads/plThreads_RecursiveMutex.h"

NiGlobalStringTable* NiGlobalStringTable::ms_pkTable = nullptr;
std::size_t NiGlobalStringTable::ms_stNumStrings = 0;

namespace
{
std::uint32_t& countOf(char* handle) { return *reinterpret_cast<std::uint32_t*>(handle - 8); }
std::uint32_t lengthOf(const char* handle) { return *reinterpret_cast<const std::uint32_t*>(handle - 4); }
} // namespace

unsigned int NiGlobalStringTable::HashFunction(const char* text, std::size_t length)
{
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(text[i])));
    return h % NUM_BUCKETS;
}

NiGlobalStringTable::GlobalStringHandle NiGlobalStringTable::AddString(const char* text)
{
    NiGlobalStringTable* table = ms_pkTable;
    if (!text || !table)
        return NULL_STRING;
    const std::size_t length = std::strlen(text);
    if (length > 0xFFFFFFF0u)
        return NULL_STRING;
    const unsigned int bucket = HashFunction(text, length);

    NiCriticalSectionGuard guard(table->m_kCriticalSection);
    NiTPointerList<char*>& list = table->m_akHashArray[bucket];
    for (NiTListIterator pos = list.GetHeadPos(); pos;)
    {
        char* handle = list.GetNext(pos);
        if (lengthOf(handle) == length && std::memcmp(handle, text, length) == 0)
        {
            pl::atomicIncrement(countOf(handle));
            return handle;
        }
    }
    const std::size_t size = (HEADER_SIZE + length + 1 + 3) & ~static_cast<std::size_t>(3);
    auto* block = static_cast<char*>(_NiMalloc(size, 4, table));
    if (!block)
        return NULL_STRING;
    const std::uint32_t header[2] = {1u, static_cast<std::uint32_t>(length)};
    std::memcpy(block, header, sizeof(header));
    char* handle = block + HEADER_SIZE;
    std::memcpy(handle, text, length + 1);
    if (!list.AddHead(handle))
    {
        _NiFree(block);
        return NULL_STRING;
    }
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

void NiGlobalStringTable::RemoveLocked(GlobalStringHandle handle)
{
    // A string taken again since its count reached 0 stays.
    if (pl::atomicLoad(countOf(handle)) != 0)
        return;
    NiTPointerList<char*>& list = m_akHashArray[HashFunction(handle, lengthOf(handle))];
    NiTListIterator pos = list.FindPos(handle);
    if (!pos)
        return;
    list.RemovePos(pos);
    _NiFree(handle - HEADER_SIZE);
    --ms_stNumStrings;
}

void NiGlobalStringTable::IncRefCount(GlobalStringHandle handle)
{
    if (handle)
        pl::atomicIncrement(countOf(handle));
}

void NiGlobalStringTable::DecRefCount(GlobalStringHandle handle)
{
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
    if (pl::atomicDecrement(countOf(handle)) == 0)
        table->RemoveLocked(handle);
}

std::uint32_t NiGlobalStringTable::GetRefCount(GlobalStringHandle handle)
{
    return handle ? pl::atomicLoad(countOf(handle)) : 0;
}

std::uint32_t NiGlobalStringTable::GetLength(GlobalStringHandle handle) { return handle ? lengthOf(handle) : 0; }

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
            _NiFree(list.RemoveHead() - HEADER_SIZE);
            --ms_stNumStrings;
        }
}
