#pragma once
// aMeleeAttackComponent: the melee attacks of one character: the attack
// started by name steps each frame along the character's damage node and
// strikes the victims it reaches, once each until they are cleared.
// Limitations: no attack data is read, so no attack name is recognised:
// startAttacking starts nothing and tick strikes nothing (its mask is 0).
// The operations are virtual so that a recording stand-in can take the
// component's place.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class aMeleeAttackComponent : public kPooledObject
{
public:
    aMeleeAttackComponent() = default;
    virtual ~aMeleeAttackComponent() = default;
    aMeleeAttackComponent(const aMeleeAttackComponent&) = delete;
    aMeleeAttackComponent& operator=(const aMeleeAttackComponent&) = delete;

    // That object is never struck.
    virtual void grantImmunity(std::int32_t objectId) { m_immune.add(objectId); }
    virtual void startAttacking(const kToken&) {}
    virtual void stopAttacking() { m_attacking = false; }
    virtual void clearVictims() {}
    virtual void reset() { m_attacking = false; }
    virtual bool isAttacking() const { return m_attacking; }
    virtual void debugUpdate(float) {}
    // Steps the current attack; hit tells whether it struck a victim this
    // frame, attackMask is always the attack's damage mask.
    virtual void tick(float seconds, float scaling, const kTransform& damageNode, const kVectorF3& position,
                      const kVectorF3& forward, std::int32_t ownerId, bool& hit, aDamageMask& attackMask);

    bool isImmune(std::int32_t objectId) const { return m_immune.exists(objectId); }

protected:
    bool m_attacking = false;

private:
    ktArray<std::int32_t> m_immune;
};
