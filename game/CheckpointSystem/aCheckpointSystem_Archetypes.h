#pragma once
// The archetype classes of this system that levels name: aCheckpointArchetype
// and aCheckpointZoneArchetype, each registered by class name in the
// archetype factories. A checkpoint's kind has no data of its own; a
// checkpoint zone's has its marker model and the cue played when it is
// reached.
#include "game/UtilitySystem/aUtilitySystem_LeastArchetype.h"

class aCheckpointArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aCheckpointArchetype();

class kPropElement;

class aCheckpointZoneArchetype : public aCheckpointArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    // The base, then the marker ("propElement", or else the model file
    // "propMeshName") and "soundCueNameCheckpointReached".
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;

    kPropElement* getMarkerElement() const { return m_markerElement; }
    const kToken& getReachedCue() const { return m_reachedCue; }

private:
    kPropElement* m_markerElement = nullptr;
    kToken m_reachedCue;
};
void registerFactory_aCheckpointZoneArchetype();
