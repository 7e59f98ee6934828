#pragma once
// The attribute map of one element: declared attributes in the fixed fields
// of the type's storage structure, with one presence bit each, and custom
// attributes as variants in an ordered map under their name hashes. A key
// below 0x80000000 is a declared index; a key from 0x80000000 up is a name
// hash, resolved to a declared index when the type declares the name.
//
// The typed operations do not trust their arguments where a wrong one would
// reach outside a field: an index at or past the type's attribute count
// holds nothing, and a value that does not fit the declared field (a string
// into a number, a vector into a bool, an array anywhere but an array
// field) is refused rather than written. SetVariant is the checked entry
// for values read from files. A read takes a value only as the type it was
// stored as (a declared field's code, a variant's own): anything else is
// refused, never its bytes taken for another type's.
// Limitations:
// [ ] a variant form of 4x4 matrices: only a declared matrix field holds one
// [ ] arrays in variant fields: only declared array fields and custom attributes hold them
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ui/kernel/VZKernel_TypeRegistry.h"
#include "ui/kernel/VZKernel_Variant.h"

namespace Vuzor
{

// Bytes a declared field of a scalar code occupies; 0 for codes whose field
// is an object (string, array, variant).
constexpr std::uint32_t ScalarFieldWidth(std::uint32_t code)
{
    switch (code)
    {
    case VT_BOOL:
    case VT_INT8:
    case VT_UINT8:
        return 1;
    case VT_INT16:
    case VT_UINT16:
        return 2;
    case VT_INT32:
    case VT_UINT32:
    case VT_FLOAT:
    case VT_COLOR4:
        return 4;
    case VT_ELEMENTREF:
        return sizeof(void*);
    case VT_VECTOR4:
        return sizeof(_VECTOR4);
    case VT_MATRIX16:
        return sizeof(_MATRIX16);
    default:
        return 0;
    }
}

class CAttributeMap
{
public:
    CAttributeMap(const STypeInfo2* type, unsigned char* storage, CVariantHeap& heap);
    virtual ~CAttributeMap();
    CAttributeMap(const CAttributeMap&) = delete;
    CAttributeMap& operator=(const CAttributeMap&) = delete;

    const STypeInfo2* GetTypeInfo() const { return m_pTypeInfo; }
    CVariantHeap& GetVariantHeap() const { return m_VariantHeap; }
    const CVariantMap& GetCustomAttributes() const { return m_CustomAttributes; }

    // Removes every value.
    void Clear();
    // Replaces this map's values with copies of other's, index to index;
    // nothing when other is this map or the two types share no kind bit.
    void Copy(const CAttributeMap& other);
    // Copies other's value under otherKey into this map under key; true when
    // a value was copied.
    bool Set(std::uint32_t key, const std::uint32_t& otherKey, const CAttributeMap& other);
    // The checked store for values from files: a declared attribute takes
    // only a value of its own code (any scalar or string for a variant
    // field), an index must be below the attribute count, an undeclared name
    // becomes a custom attribute. The value is deep-copied; false when it
    // was not stored.
    bool SetVariant(std::uint32_t key, const SVariantBase& value);

    bool Has(std::uint32_t key) const;
    std::uint32_t GetType(std::uint32_t key) const;
    bool Remove(std::uint32_t key);
    // A name hash's declared index or -1; an index unchanged.
    std::int32_t FindKnownAttribute(std::uint32_t key) const { return m_pTypeInfo->FindAttribute(key); }
    bool GetAttrState(std::uint32_t index) const
    {
        return index < MAX_ATTRIBUTES && (m_ullAttributeState & (std::uint64_t{1} << index)) != 0;
    }
    void SetAttrState(std::uint32_t index, bool set)
    {
        if (index < MAX_ATTRIBUTES)
        {
            const std::uint64_t bit = std::uint64_t{1} << index;
            m_ullAttributeState = set ? (m_ullAttributeState | bit) : (m_ullAttributeState & ~bit);
        }
    }

    // Scalars and strings.
    template <class T> bool Set(std::uint32_t key, const T& value, bool resolve);
    template <class T> bool Get(std::uint32_t key, T& out) const;
    // The value, or defaultValue when there is none.
    template <class T> T GetOr(std::uint32_t key, const T& defaultValue, bool* found = nullptr) const
    {
        T value = defaultValue;
        const bool has = Get(key, value);
        if (found != nullptr)
        {
            *found = has;
        }
        return has ? value : defaultValue;
    }
    bool Boolean(std::uint32_t key, bool d, bool* found = nullptr) const { return GetOr(key, d, found); }
    std::int16_t Int16(std::uint32_t key, std::int16_t d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    std::int32_t Int32(std::uint32_t key, std::int32_t d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    float Float(std::uint32_t key, float d, bool* found = nullptr) const { return GetOr(key, d, found); }
    std::uint8_t UInt8(std::uint32_t key, std::uint8_t d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    std::uint16_t UInt16(std::uint32_t key, std::uint16_t d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    std::uint32_t UInt32(std::uint32_t key, std::uint32_t d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    void* ElementRef(std::uint32_t key, void* d, bool* found = nullptr) const { return GetOr(key, d, found); }
    _VECTOR4 Vector4(std::uint32_t key, const _VECTOR4& d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    _COLOR4 Color4(std::uint32_t key, const _COLOR4& d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    _MATRIX16 Matrix16(std::uint32_t key, const _MATRIX16& d, bool* found = nullptr) const
    {
        return GetOr(key, d, found);
    }
    // The stored string itself, or defaultValue.
    const TString& String(std::uint32_t key, const TString& defaultValue, bool* found = nullptr) const;

    // Arrays: the stored elements' address, null when nothing was stored.
    template <class E> E* Set(std::uint32_t key, const E* values, std::uint32_t count, bool resolve);
    template <class E> bool Get(std::uint32_t key, E*& elements, std::uint32_t* count) const;
    template <class E> const E* GetArrayOr(std::uint32_t key, const E* defaultElements, bool* found) const
    {
        E* elements = nullptr;
        const bool has = Get(key, elements, nullptr);
        if (found != nullptr)
        {
            *found = has;
        }
        return has ? elements : defaultElements;
    }
    const std::int32_t* Int32Array(std::uint32_t key, std::uint32_t /*defaultCount*/, const std::int32_t* d,
                                   bool* found = nullptr) const
    {
        return GetArrayOr(key, d, found);
    }
    const std::uint8_t* UInt8Array(std::uint32_t key, std::uint32_t /*defaultCount*/, const std::uint8_t* d,
                                   bool* found = nullptr) const
    {
        return GetArrayOr(key, d, found);
    }
    const float* FloatArray(std::uint32_t key, std::uint32_t /*defaultCount*/, const float* d,
                            bool* found = nullptr) const
    {
        return GetArrayOr(key, d, found);
    }

private:
    // Where a key's value lives: nowhere, a declared field, or a variant (a
    // custom attribute or a variant field).
    struct SLocation
    {
        std::int32_t index = -1;               // the declared index, or -1
        const unsigned char* field = nullptr;  // a declared field that is not a variant field
        std::uint32_t code = VT_NONE;          // that field's declared code
        const SVariantBase* variant = nullptr; // a custom attribute or a variant field
    };
    bool Locate(std::uint32_t key, SLocation& where) const;
    // Whether index names a declared attribute of this map's type.
    bool IsDeclared(std::int32_t index) const
    {
        return index >= 0 && static_cast<std::uint32_t>(index) < DeclaredCount();
    }
    std::uint32_t DeclaredCount() const
    {
        return m_pTypeInfo->attributeCount < MAX_ATTRIBUTES ? m_pTypeInfo->attributeCount : MAX_ATTRIBUTES;
    }
    // The declared index a key resolves to for storing, or -1.
    std::int32_t DeclaredIndex(std::uint32_t key, bool resolve) const
    {
        if (key < CHash::TOP_BIT)
        {
            return static_cast<std::int32_t>(key);
        }
        return resolve ? FindKnownAttribute(key) : -1;
    }
    unsigned char* Field(std::uint32_t index) const
    {
        return m_pStorage + m_pTypeInfo->attributeOffsets[index];
    }
    SVariantBase& VariantField(std::uint32_t index) const
    {
        return *reinterpret_cast<SVariantBase*>(Field(index));
    }
    UVariantData& ArrayField(std::uint32_t index) const
    {
        return *reinterpret_cast<UVariantData*>(Field(index));
    }
    void ReleaseField(std::uint32_t index);
    // Replaces a declared array field's block with a copy of block's.
    bool CopyArrayIntoField(std::uint32_t index, std::uint32_t code, void* block);
    template <class T> bool WriteVariant(SVariantBase& v, const T& value);
    template <class T> static bool ReadVariant(const SVariantBase& v, T& out);
    template <class T>
    static bool ReadBytes(const unsigned char* bytes, std::uint32_t code, std::uint32_t width, T& out);

    const STypeInfo2* m_pTypeInfo;
    CVariantHeap& m_VariantHeap;
    std::uint64_t m_ullAttributeState = 0;
    CVariantMap m_CustomAttributes;
    unsigned char* m_pStorage;
};

inline bool CAttributeMap::Locate(std::uint32_t key, SLocation& where) const
{
    std::int32_t index;
    if (key < CHash::TOP_BIT)
    {
        index = static_cast<std::int32_t>(key);
    }
    else
    {
        if (const SVariantBase* custom = m_CustomAttributes.Get(key))
        {
            where.variant = custom;
            return true;
        }
        index = FindKnownAttribute(key);
    }
    if (!IsDeclared(index) || !GetAttrState(static_cast<std::uint32_t>(index)))
    {
        return false;
    }
    const auto i = static_cast<std::uint32_t>(index);
    where.index = index;
    where.code = m_pTypeInfo->attributeTypes[i];
    if (where.code == VT_VARIANT)
    {
        where.variant = &VariantField(i);
    }
    else
    {
        where.field = Field(i);
    }
    return true;
}

template <class T>
bool CAttributeMap::ReadBytes(const unsigned char* bytes, std::uint32_t code, std::uint32_t width, T& out)
{
    // A value is read only as the type it was stored as. Its bytes read as
    // another type would let whoever wrote it (a script, a file) choose what
    // a reader takes them for: an integer read as an element id, a string's
    // storage read as a number.
    if (code != SValueCode<T>::value || width < sizeof(T))
    {
        return false;
    }
    std::memcpy(&out, bytes, sizeof(T));
    return true;
}

template <class T> bool CAttributeMap::ReadVariant(const SVariantBase& v, T& out)
{
    if constexpr (std::is_same_v<T, TString>)
    {
        if (v.m_Type != VT_STRING || v.m_Data.m_pPointer == nullptr)
        {
            return false;
        }
        out = *CVariantHeap::StringOf(v);
        return true;
    }
    else if constexpr (std::is_same_v<T, _MATRIX16>)
    {
        return false;
    }
    else
    {
        return ReadBytes(v.m_Data.m_Bytes, v.m_Type, sizeof v.m_Data, out);
    }
}

template <class T> bool CAttributeMap::WriteVariant(SVariantBase& v, const T& value)
{
    if constexpr (std::is_same_v<T, TString>)
    {
        return m_VariantHeap.Set(v, value);
    }
    else if constexpr (std::is_same_v<T, _MATRIX16>)
    {
        return false;
    }
    else
    {
        if (!m_VariantHeap.SetSimple(v, SValueCode<T>::value))
        {
            return false;
        }
        std::memcpy(v.m_Data.m_Bytes, &value, sizeof(T));
        return true;
    }
}

template <class T> bool CAttributeMap::Set(std::uint32_t key, const T& value, bool resolve)
{
    const std::int32_t index = DeclaredIndex(key, resolve);
    if (index >= 0)
    {
        if (!IsDeclared(index))
        {
            return false;
        }
        const auto i = static_cast<std::uint32_t>(index);
        const std::uint32_t code = m_pTypeInfo->attributeTypes[i];
        if (code == VT_VARIANT)
        {
            SVariantBase& field = VariantField(i);
            if (!GetAttrState(i))
            {
                // A stale value is not the field's to release.
                field.m_Type = VT_NONE;
                field.m_Data.m_pPointer = nullptr;
            }
            if (!WriteVariant(field, value))
            {
                return false;
            }
        }
        else if constexpr (std::is_same_v<T, TString>)
        {
            if (code != VT_STRING)
            {
                return false;
            }
            *reinterpret_cast<TString*>(Field(i)) = value;
        }
        else
        {
            if (ScalarFieldWidth(code) < sizeof(T))
            {
                return false;
            }
            std::memcpy(Field(i), &value, sizeof(T));
        }
        SetAttrState(i, true);
        return true;
    }
    if (key < CHash::TOP_BIT)
    {
        return false;
    }
    if (SVariantBase* existing = m_CustomAttributes.Get(key))
    {
        return WriteVariant(*existing, value);
    }
    SVariantBase fresh{};
    if (!WriteVariant(fresh, value))
    {
        return false;
    }
    m_CustomAttributes.Set(key, fresh);
    return true;
}

template <class T> bool CAttributeMap::Get(std::uint32_t key, T& out) const
{
    SLocation where;
    if (!Locate(key, where))
    {
        return false;
    }
    if (where.variant != nullptr)
    {
        return ReadVariant(*where.variant, out);
    }
    if constexpr (std::is_same_v<T, TString>)
    {
        if (where.code != VT_STRING)
        {
            return false;
        }
        out = *reinterpret_cast<const TString*>(where.field);
        return true;
    }
    else
    {
        return ReadBytes(where.field, where.code, ScalarFieldWidth(where.code), out);
    }
}

template <class E>
E* CAttributeMap::Set(std::uint32_t key, const E* values, std::uint32_t count, bool resolve)
{
    const std::int32_t index = DeclaredIndex(key, resolve);
    if (index >= 0)
    {
        if (!IsDeclared(index) || !IsArrayCode(m_pTypeInfo->attributeTypes[index]))
        {
            return nullptr;
        }
        const auto i = static_cast<std::uint32_t>(index);
        SVariantBase temporary{};
        if (GetAttrState(i))
        {
            temporary.m_Type = SArrayCode<E>::value;
            temporary.m_Data = ArrayField(i);
        }
        E* elements = m_VariantHeap.Set(temporary, values, count);
        ArrayField(i) = temporary.m_Data;
        SetAttrState(i, elements != nullptr);
        return elements;
    }
    if (key < CHash::TOP_BIT)
    {
        return nullptr;
    }
    if (SVariantBase* existing = m_CustomAttributes.Get(key))
    {
        E* elements = m_VariantHeap.Set(*existing, values, count);
        if (elements == nullptr)
        {
            m_CustomAttributes.Remove(key, nullptr);
        }
        return elements;
    }
    SVariantBase fresh{};
    E* elements = m_VariantHeap.Set(fresh, values, count);
    if (elements != nullptr)
    {
        m_CustomAttributes.Set(key, fresh);
    }
    return elements;
}

template <class E> bool CAttributeMap::Get(std::uint32_t key, E*& elements, std::uint32_t* count) const
{
    // Arrays too are read only as what they hold; a bool array, which has
    // no read of its own, reads as its bytes, each 0 or 1.
    const auto holds = [](std::uint32_t code)
    {
        return code == SArrayCode<E>::value ||
               (std::is_same_v<E, std::uint8_t> && code == SArrayCode<bool>::value);
    };
    SLocation where;
    if (!Locate(key, where))
    {
        return false;
    }
    void* block = nullptr;
    if (where.variant != nullptr)
    {
        if (!holds(where.variant->m_Type) || where.index >= 0)
        {
            return false; // not an array of E, or a variant field, which holds none
        }
        block = where.variant->m_Data.m_pPointer;
    }
    else if (holds(where.code))
    {
        block = reinterpret_cast<const UVariantData*>(where.field)->m_pPointer;
    }
    if (block == nullptr)
    {
        return false;
    }
    elements = static_cast<E*>(CVariantAllocator::Elements(block));
    if (count != nullptr)
    {
        *count = CVariantAllocator::ByteLength(block) / static_cast<std::uint32_t>(sizeof(E));
    }
    return true;
}

// A typed map: the base bound to its type's record, with the type's storage
// structure inside it.
template <class Storage, STypeInfo2* Record> class CAttributeMapT : public CAttributeMap
{
public:
    static constexpr const STypeInfo2* s_TypeInfo = Record;

    explicit CAttributeMapT(CVariantHeap& heap)
        : CAttributeMap(Record, reinterpret_cast<unsigned char*>(&m_Storage), heap), m_Storage{}
    {
    }
    // What the fields own goes back before the fields themselves do.
    ~CAttributeMapT() override { Clear(); }

private:
    Storage m_Storage;
};

#define VZ_MAP_CLASS(C, U, N, P) using CAttributeMap##C = CAttributeMapT<SAttributeMap##C, &s_##C##TypeInfo>;
VZ_ELEMENT_TYPES(VZ_MAP_CLASS)
#undef VZ_MAP_CLASS

class CAttributeMapFactory
{
public:
    // A new typed map for exactly one of the 38 type ids, null for any other
    // value or when the pool is exhausted. Dispose of it by running its
    // destructor in place and handing it to CMemoryFilter::Free.
    CAttributeMap* Create(const std::uint64_t& typeID, CVariantHeap& heap);
};

} // namespace Vuzor
