#pragma once
// aPlayerManager: the player characters of one attempt at an act. It makes
// the player objects at the checkpoints, decides who is present, hands out
// controllers, applies cheats and camera preferences, swaps a lone player's
// active character with a waiting one (by button, 2 s apart, or once per
// checkpoint when the active one dies), pops the play state when nobody is
// left alive, revives and teleports players at checkpoints, and keeps co-op
// players within reach of player 0 when asked to.
// aPlayerCheatApplier: the four cheats, each a player setter called with
// true.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"

class aBankComponent;
class aCheckpoint;
class aGameEngine;
class aGameState;
class aPlayOptions;
class aPlayWorkingData;
class aiController;
class kGameObject;
class kiGameLevel;

class aPlayerCheatApplier
{
public:
    static void applyInvisibleCheat(aiPlayer& player) { player.setCheatInvisible(true); }
    static void applyInvincibleCheat(aiPlayer& player) { player.setCheatInvincible(true); }
    static void applyUnlimitedAmmoCheat(aiPlayer& player) { player.setCheatUnlimitedAmmo(true); }
    static void applyUnlimitedPowerUpCheat(aiPlayer& player) { player.setCheatUnlimitedPowerUp(true); }
};

class aPlayerManager
{
public:
    static const kToken FUNCNAME_MESSAGE_TELEPORT;
    static const kVectorF3 SWAP_IN_POSITION_ADJUSTMENT;
    static const kToken FADE_STRING;
    static const kToken DEATHMATCH_PLAYER_PREFIX;
    static const kToken INVISIBLE_CHEAT_NAME;
    static const kToken INVINCIBLE_CHEAT_NAME;
    static const kToken UNLIMITED_AMMO_CHEAT_NAME;
    static const kToken UNLIMITED_POWER_UP_CHEAT_NAME;
    static const kToken CONTROLLER_SWAP_BUTTON;
    static constexpr float PLAYER_SWAP_CONTROLLER_DENIAL_PERIOD = 0.5f;
    static constexpr float TETHER_TELEPORT_CONTROLLER_DENIAL_PERIOD = 1.0f;
    static constexpr float SWAP_COOLDOWN = 2.0f;
    static constexpr float DEATH_TIMER = 3.0f;
    static constexpr float CONSTRAINT_MARGIN = 10.0f;

    aPlayerManager() = default;
    virtual ~aPlayerManager();
    aPlayerManager(const aPlayerManager&) = delete;
    aPlayerManager& operator=(const aPlayerManager&) = delete;

    // The level is the working data's.
    bool initialise(aPlayOptions& options, aPlayWorkingData& workingData, aGameState& owner,
                    bool constrainPlayers);
    // The same with the level given directly.
    bool initialise(aPlayOptions& options, aPlayWorkingData& workingData, kiGameLevel& level,
                    aGameState& owner, bool constrainPlayers);
    void setBankComponent(aBankComponent* bank) { m_bank = bank; }

    void setupPlayers(aCheckpoint* checkpoint);
    void setupPlayers(const ktArray<aCheckpoint*>& checkpoints);
    void initialisePlayerPresense();
    void initialiseCamera();
    void applyPlayerPreferences();

    void tick(float dt, aGameEngine& engine);
    void onPlayerDeath() { m_deathTimer = DEATH_TIMER; }
    void resetPlayersOnNextTick() { m_popRequested = true; }
    // playerNumber: a logical player outside the checkpoint's zone, or -1.
    void checkpointReached(const aCheckpoint& checkpoint, std::int32_t playerNumber);

    aiPlayer* getPlayer(bool logical, std::int32_t n) const;
    kGameObject* getPlayerAsGameObject(bool logical, std::int32_t n) const;
    kVectorF3 getPlayerPos(bool logical, std::int32_t n) const;
    std::int32_t getLogicalPlayerNumberFromGameObjectId(std::int32_t id) const;
    // n below the logical player count: that player's HUD view; beyond it,
    // the stored characters' mementos in key order. Null without one.
    aiPlayerHud* getPlayerHud(std::int32_t n) const;
    std::int32_t getPlayerHudCount() const;
    // Each tick: the players' views need nothing of the manager.
    void updatePlayerView(float) {}

    // The rotation that turns a character's forward axis (0, -1, 0) onto
    // the direction by the shortest arc.
    static kQuatF4 faceRotation(const kVectorF3& direction);

    bool isSwapEnabled() const { return m_swapEnabled; }
    bool isSwapRequested() const { return m_swapRequested; }
    bool isPopRequested() const { return m_popRequested; }
    float getDeathTimer() const { return m_deathTimer; }
    const ktArrayMap<kToken, aPlayerMemento>& getStoredCharacters() const { return m_stored; }
    std::int32_t getPendingControllerCount() const { return m_pendingControllers.getCount(); }

private:
    kGameObject* createPlayerGameObject(const kToken& archetype, const kTransform& transform, const kToken& name);
    void computeSwapEnabled();
    void updatePlayerDeath(float dt, aGameEngine& engine);
    void onPlayerDeathTimerElapsed();
    void updatePlayerSwap(float dt);
    void updatePlayerConstraint(float dt);
    void updatePendingControllers(float dt);
    void swapActivePlayerOut(aiPlayer& player, kGameObject& object);
    // False when no character came in.
    bool swapWaitingPlayerIn(const kTransform& where);
    void teleportPlayer(kGameObject& object, std::int32_t n, const aCheckpoint& checkpoint);
    void sendTeleport(kGameObject& object, const kVectorF3& destination);
    void queueController(aiController* controller, float delay);
    std::int32_t getGameMode() const;

    aPlayOptions* m_options = nullptr;
    aPlayWorkingData* m_workingData = nullptr;
    aGameState* m_owner = nullptr;
    kiGameLevel* m_level = nullptr;
    aBankComponent* m_bank = nullptr;
    float m_swapCooldown = SWAP_COOLDOWN;
    bool m_swapRequested = false;
    bool m_swapEnabled = false;
    bool m_popRequested = false;
    bool m_constrainPlayers = false;
    ktArrayMap<kToken, aPlayerMemento> m_stored;
    ktArray<ktPair<float, aiController*>> m_pendingControllers;
    float m_deathTimer = 0.0f;
};
