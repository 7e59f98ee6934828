#pragma once
// aProjectileFoundationComponent: the flight settings of one kind of flying
// object, read once from its archetype's record and shared by every object
// of the kind: what the flight collides with and how (a ray, or a sphere of
// the radius), the hit it delivers, gravity, bounce, life, and the effects
// spawned when fired, along the path and at impacts.
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aAudioComponentFoundation;
class kArchetypeRecord;
class kCollisionComponent;
class kGameObjectArchetype;
class kGameObjectManager;
class kiGameLevel;

class aProjectileFoundationComponent : public kPooledObject
{
public:
    aProjectileFoundationComponent() = default;
    virtual ~aProjectileFoundationComponent();
    aProjectileFoundationComponent(const aProjectileFoundationComponent&) = delete;
    aProjectileFoundationComponent& operator=(const aProjectileFoundationComponent&) = delete;

    // Reads the items in their fixed order; false at the first one missing
    // (error: "Could not get item: <item>") or when the bounce cue's sounds
    // cannot be set up.
    bool initialise(const kGameObjectArchetype& archetype, const kArchetypeRecord& record,
                    kGameObjectManager& manager, kiGameLevel& level, kString& error);

    kMask getCollidesWithMask() const { return m_collidesWithMask; }
    kMask getNoLandingMask() const { return m_noLandingMask; }
    kMask getPassThroughMask() const { return m_passThroughMask; }
    kMask getDamageType() const { return m_damageType; }
    float getRadius() const { return m_radius; }
    const kToken& getCollisionEffect() const { return m_collisionEffect; }
    const kToken& getTrailEffect() const { return m_trailEffect; }
    const kToken& getFlashEffect() const { return m_flashEffect; }
    const kToken& getTrailNode() const { return m_trailNode; }
    float getTrailFrequency() const { return m_trailFrequency; }
    float getDamage() const { return m_damage; }
    float getKnockBackDurationFactor() const { return m_knockBackDurationFactor; }
    float getKnockBackSpeedScale() const { return m_knockBackSpeedScale; }
    float getLife() const { return m_life; }
    float getGravity() const { return m_gravity; }
    float getBounce() const { return m_bounce; }
    float getWallContactOffset() const { return m_wallContactOffset; }
    bool activatesOnTimeout() const { return m_activatesOnTimeout; }
    bool playsCollisionEffectOnSolids() const { return m_playsCollisionEffectOnSolids; }
    bool diesAtEndOfAnimation() const { return m_dieAtEndOfAnimation; }
    bool checksForContactTags() const { return m_checkForContactTags; }
    kCollisionComponent* getCollisionComponent() const { return m_collision; }
    const aAudioComponentFoundation* getBounceAudioFoundation() const { return m_bounceAudio; }
    const kToken& getBounceCue() const { return m_bounceCue; }

private:
    kMask m_collidesWithMask = 0;
    kMask m_noLandingMask = 0;
    float m_radius = 0.0f;
    kToken m_collisionEffect;
    kToken m_trailEffect;
    kToken m_flashEffect;
    kMask m_damageType = 0;
    float m_trailFrequency = 0.0f;
    kToken m_trailNode;
    float m_damage = 0.0f;
    float m_knockBackDurationFactor = 0.0f;
    float m_knockBackSpeedScale = 0.0f;
    float m_life = 0.0f;
    float m_gravity = 0.0f;
    float m_bounce = 0.0f;
    float m_wallContactOffset = 0.0f;
    kMask m_passThroughMask = 0;
    bool m_activatesOnTimeout = false;
    bool m_playsCollisionEffectOnSolids = false;
    bool m_dieAtEndOfAnimation = false;
    bool m_checkForContactTags = false;
    kCollisionComponent* m_collision = nullptr;
    aAudioComponentFoundation* m_bounceAudio = nullptr;
    kToken m_bounceCue;
};
