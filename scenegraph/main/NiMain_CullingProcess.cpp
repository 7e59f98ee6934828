/*
 * Culls in two stages: the camera overload sets up the planes and the target array and starts the
 * scene's Cull, and the object overload tests one bound and calls OnVisible. The active-plane mask
 * is shared by the whole walk, so it is restored after an object to keep its siblings unaffected.
 */
#include "scenegraph/main/NiMain_CullingProcess.h"

#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/main/NiMain_VisibleArray.h"

NiCullingProcess::NiCullingProcess(NiVisibleArray* visibleSet)
    : m_pkVisibleSet(visibleSet), m_kFrustum(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false)
{
}

void NiCullingProcess::Process(const NiCamera* camera, NiAVObject* scene, NiVisibleArray* visibleSet)
{
    if (!camera || !scene)
        return;
    m_pkCamera = camera;
    m_kFrustum = camera->GetViewFrustum();
    m_kPlanes.Set(m_kFrustum, camera->GetWorldTransform());
    m_kPlanes.EnableAllPlanes();
    NiVisibleArray* stored = m_pkVisibleSet;
    if (visibleSet)
        m_pkVisibleSet = visibleSet;
    if (m_pkVisibleSet)
        scene->Cull(*this);
    m_pkVisibleSet = stored;
    m_pkCamera = nullptr;
}

void NiCullingProcess::Process(NiAVObject* object)
{
    // With no plane active, an ancestor was wholly inside them all, and the object is visible
    // without a test.
    const std::uint32_t saved = m_kPlanes.GetActivePlaneState();
    if (saved)
    {
        const NiBound& bound = object->GetWorldBound();
        const float radius = bound.GetRadius();
        for (int i = 0; i < NiFrustumPlanes::MAX_PLANES; ++i)
        {
            if (!m_kPlanes.IsPlaneActive(i))
                continue;
            const float s = m_kPlanes.GetPlane(i).Distance(bound.GetCenter());
            // A bound that just touches the plane from outside is culled, as is one of radius 0
            // lying on it.
            if (s <= -radius)
            {
                m_kPlanes.SetActivePlaneState(saved);
                return;  // wholly outside this plane
            }
            if (s >= radius)
                m_kPlanes.DisablePlane(i);  // wholly inside: not retested below
        }
    }
    // The narrowed mask must still be in force here, as objects reached from OnVisible are tested
    // against it.
    object->OnVisible(*this);
    m_kPlanes.SetActivePlaneState(saved);
}

void NiCullingProcess::Append(NiGeometry& geometry)
{
    if (m_bUseVirtualAppend)
        AppendVirtual(geometry);
    else if (m_pkVisibleSet)
        m_pkVisibleSet->Add(&geometry);
}
