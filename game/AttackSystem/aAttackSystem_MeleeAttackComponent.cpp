/*
 * Carries out one attacker's melee attacks against the level's objects. After initialise has
 * obtained the damage query, the multipliers and the sphere query, startAttacking picks an attack
 * from the shared foundation, and each tick works on a multiplied and scaled copy of it. The tick
 * gathers candidates around the strike node, lets the damage query narrow them to hits, drops the
 * immune ones and sends messages to the rest and to the attacker. The foundation and the level are
 * borrowed and must outlive the component, whose destructor hands objects back to both.
 */
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackData.h"

aMeleeAttackComponent::~aMeleeAttackComponent()
{
    // Each part is tested on its own because initialise may have stopped halfway, leaving the
    // later pointers null.
    if (m_multipliers && m_foundation)
        m_foundation->releaseMultiplier(*m_multipliers);
    if (m_sphereQuery && m_level)
        m_level->releaseSphereQuery(*m_sphereQuery);
}

bool aMeleeAttackComponent::initialise(kiGameLevel& level, const aMeleeAttackFoundation& foundation,
                                       kString& error)
{
    m_level = &level;
    kWorld* world = level.getWorld();
    // A world without collision has nothing to strike and nothing to block
    // the view: the query then runs without line of sight.
    static kCollisionComponent s_none;
    kCollisionComponent* collision = world ? findWorldComponent<kCollisionComponent>(*world) : nullptr;
    if (!world || !m_query.initialise(collision ? *collision : s_none))
    {
        error = "Initialisation of the Melee Attack Query failed.";
        return false;
    }
    // Set before the multiplier is made, since the destructor needs the foundation to release it.
    m_foundation = &foundation;
    m_multipliers = foundation.createMultiplier();
    if (!m_multipliers)
    {
        error = "Creation of the Multiplier Failed.";
        return false;
    }
    m_sphereQuery = level.createSphereQuery();
    if (!m_sphereQuery)
    {
        error = "Creation of the Sphere Query Failed.";
        return false;
    }
    const kMask include = kObjectMask::getMaskFromToken(kToken(DFLT_QUERY_OBJECT_TYPE_AVATAR)) |
                          kObjectMask::getMaskFromToken(kToken(DFLT_QUERY_OBJECT_TYPE_PLAYER_WHACKABLE)) |
                          kObjectMask::getMaskFromToken(kToken(DFLT_QUERY_OBJECT_TYPE_NPC_WHACKABLE));
    m_sphereQuery->initialise(QUERY_RADIUS, include, 0, 0.0f, 0.0f);
    return true;
}

void aMeleeAttackComponent::startAttacking(const kToken& name)
{
    // A name the foundation has no data for gives null, which also ends an attack already under
    // way.
    m_current = m_foundation ? m_foundation->getAttackData(name) : nullptr;
    m_attacking = m_current != nullptr;
}

void aMeleeAttackComponent::stopAttacking()
{
    m_current = nullptr;
    m_attacking = false;
}

void aMeleeAttackComponent::setMultiplierStatus(const kToken& name, bool active)
{
    // Takes effect at the next tick, which applies the multipliers afresh to the current attack.
    if (m_multipliers)
        m_multipliers->setStatus(name, active);
}

void aMeleeAttackComponent::getObjectsInRange(const kVectorF3& position, const kVectorF3&,
                                              const kObjectMask& extraImmune, kGameObjectSelection& out) const
{
    // With no attack under way, out is left as the caller passed it.
    if (!m_current || !m_sphereQuery)
        return;
    // The sphere reaches as far as the far edge of the strike: a range of 2 and a radius of 0.5
    // select within 2.5 of position. The immune mask joins the attack's own exclusions with the
    // caller's. The facing is not used, so objects behind the attacker are candidates too.
    m_sphereQuery->select(position, m_current->getRange() + m_current->getRadius(),
                          m_current->getTargetMask().toMask(),
                          m_current->getImmuneMask().toMask() | extraImmune.toMask(), out);
}

void aMeleeAttackComponent::tick(float, float scale, const kTransform& strikeNode,
                                 const kVectorF3& attackerPosition, const kVectorF3& attackerFacing,
                                 std::int32_t attackerId, bool& struck, aDamageMask& damageMask)
{
    // Both results are cleared first, so a tick without an attack reports no strike and an empty
    // mask instead of leaving old values.
    struck = false;
    damageMask = aDamageMask();
    if (!m_current || !m_multipliers || !m_level)
        return;
    // A fresh copy each tick keeps the scale from building up: a multiplied range of 2 at scale
    // 1.5 is 3 on every tick, not 3 and then 4.5.
    aMeleeAttackData working = m_multipliers->multiply(*m_current);
    working.setRadius(working.getRadius() * scale);
    working.setRange(working.getRange() * scale);
    // Reported for the whole attack, even when nothing is hit.
    damageMask = working.getDamageMask();

    kGameObjectSelection candidates;
    getObjectsInRange(strikeNode.getTranslate(), attackerFacing, kObjectMask(), candidates);
    ktArray<aMeleeAttackDamageQuery::tHitGameObject> hits;
    m_query.attack(working, attackerPosition, strikeNode, candidates, hits);
    ktArray<aMeleeAttackDamageQuery::tHitGameObject> kept;
    // Immunity is judged by object id after the query, and struck is set from what remains, so an
    // attack that meets only immune objects counts as a miss.
    for (const aMeleeAttackDamageQuery::tHitGameObject& hit : hits)
        if (!isImmune(hit.object->getID()))
            kept.add(hit);
    hits = kept;
    struck = !hits.isEmpty();

    kGameObjectManager& manager = m_level->getGameObjectManager();
    const kToken hitMessage(FUNCNAME_MESSAGE_HIT);
    const kToken slideMessage(FUNCNAME_MESSAGE_SLIDE_BACK);
    const kToken shakeMessage(FUNCNAME_SE_SHAKE_MY_CONTROLLER);
    for (const aMeleeAttackDamageQuery::tHitGameObject& hit : hits)
    {
        kMessageVariantArray hitArgs;
        hitArgs.add(attackerId);
        hitArgs.add(static_cast<std::int32_t>(working.getDamageMask().toMask()));
        hitArgs.add(hit.direction);
        hitArgs.add(working.getDamage());
        hitArgs.add(hit.bodyPart);
        hit.object->processMessage(hitMessage, hitArgs);
        // An attack with a knockback duration of 0 sends the hit alone, with no slide.
        if (working.getKnockbackDuration() > 0.0f)
        {
            kMessageVariantArray slideArgs;
            slideArgs.add(working.getKnockbackDuration());
            slideArgs.add(working.getKnockbackSpeed());
            slideArgs.add(hit.direction);
            hit.object->processMessage(slideMessage, slideArgs);
        }
        // Looked up again for each hit, after that hit's messages have been handled, so an
        // attacker no longer found is skipped. Three hits in one tick send three shakes.
        if (kGameObject* attacker = manager.getGameObject(attackerId))
        {
            kMessageVariantArray shakeArgs;
            shakeArgs.add(0.3f);
            shakeArgs.add(0.3f);
            attacker->processMessage(shakeMessage, shakeArgs);
        }
    }
}
