/*
 * Runs a text prompt as a state on the engine's stack. The invoke functions allocate the state,
 * store its texts and then push it; gaining focus builds the visible prompt from those texts. Each
 * tick passes the pads' input to respond, which pops the state once the prompt reports an answer.
 */
#include "game/PromptStates/aPromptStates_StateText.h"

#include "game/GameStates/aGameStates_GameEngine.h"

TESSAN_DEFINE_TYPEINFO(aPromptStateText, aGameState)

bool aPromptStateText::initialise(const kToken& title, const kToken& body, const kToken& button,
                                  long controller)
{
    m_prompt.initialise(title, body, button, controller);
    return true;
}

bool aPromptStateText::initialiseOkCancel(const kToken& title, const kToken& body, const kToken& ok,
                                          const kToken& cancel, aiPromptStateOkCancelObject* receiver,
                                          long controller)
{
    m_prompt.initialiseOkCancel(title, body, ok, cancel, receiver, controller);
    return true;
}

void aPromptStateText::tick(float, aGameEngine& engine)
{
    // The elapsed time is ignored, so a prompt never times out by itself.
    respond(m_prompt.readInput(), engine);
}

void aPromptStateText::respond(const aPromptInput& input, aGameEngine& engine)
{
    bool ok = false;
    bool cancel = false;
    // The receiver's onOk or onCancel runs inside this call, so it happens before this state is
    // popped. Left and right only move the selection and leave both flags false.
    m_prompt.respond(input, ok, cancel);
    if (ok || cancel)
        engine.popState(*this);
}

void aPromptStateText::render(const aGameEngine& engine)
{
    // The screen under the prompt is drawn by the prompt itself: the stack
    // draws only its current state. Over nothing, the prompt clears.
    unsigned long clearMode = CLEAR_ALL;
    // If the state below is another prompt, its render draws its own parent first, so nested
    // prompts paint from the bottom up.
    if (aGameState* below = engine.getParentState(*this))
        if (below->isReadyToRender())
        {
            below->render(engine);
            clearMode = CLEAR_DEPTH;
        }
    m_prompt.render(clearMode);
}

aPromptStateText* aPromptStatesUtility::invokePromptText(kABCHeap& heap, aGameEngine& engine,
                                                         const kToken& title, const kToken& body,
                                                         const kToken& button, long controller)
{
    aPromptStateText* state = new (heap) aPromptStateText();
    if (!state)
        return nullptr;
    // Must precede the push, because onFocus builds the texts and panel from what is stored here.
    // The result is always true and can be ignored.
    state->initialise(title, body, button, controller);
    return static_cast<aPromptStateText*>(engine.pushState(state));
}

aPromptStateText* aPromptStatesUtility::invokePromptTextOkCancel(kABCHeap& heap, aGameEngine& engine,
                                                                 const kToken& title, const kToken& body,
                                                                 const kToken& ok, const kToken& cancel,
                                                                 aiPromptStateOkCancelObject* receiver,
                                                                 long controller)
{
    aPromptStateText* state = new (heap) aPromptStateText();
    if (!state)
        return nullptr;
    // The receiver is kept as a plain pointer, so it must outlive the prompt; null means nobody is
    // notified. An empty cancel text leaves one button.
    state->initialiseOkCancel(title, body, ok, cancel, receiver, controller);
    return static_cast<aPromptStateText*>(engine.pushState(state));
}
