/*
 * Streams and compares the triangle count and guards which data class a triangle leaf may hold.
 * The constructor records that class in m_pkDataKind, and both SetModelData and LinkObject test
 * against it. Data that fails the test becomes null on construction and linking, while
 * SetModelData keeps what was there.
 */
#include "scenegraph/main/NiMain_TriBasedGeom.h"

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiTriBasedGeomData, NiGeometryData);
NiImplementRTTI(NiTriBasedGeom, NiGeometry);

void NiTriBasedGeomData::LoadBinary(NiStream& stream)
{
    NiGeometryData::LoadBinary(stream);
    stream.Read(m_usTriangles);
}

void NiTriBasedGeomData::SaveBinary(NiStream& stream)
{
    NiGeometryData::SaveBinary(stream);
    stream.Write(m_usTriangles);
}

bool NiTriBasedGeomData::IsEqual(NiObject* other)
{
    return NiGeometryData::IsEqual(other) &&
           static_cast<NiTriBasedGeomData*>(other)->m_usTriangles == m_usTriangles;
}

NiTriBasedGeom::NiTriBasedGeom(NiTriBasedGeomData* data, const NiRTTI& dataKind, std::uint8_t type)
    : NiGeometry(data && data->IsKindOf(&dataKind) ? data : nullptr), m_pkDataKind(&dataKind)
{
    m_ucGeometryType = type;
}

void NiTriBasedGeom::SetModelData(NiGeometryData* data)
{
    // Null is ignored as well, so this call cannot clear the data.
    if (data && data->IsKindOf(m_pkDataKind))
        NiGeometry::SetModelData(data);
}

void NiTriBasedGeom::LinkObject(NiStream& stream)
{
    NiGeometry::LinkObject(stream);
    if (m_spModelData && !m_spModelData->IsKindOf(m_pkDataKind))
        m_spModelData = nullptr;
}

NiPoint3 NiTriBasedGeomData::FaceNormal(const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2)
{
    // The vertex order sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
    NiPoint3 f = (p1 - p0).Cross(p2 - p1);
    if (f.SqrLength() == 0.0f)
        return NiPoint3(0.0f, 0.0f, 0.0f);
    NiPoint3::UnitizeVectors(&f, 1, sizeof(NiPoint3));
    return f;
}
