/*
 * Fills one projectile kind's settings from its archetype record, then sets up bounce audio only
 * if the record names a cue. The reads are chained with ||, so the first failure ends initialise
 * and leaves the later fields at their in-class defaults. The audio foundation is the one object
 * allocated here, and the destructor frees it. The collision component is only looked up through
 * the level and is never deleted here.
 */
#include "game/ProjectileSystem/aProjectileSystem_ProjectileFoundationComponent.h"

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

aProjectileFoundationComponent::~aProjectileFoundationComponent()
{
    // Null when no bounce cue was named or initialise stopped early; deleting null does nothing.
    delete m_bounceAudio;
}

bool aProjectileFoundationComponent::initialise(const kGameObjectArchetype& archetype,
                                                const kArchetypeRecord& record, kGameObjectManager&,
                                                kiGameLevel& level, kString& error)
{
    if (!aReadRecordMask<kObjectMask>(record, kToken("collidesWithMask"), m_collidesWithMask, error) ||
        !aReadRecordMask<kObjectMask>(record, kToken("noLandingMask"), m_noLandingMask, error) ||
        !aReadRecordMask<aDamageMask>(record, kToken("damageType"), m_damageType, error) ||
        !aReadRecordItem(record, kToken("radius"), m_radius, error))
        return false;
    // Looked up between the two groups of reads, so a failure in the first four items leaves
    // m_collision null, while a later failure leaves it already set.
    m_collision = aCollisionComponentOf(&level);
    if (!aReadRecordItem(record, kToken("collisionEffect"), m_collisionEffect, error) ||
        !aReadRecordItem(record, kToken("flashEffect"), m_flashEffect, error) ||
        !aReadRecordItem(record, kToken("trailEffect"), m_trailEffect, error) ||
        !aReadRecordItem(record, kToken("trailNode"), m_trailNode, error) ||
        !aReadRecordItem(record, kToken("trailFrequency"), m_trailFrequency, error) ||
        !aReadRecordItem(record, kToken("damage"), m_damage, error) ||
        !aReadRecordItem(record, kToken("proceduralKnockBackDurationFactor"), m_knockBackDurationFactor,
                         error) ||
        !aReadRecordItem(record, kToken("proceduralKnockBackSpeedScale"), m_knockBackSpeedScale, error) ||
        !aReadRecordItem(record, kToken("life"), m_life, error) ||
        !aReadRecordItem(record, kToken("gravity"), m_gravity, error) ||
        !aReadRecordItem(record, kToken("bounce"), m_bounce, error) ||
        !aReadRecordItem(record, kToken("wallContactOffset"), m_wallContactOffset, error) ||
        !aReadRecordMask<kObjectMask>(record, kToken("passThroughMask"), m_passThroughMask, error) ||
        !aReadRecordItem(record, kToken("activatesOnTimeout"), m_activatesOnTimeout, error) ||
        !aReadRecordItem(record, kToken("playsCollisionEffectOnSolids"), m_playsCollisionEffectOnSolids,
                         error) ||
        !aReadRecordItem(record, kToken("dieAtEndOfAnimation"), m_dieAtEndOfAnimation, error) ||
        !aReadRecordItem(record, kToken("checkForContactTags"), m_checkForContactTags, error) ||
        !aReadRecordItem(record, kToken("soundCueNameBounce"), m_bounceCue, error))
        return false;
    // The item must be readable, but an empty cue is valid: initialise succeeds and
    // getBounceAudioFoundation() returns null, which its users must allow for.
    if (m_bounceCue.isEmpty())
        return true;
    m_bounceAudio = new (archetype.getHeap()) aAudioComponentFoundation();
    if (!m_bounceAudio)
    {
        error = "Audio component creation failed";
        return false;
    }
    // If this fails, the audio object stays in m_bounceAudio and is freed by the destructor, so no
    // cleanup is needed here.
    return m_bounceAudio->initialise(level, error);
}
