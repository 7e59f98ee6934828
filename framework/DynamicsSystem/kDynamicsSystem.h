#pragma once
// kDynamicsSystem: the level's bodies and the settings they share (gravity,
// ground height, snap tolerance, probe length and the masks of walls, moving
// solids and floors). Bodies come from pages of 128 and are never freed
// singly; the most recently created body is visited first.
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Pool.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"

class kCollisionComponent;
class kWorld;

class kDynamicsSystem : public kPooledObject
{
public:
    using tBodyPool = ktPool<kDynamicsBody, 128>;

    static constexpr float GRAVITY = 98.2f;
    static constexpr float GROUND_HEIGHT = 4.0f;
    static constexpr float SNAP_TOLERANCE = 2.0f;
    static constexpr float PROBE_LENGTH = 50.0f;

    kDynamicsSystem() = default;
    virtual ~kDynamicsSystem() = default;
    kDynamicsSystem(const kDynamicsSystem&) = delete;
    kDynamicsSystem& operator=(const kDynamicsSystem&) = delete;

    // Stores the world and its collision component, and the shared settings.
    void initialise(kWorld& world);

    void setWallMask(kMask mask);
    void setMovingSolidMask(kMask mask);
    void setFloorMask(kMask mask) { m_floorMask = mask; }
    kMask getAllSolidsMask() const { return m_allSolidsMask; }
    kMask getFloorMask() const { return m_floorMask; }
    float getProbeLength() const { return m_probeLength; }

    // A pooled body at position; null when no page can be allocated.
    kDynamicsBody* createBody(kGameObject& object, const kVectorF3& position);
    // A body the caller allocated (a derived one); the gravity pass does not
    // see it.
    void initializeDerivedBody(kDynamicsBody& body, kGameObject& object, const kVectorF3& position);
    void releaseBody(kDynamicsBody& body) { m_pool.release(&body); }

    // fn on every pooled body in use, most recently created first.
    template <class FN> void forEachBody(FN fn)
    {
        const tBodyPool::tList& used = m_pool.getUsedList();
        for (auto it = used.begin(); it != used.end();)
        {
            kDynamicsBody& body = *it;
            ++it; // fn may release the body
            fn(body);
        }
    }

private:
    kVectorF3 m_gravityDirection;
    float m_gravity = 0.0f;
    float m_groundHeight = 0.0f;
    float m_snapTolerance = 0.0f;
    float m_probeLength = 0.0f;
    kMask m_wallMask = 0;
    kMask m_movingSolidMask = 0;
    kMask m_floorMask = 0;
    kMask m_allSolidsMask = 0;
    tBodyPool m_pool;
    kWorld* m_world = nullptr;
    kCollisionComponent* m_collision = nullptr;
};
