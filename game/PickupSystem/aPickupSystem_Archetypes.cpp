/*
 * Reads what pickups of one kind share from an archetype record and builds the collision sphere
 * and prop element they use. Initialise runs the base class first, then the plain items, the
 * sphere and the prop, and stops at the first failure. Loading and deloading then preload and
 * release the assets of those elements and of the audio foundation. The bouncy kind runs all of
 * this before reading its own items, and makes a different object class.
 */
#include "game/PickupSystem/aPickupSystem_Archetypes.h"

#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/External/kExternal_System.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/PickupSystem/aPickupSystem_Pickup.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aPickupArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aPickupArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aPickupBouncyArchetype, aPickupArchetype)
TESSAN_DEFINE_FACTORY(aPickupBouncyArchetype, aPickupArchetype)

kGameObject* aPickupArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aPickup>(*this, record, err);
}

bool aPickupArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                  kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err) ||
        !m_audioFoundation.initialise(level, err))
        return false;
    float radius = 0.0f;
    if (!aReadRecordItem(record, kToken("pickupMessage"), m_pickupMessage, err) ||
        !aReadRecordItem(record, kToken("messageString"), m_messageString, err) ||
        !aReadRecordItem(record, kToken("collectionPreventionTime"), m_collectionPreventionTime, err) ||
        !aReadRecordItem(record, kToken("animationName"), m_animationName, err) ||
        !aReadRecordItem(record, kToken("effectAttachOnPickup"), m_effectAttachOnPickup, err) ||
        !aReadRecordItem(record, kToken("shouldFlyToPlayer"), m_shouldFlyToPlayer, err) ||
        !aReadRecordItem(record, kToken("flyToPlayerRadius"), radius, err) ||
        !aReadRecordItem(record, kToken("flyToPlayerAccel"), m_flyToPlayerAccel, err) ||
        !aReadRecordItem(record, kToken("soundCueNameIdle"), m_soundCueNameIdle, err) ||
        !aReadRecordItem(record, kToken("soundCueNameSpawn"), m_soundCueNameSpawn, err) ||
        !aReadRecordItem(record, kToken("soundCueNameFly"), m_soundCueNameFly, err) ||
        !aReadRecordItem(record, kToken("spawnOnCollect"), m_spawnOnCollect, err))
        return false;
    // A radius of 20 is kept as 400; squaring also drops the sign, so -20 gives the same reach.
    m_flyToPlayerRadiusSquared = radius * radius;
    // The follow-up object is registered as a prerequisite of this archetype, and a refusal fails
    // the whole initialise, with the name in err.
    if (!m_spawnOnCollect.isEmpty() && !addPrerequisite(m_spawnOnCollect))
    {
        err = kString("Effect ") + m_spawnOnCollect.str() +
              " spawned on pickup collection could not be added to prerequisite list";
        return false;
    }
    float objectRadius = 0.0f;
    // The mask has to be read before the sphere is made, since it is passed into it below.
    if (!aReadRecordMask<kObjectMask>(record, kToken("collidesWithMask"), m_collidesWithMask, err) ||
        !aReadRecordItem(record, kToken("objectRadius"), objectRadius, err))
        return false;
    kCollisionComponent* collision = aCollisionComponentOfWorld(level.getWorld());
    // A radius from data that no sphere can have is refused like a sphere
    // that could not be made.
    const bool usable = std::isfinite(objectRadius) && objectRadius >= 0.0f;
    // A missing collision component and an unusable radius both end as a null sphere, so one check
    // below covers them along with a failed load. A radius of 0 passes the test; infinity, NaN and
    // negative values do not.
    m_sphere = collision && usable
                   ? collision->loadCollisionSphere(objectRadius, getObjectMask(), m_collidesWithMask)
                   : nullptr;
    if (!m_sphere)
    {
        err = "Failed to create the Collision Sphere Element.";
        return false;
    }
    if (!aReadPropElementItems(record, kToken("propElement"), kToken("propMeshName"), level, m_prop, err))
        return false;
    // The reader can succeed and still leave no element, so that case gets its own message; when
    // the reader itself fails, err is left as it returned it.
    if (!m_prop)
    {
        err = "Failed to create the Prop Element.";
        return false;
    }
    return true;
}

void aPickupArchetype::onLoad() const
{
    // Each preload here is matched by a release in onDeload; an element added to one must be added
    // to the other.
    preloadAssets(m_prop);
    preloadAssets(m_sphere);
    m_audioFoundation.onLoad(*this);
}

void aPickupArchetype::onDeload() const
{
    unPreloadAssets(m_prop);
    unPreloadAssets(m_sphere);
    m_audioFoundation.onDeload(*this);
    // The base class goes last, after this class has released what it preloaded.
    kGameObjectArchetype::onDeload();
}

kGameObject* aPickupBouncyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    // Differs from the base version only in the class of object made.
    return aInstantiateObject<aPickupBouncy>(*this, record, err);
}

bool aPickupBouncyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    // The chain stops at the first failure, so the bouncy items are read only once the common
    // ones, the sphere and the prop are in place.
    return aPickupArchetype::initialise(record, manager, level, err) &&
           aReadRecordMask<kObjectMask>(record, kToken("bouncesOffMask"), m_bouncesOffMask, err) &&
           aReadRecordItem(record, kToken("flashDuration"), m_flashDuration, err) &&
           aReadRecordItem(record, kToken("flashDelta"), m_flashDelta, err) &&
           aReadRecordItem(record, kToken("life"), m_life, err) &&
           aReadRecordItem(record, kToken("initialSpeed"), m_initialSpeed, err) &&
           aReadRecordItem(record, kToken("speedVariance"), m_speedVariance, err) &&
           aReadRecordItem(record, kToken("soundCueNameBounce"), m_soundCueNameBounce, err);
}

float aPickupBouncyArchetype::getRandomSpeed() const
{
    // Speed 100 with variance 50 passes, as 100 > 25, and yields 75 for u = 0 and 125 for u = 1.
    // Speed 10 with variance 30 fails, as 10 is not above 15, and returns 10 without drawing a
    // random number.
    if (m_initialSpeed > 0.5f * m_speedVariance)
    {
        const float u = static_cast<float>(kSystem::rand()) / 32767.0f;
        return m_initialSpeed + m_speedVariance * u - 0.5f * m_speedVariance;
    }
    return m_initialSpeed;
}
