#pragma once
// aEnemy: the base of every enemy and boss, an NPC that the players can
// hurt. Its state machine decides when to attack, parry or be surprised;
// the class keeps the timers, decides stuns and deaths and reports them:
// - damage of the stun damage types builds up per attacker (a hero keeps the
//   window open for its combo time, anyone else must stun in one hit) until
//   it stuns the enemy for the stun duration;
// - while stunned any hit ends the stun, and a hit the knockback map knows
//   kills at once (a special death, announced with its stunner);
// - a kill by the stunning hit itself is announced when the stun ends;
// - deaths go to the level as "message_enemyDeath" or
//   "message_stunnedEnemyDeath", with the difficulty rating;
// - a parrying enemy tells each attacker; an enemy that guards a linked
//   gate carries a "GuardianShield" while active, on its "AnimNode" (in its
//   own space on a model without that node, so the shield follows it).
// Enemy types react to stuns through the onStun hook.
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/EnemySystem/aEnemySystem_EnemyArchetype.h"
#include "game/EnemySystem/aEnemySystem_EnemyController.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/NPCSystem/aNPCSystem_NPC.h"

class aEnemy : public aNPC
{
public:
    static const kTypeInfo s_typeinfo;
    static const char* const CONTROLLER_ALLOCATION_ERROR;
    static const kToken ATTACKED_EVENT;
    static const kToken SPECIAL_DEATH_EVENT;
    static const kToken MESSAGE_ENEMY_DEATH;
    static const kToken MESSAGE_STUNNED_ENEMY_DEATH;
    static const kToken MESSAGE_ATTACK_PARRIED;
    static const kToken EVENT_ON_STUN;
    static const kToken EVENT_ON_STUN_DEATH;
    static const kToken UNKNOWN_STUN_DEATH;
    static const kToken COLLAPSE_DEATH;
    static const kToken STUNNED_SLAM;
    static const kToken STUN_ATTACHMENT_KEY;
    static const kToken GUARDIAN_SHIELD;
    static const kToken GUARDIAN_SHIELD_BONE;
    // The messages onActivate registers after the NPC's.
    static constexpr std::int32_t MESSAGE_COUNT = 10;

    aEnemy() = default;
    // Destroys the guardian shield; the controller is the NPC's to delete.
    ~aEnemy() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override
    {
        aNPC::onPostCreate(record, err);
    }
    void tick(float seconds) override;
    void onFinalizeTransform(const kTransform& transform) override { aNPC::onFinalizeTransform(transform); }
    void onActivate() override;
    void onDeactivate() override;
    void feedValuesIntoStateEngine(float seconds) override { aNPC::feedValuesIntoStateEngine(seconds); }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;
    bool createController(const kGameObjectRecord& record, kString& err) override;
    void sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                      float damage, std::int32_t bodyPart, bool invulnerable) override;
    void performRangedAttack() override;
    void onObjectLinked(aiLinkedGate* gate) override;
    void onDestroyLinkNotify(kGameObject* object) override;
    // Called at every change of the stun state with the stunner's id.
    virtual void onStun(std::int32_t, bool) {}

    const aEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aEnemyArchetype*>(kGameObject::getArchetype());
    }
    void setController(aEnemyController* controller, const aControllerCommandStructure& commands);
    aEnemyController* getEnemyController() const { return m_enemyController; }
    void setParrying(bool parrying);
    void setStunState(bool stunned);
    void closeStunWindow();
    // The stun rules for one hit: stunned when it starts a stun, fatal when
    // it kills a stunned enemy outright.
    void handleStuns(std::int32_t attackerId, const aDamageMask& mask, float damage, bool& stunned,
                     bool& fatal);
    // Parrying, timers, stun bookkeeping and the radii variables; it leaves
    // a running stun's variable and effect alone.
    void reset();

    // What enemy types and tests read.
    bool isStunned() const { return m_stunDurationTimer > 0.0f; }
    bool isStunable() const { return m_stunable; }
    bool isParrying() const { return m_parrying; }
    bool isGuarding() const { return m_guarding; }
    bool isDeathDeferredByStun() const { return m_deathDeferredByStun; }
    float getAccumulatedStunDamage() const { return m_accumulatedStunDamage; }
    float getStunWindowTimer() const { return m_stunWindowTimer; }
    float getStunDurationTimer() const { return m_stunDurationTimer; }
    float getSurpriseResetTimer() const { return m_surpriseResetTimer; }
    std::int32_t getStunner() const { return m_stunner; }
    std::int32_t getSpecialKiller() const { return m_specialKiller; }
    kGameObject* getGuardianShield() const;

    // Message handlers.
    void onResetSurprised();
    void onPlayAttackEffect();
    void onSetParrying(bool parrying) { setParrying(parrying); }
    void onSpecialKillerShootMe();
    void onStartLoopingSound(const kToken& cue, float fade);
    void onStopLoopingSound(float fade);
    void onSetStunable(bool stunable);
    void onProjectileDeath(float);
    void onSpecialDeath(float);
    void bc_otherSphereHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                           float damage, std::int32_t bodyPart, bool invulnerable);

protected:
    using aAvatar::setStateVariable;
    void setStateVariable(const kToken& name, float value);
    void setStateVariable(const kToken& name, std::int32_t value);
    void setStateVariable(const kToken& name, const kToken& value);
    void setStateEvent(const kToken& name);
    // A level event with the arguments given.
    template <class... T> void broadcastLevelEvent(const kToken& name, const T&... values) const
    {
        kMessageVariantArray args;
        (args.add(values), ...);
        if (kiGameLevel* level = getGameLevel())
            level->broadcastLevelEvent(name, args);
    }

    // A controller of class C made on the enemy's heap, initialised from
    // record and handed over; null (err set) when that fails.
    template <class C> C* makeController(const kGameObjectRecord& record, kString& err)
    {
        C* controller = new (getHeap()) C();
        if (!controller)
        {
            err = CONTROLLER_ALLOCATION_ERROR;
            return nullptr;
        }
        aControllerCommandStructure commands;
        if (!controller->initialise(record, commands, err))
        {
            delete controller;
            return nullptr;
        }
        setController(controller, commands);
        return controller;
    }

private:
    void announceDeath(std::int32_t killerId);
    void destroyGuardianShield();

    aEnemyController* m_enemyController = nullptr;
    float m_surpriseResetTimer = 0.0f;
    bool m_parrying = false;
    float m_stunWindowTimer = 0.0f;
    float m_accumulatedStunDamage = 0.0f;
    float m_stunDurationTimer = 0.0f;
    std::int32_t m_stunWindowAttacker = -1;
    std::int32_t m_specialKiller = -1;
    std::int32_t m_stunner = -1;
    bool m_deathDeferredByStun = false;
    bool m_stunable = true;
    bool m_guarding = false;
    // Kept by id: the shield may be gone before the enemy is.
    std::int32_t m_guardianShield = -1;
};
