#pragma once
// aCameraZoneSystem: the level's camera zones and one game camera per
// player, which follows that player's object.
// Limitations: only what the play states ask of it so far. It is not yet a
// level system and does not own the per-player camera-zone managers
// (aCameraZoneManager, which does the zone choice and the blending): the
// cameras are handed in by their owner, and following only records the
// object each player's camera is to follow (and whether it came by a
// character swap).
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/CameraSystem/aCameraSystem_GameCamera.h"

class kGameObject;

class aCameraZoneSystem
{
public:
    aCameraZoneSystem() = default;
    virtual ~aCameraZoneSystem() = default;
    aCameraZoneSystem(const aCameraZoneSystem&) = delete;
    aCameraZoneSystem& operator=(const aCameraZoneSystem&) = delete;

    bool initialise()
    {
        m_initialised = true;
        return true;
    }
    // Forgets the level's camera zones and what the cameras follow.
    void reset() { m_follow.clear(); }
    bool isInitialised() const { return m_initialised; }

    // The player's camera, made by its owner.
    void setGameCamera(std::int32_t player, aiGameCamera& camera);
    const ktArray<aiGameCamera*>& getGameCameras() const { return m_cameras; }

    void constructDefaultCamera(kGameObject& object, std::int32_t player) { follow(object, player, false); }
    void setToFollow(kGameObject& object, std::int32_t player) { follow(object, player, false); }
    // Following after a character swap.
    void swapToFollow(kGameObject& object, std::int32_t player) { follow(object, player, true); }
    // Null when the player's camera follows nothing.
    kGameObject* getFollowed(std::int32_t player, bool* swapped = nullptr) const;

private:
    struct tFollow
    {
        kGameObject* object = nullptr;
        bool swapped = false;
    };
    void follow(kGameObject& object, std::int32_t player, bool swapped);

    bool m_initialised = false;
    ktArray<aiGameCamera*> m_cameras;
    ktArray<tFollow> m_follow;
};
