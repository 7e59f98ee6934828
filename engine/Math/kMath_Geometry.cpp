/*
 * Builds planes from points and intersects rays with boxes. Both plane builders end in the same
 * step, which takes d from a point on the plane, so the plane equation holds for whatever length
 * the normal has. The ray test narrows one interval of distances axis by axis and reports where it
 * starts.
 */
#include "engine/Math/kMath_Geometry.h"

void kPlane::initialise(const kVectorF3& normal, const kVectorF3& point)
{
    x = normal.x;
    y = normal.y;
    z = normal.z;
    d = normal.dot(point);
}

namespace
{
// Coinciding points for plane building: x and y words identical, z values
// equal (so +0 and -0 match in z only).
bool samePoint(const kVectorF3& a, const kVectorF3& b)
{
    return kMath::sameBits(a.x, b.x) && kMath::sameBits(a.y, b.y) && a.z == b.z;
}
} // namespace

void kPlane::initialiseByPoints(const kVectorF3& a, const kVectorF3& b, const kVectorF3& c)
{
    if (samePoint(a, b) || samePoint(b, c) || samePoint(c, a))
    {
        return;
    }
    // Swapping two of the points flips the normal, so callers choose the outer side by their
    // winding.
    initialise((b - a).cross(c - a).normalized(), a);
}

bool kRay::getIntersectionPoint(const kAABB& box, float& t) const
{
    const float origins[3] = {origin.x, origin.y, origin.z};
    const float dirs[3] = {dirX, dirY, dirZ};
    const float lows[3] = {box.min.x, box.min.y, box.min.z};
    const float highs[3] = {box.max.x, box.max.y, box.max.z};

    float tmin = 0.0f;
    float tmax = 0.0f;
    // Set once an axis has supplied the first interval. If the direction is near zero on all three
    // axes it stays false, and an origin inside the box gives a hit at distance 0.
    bool taken = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origins[axis];
        if (std::fabs(dirs[axis]) < kMath::K_ZERO_MARGIN)
        {
            // Parallel to this slab: it sets no distance limit, but an origin
            // outside the slab can never enter it.
            const float lo = lows[axis] < highs[axis] ? lows[axis] : highs[axis];
            const float hi = lows[axis] < highs[axis] ? highs[axis] : lows[axis];
            if (o < lo || o > hi)
            {
                return false;
            }
            continue;
        }
        const float t1 = (lows[axis] - o) / dirs[axis];
        const float t2 = (highs[axis] - o) / dirs[axis];
        // Ordering the two distances copes with a negative direction as well as swapped corners.
        // Origin 0, direction 2 and a slab from 4 to 10 give 2 and 5, in units of the direction.
        const float tnear = t1 < t2 ? t1 : t2;
        const float tfar = t1 < t2 ? t2 : t1;
        if (!taken)
        {
            tmin = tnear;
            tmax = tfar;
            taken = true;
            continue;
        }
        // The ray is inside the box only while inside each slab, so the latest entry and the
        // earliest exit are kept.
        if (!(tnear < tmin))
        {
            tmin = tnear;
        }
        if (!(tfar > tmax))
        {
            tmax = tfar;
        }
    }

    // An entry after the exit means the slabs are never all occupied at once; a negative exit
    // means the box is behind the origin.
    if (tmin > tmax || tmax < 0.0f)
    {
        return false;
    }
    if (tmin <= 0.0f)
    {
        tmin = 0.0f;
    }
    t = tmin;
    return t <= length;
}
