#pragma once
// Triangle strips: each strip of length L gives L - 2 triangles, every
// second one with its first two corners swapped so that all keep the
// winding of the strip's first. Strips shorter than 3 hold no triangle and
// are skipped wherever triangles are counted or read.
#include <cstdint>

#include "scenegraph/main/NiMain_TriBasedGeom.h"

class NiTriStripsData : public NiTriBasedGeomData
{
    NiDeclareRTTI

        public : NiTriStripsData() = default;
    ~NiTriStripsData() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiTriStripsData(); }

    std::uint16_t GetStripCount() const { return m_usStrips; }
    const std::uint16_t* GetStripLengths() const { return m_pusStripLengths; }
    const std::uint16_t* GetStripLists() const { return m_pusStripLists; }
    // Indices of all strips: triangle count + 2 × strip count.
    unsigned int GetStripLengthSum() const { return m_usTriangles + 2u * m_usStrips; }

    // Gives up the arrays that differ from the new ones (counting the group
    // down instead when there is one); the triangle count stays.
    void Replace(std::uint16_t strips, std::uint16_t* lengths, std::uint16_t* indices);

    void GetTriangleIndices(std::uint16_t i, std::uint16_t& a, std::uint16_t& b,
                            std::uint16_t& c) const override;
    void GetStripData(std::uint16_t& strips, const std::uint16_t*& lengths, const std::uint16_t*& indices,
                      unsigned int& count) const override;
    void CalculateNormals() override;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;
    unsigned int GetBlockAllocationSize() const override;

private:
    std::uint16_t m_usStrips = 0;
    std::uint16_t* m_pusStripLengths = nullptr;
    std::uint16_t* m_pusStripLists = nullptr;
};

NiSmartPointer(NiTriStripsData);

class NiTriStrips : public NiTriBasedGeom
{
    NiDeclareRTTI

        public : explicit NiTriStrips(NiTriStripsData* data = nullptr);
    ~NiTriStrips() override = default;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiTriStrips(); }

    NiTriStripsData* GetStripsData() const { return static_cast<NiTriStripsData*>(GetModelData()); }
    void GetModelTriangle(std::uint16_t index, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) override;
    void RenderImmediate(NiRenderer* renderer) override;
    NiObject* CreateClone(NiCloningProcess& process) override;
};

NiSmartPointer(NiTriStrips);
