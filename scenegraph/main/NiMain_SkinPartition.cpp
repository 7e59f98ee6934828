/*
 * Streams, compares and frees the bone partitions of a skin. The outer LoadBinary checks the
 * partition count, allocates the array and lets each partition fill itself: five 16-bit counts
 * come first and size the arrays that follow. An optional array that is absent stays null and is
 * saved as a false flag. SaveBinary has to keep the order LoadBinary reads in, and GetFaceCount
 * sizes the face array for loading, saving and comparing alike.
 */
#include "scenegraph/main/NiMain_SkinPartition.h"

#include <cstring>

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiSkinPartition, NiObject);

namespace
{

// Allocates count values and fills them from the stream. Null means a zero count, a count the
// stream refused or no memory, which is reported to the stream. The block belongs to the caller; a
// partition frees its own in the destructor.
template <class T>
T* readArray(NiStream& stream, std::uint64_t count, const char* what, const NiMemObject* owner)
{
    if (!count || !stream.CheckCount(count, sizeof(T), what))
        return nullptr;
    T* values = static_cast<T*>(_NiMalloc(static_cast<std::size_t>(count) * sizeof(T), 32, owner));
    if (!values)
    {
        stream.SetOutOfMemory();
        return nullptr;
    }
    if constexpr (sizeof(T) == 1)
        stream.ReadBytes(values, static_cast<unsigned int>(count));
    else
        stream.ReadArray(values, static_cast<unsigned int>(count));
    return values;
}

// With always set no flag byte is read and the array counts as present. A failed stream answers
// false, so no optional array is read after an error.
bool readFlag(NiStream& stream, bool always)
{
    bool present = true;
    if (!always)
        stream.ReadBool(present);
    return present && !stream.HasReadFailed();
}

// Two null arrays match, and a null never matches a real array. The rest is a byte comparison, so
// the floats 0.0 and -0.0 count as different.
template <class T> bool sameArray(const T* a, const T* b, std::size_t count)
{
    if (!a || !b)
        return !a && !b;
    return std::memcmp(a, b, count * sizeof(T)) == 0;
}

} // namespace

NiSkinPartition::Partition::~Partition()
{
    _NiFree(m_pusBones);
    _NiFree(m_pfWeights);
    _NiFree(m_pusVertexMap);
    _NiFree(m_pucBonePalette);
    _NiFree(m_pusTriList);
    _NiFree(m_pusStripLengths);
}

// Ten triangles without strips give 30. Strips of 5 and 7 indices give 12, whatever the triangle
// count says. Strips whose length array is missing give 0.
std::uint32_t NiSkinPartition::Partition::GetFaceCount() const
{
    if (!m_usStrips)
        return 3u * m_usTriangles;
    std::uint32_t sum = 0;
    for (std::uint16_t s = 0; m_pusStripLengths && s < m_usStrips; ++s)
        sum += m_pusStripLengths[s];
    return sum;
}

void NiSkinPartition::Partition::LoadBinary(NiStream& stream)
{
    stream.Read(m_usVertices);
    stream.Read(m_usTriangles);
    stream.Read(m_usBones);
    stream.Read(m_usStrips);
    stream.Read(m_usBonesPerVertex);
    if (stream.HasReadFailed())
        return;
    const bool old = stream.GetFileVersion() < FLAGS_FROM;
    // Widened before multiplying: 65535 vertices with 65535 bones each would overflow a signed
    // int, and the byte size of that many floats needs more than 32 bits.
    const std::uint64_t perVertex = std::uint64_t{m_usVertices} * m_usBonesPerVertex;
    m_pusBones = readArray<std::uint16_t>(stream, m_usBones, "partition bones", this);
    if (readFlag(stream, old))
        m_pusVertexMap = readArray<std::uint16_t>(stream, m_usVertices, "partition vertex map", this);
    if (readFlag(stream, old))
        m_pfWeights = readArray<float>(stream, perVertex, "partition weights", this);
    // The lengths have no flag of their own and must be read before the faces, since GetFaceCount
    // adds them up to size the face array.
    if (m_usStrips)
        m_pusStripLengths = readArray<std::uint16_t>(stream, m_usStrips, "partition strip lengths", this);
    if (readFlag(stream, old))
        m_pusTriList = readArray<std::uint16_t>(stream, GetFaceCount(), "partition faces", this);
    if (readFlag(stream, false))
    {
        m_pucBonePalette = readArray<std::uint8_t>(stream, perVertex, "partition bone indices", this);
        // Each names one of the partition's bones.
        for (std::uint64_t i = 0; m_pucBonePalette && i < perVertex; ++i)
            if (m_pucBonePalette[i] >= m_usBones)
            {
                stream.SetCorrupt("partition bone index %u of %u bones", m_pucBonePalette[i], m_usBones);
                return;
            }
    }
}

void NiSkinPartition::Partition::SaveBinary(NiStream& stream) const
{
    stream.Write(m_usVertices);
    stream.Write(m_usTriangles);
    stream.Write(m_usBones);
    stream.Write(m_usStrips);
    stream.Write(m_usBonesPerVertex);
    // The unsigned operand keeps the product out of signed int. Its largest value, 65535 * 65535 =
    // 4294836225, still fits 32 bits.
    const unsigned int perVertex = unsigned{m_usVertices} * m_usBonesPerVertex;
    if (m_pusBones)
        stream.WriteArray(m_pusBones, m_usBones);
    stream.WriteBool(m_pusVertexMap != nullptr);
    if (m_pusVertexMap)
        stream.WriteArray(m_pusVertexMap, m_usVertices);
    stream.WriteBool(m_pfWeights != nullptr);
    if (m_pfWeights)
        stream.WriteArray(m_pfWeights, perVertex);
    if (m_usStrips && m_pusStripLengths)
        stream.WriteArray(m_pusStripLengths, m_usStrips);
    stream.WriteBool(m_pusTriList != nullptr);
    if (m_pusTriList)
        stream.WriteArray(m_pusTriList, GetFaceCount());
    stream.WriteBool(m_pucBonePalette != nullptr);
    if (m_pucBonePalette)
        stream.WriteBytes(m_pucBonePalette, perVertex);
}

bool NiSkinPartition::Partition::IsEqual(const Partition& o) const
{
    if (m_usVertices != o.m_usVertices || m_usTriangles != o.m_usTriangles || m_usBones != o.m_usBones ||
        m_usStrips != o.m_usStrips || m_usBonesPerVertex != o.m_usBonesPerVertex)
        return false;
    const std::size_t perVertex = std::size_t{m_usVertices} * m_usBonesPerVertex;
    if (!sameArray(m_pusBones, o.m_pusBones, m_usBones) ||
        !sameArray(m_pusVertexMap, o.m_pusVertexMap, m_usVertices) ||
        !sameArray(m_pfWeights, o.m_pfWeights, perVertex))
        return false;
    // Compared before the faces: GetFaceCount is asked of this partition only, and equal lengths
    // make its result hold for the other's array too.
    if (m_usStrips && !sameArray(m_pusStripLengths, o.m_pusStripLengths, m_usStrips))
        return false;
    return sameArray(m_pusTriList, o.m_pusTriList, GetFaceCount()) &&
           sameArray(m_pucBonePalette, o.m_pucBonePalette, perVertex);
}

NiSkinPartition::~NiSkinPartition()
{
    NiRenderer::RemoveSkinPartitionRendererData(this);
    deleteNDLArray(m_pkPartitions);
}

void NiSkinPartition::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.Read(m_uiPartitions);
    // A partition record is at least its five counts and a flag byte.
    if (stream.HasReadFailed() || !stream.CheckCount(m_uiPartitions, 11, "skin partitions"))
    {
        // Count and array must agree, because SaveBinary and IsEqual index up to the count without
        // testing the pointer.
        m_uiPartitions = 0;
        return;
    }
    if (!m_uiPartitions)
        return;
    m_pkPartitions = newNDLArray<Partition>(m_uiPartitions, 32, this);
    if (!m_pkPartitions)
    {
        m_uiPartitions = 0;
        stream.SetOutOfMemory();
        return;
    }
    // Stops at the first failed record; the partitions after it keep zero counts and null arrays.
    for (std::uint32_t i = 0; i < m_uiPartitions && !stream.HasReadFailed(); ++i)
        m_pkPartitions[i].LoadBinary(stream);
}

void NiSkinPartition::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_uiPartitions);
    for (std::uint32_t i = 0; i < m_uiPartitions; ++i)
        m_pkPartitions[i].SaveBinary(stream);
}

bool NiSkinPartition::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
        return false;
    auto* other = static_cast<NiSkinPartition*>(object);
    if (m_uiPartitions != other->m_uiPartitions)
        return false;
    for (std::uint32_t i = 0; i < m_uiPartitions; ++i)
        if (!m_pkPartitions[i].IsEqual(other->m_pkPartitions[i]))
            return false;
    return true;
}
