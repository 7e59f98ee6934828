#pragma once
// aReconnectState: covers the menus while an active controller is
// unplugged, naming it ("Controller 2 has been disconnected…" on
// "LayerControlContract"), and closes itself as soon as that controller is
// back (at once when none was missing). It checks no controllers and
// handles no interrupts of its own. Made with the campaign model, it keeps
// it without consulting it; the root menu state makes it without.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aGameMediator;

class aReconnectState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()

    aReconnectState() : aBaseUiFaceState(false, false) {}
    explicit aReconnectState(aGameMediator& campaignModel)
        : aBaseUiFaceState(false, false), m_campaignModel(&campaignModel)
    {
    }
    ~aReconnectState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;

    long getDisconnectedPort() const { return m_disconnectedPort; }
    aGameMediator* getCampaignModel() const { return m_campaignModel; }

private:
    aGameMediator* m_campaignModel = nullptr;
    long m_disconnectedPort = -1;
};
