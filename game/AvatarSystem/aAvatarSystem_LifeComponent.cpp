/*
 * Tracks an avatar's health from spawn to death and reports both ends to the level. Damage and die
 * lead to the same two steps, first the level notice and then the death callback picked by the
 * damage mask. Invincibility is a set of named timers that blocks damage while it holds an entry.
 * initialise has to succeed first, since it supplies the level, the message handler and a maximum
 * above zero.
 */
#include "game/AvatarSystem/aAvatarSystem_LifeComponent.h"

#include <cmath>

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aLifeComponent::EVENT_ON_DEATH("onDeath");
const kToken aLifeComponent::EVENT_ON_HIT("onHit");
const kToken aLifeComponent::EVENT_ON_HIT_WITH_MASK("onHitMask");

const kToken aLifeComponent::DDFVALUE_MAX_HEALTH("maxHealth");
const kToken aLifeComponent::DDFVALUE_ADDITIONAL_PLAYERS_HEALTH_MODIFIER("additionalPlayersHealthModifier");
const kToken aLifeComponent::DDFVALUE_NOTIFIES_LEVEL_ON_DEATH("notifiesGameLevelOnDeath");
const kToken aLifeComponent::DDFVALUE_EVENT_ON_DEATH("eventToSendGameLevelOnDeath");
const kToken aLifeComponent::DDFVALUE_NOTIFIES_LEVEL_ON_SPAWN("notifiesGameLevelOnSpawn");
const kToken aLifeComponent::DDFVALUE_EVENT_ON_SPAWN("eventToSendGameLevelOnSpawn");
const kToken aLifeComponent::DDFVALUE_DEFAULT_DEATH_CALLBACK("defaultDeathCallbackFunction");
const kToken aLifeComponent::DDFVALUE_DEATH_CALLBACKS("deathCallbackFunctions");

bool aLifeComponent::initialise(kGameObjectManager& manager, kiGameLevel& level, kiMessageHandler& handler,
                                const kGameObjectRecord& record, kString& error)
{
    m_manager = &manager;
    m_level = &level;
    m_handler = &handler;

    if (!aReadRecordItem(record, DDFVALUE_MAX_HEALTH, m_baseMaxHealth, error))
        return false;
    // Checked on the record's own value, before the player count scales it.
    if (m_baseMaxHealth <= 0.0f)
    {
        error = "Maximum health can not be zero or negative";
        return false;
    }
    float modifier = 0.0f;
    if (!aReadRecordItem(record, DDFVALUE_ADDITIONAL_PLAYERS_HEALTH_MODIFIER, modifier, error))
        return false;
    // Each player beyond the first adds the modifier's share of the base: with 100 health, a
    // modifier of 0.5 and 3 players it is 100 + 0.5 * 100 * 2 = 200. A single player leaves it at
    // 100.
    const float extraPlayers = static_cast<float>(level.getLogicalPlayerCount() - 1);
    m_baseMaxHealth = m_baseMaxHealth + modifier * m_baseMaxHealth * extraPlayers;

    kToken defaultCallback;
    ktArray<kToken> callbacks;
    if (!aReadRecordItem(record, DDFVALUE_NOTIFIES_LEVEL_ON_DEATH, m_notifiesLevelOnDeath, error) ||
        !aReadRecordItem(record, DDFVALUE_EVENT_ON_DEATH, m_levelEventOnDeath, error) ||
        !aReadRecordItem(record, DDFVALUE_NOTIFIES_LEVEL_ON_SPAWN, m_notifiesLevelOnSpawn, error) ||
        !aReadRecordItem(record, DDFVALUE_EVENT_ON_SPAWN, m_levelEventOnSpawn, error) ||
        !aReadRecordItem(record, DDFVALUE_DEFAULT_DEATH_CALLBACK, defaultCallback, error) ||
        !aReadRecordItem(record, DDFVALUE_DEATH_CALLBACKS, callbacks, error))
        return false;
    if (!m_deathCallbacks.initialise(callbacks, defaultCallback, error))
        return false;

    // Comes last because it copies the scaled base maximum into the current and maximum health.
    processResetMessage(false);
    return true;
}

void aLifeComponent::baseHealthMultiply(float factor)
{
    m_baseMaxHealth *= factor;
}

void aLifeComponent::processResetMessage(bool keep)
{
    if (!keep)
    {
        // Also undoes an earlier setMaxHealth, since both values are taken from the base again.
        m_health = m_baseMaxHealth;
        m_maxHealth = m_baseMaxHealth;
        m_invincibility.clear();
    }
    m_healthChanged = false;
}

void aLifeComponent::tick(float seconds)
{
    // The flag lasts from a change until the next tick, so whoever asks hasHealthChanged has to do
    // so before then.
    m_healthChanged = false;
    aTickNamedTimers(m_invincibility, seconds);
}

void aLifeComponent::receiveDamage(float amount, const aDamageMask& mask, std::int32_t attackerId)
{
    // Refusing damage at zero health keeps a death from being announced twice, even if a notice or
    // callback below deals damage again.
    if (isInvincible() || m_health <= 0.0f)
        return;
    m_health -= amount;
    if (m_health < 0.0f)
        m_health = 0.0f;
    if (m_health <= 0.0f)
    {
        sendDeathNotifications(attackerId);
        // The callback gets the whole blow, not the health it removed: 50 damage against 30 health
        // passes 50.
        runDeathCallback(mask, amount);
    }
    m_healthChanged = true;
}

void aLifeComponent::receiveHealing(float amount)
{
    const float healed = m_health + amount;
    // Capped at the maximum: 90 plus 25 with a maximum of 100 gives 100.
    m_health = healed < m_maxHealth ? healed : m_maxHealth;
    m_healthChanged = true;
}

// Invincibility is not consulted here, unlike in receiveDamage, so this kills through it.
void aLifeComponent::die(const aDamageMask& mask, std::int32_t attackerId)
{
    if (m_health <= 0.0f)
        return;
    m_health = 0.0f;
    m_healthChanged = true;
    sendDeathNotifications(attackerId);
    runDeathCallback(mask, m_maxHealth);
}

void aLifeComponent::runDeathCallback(const aDamageMask& mask, float argument)
{
    const kToken& callback = m_deathCallbacks.getString(mask);
    // NO_STRING means the table names no message for this mask, and the death then passes without
    // a callback.
    if (callback == aPrioritizedDamageMaskToStringMapper::NO_STRING || !m_handler)
        return;
    kMessageVariantArray args;
    args.add(argument);
    m_handler->processMessage(callback, args);
}

bool aLifeComponent::isDead() const
{
    // The second test also counts a tiny positive remainder as dead.
    return m_health <= 0.0f || std::fabs(m_health) <= kMath::K_EPSILON;
}

float aLifeComponent::getHealthRatio() const
{
    // setHealth does not clamp, so the ratio is limited here: 150 of 100 reads as 1. The maximum
    // is 0 until initialise has run, so don't ask before that.
    float ratio = m_health / m_maxHealth;
    if (ratio < 0.0f)
        ratio = 0.0f;
    else if (ratio > 1.0f)
        ratio = 1.0f;
    return std::fabs(ratio) <= kMath::K_EPSILON ? 0.0f : ratio;
}

void aLifeComponent::startInvincibility(const kToken& name, float seconds)
{
    // Timers are kept by name: starting one again sets its time anew, while those under other
    // names run on beside it.
    m_invincibility.replace(name, seconds);
}

void aLifeComponent::addToInvincibilityTime(const kToken& name, float seconds)
{
    const auto it = m_invincibility.find(name);
    // A name without a timer counts as 0 seconds left, so adding 2 starts one of 2, while 1.5 left
    // becomes 3.5.
    const float left = it != m_invincibility.end() ? it->data() : 0.0f;
    m_invincibility.replace(name, left + seconds);
}

void aLifeComponent::stopInvincibility(const kToken& name)
{
    // Damage stays blocked while a timer under another name remains.
    m_invincibility.remove(name);
}

void aLifeComponent::sendSpawnNotifications(std::int32_t objectId)
{
    notifyLevel(m_notifiesLevelOnSpawn, m_levelEventOnSpawn, objectId);
}

void aLifeComponent::sendDeathNotifications(std::int32_t attackerId)
{
    // The id sent is the attacker's, not that of the avatar that died.
    notifyLevel(m_notifiesLevelOnDeath, m_levelEventOnDeath, attackerId);
}

void aLifeComponent::notifyLevel(bool enabled, const kToken& event, std::int32_t id) const
{
    if (!enabled || !m_level)
        return;
    kMessageVariantArray args;
    args.add(id);
    m_level->broadcastLevelEvent(event, args);
}
