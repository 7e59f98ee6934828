#pragma once
// aMainMenuState: the hub of the menus (story, battle, tutorial, options,
// cheats, trophy room, credits), and the screen class of every menu entry
// that names none. A story request before the tutorial level is complete
// first offers the tutorial in an OK/Cancel prompt; the answer is carried
// out in the main menu's next tick after the prompt has closed. A quit
// request powers the console off, as its POWER button does: the game has no
// other way out of its own.
#include <cstdint>

#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/PromptStates/aPromptStates_ComponentText.h"

class aMainMenuState : public aBaseUiFaceState, public aiPromptStateOkCancelObject
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    enum eRequest : std::int32_t
    {
        GAME_MODE_NONE = 0,
        GAME_MODE_DIFFICULTY = 4,
        GAME_MODE_TUTORIAL = 5,
        GAME_MODE_PROMPT_OPEN = 6
    };

    aMainMenuState() = default;
    ~aMainMenuState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;
    bool handleInterrupts(aGameEngine&) override { return false; }
    void onOk() override;
    void onCancel() override;

    std::int32_t getGameModeRequest() const { return m_gameModeRequest; }

private:
    void onRequestOptions(aGameEngine& engine, const tMenuEvent& event);
    void onRequestStory(aGameEngine& engine, const tMenuEvent& event);
    void onRequestDM(aGameEngine& engine, const tMenuEvent& event);
    void onRequestCheats(aGameEngine& engine, const tMenuEvent& event);
    void onRequestXBL(aGameEngine&, const tMenuEvent&) {}
    void onRequestTutorial(aGameEngine& engine, const tMenuEvent& event);
    void onRequestTrophy(aGameEngine& engine, const tMenuEvent& event);
    void onRequestCredits(aGameEngine& engine, const tMenuEvent& event);
    void onRequestQuit(aGameEngine& engine, const tMenuEvent& event);
    void launchTutorial(aGameEngine& engine);
    void openDifficulty(aGameEngine& engine);
    long firstActivePort() const;

    std::int32_t m_gameModeRequest = GAME_MODE_NONE;
};
