#pragma once
// kCollisionComponent: a world's collision instances and the questions asked
// of them: overlaps, rays, sweeps and sliding moves of a sphere.
// Limitations: instances are spheres and axis-aligned boxes added by code
// (addInstance), not yet read from world files; a sphere is swept against a
// box as a ray against the box grown by the radius, so box corners act
// square; collideWorld reports no pairs yet.
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kABCCollisionListener;
class kCollisionInstance;

struct kRaycastData
{
    kVectorF3 normal;
    float distance = 0.0f;
};

struct kSweepData
{
    kVectorF3 normal;
    float time = 0.0f; // fraction of the sweep
};

struct kContactData
{
    kVectorF3 point;
};

template <class T> struct ktCollisionResult
{
    kCollisionInstance* instance = nullptr;
    T data;
};

class kCollisionComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kCollisionComponent() = default;

    // Not owned; an instance is listed once.
    void addInstance(kCollisionInstance& instance) { m_instances.addUnique(&instance); }
    void removeInstance(kCollisionInstance& instance) { m_instances.del(&instance); }

    void beginCollide() {}
    void collideWorld() {}
    void endCollide() {}

    // One result per instance (matching the masks, not owned by ignore) that
    // overlaps geom, in the order the instances were added.
    void collideGeom(const kGeom& geom, kMask include, kMask exclude, kABCCollisionListener* ignore,
                     ktArray<ktCollisionResult<kContactData>>& out) const;
    // The nearest instance hit by the ray within length, or null.
    kCollisionInstance* raycast(const kVectorF3& origin, const kVectorF3& direction, float length, kMask include,
                                kMask exclude, kABCCollisionListener* ignore, kRaycastData& out) const;
    // The geom (a sphere) swept from its centre to endPoint: the earliest hit,
    // time 0 for one it starts in; null when nothing is hit.
    kCollisionInstance* sweepGeom(const kGeom& geom, const kVectorF3& endPoint, kMask include,
                                  kABCCollisionListener* ignore, kSweepData& out) const;
    // Moves the geom towards target against the solids; on a hit it stops at
    // the contact and target becomes the contact plus the rest of the motion
    // slid along the contact plane. True when something was hit.
    bool moveGeom(kGeom& geom, kVectorF3& target, const kVectorF3& motion, kMask solids,
                  const kVectorF3& slideDamping, kABCCollisionListener* ignore) const;

private:
    bool takes(const kCollisionInstance& instance, kMask include, kMask exclude,
               const kABCCollisionListener* ignore) const;

    ktArray<kCollisionInstance*> m_instances;
};

void registerFactory_kCollisionComponent();
