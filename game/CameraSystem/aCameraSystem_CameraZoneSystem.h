#pragma once
// aCameraZoneSystem: the level system that owns one camera-zone manager per
// logical player (aCameraZoneManager: the zone choice, the blending and the
// player's engine camera). The level makes the managers when the system is
// registered with it, ticks them with its other systems and deletes them
// when it goes; the play states reach a player's manager through the
// player index.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/CameraSystem/aCameraSystem_GameCamera.h"

class aCameraZoneManager;
class kGameObject;

class aCameraZoneSystem : public kiGameLevelSystem
{
public:
    aCameraZoneSystem() = default;
    ~aCameraZoneSystem() override;
    aCameraZoneSystem(const aCameraZoneSystem&) = delete;
    aCameraZoneSystem& operator=(const aCameraZoneSystem&) = delete;

    // Takes an interest in the players.
    bool initialise();
    bool isInitialised() const { return m_initialised; }

    // One manager per logical player of the level; when one cannot be
    // allocated, none is kept.
    void onLevelRegister(kiGameLevel& level) override;
    void onLevelDeregister(kiGameLevel& level) override;
    // The managers in player order.
    void tick(float dt) override;
    void onGameObjectCreate(kGameObject&) override {}
    void onGameObjectDestroy(kGameObject&) override {}
    ktTokenMask<kObjectMask> getObjectsOfInterest() const override { return m_objectsOfInterest; }

    // Each forwards to the player's manager; a player without one is
    // passed over.
    void constructDefaultCamera(kGameObject& object, std::int32_t player);
    void setToFollow(kGameObject& object, std::int32_t player);
    // Following after a character swap: the view is kept.
    void swapToFollow(kGameObject& object, std::int32_t player);
    // Every manager stops following.
    void reset();
    // The managers' default cameras in player order, those without one
    // left out.
    ktArray<aiGameCamera*> getGameCameras() const;

    // Null for a player without a manager.
    aCameraZoneManager* getManager(std::int32_t player) const;
    std::int32_t getManagerCount() const { return m_managers.getCount(); }

private:
    void deleteManagers();

    ktArray<aCameraZoneManager*> m_managers;
    ktTokenMask<kObjectMask> m_objectsOfInterest;
    bool m_initialised = false;
};
