// The pickups every kind of player handles alike.
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/UtilitySystem/aUtilitySystem_MessageArgs.h"

namespace
{
const kToken COLLECTED_HEALTH("event_pickupCollectedHealth");
const kToken COLLECTED_COIN("event_pickupCollectedCoin");
const kToken BANK_TRANSACTION("message_bankTransaction");
} // namespace

bool aPlayer::canPickUpHealth() const
{
    // Strictly less, so a player at full health leaves the pickup alone.
    return m_life.getHealth() < m_life.getMaxHealth();
}

bool aPlayer::canPickUpInventoryItem() const
{
    const kiGameLevel* level = getGameLevel();
    // Needs both a level and an inventory in it; without a level the answer is false.
    return level && level->getInventory() != nullptr;
}

void aPlayer::recordEvent(const kToken& event)
{
    if (kiGameLevel* level = getGameLevel())
        level->recordGameplayEvent(event, getID(), -1);
}

void aPlayer::broadcastToLevel(const kToken& name, const kMessageVariantArray& args) const
{
    if (const kiGameLevel* level = getGameLevel())
        level->broadcastLevelEvent(name, args);
}

void aPlayer::pickUpHealth(float value, const kToken&)
{
    recordEvent(COLLECTED_HEALTH);
    playSoundCue(getArchetype().getSoundCueNamePickupHealth());
    // The archetype's multiplier scales the pickup: a value of 20 with a multiplier of 0.5 heals
    // 10.
    m_life.receiveHealing(value * getArchetype().getDifficultyHealthMultiplier());
}

void aPlayer::pickUpCoin()
{
    recordEvent(COLLECTED_COIN);
    playSoundCue(getArchetype().getSoundCueNamePickupCoin());
    const kiGameLevel* level = getGameLevel();
    // The arguments are the player's logical number, then the amount, one coin. The -1 for a
    // missing level only keeps the expression valid, since broadcastToLevel sends nothing without
    // a level.
    broadcastToLevel(
        BANK_TRANSACTION,
        aMessageArgs(level ? level->getLogicalPlayerNumberFromGameObject(*this) : -1, std::int32_t(1)));
}
