/*
 * Stores a polyline with the running arc length at each point and turns a fraction of the total
 * length into a position. addPoint extends the length that getPointOnSpline later searches, so
 * points must be added in path order.
 */
#include "game/CameraSystem/aCameraSystem_Spline.h"

#include <algorithm>

bool aSpline::create(const ktArray<kVectorF3>& points)
{
    m_points.clear();
    m_totalLength = 0.0f;
    for (std::int32_t i = 0; i < points.getCount(); ++i)
        if (!addPoint(points[i]))
            return false;
    return true;
}

bool aSpline::addPoint(const kVectorF3& point)
{
    splinePoint p;
    p.position = point;
    if (!m_points.isEmpty())
    {
        m_totalLength += (point - m_points[m_points.getCount() - 1].position).length();
        p.distance = m_totalLength;
    }
    return m_points.add(p);
}

void aSpline::getPointOnSpline(float u, kVectorF3& out) const
{
    u = std::min(std::max(u, 0.0f), 1.0f);
    const std::int32_t count = m_points.getCount();
    if (count == 0)
    {
        out = kVectorF3();
        return;
    }
    if (count == 1 || u == 0.0f || m_totalLength <= 0.0f)
    {
        out = m_points[0].position;
        return;
    }
    if (u == 1.0f)
    {
        out = m_points[count - 1].position;
        return;
    }
    // With points at 0, 4 and 10 on a line, u = 0.7 gives d = 7: the point at 4 is skipped, and (7
    // - 4) / 6 = 0.5 of the last segment gives 7.
    const float d = u * m_totalLength;
    for (std::int32_t i = 1; i < count; ++i)
    {
        const splinePoint& next = m_points[i];
        if (next.distance < d)
            continue;
        const splinePoint& prev = m_points[i - 1];
        const float span = next.distance - prev.distance;
        out = span == 0.0f ? next.position
                           : prev.position + (next.position - prev.position) * ((d - prev.distance) / span);
        return;
    }
    out = m_points[count - 1].position;
}
