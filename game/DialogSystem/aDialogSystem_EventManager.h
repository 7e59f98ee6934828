#pragma once
// aDialogEventManager: turns the level's gameplay events (hurt, killed,
// engaged, disengaged) into dialog triggers ("DAMAGE", "KILLFRENZY", ...)
// with the name of the character concerned, for the dialog system.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"

class kGameObject;

class aiDialogEventHandler
{
public:
    virtual void onDialogEvent(const kToken& event, const kString& parameter) = 0;

protected:
    ~aiDialogEventHandler() = default;
};

class aDialogEventManager : public kiGameplayEventListener, public kPooledObject
{
public:
    // Seconds one kill counts towards a frenzy.
    static constexpr float KILL_FRENZY_COOLDOWN_TIME = 4.0f;
    static constexpr std::int32_t KILL_FRENZY_COUNT = 3;
    static constexpr std::int32_t ENGAGE_MULTIPLE_COUNT = 5;

    // What the triggers need to know of one object of an event.
    struct tActor
    {
        bool exists = false;
        std::int32_t player = -1; // logical player number, -1 for none
        kString character;        // type name less its first letter
        kToken type;              // archetype (record) name
    };

    explicit aDialogEventManager(aiDialogEventHandler* handler);
    virtual ~aDialogEventManager();
    aDialogEventManager(const aDialogEventManager&) = delete;
    aDialogEventManager& operator=(const aDialogEventManager&) = delete;

    void registerLevel(kiGameLevel& level);
    void deregisterLevel();
    void tick(float dt);
    void receiveGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b) override;

    std::int32_t getEngagedCount() const { return m_engaged; }
    std::int32_t getKillTimerCount() const { return m_killTimers.getCount(); }
    // The character name of an object's type: its first letter dropped when
    // it has more than two.
    static kString getStrippedTypeName(const kGameObject* object);

protected:
    // The object of an event id (-1 for none), and the object of a logical
    // player seat; the level answers unless a test does.
    virtual tActor describe(std::int32_t id) const;
    virtual tActor describePlayer(std::int32_t index) const;

private:
    using tHandler = void (aDialogEventManager::*)(const tActor&, const tActor&);
    struct tHandlerEntry
    {
        kToken event;
        tHandler handler;
    };
    tActor describeObject(const kGameObject* object) const;
    void send(const char* trigger, const kString& name);
    void handle_avatarDeath(const tActor& killer, const tActor& victim);
    void handle_avatarDamaged(const tActor& attacker, const tActor& victim);
    void handle_enemyEngagingPlayer(const tActor&, const tActor&);
    void handle_enemyDisengagingPlayer(const tActor&, const tActor&);
    void updateKillFrenzy(float dt);
    static bool isEnemyOfType(const kToken& name, const ktArray<kToken>& types);

    aiDialogEventHandler* m_handler;
    kiGameLevel* m_level = nullptr;
    ktArray<tHandlerEntry> m_handlers;
    std::int32_t m_engaged = 0;
    ktArray<float> m_killTimers;
    ktArray<kToken> m_bigEnemyTypes;
    ktArray<kToken> m_bladedEnemyTypes;
};
