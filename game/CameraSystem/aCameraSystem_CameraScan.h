#pragma once
// aCameraScan: the orbital camera's search for free eye positions about a
// point. beginScan gathers the collision shapes near the point once; then
// each scan() call does one step: it sorts up to 100 shapes into four
// quadrant buckets above the point, and once they are sorted it casts rays
// in 60 fixed directions (12 azimuths, 5 polar angles from just below the
// lowest angle's complement up to, not including, the highest angle),
// each ray only against the shapes of its own quadrant, with as many
// directions per step as keep the step near 100 ray tests. A direction
// that reaches far enough adds a candidate position. The scan is a scene
// view of the world so that a shape destroyed mid-scan is dropped before
// the next step touches it; the shapes are kept by handle besides, so that
// a shape gone without the scan hearing of it is passed over, never read.
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_View.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"

class kCollisionComponent;

class aCameraScan : public kABCSceneView, public kPooledObject
{
public:
    static constexpr std::int32_t AZIMUTH_STEPS = 12;
    static constexpr std::int32_t POLAR_STEPS = 5;
    static constexpr std::int32_t DIRECTION_COUNT = AZIMUTH_STEPS * POLAR_STEPS;
    static constexpr std::int32_t SORTS_PER_STEP = 100;
    static constexpr std::int32_t RAY_TESTS_PER_STEP = 100;

    struct tDirection
    {
        float theta = 0.0f;
        float phi = 0.0f;
        kVectorF3 vector;
    };

    aCameraScan() = default;
    ~aCameraScan() override = default;
    aCameraScan(const aCameraScan&) = delete;
    aCameraScan& operator=(const aCameraScan&) = delete;

    void initialise(kCollisionComponent& collision, kMask mask);
    // Angles in degrees, measured from +Z.
    void setParameters(float radius, float minimumReach, float highestAngle, float lowestAngle,
                       float sphereRadius);
    void beginScan(const kVectorF3& centre);
    // One step; true when the scan has completed.
    bool scan();
    const ktArray<kVectorF3>& getResult() const { return m_results; }
    void reset();
    bool isScanning() const { return m_scanning; }

    void onTransaction(const kTransaction& transaction) override;

    const tDirection& getDirection(std::int32_t i) const { return m_directions[i]; }
    std::int32_t getPendingCount() const { return m_pending.getCount(); }
    std::int32_t getBucketSize(std::int32_t k) const { return m_buckets[k].getCount(); }
    std::int32_t getDirectionIndex() const { return m_directionIndex; }
    // The quadrant (0..3) of an azimuth in [0, 2 pi).
    static std::int32_t quadrantOf(float theta);

private:
    void initDirections();
    void bucketPass();
    bool scanDirections();
    void removeInstance(const kCollisionInstance* instance);

    tDirection m_directions[DIRECTION_COUNT];
    std::int32_t m_directionIndex = 0;
    std::int32_t m_bucketIndex = 0;
    ktArray<ktCollisionResult<kContactData>> m_found; // the sphere query's hits, kept for its block
    using tShape = ktInstanceHandle<kCollisionInstance>;
    ktArray<tShape> m_pending;
    kVectorF3 m_boxCentres[4];
    kVectorF3 m_boxHalfExtents;
    ktArray<tShape> m_buckets[4];
    ktArray<kVectorF3> m_results;
    kVectorF3 m_centre;
    float m_radius = 0.0f;
    float m_minimumReach = 0.0f;
    float m_highestAngle = 0.0f;
    float m_lowestAngle = 0.0f;
    float m_sphereRadius = 0.0f;
    kMask m_mask = 0;
    kCollisionComponent* m_collision = nullptr;
    bool m_scanning = false;
};
