/*
 * Builds moving platforms from their records and passes the archetype's load and unload calls on
 * to the audio foundation they share.
 */
#include "game/MovingPlatform/aMovingPlatform_Archetypes.h"

#include "game/MovingPlatform/aMovingPlatform_MovingPlatform.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aMovingPlatformArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aMovingPlatformArchetype, kGameObjectArchetype)

bool aMovingPlatformArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                          kiGameLevel& level, kString& err)
{
    // The audio foundation is set up only after the base has succeeded, so err holds the text of
    // the first step that failed.
    return kGameObjectArchetype::initialise(record, manager, level, err) &&
           m_audioFoundation.initialise(level, err);
}

kGameObject* aMovingPlatformArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aMovingPlatform>(*this, record, err);
}

void aMovingPlatformArchetype::onLoad() const
{
    // The base goes first here and in onDeload.
    kGameObjectArchetype::onLoad();
    m_audioFoundation.onLoad(*this);
}

void aMovingPlatformArchetype::onDeload() const
{
    kGameObjectArchetype::onDeload();
    m_audioFoundation.onDeload(*this);
}
