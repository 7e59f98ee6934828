#include "engine/CollisionSystem/kCollisionSystem_Geom.h"

#include <algorithm>

kVectorF3 kGeom::closestPoint(const kVectorF3& p) const
{
    if (m_shape == BOX)
        return kVectorF3(std::clamp(p.x, m_centre.x - m_half.x, m_centre.x + m_half.x),
                         std::clamp(p.y, m_centre.y - m_half.y, m_centre.y + m_half.y),
                         std::clamp(p.z, m_centre.z - m_half.z, m_centre.z + m_half.z));
    const kVectorF3 d = p - m_centre;
    const float sq = d.squaredLength();
    if (sq <= m_radius * m_radius)
        return p;
    return m_centre + d * (m_radius / kMath::sqrt(sq));
}

bool kGeom::intersectsSphere(const kVectorF3& centre, float radius) const
{
    return (closestPoint(centre) - centre).squaredLength() <= radius * radius;
}
