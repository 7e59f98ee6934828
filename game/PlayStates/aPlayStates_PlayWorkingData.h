#pragma once
// aPlayWorkingData: the data of one attempt at an act: the level itself, its
// camera-zone and checkpoint systems, the controller component, the
// split-screen layout and the attempt's coins. Members go in reverse order,
// so the level goes before the systems it was registered with.
#include <cstdint>

#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerHud.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/PlayStates/aPlayStates_ControllerComponent.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "game/PlayStates/aPlayStates_ViewportData.h"

class aPlayWorkingData
{
public:
    explicit aPlayWorkingData(aLevelWorkingData& levelData) : m_levelData(levelData) {}
    virtual ~aPlayWorkingData() = default;
    aPlayWorkingData(const aPlayWorkingData&) = delete;
    aPlayWorkingData& operator=(const aPlayWorkingData&) = delete;

    aLevelWorkingData* getLevelData() const { return &m_levelData; }
    // The level's players through their player and HUD interfaces; null
    // where the level has no such player or the object offers no such
    // interface.
    aiPlayer* getLogicalPlayer(std::int32_t n) { return aiPlayer::fromObject(m_level.getLogicalPlayer(n)); }
    const aiPlayer* getLogicalPlayer(std::int32_t n) const
    {
        return aiPlayer::fromObject(m_level.getLogicalPlayer(n));
    }
    aiPlayer* getActualPlayerObject(std::int32_t n)
    {
        return aiPlayer::fromObject(m_level.getActualPlayerObject(n));
    }
    aiPlayerHud* getLogicalPlayerHud(std::int32_t n)
    {
        return aiPlayerHud::fromObject(m_level.getLogicalPlayer(n));
    }
    // -1 when no object has the id or the object is no logical player.
    std::int32_t getLogicalPlayerNumberFromGameObjectId(std::int32_t id) const;
    std::int32_t getBankBalance(std::int32_t player) const { return m_bankBalances.get(player); }
    void setBankBalance(std::int32_t player, std::int32_t balance) { m_bankBalances.set(player, balance); }

    aLevelWorkingData& m_levelData;
    aCameraZoneSystem m_cameraZoneSystem;
    aCheckpointSystem m_checkpointSystem;
    kGameLevel m_level;
    aControllerComponent m_controllerComponent;
    aViewportData m_viewports;
    aBankBalances m_bankBalances;
};
