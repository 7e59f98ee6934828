/*
 * Holds vertex arrays from construction or loading until they are replaced or destroyed.
 * LoadBinary reads the arrays in file order through AllocateLoaded, LinkObject then resolves the
 * one linked object, and SaveBinary writes the layout back. The low bits of m_usDataFlags give the
 * number of texture sets and the high bits decide whether the normal array is three times as long,
 * so these flags must agree with the arrays. ReleaseArray is the counterpart of AllocateLoaded:
 * with an object group it counts a user down, without one it frees the block. On destruction the
 * renderer is told first and may take the arrays through HandOverArrays.
 */
#include "scenegraph/main/NiMain_GeometryData.h"

#include <cstring>

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiGeometryData, NiObject);

std::uint16_t NiGeometryData::ms_usNextID = 0;
NiCriticalSection NiGeometryData::ms_kCritSec;

namespace
{
// File versions at which the layout changed. LoadBinary compares the stream's version with them to
// decide which fields to read and how wide they are.
constexpr std::uint32_t OWN_GROUP_ID = NiStream::GetVersion(10, 1, 0, 114);
constexpr std::uint32_t KEEP_FLAGS_ADDED = NiStream::GetVersion(10, 0, 1, 16);
constexpr std::uint32_t BYTE_PRESENCE = NiStream::GetVersion(4, 1, 0, 0);
constexpr std::uint32_t EARLY_DATA_FLAGS = NiStream::GetVersion(10, 0, 0, 2);
constexpr std::uint32_t LATE_DATA_FLAGS = NiStream::GetVersion(5, 0, 0, 10);
constexpr std::uint32_t ADDITIONAL_DATA_ADDED = NiStream::GetVersion(10, 3, 0, 7);

bool ReadPresence(NiStream& stream)
{
    if (stream.GetFileVersion() < BYTE_PRESENCE)
    {
        std::uint32_t present = 0;
        stream.Read(present);
        return present != 0;
    }
    std::uint8_t present = 0;
    stream.Read(present);
    return present != 0;
}
} // namespace

std::uint16_t NiGeometryData::TakeID()
{
    // The counter is shared by all geometry data, so reading and raising it must be one step under
    // the lock; otherwise two threads could take the same number. The first ID is 0, and after
    // 65535 the counter wraps to 0.
    NiCriticalSectionGuard guard(ms_kCritSec);
    return ms_usNextID++;
}

NiGeometryData::NiGeometryData() : m_usID(TakeID()) {}

// The set count is masked to its six bits before the other flags are added: 2 sets with flags
// 0x1000 give 0x1002. The arrays passed in must match these flags, because their lengths are not
// checked.
NiGeometryData::NiGeometryData(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals,
                               NiColorA* colours, NiPoint2* textures, std::uint16_t textureSets,
                               std::uint16_t flags)
    : m_usVertices(vertices), m_usID(TakeID()), m_pkVertex(positions), m_pkNormal(normals),
      m_pkColor(colours), m_pkTexture(textures),
      m_usDataFlags(static_cast<std::uint16_t>((textureSets & TEXTURE_SET_MASK) | flags))
{
    // Inside a constructor the virtual call reaches this class's own version, so the bound covers
    // all m_usVertices even when a derived class overrides the active count.
    if (GetActiveVertexCount() && m_pkVertex)
        m_kBound.ComputeFromData(GetActiveVertexCount(), m_pkVertex);
}

NiGeometryData::~NiGeometryData()
{
    // Must be set before the renderer is told: HandOverArrays gives nothing away while this is
    // false.
    m_bDestroying = true;
    NiRenderer::RemoveGeometryData(this);
    // With renderer data the renderer's purge has taken the arrays over.
    if (!m_pkBuffData)
    {
        m_spAdditionalData = nullptr;
        ReleaseArray(m_pkVertex);
        ReleaseArray(m_pkNormal);
        ReleaseArray(m_pkColor);
        ReleaseArray(m_pkTexture);
    }
    m_spAdditionalData = nullptr;
}

void NiGeometryData::HandOverArrays(NiPoint3*& positions, NiPoint3*& normals, NiColorA*& colours,
                                    NiPoint2*& textures)
{
    // The outputs are cleared first, so a caller that is refused sees four null pointers and has
    // nothing to free.
    positions = nullptr;
    normals = nullptr;
    colours = nullptr;
    textures = nullptr;
    if (!m_bDestroying || m_pkGroup)
        return;
    positions = m_pkVertex;
    normals = m_pkNormal;
    colours = m_pkColor;
    textures = m_pkTexture;
    // Forgetting the pointers leaves the caller as sole owner; a later ReleaseArray on these
    // members then does nothing.
    m_pkVertex = nullptr;
    m_pkNormal = nullptr;
    m_pkColor = nullptr;
    m_pkTexture = nullptr;
}

// Takes the pointer by value, so the caller's member still holds the old address afterwards.
// Replace overwrites its members for that reason.
void NiGeometryData::ReleaseArray(void* array)
{
    if (!array)
        return;
    if (m_pkGroup)
    {
        if (m_uiCarved)
            --m_uiCarved;
        // Each carved array added one user to the group, so each release removes one. The last one
        // out deletes the group and with it the memory of every array carved from it.
        if (m_pkGroup->RemoveUser() == 0)
        {
            delete m_pkGroup;
            m_pkGroup = nullptr;
        }
        return;
    }
    _NiFree(array);
}

void* NiGeometryData::AllocateLoaded(NiStream& stream, std::uint64_t bytes, unsigned int alignment,
                                     const char* what)
{
    // The size comes from file data, so it is checked before any memory is requested. An empty
    // array yields null without marking the stream, and callers therefore skip the read on null.
    if (!stream.CheckCount(bytes, 1, what))
        return nullptr;
    if (bytes == 0)
        return nullptr;
    if (m_pkGroup)
    {
        // The narrowing cast loses nothing for the sizes LoadBinary asks for. The largest is 63
        // texture sets of 65535 vertices at 8 bytes, or 33,029,640 bytes.
        void* carved = m_pkGroup->Carve(static_cast<unsigned int>(bytes), alignment);
        if (!carved)
        {
            stream.SetCorrupt("object group too small for %s (%llu bytes)", what,
                              static_cast<unsigned long long>(bytes));
            return nullptr;
        }
        // The user count and m_uiCarved rise together, once per array, and ReleaseArray lowers
        // both again.
        m_pkGroup->AddUser();
        ++m_uiCarved;
        return carved;
    }
    void* block = _NiMalloc(static_cast<std::size_t>(bytes), 32, this);
    if (!block)
        stream.SetOutOfMemory();
    return block;
}

NiPoint2* NiGeometryData::GetTextureSet(std::uint16_t set) const
{
    if (!m_pkTexture || set >= GetTextureSets())
        return nullptr;
    // Sets lie one after another, not interleaved by vertex: with 100 vertices, set 2 starts at
    // entry 200.
    return m_pkTexture + static_cast<std::size_t>(set) * m_usVertices;
}

// An existing array is kept, and zeroing clears its old contents too. With no vertices nothing is
// allocated, so the result is false unless an array was already there.
bool NiGeometryData::CreateNormals(bool zero)
{
    const std::size_t count = static_cast<std::size_t>(m_usVertices) * GetNormalFactor();
    if (!m_pkNormal && count)
    {
        m_pkNormal = static_cast<NiPoint3*>(_NiMalloc(count * sizeof(NiPoint3), 32, this));
        if (!m_pkNormal)
            return false;
    }
    if (zero && m_pkNormal)
        std::memset(static_cast<void*>(m_pkNormal), 0, count * sizeof(NiPoint3));
    return m_pkNormal != nullptr;
}

void NiGeometryData::Replace(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals,
                             NiColorA* colours, NiPoint2* textures, std::uint16_t textureSets,
                             std::uint16_t flags)
{
    // Passing a current pointer back in keeps that array. Without the comparison it would be
    // released here and then stored again as a dangling pointer.
    if (m_pkVertex != positions)
        ReleaseArray(m_pkVertex);
    if (m_pkNormal != normals)
        ReleaseArray(m_pkNormal);
    if (m_pkColor != colours)
        ReleaseArray(m_pkColor);
    if (m_pkTexture != textures)
        ReleaseArray(m_pkTexture);
    m_usVertices = vertices;
    m_pkVertex = positions;
    m_pkNormal = normals;
    // The vertex count and positions must be stored before this point, since the bound is computed
    // from them. Without positions the previous bound stays. m_usDirtyFlags is not touched;
    // changes are recorded through MarkAsChanged.
    if (GetActiveVertexCount() && m_pkVertex)
        m_kBound.ComputeFromData(GetActiveVertexCount(), m_pkVertex);
    m_pkColor = colours;
    m_pkTexture = textures;
    // The old set count and normal method are cleared, while the remaining flag bits survive and
    // are combined with the new ones. Old flags 0x1002 with one set and flags 0 become 0x0001.
    m_usDataFlags = static_cast<std::uint16_t>(
        ((m_usDataFlags & ~(NBT_METHOD_MASK | TEXTURE_SET_MASK)) | (textureSets & TEXTURE_SET_MASK)) | flags);
}

bool NiGeometryData::ContainsVertexData(ShaderParameter parameter) const
{
    // The renderer's copy is asked first because it may hold data that has no array here. A no
    // from it is not final; the arrays are checked next.
    if (m_pkBuffData && m_pkBuffData->ContainsVertexData(parameter))
        return true;
    switch (parameter)
    {
    case SHADERPARAM_POSITION:
        return m_pkVertex != nullptr;
    case SHADERPARAM_NORMAL:
        return m_pkNormal != nullptr;
    case SHADERPARAM_COLOR:
        return m_pkColor != nullptr;
    case SHADERPARAM_BINORMAL:
    case SHADERPARAM_TANGENT:
        // Binormals and tangents have no arrays of their own. They share the normal array, and
        // only when a method bit is set.
        return m_pkNormal && GetNormalBinormalTangentMethod();
    default:
        // Coordinate set k needs at least k + 1 sets: SHADERPARAM_TEXCOORD0 + 2 is 7, and 7 - 5 +
        // 1 asks for 3.
        if (parameter >= SHADERPARAM_TEXCOORD0 && parameter <= SHADERPARAM_TEXCOORD7)
            return m_pkTexture && GetTextureSets() >= parameter - SHADERPARAM_TEXCOORD0 + 1;
        return false;
    }
}

// Adds the array bytes to the base size, whether or not the arrays were carved from a group. For
// example, 100 vertices with positions and tripled normals add 1200 + 3600 bytes.
unsigned int NiGeometryData::GetBlockAllocationSize() const
{
    const unsigned int n = m_usVertices;
    unsigned int size = NiObject::GetBlockAllocationSize();
    if (m_pkVertex)
        size += 12 * n;
    if (m_pkNormal)
        size += 12 * n * GetNormalFactor();
    if (m_pkColor)
        size += 16 * n;
    if (m_pkTexture)
        size += 8 * n * GetTextureSets();
    return size;
}

// The reads must stay in this order, because each field's position depends on those before it.
// SaveBinary writes the layout that the newest version branches read.
void NiGeometryData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    const std::uint32_t version = stream.GetFileVersion();
    if (version >= OWN_GROUP_ID)
    {
        std::uint32_t group = 0;
        stream.Read(group);
        // The group must be known before the first array is read, since AllocateLoaded chooses
        // between carving and allocating by it.
        SetGroup(stream.GetGroupFromID(group));
    }
    stream.Read(m_usVertices);
    const std::uint64_t n = m_usVertices;
    if (version >= KEEP_FLAGS_ADDED)
    {
        stream.Read(m_ucKeepFlags);
        stream.Read(m_ucCompressFlags);
    }
    if (ReadPresence(stream))
    {
        m_pkVertex = static_cast<NiPoint3*>(AllocateLoaded(stream, n * sizeof(NiPoint3), 4, "positions"));
        if (m_pkVertex)
            stream.ReadArray(&m_pkVertex->x, static_cast<unsigned int>(3 * n));
    }
    // In these versions the flags must be read before the normals, because GetNormalFactor uses
    // them to size the normal array.
    if (version >= EARLY_DATA_FLAGS)
        stream.Read(m_usDataFlags);
    if (ReadPresence(stream))
    {
        // Old files that carry no data flags yet read one normal a vertex.
        const std::uint64_t count = n * GetNormalFactor();
        m_pkNormal = static_cast<NiPoint3*>(AllocateLoaded(stream, count * sizeof(NiPoint3), 4, "normals"));
        if (m_pkNormal)
            stream.ReadArray(&m_pkNormal->x, static_cast<unsigned int>(3 * count));
    }
    m_kBound.LoadBinary(stream);
    if (ReadPresence(stream))
    {
        m_pkColor = static_cast<NiColorA*>(AllocateLoaded(stream, n * sizeof(NiColorA), 4, "colours"));
        if (m_pkColor)
        {
            if (!m_pkGroup)
                std::memset(static_cast<void*>(m_pkColor), 0, n * sizeof(NiColorA));
            stream.ReadArray(&m_pkColor->r, static_cast<unsigned int>(4 * n));
        }
    }
    // Oldest files store just a set count, which replaces the low six bits. The middle range
    // stores the full flags here, and newer files have already supplied them above.
    if (version < LATE_DATA_FLAGS)
    {
        std::uint16_t sets = 0;
        stream.Read(sets);
        m_usDataFlags =
            static_cast<std::uint16_t>((m_usDataFlags & ~TEXTURE_SET_MASK) | (sets & TEXTURE_SET_MASK));
    }
    else if (version < EARLY_DATA_FLAGS)
    {
        stream.Read(m_usDataFlags);
        // These files read the normals before their flags: whatever the
        // flags say, the array holds one normal a vertex.
        m_usDataFlags = static_cast<std::uint16_t>(m_usDataFlags & ~NBT_METHOD_MASK);
    }
    if (version < BYTE_PRESENCE)
    {
        std::uint32_t marker = 0; // the set count decides
        // The value is dropped, but its four bytes must be consumed so that the coordinates are
        // read from the right place.
        stream.Read(marker);
    }
    // After a failed read the set count cannot be relied on, so no memory is requested for it.
    // Otherwise 2 sets of 100 vertices take 1600 bytes.
    if (const std::uint64_t sets = GetTextureSets(); sets && !stream.HasReadFailed())
    {
        m_pkTexture = static_cast<NiPoint2*>(
            AllocateLoaded(stream, sets * n * sizeof(NiPoint2), 4, "texture coordinates"));
        if (m_pkTexture)
            stream.ReadArray(&m_pkTexture->x, static_cast<unsigned int>(2 * sets * n));
    }
    if (version >= LATE_DATA_FLAGS)
        stream.Read(m_usDirtyFlags);
    // LinkObject fetches this link under the same version test. The two tests must stay alike, or
    // later links would go to the wrong objects.
    if (version >= ADDITIONAL_DATA_ADDED)
        stream.ReadLinkID();
}

void NiGeometryData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    // With nothing carved, this object is no user of the group, so keeping the pointer could leave
    // it dangling.
    if (!m_uiCarved)
        m_pkGroup = nullptr;
    if (stream.GetFileVersion() >= ADDITIONAL_DATA_ADDED)
    {
        // Only additional geometry data may sit here; any other object a
        // file links (a node above this data, the data itself) could close a
        // reference cycle that is never freed.
        NiObject* additional = stream.GetObjectFromLinkID();
        // The exact class name is compared, so a derived class would not pass. The link has been
        // fetched by now even if the object is rejected.
        if (additional && std::strcmp(additional->GetRTTI()->GetName(), "NiAdditionalGeometryData") == 0)
            m_spAdditionalData = additional;
    }
}

bool NiGeometryData::RegisterStreamables(NiStream& stream)
{
    // When the base class returns false the additional data is not visited either.
    if (!NiObject::RegisterStreamables(stream))
        return false;
    if (m_spAdditionalData)
        m_spAdditionalData->RegisterStreamables(stream);
    return true;
}

void NiGeometryData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    const unsigned int n = m_usVertices;
    stream.Write(static_cast<std::uint32_t>(stream.GetIDFromGroup(m_pkGroup)));
    stream.Write(m_usVertices);
    stream.Write(m_ucKeepFlags);
    stream.Write(m_ucCompressFlags);
    stream.Write(static_cast<std::uint8_t>(m_pkVertex ? 1 : 0));
    if (m_pkVertex)
        stream.WriteArray(&m_pkVertex->x, 3 * n);
    // Without coordinates the set count is cleared in the object itself before the flags are
    // written. A loader would otherwise expect coordinates that are not in the file.
    if (!m_pkTexture)
        m_usDataFlags = static_cast<std::uint16_t>(m_usDataFlags & ~TEXTURE_SET_MASK);
    stream.Write(m_usDataFlags);
    stream.Write(static_cast<std::uint8_t>(m_pkNormal ? 1 : 0));
    if (m_pkNormal)
        stream.WriteArray(&m_pkNormal->x, 3 * n * GetNormalFactor());
    m_kBound.SaveBinary(stream);
    stream.Write(static_cast<std::uint8_t>(m_pkColor ? 1 : 0));
    if (m_pkColor)
        stream.WriteArray(&m_pkColor->r, 4 * n);
    if (m_pkTexture && GetTextureSets())
        stream.WriteArray(&m_pkTexture->x, 2 * n * GetTextureSets());
    // Only the consistency bits are saved. The record of changed arrays matters to a running
    // renderer and is left out.
    stream.Write(static_cast<std::uint16_t>(m_usDirtyFlags & CONSISTENCY_MASK));
    stream.SaveLinkID(m_spAdditionalData);
}

namespace
{
// Two absent arrays are equal, and an absent one never equals a present one. Both arrays must hold
// at least count entries.
template <class T> bool SameArrays(const T* a, const T* b, std::size_t count)
{
    if (!a || !b)
        return !a && !b;
    for (std::size_t i = 0; i < count; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}
} // namespace

bool NiGeometryData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
        return false;
    auto* other = static_cast<NiGeometryData*>(object);
    const std::size_t n = m_usVertices;
    // The vertex counts must match before any array is compared, because the count of this object
    // bounds the walk through both.
    if (other->m_usVertices != m_usVertices || other->m_ucKeepFlags != m_ucKeepFlags ||
        other->m_ucCompressFlags != m_ucCompressFlags)
        return false;
    if (!SameArrays(m_pkVertex, other->m_pkVertex, n))
        return false;
    // The method is compared first so that both normal arrays have the same factor and the walk
    // stays inside each.
    if (GetNormalBinormalTangentMethod() != other->GetNormalBinormalTangentMethod() ||
        !SameArrays(m_pkNormal, other->m_pkNormal, n * GetNormalFactor()))
        return false;
    if (m_kBound != other->m_kBound || !SameArrays(m_pkColor, other->m_pkColor, n))
        return false;
    // Set counts matter only if at least one object has coordinates; without any, a leftover count
    // in the flags makes no difference.
    if ((m_pkTexture || other->m_pkTexture) &&
        (GetTextureSets() != other->GetTextureSets() ||
         !SameArrays(m_pkTexture, other->m_pkTexture, n * GetTextureSets())))
        return false;
    if (!m_spAdditionalData || !other->m_spAdditionalData)
        return !m_spAdditionalData && !other->m_spAdditionalData;
    return m_spAdditionalData->IsEqual(other->m_spAdditionalData);
}
