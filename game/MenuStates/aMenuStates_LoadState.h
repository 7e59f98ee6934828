#pragma once
// aLoadState: the screen ("LOAD") on which the player picks the campaign's
// save slot. Each time it runs from the start it resets the campaign and
// drives one load session: while the save system waits for a slot the
// presentation moves between the three slots ("UIContract": "slotNum" from
// 1; "percentage", read from the slot's description; and "slotState",
// SLOT_EMPTY, SLOT_SAVED or SLOT_DAMAGED (a file that holds no whole,
// sound record), SLOT_UNREAD until the screen has looked and again once the slot
// is picked) and reports the choice with
// "onAttemptProceedLoad"; the chosen slot's record is loaded into
// the campaign, or an empty slot is taken for a new campaign, or the player
// goes on without a slot when there is no room. Then the main menu opens.
// Errors of the session become dialogs, as on the save screen. A session
// state is handled for at least its minimum time (loading 1.0 s, loaded
// 1.5 s); a state that comes and goes meanwhile is not handled. A record
// read whole but of another version, or with values the game never
// writes, is called damaged at once, never "Loaded." first.
#include <cstdint>

#include "engine/SaveSystem/kSaveSystem_DeviceManagerBase.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/MenuStates/aMenuStates_SaveDialog.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"

class aLoadState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    enum eMenuState : std::int32_t
    {
        MenuNone = 0,
        StartLoad = 1,
        Processing = 2,
        LoadFinished = 3,
        Finished = 5,
        SelectFile = 8,
        NoSlotSelected = 9,
        ReturnToWiiMenu = 10,
        WiiNoSpaceAvailable = 11,
        WiiNoSpaceAvailablePart2 = 12
    };
    static constexpr float INFO_LOADING_TIME = 1.0f;
    static constexpr float LOAD_SUCCESSFUL_TIME = 1.5f;
    static constexpr long SLOT_COUNT = 3;
    // What "slotState" says of the highlighted slot: nothing yet (not
    // looked at, or picked and being read, when the messages about it show
    // over the files and the panel would cut its status short), empty,
    // saved, or damaged (a file is there that holds no whole record).
    static constexpr long SLOT_UNREAD = 0;
    static constexpr long SLOT_EMPTY = 1;
    static constexpr long SLOT_SAVED = 2;
    static constexpr long SLOT_DAMAGED = 3;

    aLoadState() : aBaseUiFaceState(true, false) {}
    ~aLoadState() override = default;

    void onInitialise() override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine& engine) override;
    void onUpdate(float seconds, aGameEngine& engine) override;
    // The presentation, then the dialog showing over it.
    void render(const aGameEngine& engine) override;

    static float minimumDisplayTime(std::uint32_t sessionState);

    eMenuState getMenuState() const { return m_menuState; }
    std::uint32_t getCurrentSessionState() const { return m_currentSessionState; }
    const aSaveDialog& getDialog() const { return m_dialog; }
    bool isProceedRequested() const { return m_proceedRequested; }

private:
    void onAttempProceedLoad(aGameEngine& engine, const tMenuEvent& event);
    void runMenuState(aGameEngine& engine, float seconds);
    void processing(float seconds);
    void handleSessionState(std::uint32_t state);
    void chooseSlot();
    void showSlotPercentage();
    // The file choice and the load judge a file by the same checks: the
    // slot's data is as long as a record (and there is a buffer to read it
    // into) ...
    bool slotFitsARecord(unsigned long slot) const;
    // ... and the record read is one this game could have written: its
    // version, and every value inside within what the game writes (the
    // campaign model judges; with none, the version alone). A record
    // overwritten inside is damaged as one of another version is.
    // Why it is not goes into why, where given.
    bool holdsASoundRecord(kString* why = nullptr);
    // SLOT_EMPTY, SLOT_SAVED, or SLOT_DAMAGED when the load would refuse
    // the file (read into the load's buffer to tell).
    long lookAtSlot(unsigned long slot);

    aSaveDialog m_dialog;
    unsigned long m_deviceIndex = 0;
    unsigned long m_slot = 0;
    aSaveGameData m_saveBuffer;
    eMenuState m_menuState = MenuNone;
    float m_displayTimeLeft = 0.0f;
    std::uint32_t m_currentSessionState = 0;
    bool m_proceedRequested = false;
    long m_noSpaceTextId = 0;
    // The slot the file choice last looked at (-1: none since the session
    // started) and what it found.
    long m_lookedSlot = -1;
    // Why the record read was refused has been reported.
    bool m_refusalReported = false;
    long m_lookedState = SLOT_UNREAD;
};
