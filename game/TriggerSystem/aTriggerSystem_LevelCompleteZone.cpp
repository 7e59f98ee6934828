#include "game/TriggerSystem/aTriggerSystem_LevelCompleteZone.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"

TESSAN_DEFINE_TYPEINFO(aTriggerZone_LevelComplete, aTriggerZone)

const kToken aTriggerZone_LevelComplete::EVENT_LEVEL_COMPLETE("message_levelComplete");

void aTriggerZone_LevelComplete::onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                                           const kContactData&)
{
    if (m_fired)
        return;
    // Fired before the level hears it, so whatever the level does meanwhile
    // cannot make it fire twice.
    m_fired = true;
    if (kiGameLevel* level = getGameLevel())
        level->broadcastLevelEvent(EVENT_LEVEL_COMPLETE, kMessageVariantArray());
}
