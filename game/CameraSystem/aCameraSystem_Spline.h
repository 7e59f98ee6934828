#pragma once
// aSpline: a polyline measured by arc length, so that equal parameter steps
// move equal distances along it.
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aSpline
{
public:
    struct splinePoint
    {
        kVectorF3 position;
        // Arc length from the first point.
        float distance = 0.0f;
    };

    // Empties the points and adds each given point; false when memory runs out.
    bool create(const ktArray<kVectorF3>& points);
    bool addPoint(const kVectorF3& point);
    // u is clamped to [0, 1]; no points give the origin.
    void getPointOnSpline(float u, kVectorF3& out) const;

    float getTotalLength() const { return m_totalLength; }
    std::int32_t getPointCount() const { return m_points.getCount(); }

private:
    float m_totalLength = 0.0f;
    ktArray<splinePoint> m_points;
};
