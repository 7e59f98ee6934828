#pragma once
// Variants: the variant heap, which re-types, fills, copies and releases
// variants (and is the kernel's type registry as well), the ordered variant
// map that holds custom attributes by key, and its iterator.
//
// A variant of code 14 owns one string object; a variant of an array code
// owns one array block: a 32-bit byte length, then the elements. The
// elements start ARRAY_HEADER bytes into the block, which on this 64-bit
// host is 8 rather than 4 so that element ids are aligned.
#include <cstdint>
#include <map>

#include "ui/kernel/VZKernel_Memory.h"
#include "ui/kernel/VZKernel_TypeRegistry.h"
#include "ui/kernel/VZKernel_Values.h"

namespace Vuzor
{

// The value type code of each scalar value type.
template <class T> struct SValueCode;
#define VZ_VALUE_CODE(T, CODE)                                                                               \
    template <> struct SValueCode<T>                                                                         \
    {                                                                                                        \
        static constexpr std::uint32_t value = CODE;                                                         \
    };
VZ_VALUE_CODE(bool, VT_BOOL)
VZ_VALUE_CODE(std::int8_t, VT_INT8)
VZ_VALUE_CODE(std::int16_t, VT_INT16)
VZ_VALUE_CODE(std::int32_t, VT_INT32)
VZ_VALUE_CODE(std::uint8_t, VT_UINT8)
VZ_VALUE_CODE(std::uint16_t, VT_UINT16)
VZ_VALUE_CODE(std::uint32_t, VT_UINT32)
VZ_VALUE_CODE(float, VT_FLOAT)
VZ_VALUE_CODE(void*, VT_ELEMENTREF)
VZ_VALUE_CODE(_VECTOR4, VT_VECTOR4)
VZ_VALUE_CODE(_COLOR4, VT_COLOR4)
VZ_VALUE_CODE(_MATRIX16, VT_MATRIX16)
VZ_VALUE_CODE(TString, VT_STRING)
#undef VZ_VALUE_CODE

// The array code of each element type an array may hold: its value code
// plus VT_ARRAY_OFFSET (no arrays of vectors, colours, matrices or strings).
template <class E> struct SArrayCode
{
    static_assert(SValueCode<E>::value <= VT_ELEMENTREF, "no array of this type");
    static constexpr std::uint32_t value = SValueCode<E>::value + VT_ARRAY_OFFSET;
};

class CVariantAllocator
{
public:
    static constexpr std::uint32_t ARRAY_HEADER = 8;

    // Makes slot hold a block for byteLength bytes (keeping a block of that
    // length, replacing one of another length), copies source into it when
    // given, and answers the elements' address; null when no block can be
    // had (slot is then null).
    void* Allocate(void*& slot, const void* source, std::uint32_t byteLength);
    static void Release(void*& slot);
    static std::uint32_t ByteLength(const void* block);
    static void* Elements(void* block) { return static_cast<unsigned char*>(block) + ARRAY_HEADER; }
};

class CVariantHeap : public CAttributeTypeManager
{
public:
    // Gives v the code, releasing what v owned under another code; a string
    // code makes an empty string. False (v left with code 0) when the string
    // cannot be made.
    bool SetSimple(SVariantBase& v, std::uint32_t code);
    // Releases v's storage; code 0, first data word null.
    void Clear(SVariantBase& v);
    // An independent copy; code 0 when its storage cannot be had.
    SVariantBase DeepCopy(const SVariantBase& v);
    // Makes v a string holding a copy of text.
    bool Set(SVariantBase& v, const TString& text);
    // Makes v an array of count elements copied from values (or left as they
    // were when values is null); answers the elements, null on failure.
    template <class E> E* Set(SVariantBase& v, const E* values, std::uint32_t count)
    {
        return static_cast<E*>(SetArray(v, SArrayCode<E>::value, values, count * sizeof(E)));
    }
    void* SetArray(SVariantBase& v, std::uint32_t code, const void* values, std::uint32_t byteLength);

    static TString* StringOf(const SVariantBase& v) { return static_cast<TString*>(v.m_Data.m_pPointer); }

private:
    void Release(SVariantBase& v);

    CVariantAllocator m_Allocator;
};

class CVariantMap
{
public:
    using TMap = std::map<std::uint32_t, SVariantBase, std::less<std::uint32_t>,
                          CAllocator<std::pair<const std::uint32_t, SVariantBase>>>;

    // Stores a bitwise copy of value under key (what was there is
    // overwritten, not released) and answers the stored variant.
    SVariantBase* Set(const std::uint32_t& key, const SVariantBase& value);
    SVariantBase* Get(const std::uint32_t& key)
    {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }
    const SVariantBase* Get(const std::uint32_t& key) const
    {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }
    bool Has(const std::uint32_t& key) const { return m_Map.find(key) != m_Map.end(); }
    // Moves the entry's variant into removed (when given) and drops the
    // entry; false when there is none.
    bool Remove(const std::uint32_t& key, SVariantBase* removed);
    void Clear() { m_Map.clear(); }
    std::size_t Count() const { return m_Map.size(); }

private:
    friend class CVariantMapIterator;
    TMap m_Map;
};

// Walks a variant map in ascending key order. The values may be changed
// through it; the entry it stands on must not be removed.
class CVariantMapIterator
{
public:
    explicit CVariantMapIterator(const CVariantMap& map) : m_pMap(&map), m_Current(map.m_Map.begin()) {}
    void Reset() { m_Current = m_pMap->m_Map.begin(); }
    CVariantMapIterator& operator++()
    {
        ++m_Current;
        return *this;
    }
    bool IsDone() const { return m_Current == m_pMap->m_Map.end(); }
    std::uint32_t GetCurrentKey() const { return m_Current->first; }
    SVariantBase* GetCurrentValue() const { return const_cast<SVariantBase*>(&m_Current->second); }

private:
    const CVariantMap* m_pMap;
    CVariantMap::TMap::const_iterator m_Current;
};

} // namespace Vuzor
