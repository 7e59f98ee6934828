/*
 * Carries out the two-pass clone, the base-level stream steps and the carving of pieces from a
 * group's memory block. Clone makes one process with two maps; CreateClone builds the copies,
 * CopyMembers records each source with its copy, and ProcessClone then walks the sources again to
 * mark them. NiObjectGroup hands out its block front to back by moving a free pointer.
 */
#include "scenegraph/main/NiMain_Object.h"

#include <cstring>

#include "scenegraph/main/NiMain_ObjectNET.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRootRTTI(NiObject);

NiCloningProcess::NiCloningProcess(CopyType copyType, char appendChar)
    : m_pkCloneMap(new NiTPointerMap<NiObject*, NiObject*>(MAP_BUCKETS)),
      m_pkProcessMap(new NiTPointerMap<NiObject*, bool>(MAP_BUCKETS)), m_eCopyType(copyType),
      m_cAppendChar(appendChar)
{
}

NiCloningProcess::~NiCloningProcess()
{
    delete m_pkCloneMap;
    delete m_pkProcessMap;
}

NiObject* NiObject::Clone()
{
    NiCloningProcess process(NiObjectNET::ms_eCopyType, NiObjectNET::ms_cAppendCharacter);
    if (!process.IsValid())
        return nullptr;
    // ProcessClone is called on the source, not on the copy, and only after CreateClone has
    // returned, so the source-to-copy pairs are already in the map.
    NiObject* clone = CreateClone(process);
    if (clone)
        ProcessClone(process);
    return clone;
}

NiObject* NiObject::CreateSharedClone(NiCloningProcess& process)
{
    NiObject* clone = nullptr;
    if (process.m_pkCloneMap && process.m_pkCloneMap->Lookup(this, clone))
        return clone;
    return CreateClone(process);
}

NiObject* NiObject::CreateClone(NiCloningProcess&) { return this; }

void NiObject::ProcessClone(NiCloningProcess& process)
{
    if (process.m_pkProcessMap)
        process.m_pkProcessMap->SetAt(this, true);
}

void NiObject::CopyMembers(NiObject* clone, NiCloningProcess& process)
{
    if (process.m_pkCloneMap)
        process.m_pkCloneMap->SetAt(this, clone);
}

bool NiObject::IsEqual(NiObject* other)
{
    return other && std::strcmp(GetRTTI()->GetName(), other->GetRTTI()->GetName()) == 0;
}

NiObject* NiObject::DynamicCast(const NiRTTI* rtti, const NiObject* object)
{
    return (object && object->IsKindOf(rtti)) ? const_cast<NiObject*>(object) : nullptr;
}

// A size of 100 gives a block of 100 + 12 + 4 = 116 bytes. Members are initialised in declaration
// order, so m_uiBlockSize is set before m_pvBlock reads it.
NiObjectGroup::NiObjectGroup(unsigned int size)
    : m_uiSize(size), m_uiBlockSize(size ? size + size / 8 + 4 : 0),
      m_pvBlock(m_uiBlockSize ? _NiMalloc(m_uiBlockSize, 32, this) : nullptr), m_pvFree(m_pvBlock), m_uiUsers(0)
{
    // Padding comes at most once per geometry data (2 bytes before its first
    // float array), and each takes at least 20 bytes: an eighth is room enough.
    if (!m_pvBlock)
        m_uiSize = m_uiBlockSize = 0;
}

void* NiObjectGroup::Carve(unsigned int bytes, unsigned int alignment)
{
    if (!m_pvBlock || !m_pvFree || alignment == 0)
        return nullptr;
    std::uint64_t used = static_cast<std::uint64_t>(static_cast<char*>(m_pvFree) - static_cast<char*>(m_pvBlock));
    // Rounds the offset up: 10 bytes used at alignment 4 become (10 + 3) / 4 * 4 = 12. Only the
    // offset is rounded, so the result relies on the alignment of the block itself.
    used = (used + alignment - 1) / alignment * alignment;
    // The sum is taken in 64 bits, so a huge request cannot wrap around and seem to fit.
    if (used + bytes > m_uiBlockSize)
        return nullptr;
    void* carved = static_cast<char*>(m_pvBlock) + used;
    m_pvFree = static_cast<char*>(carved) + bytes;
    return carved;
}

NiObjectGroup::~NiObjectGroup() { _NiFree(m_pvBlock); }

void NiObject::LoadBinary(NiStream& stream)
{
    const std::uint32_t version = stream.GetFileVersion();
    if (version >= NiStream::GetVersion(5, 0, 0, 6) && version <= NiStream::GetVersion(10, 1, 0, 113))
    {
        std::uint32_t id = 0;
        stream.Read(id);
        SetGroup(stream.GetGroupFromID(id));
    }
}

bool NiObject::RegisterStreamables(NiStream& stream) { return stream.RegisterSaveObject(this); }
