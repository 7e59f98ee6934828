#pragma once
// The archetype classes of this system that levels name:
// aSpawnPointArchetype, aFactoryArchetype and aSoundEmitterArchetype, each
// registered by class name in the archetype factories.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/UtilitySystem/aUtilitySystem_LeastArchetype.h"

class aSpawnPointArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    // The base items, then "spawnObject" (also made a prerequisite, so that
    // it loads with the spawn point), "spawnZone" and "initialSpawnCount".
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;

    const kToken& getSpawnObject() const { return m_spawnObject; }
    std::int32_t getInitialSpawnCount() const { return m_initialSpawnCount; }
    // Required of the data, but the spawning places children at the spawn
    // point itself and does not look at it.
    const kVectorF3& getSpawnZone() const { return m_spawnZone; }

private:
    kVectorF3 m_spawnZone;
    std::int32_t m_initialSpawnCount = 0;
    kToken m_spawnObject;
};
void registerFactory_aSpawnPointArchetype();

class kCollisionElement;
class kPropElement;

// The factory's model and, when its "extends" is not zero, a collision box
// of that half-size whose classes are the archetype's object mask and which
// itself collides with nothing.
class aFactoryArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;

    kPropElement* getPropElement() const { return m_propElement; }
    kCollisionElement* getCollisionElement() const { return m_collisionElement; }

private:
    kPropElement* m_propElement = nullptr;
    kCollisionElement* m_collisionElement = nullptr;
};
void registerFactory_aFactoryArchetype();

class kSoundComponent;
class kSoundElement;

// The cue and its repetition, and the sound element of the level's world
// that every emitter of the kind places an instance of.
class aSoundEmitterArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;

    kSoundElement* getSoundElement() const { return m_soundElement; }
    bool loops() const { return m_loops; }
    float getLoopInterval() const { return m_loopInterval; }

private:
    kToken m_soundEffectName;
    bool m_loops = false;
    float m_loopInterval = 0.0f;
    kSoundElement* m_soundElement = nullptr;
    kSoundComponent* m_soundComponent = nullptr;
};
void registerFactory_aSoundEmitterArchetype();
