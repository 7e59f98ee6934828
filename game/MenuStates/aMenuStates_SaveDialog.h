#pragma once
// aSaveDialog: the message box of the save and load screens. A screen
// records a dialog for the save-session state that raised it (title, body
// and button texts, its kind, the menu states its answers lead to, and
// whether the answer also goes to the save system); the dialog shows at the
// end of the screen's update and is answered with the menu actions of any
// controller. The texts come by number from the collection
// "LOAD_SAVE_DIALOGS_WII.XML" of the current language; a number the
// collection lacks gives the empty text. The dialog is the text prompt's
// own panel and texts, which the screen draws over its presentation.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/SaveSystem/kSaveSystem_DeviceManagerBase.h"
#include "game/PromptStates/aPromptStates_ComponentText.h"

class aSaveDialog
{
public:
    enum eType : std::int32_t
    {
        Info = 0,     // no button; closes when the save system moves on
        Ok = 1,       // one button
        OkCancel = 2, // two buttons
        // Two buttons asking what to do about a failure the save system
        // waits to have acknowledged: either answer acknowledges it
        // (selectOk), as an Ok dialog's does.
        OkCancelAcknowledged = 3
    };
    enum eState : std::int32_t
    {
        NONE = 0,
        PENDING = 1,
        SHOWING = 2
    };
    static const kToken LANGUAGE_FILE;
    // The prompt's clear mode over a screen already drawn: the depth only.
    static constexpr unsigned long CLEAR_DEPTH = 2;

    aSaveDialog() = default;
    ~aSaveDialog();
    aSaveDialog(const aSaveDialog&) = delete;
    aSaveDialog& operator=(const aSaveDialog&) = delete;

    // The screen gains the focus: the text collection opens.
    void open();
    // The screen loses the focus: the dialog closes, the collection is given
    // back.
    void shut();

    // The text of an entry of the collection.
    const kToken& text(long id) const;
    // Text id used as a format: "%s" takes argument (when given), "%%" is a
    // percent sign; anything else stays as written.
    kToken formatted(long id, const kToken* argument) const;

    // Records a dialog. A dialog already showing for the same session state
    // stays as it is; one of another state is taken down first.
    void record(keSaveSessionState sessionState, std::int32_t okState, std::int32_t cancelState,
                const kToken& title, const kToken& body, const kToken& buttonOne, const kToken& buttonTwo,
                bool answersSaveSystem, eType type);
    // The same with texts of the collection by number (NO_TEXT: the empty
    // text) and the answers' menu states last.
    static constexpr long NO_TEXT = -1;
    void record(keSaveSessionState sessionState, long title, long body, long buttonOne, long buttonTwo,
                bool answersSaveSystem, eType type, std::int32_t okState = 0, std::int32_t cancelState = 0);
    void record(keSaveSessionState sessionState, long title, const kToken& body, long buttonOne,
                long buttonTwo, bool answersSaveSystem, eType type, std::int32_t okState = 0,
                std::int32_t cancelState = 0);
    // A pending dialog goes up.
    void show();
    // An Info dialog closes once the save system reports another state.
    void closeInfoUnless(std::uint32_t reported);
    void close();

    // While showing: reads this frame's answer. True when the dialog took
    // one (then it is closed, the save system has been told when it asks to
    // be, and nextState is the menu state the answer leads to).
    bool answer(std::int32_t& nextState);

    // Draws the dialog showing over what the frame holds (nothing while
    // none shows).
    void render();

    eState getState() const { return m_state; }
    eType getType() const { return m_type; }
    std::uint32_t getSessionState() const { return m_sessionState; }
    const kToken& getText(int which) const { return m_texts[which]; }
    const aPromptComponentText& getPrompt() const { return m_prompt; }

private:
    aPromptComponentText m_prompt;
    eState m_state = NONE;
    std::uint32_t m_sessionState = 0;
    std::int32_t m_okState = 0;
    std::int32_t m_cancelState = 0;
    kToken m_texts[4];
    bool m_answersSaveSystem = false;
    eType m_type = Info;
    long m_collection = -1;
};

// The percentage a slot description ends with ("… 42%"): the number (up to
// three digits) after the last space before the last "%" (or before the end
// when there is none); 0 for an empty description or nothing readable
// after the space; -1 when there is no such space (the shown value stays).
long aSaveDialog_percentageOf(const kString& description);
