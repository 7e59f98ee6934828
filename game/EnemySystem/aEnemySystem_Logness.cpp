/*
 * Ties the boss bar to the base enemy's activation and sends the health ratio after the base's
 * tick, so the bar reflects what that tick changed.
 */
#include "game/EnemySystem/aEnemySystem_Logness.h"

#include "game/EnemySystem/aEnemySystem_BossBar.h"

TESSAN_DEFINE_TYPEINFO(aLognessArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aLognessArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aLogness, aEnemy)

kGameObject* aLognessArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aLogness>(*this, record, err);
}

void aLogness::tick(float seconds)
{
    aEnemy::tick(seconds);
    aBossBar::broadcast(*this, aBossBar::AMOUNT, true, m_life.getHealthRatio());
}

void aLogness::onActivate()
{
    // Both bars, whatever the number of players.
    broadcastLevelEvent(aBossBar::ACTIVATE, std::int32_t(0));
    broadcastLevelEvent(aBossBar::ACTIVATE, std::int32_t(1));
    aEnemy::onActivate();
}

void aLogness::onDeactivate()
{
    // The events go out before the base deactivates, just as onActivate sends its own before the
    // base activates.
    broadcastLevelEvent(aBossBar::DEACTIVATE, std::int32_t(0));
    broadcastLevelEvent(aBossBar::DEACTIVATE, std::int32_t(1));
    aEnemy::onDeactivate();
}
