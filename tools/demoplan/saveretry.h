#pragma once
// The answers "demoplan retry" gives the save screen, read from what the
// screen asks at the moment (the save's messages come and go at their own
// pace, so fixed steps would answer the wrong one): Yes to "Save your
// progress?" and to overwriting the file; to the questions that ask whether
// to try again after the save could not be made (the write failed, or there
// is not enough room), Yes the first two times and No the third, which
// leaves without a save. A message is answered once it has shown for twenty
// frames, and again twenty frames after its highlight has moved.
#include <cstdint>

#include "game/MenuStates/aMenuStates_SaveState.h"
#include "platform/Input/plInput_HostMap.h"

namespace demosaves
{

class tRetryAnswers
{
public:
    // The buttons to press at this frame's turn to press (pressOnScreens
    // holds them for six frames of every forty).
    std::uint32_t answer(const aSaveState& save)
    {
        const aSaveDialog& dialog = save.getDialog();
        const bool showing = dialog.getState() == aSaveDialog::SHOWING;
        const std::uint32_t asked = showing ? dialog.getSessionState() : 0u;
        const bool yesChosen = dialog.getPrompt().isButtonOneSelected();
        if (asked != m_asked)
        {
            if (asked == FailedToSave || asked == NotEnoughMemory || asked == NotEnoughFiles)
                ++m_failures;
            m_frames = 0;
        }
        else if (yesChosen != m_yesChosen)
        {
            m_frames = 0;
        }
        m_asked = asked;
        m_yesChosen = yesChosen;
        ++m_frames;
        if (m_frames < 20)
            return 0;
        switch (asked)
        {
        case 0: // "Save your progress?", Yes highlighted
            return pl::HOST_PAD_A;
        case PromptForOverwriting:
            return yesChosen ? static_cast<std::uint32_t>(pl::HOST_PAD_A) : 0u;
        case FailedToSave:
        case NotEnoughMemory:
        case NotEnoughFiles:
            if (m_failures < 3)
                return yesChosen ? static_cast<std::uint32_t>(pl::HOST_PAD_A) : 0u;
            return yesChosen ? static_cast<std::uint32_t>(pl::HOST_PAD_RIGHT)
                             : static_cast<std::uint32_t>(pl::HOST_PAD_A);
        default: // messages that take no answer
            return 0;
        }
    }

private:
    std::uint32_t m_asked = 0;
    bool m_yesChosen = true;
    int m_frames = 0;
    int m_failures = 0;
};

} // namespace demosaves
