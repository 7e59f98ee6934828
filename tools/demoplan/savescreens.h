#pragma once
// What the load and save screens show, for demoplan's trace and for its
// routes that pick a file: the file the load screen highlights with what it
// holds, and each message of the two screens as it goes up.
//
//   FRAME file SLOT STATE PERCENT   the load screen's highlighted file (from
//                                   1), "slotState" (0 not looked at yet,
//                                   1 empty, 2 saved) and "percentage"
//   FRAME dialog TITLE | BODY | ONE | TWO
//                                   a message of either screen, its texts
//                                   as the player reads them
//   FRAME dialog-closed             the message taken down
//   FRAME question save|warning|none
//                                   the save screen's own question: "Save
//                                   your progress?", "Go on without
//                                   saving?", or neither
#include <cstdio>
#include <string>

#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_LoadState.h"
#include "game/MenuStates/aMenuStates_SaveState.h"
#include "platform/Input/plInput_HostMap.h"

namespace demosaves
{

// The load screen on top, or nullptr.
inline const aLoadState* loadScreenOn(aGameEngine& engine)
{
    return dynamic_cast<const aLoadState*>(engine.getTop());
}

// The highlighted file of the load screen (from 1; 0 when it says none).
inline long highlightedFile(const aLoadState& load)
{
    long slot = 0;
    load.getProperty(aBaseUiFaceState::UICONTRACT_CLASS, kToken("slotNum"), slot);
    return slot;
}

class tScreenTracer
{
public:
    void see(std::FILE* out, aGameEngine& engine, int frame)
    {
        const aGameState* top = engine.getTop();
        const aSaveDialog* dialog = nullptr;
        if (const aLoadState* load = dynamic_cast<const aLoadState*>(top))
        {
            dialog = &load->getDialog();
            long slot = 0, state = 0, percent = 0;
            load->getProperty(aBaseUiFaceState::UICONTRACT_CLASS, kToken("slotNum"), slot);
            load->getProperty(aBaseUiFaceState::UICONTRACT_CLASS, kToken("slotState"), state);
            load->getProperty(aBaseUiFaceState::UICONTRACT_CLASS, kToken("percentage"), percent);
            if (slot != m_slot || state != m_state || percent != m_percent)
            {
                m_slot = slot;
                m_state = state;
                m_percent = percent;
                std::fprintf(out, "%d file %ld %ld %ld\n", frame, slot, state, percent);
            }
        }
        else
        {
            m_slot = m_state = m_percent = -1;
            if (const aSaveState* save = dynamic_cast<const aSaveState*>(top))
            {
                dialog = &save->getDialog();
                bool query = false, warning = false;
                save->getProperty(aSaveState::STATUSCONTRACT_CLASS, kToken("showSavePrompt"), query);
                save->getProperty(aSaveState::STATUSCONTRACT_CLASS, kToken("showProgressWarningPrompt"),
                                  warning);
                const char* question = query ? "save" : warning ? "warning" : "none";
                if (question != m_question)
                {
                    std::fprintf(out, "%d question %s\n", frame, question);
                    m_question = question;
                }
            }
        }
        std::string shown;
        if (dialog && dialog->getState() == aSaveDialog::SHOWING)
            shown = std::string(dialog->getText(0).str()) + " | " + dialog->getText(1).str() + " | " +
                    dialog->getText(2).str() + " | " + dialog->getText(3).str();
        if (shown != m_dialog)
        {
            if (shown.empty())
                std::fprintf(out, "%d dialog-closed\n", frame);
            else
                std::fprintf(out, "%d dialog %s\n", frame, shown.c_str());
            m_dialog = shown;
        }
    }

private:
    long m_slot = -1, m_state = -1, m_percent = -1;
    std::string m_dialog;
    std::string m_question = "none";
};

// The answers "decline" gives the save screen, one a step (forty frames
// apart once it has shown for half a second). "Save your progress?" opens
// with Yes highlighted, "Go on without saving?" with No; Down moves the
// highlight to the other answer. No to the first question asks the second;
// No to that asks the first again; No again; then Yes to the second, which
// leaves without saving.
constexpr std::uint32_t DECLINE_STEPS[] = {
    pl::HOST_PAD_DOWN, pl::HOST_PAD_A, // No
    pl::HOST_PAD_A,                    // No (first on the warning)
    pl::HOST_PAD_DOWN, pl::HOST_PAD_A, // No
    pl::HOST_PAD_DOWN, pl::HOST_PAD_A, // Yes: go on without saving
};

// The answers "keep" gives it, on a file that holds a save: Yes, which asks
// whether to overwrite the file; Right and A, No, which asks "Save your
// progress?" again; then No and Yes as above: the file is kept as it was.
constexpr std::uint32_t KEEP_STEPS[] = {
    pl::HOST_PAD_A,                     // Yes
    pl::HOST_PAD_RIGHT, pl::HOST_PAD_A, // No: do not overwrite
    pl::HOST_PAD_DOWN,  pl::HOST_PAD_A, // No
    pl::HOST_PAD_DOWN,  pl::HOST_PAD_A, // Yes: go on without saving
};

} // namespace demosaves
