/*
 * Keeps a radius and a size for each particle beside the base geometry data, and hands the leaf to
 * the renderer to be drawn as points. Half-widths are worked out on request from both arrays.
 */
#include "scenegraph/main/NiMain_Particles.h"

#include "scenegraph/main/NiMain_Renderer.h"

NiImplementRTTI(NiParticlesData, NiGeometryData);
NiImplementRTTI(NiParticles, NiGeometry);

// ---------------------------------------------------------------- data

NiParticlesData::NiParticlesData(std::uint16_t vertices, NiPoint3* centres, NiColorA* colours, float* radii,
                                 float* sizes)
    : NiGeometryData(vertices, centres, nullptr, colours, nullptr, 0, 0), m_pfRadii(radii), m_pfSizes(sizes),
      m_usSized(vertices), m_usActiveVertices(vertices)
{
}

NiParticlesData::~NiParticlesData()
{
    // The arrays given to the constructor are owned here, so they must come from the allocator
    // that _NiFree serves.
    _NiFree(m_pfRadii);
    _NiFree(m_pfSizes);
}

void NiParticlesData::SetActiveVertexCount(std::uint16_t count)
{
    m_usActiveVertices = count < m_usVertices ? count : m_usVertices;
}

float NiParticlesData::GetHalfWidth(std::uint16_t i) const
{
    // m_usSized keeps the constructor's count, so a raised vertex count cannot index past the
    // arrays. Radius 2 and size 0.5 give 1.
    const bool sized = i < m_usSized;
    const float radius = m_pfRadii && sized ? m_pfRadii[i] : 1.0f;
    const float size = m_pfSizes && sized ? m_pfSizes[i] : 1.0f;
    return radius * size;
}

// ---------------------------------------------------------------- the leaf

void NiParticles::RenderImmediate(NiRenderer* renderer)
{
    NiGeometry::RenderImmediate(renderer);
    if (renderer)
        renderer->RenderPoints(this);
}

NiObject* NiParticles::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (static_cast<const NiMemObject*>(this)) NiParticles();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
