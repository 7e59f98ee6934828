/*
 * Turns the level's gameplay events into calls on the statistics recorder. initialise fills a
 * table from event name to member function; receiveGameplayEvent looks the name up, resolves the
 * two ids to objects and calls the function found. The handlers translate objects into logical
 * player numbers and record only what concerns a player. Level and recorder are kept as plain
 * pointers, so both must outlive the use of this handler.
 */
#include "game/PlayStates/aPlayStates_GameplayEventHandler.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayEventRecorder.h"

void aGameplayEventHandler::initialise(aPlayWorkingData& workingData)
{
    initialise(workingData.m_level, workingData.getLevelData()->getGameData().getRecorder());
}

void aGameplayEventHandler::initialise(kiGameLevel& level, aiGamePlayEventRecorder& recorder)
{
    m_level = &level;
    m_recorder = &recorder;
    // Running this again replaces the functions under the same names, so the table does not grow.
    registerHandlerFunction("event_avatarDeath", &aGameplayEventHandler::handle_avatarDeath);
    registerHandlerFunction("event_enemyFatality", &aGameplayEventHandler::handle_enemyFatality);
    registerHandlerFunction("event_avatarDamaged", &aGameplayEventHandler::handle_avatarDamaged);
    registerHandlerFunction("event_pickupCollectedHealth",
                            &aGameplayEventHandler::handle_pickupCollectedHealth);
    registerHandlerFunction("event_pickupCollectedVeltrium",
                            &aGameplayEventHandler::handle_pickupCollectedVeltrium);
    registerHandlerFunction("event_pickupCollectedCoin", &aGameplayEventHandler::handle_pickupCollectedCoin);
    registerHandlerFunction("event_pickupCollectedRangedWeapon",
                            &aGameplayEventHandler::handle_pickupCollectedRangedWeapon);
    registerHandlerFunction("event_projectileCreated", &aGameplayEventHandler::handle_projectileCreated);
    registerHandlerFunction("event_projectileCollided", &aGameplayEventHandler::handle_projectileCollided);
    registerHandlerFunction("event_poweredUp", &aGameplayEventHandler::handle_poweredUp);
}

void aGameplayEventHandler::registerHandlerFunction(const kToken& name, tHandler handler)
{
    // Names and functions are two parallel arrays: index i in one belongs to index i in the other.
    const std::int32_t i = m_names.indexOf(name);
    if (i >= 0)
    {
        m_handlers[i] = handler;
        return;
    }
    // If the function cannot be added, its name is taken out again; otherwise a later lookup would
    // index past the end of m_handlers.
    if (m_names.add(name) && !m_handlers.add(handler))
        m_names.delTail();
}

void aGameplayEventHandler::receiveGameplayEvent(const kToken& name, std::int32_t first, std::int32_t second)
{
    // Events that come before initialise are dropped, as are names without a registered function.
    if (!m_level || !m_recorder)
        return;
    const std::int32_t i = m_names.indexOf(name);
    if (i < 0)
        return;
    const kGameObjectManager& manager = m_level->getGameObjectManager();
    // An id of -1 stands for no object and reaches the handler as null, so handlers must test an
    // object before using it.
    const kGameObject* a = first == -1 ? nullptr : manager.getGameObject(first);
    const kGameObject* b = second == -1 ? nullptr : manager.getGameObject(second);
    (this->*m_handlers[i])(a, b);
}

std::int32_t aGameplayEventHandler::playerNumber(const kGameObject* object) const
{
    // -1 covers a missing object as well as one the level does not count as a player, so callers
    // need only one test.
    return object && m_level ? m_level->getLogicalPlayerNumberFromGameObject(*object) : -1;
}

kToken aGameplayEventHandler::archetypeName(const kGameObject& object)
{
    return object.getArchetype() ? object.getArchetype()->getDDFName() : kToken();
}

void aGameplayEventHandler::recordForPlayer(const kGameObject* object,
                                            void (aiGamePlayEventRecorder::*record)(std::int32_t))
{
    // The method to call is passed in as a member pointer, so events that need nothing but the
    // player's number share this one test.
    if (const std::int32_t p = playerNumber(object); p != -1)
        (m_recorder->*record)(p);
}

void aGameplayEventHandler::handle_avatarDeath(const kGameObject* killer, const kGameObject* victim)
{
    // The two sides are judged separately. Player 0 killing player 1 records a death for 1 and a
    // kill for 0, both flagged as involving another player; an enemy killing player 1 records only
    // the death, with the enemy's archetype name and false.
    const std::int32_t k = playerNumber(killer);
    const std::int32_t v = playerNumber(victim);
    if (v != -1)
    {
        if (killer)
            m_recorder->recordPlayerDeath(v, archetypeName(*killer), k != -1);
        else
            m_recorder->recordPlayerDeath(v, kToken(), false);
    }
    // Killing oneself is a death, not a kill.
    if (k != -1 && k != v && victim)
        m_recorder->recordPlayerKill(k, archetypeName(*victim), v != -1);
}

void aGameplayEventHandler::handle_enemyFatality(const kGameObject* attacker, const kGameObject* enemy)
{
    const std::int32_t p = playerNumber(attacker);
    if (p != -1 && enemy)
        m_recorder->recordEnemyFatality(p, archetypeName(*enemy));
}

void aGameplayEventHandler::handle_avatarDamaged(const kGameObject*, const kGameObject*) {}

void aGameplayEventHandler::handle_pickupCollectedHealth(const kGameObject* collector, const kGameObject*)
{
    recordForPlayer(collector, &aiGamePlayEventRecorder::recordHealthCollected);
}

void aGameplayEventHandler::handle_pickupCollectedVeltrium(const kGameObject* collector, const kGameObject*)
{
    recordForPlayer(collector, &aiGamePlayEventRecorder::recordVeltriumCollected);
}

void aGameplayEventHandler::handle_pickupCollectedCoin(const kGameObject* collector, const kGameObject*)
{
    recordForPlayer(collector, &aiGamePlayEventRecorder::recordCoinCollected);
}

void aGameplayEventHandler::handle_pickupCollectedRangedWeapon(const kGameObject* player,
                                                               const kGameObject* pickup)
{
    // The pickup is required here, unlike in the other pickup handlers, because its archetype name
    // is what gets recorded.
    if (!player || !pickup)
        return;
    if (const std::int32_t p = playerNumber(player); p != -1)
        m_recorder->recordWeaponPickedUp(p, archetypeName(*pickup));
}

void aGameplayEventHandler::handle_projectileCreated(const kGameObject* creator, const kGameObject*)
{
    recordForPlayer(creator, &aiGamePlayEventRecorder::recordPlayerShot);
}

void aGameplayEventHandler::handle_projectileCollided(const kGameObject* creator, const kGameObject*)
{
    // Credited to the creator whatever was hit; the second object is not looked at.
    recordForPlayer(creator, &aiGamePlayEventRecorder::recordPlayerShotConnected);
}

void aGameplayEventHandler::handle_poweredUp(const kGameObject* player, const kGameObject*)
{
    if (const std::int32_t p = playerNumber(player); p != -1)
        m_recorder->recordPlayerPoweredUp(p, archetypeName(*player));
}
