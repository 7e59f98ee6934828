/*
 * Sends hits to objects that touch a thick spherical shell while the effect's animation has
 * contact switched on. The archetype checks the zone's values and loads one collision sphere, from
 * which each effect creates its own instance. Animation callbacks switch m_contactOn, look up the
 * scale bone and clear m_hitSet on a loop, while tick samples the bone into m_currentScale.
 * onCollide reads that shared state to filter a contact, records the instance it hit and hands the
 * hit to aProjectileComponent.
 */
#include "game/EffectSystem/aEffectSystem_DamageEffect.h"

#include <cmath>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileComponent.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

TESSAN_DEFINE_TYPEINFO(aDamageEffectArchetype, aEffectArchetype)
TESSAN_DEFINE_FACTORY(aDamageEffectArchetype, aEffectArchetype)
TESSAN_DEFINE_TYPEINFO(aDamageEffect, aEffect)

const char* const aDamageEffectArchetype::ERROR_MAX_SCALE =
    "Failed to load collision element. Max Scale must be at least 1.0";
const char* const aDamageEffectArchetype::ERROR_INNER_RADIUS =
    "Failed to set inner radius. Must be less then the default radius and cannot be negative";
const char* const aDamageEffectArchetype::ERROR_HEIGHT =
    "Failed to set the height. Cannot be negative, if you do not wish to test for height set to 0";
const char* const aDamageEffectArchetype::ERROR_DAMAGE =
    "Failed to load the damage value. Cannot be negative.";
const char* const aDamageEffectArchetype::ERROR_COLLISION_ELEMENT =
    "Collision sphere element creation failed.";

const kToken aDamageEffect::TAG_CONTACT_ON("CONTACTON");
const kToken aDamageEffect::TAG_CONTACT_OFF("CONTACTOFF");
const kToken aDamageEffect::MESSAGE_HIT("message_hit");
const kToken aDamageEffect::MESSAGE_SLIDE_BACK("message_slideBack");
const char* const aDamageEffect::ERROR_COLLISION_INSTANCE = "Failed to create collision instance.";

// ---------------------------------------------------------------------------
// aDamageEffectArchetype

kGameObject* aDamageEffectArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aDamageEffect>(*this, record, err);
}

bool aDamageEffectArchetype::loadCollisionElement(const kArchetypeRecord& record, kString& err)
{
    float maxScale = 0.0f;
    kMask vulnerable = 0;
    if (!aReadRecordItem(record, kToken("defaultRadius"), m_defaultRadius, err) ||
        !aReadRecordItem(record, kToken("maxScale"), maxScale, err))
        return false;
    // A smaller scale would make the sphere smaller than the zone at its resting scale of 1. With
    // a default radius of 4 and a maxScale of 2.5 the sphere has radius 10, so maxScale has to
    // cover the largest scale the bone reaches: beyond it the zone outgrows the sphere that
    // reports contacts.
    if (maxScale < 1.0f)
    {
        err = ERROR_MAX_SCALE;
        return false;
    }
    // The vulnerable mask is built into the sphere when it is loaded, whereas the immune mask is
    // kept and tested on each contact.
    if (!aReadRecordMask<kObjectMask>(record, kToken("vulnerableMask"), vulnerable, err))
        return false;
    kiGameLevel* level = getGameLevel();
    kCollisionComponent* collision = level ? aCollisionComponentOfWorld(level->getWorld()) : nullptr;
    // The sphere of the largest zone: the contacts of smaller ones are sorted
    // out by the shell test.
    m_collisionSphere =
        collision ? collision->loadCollisionSphere(m_defaultRadius * maxScale, getObjectMask(), vulnerable)
                  : nullptr;
    if (!m_collisionSphere)
    {
        err = ERROR_COLLISION_ELEMENT;
        return false;
    }
    return true;
}

bool aDamageEffectArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    if (!aEffectArchetype::initialise(record, manager, level, err) || !loadCollisionElement(record, err) ||
        !aReadRecordItem(record, kToken("innerRadius"), m_innerRadius, err))
        return false;
    // The inner radius must be strictly smaller, or the shell would have no thickness. A default
    // radius of 0 or less therefore fails here too, since no inner radius can satisfy both
    // conditions.
    if (m_innerRadius < 0.0f || !(m_innerRadius < m_defaultRadius))
    {
        err = ERROR_INNER_RADIUS;
        return false;
    }
    if (!aReadRecordItem(record, kToken("height"), m_height, err))
        return false;
    // Zero is allowed and switches the height test off.
    if (m_height < 0.0f)
    {
        err = ERROR_HEIGHT;
        return false;
    }
    if (!aReadRecordItem(record, kToken("damage"), m_damage, err))
        return false;
    if (m_damage < 0.0f)
    {
        err = ERROR_DAMAGE;
        return false;
    }
    return aReadRecordItem(record, kToken("proceduralKnockBackDurationFactor"), m_knockBackDurationFactor,
                           err) &&
           aReadRecordItem(record, kToken("proceduralKnockBackSpeedScale"), m_knockBackSpeedScale, err) &&
           aReadRecordItem(record, kToken("scaleNodeName"), m_scaleNodeName, err) &&
           aReadRecordMask<kObjectMask>(record, kToken("immuneMask"), m_immuneMask, err) &&
           aReadRecordMask<aDamageMask>(record, kToken("damageMask"), m_damageMask, err);
}

void aDamageEffectArchetype::onLoad() const
{
    aEffectArchetype::onLoad();
    preloadAssets(m_collisionSphere);
}

void aDamageEffectArchetype::onDeload() const
{
    // Released in the reverse order of onLoad, before the base class lets go of its own assets.
    unPreloadAssets(m_collisionSphere);
    aEffectArchetype::onDeload();
}

// ---------------------------------------------------------------------------
// aDamageEffect

aDamageEffect::~aDamageEffect()
{
    if (m_collision)
    {
        // The listener is cleared before the destruction is submitted, so that an instance which
        // outlives this object for a while can't call back into it.
        m_collision->setListener(nullptr);
        m_collision->submitDestroyTransaction();
    }
    m_hitSet.clear();
}

std::ptrdiff_t aDamageEffect::getThunk(const char* name) const
{
    // Gives the offset of the listener base inside the object, which is what lets a query by this
    // name get from a listener pointer back to the whole object, as onCollide does with the other
    // side. The string has to match the one used in the query.
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    return aEffect::getThunk(name);
}

const aDamageEffectArchetype& aDamageEffect::getDamageArchetype() const
{
    return *static_cast<const aDamageEffectArchetype*>(getArchetype());
}

bool aDamageEffect::initialise(const kGameObjectRecord& record, const aDamageEffectArchetype& archetype,
                               kString& err)
{
    if (!aEffect::initialise(record, archetype, err))
        return false;
    // The contact state is reset before the collision instance exists, so no contact can meet old
    // values.
    reset();
    kCollisionSphere* sphere = archetype.getCollisionSphere();
    m_collision = sphere ? static_cast<kCollisionInstance*>(sphere->createInstance(getTransform())) : nullptr;
    if (!m_collision)
    {
        err = ERROR_COLLISION_INSTANCE;
        return false;
    }
    // Placed once: the sphere stays where the effect was made.
    m_collision->setListener(this);
    // Activated only after the listener is set, so that the first contacts are not lost.
    m_collision->submitActivationTransaction();
    // Until onAnimationStart looks up a bone, tick returns early and the zone keeps its scale of
    // 1.
    m_scaleBone = kAnimationInstance::INVALID_BONE;
    return true;
}

void aDamageEffect::reset()
{
    // Contact goes off at each loop, so the animation has to raise its "CONTACTON" tag again
    // before anything is hit. Emptying the set at the same time lets a target that stays in the
    // zone be hit once more.
    m_contactOn = false;
    m_currentScale = 1.0f;
    m_hitSet.clear();
}

void aDamageEffect::onAnimationStart(const kToken& animation)
{
    aEffect::onAnimationStart(animation);
    const kToken& node = getDamageArchetype().getScaleNodeName();
    // With no node name the bone stays unset and the zone keeps its default radii.
    if (!node.isEmpty())
        m_scaleBone = m_model->getBoneId(kString(node));
}

void aDamageEffect::onAnimationLoop(const kToken& animation)
{
    aEffect::onAnimationLoop(animation);
    reset();
}

void aDamageEffect::onAnimationTag(const kToken& animation, const kToken& tag, float time)
{
    // The base class sees each tag first; tags other than the two contact ones change nothing
    // here.
    aEffect::onAnimationTag(animation, tag, time);
    if (tag == TAG_CONTACT_ON)
        m_contactOn = true;
    else if (tag == TAG_CONTACT_OFF)
        m_contactOn = false;
}

void aDamageEffect::tick(float dt)
{
    kGameObject::tick(dt);
    // While the model is inactive the last sampled scale is kept.
    if (m_scaleBone == kAnimationInstance::INVALID_BONE || !m_model->kInstance::isActive())
        return;
    kTransform bone;
    m_model->getModelSpaceBoneTransform(m_scaleBone, bone);
    m_currentScale = bone.getScale();
}

bool aDamageEffect::shouldExitEarly(kCollisionInstance& other, const kGameObject* otherObject) const
{
    // One shared bit is enough for immunity: a collider mask of 6 against an immune mask of 2 is
    // ignored, and an immune mask of 0 spares nobody. A contact refused here is not recorded, so
    // the same instance can still be hit later in the loop.
    return !m_contactOn || m_hitSet.exists(kInstanceHandle(&other)) || !otherObject ||
           (other.getPlacedGeom().getColliderMask() & getDamageArchetype().getImmuneMask()) != 0;
}

bool aDamageEffect::testAgainstHeight(kCollisionInstance& other, float distance) const
{
    const float height = getDamageArchetype().getHeight();
    const float r = other.getRadius() * other.getTransform().getScale();
    if (height == 0.0f || distance <= r)
        return true;
    const kVectorF3 offset = other.getTransform().getTranslate() - getPosition();
    // The conjugate of a unit rotation is its inverse, so this turns the offset into the effect's
    // own frame and the band tilts with the effect.
    const kVectorF3 local = getTransform().getRotate().conjugated().rotate(offset);
    // The height reaches to both sides of the centre and is not multiplied by m_currentScale. With
    // height 2 and r 0.5, a local z of 2.4 passes (1.9) and 2.6 fails (2.1).
    return std::fabs(local.z) - r <= height;
}

void aDamageEffect::onCollide(kCollisionInstance& self, kCollisionInstance& other,
                              kABCCollisionListener* otherListener, const kContactData& contact)
{
    kGameObject* object =
        internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener", otherListener);
    if (shouldExitEarly(other, object))
        return;
    const aDamageEffectArchetype& type = getDamageArchetype();
    const float d = (other.getTransform().getTranslate() - self.getTransform().getTranslate()).length();
    const float r = other.getRadius() * other.getTransform().getScale();
    const float s = m_currentScale;
    // The other sphere needs only to overlap the shell. With radii 3 and 4 at scale 2 the shell
    // runs from 6 to 8; for r 0.5 a distance of 8.4 hits (7.9), 8.6 is outside (8.1), and 5.4 lies
    // wholly in the hollow (5.9).
    if (d - r > s * type.getDefaultRadius() || d + r < s * type.getInnerRadius() ||
        !testAgainstHeight(other, d))
        return;
    // Recorded only after all tests pass, so a target the ring has not reached yet can be hit as
    // it grows. The key is the collision instance, so an object with two instances in the zone is
    // sent two hits. Recording before the delivery also keeps a contact raised during it from
    // hitting twice.
    m_hitSet.insert(kInstanceHandle(&other), kEmptyType());
    // A creator of -1 means there is none, and the effect then counts as the attacker itself.
    const std::int32_t attacker = m_creator != -1 ? m_creator : getID();
    aProjectileComponent::deliverHit(*object, other, attacker, type.getDamageMask().toMask(),
                                     type.getDamage(), type.getKnockBackDurationFactor(),
                                     type.getKnockBackSpeedScale(), contact.normal * -1.0f);
}
