#pragma once
// NiCamera: a view. Its world transform places the eye (the view direction
// is the first column of the world rotation, up the second, right the
// third), its frustum bounds the view volume, its viewport is the part of
// the render target it draws into, and a world-to-clip matrix follows every
// world update.
#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/main/NiMain_Frustum.h"
#include "scenegraph/main/NiMain_Rect.h"

class NiCamera : public NiAVObject
{
    NiDeclareRTTI

public:
    // Default frustum, viewport and limits; the matrix is valid at once.
    NiCamera();
    ~NiCamera() override = default;

    static NiObject* CreateObject(const NiMemObject* owner);

    const NiFrustum& GetViewFrustum() const { return m_kViewFrustum; }
    // Copies the frustum with the near plane raised to at least far / the
    // maximum far/near ratio and to at least the minimum near distance. The
    // matrix follows at the next world update.
    void SetViewFrustum(const NiFrustum& frustum);
    const NiRect<float>& GetViewPort() const { return m_kPort; }
    void SetViewPort(const NiRect<float>& port) { m_kPort = port; }
    float GetMinNearPlaneDist() const { return m_fMinNearPlaneDist; }
    void SetMinNearPlaneDist(float d) { m_fMinNearPlaneDist = d; }
    float GetMaxFarNearRatio() const { return m_fMaxFarNearRatio; }
    void SetMaxFarNearRatio(float r) { m_fMaxFarNearRatio = r; }
    float GetLODAdjust() const { return m_fLODAdjust; }
    void SetLODAdjust(float lod) { m_fLODAdjust = lod; }

    NiPoint3 GetWorldLocation() const { return m_kWorld.m_Translate; }
    NiPoint3 GetWorldDirection() const { return m_kWorld.m_Rotate.GetCol(0); }
    NiPoint3 GetWorldUpVector() const { return m_kWorld.m_Rotate.GetCol(1); }
    NiPoint3 GetWorldRightVector() const { return m_kWorld.m_Rotate.GetCol(2); }

    // Row-major; applied to (x, y, z, 1).
    const float (&GetWorldToCameraMatrix() const)[4][4] { return m_aafWorldToCam; }
    // Clip coordinates (x, y, z, w) of a world point.
    void WorldPtToClip(const NiPoint3& p, float out[4]) const;

    // Turns the camera to look at the world point with the given up vector;
    // false, changing nothing, when the target is the eye or up lies along
    // the line of sight.
    bool LookAtWorldPoint(const NiPoint3& target, const NiPoint3& up);

    void UpdateWorldData() override;
    // The bound is the eye with radius 0: a camera never grows its parent's.
    void UpdateWorldBound() override;
    void WorldToCameraMatrix();

    NiObject* CreateClone(NiCloningProcess& process) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

protected:
    void CopyMembers(NiCamera* clone, NiCloningProcess& process);

    float m_aafWorldToCam[4][4];
    NiFrustum m_kViewFrustum;
    float m_fMinNearPlaneDist = 0.1f;
    float m_fMaxFarNearRatio = 10000.0f;
    NiRect<float> m_kPort;
    float m_fLODAdjust = 1.0f;
};

NiSmartPointer(NiCamera);
