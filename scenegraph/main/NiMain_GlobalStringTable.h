#pragma once
// The process-wide table of interned strings. A handle is the address of the
// characters of an interned block laid out as
//   u32 reference count | u32 length | characters | 0
// (the block padded to a multiple of 4); null is the empty string. The table
// keeps NUM_BUCKETS lists for its whole life and never rehashes, so a walk of
// a bucket grows with the strings it holds: beside the buckets it keeps an
// index that grows with them, where interning or removing a string costs the
// same however many there are.
#include <cstddef>
#include <cstdint>

#include "scenegraph/main/NiMain_MainSDM.h"
#include "scenegraph/main/NiMain_TList.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiGlobalStringTable : public NiMemObject
{
public:
    using GlobalStringHandle = char*;
    static constexpr GlobalStringHandle NULL_STRING = nullptr;
    static constexpr unsigned int NUM_BUCKETS = 513;
    static constexpr std::size_t HEADER_SIZE = 2 * sizeof(std::uint32_t);

    // The interned string equal to text with its count raised, or a new one
    // with count 1. Null for null text, and when the table does not exist or
    // memory runs out.
    static GlobalStringHandle AddString(const char* text);
    // Frees the string unless its count was raised again meanwhile.
    static void RemoveString(const GlobalStringHandle& handle);

    // Handle rules: atomic count changes; dropping the last reference
    // removes the string (under the table lock). Null handles are ignored.
    static void IncRefCount(GlobalStringHandle handle);
    static void DecRefCount(GlobalStringHandle handle);
    static std::uint32_t GetRefCount(GlobalStringHandle handle);
    static std::uint32_t GetLength(GlobalStringHandle handle);

    // The bucket of a string of the given exact length.
    static unsigned int HashFunction(const char* text, std::size_t length);

    static void _SDMInit(const NiMemObject* owner);
    static void _SDMShutdown();

    static std::size_t GetNumStrings() { return ms_stNumStrings; }
    static bool Exists() { return ms_pkTable != nullptr; }

    ~NiGlobalStringTable();

private:
    // One interned string in the index: its handle, its node in its bucket's
    // list and its hash before the bucket is taken (null handle: free).
    struct IndexSlot
    {
        char* m_pcHandle;
        NiTListIterator m_kPos;
        std::uint32_t m_uiHash;
    };

    NiGlobalStringTable() = default;
    void RemoveLocked(GlobalStringHandle handle);
    static std::uint32_t FullHash(const char* text, std::size_t length);
    unsigned int SlotOf(std::uint32_t hash) const;
    // The slot of the string equal to text, or of handle; null when absent.
    IndexSlot* FindText(const char* text, std::size_t length, std::uint32_t hash) const;
    IndexSlot* FindHandle(const char* handle, std::uint32_t hash) const;
    // Room for one more string; false when the index cannot grow.
    bool ReserveSlot();
    void PlaceSlot(const IndexSlot& entry);
    void FreeSlot(IndexSlot* slot);

    NiTPointerList<char*> m_akHashArray[NUM_BUCKETS];
    // Open addressing with linear probing over a power-of-two table kept at
    // most half full.
    IndexSlot* m_pkIndex = nullptr;
    unsigned int m_uiIndexCapacity = 0;
    unsigned int m_uiIndexCount = 0;
    NiCriticalSection m_kCriticalSection;

    static NiGlobalStringTable* ms_pkTable;
    static std::size_t ms_stNumStrings;
};
