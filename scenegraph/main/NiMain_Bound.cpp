/*
 * Builds bounding spheres from points, grows one to enclose another, and carries a model-space
 * sphere through a transform; streams hold the centre, then the radius.
 */
#include "scenegraph/main/NiMain_Bound.h"

#include <cmath>

#include "scenegraph/main/NiMain_Stream.h"

void NiBound::ComputeFromData(int count, const NiPoint3* points)
{
    if (count <= 0 || !points)
    {
        m_kCenter = NiPoint3::ZERO;
        m_fRadius = 0.0f;
        return;
    }
    NiPoint3 lo = points[0];
    NiPoint3 hi = points[0];
    for (int i = 1; i < count; ++i)
        for (int k = 0; k < 3; ++k)
        {
            if (points[i][k] < lo[k])
                lo[k] = points[i][k];
            if (points[i][k] > hi[k])
                hi[k] = points[i][k];
        }
    // The centre is the middle of the axis-aligned box, so the sphere encloses the points but need
    // not be the smallest.
    m_kCenter = (lo + hi) * 0.5f;
    double largest = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double dx = static_cast<double>(points[i].x) - m_kCenter.x;
        const double dy = static_cast<double>(points[i].y) - m_kCenter.y;
        const double dz = static_cast<double>(points[i].z) - m_kCenter.z;
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > largest)
            largest = d2;
    }
    m_fRadius = static_cast<float>(std::sqrt(largest));
}

void NiBound::Merge(const NiBound* other)
{
    if (!other)
        return;
    const NiPoint3 d = m_kCenter - other->m_kCenter;
    const float dist2 = d * d;
    const float delta = other->m_fRadius - m_fRadius;
    const float delta2 = delta * delta;
    // A radius difference no less than the centre distance means one sphere contains the other,
    // and the larger is kept.
    if (delta >= 0.0f && delta2 >= dist2)
    {
        *this = *other;
        return;
    }
    if (delta < 0.0f && delta2 >= dist2)
        return;
    const float dist = std::sqrt(dist2);
    // Radius 1 at x=0 merged with radius 3 at x=10 gives centre 10 - 10 * (8 / 20) = 6 and radius
    // 7, spanning -1 to 13. Nearly coincident centres skip the division.
    if (dist > ms_fTolerance)
        m_kCenter = other->m_kCenter + d * ((dist - delta) / (2.0f * dist));
    m_fRadius = (m_fRadius + other->m_fRadius + dist) * 0.5f;
}

void NiBound::Update(const NiBound& model, const NiTransform& t)
{
    m_kCenter = t.m_Translate + (t.m_Rotate * model.m_kCenter) * t.m_fScale;
    // Rotation cannot change a sphere's radius; only scale does.
    m_fRadius = t.m_fScale * model.m_fRadius;
}

void NiBound::LoadBinary(NiStream& stream)
{
    m_kCenter.LoadBinary(stream);
    stream.Read(m_fRadius);
}

void NiBound::SaveBinary(NiStream& stream) const
{
    m_kCenter.SaveBinary(stream);
    stream.Write(m_fRadius);
}
