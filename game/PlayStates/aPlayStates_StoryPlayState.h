#pragma once
// aStoryPlayState: the play state of a campaign act. The players start, and
// restart after a death or a reset, at the checkpoint last reached (kept in
// the level working data, so it outlives the play state); reaching a
// checkpoint banks the coins and saves each player's super power, given
// back when the act starts again; a completed act deposits the coins; kills are
// rewarded; a death plays one of the act's death tracks at random; statues
// and skins collected go to the campaign data, a new skin shown once. The
// statistics award achievements only when no cheat is active. The level's
// breakable wall and floor props are counted while it loads, so breaking
// them shares out the level's coins. A placed coin taken before a checkpoint
// is banked with the purse there and is not placed again when the act
// restarts; one taken after it comes back with the purse it was lost with.
// A player who starts the attempt with coins (a restart after coins were
// banked) sees the balance once the act shows, not only while it loads.
// aStoryCheckpointManager: the checkpoint the players have reached, held by
// a handle, so that one a level script destroys is current no more.
#include <cstdint>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

#include "game/PlayStates/aPlayStates_BankComponent.h"
#include "game/PlayStates/aPlayStates_KillRewardComponent.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PropSystem/aPropSystem_PropCounterSystem.h"

class aCheckpoint;
class aCheckpointSystem;
class kGameObject;

class aStoryCheckpointManager
{
public:
    virtual ~aStoryCheckpointManager() = default;
    void initialise(aCheckpointSystem& system) { m_system = &system; }
    // INVALID_CHECKPOINT_NUMBER when none is set.
    std::int32_t getCurrentCheckpoint() const;
    void setCurrentCheckpoint(std::int32_t number);
    void onCheckpointReached(std::int32_t number, std::int32_t player, aPlayerManager& players);

private:
    aCheckpointSystem* m_system = nullptr;
    // The checkpoint reached; the handle's object is always an aCheckpoint.
    kGameObjectHandle m_current;
    aCheckpoint* current() const;
};

class aStoryPlayState : public aPlayState
{
    TESSAN_DECLARE_TYPEINFO()

public:
    aStoryPlayState();
    ~aStoryPlayState() override;

    bool initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine& engine,
                    aiActHandler& actHandler) override;
    void tick(float seconds, aGameEngine& engine) override;
    void postLevelLoadCallback() override;
    void onPlayerDeath(std::int32_t player) override;
    void onLevelComplete() override;

    void message_checkpointReached(std::int32_t number, std::int32_t player);
    // The bank's transaction; money spent (a sale) also fires the world
    // UI's event "SALE", so that a level's world UI can answer a purchase.
    void message_bankTransaction(std::int32_t player, std::int32_t amount);
    void message_rareStatueCollected(std::int32_t player, kToken statue);
    void message_skinCollected(std::int32_t player, kToken skin);

    // The death track for a random r (0 to 32767) among count tracks.
    static std::int32_t deathTrackIndex(std::int32_t r, std::int32_t count);

    aStoryCheckpointManager& getCheckpoints() { return m_checkpoints; }
    aBankComponent& getBank() { return m_bank; }
    const aPropCounterSystem& getPropCounter() const { return m_propCounter; }
    // The checkpoint the players were set up at by the post-load callback.
    // Null once a level script destroyed it.
    const aCheckpoint* getStartCheckpoint() const { return static_cast<const aCheckpoint*>(m_start.get()); }

protected:
    // Whether the object is a coin the level places (not one spawned in play).
    virtual bool isPlacedCoin(const kGameObject& object) const;

private:
    // Leaves out the placed coins already banked and notes the others.
    void removeBankedCoins();
    // The placed coins gone since the load join the banked ones.
    void bankTakenCoins();
    // Puts a balance up again once the HUD screen is tied to its player.
    void showBalancesOnTiedHud();

    aStoryCheckpointManager m_checkpoints;
    aBankComponent m_bank;
    aKillRewardComponent m_killRewards;
    // Counts the level's breakable props while it loads (their coins).
    aPropCounterSystem m_propCounter;
    kGameObjectHandle m_start;
    // The ids of this attempt's placed coins not yet banked.
    ktArray<std::int32_t> m_placedCoins;
    // The players whose balance the load put up and whose HUD screen is not
    // yet tied to them: tying it takes down everything shown before.
    ktArray<std::int32_t> m_balancesAwaitingHud;
};
