#pragma once
// aMeleeAttackComponent: the melee attacks of one character. The attack
// started by name steps each frame along the character's strike node: the
// damage query finds the spheres its swing reaches, and each struck object
// gets "message_hit" (attacker id, damage mask, direction, damage, body
// part name), "message_slideBack" for an attack with knockback, and the
// attacker a controller shake. Named multipliers of its own copy scale the
// attacks; ids on the immunity list are never struck.
// The operations are virtual so that a recording stand-in can take the
// component's place.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackDamageQuery.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class aMeleeAttackData;
class aMeleeAttackFoundation;
class aMeleeAttackMultiplier;
class kGameObjectSelection;
class kiGameLevel;
class kSphereQuery;

class aAttackComponentBase : public kPooledObject
{
public:
    aAttackComponentBase() { m_attacking = false; }
    virtual ~aAttackComponentBase() = default;
    virtual void reset() { m_attacking = false; }

protected:
    bool m_attacking = false;
};

class aMeleeAttackComponent : public aAttackComponentBase
{
public:
    static constexpr const char* DFLT_QUERY_OBJECT_TYPE_AVATAR = "Avatar";
    static constexpr const char* DFLT_QUERY_OBJECT_TYPE_PLAYER_WHACKABLE = "PlayerWhackable";
    static constexpr const char* DFLT_QUERY_OBJECT_TYPE_NPC_WHACKABLE = "NPCWhackable";
    static constexpr const char* FUNCNAME_MESSAGE_HIT = "message_hit";
    static constexpr const char* FUNCNAME_MESSAGE_SLIDE_BACK = "message_slideBack";
    static constexpr const char* FUNCNAME_SE_SHAKE_MY_CONTROLLER = "se_shakeMyController";
    static constexpr float QUERY_RADIUS = 60.0f;

    aMeleeAttackComponent() = default;
    ~aMeleeAttackComponent() override;
    aMeleeAttackComponent(const aMeleeAttackComponent&) = delete;
    aMeleeAttackComponent& operator=(const aMeleeAttackComponent&) = delete;

    // False with one message in error.
    bool initialise(kiGameLevel& level, const aMeleeAttackFoundation& foundation, kString& error);

    // That object is never struck.
    virtual void grantImmunity(std::int32_t objectId) { m_immune.addUnique(objectId); }
    // An unknown name leaves the component idle.
    virtual void startAttacking(const kToken& name);
    virtual void stopAttacking();
    // Everything can be struck again and the sweep starts afresh.
    virtual void clearVictims() { m_query.reset(); }
    virtual void setMultiplierStatus(const kToken& name, bool active);
    virtual bool isAttacking() const { return m_attacking; }
    virtual void debugUpdate(float seconds) { m_query.debugUpdate(seconds); }
    // The melee step; struck tells whether it hit anything this frame,
    // damageMask is the working attack's damage mask.
    virtual void tick(float seconds, float scale, const kTransform& strikeNode,
                      const kVectorF3& attackerPosition, const kVectorF3& attackerFacing,
                      std::int32_t attackerId, bool& struck, aDamageMask& damageMask);
    // The objects the current attack may reach from position; out is left
    // alone without a current attack.
    void getObjectsInRange(const kVectorF3& position, const kVectorF3& facing, const kObjectMask& extraImmune,
                           kGameObjectSelection& out) const;

    // Whether every component's damage query keeps its hit-sphere echoes.
    static void DEBUGshouldDrawAttackSphereEchoes(bool draw)
    {
        aMeleeAttackDamageQuery::setDrawAttackSphereEchoes(draw);
    }

    bool isImmune(std::int32_t objectId) const { return m_immune.exists(objectId); }
    const aMeleeAttackData* getCurrentAttack() const { return m_current; }
    const aMeleeAttackDamageQuery& getDamageQuery() const { return m_query; }

private:
    const aMeleeAttackFoundation* m_foundation = nullptr;
    const aMeleeAttackData* m_current = nullptr;
    aMeleeAttackMultiplier* m_multipliers = nullptr;
    aMeleeAttackDamageQuery m_query;
    kSphereQuery* m_sphereQuery = nullptr;
    kiGameLevel* m_level = nullptr;
    ktArray<std::int32_t> m_immune;
};
