/*
 * Keeps a set of renderer geometries in step with the ring an instance should show. A ring change
 * records the wanted ring and submits activation or deactivation; createGeometry then builds from
 * the element's loaded assets, unless what is built already matches. m_geometries and m_sources
 * are parallel arrays, the second tying each geometry to its ring entry so that a move can find
 * the right placement. The built ring is -1 whenever there is nothing to compare with.
 */
#include "engine/VisualSystem/kVisualSystem_Instance.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Heap.h"

TESSAN_DEFINE_TYPEINFO(kVisualInstance, kRenderableInstance)
// Drawable instances start on a cache line, as the world lays instances out.
TESSAN_DEFINE_FACTORY_ALIGNED(kVisualInstance, &kRenderableInstance::getFactory(), 64)

kVisualInstance::~kVisualInstance()
{
    // Covers an instance destroyed while still active; after onDeactivate the arrays are already
    // empty and this does nothing more.
    destroyGeometry();
}

kVisualElement* kVisualInstance::visualElement() const
{
    return tessan_is_kind_of<kVisualElement>(getElement()) ? static_cast<kVisualElement*>(getElement())
                                                           : nullptr;
}

void kVisualInstance::ring(std::int32_t, std::int32_t newRing)
{
    // Recorded even when the element lacks the ring, so the wanted ring can be invalid while older
    // geometry still exists.
    m_wantedRing = newRing;
    kVisualElement* element = visualElement();
    const bool valid = element && element->isRingValid(newRing);
    if (valid)
        submitActivationTransaction();
    else
        submitDeactivationTransaction();
    // An instance not yet active gets its geometry from onActivate instead.
    if (isActive() && valid)
        createGeometry();
}

bool kVisualInstance::needsUpdating() const
{
    if (m_builtRing == -1)
        return true;
    const kVisualElement* element = visualElement();
    if (!element)
        return true;
    const std::int32_t count = element->getGeometryCount(m_wantedRing);
    // Compares data pointers position by position, so the same data in another order counts as a
    // change, while differing placements do not. If rings 0 and 1 both name data A and B, going
    // from 0 to 1 returns false, and the built ring stays 0 as the basis for the next comparison.
    if (count != element->getGeometryCount(m_builtRing))
        return true;
    for (std::int32_t i = 0; i < count; ++i)
        if (element->getGeometryData(m_wantedRing, i) != element->getGeometryData(m_builtRing, i))
            return true;
    return false;
}

void kVisualInstance::createGeometry()
{
    if (!needsUpdating())
        return;
    // Also resets the built ring to -1, so if the return below is taken, the next call tries
    // again.
    destroyGeometry();
    kVisualElement* element = visualElement();
    kABCRenderer* renderer = kRenderer::get();
    if (!element || !renderer || !element->isRingValid(m_wantedRing))
        return;
    const bool culled = (getPropertyMask() & PROPERTY_OCCLUSION_CULLING) != 0;
    for (std::int32_t i = 0; i < element->getGeometryCount(m_wantedRing); ++i)
    {
        kABCGeometryData* data = element->getGeometryData(m_wantedRing, i);
        kABCGeometry* geometry = data ? renderer->createGeometry(*data, visualHeapOf(this)) : nullptr;
        // A geometry the renderer cannot make is left out.
        if (!geometry)
            continue;
        // The entry's own placement comes first, then the instance's transform;
        // onTransformModified uses the same order, so building and moving put a geometry in the
        // same spot.
        geometry->setWorldTransform(*element->getGeometryTransform(m_wantedRing, i) * getTransform());
        geometry->setUseOcclusionCulling(culled);
        geometry->setAlphaLayer(0);
        addGeometryToLights(*geometry);
        // Both arrays must grow together or not at all. If entry 1 of three is left out,
        // m_geometries holds entries 0 and 2 and m_sources holds 0, 2. A failed add undoes the
        // light registration and destroys the geometry, which nothing else would then own.
        if (!m_sources.add(i))
        {
            removeGeometryFromLights(*geometry);
            renderer->destroyGeometry(geometry);
            continue;
        }
        if (!m_geometries.add(geometry))
        {
            // The index went in just above, so it is taken out again to keep the arrays the same
            // length.
            m_sources.delTail();
            removeGeometryFromLights(*geometry);
            renderer->destroyGeometry(geometry);
        }
    }
    // Set even if some entries were left out; they are not tried again until the geometry is
    // destroyed or the wanted ring's data differs.
    m_builtRing = m_wantedRing;
}

void kVisualInstance::destroyGeometry()
{
    kABCRenderer* renderer = kRenderer::get();
    for (kABCGeometry* geometry : m_geometries)
    {
        // Lights let go of the geometry before the renderer destroys it, and they do so even when
        // there is no renderer.
        removeGeometryFromLights(*geometry);
        if (renderer)
            renderer->destroyGeometry(geometry);
    }
    m_geometries.clear();
    m_sources.clear();
    m_builtRing = -1;
}

void kVisualInstance::onTransformModified()
{
    // The wanted ring's placements: after a move between rings naming the
    // same data they may differ from those the geometry was built with. A
    // wanted ring the element does not have (its deactivation not yet
    // committed) has no placements, so the geometry keeps where it is until
    // it is destroyed. Each geometry takes the placement of the ring entry
    // it was made from.
    const kVisualElement* element = visualElement();
    for (std::int32_t i = 0; i < m_geometries.getCount(); ++i)
    {
        const kTransform* placement =
            element ? element->getGeometryTransform(m_wantedRing, m_sources[i]) : nullptr;
        if (placement)
            m_geometries[i]->setWorldTransform(*placement * getTransform());
    }
}

void kVisualInstance::onPropertyModified()
{
    const bool culled = (getPropertyMask() & PROPERTY_OCCLUSION_CULLING) != 0;
    for (kABCGeometry* geometry : m_geometries)
        geometry->setUseOcclusionCulling(culled);
}

void kVisualInstance::render(const kFrustum&, bool inside)
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return;
    for (kABCGeometry* geometry : m_geometries)
        renderer->renderGeometry(*geometry, inside);
}

kABCGeometry* kVisualInstance::getGeometry(std::uint32_t i)
{
    // The bound is checked unsigned, before the cast to the array's signed index.
    return i < getGeometryCount() ? m_geometries[static_cast<std::int32_t>(i)] : nullptr;
}

void kVisualInstance::scribecall_transcribe(kScribe& scribe)
{
    kRenderableInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kVisualInstance", CURRENT_REVISION, CURRENT_REVISION);
}

void kVisualInstance::scribecall_onPostLoad(kScribe& scribe)
{
    kRenderableInstance::scribecall_onPostLoad(scribe);
    submitPropertyChangeTransaction(PROPERTY_SHADOW_RECEIVER, true);
    submitPropertyChangeTransaction(PROPERTY_OCCLUSION_CULLING, true);
}
