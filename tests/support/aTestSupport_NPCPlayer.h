#pragma once
// A player object for NPC tests and benchmarks: it answers "aiPlayer", can be
// dead or hidden from enemies, and logs what enemies tell it of engagement.
#include <cstring>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerInterface.h"

class tNPCTestPlayer : public kGameObject, public aiPlayer
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::strcmp(name, "aiPlayer") == 0 ? interfaceOffset<aiPlayer>(this) : -1;
    }
    void assignController(aiController*) override {}
    aiController* getAssignedController() const override { return nullptr; }
    aiController* relinquishController() override { return nullptr; }
    bool isPlayerDead() const override { return dead; }
    bool isPlayerHumanControlled() const override { return true; }
    void scribeMemento(aPlayerMemento&, bool) override {}
    void spawnTeleportEffect() override {}
    void setVulnerableToFriendlyFire(bool) override {}
    void setCheatInvisible(bool) override {}
    void setCheatInvincible(bool) override {}
    void setCheatUnlimitedAmmo(bool) override {}
    void setCheatUnlimitedPowerUp(bool) override {}
    void setOnlineOptions() override {}
    void revive() override {}
    const kTransform& getLastSafePosition() const override { return getTransform(); }
    void recordCurrentPlaceAsSafe() override {}
    bool wasInstiKilled() const override { return false; }
    void updateBankBalance(std::int32_t) override {}
    bool isPlayerVisibleToEnemies() const override { return visible; }
    void setIsEngagedByEnemy(bool engaged) override { engagedCalls.push_back(engaged); }

    void place(float x, float y = 0.0f, float z = 0.0f)
    {
        kTransform transform;
        transform.setTranslate(kVectorF3(x, y, z));
        setTransform(transform);
    }

    bool dead = false;
    bool visible = true;
    std::vector<bool> engagedCalls;
};
