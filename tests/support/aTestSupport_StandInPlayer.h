#pragma once
// A game object that answers "aiPlayer" for tests that need players but not
// the player class: it holds a pad, can be dead, computer-controlled or
// hidden from enemies, and answers every other player request with nothing.
// BASE is the game-object class the test places (kGameObject or a test
// thing).
#include <cstring>

#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"

template <class BASE> class atStandInPlayer : public BASE, public aiPlayer
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::strcmp(name, "aiPlayer") == 0 ? BASE::template interfaceOffset<aiPlayer>(this)
                                                  : BASE::getThunk(name);
    }
    void assignController(aiController* controller) override { pad = controller; }
    aiController* getAssignedController() const override { return pad; }
    aiController* relinquishController() override
    {
        aiController* controller = pad;
        pad = nullptr;
        return controller;
    }
    bool isPlayerDead() const override { return dead; }
    bool isPlayerHumanControlled() const override { return human; }
    bool hasPrimaryController() const override { return false; }
    bool isPlayerVisibleToEnemies() const override { return visible; }
    void setControllerEnabled(bool) override {}
    void scribeMemento(aPlayerMemento&, bool) override {}
    void spawnTeleportEffect() override {}
    void setVulnerableToFriendlyFire(bool) override {}
    void setCheatInvisible(bool) override {}
    void setCheatInvincible(bool) override {}
    void setCheatUnlimitedAmmo(bool) override {}
    void setCheatUnlimitedPowerUp(bool) override {}
    void setOnlineOptions() override {}
    void revive() override {}
    const kTransform& getLastSafePosition() const override { return BASE::getTransform(); }
    void recordCurrentPlaceAsSafe() override {}
    bool wasInstiKilled() const override { return false; }
    bool isEngagedByEnemy() const override { return false; }
    void setIsEngagedByEnemy(bool) override {}
    std::int32_t getBankBalance() const override { return 0; }
    void updateBankBalance(std::int32_t) override {}

    aiController* pad = nullptr;
    bool dead = false;
    bool human = true;
    bool visible = true;
};
