#pragma once
// aPromptStateText: the game state that carries a text prompt on the stack.
// It is opaque, so the state below loses the focus while the prompt shows;
// the prompt renders that state under itself and pops when answered.
// aPromptStatesUtility opens prompts on top of the whole stack.
#include "game/GameStates/aGameStates_GameState.h"
#include "game/PromptStates/aPromptStates_ComponentText.h"

class aPromptStateText : public aGameState
{
    TESSAN_DECLARE_TYPEINFO()

public:
    bool initialise(const kToken& title, const kToken& body, const kToken& button, long controller);
    bool initialiseOkCancel(const kToken& title, const kToken& body, const kToken& ok, const kToken& cancel,
                            aiPromptStateOkCancelObject* receiver, long controller);
    using aGameState::initialise;

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine&) override { m_prompt.onFocus(); }
    void onDefocus(const aGameEngine&) override { m_prompt.release(); }

    // One frame of input with the actions given; pops the state when answered.
    void respond(const aPromptInput& input, aGameEngine& engine);
    aPromptComponentText& getPrompt() { return m_prompt; }

private:
    // The renderer's clear modes for the prompt's pass.
    static constexpr unsigned long CLEAR_ALL = 4;
    static constexpr unsigned long CLEAR_DEPTH = 2;
    aPromptComponentText m_prompt;
};

class aPromptStatesUtility
{
public:
    static aPromptStateText* invokePromptText(kABCHeap& heap, aGameEngine& engine, const kToken& title,
                                              const kToken& body, const kToken& button, long controller);
    static aPromptStateText* invokePromptTextOkCancel(kABCHeap& heap, aGameEngine& engine,
                                                      const kToken& title, const kToken& body,
                                                      const kToken& ok, const kToken& cancel,
                                                      aiPromptStateOkCancelObject* receiver, long controller);
};
