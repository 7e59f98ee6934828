#pragma once
// Polyline sets: vertex data with one connection flag per vertex (non-zero:
// a segment runs to the next vertex, from the last one back to the first),
// and the leaf that draws it.
//
// Lines take the lights of the effect state pushed down to them but never
// texture effects (projected lights and shadows, environment and fog maps):
// a state carrying any of those is replaced by a new one holding only its
// lights. Their material instances are not marked for an update by it.
#include <cstdint>

#include "scenegraph/main/NiMain_Geometry.h"

class NiLinesData : public NiGeometryData
{
    NiDeclareRTTI

        public : NiLinesData() = default;
    // Takes the arrays; connections holds vertices entries.
    NiLinesData(std::uint16_t vertices, NiPoint3* positions, NiColorA* colours, NiPoint2* textures,
                std::uint16_t textureSets, std::uint8_t* connections);
    ~NiLinesData() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiLinesData(); }

    std::uint8_t* GetFlags() const { return m_pkFlags; }
    // Lines have no faces to take normals from.
    void CalculateNormals() override {}

    // Record: the geometry data's, then one flag byte a vertex.
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

private:
    std::uint8_t* m_pkFlags = nullptr;
};

NiSmartPointer(NiLinesData);

class NiLines : public NiGeometry
{
    NiDeclareRTTI

        public : explicit NiLines(NiLinesData* data = nullptr)
        : NiGeometry(data)
    {
    }
    ~NiLines() override = default;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiLines(); }

    // Null when the data is of another kind (a file may link any).
    NiLinesData* GetLinesData() const { return NiDynamicCast<NiLinesData>(GetModelData()); }
    void RenderImmediate(NiRenderer* renderer) override;
    void UpdateEffectsDownward(NiDynamicEffectState* state) override;
    NiObject* CreateClone(NiCloningProcess& process) override;
};

NiSmartPointer(NiLines);
