#pragma once
// The collision view: keeps a world's enabled, active collision instances in
// a hash space in step with the world's committed transactions, and runs
// every collision query and the per-frame world collision pass.
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_HashSpace.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"

class kWorld;

template <class T> struct ktCollisionResult
{
    T data;
    kCollisionInstance* instance = nullptr;
};

class kCollisionView : public kPooledObject, public kABCSceneView
{
public:
    static constexpr float SKIN = 0.01f;

    explicit kCollisionView(kWorld& world) : m_world(&world) {}
    kCollisionView(const kCollisionView&) = delete;
    kCollisionView& operator=(const kCollisionView&) = delete;
    ~kCollisionView() override;

    void onTransaction(const kTransaction& transaction) override;
    // The moves the hash space queued during the flush are re-linked.
    void onFlushed() override;

    bool collideGeom(const kGeom& geom, kMask include, kMask exclude, kABCCollisionListener* skip,
                     ktArray<ktCollisionResult<kContactData>>& results);
    void raycast(const kVectorF3& origin, const kVectorF3& direction, float length, kMask include,
                 kMask exclude, kABCCollisionListener* skip,
                 ktArray<ktCollisionResult<kRaycastData>>& results);
    kCollisionInstance* raycast(const kVectorF3& origin, const kVectorF3& direction, float length,
                                kMask include, kMask exclude, kABCCollisionListener* skip, kRaycastData& out);
    bool sweepGeom(const kGeom& geom, const kVectorF3& target, kMask include, kABCCollisionListener* skip,
                   ktArray<ktCollisionResult<kSweepData>>& sweeps,
                   ktArray<ktCollisionResult<kContactData>>& contacts);
    kCollisionInstance* sweepGeom(const kGeom& geom, const kVectorF3& target, kMask include,
                                  kABCCollisionListener* skip, kSweepData& out);
    bool moveGeom(kGeom& geom, kVectorF3& target, const kVectorF3& moveDirection, kMask include,
                  const kVectorF3& slideDampAxis, kABCCollisionListener* skip);
    // True when no pair collided (or there is no hash space yet).
    bool collideWorld();

    kHashSpace* getHashSpace() const { return m_space; }
    kWorld* getWorld() const { return m_world; }

private:
    struct tCollision
    {
        kPlacedGeom* first;
        kPlacedGeom* second;
        kContactData contact;
    };

    kWorld* m_world;
    kHashSpace* m_space = nullptr;
    // Storage the sweeps and moves reuse (they run for every moving object
    // every frame): it grows to the most any query needed and stays, on the
    // view's own heap.
    ktArray<kPlacedGeom*> m_candidates;
    ktArray<ktCollisionResult<kSweepData>> m_sweeps;
    ktArray<ktCollisionResult<kContactData>> m_contacts;
};
