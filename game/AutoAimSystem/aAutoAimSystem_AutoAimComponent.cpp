/*
 * Keeps one aim target for a shooter and reports changes to the reticule as level events.
 * setTransform places the eye; tick then lets processAutomaticRefresh keep or replace the target
 * or, with automatic refresh off, drops it. selectTarget writes the winner into m_targetTransform,
 * m_targetId and the sphere query's held shape, but m_targetLost says whether those fields count.
 * Outside a reset that flag changes through updateTargetDirtyFlag, which sends the matching
 * reticule messages. initialise must have succeeded before a tick or a refresh, since the
 * foundation, level and query are used unchecked.
 */
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"

#include <algorithm>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Math/kMath.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimTarget.h"

namespace
{
const kVectorF3 FORWARD(0.0f, -1.0f, 0.0f);
} // namespace

aAutoAimComponent::~aAutoAimComponent()
{
    if (m_sphereQuery && m_level)
        m_level->releaseSphereQuery(*m_sphereQuery);
}

// The frustums are built once around the origin, looking along FORWARD, and stay there:
// isTargetValid brings each candidate into the eye's space instead. The final reset broadcasts, so
// the level and owner id have to be set before it.
bool aAutoAimComponent::initialise(const aAutoAimComponentFoundation& foundation, kiGameLevel& level,
                                   kGameObjectManager& manager, const kTransform& ownerTransform,
                                   std::int32_t ownerId, kString& error)
{
    m_foundation = &foundation;
    m_level = &level;
    m_manager = &manager;
    m_ownerId = ownerId;
    m_sphereQuery = level.createSphereQuery();
    if (!m_sphereQuery)
    {
        error = "Failed to create sphere query.";
        return false;
    }
    m_sphereQuery->initialise(foundation.getAutoAimDistance(), foundation.getTargetableMask(),
                              foundation.getTargetableExcludeMask(), 0.0f, 0.0f);
    m_eyeTransform = ownerTransform;
    const float aspect = foundation.getXYArc() / foundation.getYZArc();
    m_aimingFrustum.initialise(foundation.getPullBackDistance(), foundation.getAutoAimDistance(),
                               foundation.getXYArc(), aspect, false);
    m_keepingFrustum.initialise(foundation.getPullBackDistance(),
                                KEEPING_SCALE * foundation.getAutoAimDistance(),
                                KEEPING_SCALE * foundation.getXYArc(), aspect, false);
    const kVectorF3 up(0.0f, 0.0f, 1.0f);
    m_aimingFrustum.lookAt(kVectorF3(), FORWARD, up);
    m_keepingFrustum.lookAt(kVectorF3(), FORWARD, up);
    processResetMessage();
    return true;
}

void aAutoAimComponent::setTransform(const kTransform& t)
{
    m_eyeTransform = t;
    const float pullBack = m_foundation->getPullBackDistance();
    // With no rotation, a shooter at (5, 5, 0) and a pull-back of 2, the eye lands at (5, 7, 0),
    // since forward is negative y.
    if (pullBack != 0.0f)
        m_eyeTransform.setTranslate(t.getTranslate() - t.getRotate().rotate(FORWARD) * pullBack);
}

// With automatic refresh off, a target found by a direct refreshAutoAim lasts until the next tick,
// so the caller has to read it before then.
void aAutoAimComponent::tick(float dt)
{
    if (m_automaticRefresh)
        processAutomaticRefresh(dt);
    else
        updateTargetDirtyFlag(true);
    if (m_reticuleAnimationTimer > 0.0f)
    {
        m_reticuleAnimationTimer -= dt;
        if (m_reticuleAnimationTimer <= 0.0f)
            onAnimationEnd();
    }
    updateReticuleTransform();
}

// An unlocked target is reselected when the timer runs out: from 0.5 with ticks of 0.2 that is the
// third tick, and the 0.1 of overshoot is dropped. In between, and for a locked target, only its
// validity is checked.
void aAutoAimComponent::processAutomaticRefresh(float dt)
{
    if (!m_targetLost && !m_holdTarget)
    {
        m_refreshTimer -= dt;
        if (m_refreshTimer <= 0.0f)
        {
            m_refreshTimer = m_foundation->getTrackingRefreshTime();
            // A refresh that finds nothing drops the target (and says so);
            // the old one is taken back while it is still plausible
            // (selection leaves the target fields alone).
            if (!refreshAutoAim())
                updateTargetDirtyFlag(!isHeldTargetStillValid());
            return;
        }
    }
    // While there is no target this searches on every tick. Otherwise the validity check is needed
    // for its side effect as well: it moves m_targetTransform along with the target between
    // refreshes.
    if (m_targetLost || !isHeldTargetStillValid())
    {
        updateTargetDirtyFlag(true);
        refreshAutoAim();
    }
}

const kCollisionInstance* aAutoAimComponent::getTargetInstance() const
{
    return m_sphereQuery ? m_sphereQuery->getHeld() : nullptr;
}

bool aAutoAimComponent::isHeldTargetStillValid()
{
    // The shape is the query's to keep: an object that lives on can still
    // replace the shape it was aimed at, and the query forgets it then.
    kGameObject* object = m_manager ? m_manager->getGameObject(m_targetId) : nullptr;
    const kCollisionInstance* instance = m_sphereQuery ? m_sphereQuery->getHeld() : nullptr;
    if (!object || !instance)
        return false;
    m_targetTransform.setTranslate(instance->getTransform().getTranslate());
    m_targetTransform.setRotate(instance->getTransform().getRotate());
    return isTargetValid(m_eyeTransform.getTranslate(), m_targetTransform.getTranslate(),
                         m_eyeTransform.getRotate().conjugated(), m_keepingFrustum, object);
}

// Each shape that beats the best so far is written straight into the target fields, so the last
// write is the winner. With no winner the fields and the held shape stay as they were, which
// processAutomaticRefresh needs to take the old target back.
bool aAutoAimComponent::selectTarget()
{
    const kVectorF3 eye = m_eyeTransform.getTranslate();
    kVectorF3 facing = m_eyeTransform.getRotate().rotate(FORWARD);
    facing.z = 0.0f;
    const kQuatF4 inverse = m_eyeTransform.getRotate().conjugated();
    kGameObjectSelection selection;
    m_sphereQuery->select(eye, m_foundation->getAutoAimDistance(), m_foundation->getTargetableMask(),
                          m_foundation->getTargetableExcludeMask(), selection);
    // Starting from mask 0 and score 0, a first candidate of a listed type wins whatever its
    // score, while one of an unlisted type needs a score above 0.
    float bestScore = 0.0f;
    kMask bestMask = 0;
    bool found = false;
    for (const kGameObjectInstances::tEntry& entry : selection)
    {
        kGameObject* object = entry.object.get();
        if (!object)
            continue;
        const kMask mask = object->getObjectMask().toMask();
        for (const kGameObjectInstances::tShape& shape : entry.instances)
        {
            kCollisionInstance* instance = shape.get();
            if (!instance)
                continue;
            const kVectorF3 position = instance->getTransform().getTranslate();
            if (!isTargetValid(eye, position, inverse, m_aimingFrustum, object))
                continue;
            const float score = calculateDesirability(eye, position, facing);
            if (!m_foundation->isHigherPriority(bestMask, bestScore, mask, score))
                continue;
            m_targetTransform.setTranslate(position);
            m_targetTransform.setRotate(instance->getTransform().getRotate());
            m_targetId = object->getID();
            m_sphereQuery->hold(instance);
            bestScore = score;
            bestMask = mask;
            found = true;
        }
    }
    return found;
}

// Going from one target straight to another leaves the lost flag unchanged, so no acquire
// animation is sent for the swap.
bool aAutoAimComponent::refreshAutoAim()
{
    const bool found = selectTarget();
    updateTargetDirtyFlag(!found);
    return found;
}

// The planes face outwards: a positive distance puts the point outside, and 0 still counts as
// inside. Without an object only the frustum is tested; an object that lacks aiAutoAimTarget is
// accepted.
bool aAutoAimComponent::isTargetValid(const kVectorF3& eye, const kVectorF3& target,
                                      const kQuatF4& inverseRotation, const kFrustum& frustum,
                                      const kGameObject* object) const
{
    const kVectorF3 local = inverseRotation.rotate(target - eye);
    for (int plane = 0; plane < kFrustum::PLANE_COUNT; ++plane)
        if (frustum.getPlane(static_cast<kFrustum::keFrustumPlane>(plane)).getSignedDistance(local) > 0.0f)
            return false;
    if (!object)
        return true;
    if (m_excludedIds.exists(object->getID()))
        return false;
    auto* target_ = internal_query_interface<aiAutoAimTarget>(aiAutoAimTarget::INTERFACE_NAME,
                                                              const_cast<kGameObject*>(object));
    return !target_ || target_->canBeTargeted();
}

// With an arc of 60 degrees (cosine 0.866) and a range of 20, a target 5 away and straight ahead
// scores 0.5 + 0.375 = 0.875. One 2 away but 30 degrees off has no angular part and scores 0.45.
float aAutoAimComponent::calculateDesirability(const kVectorF3& eye, const kVectorF3& target,
                                               const kVectorF3& facing) const
{
    const kVectorF3 d(target.x - eye.x, target.y - eye.y, 0.0f);
    float dist = 0.0f;
    kVectorF3 dir;
    if (!(d.squaredLength() < kMath::K_ZERO_MARGIN))
    {
        dist = d.length();
        dir = d * (1.0f / dist);
    }
    const float c = m_foundation->getXYCosine();
    const float angular = std::max(0.0f, dir.dot(facing) - c) / (1.0f - c);
    const float range = m_foundation->getAutoAimDistance();
    const float distance = 1.0f - std::min(dist, range) / range;
    return 0.5f * angular + 0.5f * distance;
}

bool aAutoAimComponent::getAutoAimTargetPosition(kVectorF3& out) const
{
    if (m_targetLost)
        return false;
    out = m_targetTransform.getTranslate();
    return true;
}

// updateTargetDirtyFlag changes the reticule's visibility only while automatic refresh is on, so
// switching it off has to hide the reticule here. The zeroed timer makes the next tick reselect an
// unlocked target.
void aAutoAimComponent::setAutomaticRefresh(bool on)
{
    if (on && !m_automaticRefresh)
        m_refreshTimer = 0.0f;
    else if (!on && m_automaticRefresh)
        setReticuleVisibility(false);
    m_automaticRefresh = on;
}

// Without a target only the wish is stored, and updateTargetDirtyFlag plays the lock-on once one
// is found. Letting go zeroes the timer so that a better target can take over at the next tick.
void aAutoAimComponent::setHoldTarget(bool hold)
{
    if (!hold)
        m_refreshTimer = 0.0f;
    if (!m_targetLost)
    {
        setReticuleAnimation(hold ? m_foundation->getReticuleLockOnAnimName()
                                  : m_foundation->getReticuleReleaseLockOnAnimName(),
                             false);
        m_locked = hold;
    }
    m_holdTarget = hold;
}

void aAutoAimComponent::processResetMessage()
{
    m_targetLost = true;
    m_automaticRefresh = false;
    m_holdTarget = false;
    m_refreshTimer = 0.0f;
    setReticuleVisibility(false);
}

// Acts only when the state changes, so callers may pass the same value every tick without
// repeating messages.
void aAutoAimComponent::updateTargetDirtyFlag(bool lost)
{
    if (lost == m_targetLost)
        return;
    if (m_automaticRefresh)
        setReticuleVisibility(!lost);
    if (m_holdTarget)
    {
        setReticuleAnimation(lost ? m_foundation->getReticuleReleaseLockOnAnimName()
                                  : m_foundation->getReticuleLockOnAnimName(),
                             false);
        m_locked = !lost;
    }
    else if (!lost)
    {
        setReticuleAnimation(kToken(TARGET_AQUIRED_ANIMATION), false);
        m_locked = false;
    }
    m_targetLost = lost;
}

void aAutoAimComponent::setReticuleVisibility(bool visible)
{
    kMessageVariantArray args;
    args.add(m_ownerId);
    args.add(visible);
    m_level->broadcastLevelEvent(kToken(MESSAGE_RETICULE_ACTIVATE), args);
}

void aAutoAimComponent::setReticuleAnimation(const kToken& name, bool looping)
{
    kMessageVariantArray args;
    args.add(m_ownerId);
    args.add(name);
    args.add(looping);
    m_level->broadcastLevelEvent(kToken(MESSAGE_RETICULE_SET_ANIMATION), args);
    // A one-shot arms the timer after which onAnimationEnd starts a loop. The loop leaves the
    // timer alone, so that change happens once.
    if (!looping)
        m_reticuleAnimationTimer = RETICULE_ONE_SHOT_TIME;
}

void aAutoAimComponent::onAnimationEnd()
{
    setReticuleAnimation(m_locked ? m_foundation->getReticuleLockOnLoopingAnimName()
                                  : m_foundation->getReticuleLoopingAnimName(),
                         true);
}

void aAutoAimComponent::updateReticuleTransform()
{
    kMessageVariantArray args;
    args.add(m_ownerId);
    args.add(m_targetTransform.getTranslate());
    m_level->broadcastLevelEvent(kToken(MESSAGE_RETICULE_SET_WORLD_POS), args);
}
