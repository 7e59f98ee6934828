#pragma once
// Triangle geometry: the leaf and the data shared by triangle lists and
// triangle strips, with one way to read a triangle and the index data
// whatever the form.
#include <cstdint>

#include "scenegraph/main/NiMain_Geometry.h"

class NiTriBasedGeomData : public NiGeometryData
{
    NiDeclareRTTI

        public : ~NiTriBasedGeomData() override = default;

    std::uint16_t GetTriangleCount() const { return m_usTriangles; }
    virtual void SetActiveTriangleCount(std::uint16_t) {}
    virtual std::uint16_t GetActiveTriangleCount() const { return m_usTriangles; }
    // The three vertex indices of triangle index (below the count).
    virtual void GetTriangleIndices(std::uint16_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) const {}
    virtual void GetStripData(std::uint16_t&, const std::uint16_t*&, const std::uint16_t*&,
                              unsigned int&) const
    {
    }

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

protected:
    NiTriBasedGeomData() = default;
    NiTriBasedGeomData(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals, NiColorA* colours,
                       NiPoint2* textures, std::uint16_t textureSets, std::uint16_t flags,
                       std::uint16_t triangles)
        : NiGeometryData(vertices, positions, normals, colours, textures, textureSets, flags),
          m_usTriangles(triangles)
    {
    }
    // The unit normal of the triangle (zero when degenerate), through the
    // square-root table.
    static NiPoint3 FaceNormal(const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2);

    std::uint16_t m_usTriangles = 0;
};

NiSmartPointer(NiTriBasedGeomData);

class NiTriBasedGeom : public NiGeometry
{
    NiDeclareRTTI

        public : ~NiTriBasedGeom() override = default;

    // Pointers into the model data's positions for triangle index.
    virtual void GetModelTriangle(std::uint16_t index, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) = 0;

    // Data of another form than the leaf's is refused.
    void SetModelData(NiGeometryData* data) override;
    // A file may link any data; only the leaf's own form is kept.
    void LinkObject(NiStream& stream) override;

protected:
    // dataKind: the data class the leaf draws; type: its geometry type.
    NiTriBasedGeom(NiTriBasedGeomData* data, const NiRTTI& dataKind, std::uint8_t type);

    const NiRTTI* m_pkDataKind;
};

NiSmartPointer(NiTriBasedGeom);
