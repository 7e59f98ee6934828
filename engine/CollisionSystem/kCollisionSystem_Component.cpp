#include "engine/CollisionSystem/kCollisionSystem_Component.h"

#include <cfloat>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kCollisionComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kCollisionComponent, kWorldComponent)

namespace
{
// A moved sphere stops this far short of what it hits, so the next move
// does not start inside it.
constexpr float SKIN = 0.001f;

// Ray origin + dir * t against shape grown by grow, for t in [0, maxT]: the
// entry time and the normal of the face (or sphere point) entered. False
// when the ray misses or starts inside.
bool rayAgainst(const kGeom& shape, float grow, const kVectorF3& origin, const kVectorF3& dir, float maxT, float& t,
                kVectorF3& normal)
{
    if (shape.getShape() == kGeom::SPHERE)
    {
        const float r = shape.getRadius() + grow;
        const kVectorF3 m = origin - shape.getCentre();
        const float a = dir.dot(dir);
        const float b = m.dot(dir);
        const float c = m.dot(m) - r * r;
        if (a <= 0.0f || c <= 0.0f)
            return false;
        const float disc = b * b - a * c;
        if (disc < 0.0f || b > 0.0f)
            return false;
        t = (-b - kMath::sqrt(disc)) / a;
        if (t < 0.0f || t > maxT)
            return false;
        normal = (m + dir * t).normalized();
        return true;
    }
    const kVectorF3& c = shape.getCentre();
    const kVectorF3& h = shape.getHalfExtents();
    const float lo[3] = {c.x - h.x - grow, c.y - h.y - grow, c.z - h.z - grow};
    const float hi[3] = {c.x + h.x + grow, c.y + h.y + grow, c.z + h.z + grow};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    float enter = -FLT_MAX;
    float leave = FLT_MAX;
    int axis = -1;
    float sign = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i)
    {
        if (o[i] <= lo[i] || o[i] >= hi[i])
            inside = false;
        if (d[i] == 0.0f)
        {
            if (o[i] < lo[i] || o[i] > hi[i])
                return false;
            continue;
        }
        float t0 = (lo[i] - o[i]) / d[i];
        float t1 = (hi[i] - o[i]) / d[i];
        float s = -1.0f;
        if (t0 > t1)
        {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
            s = 1.0f;
        }
        if (t0 > enter)
        {
            enter = t0;
            axis = i;
            sign = s;
        }
        if (t1 < leave)
            leave = t1;
    }
    if (inside || axis < 0 || enter > leave || enter < 0.0f || enter > maxT)
        return false;
    t = enter;
    normal = kVectorF3(axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f);
    return true;
}

// Pointing from the shape's nearest point out to p; up when p is on it.
kVectorF3 outward(const kGeom& shape, const kVectorF3& p)
{
    const kVectorF3 away = p - shape.closestPoint(p);
    if (away.squaredLength() > 0.0f)
        return away.normalized();
    return kVectorF3(0.0f, 0.0f, 1.0f);
}
} // namespace

bool kCollisionComponent::takes(const kCollisionInstance& instance, kMask include, kMask exclude,
                                const kABCCollisionListener* ignore) const
{
    const kMask mask = instance.getColliderMask();
    return (mask & include) != 0 && (mask & exclude) == 0 && (!ignore || instance.getCollisionListener() != ignore);
}

void kCollisionComponent::collideGeom(const kGeom& geom, kMask include, kMask exclude,
                                      kABCCollisionListener* ignore,
                                      ktArray<ktCollisionResult<kContactData>>& out) const
{
    for (kCollisionInstance* instance : m_instances)
    {
        if (!takes(*instance, include, exclude, ignore) ||
            !instance->getGeom().intersectsSphere(geom.getCentre(), geom.getRadius()))
            continue;
        ktCollisionResult<kContactData> result;
        result.instance = instance;
        result.data.point = instance->getGeom().closestPoint(geom.getCentre());
        out.add(result);
    }
}

kCollisionInstance* kCollisionComponent::raycast(const kVectorF3& origin, const kVectorF3& direction, float length,
                                                 kMask include, kMask exclude, kABCCollisionListener* ignore,
                                                 kRaycastData& out) const
{
    kCollisionInstance* best = nullptr;
    float bestT = FLT_MAX;
    const kVectorF3 unit = direction.normalized();
    for (kCollisionInstance* instance : m_instances)
    {
        float t = 0.0f;
        kVectorF3 normal;
        if (takes(*instance, include, exclude, ignore) &&
            rayAgainst(instance->getGeom(), 0.0f, origin, unit, length, t, normal) && t < bestT)
        {
            bestT = t;
            best = instance;
            out.normal = normal;
            out.distance = t;
        }
    }
    return best;
}

kCollisionInstance* kCollisionComponent::sweepGeom(const kGeom& geom, const kVectorF3& endPoint, kMask include,
                                                   kABCCollisionListener* ignore, kSweepData& out) const
{
    kCollisionInstance* best = nullptr;
    float bestT = FLT_MAX;
    const kVectorF3& start = geom.getCentre();
    for (kCollisionInstance* instance : m_instances)
    {
        if (!takes(*instance, include, 0, ignore))
            continue;
        float t = 0.0f;
        kVectorF3 normal;
        if (instance->getGeom().intersectsSphere(start, geom.getRadius()))
        {
            t = 0.0f;
            normal = outward(instance->getGeom(), start);
        }
        else if (!rayAgainst(instance->getGeom(), geom.getRadius(), start, endPoint - start, 1.0f, t, normal))
            continue;
        if (t < bestT)
        {
            bestT = t;
            best = instance;
            out.normal = normal;
            out.time = t;
        }
    }
    return best;
}

bool kCollisionComponent::moveGeom(kGeom& geom, kVectorF3& target, const kVectorF3& motion, kMask solids,
                                   const kVectorF3& slideDamping, kABCCollisionListener* ignore) const
{
    const kVectorF3 start = geom.getCentre();
    const kVectorF3 delta = target - start;
    kSweepData hit;
    kCollisionInstance* instance = sweepGeom(geom, target, solids, ignore, hit);
    if (!instance)
    {
        geom.setCentre(target);
        return false;
    }
    kVectorF3 stop;
    if (hit.time <= 0.0f)
    {
        // Started inside: pushed out along the normal.
        const kVectorF3 nearest = instance->getGeom().closestPoint(start);
        const float depth = geom.getRadius() - (start - nearest).length();
        stop = start + hit.normal * (depth > 0.0f ? depth + SKIN : SKIN);
    }
    else
    {
        const float len = delta.length();
        float t = hit.time - (len > 0.0f ? SKIN / len : 0.0f);
        stop = start + delta * (t > 0.0f ? t : 0.0f);
    }
    const kVectorF3 rest = target - stop;
    kVectorF3 slide = rest - hit.normal * rest.dot(hit.normal);
    if (slide.dot(motion) < 0.0f)
        slide = kVectorF3();
    if (slide.squaredLength() > 0.0f)
    {
        const float against = slide.normalized().dot(slideDamping);
        slide *= 1.0f - (against > 0.0f ? against : 0.0f);
    }
    geom.setCentre(stop);
    target = stop + slide;
    return true;
}
