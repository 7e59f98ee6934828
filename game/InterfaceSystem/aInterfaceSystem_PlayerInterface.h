#pragma once
// aiPlayer: what the play states ask of a player character, found on its
// game object as the interface "aiPlayer" (aPlayer answers it). The super
// power's three operations have a body, what a player without power levels
// answers; every other one is the player's own.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"

class aiController;

// Interface I of an object, found by its name; null for none or no object.
template <class I> I* aPlayerInterfaceOf(kGameObject* object, const char* name)
{
    const std::ptrdiff_t offset = object ? object->getThunk(name) : -1;
    return offset < 0 ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(object) + offset);
}

class aiPlayer
{
public:
    // The player interface of an object; null for none or no object.
    static aiPlayer* fromObject(kGameObject* object) { return aPlayerInterfaceOf<aiPlayer>(object, "aiPlayer"); }

    virtual void assignController(aiController* controller) = 0;
    virtual aiController* getAssignedController() const = 0;
    // Takes the controller away and returns it.
    virtual aiController* relinquishController() = 0;
    // An assigned controller that is the first port's.
    virtual bool hasPrimaryController() const = 0;
    virtual bool isPlayerDead() const = 0;
    // True while a controller is assigned.
    virtual bool isPlayerHumanControlled() const = 0;
    virtual bool isPlayerVisibleToEnemies() const = 0;
    virtual void setControllerEnabled(bool enabled) = 0;
    // save: the player's state into the memento; else out of it.
    virtual void scribeMemento(aPlayerMemento& memento, bool save) = 0;
    virtual void spawnTeleportEffect() = 0;
    virtual void setVulnerableToFriendlyFire(bool vulnerable) = 0;
    virtual void setCheatInvisible(bool on) = 0;
    virtual void setCheatInvincible(bool on) = 0;
    virtual void setCheatUnlimitedAmmo(bool on) = 0;
    virtual void setCheatUnlimitedPowerUp(bool on) = 0;
    virtual void setOnlineOptions() = 0;
    virtual void revive() = 0;
    virtual const kTransform& getLastSafePosition() const = 0;
    virtual void recordCurrentPlaceAsSafe() = 0;
    virtual bool wasInstiKilled() const = 0;
    virtual bool isEngagedByEnemy() const = 0;
    virtual void setIsEngagedByEnemy(bool engaged) = 0;
    virtual std::int32_t getBankBalance() const = 0;
    // The coin balance the player shows.
    virtual void updateBankBalance(std::int32_t balance) = 0;
    // A player without power levels (a vehicle) keeps no super power and
    // gives none back; the hero base keeps his.
    virtual std::int32_t getHappySuperPowerPoints() { return 0; }
    virtual std::int32_t getHappySuperPowerLevel() { return 0; }
    virtual void setHappySuperPower(std::int32_t, std::int32_t) {}

    virtual ~aiPlayer() = default;
};
