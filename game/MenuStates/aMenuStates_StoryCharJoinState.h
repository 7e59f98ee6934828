#pragma once
// aStoryCharJoinState: one or two players join a story level. Player 1 is
// the first active controller; another controller joins as player 2 with
// select and leaves with back; player 1's back leaves the screen and
// player 1's start launches the selected level with one or two players.
// Characters may be chosen only for a level the campaign marks complete
// and canon: up or down hands the choice to the other player, left and
// right move the choosing player's marker ("onLeft1"/"onRight2" and so on
// to the presentation, which answers "onLeft"/"onRight").
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/PromptStates/aPromptStates_ComponentText.h"

class aStoryCharJoinState : public aBaseUiFaceState, public aiPromptStateOkCancelObject
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aStoryCharJoinState() = default;
    ~aStoryCharJoinState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;
    void onPresentationLoaded() override;
    void onOk() override {}
    void onCancel() override {}

    long getPlayer1Port() const { return m_player1Port; }
    long getPlayer2Port() const { return m_player2Port; }
    bool canChangeCharacters() const { return m_canChangeCharacters; }
    bool isPlayer1Active() const { return m_player1Active; }
    const kToken& getPlayerCharacter(std::int32_t player) const { return m_playerCharacters[player]; }

private:
    void requestStart(long port, aGameEngine& engine);
    void handleAccept(long port);
    void handleCancel(long port, aGameEngine& engine);
    void handleLeft(long port);
    void handleRight(long port);
    void handleToggleUpDown(long port);
    bool isPlayerPort(long port) const
    {
        return port != -1 && (port == m_player1Port || port == m_player2Port);
    }
    void onLeft(aGameEngine& engine, const tMenuEvent& event);
    void onRight(aGameEngine& engine, const tMenuEvent& event);
    void moveMarker(std::int32_t step);

    long m_player1Port = -1;
    long m_player2Port = -1;
    bool m_canChangeCharacters = false;
    bool m_player1Active = false;
    kToken m_playerCharacters[2];
};
