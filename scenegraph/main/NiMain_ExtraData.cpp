/*
 * Loads, links, saves, compares and copies named extra data, plain or with a block of bytes. Newer
 * files store a name; older ones store a link and a byte count, and LinkObject later resolves that
 * link into the chain pointer. A binary object owns its block: AdoptData is where blocks change
 * hands, and the destructor frees the last one.
 */
#include "scenegraph/main/NiMain_ExtraData.h"

#include <cstring>

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiExtraData, NiObject);
NiImplementRTTI(NiBinaryExtraData, NiExtraData);
NiImplementRTTI(NiVertWeightsExtraData, NiExtraData);

namespace
{
constexpr std::uint32_t NAMED_EXTRA_DATA = NiStream::GetVersion(5, 0, 0, 11);
constexpr std::uint32_t STRING_TABLE = NiStream::GetVersion(20, 1, 0, 1);
} // namespace

NiObject* NiExtraData::CreateObject(const NiMemObject* owner) { return new (owner) NiExtraData(); }

void NiExtraData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    if (stream.GetFileVersion() >= NAMED_EXTRA_DATA)
    {
        if (stream.GetFileVersion() >= STRING_TABLE)
            stream.LoadFixedString(m_kName);
        else
            stream.LoadCStringAsFixedString(m_kName);
        return;
    }
    stream.ReadLinkID();
    std::uint32_t bytes = 0;
    // Only an object of exactly this class turns into a binary one; for a derived class the base
    // part ends here and its own loading goes on.
    if (!stream.Read(bytes) || bytes == 0 || GetRTTI() != &NiExtraData::ms_RTTI)
        return;
    if (!stream.CheckCount(bytes, 1, "extra data size"))
        return;
    auto* block = static_cast<std::uint8_t*>(_NiMalloc(bytes, 4, stream.GetOwner()));
    auto* binary = new (stream.GetOwner()) NiBinaryExtraData();
    if (!block || !binary)
    {
        _NiFree(block);
        delete binary;
        stream.SetOutOfMemory();
        return;
    }
    // The block gets its owner before it is filled, so it is released with the object even if the
    // read falls short.
    binary->AdoptData(block, bytes);
    stream.ReadBytes(block, bytes);
    // Releases this object: nothing below may touch it.
    stream.ChangeObject(binary);
}

void NiExtraData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    // The base class takes its links first, matching the order in which LoadBinary read them.
    if (stream.GetFileVersion() < NAMED_EXTRA_DATA)
        m_pkNextInChain = NiDynamicCast<NiExtraData>(stream.GetObjectFromLinkID());
}

bool NiExtraData::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
        return false;
    return stream.RegisterFixedString(m_kName);
}

void NiExtraData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveFixedString(m_kName);
}

bool NiExtraData::IsEqual(NiObject* other)
{
    return NiObject::IsEqual(other) && static_cast<NiExtraData*>(other)->m_kName == m_kName;
}

void NiExtraData::CopyMembers(NiExtraData* clone, NiCloningProcess& process)
{
    NiObject::CopyMembers(clone, process);
    clone->m_kName = m_kName;
}

// ---------------------------------------------------------------- binary

NiObject* NiBinaryExtraData::CreateObject(const NiMemObject* owner) { return new (owner) NiBinaryExtraData(); }

NiBinaryExtraData::~NiBinaryExtraData() { _NiFree(m_pucData); }

bool NiBinaryExtraData::SetData(const void* data, std::uint32_t size)
{
    std::uint8_t* block = nullptr;
    if (data && size)
    {
        block = static_cast<std::uint8_t*>(_NiMalloc(size, 4, this));
        if (!block)
            return false;
        // Copied before AdoptData frees the old block, so data may even point into the bytes now
        // held.
        std::memcpy(block, data, size);
    }
    AdoptData(block, block ? size : 0);
    return true;
}

void NiBinaryExtraData::AdoptData(std::uint8_t* data, std::uint32_t size)
{
    // Adopting the block already held must not free it; only the size then changes.
    if (data != m_pucData)
        _NiFree(m_pucData);
    m_pucData = data;
    m_uiSize = data ? size : 0;
}

NiObject* NiBinaryExtraData::CreateClone(NiCloningProcess& process)
{
    auto* clone = new NiBinaryExtraData();
    if (!clone)
        return nullptr;
    // Unlike extra data that clones share, this class gives the clone its own block, so later
    // changes to one leave the other alone.
    NiExtraData::CopyMembers(clone, process);
    clone->SetData(m_pucData, m_uiSize);
    return clone;
}

void NiBinaryExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    std::uint32_t size = 0;
    // A size of 0 ends the record, just as SaveBinary writes no bytes after it.
    if (!stream.Read(size) || size == 0 || !stream.CheckCount(size, 1, "binary extra data size"))
        return;
    auto* block = static_cast<std::uint8_t*>(_NiMalloc(size, 4, stream.GetOwner()));
    if (!block)
    {
        stream.SetOutOfMemory();
        return;
    }
    stream.ReadBytes(block, size);
    AdoptData(block, size);
}

void NiBinaryExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_uiSize);
    if (m_uiSize)
        stream.WriteBytes(m_pucData, m_uiSize);
}

bool NiBinaryExtraData::IsEqual(NiObject* other)
{
    auto* b = NiDynamicCast<NiBinaryExtraData>(other);
    if (!b || b->m_uiSize != m_uiSize)
        return false;
    // Two empty objects are equal without memcmp, which would otherwise be handed null pointers.
    return m_uiSize == 0 || std::memcmp(b->m_pucData, m_pucData, m_uiSize) == 0;
}
