/*
 * Adds timers, a horn shot, wall handling and a boss bar to an enemy driven by its state machine.
 * Messages registered on activation start the actions, tick counts the timers down, and events and
 * state variables carry the results back to the machine. The half turn takes two steps: a message
 * marks it pending, and the actor's next animation start carries it out, which is why the bull
 * listens to its actor from initialisation until destruction.
 */
#include "game/EnemySystem/aEnemySystem_Bull.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/EnemySystem/aEnemySystem_BossBar.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aBullArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aBullArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aBull, aEnemy)

const char* const aBullArchetype::ERROR_EMPTY_BULLET = "The bull bullet cannot be empty.";
const char* const aBullArchetype::ERROR_BULLET_PREREQUISITE = "Could not add the horn bullet to the prerequisites.";
const char* const aBullArchetype::ERROR_EMPTY_DIZZY_EFFECT = "The dizzy effect cannot be empty.";
const char* const aBullArchetype::ERROR_DIZZY_EFFECT_PREREQUISITE =
    "Could not add the dizzy effect to the prerequisites.";

// The key under which the dizzy effect is attached; tick removes it by the same key.
const kToken aBull::DIZZY_ATTACHMENT("DizzyAttachment");
const kToken aBull::FLAG_HELD("flagHeld");

namespace
{
const kToken GORE_FROM_STRAFE_RADIUS("goreFromStrafeRadius");
const kToken TROT_TO_PLAYER_RADIUS("trotToPlayerRadius");
const kToken ANVIL_HIT_EVENT("ANVIL_HIT");
const kToken DIZZY_END_EVENT("DIZZY_END");
// Bit 0 of every object-type mask.
constexpr kMask WALL_BIT = 1;
} // namespace

kGameObject* aBullArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aBull>(*this, record, err);
}

bool aBullArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                                kString& err)
{
    if (!aEnemyArchetype::initialise(record, manager, level, err))
        return false;
    if (!aReadRecordItem(record, kToken("maxDizzyPeriod"), m_maxDizzyPeriod, err) ||
        !aReadRecordItem(record, kToken("goreFromStrafeRadius"), m_goreFromStrafeRadius, err) ||
        !aReadRecordItem(record, kToken("trotRadius"), m_trotRadius, err) ||
        !aReadRecordItem(record, kToken("hornBulletName"), m_hornBulletName, err))
        return false;
    // Tested before addPrerequisite so that an empty name gets its own message. The dizzy effect
    // below follows the same pattern.
    if (m_hornBulletName.isEmpty())
    {
        err = ERROR_EMPTY_BULLET;
        return false;
    }
    if (!addPrerequisite(m_hornBulletName))
    {
        err = ERROR_BULLET_PREREQUISITE;
        return false;
    }
    if (!aReadRecordItem(record, kToken("dizzyEffectName"), m_dizzyEffectName, err))
        return false;
    if (m_dizzyEffectName.isEmpty())
    {
        err = ERROR_EMPTY_DIZZY_EFFECT;
        return false;
    }
    if (!addPrerequisite(m_dizzyEffectName))
    {
        err = ERROR_DIZZY_EFFECT_PREREQUISITE;
        return false;
    }
    // Read last, so when it fails both prerequisites have already been added.
    return aReadRecordItem(record, kToken("dizzyEffectOffset"), m_dizzyEffectOffset, err);
}

// ------------------------------------------------------------------ object

aBull::~aBull()
{
    // Only a bull that registered itself unregisters, and only while the actor still exists;
    // otherwise the actor would be left holding a listener that is gone.
    if (m_listening && m_visuals.getActor())
        m_visuals.getActor()->unregisterListener(*this);
}

bool aBull::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    // Without an actor the bull still initialises, but no animation start reaches it and a pending
    // half turn stays pending.
    if (kActorInstance* actor = m_visuals.getActor())
    {
        actor->registerListener(*this);
        m_listening = true;
    }
    reset(false);
    return true;
}

void aBull::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    reset(keep);
}

// The argument has no influence; a reset does the same with either value. The flag starts false
// with the shorter time, which makes the first false spell 5 seconds instead of 15.
void aBull::reset(bool)
{
    m_flipPending = false;
    m_flagTimer = FLAG_HELD_TIME;
    m_flagHeld = false;
    setStateVariable(GORE_FROM_STRAFE_RADIUS, getArchetype().getGoreFromStrafeRadius());
    setStateVariable(TROT_TO_PLAYER_RADIUS, getArchetype().getTrotRadius());
    setStateVariable(FLAG_HELD, false);
}

void aBull::onActivate()
{
    aEnemy::onActivate();
    kABCHeap& heap = getHeap();
    aBull* self = this;
    registerMessage(kToken("message_bull_anvil_hit"), ktMessageFunc(self, &aBull::onAnvilHit, heap));
    registerMessage(kToken("se_startDizzyPeriod"), ktMessageFunc(self, &aBull::onStartDizzyPeriod, heap));
    registerMessage(kToken("se_flipHalfCircle"), ktMessageFunc(self, &aBull::onFlipHalfCircle, heap));
    registerMessage(kToken("se_shootHornBullet"), ktMessageFunc(self, &aBull::onShootHornBullet, heap));
    aBossBar::broadcast(*this, aBossBar::ACTIVATE);
}

void aBull::onDeactivate()
{
    aBossBar::broadcast(*this, aBossBar::DEACTIVATE);
    aEnemy::onDeactivate();
}

void aBull::tick(float seconds)
{
    // The base runs first, so the health ratio sent at the end of the tick already includes its
    // work.
    aEnemy::tick(seconds);
    // No "onDestroy" of its own while fading: the NPC announces the removal
    // once, at the fade's end, and spawn points count each announcement.
    if (m_flagTimer > 0.0f)
    {
        m_flagTimer -= seconds;
        if (m_flagTimer <= 0.0f)
        {
            m_flagHeld = !m_flagHeld;
            // The new time depends on the value just toggled to. It is set afresh and not added to
            // the remainder, so a frame's overshoot is dropped: with 0.05 seconds left, a frame of
            // 0.2 still begins a full spell.
            m_flagTimer = m_flagHeld ? FLAG_HELD_TIME : FLAG_FREE_TIME;
            setStateVariable(FLAG_HELD, m_flagHeld);
        }
    }
    // Zero marks a timer at rest, so the end event and the removal happen once per period.
    if (m_dizzyTimer > 0.0f)
    {
        m_dizzyTimer -= seconds;
        if (m_dizzyTimer <= 0.0f)
        {
            m_dizzyTimer = 0.0f;
            setStateEvent(DIZZY_END_EVENT);
            removeAttachment(DIZZY_ATTACHMENT);
        }
    }
    aBossBar::broadcast(*this, aBossBar::AMOUNT, true, m_life.getHealthRatio());
}

void aBull::onAnimationStart(const kToken&)
{
    if (!m_flipPending)
        return;
    // Takes the direction the local +y axis points to now and builds a rotation that carries local
    // -y onto it. Unrotated, +y points to (0, 1, 0), so -y is turned there: half a circle.
    const kVectorF3 back = getTransform().rotation.rotate(kVectorF3(0.0f, 1.0f, 0.0f));
    setRotation(aMathsUtil::alignQuaternion(kVectorF3(0.0f, -1.0f, 0.0f), back));
    // Cleared so that later animation starts leave the rotation alone until the next message.
    m_flipPending = false;
}

void aBull::onCollide(kCollisionInstance& own, kCollisionInstance& other, kABCCollisionListener* otherListener,
                      const kContactData& contact)
{
    // Contacts with anything that lacks the wall bit get the avatar's normal handling; walls get
    // the push below instead.
    if (!(other.getPlacedGeom().getColliderMask() & WALL_BIT))
    {
        aAvatar::onCollide(own, other, otherListener, contact);
        return;
    }
    // Dropping z keeps the push in the x-y plane, and normalising restores its length. A normal of
    // (0.6, 0, 0.8) at depth 0.5 becomes (1, 0, 0) and an impulse of (0.5, 0, 0).
    kVectorF3 push(contact.normal.x, contact.normal.y, 0.0f);
    push.normalize();
    addImpulse(push * contact.depth);
}

void aBull::onAnvilHit()
{
    setStateEvent(ANVIL_HIT_EVENT);
}

void aBull::onStartDizzyPeriod()
{
    // A message during a running period starts the count again from the full time. The period must
    // be above zero for tick to count it down and raise the end event.
    m_dizzyTimer = getArchetype().getMaxDizzyPeriod();
    addAttachment(getArchetype().getDizzyEffectName(), DIZZY_ATTACHMENT, getArchetype().getDizzyEffectOffset());
}

void aBull::onShootHornBullet()
{
    kTransform bone;
    // If the model has no such bone, no bullet is fired.
    if (!m_visuals.getModelSpaceBoneTransform(aVisualsComponent::DAMAGE_NODE, bone))
        return;
    ktArray<kToken> bullets;
    bullets.add(getArchetype().getHornBulletName());
    // The bone's transform is relative to the model, so it is combined with the bull's own to
    // place the shot in the world.
    fireProjectile(bone * getTransform(), bullets, getID(), kVectorF3(0.0f, 0.0f, 0.0f), 1.0f);
}
