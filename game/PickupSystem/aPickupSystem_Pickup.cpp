#include "game/PickupSystem/aPickupSystem_Pickup.h"

#include <cmath>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/InterfaceSystem/aInterfaceSystem_PickupCollector.h"
#include "game/PickupSystem/aPickupSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

TESSAN_DEFINE_TYPEINFO(aPickup, kGameObject)
TESSAN_DEFINE_TYPEINFO(aPickupBouncy, aPickup)

namespace
{
// A magnet flight that starts this close (squared) to its target is silent.
constexpr float FLY_CUE_MIN_DISTANCE_SQUARED = 100.0f;
constexpr float PI = 3.14159265358979f;

float draw()
{
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}
} // namespace

aPickup::~aPickup()
{
    if (kGameObject* target = m_flyTarget.get())
        if (kGameObjectManager* manager = getGameObjectManager())
            manager->deregisterReference(*target, *this);
    if (m_model)
        m_model->submitDestroyTransaction();
    if (m_audio)
        if (aAudioSystem* audio = aAudioSystem::get())
            audio->releaseAudioComponent(*m_audio, true, 0.5f);
    if (m_collision)
    {
        m_collision->setListener(nullptr);
        m_collision->submitDestroyTransaction();
    }
}

std::ptrdiff_t aPickup::getThunk(const char* name) const
{
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    if (std::strcmp(name, aiVendable::INTERFACE_NAME) == 0)
        return interfaceOffset<aiVendable>(this);
    return kGameObject::getThunk(name);
}

const aPickupArchetype& aPickup::getPickupArchetype() const
{
    return *static_cast<const aPickupArchetype*>(getArchetype());
}

bool aPickup::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    const auto& kind = static_cast<const aPickupArchetype&>(archetype);
    if (!aAudioSystem::makeComponent(m_audio, kind.getAudioFoundation(), getTransform(), err))
        return false;
    if (!aReadRecordItem(record, kToken("messageValue"), m_value, err))
        return false;
    m_preventionTimer = kind.getCollectionPreventionTime();
    m_collision =
        kind.getSphereElement()
            ? tessan_cast<kCollisionInstance>(kind.getSphereElement()->createInstance(getTransform()))
            : nullptr;
    if (!m_collision)
    {
        err = "Failed to create the Collision Instance.";
        return false;
    }
    m_collision->setListener(this);
    m_collision->submitActivationTransaction();
    m_model = kind.getPropElement()
                  ? tessan_cast<kPropInstance>(kind.getPropElement()->createInstance(getTransform()))
                  : nullptr;
    if (!m_model)
    {
        err = "Failed to create the Prop Instance.";
        return false;
    }
    m_model->submitActivationTransaction();
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_SHADOW_CASTER, false);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_RESERVED_10, false);
    return true;
}

void aPickup::onActivate()
{
    kGameObject::onActivate();
    const aPickupArchetype& kind = getPickupArchetype();
    if (!kind.getSoundCueNameSpawn().isEmpty())
        m_audio->playSoundCue(kind.getSoundCueNameSpawn());
    if (!kind.getSoundCueNameIdle().isEmpty())
        m_audio->playLoopingTrack(kind.getSoundCueNameIdle(), aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME,
                                  0);
}

void aPickup::onDeactivate()
{
    m_audio->stopLoopingTrack(0.0f, 0);
    kGameObject::onDeactivate();
}

void aPickup::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    m_audio->setTransform(transform);
    m_collision->submitTransformTransaction(transform);
    if (m_model)
        m_model->submitTransformTransaction(transform);
}

void aPickup::onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener* otherListener,
                        const kContactData&)
{
    if (m_accepted || m_stocked)
        return;
    kGameObject* object =
        internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener", otherListener);
    if (object)
        m_touches.addUnique(object->getID());
}

void aPickup::tick(float dt)
{
    kGameObject::tick(dt);
    m_audio->tick(dt);
    if (m_preventionTimer >= 0.0f)
        m_preventionTimer -= dt;
    if (!m_accepted && m_preventionTimer <= 0.0f)
    {
        kGameObjectManager* manager = getGameObjectManager();
        const kToken& message = getPickupArchetype().getPickupMessage();
        for (std::int32_t i = 0; i < m_touches.getCount() && manager; ++i)
        {
            if (m_touches[i] == -1)
                continue;
            kGameObject* object = manager->getGameObject(m_touches[i]);
            auto* collector =
                object ? internal_query_interface<aiPickupCollector>("aiPickupCollector", object) : nullptr;
            if (collector && collector->shouldCollectPickup(message) == 1)
                onPickupAccepted(object);
        }
    }
    m_touches.setCount(0);
    updateFlight(dt);
}

void aPickup::onPickupAccepted(kGameObject* collector)
{
    if (m_accepted || !collector)
        return;
    m_accepted = true;
    const aPickupArchetype& kind = getPickupArchetype();
    if (kind.shouldFlyToPlayer() || m_stocked)
    {
        const kVectorF3 d = collector->getPosition() - getPosition();
        if (!kind.getSoundCueNameFly().isEmpty() && d.squaredLength() >= FLY_CUE_MIN_DISTANCE_SQUARED)
            m_audio->playSoundCue(kind.getSoundCueNameFly());
        // A collector whose end the manager cannot tell us is not flown
        // to: the pickup is collected at once.
        kGameObjectManager* manager = getGameObjectManager();
        if (!manager || manager->registerReference(*collector, *this))
        {
            m_flyTarget = collector;
            return;
        }
    }
    onPickupCollected(collector);
}

void aPickup::updateFlight(float dt)
{
    const aPickupArchetype& kind = getPickupArchetype();
    kGameObject* target = m_flyTarget.get();
    if (!target && m_flyTarget != kGameObjectHandle())
    {
        // Gone without the manager telling us: as detachReference does.
        m_flyTarget.reset();
        destroySelf();
        return;
    }
    if (!(kind.shouldFlyToPlayer() || m_stocked) || !m_accepted || !target)
        return;
    m_flyTime += dt;
    const float s = m_flyTime * m_flyTime;
    const kVectorF3 d = target->getPosition() - getPosition();
    const kVectorF3 step = d * s;
    if (step.squaredLength() > d.squaredLength() - kind.getFlyToPlayerRadiusSquared())
        onPickupCollected(target);
    addImpulse(step);
}

void aPickup::onPickupCollected(kGameObject* collector)
{
    const aPickupArchetype& kind = getPickupArchetype();
    broadcastEvent(kToken(EVENT_PICKED_UP), collector->getID());
    if (auto* taker = internal_query_interface<aiPickupCollector>("aiPickupCollector", collector))
        taker->collectPickup(kind.getPickupMessage(), m_value, kind.getMessageString());
    if (!kind.getSpawnOnCollect().isEmpty())
    {
        if (kind.attachesEffectOnPickup())
        {
            // A character's effect follows it even on a model without the node.
            if (tessan_is_kind_of<aAvatar>(collector))
                static_cast<aAvatar*>(collector)->createNodeAttachment(kind.getSpawnOnCollect(),
                                                                       kToken("AnimNode"), kTransform());
            else
                collector->createAttachment(kind.getSpawnOnCollect(), kToken("AnimNode"), kTransform());
        }
        else if (kGameObjectManager* manager = getGameObjectManager())
            manager->createGameObject(kind.getSpawnOnCollect(), getTransform());
    }
    destroySelf();
}

void aPickup::detachReference(kGameObject& gone)
{
    if (!(m_flyTarget == kGameObjectHandle(&gone)))
        return;
    m_flyTarget.reset();
    destroySelf();
}

void aPickup::destroySelf()
{
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
}

// ---------------------------------------------------------------------------
// Bouncy

const aPickupBouncyArchetype& aPickupBouncy::getBouncyArchetype() const
{
    return *static_cast<const aPickupBouncyArchetype*>(getArchetype());
}

bool aPickupBouncy::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype,
                               kString& err)
{
    if (!aPickup::initialise(record, archetype, err))
        return false;
    const auto& kind = static_cast<const aPickupBouncyArchetype&>(archetype);
    m_atRest = false;
    m_bounceSoundTimer = 0.0f;
    m_lifeLeft = kind.getLife();
    // Short lives stay exact; longer ones are spread so that a burst of loot
    // does not vanish all at once.
    if (kind.getLife() > 2.0f)
        m_lifeLeft += draw() - 0.5f;
    m_flashTimer = 0.0f;
    const float speed = kind.getRandomSpeed();
    const float tilt = (PI / 4.0f) * draw();
    const float heading = 2.0f * PI * draw();
    // (0, 0, speed) turned about X by the tilt, then about Z by the heading.
    const float across = -speed * std::sin(tilt);
    m_motion.launch(
        kVectorF3(-across * std::sin(heading), across * std::cos(heading), speed * std::cos(tilt)));
    return true;
}

void aPickupBouncy::tick(float dt)
{
    aPickup::tick(dt);
    if (isAccepted())
        return;
    m_bounceSoundTimer -= dt;
    if (!m_atRest)
        updateMotion(dt);
    updateLife(dt);
}

void aPickupBouncy::onDeactivate()
{
    aPickup::onDeactivate();
    if (getBouncyArchetype().getLife() > 0.0f)
        destroySelf();
}

void aPickupBouncy::updateMotion(float dt)
{
    const aPickupBouncyArchetype& kind = getBouncyArchetype();
    kCollisionComponent* collision =
        aCollisionComponentOfWorld(getGameLevel() ? getGameLevel()->getWorld() : nullptr);
    const aBounceMotion::tStep step = m_motion.step(*this, collision, kind.getBouncesOffMask(), 0.0f, dt);
    if (!step.bounced)
        return;
    if (m_bounceSoundTimer <= 0.0f && !kind.getSoundCueNameBounce().isEmpty())
    {
        m_bounceSoundTimer = 0.25f;
        getAudioComponent()->playSoundCue(kind.getSoundCueNameBounce());
    }
    if (step.rested)
    {
        m_atRest = true;
        // Settled on a moving solid, it rides along.
        kGameObject* under = aGameObjectOfInstance(step.instance);
        if (under && under->isObjectType(kToken("MovingSolid")))
            attachToObjectSpace(*under, kToken("DEFAULT"));
    }
}

void aPickupBouncy::updateLife(float dt)
{
    if (m_lifeLeft <= 0.0f)
        return;
    const aPickupBouncyArchetype& kind = getBouncyArchetype();
    m_lifeLeft -= dt;
    if (kind.getFlashDuration() > m_lifeLeft)
    {
        m_flashTimer -= dt;
        if (m_flashTimer <= 0.0f)
        {
            m_flashState = m_flashState == 0.0f ? 1.0f : 0.0f;
            m_flashOpacity = m_flashState == 1.0f ? 0.9f : 0.3f;
            m_flashTimer = kind.getFlashDelta();
            // A model still loading has nothing to fade yet.
            if (kABCModel* model = m_model && m_model->getModelCount() > 0 ? m_model->getModel(0) : nullptr)
                model->setValue(MATERIAL_VALUE_ALPHA, m_flashOpacity);
        }
    }
    if (m_lifeLeft <= 0.0f)
        destroySelf();
}
