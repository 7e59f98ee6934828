#pragma once
// Collision shapes as values, the result records of the queries, and the
// narrow phase: pairwise overlap, sweep and ray tests on spheres and oriented
// boxes. Everything is in 32-bit floats so that results match across builds.
#include <cstdint>

#include "engine/Math/kMath_OrthoBasis.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"

using kMask = std::uint32_t;

// The first shape moves along normal by depth to separate from the second.
struct kContactData
{
    kVectorF3 normal;
    float depth = 0.0f;
};

// time: fraction of the motion at first touch (0: overlapping at the start);
// normal: from the obstacle towards the swept shape.
struct kSweepData
{
    kVectorF3 normal;
    float time = 0.0f;
};

// distance along the (unit) direction; normal: outward surface normal, or
// the reversed direction for an origin inside the shape.
struct kRaycastData
{
    kVectorF3 normal;
    float distance = 0.0f;
};

// A sphere or oriented box in world space. The bounding radius rides in
// centre.w and the shape marker in halfExtents.w, so that a geom is three
// 16-byte rows plus the basis.
struct kGeom
{
    static constexpr float SPHERE_FLOAT = 0.0f;
    static constexpr float BOX_FLOAT = 1.0f;
    enum keGeomType : std::int32_t
    {
        SPHERE = 0,
        BOX = 1,
    };

    kVectorF3 centre;
    kVectorF3 halfExtents;
    kOrthoBasis3 basis;

    static kGeom sphere(const kVectorF3& centre, float radius);
    static kGeom box(const kVectorF3& centre, const kVectorF3& halfExtents, const kQuatF4& rotation);

    // Only an exact 0.0 marker is a sphere.
    std::int32_t getGeomType() const { return halfExtents.w == SPHERE_FLOAT ? SPHERE : BOX; }
    float getRadius() const { return centre.w; }

    bool intersectsSphere(const kVectorF3& centre, float radius) const;
    bool intersectsBox(const kVectorF3& centre, const kVectorF3& halfExtents, const kQuatF4& rotation) const;
    bool intersectsRay(const kVectorF3& origin, const kVectorF3& direction, float length,
                       kRaycastData& out) const;
};

class kCollider
{
public:
    using tCollideFunction = bool (*)(const kGeom&, const kGeom&, kContactData&);
    using tSweepFunction = bool (*)(const kGeom&, const kVectorF3&, const kGeom&, const kVectorF3&, float,
                                    kSweepData&);

    static void initialise();
    static bool collide(const kGeom& a, const kGeom& b, kContactData& contact);
    static bool sweep(const kGeom& a, const kVectorF3& velocityA, const kGeom& b, const kVectorF3& velocityB,
                      float timeLimit, kSweepData& data);
    static bool raycast(const kVectorF3& origin, const kVectorF3& direction, float length, const kGeom& geom,
                        kRaycastData& data);

    static bool SphereSphere(const kGeom& a, const kGeom& b, kContactData& contact);
    static bool SphereBox(const kGeom& a, const kGeom& b, kContactData& contact);
    static bool BoxBox(const kGeom& a, const kGeom& b, kContactData& contact);
    static bool SphereSphereSweep(const kGeom& a, const kVectorF3& va, const kGeom& b, const kVectorF3& vb,
                                  float limit, kSweepData& data);
    static bool SphereBoxSweep(const kGeom& a, const kVectorF3& va, const kGeom& b, const kVectorF3& vb,
                               float limit, kSweepData& data);
    static bool BoxBoxSweep(const kGeom& a, const kVectorF3& va, const kGeom& b, const kVectorF3& vb,
                            float limit, kSweepData& data);

private:
    static tCollideFunction s_collideFunction[2][2];
    static tSweepFunction s_sweepFunction[2][2];
};

class kIntersector
{
public:
    enum keRayContact : std::int32_t
    {
        RAY_MISS = 0,
        RAY_INSIDE = 1, // the origin is in the sphere: distance 0
        RAY_ENTERS = 2,
    };
    // Where a ray first meets a sphere, without the normal: callers that
    // only want the nearest distance (many rays, many spheres) skip the
    // normal's square root and the calls. RaySphere is this plus the normal.
    static keRayContact RaySphereDistance(const kVectorF3& o, const kVectorF3& dir, float len,
                                          const kVectorF3& c, float r, float& distance)
    {
        const kVectorF3 m = c - o;
        const float mm = m.squaredLength();
        if (mm <= r * r)
        {
            distance = 0.0f;
            return RAY_INSIDE;
        }
        const float b = m.dot(dir);
        if (b < 0.0f)
            return RAY_MISS;
        const float q = r * r - (mm - b * b);
        if (q < 0.0f)
            return RAY_MISS;
        distance = b - kMath::sqrt(q);
        return distance <= len ? RAY_ENTERS : RAY_MISS;
    }
    static bool SphereSphere(const kVectorF3& cA, float rA, const kVectorF3& cB, float rB,
                             kContactData& contact);
    // Reported from the box's side.
    static bool BoxSphere(const kVectorF3& c, const kVectorF3& e, const kOrthoBasis3& basis,
                          const kVectorF3& s, float r, kContactData& contact);
    static bool BoxBox(const kVectorF3& cA, const kVectorF3& eA, const kOrthoBasis3& a, const kVectorF3& cB,
                       const kVectorF3& eB, const kOrthoBasis3& b, kContactData& contact);
    static bool RaySphere(const kVectorF3& o, const kVectorF3& dir, float len, const kVectorF3& c, float r,
                          kRaycastData& data);
    static bool RayBox(const kVectorF3& o, const kVectorF3& dir, float len, const kVectorF3& c,
                       const kVectorF3& e, const kOrthoBasis3& basis, kRaycastData& data);
};

class kSweeper
{
public:
    static bool quadraticFormula(float a, float b, float c, float& root0, float& root1);
    static bool SphereSphere(const kVectorF3& cA, float rA, const kVectorF3& vA, const kVectorF3& cB,
                             float rB, const kVectorF3& vB, float limit, kSweepData& data);
    static bool SphereBox(const kVectorF3& s, float r, const kVectorF3& c, const kVectorF3& e,
                          const kOrthoBasis3& basis, const kVectorF3& vS, const kVectorF3& vB, float limit,
                          kSweepData& data);
    static bool BoxBox(const kVectorF3& cA, const kVectorF3& eA, const kOrthoBasis3& a, const kVectorF3& cB,
                       const kVectorF3& eB, const kOrthoBasis3& b, const kVectorF3& vA, const kVectorF3& vB,
                       float limit, kSweepData& data);
};

// A moving sphere against a still oriented box, by the Voronoi regions of
// the box (face, edge, vertex). The problem is mirrored into the first
// octant of the box frame; region tests work on three-float arrays whose
// axes are permuted so that one routine serves every face and edge.
class kSphereBoxSweep
{
public:
    float radius = 0.0f;
    kVectorF3 normal;
    kVectorF3 contactPoint;
    float contactTime = 0.0f;

    // 1: hit; -1: touching at the start (time 0); 0: no hit.
    std::int32_t SweepSphereBox(const kVectorF3& s, float r, const kVectorF3& c, const kVectorF3& e,
                                const kOrthoBasis3& basis, const kVectorF3& vS, const kVectorF3& vB,
                                float limit);

private:
    // Axis order for the region routines: index k of the routine reads axis p[k].
    struct tAxes
    {
        std::int32_t p[3];
    };
    std::int32_t face(const float* a, const float* v, const float* e, tAxes ax, bool touching, float* out);
    std::int32_t edge(const float* a, const float* v, const float* e, tAxes ax, bool touching, float* out);
    std::int32_t vertex(const float* a, const float* v, const float* e, float* out);
    std::int32_t hitEdge(const float* a, const float* v, const float* e, tAxes ax, float cx, float cz,
                         float* out);
    // The corner at offset d from the centre, unless the motion's line passes it by more than the radius.
    std::int32_t hitCorner(const float* d, const float* v, const float* corner, float* out);
};
