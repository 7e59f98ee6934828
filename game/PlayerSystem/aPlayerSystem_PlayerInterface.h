#pragma once
// aiPlayer: what the play states ask of a player character, found on its
// game object as the interface "aiPlayer". aPlayerMemento: a stored
// character while another one plays in its place.
// Limitations: no player class answers the interface yet, and a memento
// keeps only what the player manager reads (archetype and health); the
// player that fills it keeps the rest of its state there when it comes.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aiController;

class aPlayerMemento
{
public:
    aPlayerMemento() = default;
    virtual ~aPlayerMemento() = default;

    kToken m_archetypeName;
    float m_maxHealth = 0.0f;
    float m_currentHealth = 0.0f;
};

class aiPlayer
{
public:
    // The player interface of an object; null for none or no object.
    static aiPlayer* fromObject(kGameObject* object)
    {
        const std::ptrdiff_t offset = object ? object->getThunk("aiPlayer") : -1;
        return offset < 0 ? nullptr : reinterpret_cast<aiPlayer*>(reinterpret_cast<char*>(object) + offset);
    }

    virtual void assignController(aiController* controller) = 0;
    virtual aiController* getAssignedController() const = 0;
    // Takes the controller away and returns it.
    virtual aiController* relinquishController() = 0;
    virtual bool isPlayerDead() const = 0;
    // True while a controller is assigned.
    virtual bool isPlayerHumanControlled() const = 0;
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
    // The coin balance the player shows.
    virtual void updateBankBalance(std::int32_t balance) = 0;

    virtual ~aiPlayer() = default;
};
