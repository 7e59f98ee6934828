#pragma once

// Geometric primitives: sphere, axis-aligned box, plane and ray.

#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Vector.h"

struct alignas(16) kSphere
{
    float x;
    float y;
    float z;
    float radius;

    kSphere() : x(0.0f), y(0.0f), z(0.0f), radius(0.0f) {}
    kSphere(const kVectorF3& centre, float radius_) : x(centre.x), y(centre.y), z(centre.z), radius(radius_) {}

    kVectorF3 getCentre() const { return kVectorF3(x, y, z); }
};

struct alignas(16) kAABB
{
    kVectorF3 min;
    kVectorF3 max;

    kAABB() = default;
    kAABB(const kVectorF3& min_, const kVectorF3& max_) : min(min_), max(max_) {}

    void expandByPoint(const kVectorF3& p)
    {
        min = min.minimum(p);
        max = max.maximum(p);
    }

    // Corner i (0 to 7): bit 0 set takes min.x, clear takes max.x; bit 1 y,
    // bit 2 z. Corner 0 is the max corner, corner 7 the min corner.
    kVectorF3 getCornerPoint(int i) const
    {
        return kVectorF3((i & 1) ? min.x : max.x, (i & 2) ? min.y : max.y, (i & 4) ? min.z : max.z);
    }
};

// The points p with n.p = d. The signed distance n.p - d is positive on the
// side the normal points to, which callers treat as outside.
struct alignas(16) kPlane
{
    float x;
    float y;
    float z;
    float d;

    kPlane() : x(0.0f), y(0.0f), z(0.0f), d(0.0f) {}
    kPlane(const kVectorF3& normal, float d_) : x(normal.x), y(normal.y), z(normal.z), d(d_) {}

    kVectorF3 getNormal() const { return kVectorF3(x, y, z); }
    float getDistance() const { return d; }
    float getSignedDistance(const kVectorF3& p) const { return x * p.x + y * p.y + z * p.z - d; }

    // Stores the normal unchanged and d = normal.point.
    void initialise(const kVectorF3& normal, const kVectorF3& point);

    // The plane through a, b, c with normal along (b - a) x (c - a),
    // normalised by the guarded rule. Two coinciding points leave the plane
    // unchanged; a degenerate triangle gives the zero normal.
    void initialiseByPoints(const kVectorF3& a, const kVectorF3& b, const kVectorF3& c);

    bool operator==(const kPlane& o) const
    {
        return kMath::sameBits(x, o.x) && kMath::sameBits(y, o.y) && kMath::sameBits(z, o.z) &&
               kMath::sameBits(d, o.d);
    }
    bool operator!=(const kPlane& o) const { return !(*this == o); }
};

// A ray from an origin along a direction that is not normalised; distances
// along it are in units of the direction vector.
struct alignas(16) kRay
{
    kVectorF3 origin;
    float dirX;
    float dirY;
    float dirZ;
    float length;

    kRay() : dirX(0.0f), dirY(0.0f), dirZ(0.0f), length(0.0f) {}
    kRay(const kVectorF3& origin_, const kVectorF3& direction, float length_)
        : origin(origin_), dirX(direction.x), dirY(direction.y), dirZ(direction.z), length(length_)
    {
    }

    kVectorF3 getDirection() const { return kVectorF3(dirX, dirY, dirZ); }

    // Whether the ray meets the box within its length; t receives the entry
    // distance (0 when the origin is inside). The box's corners may come in
    // either order on each axis. t is also written when the box lies ahead
    // but beyond the length; it is left alone when the line misses the box or
    // the box lies behind the origin.
    bool getIntersectionPoint(const kAABB& box, float& t) const;
};
