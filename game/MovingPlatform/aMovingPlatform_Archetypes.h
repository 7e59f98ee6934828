#pragma once
// aMovingPlatformArchetype: the kind of a moving platform. It holds the
// sound element its platforms' audio is made from and puts its platforms in
// the first update-order list, so that they have moved before the objects
// riding them update. Registered by class name in the archetype factories.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"

class aMovingPlatformArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    // The base items, then the audio foundation (a sound element of the
    // level's world).
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    void onLoad() const override;
    void onDeload() const override;
    std::int32_t getUpdateOrder() const override { return 0; }

    const aAudioComponentFoundation& getAudioFoundation() const { return m_audioFoundation; }

private:
    mutable aAudioComponentFoundation m_audioFoundation;
};
void registerFactory_aMovingPlatformArchetype();
