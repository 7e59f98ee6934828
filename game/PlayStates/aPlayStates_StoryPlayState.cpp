/*
 * Ties a campaign act to its checkpoints, coins and kill rewards. The constructor binds messages
 * to this state and its components, initialise hands those components the working data, and
 * postLevelLoadCallback restores what earlier attempts left in the level data. Reaching a
 * checkpoint writes the other way: checkpoint number, purse, taken coins and super power go into
 * that same level data for the next attempt to read. Coins are remembered by object id, so the
 * scheme relies on a placed coin having the same id each time the level loads.
 */
#include "game/PlayStates/aPlayStates_StoryPlayState.h"

#include <cmath>

#include "engine/External/kExternal_System.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/GuiSystem/aGuiSystem_WorldLevel.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "game/PlayStates/aPlayStates_HudComponentViewport.h"
#include "game/PickupSystem/aPickupSystem_Archetypes.h"
#include "game/PickupSystem/aPickupSystem_Pickup.h"

TESSAN_DEFINE_TYPEINFO(aStoryPlayState, aPlayState)

namespace
{
constexpr float APSSPS_SKIN_TEXT_SECONDS = 5.0f;
// The world UI's event for a sale.
const kToken WORLD_UI_SALE("SALE");
} // namespace

aStoryPlayState::~aStoryPlayState()
{
    // The level goes while the bank and the checkpoints it sends to are
    // still there. A load that failed before its end left the prop counter
    // registered with the level: it lets go first, while the level is there.
    if (getWorkingData())
        m_propCounter.loadedLevel(level());
    // The members of this class are destroyed before the base destructor runs, so leaving this
    // call to the base would be too late.
    tearDown();
}

aCheckpoint* aStoryCheckpointManager::current() const
{
    // The cast is valid because setCurrentCheckpoint alone assigns the handle. A null stays null
    // through it, so callers only need to test the result.
    return static_cast<aCheckpoint*>(m_current.get());
}

std::int32_t aStoryCheckpointManager::getCurrentCheckpoint() const
{
    const aCheckpoint* checkpoint = current();
    return checkpoint ? checkpoint->getNumber() : aCheckpoint::INVALID_CHECKPOINT_NUMBER;
}

// Does nothing before initialise. A number without a checkpoint yields null, after which
// getCurrentCheckpoint reports INVALID_CHECKPOINT_NUMBER.
void aStoryCheckpointManager::setCurrentCheckpoint(std::int32_t number)
{
    if (m_system)
        m_current = m_system->getCheckpoint(number);
}

void aStoryCheckpointManager::onCheckpointReached(std::int32_t number, std::int32_t player,
                                                  aPlayerManager& players)
{
    if (!m_system)
        return;
    setCurrentCheckpoint(number);
    // The lookup above may have found nothing, and the players are told only about a checkpoint
    // that exists.
    if (aCheckpoint* checkpoint = current())
        players.checkpointReached(*checkpoint, player);
}

aStoryPlayState::aStoryPlayState()
{
    kABCHeap& heap = getHeap();
    registerMessage(kToken("message_checkpointReached"),
                    ktMessageFunc(this, &aStoryPlayState::message_checkpointReached, heap));
    registerMessage(kToken("message_rareStatueCollected"),
                    ktMessageFunc(this, &aStoryPlayState::message_rareStatueCollected, heap));
    registerMessage(kToken("message_skinCollected"),
                    ktMessageFunc(this, &aStoryPlayState::message_skinCollected, heap));
    // This message goes straight to the player manager, and the bank and kill messages below go to
    // members, so none of them passes through a method of this class.
    registerMessage(kToken("message_resetPlayersOnNextTick"),
                    ktMessageFunc(&getPlayerManager(), &aPlayerManager::resetPlayersOnNextTick, heap));
    registerMessage(kToken("message_bankTransaction"),
                    ktMessageFunc(this, &aStoryPlayState::message_bankTransaction, heap));
    registerMessage(kToken("message_purchaseHudActivate"),
                    ktMessageFunc(&m_bank, &aBankComponent::activatePurchaseHud, heap));
    registerMessage(kToken("message_purchaseHudDeactivate"),
                    ktMessageFunc(&m_bank, &aBankComponent::deactivatePurchaseHud, heap));
    registerMessage(kToken("message_enemyDeath"),
                    ktMessageFunc(&m_killRewards, &aKillRewardComponent::onEnemyDeath, heap));
    registerMessage(kToken("message_stunnedEnemyDeath"),
                    ktMessageFunc(&m_killRewards, &aKillRewardComponent::onStunnedEnemyDeath, heap));
}

bool aStoryPlayState::initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine& engine,
                                 aiActHandler& actHandler)
{
    // The base runs first because everything below uses the working data, HUD and level it sets
    // up.
    if (!aPlayState::initialise(levelData, options, engine, actHandler))
        return false;
    m_checkpoints.initialise(getWorkingData()->m_checkpointSystem);
    m_bank.initialise(*getWorkingData(), getHud());
    aiGamePlayEventRecorder& recorder = levelData.getGameData().getRecorder();
    m_killRewards.initialise(level(), getHud(), recorder);
    getPlayerManager().setBankComponent(&m_bank);
    // The flag is only ever switched on here; with a cheat active the recorder keeps whatever
    // setting it had.
    if (options.getLevelOptions().m_cheats.isEmpty())
        recorder.setShouldAwardAchievements(true);
    recorder.setShouldRevertToCheckpointOnDeath(true);
    // Paired with loadedLevel in postLevelLoadCallback. The destructor calls loadedLevel as well,
    // even after a normal load, so that method has to tolerate a second call.
    m_propCounter.loadingLevel(level());
    return true;
}

void aStoryPlayState::postLevelLoadCallback()
{
    m_propCounter.loadedLevel(level());
    // Has to run before play begins, so that the list of placed coins is complete before one can
    // be taken.
    removeBankedCoins();
    aLevelWorkingData& levelData = *getWorkingData()->getLevelData();
    m_checkpoints.setCurrentCheckpoint(levelData.m_currentCheckpoint);
    aCheckpointSystem& system = getWorkingData()->m_checkpointSystem;
    aCheckpoint* start = system.getCheckpoint(m_checkpoints.getCurrentCheckpoint());
    // Covers a stored number that matches no checkpoint in this level. If there is no checkpoint 0
    // either, start stays null and is passed on as null.
    if (!start)
        start = system.getCheckpoint(0);
    m_start = start;
    getPlayerManager().setupPlayers(start);
    aPlayState::postLevelLoadCallback();
    m_balancesAwaitingHud.setCount(0);
    for (std::int32_t n = 0; n < level().getLogicalPlayerCount(); ++n)
    {
        // A transaction of 0 moves no money and serves only to put the balance on the HUD. The
        // player is also queued, so that showBalancesOnTiedHud can repeat this later.
        m_bank.onBankTransaction(n, 0);
        m_balancesAwaitingHud.add(n);
        if (aiPlayer* p = getPlayerManager().getPlayer(true, n))
            p->setHappySuperPower(levelData.getSavedHappySuperPowerPoints(n),
                                  levelData.getSavedHappySuperPowerLevel(n));
    }
}

// Commits the progress of the attempt. The purse and the taken coins are banked in the same call
// so that the two records agree: a coin whose value was kept must not be placed again, and one
// whose value is lost must come back.
void aStoryPlayState::message_checkpointReached(std::int32_t number, std::int32_t player)
{
    getWorkingData()->getLevelData()->m_currentCheckpoint = number;
    m_checkpoints.onCheckpointReached(number, player, getPlayerManager());
    getWorkingData()->getLevelData()->getGameData().getRecorder().checkpointReached();
    m_bank.depositBalanceInLevelBank();
    bankTakenCoins();
    aLevelWorkingData& levelData = *getWorkingData()->getLevelData();
    for (std::int32_t n = 0; n < level().getLogicalPlayerCount(); ++n)
        if (aiPlayer* p = getPlayerManager().getPlayer(true, n))
            levelData.saveHappySuperPower(n, p->getHappySuperPowerPoints(), p->getHappySuperPowerLevel());
}

// Compares the exact type, so a class derived from aPickup is refused. That check also makes the
// archetype cast below valid, and a pickup without an archetype does not count as a coin.
bool aStoryPlayState::isPlacedCoin(const kGameObject& object) const
{
    // Spawned coins (a bouncy kind) vanish with the attempt anyway.
    if (object.typeinfo() != &aPickup::s_typeinfo)
        return false;
    const auto* kind = static_cast<const aPickupArchetype*>(object.getArchetype());
    return kind && kind->getPickupMessage() == kToken("GoldCoin");
}

void aStoryPlayState::removeBankedCoins()
{
    m_placedCoins.setCount(0);
    kGameObjectManager& objects = level().getGameObjectManager();
    const ktArray<std::int32_t>& banked = getWorkingData()->getLevelData()->m_bankedCoinPickups;
    // The id may find no object, or one that is not a coin, so both are checked before anything is
    // destroyed.
    for (const std::int32_t id : banked)
        if (kGameObject* coin = objects.getGameObject(id); coin && isPlacedCoin(*coin))
            objects.destroyGameObject(*coin);
    // Every object the level placed is in one of these lists right after the load.
    auto note = [&](const kGameObjectManager::tObjectList& list)
    {
        // Coins destroyed in the loop above can still be in these lists until the next update.
        // Without the isDying test they would be noted as untaken and banked a second time at the
        // next checkpoint.
        for (kGameObject& object : list)
            if (!object.isDying() && isPlacedCoin(object))
                m_placedCoins.add(object.getID());
    };
    note(objects.getInactiveList());
    for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
        note(objects.getActiveList(order));
}

void aStoryPlayState::bankTakenCoins()
{
    kGameObjectManager& objects = level().getGameObjectManager();
    ktArray<std::int32_t>& banked = getWorkingData()->getLevelData()->m_bankedCoinPickups;
    // The index advances only past a coin that is kept, since removal moves another entry into the
    // current slot. With ids 4, 7, 9 and coin 7 taken, 4 is kept at index 0, 7 is banked at index
    // 1, and index 1 is then looked at again for 9. Removing a banked id also keeps later
    // checkpoints from adding it twice.
    for (std::int32_t i = 0; i < m_placedCoins.getCount();)
    {
        // A coin taken is destroyed at once (and deleted at the next update).
        const kGameObject* coin = objects.getGameObject(m_placedCoins[i]);
        if (coin && !coin->isDying())
        {
            ++i;
            continue;
        }
        banked.add(m_placedCoins[i]);
        m_placedCoins.remove(m_placedCoins.begin() + i);
    }
}

void aStoryPlayState::message_bankTransaction(std::int32_t player, std::int32_t amount)
{
    m_bank.onBankTransaction(player, amount);
    // Only negative amounts count as sales, so coins gained and the zero transactions used to
    // refresh the HUD fire no event.
    if (amount < 0)
        if (aUiFaceWorldLevel* worldUi = getWorldUi())
            if (aUiFaceWorld* ui = worldUi->getUi())
                ui->fireEvent(WORLD_UI_SALE);
}

std::int32_t aStoryPlayState::deathTrackIndex(std::int32_t r, std::int32_t count)
{
    // Scales r to the range 0 to count. With 3 tracks, r = 16383 gives 1.49 and so index 1, while
    // r = 32767 gives exactly 3, one past the end, which the clamp below turns into 2. A count of
    // 0 would return -1, so callers must rule out an empty list first.
    const std::int32_t index =
        static_cast<std::int32_t>(std::floor(r / 32767.0 * static_cast<double>(count)));
    return index >= count ? count - 1 : index;
}

void aStoryPlayState::onPlayerDeath(std::int32_t player)
{
    getPlayerManager().onPlayerDeath();
    const ktArray<kTokenPath>& tracks = getOptions()->getLevelOptions().m_audio.getDeathTracks();
    if (!tracks.isEmpty())
        getMusicManager().playSpecificTrack(tracks[deathTrackIndex(kSystem::rand(), tracks.getCount())]);
    if (!isNetworkPlay() && level().getLogicalPlayerCount() > 1)
        message_putTextInViewportWaitCheckPoint(player);
    aPlayState::onPlayerDeath(player);
}

void aStoryPlayState::onLevelComplete()
{
    // Deposited before the base call, so the base completes the act with the purse already in the
    // level bank.
    m_bank.depositBalanceInLevelBank();
    aPlayState::onLevelComplete();
}

void aStoryPlayState::tick(float seconds, aGameEngine& engine)
{
    aPlayState::tick(seconds, engine);
    showBalancesOnTiedHud();
    m_killRewards.tick(seconds);
}

// Each waiting player meets one of three cases. Without a HUD the entry is dropped and nothing is
// shown; with a HUD whose screen is missing or has no player yet, it waits for a later tick; once
// the screen is tied, the entry is removed and a balance other than 0 is shown once.
void aStoryPlayState::showBalancesOnTiedHud()
{
    const aHudComponentImp* hud = getHud().getImp();
    for (std::int32_t i = 0; i < m_balancesAwaitingHud.getCount();)
    {
        const std::int32_t player = m_balancesAwaitingHud[i];
        const aHudComponentViewport* screen = hud ? hud->viewportGet(player) : nullptr;
        if (hud && (!screen || screen->getPlayer().isEmpty()))
        {
            ++i;
            continue;
        }
        m_balancesAwaitingHud.remove(m_balancesAwaitingHud.begin() + i);
        // A balance of 0 stays off the screen, as at an act's first start,
        // until a coin changes it.
        if (hud && m_bank.calculateBalance(player) != 0)
            m_bank.onBankTransaction(player, 0);
    }
}

void aStoryPlayState::message_rareStatueCollected(std::int32_t player, kToken statue)
{
    getWorkingData()->getLevelData()->getGameData().recordStatueCollected(player, statue);
}

void aStoryPlayState::message_skinCollected(std::int32_t player, kToken skin)
{
    // The list is shared by all players, so a skin one player has collected is neither announced
    // nor added again when another collects it.
    ktArray<kToken>& skins = getWorkingData()->getLevelData()->getGameData().m_skinsCollected;
    for (const kToken& known : skins)
        if (known == skin)
            return;
    getHud().putTextInViewport(player, aHudLayoutType::tLocation::BOTTOM_CENTRE,
                               getHud().getSkinCollectedText(), APSSPS_SKIN_TEXT_SECONDS);
    skins.add(skin);
}
