#pragma once
// The Remote taken away in the level and brought back, for demoplan's
// "padplay" route, and what the level's prompts do, for its trace.
//
// The route, once Bolt is in the level (each step a number of frames):
// the Remote goes, comes back, and A answers the controller prompt's OK
// (the act goes on); it goes again, comes back, Right and A choose the
// prompt's Quit, whose question Right and A answer "Do not quit" (the act
// goes on); it goes a third time, Quit again, and A answers the question's
// Quit: the act is left, through its results, for the main menu.
//
// The trace's lines:
//   FRAME prompt controller|quit SELECTED   a prompt of the level up, or its
//                                           chosen button changed (1: the
//                                           first, 0: the second)
//   FRAME prompt-closed controller|quit     taken down
#include <cstdint>
#include <cstdio>

#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "platform/Input/plInput_HostMap.h"

namespace demopads
{

enum eAct
{
    REST,
    GONE,
    PRESS_A,
    PRESS_RIGHT,
};

struct tPadStep
{
    eAct act;
    int frames;
};

// Presses last six frames, so that the game sees each once.
constexpr tPadStep PAD_ROUTE[] = {
    {REST, 60}, {GONE, 60},       {REST, 40},       {PRESS_A, 6}, {REST, 60},   // OK
    {GONE, 60}, {REST, 40},       {PRESS_RIGHT, 6}, {REST, 20},   {PRESS_A, 6}, // Quit
    {REST, 30}, {PRESS_RIGHT, 6}, {REST, 20},       {PRESS_A, 6}, {REST, 60},   // Do not quit
    {GONE, 60}, {REST, 40},       {PRESS_RIGHT, 6}, {REST, 20},   {PRESS_A, 6}, // Quit
    {REST, 30}, {PRESS_A, 6},                                                   // Quit
};

// The step at `frame` frames into the route; false past its end.
inline bool padStepAt(int frame, eAct& act)
{
    for (const tPadStep& step : PAD_ROUTE)
    {
        if (frame < step.frames)
        {
            act = step.act;
            return true;
        }
        frame -= step.frames;
    }
    return false;
}

inline std::uint32_t buttonsOf(eAct act)
{
    switch (act)
    {
    case PRESS_A:
        return pl::HOST_PAD_A;
    case PRESS_RIGHT:
        return pl::HOST_PAD_RIGHT;
    default:
        return 0;
    }
}

class tPromptTracer
{
public:
    void see(std::FILE* out, aGameEngine& engine, int frame)
    {
        aPlayState* play = nullptr;
        for (const aGameState* s = engine.getTop(); s && !play; s = engine.getParentState(*s))
            if (auto* found = dynamic_cast<const aPlayState*>(s))
                play = const_cast<aPlayState*>(found);
        see(out, frame, "controller", play && play->isControllerPromptShowing(),
            play ? &play->getControllerPrompt() : nullptr, m_controller);
        see(out, frame, "quit", play && play->isQuitPromptShowing(), play ? &play->getQuitPrompt() : nullptr,
            m_quit);
    }

private:
    // -1: not showing; else the chosen button.
    static void see(std::FILE* out, int frame, const char* which, bool showing,
                    const aPromptComponentText* prompt, int& seen)
    {
        const int now = showing && prompt ? (prompt->isButtonOneSelected() ? 1 : 0) : -1;
        if (now == seen)
            return;
        if (now < 0)
            std::fprintf(out, "%d prompt-closed %s\n", frame, which);
        else
            std::fprintf(out, "%d prompt %s %d\n", frame, which, now);
        seen = now;
    }

    int m_controller = -1, m_quit = -1;
};

} // namespace demopads
