/*
 * Walks, loads, saves and compares triangle strips whose indices lie end to end in one array, with
 * a second array holding the length of each strip. No strip's start is stored, so the walks reach
 * it by adding up the lengths before it. The size of the index array comes from GetStripLengthSum,
 * so the triangle count, strip count and arrays have to agree; LoadBinary checks the lengths
 * against that sum before it reads any index. The scene object leaves index lookup to its data and
 * turns the result into vertex pointers.
 */
#include "scenegraph/main/NiMain_TriStrips.h"

#include <cstring>

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiTriStripsData, NiTriBasedGeomData);
NiImplementRTTI(NiTriStrips, NiTriBasedGeom);

namespace
{
constexpr std::uint32_t HAS_INDICES_BYTE = NiStream::GetVersion(10, 0, 1, 17);
constexpr std::uint16_t SHORTEST_STRIP = 3;
} // namespace

NiTriStripsData::~NiTriStripsData()
{
    ReleaseArray(m_pusStripLengths);
    ReleaseArray(m_pusStripLists);
}

void NiTriStripsData::Replace(std::uint16_t strips, std::uint16_t* lengths, std::uint16_t* indices)
{
    // An array passed back in is kept, since releasing it would leave the member pointing at freed
    // memory. The new index array must hold m_usTriangles + 2 × strips entries, because saving and
    // comparing read that many.
    if (m_pusStripLengths != lengths)
        ReleaseArray(m_pusStripLengths);
    if (m_pusStripLists != indices)
        ReleaseArray(m_pusStripLists);
    m_usStrips = strips;
    m_pusStripLengths = lengths;
    m_pusStripLists = indices;
}

void NiTriStripsData::GetTriangleIndices(std::uint16_t i, std::uint16_t& a, std::uint16_t& b,
                                         std::uint16_t& c) const
{
    // These zeros are also the answer when i lies past the last triangle.
    a = b = c = 0;
    if (!m_pusStripLengths || !m_pusStripLists)
        return;
    const std::uint16_t* p = m_pusStripLists;
    // Counts i down strip by strip. With lengths 5, 2, 4 and i = 4, the first strip takes off 3,
    // the second is passed over, and i = 1 in the third picks entries 9, 8 and 10 of the whole
    // list.
    for (std::uint16_t s = 0; s < m_usStrips; ++s)
    {
        const std::uint16_t length = m_pusStripLengths[s];
        if (length >= SHORTEST_STRIP)
        {
            const std::uint16_t triangles = static_cast<std::uint16_t>(length - 2);
            if (i < triangles)
            {
                a = (i & 1) ? p[i + 1] : p[i];
                b = (i & 1) ? p[i] : p[i + 1];
                c = p[i + 2];
                return;
            }
            i = static_cast<std::uint16_t>(i - triangles);
        }
        // A strip too short for a triangle still occupies its indices, so the pointer moves past
        // it too.
        p += length;
    }
}

void NiTriStripsData::GetStripData(std::uint16_t& strips, const std::uint16_t*& lengths,
                                   const std::uint16_t*& indices, unsigned int& count) const
{
    strips = m_usStrips;
    lengths = m_pusStripLengths;
    indices = m_pusStripLists;
    count = GetStripLengthSum();
}

void NiTriStripsData::CalculateNormals()
{
    if (!CreateNormals(true))
        return;
    const std::uint16_t vertices = m_usVertices;
    const std::uint16_t* r = m_pusStripLists;
    for (std::uint16_t s = 0; r && m_pkVertex && m_pusStripLengths && s < m_usStrips; ++s)
    {
        const std::uint16_t length = m_pusStripLengths[s];
        for (unsigned int j = 2; length >= SHORTEST_STRIP && j < length; ++j)
        {
            // Odd triangles swap their last two corners here, where GetTriangleIndices swaps the
            // first two. The order r[j-2], r[j], r[j-1] is a rotation of r[j-1], r[j-2], r[j], so
            // the winding is the same.
            const std::uint16_t i0 = r[j - 2];
            const std::uint16_t i1 = (j & 1) ? r[j] : r[j - 1];
            const std::uint16_t i2 = (j & 1) ? r[j - 1] : r[j];
            // An index beyond the vertex count would reach outside the position and normal arrays,
            // so its triangle adds nothing.
            if (i0 >= vertices || i1 >= vertices || i2 >= vertices)
                continue;
            const NiPoint3 f = FaceNormal(m_pkVertex[i0], m_pkVertex[i1], m_pkVertex[i2]);
            m_pkNormal[i0] += f;
            m_pkNormal[i1] += f;
            m_pkNormal[i2] += f;
        }
        r += length;
    }
    // Each normal is by now the sum over the triangles that use its vertex; only its direction is
    // kept.
    NiPoint3::UnitizeVectors(m_pkNormal, m_usVertices, sizeof(NiPoint3));
    MarkAsChanged(NORMAL_MASK);
}

void NiTriStripsData::LoadBinary(NiStream& stream)
{
    NiTriBasedGeomData::LoadBinary(stream);
    stream.Read(m_usStrips);
    if (m_usStrips == 0 || stream.HasReadFailed())
        return;
    const std::uint64_t lengthBytes = std::uint64_t{m_usStrips} * sizeof(std::uint16_t);
    m_pusStripLengths = static_cast<std::uint16_t*>(AllocateLoaded(stream, lengthBytes, 2, "strip lengths"));
    if (!m_pusStripLengths || !stream.ReadArray(m_pusStripLengths, m_usStrips))
        return;
    // The strips must lie within the indices the counts promise.
    std::uint64_t sum = 0;
    for (std::uint16_t s = 0; s < m_usStrips; ++s)
        sum += m_pusStripLengths[s];
    // With 10 triangles in 2 strips the limit is 14: lengths 8 and 6 pass, 8 and 7 are corrupt. A
    // smaller sum passes and leaves the tail of the index list unused.
    if (sum > GetStripLengthSum())
    {
        stream.SetCorrupt("strips of %llu indices in %u", static_cast<unsigned long long>(sum),
                          GetStripLengthSum());
        return;
    }
    // Files before HAS_INDICES_BYTE carry no such flag, so the default stands and their indices
    // are read.
    bool hasIndices = true;
    if (stream.GetFileVersion() >= HAS_INDICES_BYTE)
        stream.ReadBool(hasIndices);
    if (!hasIndices || stream.HasReadFailed())
        return;
    const unsigned int total = GetStripLengthSum();
    m_pusStripLists = static_cast<std::uint16_t*>(
        AllocateLoaded(stream, std::uint64_t{total} * sizeof(std::uint16_t), 2, "strip indices"));
    if (m_pusStripLists)
        stream.ReadArray(m_pusStripLists, total);
}

void NiTriStripsData::SaveBinary(NiStream& stream)
{
    NiTriBasedGeomData::SaveBinary(stream);
    stream.Write(m_usStrips);
    if (!m_usStrips)
        return;
    stream.WriteArray(m_pusStripLengths, m_usStrips);
    // Records an absent index list, so that loading stops here instead of reading indices that
    // were not written.
    stream.WriteBool(m_pusStripLists != nullptr);
    if (m_pusStripLists)
        stream.WriteArray(m_pusStripLists, GetStripLengthSum());
}

bool NiTriStripsData::IsEqual(NiObject* object)
{
    if (!NiTriBasedGeomData::IsEqual(object))
        return false;
    auto* other = static_cast<NiTriStripsData*>(object);
    if (other->m_usStrips != m_usStrips)
        return false;
    // Two absent arrays are equal, while an absent and a present one differ.
    const auto same = [](const std::uint16_t* a, const std::uint16_t* b, std::size_t n)
    { return (!a || !b) ? (!a && !b) : std::memcmp(a, b, n * sizeof(std::uint16_t)) == 0; };
    return same(m_pusStripLengths, other->m_pusStripLengths, m_usStrips) &&
           same(m_pusStripLists, other->m_pusStripLists, GetStripLengthSum());
}

unsigned int NiTriStripsData::GetBlockAllocationSize() const
{
    // Two bytes for each strip length and each index: 10 triangles in 2 strips add 2 × (2 + 14) =
    // 32.
    return NiTriBasedGeomData::GetBlockAllocationSize() + 2u * (m_usStrips + GetStripLengthSum());
}

// ---------------------------------------------------------------- the leaf

NiTriStrips::NiTriStrips(NiTriStripsData* data)
    : NiTriBasedGeom(data, NiTriStripsData::ms_RTTI, GEOMETRY_STRIPS)
{
}

// The results point into the data's own vertices, so writing through them changes the shape. An
// index past the last triangle yields the first vertex three times.
void NiTriStrips::GetModelTriangle(std::uint16_t index, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2)
{
    NiTriStripsData* data = GetStripsData();
    std::uint16_t a = 0, b = 0, c = 0;
    data->GetTriangleIndices(index, a, b, c);
    NiPoint3* positions = data->GetVertices();
    p0 = positions + a;
    p1 = positions + b;
    p2 = positions + c;
}

void NiTriStrips::RenderImmediate(NiRenderer* renderer)
{
    NiTriBasedGeom::RenderImmediate(renderer);
    if (renderer)
        renderer->RenderTristrips(this);
}

NiObject* NiTriStrips::CreateClone(NiCloningProcess& process)
{
    // The clone starts without data and relies on CopyMembers to fill it.
    auto* clone = new (static_cast<const NiMemObject*>(this)) NiTriStrips();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
