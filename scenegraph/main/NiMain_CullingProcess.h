#pragma once
// The hierarchical frustum culler: it walks a scene for a camera, tests each
// object's world bound against the frustum planes still active, drops a
// plane for the subtree of an object wholly inside it, and collects visible
// geometry into a visible array (or hands it to AppendVirtual).
#include "scenegraph/main/NiMain_Frustum.h"
#include "scenegraph/main/NiMain_FrustumPlanes.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiAVObject;
class NiCamera;
class NiGeometry;
class NiVisibleArray;

class NiCullingProcess : public NiMemObject
{
public:
    // The visible set is not owned.
    explicit NiCullingProcess(NiVisibleArray* visibleSet = nullptr);
    virtual ~NiCullingProcess() = default;
    NiCullingProcess(const NiCullingProcess&) = delete;
    NiCullingProcess& operator=(const NiCullingProcess&) = delete;

    // Culls the whole scene for the camera into the visible set (a set
    // passed here stands in for the stored one during this call). Nothing
    // with a null camera or scene.
    virtual void Process(const NiCamera* camera, NiAVObject* scene, NiVisibleArray* visibleSet);
    // Receives visible geometry when virtual append is on; nothing here.
    virtual void AppendVirtual(NiGeometry&) {}
    // Tests one object; calls its OnVisible unless a plane culls it.
    virtual void Process(NiAVObject* object);

    // Called by visible geometry.
    void Append(NiGeometry& geometry);

    bool GetUseVirtualAppend() const { return m_bUseVirtualAppend; }
    void SetUseVirtualAppend(bool b) { m_bUseVirtualAppend = b; }
    NiVisibleArray* GetVisibleSet() const { return m_pkVisibleSet; }
    void SetVisibleSet(NiVisibleArray* set) { m_pkVisibleSet = set; }
    const NiCamera* GetCamera() const { return m_pkCamera; }
    const NiFrustum& GetFrustum() const { return m_kFrustum; }
    NiFrustumPlanes& GetFrustumPlanes() { return m_kPlanes; }
    const NiFrustumPlanes& GetFrustumPlanes() const { return m_kPlanes; }

protected:
    bool m_bUseVirtualAppend = false;
    NiVisibleArray* m_pkVisibleSet;
    const NiCamera* m_pkCamera = nullptr;
    NiFrustum m_kFrustum;
    NiFrustumPlanes m_kPlanes;
};
