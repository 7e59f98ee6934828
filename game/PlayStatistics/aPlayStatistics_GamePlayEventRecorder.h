#pragma once
// aiGamePlayEventRecorder: where gameplay reports what the players did.
// Player numbers are logical player indices.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aiGamePlayEventRecorder
{
public:
    virtual void setShouldRevertToCheckpointOnDeath(bool revert) = 0;
    virtual void setShouldAwardAchievements(bool award) = 0;
    virtual void checkpointReached() = 0;
    virtual void recordCoinCollected(std::int32_t player) = 0;
    virtual void recordVeltriumCollected(std::int32_t player) = 0;
    virtual void recordHealthCollected(std::int32_t player) = 0;
    virtual void recordPlayerKill(std::int32_t player, const kToken& victim, bool victimIsPlayer) = 0;
    virtual void recordPlayerDeath(std::int32_t player, const kToken& killer, bool killerIsPlayer) = 0;
    virtual void recordPlayerShot(std::int32_t player) = 0;
    virtual void recordPlayerShotConnected(std::int32_t player) = 0;
    virtual void recordPlayerPoweredUp(std::int32_t player, const kToken& archetype) = 0;
    virtual void incrementPlayTime(float seconds) = 0;
    virtual void recordComboCompleted(std::int32_t player, std::int32_t count) = 0;
    virtual void recordAtomicComboCompleted(ktArray<std::int32_t> players, std::int32_t count) = 0;
    virtual void recordEnemyFatality(std::int32_t player, const kToken& enemy) = 0;
    virtual void recordPlayerWonDeathmatch(std::int32_t player) = 0;
    virtual void recordWeaponPickedUp(std::int32_t player, const kToken& weapon) = 0;
    virtual void recordStatueCollected(std::int32_t player, const kToken& statue) = 0;

protected:
    ~aiGamePlayEventRecorder() = default;
};
