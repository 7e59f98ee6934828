#pragma once
// Screen-space polygons (in practice textured quads) kept in a growable pool
// on a triangle list, and the leaf that draws them at once.
//
// The pool's arrays are sized to capacities; the inherited vertex, triangle
// and list counts say how much is in use. Capacities grow in steps, never
// shrink, and RemoveAll keeps them for the next frame's polygons. Handles
// map to polygon indices through a table; RemoveAll leaves the table as it
// is, so the next polygons get handles 0, 1, 2 ... again.
//
// When the vertex arrays grow with more than one texture set, the old
// array's entries are carried over as a block (set 0 keeps its place; the
// later sets do not follow the new stride).
//
// Limitations:
// [ ] reading the record from files: only this class reads and writes it
// [ ] pools inside an object group: they are refused
#include <cstdint>

#include "scenegraph/main/NiMain_TriShape.h"

class NiScreenElementsData : public NiTriShapeData
{
    NiDeclareRTTI

        public : struct Polygon
    {
        std::uint16_t m_usNumVertices = 0;
        std::uint16_t m_usVOffset = 0;
        std::uint16_t m_usNumTriangles = 0;
        std::uint16_t m_usIOffset = 0;
    };
    static constexpr std::uint16_t FREE_HANDLE = 0xFFFF;

    NiScreenElementsData() = default;
    NiScreenElementsData(bool normals, bool colours, std::uint16_t textureSets, int maxPolygons,
                         int polygonGrowBy, int maxVertices, int vertexGrowBy, int maxTriangles,
                         int triangleGrowBy);
    ~NiScreenElementsData() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiScreenElementsData(); }

    // Adds a polygon; triangles 0 makes a fan and indices (polygon-local,
    // 3 × triangles) are then not read. The handle, or -1 for fewer than 3
    // vertices, missing indices, or a pool whose vertex, index or polygon
    // count would pass 65,535 (capacities stop there too).
    int Insert(std::uint16_t vertices, std::uint16_t triangles = 0, const std::uint16_t* indices = nullptr);
    void RemoveAll();
    bool SetRectangle(int handle, float left, float top, float width, float height);
    bool SetColors(int handle, const NiColorA& colour);
    bool SetTextures(int handle, std::uint16_t set, float left, float top, float right, float bottom);
    void UpdateBound();
    bool BoundNeedsUpdate() const { return m_bBoundNeedsUpdate; }
    void CalculateNormals() override {}

    bool IsValid(int handle) const;
    std::uint16_t GetNumPolygons() const { return m_usPolygons; }
    const Polygon& GetPolygon(std::uint16_t index) const { return m_pkPolygon[index]; }
    std::uint16_t GetHandleEntry(std::uint16_t handle) const { return m_pusPIndexer[handle]; }
    std::uint16_t GetPolygonCapacity() const { return m_usPMax; }
    std::uint16_t GetVertexCapacity() const { return m_usVMax; }
    std::uint16_t GetIndexCapacity() const { return m_usTMax; }

    // Record: the triangle list's, then the polygon capacity, records and
    // handle table, and the growth steps and capacities.
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

private:
    const Polygon* PolygonOf(int handle) const;
    // Makes the vertex arrays hold capacity entries, keeping oldCapacity's.
    bool GrowVertices(std::uint16_t oldCapacity, std::uint16_t capacity);
    bool GrowIndices(std::uint32_t oldCapacity, std::uint16_t capacity);

    Polygon* m_pkPolygon = nullptr;
    std::uint16_t* m_pusPIndexer = nullptr;
    std::uint16_t m_usPMax = 0;
    std::uint16_t m_usPGrowBy = 1;
    std::uint16_t m_usPolygons = 0;
    std::uint16_t m_usVMax = 0;
    std::uint16_t m_usVGrowBy = 1;
    std::uint16_t m_usTMax = 0;
    std::uint16_t m_usTGrowBy = 3;
    bool m_bBoundNeedsUpdate = false;
};

NiSmartPointer(NiScreenElementsData);

class NiScreenElements : public NiTriShape
{
    NiDeclareRTTI

        public : explicit NiScreenElements(NiScreenElementsData* data = nullptr)
        : NiTriShape(data)
    {
    }

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiScreenElements(); }

    NiScreenElementsData* GetElementsData() const
    {
        return static_cast<NiScreenElementsData*>(GetModelData());
    }
    // Draws at once, as a triangle list.
    void Draw(NiRenderer* renderer) { RenderImmediate(renderer); }
    NiObject* CreateClone(NiCloningProcess& process) override;
};

NiSmartPointer(NiScreenElements);
