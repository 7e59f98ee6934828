#pragma once
// The process-wide table of interned strings. A handle is the address of the
// characters of an interned block laid out as
//   u32 reference count | u32 length | characters | 0
// (the block padded to a multiple of 4); null is the empty string. The table
// keeps NUM_BUCKETS lists for its whole life and never rehashes.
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
    NiGlobalStringTable() = default;
    void RemoveLocked(GlobalStringHandle handle);

    NiTPointerList<char*> m_akHashArray[NUM_BUCKETS];
    NiCriticalSection m_kCriticalSection;

    static NiGlobalStringTable* ms_pkTable;
    static std::size_t ms_stNumStrings;
};
