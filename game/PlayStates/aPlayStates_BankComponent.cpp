#include "game/PlayStates/aPlayStates_BankComponent.h"

#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_StringConverter.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"

namespace
{
const aHudLayoutType::tLocation::tEnum APSBC_LOCATION = static_cast<aHudLayoutType::tLocation::tEnum>(2);

// In 64 bits: a balance past two million coins would wrap the shown
// thousands negative in 32.
kString APSBC_displayText(std::int32_t coins)
{
    return kStringConverter::toString<long>(static_cast<long>(coins) * aBankComponent::DISPLAY_MULTIPLIER);
}
} // namespace

void aBankComponent::initialise(aPlayWorkingData& workingData, aHudComponent& hud)
{
    m_hudIcons.setHud(hud);
    initialise(workingData, workingData.m_level, m_hudIcons);
}

void aBankComponent::initialise(aPlayWorkingData& workingData, kiGameLevel& level, aiHudIcons& icons)
{
    m_workingData = &workingData;
    m_level = &level;
    m_hud = &icons;
}

std::int32_t aBankComponent::calculateBalance(std::int32_t player) const
{
    if (!m_workingData)
        return 0;
    const aLevelWorkingData& act = *m_workingData->getLevelData();
    return m_workingData->getBankBalance(player) + act.getBankBalance(player) +
           act.getGameData().getBankBalance(player);
}

void aBankComponent::showCoinIcon(std::int32_t player, std::int32_t balance)
{
    m_hud->iconActiveSet(player, aHudComponent::getIconNameCoin(), APSBC_LOCATION, true, 0.0f);
    m_hud->iconMessageSet(player, aHudComponent::getIconNameCoin(), APSBC_displayText(balance), false);
}

void aBankComponent::onBankTransaction(std::int32_t player, std::int32_t amount)
{
    if (!m_workingData || !m_hud)
        return;
    kGameObject* object = m_level->getLogicalPlayer(player);
    if (!object)
        return;
    m_workingData->setBankBalance(player, m_workingData->getBankBalance(player) + amount);
    const std::int32_t total = calculateBalance(player);
    if (aiPlayer* shown = aiPlayer::fromObject(object))
        shown->updateBankBalance(total);
    showCoinIcon(player, total);
}

void aBankComponent::activatePurchaseHud(std::int32_t player, std::int32_t cost)
{
    if (!m_hud)
        return;
    const std::int32_t balance = calculateBalance(player);
    const kToken& coin = aHudComponent::getIconNameCoin();
    m_hud->iconActiveSet(player, coin, APSBC_LOCATION, true, 0.0f);
    m_hud->iconMessageColourSet(player, coin, cost > balance ? kColour(1.0f, 0.0f, 0.0f, 1.0f)
                                                             : kColour(0.0f, 1.0f, 0.0f, 1.0f));
    m_hud->iconMessageSet(player, coin, APSBC_displayText(balance), false);
    const kToken& price = aHudComponent::getIconNameCost();
    m_hud->iconActiveSet(player, price, APSBC_LOCATION, true, 0.0f);
    m_hud->iconMessageSet(player, price, APSBC_displayText(cost), false);
    incrementHudActiveRequests(player, 1);
}

void aBankComponent::deactivatePurchaseHud(std::int32_t player)
{
    incrementHudActiveRequests(player, -1);
    if (getHudActiveRequests(player) > 0 || !m_hud)
        return;
    const kToken& coin = aHudComponent::getIconNameCoin();
    const kToken& price = aHudComponent::getIconNameCost();
    m_hud->iconDeactiveSet(player, coin);
    m_hud->iconDeactiveSet(player, price);
    m_hud->iconMessageSet(player, coin, kString(), false);
    m_hud->iconMessageSet(player, price, kString(), false);
    m_hud->iconMessageColourSet(player, coin, kColour::WHITE);
}

void aBankComponent::depositBalanceInLevelBank()
{
    if (!m_workingData || !m_level)
        return;
    aLevelWorkingData& act = *m_workingData->getLevelData();
    for (std::int32_t n = 0; n < m_level->getLogicalPlayerCount(); ++n)
    {
        if (!m_level->getLogicalPlayer(n))
            continue;
        act.setBankBalance(n, act.getBankBalance(n) + m_workingData->getBankBalance(n));
        m_workingData->setBankBalance(n, 0);
    }
}

void aBankComponent::incrementHudActiveRequests(std::int32_t player, std::int32_t delta)
{
    m_purchaseHudRequests.get(player) += delta;
}

std::int32_t aBankComponent::getHudActiveRequests(std::int32_t player) const
{
    const auto* found = m_purchaseHudRequests.find(player);
    return found == m_purchaseHudRequests.end() ? 0 : found->data();
}
