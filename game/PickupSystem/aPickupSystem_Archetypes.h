#pragma once
// The pickup archetypes that levels name: aPickupArchetype (what a pickup
// is, sounds like and looks like, its touch sphere and its magnet mode) and
// aPickupBouncyArchetype (what it bounces off, its life and flashing, its
// launch speed). Each is registered by class name in the archetype
// factories. An empty "spawnOnCollect" names no follow-up object and so
// adds no prerequisite.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"

class kCollisionElement;
class kPropElement;

class aPickupArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    const kToken& getPickupMessage() const { return m_pickupMessage; }
    const kToken& getMessageString() const { return m_messageString; }
    float getCollectionPreventionTime() const { return m_collectionPreventionTime; }
    const kToken& getAnimationName() const { return m_animationName; }
    bool attachesEffectOnPickup() const { return m_effectAttachOnPickup; }
    bool shouldFlyToPlayer() const { return m_shouldFlyToPlayer; }
    // Kept squared, as the flight compares squared distances.
    float getFlyToPlayerRadiusSquared() const { return m_flyToPlayerRadiusSquared; }
    float getFlyToPlayerAccel() const { return m_flyToPlayerAccel; }
    const kToken& getSoundCueNameIdle() const { return m_soundCueNameIdle; }
    const kToken& getSoundCueNameSpawn() const { return m_soundCueNameSpawn; }
    const kToken& getSoundCueNameFly() const { return m_soundCueNameFly; }
    const kToken& getSpawnOnCollect() const { return m_spawnOnCollect; }
    kMask getCollidesWithMask() const { return m_collidesWithMask; }
    kCollisionElement* getSphereElement() const { return m_sphere; }
    kPropElement* getPropElement() const { return m_prop; }
    aAudioComponentFoundation& getAudioFoundation() const { return m_audioFoundation; }

private:
    kToken m_pickupMessage;
    kToken m_messageString;
    float m_collectionPreventionTime = 0.0f;
    kToken m_animationName;
    bool m_effectAttachOnPickup = false;
    bool m_shouldFlyToPlayer = false;
    float m_flyToPlayerRadiusSquared = 0.0f;
    float m_flyToPlayerAccel = 0.0f;
    kToken m_soundCueNameIdle;
    kToken m_soundCueNameSpawn;
    kToken m_soundCueNameFly;
    kToken m_spawnOnCollect;
    kMask m_collidesWithMask = 0;
    kCollisionElement* m_sphere = nullptr;
    kPropElement* m_prop = nullptr;
    mutable aAudioComponentFoundation m_audioFoundation;
};

class aPickupBouncyArchetype : public aPickupArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    // "initialSpeed" spread uniformly over ± half "speedVariance" (one draw
    // of kSystem::rand), or exactly "initialSpeed" when the spread could
    // reach below zero.
    float getRandomSpeed() const;

    kMask getBouncesOffMask() const { return m_bouncesOffMask; }
    float getFlashDuration() const { return m_flashDuration; }
    float getFlashDelta() const { return m_flashDelta; }
    float getLife() const { return m_life; }
    float getInitialSpeed() const { return m_initialSpeed; }
    float getSpeedVariance() const { return m_speedVariance; }
    const kToken& getSoundCueNameBounce() const { return m_soundCueNameBounce; }

private:
    kMask m_bouncesOffMask = 0;
    float m_flashDuration = 0.0f;
    float m_flashDelta = 0.0f;
    float m_life = 0.0f;
    float m_initialSpeed = 0.0f;
    float m_speedVariance = 0.0f;
    kToken m_soundCueNameBounce;
};

void registerFactory_aPickupArchetype();
void registerFactory_aPickupBouncyArchetype();
