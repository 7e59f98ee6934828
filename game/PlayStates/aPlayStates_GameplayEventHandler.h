#pragma once
// aGameplayEventHandler: turns the level's gameplay events (deaths, pickups,
// shots and hits, power-ups) into calls on the statistics recorder, with
// the objects' logical player numbers and archetype names. Events without
// an entry, or arriving before initialise, are ignored.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"

class aPlayWorkingData;
class aiGamePlayEventRecorder;
class kGameObject;

class aGameplayEventHandler : public kiGameplayEventListener
{
public:
    using tHandler = void (aGameplayEventHandler::*)(const kGameObject*, const kGameObject*);

    aGameplayEventHandler() = default;
    virtual ~aGameplayEventHandler() = default;
    aGameplayEventHandler(const aGameplayEventHandler&) = delete;
    aGameplayEventHandler& operator=(const aGameplayEventHandler&) = delete;

    // The attempt's level and the campaign's recorder.
    void initialise(aPlayWorkingData& workingData);
    // The same with the level and recorder given directly.
    void initialise(kiGameLevel& level, aiGamePlayEventRecorder& recorder);
    // A second registration of a name replaces the first.
    void registerHandlerFunction(const kToken& name, tHandler handler);

    // Ids of -1 are no object; so is an id no object has.
    void receiveGameplayEvent(const kToken& name, std::int32_t first, std::int32_t second) override;

    void handle_avatarDeath(const kGameObject* killer, const kGameObject* victim);
    void handle_enemyFatality(const kGameObject* attacker, const kGameObject* enemy);
    void handle_avatarDamaged(const kGameObject* source, const kGameObject* avatar);
    void handle_pickupCollectedHealth(const kGameObject* collector, const kGameObject* unused);
    void handle_pickupCollectedVeltrium(const kGameObject* collector, const kGameObject* unused);
    void handle_pickupCollectedCoin(const kGameObject* collector, const kGameObject* unused);
    void handle_pickupCollectedRangedWeapon(const kGameObject* player, const kGameObject* pickup);
    void handle_projectileCreated(const kGameObject* creator, const kGameObject* unused);
    void handle_projectileCollided(const kGameObject* creator, const kGameObject* hit);
    void handle_poweredUp(const kGameObject* player, const kGameObject* unused);

private:
    // -1 for no object or an object that is no logical player.
    std::int32_t playerNumber(const kGameObject* object) const;
    static kToken archetypeName(const kGameObject& object);
    // The recorder call for the object's player, when it is a logical player.
    void recordForPlayer(const kGameObject* object, void (aiGamePlayEventRecorder::*record)(std::int32_t));

    kiGameLevel* m_level = nullptr;
    aiGamePlayEventRecorder* m_recorder = nullptr;
    ktArray<kToken> m_names;
    ktArray<tHandler> m_handlers;
};
