// Attribute maps: presence bits, custom attributes, copying, the checked
// store for file values, and the typed-map factory.
#include "ui/kernel/VZKernel_AttributeMap.h"

#include <new>

namespace Vuzor
{

// Only the address of storage is kept here: in a typed map the structure is a member of the
// derived class and is not constructed yet. The heap is held by reference and must outlive the
// map, since Clear gives blocks back to it.
CAttributeMap::CAttributeMap(const STypeInfo2* type, unsigned char* storage, CVariantHeap& heap)
    : m_pTypeInfo(type), m_VariantHeap(heap), m_pStorage(storage)
{
}

// For a typed map the storage is already destroyed at this point. Its own destructor has called
// Clear, so no presence bit is left and this second call touches no field.
CAttributeMap::~CAttributeMap()
{
    Clear();
}

bool CAttributeMap::Has(std::uint32_t key) const
{
    SLocation where;
    return Locate(key, where);
}

// An unset declared attribute still answers with its declared code, so a result other than VT_NONE
// does not prove that a value is there; Has does. A set variant field answers with the type of the
// value inside it.
std::uint32_t CAttributeMap::GetType(std::uint32_t key) const
{
    if (key >= CHash::TOP_BIT)
    {
        if (const SVariantBase* custom = m_CustomAttributes.Get(key))
        {
            return custom->m_Type;
        }
    }
    const std::int32_t index = FindKnownAttribute(key);
    if (!IsDeclared(index))
    {
        return VT_NONE;
    }
    const auto i = static_cast<std::uint32_t>(index);
    const std::uint32_t code = m_pTypeInfo->attributeTypes[i];
    if (code == VT_VARIANT && GetAttrState(i))
    {
        return VariantField(i).m_Type;
    }
    return code;
}

// Call this only while the presence bit is set, as the bytes of an unset field may be stale.
// Afterwards the caller must clear the bit or store a new value, or the same block would be
// released twice.
void CAttributeMap::ReleaseField(std::uint32_t i)
{
    const std::uint32_t code = m_pTypeInfo->attributeTypes[i];
    if (code == VT_VARIANT)
    {
        m_VariantHeap.Clear(VariantField(i));
    }
    else if (IsArrayCode(code))
    {
        CVariantAllocator::Release(ArrayField(i).m_pPointer);
    }
}

// A custom attribute is looked for first, as in Locate. If the same name also has a set declared
// field, one call removes the custom value and the field's value becomes visible again.
bool CAttributeMap::Remove(std::uint32_t key)
{
    if (key >= CHash::TOP_BIT)
    {
        SVariantBase removed;
        if (m_CustomAttributes.Remove(key, &removed))
        {
            m_VariantHeap.Clear(removed);
            return true;
        }
    }
    const std::int32_t index = FindKnownAttribute(key);
    if (!IsDeclared(index) || !GetAttrState(static_cast<std::uint32_t>(index)))
    {
        return false;
    }
    // Other fields keep their bytes; the cleared bit makes them ignored.
    ReleaseField(static_cast<std::uint32_t>(index));
    SetAttrState(static_cast<std::uint32_t>(index), false);
    return true;
}

void CAttributeMap::Clear()
{
    for (std::uint32_t i = 0; i < DeclaredCount(); ++i)
    {
        if (GetAttrState(i))
        {
            ReleaseField(i);
        }
    }
    m_ullAttributeState = 0;
    for (CVariantMapIterator it(m_CustomAttributes); !it.IsDone(); ++it)
    {
        // What the variants own goes back to the heap while the map can still reach them; the
        // entries themselves are dropped afterwards.
        m_VariantHeap.Clear(*it.GetCurrentValue());
    }
    m_CustomAttributes.Clear();
}

// When the kinds do not match, the old values stay too, because the test comes before Clear. A
// single value that cannot be copied is left absent and the rest still go over.
void CAttributeMap::Copy(const CAttributeMap& other)
{
    if (&other == this || (m_pTypeInfo->kindMask & other.m_pTypeInfo->kindMask) == 0)
    {
        return;
    }
    Clear();
    for (std::uint32_t i = 0; i < DeclaredCount(); ++i)
    {
        if (other.GetAttrState(i))
        {
            Set(i, i, other);
        }
    }
    for (CVariantMapIterator it(other.m_CustomAttributes); !it.IsDone(); ++it)
    {
        SVariantBase copy = m_VariantHeap.DeepCopy(*it.GetCurrentValue());
        if (copy.m_Type != VT_NONE)
        {
            m_CustomAttributes.Set(it.GetCurrentKey(), copy);
        }
    }
}

// Wraps the bare block in a temporary variant so that DeepCopy can duplicate it by its code. The
// copy is made before the old block is released, so a failed copy leaves the field as it was, and
// block may even be the field's own.
bool CAttributeMap::CopyArrayIntoField(std::uint32_t index, std::uint32_t code, void* block)
{
    if (!IsDeclared(static_cast<std::int32_t>(index)))
    {
        return false;
    }
    SVariantBase source{};
    source.m_Type = code;
    source.m_Data.m_pPointer = block;
    SVariantBase copy = m_VariantHeap.DeepCopy(source);
    if (copy.m_Type == VT_NONE)
    {
        return false;
    }
    if (GetAttrState(index))
    {
        ReleaseField(index);
    }
    ArrayField(index) = copy.m_Data;
    SetAttrState(index, true);
    return true;
}

namespace
{
// Goes through the typed Get and Set, so their checks apply to both sides. Nothing is written when
// the read fails.
template <class T>
bool CopyValue(CAttributeMap& to, std::uint32_t key, std::uint32_t otherKey, const CAttributeMap& from)
{
    T value{};
    return from.Get(otherKey, value) && to.Set(key, value, true);
}
} // namespace

// The source's code picks the C++ type for the copy. For a set variant field that is the type of
// its content, so a float held in a variant is copied as a float.
bool CAttributeMap::Set(std::uint32_t key, const std::uint32_t& otherKey, const CAttributeMap& other)
{
    const std::uint32_t code = other.GetType(otherKey);
    switch (code)
    {
    case VT_BOOL:
        return CopyValue<bool>(*this, key, otherKey, other);
    case VT_INT8:
        return CopyValue<std::int8_t>(*this, key, otherKey, other);
    case VT_INT16:
        return CopyValue<std::int16_t>(*this, key, otherKey, other);
    case VT_INT32:
        return CopyValue<std::int32_t>(*this, key, otherKey, other);
    case VT_UINT8:
        return CopyValue<std::uint8_t>(*this, key, otherKey, other);
    case VT_UINT16:
        return CopyValue<std::uint16_t>(*this, key, otherKey, other);
    case VT_UINT32:
        return CopyValue<std::uint32_t>(*this, key, otherKey, other);
    case VT_FLOAT:
        return CopyValue<float>(*this, key, otherKey, other);
    case VT_ELEMENTREF:
        return CopyValue<void*>(*this, key, otherKey, other);
    case VT_VECTOR4:
        return CopyValue<_VECTOR4>(*this, key, otherKey, other);
    case VT_COLOR4:
        return CopyValue<_COLOR4>(*this, key, otherKey, other);
    case VT_MATRIX16:
        return CopyValue<_MATRIX16>(*this, key, otherKey, other);
    case VT_STRING:
        return CopyValue<TString>(*this, key, otherKey, other);
    default:
        break;
    }
    if (!IsArrayCode(code) || code > VT_ELEMENTREF_ARRAY)
    {
        return false;
    }
    // Arrays go from a declared array field to a declared array field.
    const std::int32_t from = other.FindKnownAttribute(otherKey);
    const std::int32_t to = DeclaredIndex(key, true);
    // The source's presence bit has to be tested here, because GetType also reports an array code
    // for an unset field, whose pointer may be stale.
    if (from < 0 || !IsDeclared(to) || !IsArrayCode(m_pTypeInfo->attributeTypes[to]) ||
        !other.GetAttrState(static_cast<std::uint32_t>(from)))
    {
        return false;
    }
    void* block = other.ArrayField(static_cast<std::uint32_t>(from)).m_pPointer;
    return block != nullptr && CopyArrayIntoField(static_cast<std::uint32_t>(to), code, block);
}

namespace
{
// The codes a value read from a file may carry.
bool IsValueCode(std::uint32_t code)
{
    return (code >= VT_BOOL && code <= VT_STRING && code != VT_MATRIX16) ||
           (code >= VT_BOOL_ARRAY && code <= VT_ELEMENTREF_ARRAY);
}
} // namespace

bool CAttributeMap::SetVariant(std::uint32_t key, const SVariantBase& value)
{
    const std::uint32_t code = value.m_Type;
    // Strings and arrays are reached through the pointer, so a null one is refused before anything
    // follows it.
    if (!IsValueCode(code) ||
        ((code == VT_STRING || IsArrayCode(code)) && value.m_Data.m_pPointer == nullptr))
    {
        return false;
    }
    const std::int32_t index = FindKnownAttribute(key);
    if (index < 0)
    {
        if (key < CHash::TOP_BIT)
        {
            return false;
        }
        // Copied before the old value is cleared, so a failed copy leaves the existing attribute
        // intact.
        SVariantBase copy = m_VariantHeap.DeepCopy(value);
        if (copy.m_Type == VT_NONE)
        {
            return false;
        }
        if (SVariantBase* existing = m_CustomAttributes.Get(key))
        {
            m_VariantHeap.Clear(*existing);
        }
        m_CustomAttributes.Set(key, copy);
        return true;
    }
    if (!IsDeclared(index))
    {
        return false;
    }
    const auto i = static_cast<std::uint32_t>(index);
    const std::uint32_t declared = m_pTypeInfo->attributeTypes[i];
    if (declared == VT_VARIANT)
    {
        if (IsArrayCode(code))
        {
            return false;
        }
        SVariantBase copy = m_VariantHeap.DeepCopy(value);
        if (copy.m_Type == VT_NONE)
        {
            return false;
        }
        // An unset field may hold stale bytes, so it is overwritten without being released.
        if (GetAttrState(i))
        {
            ReleaseField(i);
        }
        VariantField(i) = copy;
        SetAttrState(i, true);
        return true;
    }
    // Nothing is converted: a VT_INT32 value is refused for a VT_FLOAT field although both take 4
    // bytes.
    if (declared != code)
    {
        return false;
    }
    if (IsArrayCode(code))
    {
        return CopyArrayIntoField(i, code, value.m_Data.m_pPointer);
    }
    // The TString in the storage is a live object whether or not its bit is set, so plain
    // assignment works and replaces the old text.
    if (code == VT_STRING)
    {
        *reinterpret_cast<TString*>(Field(i)) = *CVariantHeap::StringOf(value);
    }
    else
    {
        // The width comes from the code, which equals the declared one here. A VT_INT16 value
        // copies 2 bytes; copying the variant's whole data would run into the neighbouring field.
        std::memcpy(Field(i), value.m_Data.m_Bytes, ScalarFieldWidth(code));
    }
    SetAttrState(i, true);
    return true;
}

// Returns a reference, not a copy: a stored string must not be used after its attribute is changed
// or removed, and defaultValue must outlive the result. A value of another type counts as not
// found.
const TString& CAttributeMap::String(std::uint32_t key, const TString& defaultValue, bool* found) const
{
    SLocation where;
    const TString* text = nullptr;
    if (Locate(key, where))
    {
        if (where.variant != nullptr)
        {
            if (where.variant->m_Type == VT_STRING)
            {
                text = CVariantHeap::StringOf(*where.variant);
            }
        }
        else if (where.code == VT_STRING)
        {
            text = reinterpret_cast<const TString*>(where.field);
        }
    }
    if (found != nullptr)
    {
        *found = text != nullptr;
    }
    return text != nullptr ? *text : defaultValue;
}

CAttributeMap* CAttributeMapFactory::Create(const std::uint64_t& typeID, CVariantHeap& heap)
{
    // The type list expands to one case per element type, so a type added to the list is handled
    // here without an edit. Two types with the same id would not compile.
    switch (typeID)
    {
#define VZ_CREATE_MAP(C, U, N, P)                                                                            \
    case TYPEID_##U:                                                                                         \
        return new ("CAttributeMap" #C, "VZAttributeMapFactory", "Create", __LINE__) CAttributeMap##C(heap);
        VZ_ELEMENT_TYPES(VZ_CREATE_MAP)
#undef VZ_CREATE_MAP
    default:
        return nullptr;
    }
}

} // namespace Vuzor
