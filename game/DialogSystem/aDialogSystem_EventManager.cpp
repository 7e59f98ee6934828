/*
 * Translates gameplay events, each carrying two object ids, into trigger names with a character
 * name and passes them to the handler. receiveGameplayEvent() finds the event in a table filled by
 * the constructor, describes both objects through the level and calls the matching method, which
 * decides what to send(). Two pieces of state last between events: the engaged count and the kill
 * timers, which tick() runs down. Nothing is handled until registerLevel() has supplied a level.
 */
#include "game/DialogSystem/aDialogSystem_EventManager.h"

#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"

aDialogEventManager::aDialogEventManager(aiDialogEventHandler* handler) : m_handler(handler)
{
    m_handlers.add({kToken("event_avatarDeath"), &aDialogEventManager::handle_avatarDeath});
    m_handlers.add({kToken("event_avatarDamaged"), &aDialogEventManager::handle_avatarDamaged});
    m_handlers.add({kToken("event_enemyEngagingPlayer"), &aDialogEventManager::handle_enemyEngagingPlayer});
    m_handlers.add(
        {kToken("event_enemyDisengagingPlayer"), &aDialogEventManager::handle_enemyDisengagingPlayer});
    m_killTimers.reserve(8);
    // Both lists hold full archetype names, not stripped ones. MummyBruiser is in both, so a
    // player striking it sends STRIKEBIGENEMY and its hit on a player adds DAMAGEMELEEBLADE.
    for (const char* type :
         {"Bruiser", "MummyBruiser", "GenericLanky", "GenericLanky2", "GenericLanky3", "KnightBruiser",
          "MarsGrumboMelee", "GrixworldGorillaMelee", "BritishFlameBruiser", "FlimmerdaleScrewballMelee"})
        m_bigEnemyTypes.add(kToken(type));
    m_bladedEnemyTypes.add(kToken("MummyBruiser"));
}

aDialogEventManager::~aDialogEventManager()
{
    // Unregisters from the level, which would otherwise keep a pointer to a destroyed listener;
    // the level must therefore still exist or have been deregistered before.
    deregisterLevel();
}

void aDialogEventManager::registerLevel(kiGameLevel& level)
{
    deregisterLevel();
    m_level = &level;
    // Only a kGameLevel takes gameplay listeners; another kind of level is still stored but is not
    // asked for events.
    if (kGameLevel* gameLevel = dynamic_cast<kGameLevel*>(&level))
        gameLevel->registerGameplayEventListener(*this);
    m_engaged = 0;
}

void aDialogEventManager::deregisterLevel()
{
    if (!m_level)
        return;
    if (kGameLevel* gameLevel = dynamic_cast<kGameLevel*>(m_level))
        gameLevel->unregisterGameplayEventListener(*this);
    m_level = nullptr;
}

void aDialogEventManager::tick(float dt)
{
    updateKillFrenzy(dt);
}

kString aDialogEventManager::getStrippedTypeName(const kGameObject* object)
{
    if (!object || !object->getArchetype())
        return kString();
    const kString type(object->getArchetype()->getTypeName().str());
    // "ABC" becomes "BC", while "AB" stays whole.
    return type.length() > 2 ? type.substr(1) : type;
}

// A null object gives the default actor, with exists false and player -1. An enemy also has player
// -1, so handlers test exists where the difference matters. A non-null object needs m_level to be
// set.
aDialogEventManager::tActor aDialogEventManager::describeObject(const kGameObject* object) const
{
    tActor actor;
    if (!object)
        return actor;
    actor.exists = true;
    actor.player = m_level->getLogicalPlayerNumberFromGameObject(*object);
    actor.character = getStrippedTypeName(object);
    // The archetype record's own name: a kind a level derived from a DDF
    // record under a name of its own is known by that name.
    if (object->getArchetype())
        actor.type = object->getArchetype()->getArchetypeName();
    return actor;
}

aDialogEventManager::tActor aDialogEventManager::describe(std::int32_t id) const
{
    return describeObject(id == -1 ? nullptr : m_level->getGameObjectManager().getGameObject(id));
}

aDialogEventManager::tActor aDialogEventManager::describePlayer(std::int32_t index) const
{
    return describeObject(m_level->getLogicalPlayer(index));
}

void aDialogEventManager::receiveGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b)
{
    if (!m_level)
        return;
    for (const tHandlerEntry& entry : m_handlers)
        if (entry.event == event)
        {
            (this->*entry.handler)(describe(a), describe(b));
            return;
        }
}

void aDialogEventManager::send(const char* trigger, const kString& name)
{
    m_handler->onDialogEvent(kToken(trigger), name);
}

bool aDialogEventManager::isEnemyOfType(const kToken& name, const ktArray<kToken>& types)
{
    for (const kToken& type : types)
        if (type == name)
            return true;
    return false;
}

// A player hurt by another player sends DAMAGEPLAYER alone; hurt by anything else, or by no known
// object, it sends DAMAGE. DAMAGE goes out before DAMAGEMELEEBLADE, so while a voice-over holds
// the stream and the first is admitted, the second needs a higher priority to get in.
void aDialogEventManager::handle_avatarDamaged(const tActor& attacker, const tActor& victim)
{
    if (!m_level || !m_handler || !victim.exists)
        return;
    if (victim.player != -1)
    {
        if (attacker.player != -1)
            send("DAMAGEPLAYER", victim.character);
        else
        {
            send("DAMAGE", victim.character);
            if (attacker.exists && isEnemyOfType(attacker.type, m_bladedEnemyTypes))
                send("DAMAGEMELEEBLADE", victim.character);
        }
    }
    else if (attacker.player != -1 && isEnemyOfType(victim.type, m_bigEnemyTypes))
        send("STRIKEBIGENEMY", attacker.character);
}

void aDialogEventManager::handle_avatarDeath(const tActor& killer, const tActor& victim)
{
    if (!m_level || !m_handler || !victim.exists)
        return;
    if (victim.player != -1)
    {
        send("DEATHNONFALLING", victim.character);
        // Sent once for each other player present, but with the dead player's name: with three
        // players in the level, one death sends it twice.
        for (std::int32_t i = 0; i < m_level->getLogicalPlayerCount(); ++i)
            if (i != victim.player && describePlayer(i).exists)
                send("DEATHCOMPANION", victim.character);
        if (killer.player != -1)
            send("KILLPLAYERDEATHMATCH", killer.character);
    }
    else if (killer.player != -1)
    {
        m_killTimers.add(KILL_FRENZY_COOLDOWN_TIME);
        // The test is for equality, so a run triggers once: with kills at 0, 1 and 2 seconds the
        // third sends it, and a fourth at 3 seconds makes the count 4 and sends nothing. Timers
        // are shared by all players, and the name is that of whoever made the third kill.
        if (m_killTimers.getCount() == KILL_FRENZY_COUNT)
            send("KILLFRENZY", killer.character);
        if (isEnemyOfType(victim.type, m_bigEnemyTypes))
            send("KILLBIGENEMY", killer.character);
    }
}

void aDialogEventManager::handle_enemyEngagingPlayer(const tActor&, const tActor&)
{
    if (!m_level)
        return;
    // Counting comes before the handler test, so the count stays right without a handler. Only the
    // step from 4 to 5 triggers; a sixth enemy does not, but dropping to 4 and rising again does.
    if (++m_engaged != ENGAGE_MULTIPLE_COUNT || !m_handler)
        return;
    for (std::int32_t i = 0; i < m_level->getLogicalPlayerCount(); ++i)
    {
        const tActor player = describePlayer(i);
        if (player.exists)
            send("ENGAGEMULTIPLE", player.character);
    }
}

void aDialogEventManager::handle_enemyDisengagingPlayer(const tActor&, const tActor&)
{
    // More disengagements than engagements (a level's first enemies were
    // engaged before it registered) must not hold the next run of five back.
    if (m_engaged > 0)
        --m_engaged;
}

void aDialogEventManager::updateKillFrenzy(float dt)
{
    // A removal moves the next timer into place i, so i only advances when nothing was removed. A
    // timer at exactly zero still counts: with steps of 0.5, a kill worth 4.0 seconds goes on the
    // ninth tick.
    for (std::int32_t i = 0; i < m_killTimers.getCount();)
    {
        m_killTimers[i] -= dt;
        if (m_killTimers[i] < 0.0f)
            m_killTimers.remove(m_killTimers.begin() + i);
        else
            ++i;
    }
}
