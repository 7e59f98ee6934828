#include "game/CameraSystem/aCameraSystem_CameraScan.h"

#include <algorithm>
#include <cmath>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Math/kMath.h"

namespace
{
// One axis's share of the squared distance from a point to a box: the gap
// beyond the box's face, squared, or nothing inside the slab.
float gapSquared(float point, float boxCentre, float half)
{
    const float gap = std::fabs(point - boxCentre) - half;
    return gap > 0.0f ? gap * gap : 0.0f;
}
} // namespace

void aCameraScan::initialise(kCollisionComponent& collision, kMask mask)
{
    m_collision = &collision;
    m_mask = mask;
    m_scanning = false;
}

void aCameraScan::setParameters(float radius, float minimumReach, float highestAngle, float lowestAngle,
                                float sphereRadius)
{
    m_radius = radius;
    m_minimumReach = minimumReach;
    m_highestAngle = highestAngle;
    m_lowestAngle = lowestAngle;
    m_sphereRadius = sphereRadius;
    initDirections();
}

void aCameraScan::initDirections()
{
    const float lowest = m_lowestAngle * kMath::K_DEG_TO_RAD + 0.1f;
    const float highest = m_highestAngle * kMath::K_DEG_TO_RAD;
    // Five steps that stop one short of the highest angle.
    const float step = (highest - lowest) / static_cast<float>(POLAR_STEPS);
    for (std::int32_t i = 0; i < AZIMUTH_STEPS; ++i)
        for (std::int32_t j = 0; j < POLAR_STEPS; ++j)
        {
            tDirection& d = m_directions[i * POLAR_STEPS + j];
            d.theta = static_cast<float>(i) * kMath::K_TWO_PI / static_cast<float>(AZIMUTH_STEPS);
            d.phi = lowest + static_cast<float>(j) * step;
            d.vector = kVectorF3(std::cos(d.theta) * std::sin(d.phi), std::sin(d.theta) * std::sin(d.phi),
                                 std::cos(d.phi));
        }
}

std::int32_t aCameraScan::quadrantOf(float theta)
{
    const auto k = static_cast<std::int32_t>(4.0f * theta / kMath::K_TWO_PI);
    return std::min(std::max(k, 0), 3);
}

void aCameraScan::reset()
{
    m_directionIndex = 0;
    m_scanning = false;
    // The lists keep their blocks: a camera scans again and again, and a
    // step that allocates is a step that can stall.
    m_results.setCount(0);
    m_pending.setCount(0);
    for (ktArray<tShape>& bucket : m_buckets)
        bucket.setCount(0);
    m_bucketIndex = 0;
}

void aCameraScan::beginScan(const kVectorF3& centre)
{
    reset();
    m_scanning = true;
    m_centre = centre;
    if (m_collision)
    {
        m_found.setCount(0);
        m_collision->collideGeom(kGeom::sphere(centre, m_radius), m_mask, 0, nullptr, m_found);
        // The query reports each shape once (an instance has one placed
        // geom), so the list needs no search for repeats.
        m_pending.reserve(m_found.getCount());
        for (const ktCollisionResult<kContactData>& hit : m_found)
            if (hit.instance)
                m_pending.add(hit.instance);
        // A shape lands in up to every bucket; sorting then never grows one.
        for (ktArray<tShape>& bucket : m_buckets)
            bucket.reserve(m_pending.getCount());
        m_results.reserve(DIRECTION_COUNT);
    }
    // Quadrant k covers the azimuths k x 90 to (k + 1) x 90 degrees, from
    // the centre's height up to one radius above it.
    const float h = 0.5f * m_radius;
    m_boxCentres[0] = centre + kVectorF3(h, h, h);
    m_boxCentres[1] = centre + kVectorF3(-h, h, h);
    m_boxCentres[2] = centre + kVectorF3(-h, -h, h);
    m_boxCentres[3] = centre + kVectorF3(h, -h, h);
    m_boxHalfExtents = kVectorF3(h, h, h);
}

bool aCameraScan::scan()
{
    if (!m_pending.isEmpty())
    {
        bucketPass();
        return false;
    }
    const bool done = scanDirections();
    m_scanning = !done;
    return done;
}

void aCameraScan::bucketPass()
{
    const kQuatF4 identity(0.0f, 0.0f, 0.0f, 1.0f);
    // The four boxes share their height and, pairwise, their x and y
    // ranges (box 0 and 3 on +x, 0 and 1 on +y), so each shape needs five
    // axis gaps rather than twelve.
    const kVectorF3& half = m_boxHalfExtents;
    const float plusX = m_boxCentres[0].x;
    const float minusX = m_boxCentres[1].x;
    const float plusY = m_boxCentres[0].y;
    const float minusY = m_boxCentres[2].y;
    const float boxZ = m_boxCentres[0].z;
    const std::int32_t end = std::min(m_bucketIndex + SORTS_PER_STEP, m_pending.getCount());
    for (; m_bucketIndex < end; ++m_bucketIndex)
    {
        kCollisionInstance* instance = m_pending[m_bucketIndex].get();
        if (!instance)
            continue;
        const kGeom& geom = instance->getPlacedGeom();
        const float r = geom.getRadius();
        const float rr = r * r;
        const float gx[2] = {gapSquared(geom.centre.x, plusX, half.x),
                             gapSquared(geom.centre.x, minusX, half.x)};
        const float gy[2] = {gapSquared(geom.centre.y, plusY, half.y),
                             gapSquared(geom.centre.y, minusY, half.y)};
        const float gz = gapSquared(geom.centre.z, boxZ, half.z);
        // Box k's x side: + for 0 and 3; its y side: + for 0 and 1.
        static constexpr std::int32_t X_SIDE[4] = {0, 1, 1, 0};
        static constexpr std::int32_t Y_SIDE[4] = {0, 0, 1, 1};
        const bool sphere = geom.getGeomType() == kGeom::SPHERE;
        for (std::int32_t k = 0; k < 4; ++k)
            // The shape's bounding sphere against the box (the squared
            // distance from its centre) rules most boxes out before the
            // exact test; for a sphere it is the exact test.
            if (gx[X_SIDE[k]] + gy[Y_SIDE[k]] + gz <= rr &&
                (sphere || geom.intersectsBox(m_boxCentres[k], m_boxHalfExtents, identity)))
                m_buckets[k].add(m_pending[m_bucketIndex]);
    }
    if (m_bucketIndex >= m_pending.getCount())
    {
        m_pending.setCount(0);
        m_bucketIndex = 0;
    }
}

bool aCameraScan::scanDirections()
{
    std::int32_t total = 0;
    for (const ktArray<tShape>& bucket : m_buckets)
        total += bucket.getCount();
    const std::int32_t perStep = std::max(1, RAY_TESTS_PER_STEP / std::max(1, total / 4));
    const std::int32_t end = std::min(m_directionIndex + perStep, DIRECTION_COUNT);
    for (; m_directionIndex < end; ++m_directionIndex)
    {
        const tDirection& d = m_directions[m_directionIndex];
        float nearest = m_radius;
        bool hit = false;
        for (const tShape& shape : m_buckets[quadrantOf(d.theta)])
        {
            const kCollisionInstance* instance = shape.get();
            if (!instance)
                continue;
            // Only the distance counts here: a sphere (the common shape)
            // is tested in line, without the normal.
            const kGeom& geom = instance->getPlacedGeom();
            float distance = 0.0f;
            bool touched = false;
            if (geom.getGeomType() == kGeom::SPHERE)
                touched =
                    kIntersector::RaySphereDistance(m_centre, d.vector, m_radius, geom.centre,
                                                    geom.getRadius(), distance) != kIntersector::RAY_MISS;
            else
            {
                kRaycastData ray;
                touched = geom.intersectsRay(m_centre, d.vector, m_radius, ray);
                distance = ray.distance;
            }
            if (touched && (!hit || distance < nearest))
            {
                nearest = distance;
                hit = true;
            }
        }
        const float reach = hit ? nearest - m_sphereRadius : m_radius;
        if (reach >= m_minimumReach)
            m_results.add(m_centre + d.vector * reach);
    }
    return m_directionIndex >= DIRECTION_COUNT;
}

void aCameraScan::removeInstance(const kCollisionInstance* instance)
{
    const tShape gone(const_cast<kCollisionInstance*>(instance));
    // The next one to sort moves down with the list.
    for (std::int32_t i = 0; i < m_bucketIndex && i < m_pending.getCount(); ++i)
        if (m_pending[i] == gone)
            --m_bucketIndex;
    m_pending.del(gone);
    for (ktArray<tShape>& bucket : m_buckets)
        bucket.del(gone);
}

void aCameraScan::onTransaction(const kTransaction& transaction)
{
    if (!(transaction.getChangeMask() & kInstance::REQUEST_DESTROY))
        return;
    if (const kCollisionInstance* instance = tessan_cast<kCollisionInstance>(&transaction.getInstance()))
        removeInstance(instance);
}
