#pragma once
// kDynamicsBody: the ground-following physics point of a moving object. The
// object moves its body when its transform is finalised: a jump places the
// body at once (teleport), any other move goes through a sweep (sweepTo),
// whose result becomes the object's position.
// Limitations: no collision, ground probe, gravity or drag yet: a sweep is a
// single sweepToInner step that reaches its target, and teleport places the
// body exactly.
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class kGameObject;

class kDynamicsBody : public kPooledObject
{
public:
    kDynamicsBody() = default;
    virtual ~kDynamicsBody() = default;

    // One sweep step from from towards to; true when it was blocked. A
    // derived body (a vehicle's) moves its own way.
    virtual bool sweepToInner(kVectorF3& from, kVectorF3& to, const kVectorF3& motion);

    void initialise(kGameObject& owner, const kVectorF3& position)
    {
        m_owner = &owner;
        m_position = position;
    }
    // Moves towards target; true when the sweep was blocked.
    bool sweepTo(const kVectorF3& target);
    void teleport(const kVectorF3& position) { m_position = position; }

    const kVectorF3& getPosition() const { return m_position; }
    kGameObject* getOwner() const { return m_owner; }

private:
    kGameObject* m_owner = nullptr;
    kVectorF3 m_position;
};
