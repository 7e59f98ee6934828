/*
 * Draws ribbons that follow the path of a moving outline. Each trace keeps a ring of past
 * transforms and a dynamic grid mesh, with one row per history slot and one column per outline
 * point. addTraceTransform and erodeTraceTransform lengthen and shorten the history, and
 * updateGeometry rebuilds the vertices from it. aTraceComponent owns the traces and pairs them by
 * index with the foundation's settings, so later calls need the foundation it was initialised
 * with.
 */
#include "game/AvatarSystem/aAvatarSystem_TraceComponent.h"

#include <new>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"

namespace
{
float clampUV(float x)
{
    return x < aTraceComponentData::UV_MIN   ? aTraceComponentData::UV_MIN
           : x > aTraceComponentData::UV_MAX ? aTraceComponentData::UV_MAX
                                             : x;
}
} // namespace

bool aTraceComponentData::initialise(kWorld& world, const kTransform& start, std::int32_t segments,
                                     std::int32_t outlinePoints, float alpha, kColour emittance,
                                     const kTokenPath& texture, const kTokenPath& glowTexture, float radius,
                                     std::int32_t sourceBlend, std::int32_t destinationBlend)
{
    // Dropping the old instance, element and history first lets the same object be initialised
    // again.
    release();
    m_length = 0;
    m_writeIndex = 0;
    m_active = false;
    const std::int32_t rows = segments > 0 ? segments : 0;
    const std::int32_t columns = outlinePoints > 0 ? outlinePoints : 0;
    if (!m_history.setCount(rows))
        return false;

    ktArray<kVectorF3> vertices;
    ktArray<kUVCoordF2> uvs;
    ktArray<kTriangleI3> triangles;
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < columns; ++c)
        {
            // u runs across the outline and v along the ribbon, from 1 at the oldest row to 0 at
            // the last. With 5 rows v is 1, 0.75, 0.5, 0.25 and 0 before clamping. A single row or
            // column uses 0, which avoids dividing by zero.
            kUVCoordF2 uv;
            uv.u = columns > 1 ? clampUV(static_cast<float>(c) / static_cast<float>(columns - 1)) : 0.0f;
            uv.v = rows > 1 ? clampUV(1.0f - static_cast<float>(r) / static_cast<float>(rows - 1)) : 0.0f;
            // The positions are placeholders, since updateGeometry writes the real ones. Only the
            // row-by-row order matters, and it must match the index used there.
            vertices.add(kVectorF3(0.0f, 0.0f, 0.0f));
            uvs.add(uv);
        }
    for (std::int32_t c = 0; c + 1 < columns; ++c)
        for (std::int32_t r = 0; r + 1 < rows; ++r)
        {
            // Each grid cell becomes two triangles with the same winding. With 3 columns, r = 1
            // and c = 0 give i = 3 and the triangles 3, 4, 6 and 7, 6, 4. Indices are 16-bit, so
            // rows times columns must not exceed 65536.
            const std::int32_t i = r * columns + c;
            kTriangleI3 a, b;
            a.index1 = static_cast<std::uint16_t>(i);
            a.index2 = static_cast<std::uint16_t>(i + 1);
            a.index3 = static_cast<std::uint16_t>(i + columns);
            b.index1 = static_cast<std::uint16_t>(i + columns + 1);
            b.index2 = static_cast<std::uint16_t>(i + columns);
            b.index3 = static_cast<std::uint16_t>(i + 1);
            triangles.add(a);
            triangles.add(b);
        }
    if (vertices.isEmpty())
        return false;

    kVisualSystem* system = kVisualSystem::get();
    auto* visuals = system ? world.getWorldComponentAs<kVisualComponent>(*system) : nullptr;
    if (!visuals)
        return false;
    kGeometrySetup setup(vertices, triangles);
    setup.m_radius = radius;
    setup.m_dynamic = true;
    setup.m_textureCoords = uvs;
    setup.m_baseTexture = texture;
    setup.m_glowTexture = glowTexture;
    setup.m_twoSided = true;
    setup.m_writeToZ = false;
    setup.m_alpha = alpha;
    setup.m_srcBlend = sourceBlend;
    setup.m_destBlend = destinationBlend;
    setup.m_emittance = emittance;
    kGeometryElement* element = visuals->loadGeometryElement(setup);
    if (!element)
        return false;
    // Stored before the instance is created, so that release() can still destroy the element if
    // that step fails.
    m_element = element;
    m_instance = static_cast<kGeometryInstance*>(element->createInstance(start));
    if (!m_instance)
        return false;
    // A ribbon is neither lit, nor a shadow caster, nor worth culling.
    m_instance->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT | kInstance::PROPERTY_SHADOW_CASTER |
                                                    kInstance::PROPERTY_RESERVED_10 |
                                                    kInstance::PROPERTY_OCCLUSION_CULLING,
                                                false);
    return true;
}

void aTraceComponentData::release()
{
    // The instance goes before the element it was created from. Both pointers are then nulled, so
    // a second call destroys nothing.
    if (m_instance)
        m_instance->submitDestroyTransaction();
    m_instance = nullptr;
    if (m_element)
        m_element->destroy();
    m_element = nullptr;
    m_history.clear();
    m_length = 0;
    m_writeIndex = 0;
}

void aTraceComponentData::addTraceTransform(const kTransform& t)
{
    const std::int32_t rows = m_history.getCount();
    if (!m_active || rows == 0)
        return;
    // The length stops at the ring's size; from then on each new transform overwrites the oldest
    // one.
    if (m_length < rows)
        ++m_length;
    m_history[m_writeIndex] = t;
    m_writeIndex = (m_writeIndex + 1) % rows;
}

void aTraceComponentData::erodeTraceTransform()
{
    // Ages count back from the write index, so a shorter length drops the oldest transform and
    // leaves the newest in place.
    if (m_length > 0)
        --m_length;
}

const kTransform& aTraceComponentData::historyTransformGet(std::int32_t age) const
{
    const std::int32_t rows = m_history.getCount();
    // Age 0 is the newest entry. The remainder can be negative in C++, hence the correction below:
    // with 4 rows, write index 1 and age 2, it is -2, which becomes slot 2. The history must not
    // be empty.
    std::int32_t i = (m_writeIndex - 1 - age) % rows;
    if (i < 0)
        i += rows;
    return m_history[i];
}

void aTraceComponentData::updateTransform(const kTransform& owner)
{
    if (m_instance)
        m_instance->submitTransformTransaction(owner);
}

void aTraceComponentData::updateGeometry(const ktArray<kVectorF3>& outline, const kTransform& ownerInverse)
{
    if (!m_instance)
        return;
    // One row spans no area, so the ribbon is hidden until there are two transforms.
    if (m_length <= 1)
    {
        m_instance->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
        return;
    }
    if (!m_instance->lockGeometry())
        return;
    ktBuffer<kVectorF3, 64>& vertices = m_instance->getVertices();
    const std::int32_t rows = m_history.getCount();
    const std::int32_t columns = outline.getCount();
    kTransform row;
    for (std::int32_t r = 0; r < rows; ++r)
    {
        // Rows run from oldest to newest, and rows past the length keep the newest transform, so
        // their triangles collapse to nothing. With 5 rows and length 3 the ages are 2, 1, 0, 0,
        // 0. The owner's inverse cancels the transform given to the instance, so old rows stay
        // where they were recorded while the owner moves on.
        if (r < m_length)
            row = historyTransformGet(m_length - 1 - r) * ownerInverse;
        for (std::int32_t c = 0; c < columns; ++c)
        {
            const std::int32_t v = r * columns + c;
            // Skips points beyond the mesh if the outline has more of them than the mesh was built
            // with.
            if (static_cast<std::uint32_t>(v) < vertices.getCount())
                vertices[static_cast<std::uint32_t>(v)] = outline[c] * row;
        }
    }
    m_instance->unlockGeometry(true);
    m_instance->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, true);
}

aTraceComponent::~aTraceComponent()
{
    delete[] m_traces;
}

bool aTraceComponent::initialise(const kTransform& start, const aTraceComponentFoundation& foundation,
                                 kiGameLevel& level)
{
    delete[] m_traces;
    m_traces = nullptr;
    m_count = 0;
    const std::int32_t count = foundation.getTraceCount();
    kWorld* world = level.getWorld();
    if (count <= 0 || !world)
        return false;
    m_traces = new aTraceComponentData[static_cast<std::size_t>(count)];
    // Set before the loop, so after a failure part-way the array stays owned and counted. Traces
    // left without an instance are skipped by updateTransform and updateGeometry.
    m_count = count;
    for (std::int32_t i = 0; i < count; ++i)
        if (!m_traces[i].initialise(*world, start, foundation.getTraceSegmentCount(i),
                                    foundation.getTraceOutline(i).getCount(), foundation.getAlpha(i),
                                    foundation.getEmittance(i), foundation.getTextureName(i),
                                    foundation.getGlowTextureName(i), foundation.getRadius(),
                                    foundation.getSourceBlendMode(), foundation.getDestinationBlendMode()))
            return false;
    return true;
}

void aTraceComponent::setCurrentTrace(const kToken& name, std::int32_t power,
                                      const aTraceComponentFoundation& foundation)
{
    // Name and power must both match. Traces sharing the pair are switched on together, and a pair
    // that matches none switches them all off.
    for (std::int32_t i = 0; i < m_count; ++i)
        m_traces[i].setTraceActive(foundation.getTraceName(i) == name &&
                                   foundation.getTracePower(i) == power);
}

void aTraceComponent::setActive(bool on)
{
    m_active = on;
    // Switching on only sets the flag; the traces' nodes are touched only when switching off.
    if (!on)
        for (std::int32_t i = 0; i < m_count; ++i)
            m_traces[i].setNodeActive(false);
}

void aTraceComponent::update(const kTransform& owner, const aTraceComponentFoundation& foundation)
{
    // Inverted once for all traces. It must come from the same owner transform that
    // updateTransform receives, or the ribbons would shift.
    kTransform inverse = owner;
    inverse.invert();
    for (std::int32_t i = 0; i < m_count; ++i)
    {
        m_traces[i].updateTransform(owner);
        m_traces[i].updateGeometry(foundation.getTraceOutline(i), inverse);
    }
}
