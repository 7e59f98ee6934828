#pragma once
// aBankComponent: the coins of each logical player during a story attempt.
// A balance is the attempt's purse plus the act's bank plus the campaign's
// bank; only the purse and the act bank change here. Balances and costs
// are shown on the HUD times 1000. A purchase display stays open until it
// has been closed as often as it was opened.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/PlayStates/aPlayStates_HudIcons.h"

class aPlayWorkingData;
class kiGameLevel;

class aBankComponent
{
public:
    // Coins are shown in thousands.
    static constexpr std::int32_t DISPLAY_MULTIPLIER = 1000;

    aBankComponent() = default;
    virtual ~aBankComponent() = default;
    aBankComponent(const aBankComponent&) = delete;
    aBankComponent& operator=(const aBankComponent&) = delete;

    // The level is the working data's.
    void initialise(aPlayWorkingData& workingData, aHudComponent& hud);
    // The same with the level and the HUD's icons given directly.
    void initialise(aPlayWorkingData& workingData, kiGameLevel& level, aiHudIcons& icons);

    // Nothing for a player number without a player object.
    void onBankTransaction(std::int32_t player, std::int32_t amount);
    void activatePurchaseHud(std::int32_t player, std::int32_t cost);
    void deactivatePurchaseHud(std::int32_t player);
    std::int32_t calculateBalance(std::int32_t player) const;
    // Every logical player's purse into the act bank.
    void depositBalanceInLevelBank();

    void incrementHudActiveRequests(std::int32_t player, std::int32_t delta);
    std::int32_t getHudActiveRequests(std::int32_t player) const;

private:
    void showCoinIcon(std::int32_t player, std::int32_t balance);

    aPlayWorkingData* m_workingData = nullptr;
    kiGameLevel* m_level = nullptr;
    aiHudIcons* m_hud = nullptr;
    aHudComponentIcons m_hudIcons;
    ktArrayMap<std::int32_t, std::int32_t> m_purchaseHudRequests;
};
