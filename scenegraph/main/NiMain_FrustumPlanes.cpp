/*
 * Turns a camera's frustum and world transform into six inward-facing world planes, with slanted
 * sides through the eye for a perspective camera and parallel sides for an orthographic one.
 */
#include "scenegraph/main/NiMain_FrustumPlanes.h"

#include <cmath>

void NiFrustumPlanes::Set(const NiFrustum& f, const NiTransform& cameraWorld)
{
    const NiPoint3& p = cameraWorld.m_Translate;
    const NiPoint3 d = cameraWorld.m_Rotate.GetCol(0);
    const NiPoint3 u = cameraWorld.m_Rotate.GetCol(1);
    const NiPoint3 r = cameraWorld.m_Rotate.GetCol(2);
    m_akCullingPlanes[NEAR_PLANE] = NiPlane(d, p + d * f.m_fNear);
    m_akCullingPlanes[FAR_PLANE] = NiPlane(-d, p + d * f.m_fFar);
    if (!f.m_bOrtho)
    {
        const float l = f.m_fLeft;
        const float rr = f.m_fRight;
        const float t = f.m_fTop;
        const float b = f.m_fBottom;
        // The left edge runs along d + r * l, which is perpendicular to r - d * l when d and r are
        // orthonormal. The normal's length is then sqrt(1 + l * l), so the division makes it unit:
        // l = -1 gives (r + d) / sqrt(2).
        m_akCullingPlanes[LEFT_PLANE] = NiPlane((r - d * l) / std::sqrt(1.0f + l * l), p);
        m_akCullingPlanes[RIGHT_PLANE] = NiPlane((d * rr - r) / std::sqrt(1.0f + rr * rr), p);
        m_akCullingPlanes[TOP_PLANE] = NiPlane((d * t - u) / std::sqrt(1.0f + t * t), p);
        m_akCullingPlanes[BOTTOM_PLANE] = NiPlane((u - d * b) / std::sqrt(1.0f + b * b), p);
    }
    else
    {
        m_akCullingPlanes[LEFT_PLANE] = NiPlane(r, p + r * f.m_fLeft);
        m_akCullingPlanes[RIGHT_PLANE] = NiPlane(-r, p + r * f.m_fRight);
        m_akCullingPlanes[TOP_PLANE] = NiPlane(-u, p + u * f.m_fTop);
        m_akCullingPlanes[BOTTOM_PLANE] = NiPlane(u, p + u * f.m_fBottom);
    }
}
