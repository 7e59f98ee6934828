#pragma once
// aiPlayer: what the play states ask of a player character, found on its
// game object as the interface "aiPlayer". aiPlayerHud: what the HUD shows
// of a player (interface "aiPlayerHud"). aPlayerMemento: a stored
// character while another one plays in its place; it answers the HUD too.
// Limitations: no player class answers the interfaces yet, and a memento
// keeps only what the player manager reads (archetype and health), so as a
// HUD view it has no power levels, no ranged weapon and no location; the
// player that fills it keeps the rest of its state there when it comes.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aiController;

// Interface I of an object, found by its name; null for none or no object.
template <class I> I* aPlayerInterfaceOf(kGameObject* object, const char* name)
{
    const std::ptrdiff_t offset = object ? object->getThunk(name) : -1;
    return offset < 0 ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(object) + offset);
}

class aiPlayerHud
{
public:
    virtual ~aiPlayerHud() = default;
    virtual kToken getName() const = 0;
    virtual void getHealthData(float& health, float& maximum) const = 0;
    virtual bool hasPowerLevels() const = 0;
    virtual void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextLevelPoints,
                                float& fraction) const = 0;
    virtual bool hasRangeWeapon() const = 0;
    virtual void getRangeWeaponData(std::int32_t& ammunition, kToken& weapon) const = 0;
    virtual kVectorF3 getPlayerLocation() const = 0;

    // The HUD interface of an object; null for none or no object.
    static aiPlayerHud* fromObject(kGameObject* object)
    {
        return aPlayerInterfaceOf<aiPlayerHud>(object, "aiPlayerHud");
    }
};

class aPlayerMemento : public aiPlayerHud
{
public:
    aPlayerMemento() = default;
    ~aPlayerMemento() override = default;
    aPlayerMemento(const aPlayerMemento&) = default;
    aPlayerMemento& operator=(const aPlayerMemento&) = default;

    kToken getName() const override { return m_archetypeName; }
    void getHealthData(float& health, float& maximum) const override
    {
        health = m_currentHealth;
        maximum = m_maxHealth;
    }
    bool hasPowerLevels() const override { return false; }
    void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextLevelPoints,
                        float& fraction) const override
    {
        level = points = nextLevelPoints = 0;
        fraction = 0.0f;
    }
    bool hasRangeWeapon() const override { return false; }
    void getRangeWeaponData(std::int32_t& ammunition, kToken& weapon) const override
    {
        ammunition = 0;
        weapon = kToken();
    }
    kVectorF3 getPlayerLocation() const override { return kVectorF3(0.0f, 0.0f, 0.0f); }

    kToken m_archetypeName;
    float m_maxHealth = 0.0f;
    float m_currentHealth = 0.0f;
};

class aiPlayer
{
public:
    // The player interface of an object; null for none or no object.
    static aiPlayer* fromObject(kGameObject* object) { return aPlayerInterfaceOf<aiPlayer>(object, "aiPlayer"); }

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
    // Whether enemies may notice the player at all; a player that can hide
    // answers false while hidden.
    virtual bool isPlayerVisibleToEnemies() const { return true; }
    // Told by an enemy when it starts or stops engaging the player.
    virtual void setIsEngagedByEnemy(bool) {}

    virtual ~aiPlayer() = default;
};
