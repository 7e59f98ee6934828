#pragma once
// aSaveState: the screen that, after an act outside battle mode, offers to
// save the campaign ("SAVESTATE", pushed by the root menu state below the
// results screen, so it runs once the act and the results are gone). It
// shows the presentation's save prompt and progress warning
// ("LayerControlContract": "showSavePrompt", "showProgressWarningPrompt";
// the presentation answers "onStatusOk" / "onStatusCancel"), then drives one
// save session: every state the session reports becomes a dialog or an
// answer, the campaign's record is written into its slot with a title
// carrying the percentage complete, and the screen pops itself when done.
// Session states are handled in the order reported, each at least once;
// the saving message stays at least 3.0 s and the success message 1.5 s,
// while newer states wait in a queue.
// Nothing is saved (the screen pops at its first update) when the campaign
// has no slot, the act was not completed, the player's user is not signed
// in or a cheat is active. The root menu state makes the screen directly
// and hands it itself as the menu services, from which the screen takes
// the campaign model (getCampaignModel) unless it was made with one.
#include <cstdint>

#include "engine/SaveSystem/kSaveSystem_DeviceManagerBase.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/MenuStates/aMenuStates_SaveDialog.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"

class aGameMediator;

class aSaveState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()

    enum eMenuState : std::int32_t
    {
        MenuNone = 0,
        SaveQuery = 1,
        StartSave = 2,
        ProcessingData = 3,
        SaveFinished = 4,
        ConfirmDontSave = 7
    };
    static constexpr float INFO_SAVING_TIME = 3.0f;
    static constexpr float SAVE_SUCCESSFUL_TIME = 1.5f;
    static const kToken STATUSCONTRACT_CLASS;

    aSaveState() : aBaseUiFaceState(true, true) {}
    explicit aSaveState(aGameMediator& campaignModel) : aBaseUiFaceState(true, true), m_campaignModel(&campaignModel)
    {
    }
    ~aSaveState() override = default;

    void onInitialise() override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine& engine) override;
    void onUpdate(float seconds, aGameEngine& engine) override;
    // The presentation, then the dialog showing over it.
    void render(const aGameEngine& engine) override;
    bool handleInterrupts(aGameEngine&) override { return false; }

    // The minimum time a session state stays handled.
    static float minimumDisplayTime(std::uint32_t sessionState);

    eMenuState getMenuState() const { return m_menuState; }
    aGameMediator* getCampaignModel() const { return m_campaignModel; }
    std::uint32_t getCurrentSessionState() const { return m_currentSessionState; }
    const ktArray<std::uint32_t>& getSessionQueue() const { return m_sessionQueue; }
    const aSaveDialog& getDialog() const { return m_dialog; }
    const aSaveGameData& getSaveBuffer() const { return m_saveBuffer; }

private:
    void onOk(aGameEngine& engine, const tMenuEvent& event);
    void onCancel(aGameEngine& engine, const tMenuEvent& event);
    bool firstUpdateEndsScreen();
    void runMenuState(aGameEngine& engine, float seconds);
    void processData(float seconds);
    void handleSessionState(std::uint32_t state);
    void writeRecord();
    // Player 0's controller, or any controller while no player has one;
    // edges only.
    static bool saveDirectionTriggered(const kToken& pad, const kToken& stick);
    static bool saveButtonTriggered(const kToken& input);

    aSaveDialog m_dialog;
    aGameMediator* m_campaignModel = nullptr;
    unsigned long m_deviceIndex = 0;
    unsigned long m_slot = 0;
    bool m_okPressed = false;
    bool m_cancelPressed = false;
    float m_displayTimeLeft = 0.0f;
    std::uint32_t m_currentSessionState = 0;
    ktArray<std::uint32_t> m_sessionQueue;
    aSaveGameData m_saveBuffer;
    eMenuState m_menuState = MenuNone;
    bool m_firstUpdate = true;
};
