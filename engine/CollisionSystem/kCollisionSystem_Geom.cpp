/*
 * Tests spheres and oriented boxes against each other for overlap, for first contact while moving,
 * and against rays. kCollider picks the routine from a table by the two shape types; a box given
 * before a sphere is swapped and the resulting normal negated, so that one routine serves both
 * orders. kIntersector does the tests at rest and kSweeper those in motion. Box pairs go through
 * the 15 axes of tBoxPair, and a moving sphere against a box through kSphereBoxSweep, which works
 * in the box's frame. Contact normals of overlapping pairs point from the second shape toward the
 * first.
 */
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"

namespace
{
constexpr float GEOM_EPS = kMath::K_EPSILON;
constexpr float ZERO = kMath::K_ZERO_MARGIN;

// Unit direction, or zero when too short to give one.
kVectorF3 unitOrZero(const kVectorF3& v)
{
    const float sq = v.squaredLength();
    // Guards the division below; callers that normalise a tiny vector get a zero normal rather
    // than a huge one.
    if (sq < ZERO)
        return kVectorF3();
    return v * (1.0f / kMath::sqrt(sq));
}

float component(const kVectorF3& v, std::int32_t i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

kVectorF3 unitAxis(std::int32_t i)
{
    return kVectorF3(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
}

// The 15 separating axes of two boxes in A's frame: A's three, B's three
// (the columns of R), then A_i x B_j (index 6 + 3i + j), unnormalised.
struct tBoxPair
{
    kVectorF3 t;      // centre offset in A's frame
    kVectorF3 col[3]; // B's axes in A's frame

    tBoxPair(const kVectorF3& cA, const kOrthoBasis3& a, const kVectorF3& cB, const kOrthoBasis3& b)
        : t(a.invTransform(cB - cA))
    {
        // The basis rows are the box's axes in world space, so each is turned into A's frame.
        for (std::int32_t j = 0; j < 3; ++j)
            col[j] = a.invTransform(b.row[j]);
    }
    kVectorF3 axis(std::int32_t k) const
    {
        if (k < 3)
            return unitAxis(k);
        if (k < 6)
            return col[k - 3];
        // For example k = 11 gives i = 1 and j = 2, the cross product of A's y axis and B's z
        // axis.
        return unitAxis((k - 6) / 3).cross(col[(k - 6) % 3]);
    }
    // Half the width of A's shadow on l, times the length of l: extents (1, 2, 3) on (0, 1, 0)
    // give 2. Because l may be unnormalised, compare it only with values measured on the same l.
    float radiusA(const kVectorF3& l, const kVectorF3& e) const
    {
        return e.x * kMath::fabsf(l.x) + e.y * kMath::fabsf(l.y) + e.z * kMath::fabsf(l.z);
    }
    float radiusB(const kVectorF3& l, const kVectorF3& e) const
    {
        return e.x * kMath::fabsf(l.dot(col[0])) + e.y * kMath::fabsf(l.dot(col[1])) +
               e.z * kMath::fabsf(l.dot(col[2]));
    }
};

// Smaller root of a t^2 + 2 b t + c = 0; the absolute value keeps the root
// defined when rounding makes the discriminant slightly negative.
float root(float a, float b, float c)
{
    const float s = kMath::sqrt(kMath::fabsf(b * b - a * c));
    // Equals (-b - s) / a, but needs no division by a and, for negative b, adds two positive
    // numbers instead of subtracting close ones. Callers make sure b is negative, which keeps the
    // divisor positive. With a = 1, b = -5, c = 9, s is 4 and the result 9 / 9 = 1; the other root
    // is 9.
    return c / (s - b);
}
} // namespace

// Indexed by the types of the first and second shape, sphere 0 and box 1. Entry [0][0] doubles as
// the sign that the tables are filled.
kCollider::tCollideFunction kCollider::s_collideFunction[2][2] = {};
kCollider::tSweepFunction kCollider::s_sweepFunction[2][2] = {};

kGeom kGeom::sphere(const kVectorF3& centre, float radius)
{
    kGeom g;
    g.centre = centre;
    // The fourth components carry extra data: the radius here and the shape tag in halfExtents.w.
    // They are written after the vector copies so that a copy can't overwrite them.
    g.centre.w = radius;
    g.halfExtents = kVectorF3();
    g.halfExtents.w = SPHERE_FLOAT;
    return g;
}

kGeom kGeom::box(const kVectorF3& centre, const kVectorF3& halfExtents, const kQuatF4& rotation)
{
    kGeom g;
    g.centre = centre;
    // The bounding radius, centre to corner: half extents (1, 2, 2) give 3.
    g.centre.w = halfExtents.length();
    g.halfExtents = halfExtents;
    g.halfExtents.w = BOX_FLOAT;
    g.basis.set(rotation);
    return g;
}

bool kGeom::intersectsSphere(const kVectorF3& c, float radius) const
{
    kContactData contact;
    return kCollider::collide(*this, sphere(c, radius), contact);
}

bool kGeom::intersectsBox(const kVectorF3& c, const kVectorF3& e, const kQuatF4& rotation) const
{
    kContactData contact;
    return kCollider::collide(*this, box(c, e, rotation), contact);
}

bool kGeom::intersectsRay(const kVectorF3& origin, const kVectorF3& direction, float length,
                          kRaycastData& out) const
{
    return kCollider::raycast(origin, direction, length, *this, out);
}

void kCollider::initialise()
{
    s_collideFunction[0][0] = &SphereSphere;
    s_collideFunction[0][1] = &SphereBox;
    // Left null because collide and sweep swap a box-sphere pair before they look in the table.
    s_collideFunction[1][0] = nullptr;
    s_collideFunction[1][1] = &BoxBox;
    s_sweepFunction[0][0] = &SphereSphereSweep;
    s_sweepFunction[0][1] = &SphereBoxSweep;
    s_sweepFunction[1][0] = nullptr;
    s_sweepFunction[1][1] = &BoxBoxSweep;
}

bool kCollider::collide(const kGeom& a, const kGeom& b, kContactData& contact)
{
    // Lets the test work even when it runs before a collision system has been constructed.
    if (!s_collideFunction[0][0])
        initialise();
    if (a.getGeomType() > b.getGeomType())
    {
        if (!collide(b, a, contact))
            return false;
        // The swapped call gave a normal toward b; turning it round restores the direction toward
        // a.
        contact.normal.negate();
        return true;
    }
    return s_collideFunction[a.getGeomType()][b.getGeomType()](a, b, contact);
}

bool kCollider::sweep(const kGeom& a, const kVectorF3& va, const kGeom& b, const kVectorF3& vb, float limit,
                      kSweepData& data)
{
    if (!s_sweepFunction[0][0])
        initialise();
    if (a.getGeomType() > b.getGeomType())
    {
        // The velocities change places together with their shapes, so each shape keeps its own
        // motion.
        if (!sweep(b, vb, a, va, limit, data))
            return false;
        data.normal.negate();
        return true;
    }
    return s_sweepFunction[a.getGeomType()][b.getGeomType()](a, va, b, vb, limit, data);
}

bool kCollider::raycast(const kVectorF3& origin, const kVectorF3& direction, float length, const kGeom& geom,
                        kRaycastData& data)
{
    if (geom.getGeomType() == kGeom::SPHERE)
        return kIntersector::RaySphere(origin, direction, length, geom.centre, geom.getRadius(), data);
    return kIntersector::RayBox(origin, direction, length, geom.centre, geom.halfExtents, geom.basis, data);
}

bool kCollider::SphereSphere(const kGeom& a, const kGeom& b, kContactData& contact)
{
    return kIntersector::SphereSphere(a.centre, a.getRadius(), b.centre, b.getRadius(), contact);
}

bool kCollider::SphereBox(const kGeom& a, const kGeom& b, kContactData& contact)
{
    if (!kIntersector::BoxSphere(b.centre, b.halfExtents, b.basis, a.centre, a.getRadius(), contact))
        return false;
    // BoxSphere takes the box as its first shape, so its normal points toward the box; here the
    // sphere comes first.
    contact.normal.negate();
    return true;
}

bool kCollider::BoxBox(const kGeom& a, const kGeom& b, kContactData& contact)
{
    return kIntersector::BoxBox(a.centre, a.halfExtents, a.basis, b.centre, b.halfExtents, b.basis, contact);
}

bool kCollider::SphereSphereSweep(const kGeom& a, const kVectorF3& va, const kGeom& b, const kVectorF3& vb,
                                  float limit, kSweepData& data)
{
    return kSweeper::SphereSphere(a.centre, a.getRadius(), va, b.centre, b.getRadius(), vb, limit, data);
}

bool kCollider::SphereBoxSweep(const kGeom& a, const kVectorF3& va, const kGeom& b, const kVectorF3& vb,
                               float limit, kSweepData& data)
{
    return kSweeper::SphereBox(a.centre, a.getRadius(), b.centre, b.halfExtents, b.basis, va, vb, limit,
                               data);
}

bool kCollider::BoxBoxSweep(const kGeom& a, const kVectorF3& va, const kGeom& b, const kVectorF3& vb,
                            float limit, kSweepData& data)
{
    return kSweeper::BoxBox(a.centre, a.halfExtents, a.basis, b.centre, b.halfExtents, b.basis, va, vb, limit,
                            data);
}

bool kIntersector::SphereSphere(const kVectorF3& cA, float rA, const kVectorF3& cB, float rB,
                                kContactData& contact)
{
    const kVectorF3 d = cA - cB;
    const float dist = d.length();
    // Negative when the spheres overlap: radii 2 and 3 at distance 4 give -1, a depth of 1. Exact
    // touching counts as a contact of depth 0.
    const float pen = dist - (rA + rB);
    if (pen > 0.0f)
        return false;
    // Coincident centres have no direction between them: pick one.
    contact.normal = dist < GEOM_EPS ? kVectorF3(1.0f, 0.0f, 0.0f) : d * (1.0f / dist);
    contact.depth = -pen;
    return true;
}

bool kIntersector::BoxSphere(const kVectorF3& c, const kVectorF3& e, const kOrthoBasis3& basis,
                             const kVectorF3& s, float r, kContactData& contact)
{
    const kVectorF3 d = s - c;
    // In the box's frame, clamping the sphere's centre to the extents gives the nearest point of
    // the box. When no coordinate is clamped, the centre lies inside and there is no nearest
    // outside point to take a normal from.
    const kVectorF3 p = basis.invTransform(d);
    float clamped[3];
    bool anyClamped = false;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        const float pi = component(p, i);
        const float ei = component(e, i);
        clamped[i] = pi < -ei ? -ei : (pi > ei ? ei : pi);
        anyClamped = anyClamped || clamped[i] != pi;
    }
    if (!anyClamped)
    {
        // Out through the nearest face; x before y before z on ties.
        std::int32_t best = 0;
        float bestGap = e.x - kMath::fabsf(p.x);
        for (std::int32_t i = 1; i < 3; ++i)
        {
            const float gap = component(e, i) - kMath::fabsf(component(p, i));
            if (gap < bestGap)
            {
                bestGap = gap;
                best = i;
            }
        }
        // The normal pushes the box away from the sphere, so it points against the side the centre
        // is on.
        const float sign = component(p, best) > 0.0f ? -1.0f : 1.0f;
        contact.normal = basis.row[best] * sign;
        // To separate, the centre must reach the face and then clear it by the radius: extent 5,
        // centre at 4 and radius 2 give 3.
        contact.depth = bestGap + r;
        return true;
    }
    const kVectorF3 q = basis.transform(kVectorF3(clamped[0], clamped[1], clamped[2]));
    // Both q and d are relative to the box's centre, so w runs from the sphere's centre to the
    // nearest point and its length is the distance to the box.
    const kVectorF3 w = q - d;
    const float pen = r - w.length();
    if (pen < 0.0f)
        return false;
    contact.normal = unitOrZero(w);
    contact.depth = pen;
    return true;
}

bool kIntersector::BoxBox(const kVectorF3& cA, const kVectorF3& eA, const kOrthoBasis3& a,
                          const kVectorF3& cB, const kVectorF3& eB, const kOrthoBasis3& b,
                          kContactData& contact)
{
    const tBoxPair pair(cA, a, cB, b);
    std::int32_t best = -1;
    float bestPen = 0.0f;
    float bestSign = 1.0f;
    for (std::int32_t k = 0; k < 15; ++k)
    {
        const kVectorF3 l = pair.axis(k);
        float length = 1.0f;
        if (k >= 6)
        {
            // The cross product of two unit axes has the sine of their angle as its length.
            // Dividing by it makes these overlaps comparable with those of the unit face axes: an
            // overlap of 0.5 on an axis of length 0.5 is a true depth of 1.
            const float sq = l.squaredLength();
            // Parallel edges give no axis of their own.
            if (!(sq > 0.0f))
                continue;
            length = kMath::sqrt(sq);
        }
        const float s = l.dot(pair.t);
        const float pen = pair.radiusA(l, eA) + pair.radiusB(l, eB) - kMath::fabsf(s);
        // One axis with a gap is enough to prove the boxes apart; a pen of exactly 0 is still a
        // contact.
        if (pen < 0.0f)
            return false;
        const float divided = pen / length;
        // The strict comparison lets the earlier axis win a tie, so face axes come before edge
        // pairs, which gives steadier normals.
        if (best < 0 || divided < bestPen)
        {
            best = k;
            bestPen = divided;
            bestSign = s >= 0.0f ? 1.0f : -1.0f;
        }
    }
    const kVectorF3 axis = unitOrZero(a.transform(pair.axis(best)));
    // bestSign is positive when B lies on the axis's positive side; turning the axis round then
    // makes it point toward A.
    contact.normal = bestSign > 0.0f ? axis.negated() : axis;
    contact.depth = bestPen;
    return true;
}

bool kIntersector::RaySphere(const kVectorF3& o, const kVectorF3& dir, float len, const kVectorF3& c, float r,
                             kRaycastData& data)
{
    float distance = 0.0f;
    const keRayContact contact = RaySphereDistance(o, dir, len, c, r, distance);
    if (contact == RAY_MISS)
        return false;
    data.distance = distance;
    // A ray that starts inside has no entry point on the surface, so its normal simply faces back
    // along the ray.
    data.normal = contact == RAY_INSIDE ? dir.negated() : unitOrZero(o + dir * distance - c);
    return true;
}

bool kIntersector::RayBox(const kVectorF3& o, const kVectorF3& dir, float len, const kVectorF3& c,
                          const kVectorF3& e, const kOrthoBasis3& basis, kRaycastData& data)
{
    // The ray is solved in the box's frame, where the faces are aligned with the axes. Distances
    // are counted in lengths of dir, so dir must be a unit vector for len and the result to be
    // true lengths.
    const kVectorF3 lp = basis.invTransform(o - c);
    const kVectorF3 lu = basis.invTransform(dir);
    float p[3] = {lp.x, lp.y, lp.z};
    float u[3] = {lu.x, lu.y, lu.z};
    const float ext[3] = {e.x, e.y, e.z};
    if (kMath::fabsf(p[0]) <= ext[0] && kMath::fabsf(p[1]) <= ext[1] && kMath::fabsf(p[2]) <= ext[2])
    {
        data.normal = dir.negated();
        data.distance = 0.0f;
        return true;
    }
    float faceSign[3];
    for (std::int32_t i = 0; i < 3; ++i)
    {
        // Mirrors the axis when needed so that the ray runs toward positive values and enters
        // through the face at -ext. faceSign remembers which real face that is.
        faceSign[i] = -1.0f;
        if (u[i] < 0.0f)
        {
            u[i] = -u[i];
            p[i] = -p[i];
            faceSign[i] = 1.0f;
        }
        // Outside this pair of faces and not heading for it, so no later point of the ray can be
        // inside.
        if ((p[i] < -ext[i] && u[i] <= 0.0f) || p[i] > ext[i])
            return false;
    }
    if (u[0] == 0.0f && u[1] == 0.0f && u[2] == 0.0f)
        return false;
    float nearT = -kMath::K_FLOAT_MAX;
    float farT = kMath::K_FLOAT_MAX;
    std::int32_t nearAxis = 0;
    std::int32_t farAxis = 0;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        // A ray parallel to these faces would divide by zero. The rejection above already made
        // sure it runs between them.
        if (u[i] == 0.0f)
            continue;
        // The ray is inside the box only while it is between all three pairs of faces, hence the
        // latest entry and the earliest exit. With ext 1, p -3 and u 1 it enters at 2 and leaves
        // at 4.
        const float t1 = (-ext[i] - p[i]) / u[i];
        if (t1 > nearT)
        {
            nearT = t1;
            nearAxis = i;
        }
        const float t2 = (ext[i] - p[i]) / u[i];
        if (t2 < farT)
        {
            farT = t2;
            farAxis = i;
        }
    }
    // One pair is left before another is entered, so the ray passes beside the box.
    if (nearT > farT)
        return false;
    float t = nearT;
    std::int32_t axis = nearAxis;
    if (t < 0.0f)
    {
        t = farT;
        axis = farAxis;
    }
    if (t < 0.0f || t > len)
        return false;
    data.distance = t;
    data.normal = basis.row[axis] * faceSign[axis];
    return true;
}

// Solves a t^2 + b t + c = 0, with the full b, unlike root above. The caller must make sure a is
// not zero. The roots 3 and 2 come back for 1, -5, 6; for a positive a, root1 is the smaller.
bool kSweeper::quadraticFormula(float a, float b, float c, float& root0, float& root1)
{
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    const float s = kMath::sqrt(disc);
    root0 = (-b + s) / (2.0f * a);
    root1 = (-b - s) / (2.0f * a);
    return true;
}

bool kSweeper::SphereSphere(const kVectorF3& cA, float rA, const kVectorF3& vA, const kVectorF3& cB, float rB,
                            const kVectorF3& vB, float limit, kSweepData& data)
{
    const float R = rA + rB;
    const kVectorF3 d = cB - cA;
    const kVectorF3 w = (vB - vA) * limit;
    const float dd = d.squaredLength();
    if (dd <= R * R)
    {
        data.time = 0.0f;
        data.normal = unitOrZero(cA - cB);
        return true;
    }
    const float ww = w.squaredLength();
    // Spheres that start apart and don't move relative to each other can't meet; this also keeps
    // the leading coefficient of the quadratic from being zero.
    if (ww == 0.0f)
        return false;
    float r0 = 0.0f;
    float r1 = 0.0f;
    if (!quadraticFormula(ww, 2.0f * w.dot(d), dd - R * R, r0, r1))
        return false;
    const float s = r0 < r1 ? r0 : r1;
    if (s >= limit || s <= 0.0f)
        return false;
    data.time = s;
    data.normal = unitOrZero((cA + vA * s) - (cB + vB * s));
    return true;
}

bool kSweeper::SphereBox(const kVectorF3& s, float r, const kVectorF3& c, const kVectorF3& e,
                         const kOrthoBasis3& basis, const kVectorF3& vS, const kVectorF3& vB, float limit,
                         kSweepData& data)
{
    kSphereBoxSweep work;
    // A result of -1, overlap at the start, is also a hit: it comes back with time 0 and a zero
    // normal.
    if (work.SweepSphereBox(s, r, c, e, basis, vS, vB, limit) == 0)
        return false;
    data.normal = work.normal;
    data.time = work.contactTime;
    return true;
}

bool kSweeper::BoxBox(const kVectorF3& cA, const kVectorF3& eA, const kOrthoBasis3& a, const kVectorF3& cB,
                      const kVectorF3& eB, const kOrthoBasis3& b, const kVectorF3& vA, const kVectorF3& vB,
                      float limit, kSweepData& data)
{
    const tBoxPair pair(cA, a, cB, b);
    // Only the relative motion matters, so A is held still and B moves by W in A's frame.
    const kVectorF3 W = a.invTransform(vB - vA);
    float tFirst = 0.0f;
    float tLast = limit;
    std::int32_t chosen = 0;
    float sign = 0.0f;
    for (std::int32_t k = 0; k < 15; ++k)
    {
        const kVectorF3 l = pair.axis(k);
        float s = l.dot(pair.t);
        float w = l.dot(W);
        // Flips the axis so that B lies on its positive side; a negative w then means the boxes
        // approach on it.
        const float axisSign = s < 0.0f ? -1.0f : 1.0f;
        s *= axisSign;
        w *= axisSign;
        const float radii = pair.radiusA(l, eA) + pair.radiusB(l, eB);
        const float overlap = radii - s;
        // Without motion on this axis a gap stays a gap, and an overlap sets no time bound. A zero
        // axis from parallel edges also ends up here and is skipped.
        if (kMath::fabsf(w) <= GEOM_EPS)
        {
            if (overlap < 0.0f)
                return false;
            continue;
        }
        if (w > 0.0f)
        {
            if (overlap < 0.0f)
                return false;
            // As long as no entry time is known, an axis on which the boxes part supplies the
            // normal; an axis with a real entry replaces it.
            if (tFirst == 0.0f)
            {
                chosen = k;
                sign = axisSign;
            }
            tLast = kMath::minimum(tLast, overlap / w);
        }
        else
        {
            // Radii 2, s 5 and w -3 give an overlap of -3, so contact starts at 1 and ends at 7/3.
            // The length of the axis cancels in the division, so no normalising is needed.
            const float tEnter = overlap / w;
            if (tEnter > tFirst)
            {
                tFirst = tEnter;
                chosen = k;
                sign = axisSign;
            }
            tLast = kMath::minimum(tLast, -(radii + s) / w);
        }
    }
    // tLast starts at limit, so this also rejects a contact that would begin after the limit.
    // Otherwise some axis separates again before the last one closes.
    if (tFirst > tLast)
        return false;
    const kVectorF3 axis = unitOrZero(a.transform(pair.axis(chosen)));
    data.time = tFirst;
    data.normal = sign > 0.0f ? axis.negated() : axis;
    return true;
}

std::int32_t kSphereBoxSweep::SweepSphereBox(const kVectorF3& s, float r, const kVectorF3& c,
                                             const kVectorF3& e, const kOrthoBasis3& basis,
                                             const kVectorF3& vS, const kVectorF3& vB, float limit)
{
    radius = r;
    contactTime = kMath::K_FLOAT_MAX;
    normal = kVectorF3();
    contactPoint = kVectorF3();
    const kVectorF3 la = basis.invTransform(s - c);
    // The sphere takes on all the relative motion, so the box can be treated as fixed.
    const kVectorF3 lv = basis.invTransform(vS - vB);
    float a[3] = {la.x, la.y, la.z};
    float v[3] = {lv.x, lv.y, lv.z};
    const float ext[3] = {e.x, e.y, e.z};
    float sign[3];
    std::int32_t inside = 0;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        // Mirrors each axis so that the centre has no negative coordinate, which leaves one face,
        // edge or corner of each kind to handle. The signs are kept to mirror the touch point
        // back.
        sign[i] = a[i] >= 0.0f ? 1.0f : -1.0f;
        a[i] *= sign[i];
        v[i] *= sign[i];
        // Bit i is set when the centre is within the box's extent on axis i. For extents (1, 1, 1)
        // and a centre at (0.5, 0.2, 4) the result is 3: within x and y, beyond z, so the sphere
        // is over the +z face.
        if (a[i] <= ext[i])
            inside |= 1 << i;
    }
    float point[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t result = 0;
    switch (inside)
    {
    case 7:
        contactTime = 0.0f;
        contactPoint = s;
        return -1;
    case 3:
        result = face(a, v, ext, {{0, 1, 2}}, true, point);
        break;
    case 5:
        result = face(a, v, ext, {{0, 2, 1}}, true, point);
        break;
    case 6:
        result = face(a, v, ext, {{1, 2, 0}}, true, point);
        break;
    // With one bit set the centre is beyond two faces, so the nearest feature is an edge. The
    // middle entry of the axes is the one the edge runs along, here x.
    case 1:
        result = edge(a, v, ext, {{1, 0, 2}}, true, point);
        break;
    case 2:
        result = edge(a, v, ext, {{0, 1, 2}}, true, point);
        break;
    case 4:
        result = edge(a, v, ext, {{0, 2, 1}}, true, point);
        break;
    default:
        result = vertex(a, v, ext, point);
        break;
    }
    // The helpers leave contactTime at the time they found, without regard to limit, so the limit
    // is applied here for all of them.
    if (result == 0 || contactTime > limit)
        return 0;
    if (result < 0)
    {
        contactTime = 0.0f;
        normal = kVectorF3();
        return -1;
    }
    contactPoint = c + basis.transform(kVectorF3(sign[0] * point[0], sign[1] * point[1], sign[2] * point[2]));
    normal = unitOrZero(s + vS * contactTime - contactPoint);
    return 1;
}

// Told for the +z face: axes ax.p[0], ax.p[1] lie in the face, ax.p[2] is its normal.
std::int32_t kSphereBoxSweep::face(const float* a, const float* v, const float* e, tAxes ax, bool touching,
                                   float* out)
{
    const std::int32_t X = ax.p[0], Y = ax.p[1], Z = ax.p[2];
    const float r = radius;
    // The plane test proves contact only when the centre is over the face. Calls that come from
    // edge pass false, because there the centre may be near the plane yet beside the box.
    if (touching && a[Z] <= e[Z] + r)
    {
        contactTime = 0.0f;
        return -1;
    }
    if (v[Z] >= 0.0f)
        return 0;
    const float dz = a[Z] - e[Z];
    // Picks the edge on the side toward which the sphere drifts, as that is the one it can slide
    // past.
    const float sx = v[X] >= 0.0f ? 1.0f : -1.0f;
    const float sy = v[Y] >= 0.0f ? 1.0f : -1.0f;
    const float dx = a[X] - sx * e[X];
    const float dy = a[Y] - sy * e[Y];
    // Compared with r * |v[X]|, this tells whether the centre is past the edge at the moment the
    // sphere reaches the face's plane. With v[X] = 0 it comes down to whether dx is beyond the
    // edge.
    const float px = sx * (v[X] * dz - v[Z] * dx);
    const float py = sy * (v[Y] * dz - v[Z] * dy);
    const float rr = r * r;
    if (px > r * kMath::fabsf(v[X]))
    {
        // px is also the 2D cross product of offset and velocity, so this asks whether the path
        // passes the edge's line by more than the radius.
        if (px * px > rr * (v[X] * v[X] + v[Z] * v[Z]))
            return 0;
        if (py > r * kMath::fabsf(v[Y]))
        {
            if (py * py > rr * (v[Y] * v[Y] + v[Z] * v[Z]))
                return 0;
            // Past both edges while drifting further outward, so only the corner between them can
            // still be touched.
            float corner[3];
            corner[X] = sx * e[X];
            corner[Y] = sy * e[Y];
            corner[Z] = e[Z];
            float d[3];
            d[X] = dx;
            d[Y] = dy;
            d[Z] = dz;
            return hitCorner(d, v, corner, out);
        }
        return hitEdge(a, v, e, ax, sx * e[X], e[Z], out);
    }
    if (py > r * kMath::fabsf(v[Y]))
    {
        if (py * py > rr * (v[Y] * v[Y] + v[Z] * v[Z]))
            return 0;
        return hitEdge(a, v, e, {{Y, X, Z}}, sy * e[Y], e[Z], out);
    }
    // The time at which the centre is one radius above the face: radius 1, dz 5 and v[Z] -2 give
    // 2. The touch point is the centre dropped onto the face.
    contactTime = (r - dz) / v[Z];
    out[X] = a[X] + contactTime * v[X];
    out[Y] = a[Y] + contactTime * v[Y];
    out[Z] = e[Z];
    return 1;
}

// Told for the edge along ax.p[1] at (e[ax.p[0]], e[ax.p[2]]).
std::int32_t kSphereBoxSweep::edge(const float* a, const float* v, const float* e, tAxes ax, bool touching,
                                   float* out)
{
    const std::int32_t X = ax.p[0], Z = ax.p[2];
    const float r = radius;
    const float dx = a[X] - e[X];
    const float dz = a[Z] - e[Z];
    if (touching && dx * dx + dz * dz <= r * r)
    {
        contactTime = 0.0f;
        return -1;
    }
    // The distance to the edge's line is not shrinking, so the sphere can't reach the box from
    // this region.
    if (v[X] * dx + v[Z] * dz >= 0.0f)
        return 0;
    // The two halves of the region mirror each other with x and z exchanged
    // (which negates u): work in the frame where u is not positive.
    const float u = v[Z] * dx - v[X] * dz;
    const tAxes m = u >= 0.0f ? tAxes{{ax.p[2], ax.p[1], ax.p[0]}} : ax;
    const std::int32_t MX = m.p[0], MZ = m.p[2];
    const float mu = u >= 0.0f ? -u : u;
    if (v[MZ] >= 0.0f)
        return 0;
    if (a[MX] - e[MX] <= r)
        return hitEdge(a, v, e, m, e[MX], e[MZ], out);
    if (v[MX] >= 0.0f)
        return 0;
    // Tells whether the centre is still beyond e[MZ] when the sphere reaches the plane of the MX
    // face; if so, it meets the edge, otherwise the face. With radius 1, offsets 3 and 1 and
    // velocities -1 and -2 on MX and MZ, mu is -5 and r * v[MZ] is -2: after 2 time units the
    // centre is 3 below the edge, so the face is next.
    if (r * v[MZ] <= mu)
        return hitEdge(a, v, e, m, e[MX], e[MZ], out);
    return face(a, v, e, {{m.p[2], m.p[1], m.p[0]}}, false, out);
}

// The edge along ax.p[1] at (cx, cz) as a capsule: its side when the touch
// falls within the edge's length, else the end it falls beyond. Deciding the
// end by where the touch falls (rather than by the direction of motion) also
// holds for a sphere that starts beyond the far end of the edge.
std::int32_t kSphereBoxSweep::hitEdge(const float* a, const float* v, const float* e, tAxes ax, float cx,
                                      float cz, float* out)
{
    const std::int32_t X = ax.p[0], Y = ax.p[1], Z = ax.p[2];
    const float dx = a[X] - cx;
    const float dz = a[Z] - cz;
    // Leaves out the Y axis: seen along the edge, the sphere is a point moving toward a circle of
    // the same radius. qb is half the usual linear term, as root expects.
    const float qa = v[X] * v[X] + v[Z] * v[Z];
    const float qb = v[X] * dx + v[Z] * dz;
    const float qc = dx * dx + dz * dz - radius * radius;
    float along = a[Y];
    // Motion parallel to the edge gives no crossing time; only an end can be met, chosen from the
    // starting position.
    if (qa > 0.0f)
    {
        if (qb * qb - qa * qc < 0.0f)
            return 0; // the line passes the edge's line by more than the radius
        contactTime = root(qa, qb, qc);
        along = a[Y] + contactTime * v[Y];
        if (kMath::fabsf(along) <= e[Y])
        {
            out[X] = cx;
            out[Y] = along;
            out[Z] = cz;
            return 1;
        }
    }
    float corner[3];
    corner[X] = cx;
    // The touch falls beyond the edge's length, so the end on that side is tried; hitCorner finds
    // a new time or a miss.
    corner[Y] = along >= 0.0f ? e[Y] : -e[Y];
    corner[Z] = cz;
    const float d[3] = {a[0] - corner[0], a[1] - corner[1], a[2] - corner[2]};
    return hitCorner(d, v, corner, out);
}

std::int32_t kSphereBoxSweep::vertex(const float* a, const float* v, const float* e, float* out)
{
    const float r = radius;
    const float d[3] = {a[0] - e[0], a[1] - e[1], a[2] - e[2]};
    const kVectorF3 D(d[0], d[1], d[2]);
    const kVectorF3 V(v[0], v[1], v[2]);
    if (D.squaredLength() <= r * r)
    {
        contactTime = 0.0f;
        return -1;
    }
    if (V.dot(D) >= 0.0f)
        return 0;
    // These are, up to sign, the parts of the cross product of velocity and offset. Their signs
    // tell which of the three planes through the corner the centre crosses first. With offset (1,
    // 3, 3) and velocity (-1, -1, -1), p is -2 and q is 2: x is crossed first, with y and z still
    // 2 beyond.
    const float p = v[0] * d[2] - v[2] * d[0];
    const float q = v[1] * d[0] - v[0] * d[1];
    const float w = v[1] * d[2] - v[2] * d[1];
    const float rr = r * r;
    // Each line pairs one first-crossed plane with a distance test: the corner is hit when the
    // crossing point lies within the radius of it. In the first line, dividing p * p + q * q by
    // v[0] squared gives that squared distance.
    if ((p < 0.0f && q >= 0.0f && p * p + q * q <= rr * v[0] * v[0]) ||
        (q < 0.0f && w < 0.0f && w * w + q * q <= rr * v[1] * v[1]) ||
        (p >= 0.0f && w >= 0.0f && w * w + p * p <= rr * v[2] * v[2]))
    {
        contactTime = root(V.squaredLength(), D.dot(V), D.squaredLength() - rr);
        out[0] = e[0];
        out[1] = e[1];
        out[2] = e[2];
        return 1;
    }
    // The corner is missed, so the sphere goes on into the region of the edge along the axis
    // crossed first. touching is false because the centre has not reached that region yet.
    if (p < 0.0f && q >= 0.0f)
        return edge(a, v, e, {{1, 0, 2}}, false, out);
    if (q < 0.0f && w < 0.0f)
        return edge(a, v, e, {{0, 1, 2}}, false, out);
    return edge(a, v, e, {{0, 2, 1}}, false, out);
}

std::int32_t kSphereBoxSweep::hitCorner(const float* d, const float* v, const float* corner, float* out)
{
    const float rr = radius * radius;
    const kVectorF3 D(d[0], d[1], d[2]);
    const kVectorF3 V(v[0], v[1], v[2]);
    // Rejects a sphere that moves away or stands still, and one whose path passes the corner by
    // more than the radius. What remains meets root's need for a negative b.
    if (D.dot(V) >= 0.0f || D.cross(V).squaredLength() > rr * V.squaredLength())
        return 0;
    // Offset (0, 0, 5), velocity (0, 0, -2) and radius 1 give 24 / (2 + 10) = 2, the moment the
    // centre is 1 away from the corner.
    contactTime = root(V.squaredLength(), D.dot(V), D.squaredLength() - rr);
    out[0] = corner[0];
    out[1] = corner[1];
    out[2] = corner[2];
    return 1;
}
