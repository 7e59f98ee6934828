#pragma once
// aDMCharJoinState: two to four players join a battle. The controller that
// opened the screen joins at once, others join with select; every joined
// controller's select, back and directions go to the presentation as
// numbered events ("onAccept3" for port 2), and the presentation keeps each
// player's readiness and character ("p%dready", "p%dcharacter") and calls
// back "onDeactivateController" when a player leaves. Start from anyone
// launches the battle once two to four have joined and all are ready.
// After a battle the controllers still active rejoin with their characters.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/PromptStates/aPromptStates_ComponentText.h"

class aDMCharJoinState : public aBaseUiFaceState, public aiPromptStateOkCancelObject
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    static constexpr std::int32_t MAX_PLAYERS = 4;

    aDMCharJoinState() = default;
    ~aDMCharJoinState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;
    void onPresentationLoaded() override;
    void onOk() override {}
    void onCancel() override {}

    const ktArray<long>& getJoinedPorts() const { return m_joinedPorts; }
    long getScreenOwnerPort() const { return m_screenOwnerPort; }

private:
    void handleAlreadyActivated();
    void activateControllerPort(long port);
    void updateDisplayPrompts();
    void fireForPort(const char* event, long port);
    void attemptStart(aGameEngine& engine);
    void onDeactivateController(aGameEngine& engine, const tMenuEvent& event);
    void onIgnored(aGameEngine&, const tMenuEvent&) {}

    ktArray<long> m_joinedPorts;
    long m_screenOwnerPort = 0;
    long m_minimumPlayers = 2;
    kToken m_playerCharacters[MAX_PLAYERS];
};
