#pragma once
// aLifeComponent: an avatar's health. It holds the current and maximum
// health, named invincibility timers (any one of them refuses all damage),
// damage, healing and death; on death it tells the level (when the type asks
// for it) and then runs the avatar's death callback, the message named by the
// reaction table for the killing damage. The avatar embeds one.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/UtilitySystem/aUtilitySystem_NamedTimers.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/DamageSystem/aDamageSystem_PrioritizedDamageMaskToStringMapper.h"

class kGameObjectManager;
class kGameObjectRecord;
class kiGameLevel;
class kiMessageHandler;

class aLifeComponent
{
public:
    // The duration of an invincibility that never runs out.
    static constexpr float NO_TIME_LIMIT = aNO_TIME_LIMIT;
    // Object events the avatar raises on death, on a damaging hit and on any
    // hit (with the damage mask).
    static const kToken EVENT_ON_DEATH;
    static const kToken EVENT_ON_HIT;
    static const kToken EVENT_ON_HIT_WITH_MASK;

    static const kToken DDFVALUE_MAX_HEALTH;
    static const kToken DDFVALUE_ADDITIONAL_PLAYERS_HEALTH_MODIFIER;
    static const kToken DDFVALUE_NOTIFIES_LEVEL_ON_DEATH;
    static const kToken DDFVALUE_EVENT_ON_DEATH;
    static const kToken DDFVALUE_NOTIFIES_LEVEL_ON_SPAWN;
    static const kToken DDFVALUE_EVENT_ON_SPAWN;
    static const kToken DDFVALUE_DEFAULT_DEATH_CALLBACK;
    static const kToken DDFVALUE_DEATH_CALLBACKS;

    using tTimers = ktHashMap<kToken, float, 1, 31, 32>;

    aLifeComponent() = default;
    aLifeComponent(const aLifeComponent&) = delete;
    aLifeComponent& operator=(const aLifeComponent&) = delete;

    // Reads the type's items from record, builds the death-callback table and
    // resets. False with a message in error on a missing item, a maximum
    // health of 0 or less, or a callback list that does not parse.
    bool initialise(kGameObjectManager& manager, kiGameLevel& level, kiMessageHandler& handler,
                    const kGameObjectRecord& record, kString& error);
    // Scales the base maximum health; the next full reset makes it the health.
    void baseHealthMultiply(float factor);
    // keep false: full health and no invincibility. Both clear the changed
    // flag.
    void processResetMessage(bool keep);
    // Clears the changed flag and runs the timed invincibilities down.
    void tick(float seconds);

    void receiveDamage(float amount, const aDamageMask& mask, std::int32_t attackerId);
    void receiveHealing(float amount);
    // Kills at once; the callback's argument is the maximum health.
    void die(const aDamageMask& mask, std::int32_t attackerId);

    bool isDead() const;
    // health / maximum, within 0..1.
    float getHealthRatio() const;
    bool hasHealthChanged() const { return m_healthChanged; }
    bool isInvincible() const { return !m_invincibility.isEmpty(); }

    void startInvincibility(const kToken& name, float seconds);
    void addToInvincibilityTime(const kToken& name, float seconds);
    void stopInvincibility(const kToken& name);

    void sendSpawnNotifications(std::int32_t objectId);
    void sendDeathNotifications(std::int32_t attackerId);

    float getHealth() const { return m_health; }
    float getMaxHealth() const { return m_maxHealth; }
    float getBaseMaxHealth() const { return m_baseMaxHealth; }
    // For outside changes (cheats, snapshots); no clamping, no notices.
    void setHealth(float health) { m_health = health; }
    void setMaxHealth(float maximum) { m_maxHealth = maximum; }
    const tTimers& getInvincibilityTimers() const { return m_invincibility; }
    const aPrioritizedDamageMaskToStringMapper& getDeathCallbacks() const { return m_deathCallbacks; }

private:
    void runDeathCallback(const aDamageMask& mask, float argument);
    void notifyLevel(bool enabled, const kToken& event, std::int32_t id) const;

    kGameObjectManager* m_manager = nullptr;
    kiGameLevel* m_level = nullptr;
    kiMessageHandler* m_handler = nullptr;
    float m_health = 0.0f;
    float m_maxHealth = 0.0f;
    float m_baseMaxHealth = 0.0f;
    bool m_healthChanged = false;
    tTimers m_invincibility;
    bool m_notifiesLevelOnDeath = false;
    kToken m_levelEventOnDeath;
    bool m_notifiesLevelOnSpawn = false;
    kToken m_levelEventOnSpawn;
    aPrioritizedDamageMaskToStringMapper m_deathCallbacks;
};
