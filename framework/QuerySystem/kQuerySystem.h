#pragma once
// Sphere queries: a component that needs, every frame, the game objects
// whose collision shapes lie near a point keeps a kSphereQuery, a cached
// list of what a sphere of fixed radius found, rebuilt only when its centre
// has moved far enough or enough time has passed. Requests filter the cache.
// The level owns one kQuerySystem, which makes the queries on the level
// world and keeps the clock that drives their refresh.
// An object can replace or release one of its shapes while it lives (a
// script's message does it): the system watches its world's scene database
// and takes each destroyed shape out of every query's cache, and out of the
// one shape a query's owner holds between selections (a target), before the
// shape is freed.
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "framework/QuerySystem/kQuerySystem_Selection.h"

class kCollisionComponent;
class kCollisionInstance;
class kQuerySystem;
class kWorld;

class kSphereQuery : public kiGameObjectReferent, public kPooledObject
{
public:
    // The rebuild time after a reset: the next update always rebuilds.
    static constexpr float NEVER = -10000.0f;

    kSphereQuery(kQuerySystem& system, kCollisionComponent* collision);
    virtual ~kSphereQuery();
    kSphereQuery(const kSphereQuery&) = delete;
    kSphereQuery& operator=(const kSphereQuery&) = delete;

    void initialise(float radius, kMask include, kMask exclude, float refreshTime, float refreshDistance);
    // update(centre), then out from the cache.
    void select(const kVectorF3& centre, float radius, kMask include, kMask exclude, kGameObjectSelection& out);
    // Rebuilds the cache when it is due.
    void update(const kVectorF3& centre);
    // Forgets every object; the next update rebuilds.
    void reset();
    void detachReference(kGameObject& object) override { m_found.remove(object); }
    // The one shape the owner keeps between selections (null: none); read
    // back by getHeld, which is null once the world has destroyed it.
    void hold(kCollisionInstance* instance) { m_held = instance; }
    // Null once the shape was destroyed.
    kCollisionInstance* getHeld() const { return m_held.get(); }
    // The world is about to destroy the shape.
    void forgetInstance(const kCollisionInstance& instance);

    const kGameObjectInstances& getFound() const { return m_found; }
    float getLastRebuildTime() const { return m_lastRebuild; }

private:
    void insertInstance(kCollisionInstance& instance);

    float m_radius = 0.0f;
    kMask m_include = 0;
    kMask m_exclude = 0;
    float m_refreshTime = 0.0f;
    float m_squaredRefreshDistance = 0.0f;
    kCollisionComponent* m_collision;
    kVectorF3 m_lastCentre;
    float m_lastRebuild = NEVER;
    kQuerySystem* m_system;
    kGameObjectInstances m_found;
    // By handle: the query system also clears it when the shape's destroy
    // is applied (forgetInstance), and the handle answers null even where
    // that is missed.
    ktInstanceHandle<kCollisionInstance> m_held;
};

class kQuerySystem : public kABCSceneView, public kPooledObject
{
public:
    kQuerySystem();
    // Queries still registered are not deleted: their owners release them.
    ~kQuerySystem() override { detachWorld(); }
    kQuerySystem(const kQuerySystem&) = delete;
    kQuerySystem& operator=(const kQuerySystem&) = delete;

    // Watches the world's scene database until detachWorld.
    void initialise(kWorld& world);
    // Stops watching; the world's owner calls it before it releases the world.
    void detachWorld();
    void onTransaction(const kTransaction& transaction) override;
    void onDatabaseRelease() override { detachWorld(); }
    void tick(float seconds) { m_clock += seconds; }
    float getClock() const { return m_clock; }

    // A new query on the system's heap; null when it cannot be allocated.
    kSphereQuery* createSphereQuery();
    void releaseSphereQuery(kSphereQuery& query);

private:
    ktArray<kSphereQuery*> m_queries;
    kWorld* m_world = nullptr;
    float m_clock = 0.0f;
};
