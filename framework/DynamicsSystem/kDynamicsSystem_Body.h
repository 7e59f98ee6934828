#pragma once
// kDynamicsBody: the ground-following physics point of a moving object. It
// keeps a fixed height above the ground, moves by sweeping a collision
// sphere through the level's solids with sliding, finds the ground below it
// with a downward probe and falls under gravity with linear drag while it
// has no ground contact. The object moves its body when its transform is
// finalised: a jump places the body at once (teleport), any other move goes
// through a sweep (sweepTo), whose result becomes the object's position.
// A body whose sphere reaches below its ground height stands on a ground
// its own sweeps stop at (a moving platform) with the sphere resting on it.
// Owners set the tunable fields after creation.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

class kABCCollisionListener;
class kCollisionComponent;
class kCollisionInstance;
class kDynamicsSystem;
class kGameObject;

// Told when the ground under a body changes.
class kiGroundObjectListener
{
public:
    // The object under the body; null when there is none.
    virtual void onGroundObjectChange(kABCCollisionListener* groundObject) = 0;
    virtual void onGroundContactStatusChange(bool contact) = 0;

protected:
    ~kiGroundObjectListener() = default;
};

class kDynamicsBody : public kPooledObject
{
public:
    // What a ground probe found.
    struct tBodyGroundData
    {
        kVectorF3 normal;
        float height;                  // largest float when nothing was hit
        kCollisionInstance* instance;  // null when nothing was hit
        bool contact;
    };

    // Squared moves at or below this are dropped.
    static constexpr float MOVE_THRESHOLD = 0.001f;
    static constexpr float DRAG = 0.1f;

    kDynamicsBody() = default;
    virtual ~kDynamicsBody() = default;

    // One sweep from from towards to: from becomes where the sphere got to,
    // to the target left after sliding; true when it was blocked. A derived
    // body (a vehicle's) moves its own way.
    virtual bool sweepToInner(kVectorF3& from, kVectorF3& to, const kVectorF3& motion);
    virtual void setPosition(const kVectorF3& position, const tBodyGroundData& ground);

    // Every field to its default or to the given value; collision may be
    // null (a level without a world): nothing is then hit.
    void initialise(kGameObject& owner, kCollisionComponent* collision, const kVectorF3& position,
                    const kVectorF3& gravityDirection, float gravity, float groundHeight, float snapTolerance,
                    const kDynamicsSystem& system);
    void setGeometrySphere(float radius, float offset)
    {
        m_sphereRadius = radius;
        m_sphereOffset = offset;
    }
    void setGroundListener(kiGroundObjectListener* listener) { m_groundListener = listener; }
    bool hasGroundContact() const { return m_groundContact; }
    bool isFalling() const { return m_gravityEnabled && !m_groundContact; }

    // The impulse of this frame's fall; false (fall speed reset) when the
    // body does not fall.
    bool applyGravity(float seconds, kVectorF3& impulse);
    // Moves towards target; true when still blocked after the last sweep.
    bool sweepTo(const kVectorF3& target);
    // Places the body without sweeping, snapped to the ground.
    void teleport(const kVectorF3& position);
    // The ground probe below to (lifted to from's height); may pull to onto
    // the ground.
    void getBodyGroundData(const kVectorF3& from, kVectorF3& to, bool snap, tBodyGroundData& out) const;
    void setBodyGroundData(const kVectorF3& normal, bool contact, float height, kABCCollisionListener* groundObject);

    // What this body's own sweeps stop at.
    kMask getSweepSolidsMask() const;

    const kVectorF3& getPosition() const { return m_position; }
    kGameObject* getOwner() const { return m_owner; }
    const kVectorF3& getGroundNormal() const { return m_groundNormal; }
    float getHeightAboveGround() const { return m_heightAboveGround; }
    float getFallSpeed() const { return m_fallSpeed; }
    // The ground's owner while snapping is on. Kept with a handle to its
    // game object: null once that object is gone, not the freed address;
    // an object made later at that address is a new ground, and the
    // ground listener is told of the change.
    kABCCollisionListener* getGroundObject() const;

    // Tunable by the owner.
    bool m_gravityEnabled = true;
    bool m_groundSnapping = true;
    kVectorF3 m_gravityDirection;
    float m_gravity = 0.0f;
    float m_groundHeight = 0.0f;
    float m_sphereRadius = 3.0f;
    float m_sphereOffset = 0.0f;
    float m_snapTolerance = 0.0f;
    float m_probeRadius = 0.0f;
    std::int32_t m_sweepIterations = 3;
    // Floors stop this body's sweeps as walls do. A body whose ground snap
    // is off (a flyer) has nothing else holding it above the floors, which
    // only the ground probe finds: flown into one, it would pass through.
    bool m_floorsSolid = false;
    kVectorF3 m_slideDampingDirection;
    float m_fallSpeed = 0.0f;

protected:
    kCollisionComponent* m_collision = nullptr;
    const kDynamicsSystem* m_system = nullptr;

private:
    // How high above ground the snap puts the body.
    float snapHeightOver(const kCollisionInstance& ground) const;

    kVectorF3 m_position;
    kVectorF3 m_groundNormal;
    float m_heightAboveGround = 0.0f;
    bool m_groundContact = false;
    kGameObject* m_owner = nullptr;
    // The ground's listener is read only while m_groundOwner, the game object
    // it belongs to, lives: a script may destroy that object while the body
    // stands on it, and a new object may take its address (a change all the
    // same). A listener of no game object (level geometry) has a null owner.
    // Unlike a bare ground address, a freed one is not kept either: the first
    // read after its owner went clears it (the handle stays, so that the next
    // ground update still tells the listener of the change).
    mutable kABCCollisionListener* m_groundObject = nullptr;
    kGameObjectHandle m_groundOwner;
    kiGroundObjectListener* m_groundListener = nullptr;
};
