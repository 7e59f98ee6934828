#pragma once
// Particle sets: vertex data whose positions are particle centres, with a
// radius and a size for each particle, and the leaf that draws them. The
// renderer draws each active particle as a square facing the camera, its
// half-width the particle's radius times its size.
//
// Scene files carry no particles (no particle class has a loader): code
// makes them and changes them.
#include <cstdint>

#include "scenegraph/main/NiMain_Geometry.h"

class NiParticlesData : public NiGeometryData
{
    NiDeclareRTTI

        public : NiParticlesData() = default;
    // Takes the arrays (each of vertices entries). A missing radius or size
    // array counts 1.0 for every particle. All particles start active.
    NiParticlesData(std::uint16_t vertices, NiPoint3* centres, NiColorA* colours, float* radii, float* sizes);
    ~NiParticlesData() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiParticlesData(); }

    // The first count particles are drawn (never more than the vertex
    // count, which Replace may lower).
    void SetActiveVertexCount(std::uint16_t count) override;
    std::uint16_t GetActiveVertexCount() const override
    {
        return m_usActiveVertices < m_usVertices ? m_usActiveVertices : m_usVertices;
    }
    float* GetRadii() const { return m_pfRadii; }
    float* GetSizes() const { return m_pfSizes; }
    // Radius times size of particle i. A particle beyond the radii and sizes
    // given (the vertex count raised by Replace) counts 1.0 for both.
    float GetHalfWidth(std::uint16_t i) const;
    // The squares face the camera: the data has no normals of its own.
    void CalculateNormals() override {}

private:
    float* m_pfRadii = nullptr;
    float* m_pfSizes = nullptr;
    // The particles the radii and sizes were given for.
    std::uint16_t m_usSized = 0;
    std::uint16_t m_usActiveVertices = 0;
};

NiSmartPointer(NiParticlesData);

class NiParticles : public NiGeometry
{
    NiDeclareRTTI

        public : explicit NiParticles(NiParticlesData* data = nullptr)
        : NiGeometry(data)
    {
    }
    ~NiParticles() override = default;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiParticles(); }

    // Null when the data is of another kind.
    NiParticlesData* GetParticlesData() const { return NiDynamicCast<NiParticlesData>(GetModelData()); }
    void RenderImmediate(NiRenderer* renderer) override;
    NiObject* CreateClone(NiCloningProcess& process) override;
};

NiSmartPointer(NiParticles);
