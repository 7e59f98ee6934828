#pragma once
// aScootersBody: the scooter's own dynamics body. Its sweep pushes the
// sphere straight out of anything it already overlaps, reports every wall
// it runs into to the scooter ("sweep_Bump" with the normal, the fraction
// of the move and the point) and slides along the wall, the slide lessened
// the more it climbs along the body's slide-damping (up) direction. Each
// time it comes to rest on a collision instance other than the last one it
// sends the scooter a bounce point ("newBouncePoint") on top of that
// instance, where the fall safety net will put the scooter back.
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"

class aScootersBody : public kDynamicsBody
{
public:
    static const kToken SWEEP_BUMP;
    static const kToken NEW_BOUNCE_POINT;
    // How far a pushed-out or stopped sphere keeps from the surface.
    static constexpr float SKIN = 0.01f;

    aScootersBody() = default;
    ~aScootersBody() override = default;

    bool sweepToInner(kVectorF3& position, kVectorF3& target, const kVectorF3& move) override;
    void setPosition(const kVectorF3& position, const tBodyGroundData& ground) override;

    // Null once that ground was destroyed.
    const kCollisionInstance* getLastGroundInstance() const { return m_lastGroundInstance.get(); }

private:
    // Kept by handle for as long as the scooter stays on it (which may be
    // the whole level): a ground destroyed and a new one made at its address
    // is a new ground, and gets its bounce point.
    ktInstanceHandle<kCollisionInstance> m_lastGroundInstance;
};
