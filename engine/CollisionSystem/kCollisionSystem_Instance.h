#pragma once
// kCollisionInstance: a placed collision shape with the types it counts as
// (its collider mask) and the listener that owns it.
// Limitations: the shape is a kGeom set by code; archives hold only the
// instance's type.
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kABCCollisionListener;

class kCollisionInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kCollisionInstance() = default;

    const kGeom& getGeom() const { return m_geom; }
    void setGeom(const kGeom& geom) { m_geom = geom; }
    kMask getColliderMask() const { return m_colliderMask; }
    void setColliderMask(kMask mask) { m_colliderMask = mask; }
    kABCCollisionListener* getCollisionListener() const { return m_listener; }
    void setCollisionListener(kABCCollisionListener* listener) { m_listener = listener; }

private:
    kGeom m_geom;
    kMask m_colliderMask = 0;
    kABCCollisionListener* m_listener = nullptr;
};

void registerFactory_kCollisionInstance();
