// Variant storage: string objects and array blocks from the runtime's pool.
#include "ui/kernel/VZKernel_Variant.h"

#include <cstring>
#include <new>

namespace Vuzor
{

// Copied out with memcpy because the block is raw storage. The length counts element bytes only,
// so three floats answer 12 although their block takes 20. The block must not be null.
std::uint32_t CVariantAllocator::ByteLength(const void* block)
{
    std::uint32_t length;
    std::memcpy(&length, block, sizeof length);
    return length;
}

void CVariantAllocator::Release(void*& slot)
{
    if (slot != nullptr)
    {
        // Free gets the size that Allocate asked for, elements plus header, so the stored length
        // must still be intact here. Nulling the slot afterwards makes a second Release do
        // nothing.
        GetGlobalMemoryManager().Free(slot, static_cast<long>(ByteLength(slot) + ARRAY_HEADER));
        slot = nullptr;
    }
}

void* CVariantAllocator::Allocate(void*& slot, const void* source, std::uint32_t byteLength)
{
    // Only the byte length decides on reuse, not the element type: four floats written over four
    // 32-bit integers keep the 16-byte block, while five floats (20 bytes) replace it. The old
    // block goes first, so its values are lost even when no new one can be had.
    if (slot != nullptr && ByteLength(slot) != byteLength)
    {
        Release(slot);
    }
    if (slot == nullptr)
    {
        slot = GetGlobalMemoryManager().Allocate(static_cast<long>(byteLength + ARRAY_HEADER), "char[]",
                                                 "VZVariantAllocator", "Allocate", 103);
        if (slot == nullptr)
        {
            return nullptr;
        }
        // Must be stored before the block is used further, since ByteLength and Release read the
        // length from here.
        std::memcpy(slot, &byteLength, sizeof byteLength);
    }
    if (source != nullptr && byteLength > 0)
    {
        std::memcpy(Elements(slot), source, byteLength);
    }
    return Elements(slot);
}

void CVariantHeap::Release(SVariantBase& v)
{
    if (IsArrayCode(v.m_Type))
    {
        CVariantAllocator::Release(v.m_Data.m_pPointer);
    }
    else if (v.m_Type == VT_STRING)
    {
        TString* text = StringOf(v);
        DeleteTagged(text);
        v.m_Data.m_pPointer = nullptr;
    }
}

bool CVariantHeap::SetSimple(SVariantBase& v, std::uint32_t code)
{
    // A string variant always has its object; one without (a caller's
    // zeroed variant given the code by hand) gets one.
    if (v.m_Type == code && (code != VT_STRING || v.m_Data.m_pPointer != nullptr))
    {
        return true;
    }
    // Release goes by the old code to tell what v owns, so it has to run before the new code is
    // stored.
    Release(v);
    v.m_Type = code;
    if (code == VT_STRING)
    {
        void* text = new (sizeof(TString), "VZ_STRING", "VZVariantHeap", "SetSimple", 185) TString();
        if (text == nullptr)
        {
            v.m_Type = VT_NONE;
            return false;
        }
        v.m_Data.m_pPointer = text;
    }
    return true;
}

void CVariantHeap::Clear(SVariantBase& v)
{
    Release(v);
    v.m_Type = VT_NONE;
    v.m_Data.m_pPointer = nullptr;
}

SVariantBase CVariantHeap::DeepCopy(const SVariantBase& v)
{
    SVariantBase copy{};
    if (IsArrayCode(v.m_Type))
    {
        // An array without a block copies as code 0. An array of zero bytes does have a block and
        // stays an array in the copy.
        if (v.m_Data.m_pPointer == nullptr)
        {
            return copy;
        }
        void* block = v.m_Data.m_pPointer;
        if (m_Allocator.Allocate(copy.m_Data.m_pPointer, CVariantAllocator::Elements(block),
                                 CVariantAllocator::ByteLength(block)) != nullptr)
        {
            copy.m_Type = v.m_Type;
        }
        return copy;
    }
    if (v.m_Type == VT_STRING)
    {
        if (SetSimple(copy, VT_STRING) && v.m_Data.m_pPointer != nullptr)
        {
            *StringOf(copy) = *StringOf(v);
        }
        return copy;
    }
    copy = v;
    return copy;
}

bool CVariantHeap::Set(SVariantBase& v, const TString& text)
{
    if (!SetSimple(v, VT_STRING))
    {
        return false;
    }
    if (StringOf(v) != &text)
    {
        *StringOf(v) = text;
    }
    return true;
}

void* CVariantHeap::SetArray(SVariantBase& v, std::uint32_t code, const void* values,
                             std::uint32_t byteLength)
{
    if (!IsArrayCode(v.m_Type))
    {
        // A scalar's bytes must never be taken for a block address.
        Release(v);
        v.m_Data.m_pPointer = nullptr;
    }
    v.m_Type = code;
    void* elements = m_Allocator.Allocate(v.m_Data.m_pPointer, values, byteLength);
    if (elements == nullptr)
    {
        v.m_Type = VT_NONE;
    }
    return elements;
}

SVariantBase* CVariantMap::Set(const std::uint32_t& key, const SVariantBase& value)
{
    // A new key gets an entry first and is then overwritten like an old one. The answered address
    // stays good while other keys are added or removed, as std::map does not move its nodes.
    SVariantBase& stored = m_Map[key];
    stored = value;
    return &stored;
}

bool CVariantMap::Remove(const std::uint32_t& key, SVariantBase* removed)
{
    auto it = m_Map.find(key);
    if (it == m_Map.end())
    {
        return false;
    }
    if (removed != nullptr)
    {
        *removed = it->second;
    }
    m_Map.erase(it);
    return true;
}

} // namespace Vuzor
