#pragma once
// The six world-space planes of a camera's view volume, normals pointing
// inwards, with a mask of the planes still worth testing. Culling clears a
// plane's bit for the subtree of an object that lies wholly inside it.
#include <cstdint>

#include "scenegraph/main/NiMain_Frustum.h"
#include "scenegraph/main/NiMain_Plane.h"
#include "scenegraph/main/NiMain_Transform.h"

class NiFrustumPlanes
{
public:
    enum ActivePlanes
    {
        NEAR_PLANE = 0,
        FAR_PLANE = 1,
        LEFT_PLANE = 2,
        RIGHT_PLANE = 3,
        TOP_PLANE = 4,
        BOTTOM_PLANE = 5,
        MAX_PLANES = 6,
    };
    static constexpr std::uint32_t ALL_PLANES_SET = 0x3F;

    // Zero planes, every plane active.
    NiFrustumPlanes() = default;
    NiFrustumPlanes(const NiFrustum& frustum, const NiTransform& cameraWorld) { Set(frustum, cameraWorld); }

    // Builds the planes from the frustum and the camera's world transform
    // (view direction, up and right are the rotation's columns); the mask is
    // left as it was.
    void Set(const NiFrustum& frustum, const NiTransform& cameraWorld);

    const NiPlane& GetPlane(int i) const { return m_akCullingPlanes[i]; }
    void SetPlane(int i, const NiPlane& plane) { m_akCullingPlanes[i] = plane; }

    std::uint32_t GetActivePlaneState() const { return m_uiActivePlanes; }
    void SetActivePlaneState(std::uint32_t mask) { m_uiActivePlanes = mask; }
    bool IsPlaneActive(int i) const { return (m_uiActivePlanes & (1u << i)) != 0; }
    void EnablePlane(int i) { m_uiActivePlanes |= 1u << i; }
    void DisablePlane(int i) { m_uiActivePlanes &= ~(1u << i); }
    void EnableAllPlanes() { m_uiActivePlanes = ALL_PLANES_SET; }
    void DisableAllPlanes() { m_uiActivePlanes = 0; }
    bool AreAllPlanesActive() const { return m_uiActivePlanes == ALL_PLANES_SET; }

private:
    NiPlane m_akCullingPlanes[MAX_PLANES];
    std::uint32_t m_uiActivePlanes = ALL_PLANES_SET;
};
