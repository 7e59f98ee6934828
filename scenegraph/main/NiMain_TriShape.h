#pragma once
// Triangle lists: three vertex indices a triangle, and an optional
// shared-normal table naming, for each vertex, the other vertices at the
// same place whose normals must come out the same.
//
// The shared-normal index arrays are carved from a chain of blocks: the
// first sized to the entry count, each later one twice the head's size, or
// the entry's own count when that is larger, so that no entry outgrows the
// block made for it.
#include <cstdint>

#include "scenegraph/main/NiMain_TriBasedGeom.h"

class NiTriShapeData : public NiTriBasedGeomData
{
    NiDeclareRTTI

        public : struct SharedNormalArray
    {
        std::uint16_t m_usCount = 0;
        std::uint16_t* m_pusIndices = nullptr;
    };
    // A block of shared-normal indices; destroying it frees the rest of
    // the chain.
    class SNAMemBlock : public NiMemObject
    {
    public:
        explicit SNAMemBlock(std::uint32_t capacity);
        ~SNAMemBlock();
        SNAMemBlock(const SNAMemBlock&) = delete;
        SNAMemBlock& operator=(const SNAMemBlock&) = delete;

        std::uint16_t* m_pusBlock;
        std::uint16_t* m_pusFree;
        std::uint32_t m_uiSize;
        std::uint32_t m_uiFreeSize;
        SNAMemBlock* m_pkNext = nullptr;
    };

    NiTriShapeData() = default;
    // Takes the list (3 × triangles indices).
    NiTriShapeData(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals, NiColorA* colours,
                   NiPoint2* textures, std::uint16_t textureSets, std::uint16_t flags,
                   std::uint16_t triangles, std::uint16_t* list);
    ~NiTriShapeData() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiTriShapeData(); }

    std::uint16_t* GetTriList() const { return m_pusTriList; }
    std::uint32_t GetTriListLength() const { return m_uiTriListLength; }
    const SharedNormalArray* GetSharedNormals() const { return m_pkSharedNormals; }
    std::uint16_t GetSharedNormalCount() const { return m_usSharedNormalsCount; }
    const SNAMemBlock* GetSharedNormalBlocks() const { return m_pkSNAMemoryBlocks; }

    // Frees the old list unless it is the new one.
    void Replace(std::uint16_t triangles, std::uint16_t* list);

    // Data whose list is absent (a file may say so while keeping its
    // count) holds no triangles.
    std::uint16_t GetActiveTriangleCount() const override { return m_pusTriList ? m_usTriangles : 0; }
    void GetTriangleIndices(std::uint16_t i, std::uint16_t& a, std::uint16_t& b,
                            std::uint16_t& c) const override;
    void GetStripData(std::uint16_t& strips, const std::uint16_t*& lengths, const std::uint16_t*& indices,
                      unsigned int& count) const override;
    void CalculateNormals() override;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

protected:
    std::uint32_t m_uiTriListLength = 0;
    std::uint16_t* m_pusTriList = nullptr;

private:
    void FreeSharedNormals();
    bool LoadSharedNormals(NiStream& stream, std::uint16_t count);

    SharedNormalArray* m_pkSharedNormals = nullptr;
    std::uint16_t m_usSharedNormalsCount = 0;
    SNAMemBlock* m_pkSNAMemoryBlocks = nullptr;
};

NiSmartPointer(NiTriShapeData);

class NiTriShape : public NiTriBasedGeom
{
    NiDeclareRTTI

        public : explicit NiTriShape(NiTriShapeData* data = nullptr);
    ~NiTriShape() override = default;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiTriShape(); }

    NiTriShapeData* GetShapeData() const { return static_cast<NiTriShapeData*>(GetModelData()); }
    void GetModelTriangle(std::uint16_t index, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) override;
    void RenderImmediate(NiRenderer* renderer) override;
    NiObject* CreateClone(NiCloningProcess& process) override;
};

NiSmartPointer(NiTriShape);
