/*
 * Gives game states their shared services: identity, prompts, message handlers, creation from data
 * and the GUI drawing passes. Prompts and messages are handed on to the prompt utility and to the
 * state's own message table. For data-driven states, createXmlGameState finds the class by name
 * and then calls the virtual initialise, through which the derived class reads its own attributes
 * after the common ones.
 */
#include "game/GameStates/aGameStates_GameState.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "game/PromptStates/aPromptStates_StateText.h"

void aGameState::initialise(const kToken& name, bool translucent)
{
    m_name = name;
    m_translucent = translucent;
}

void aGameState::displayPrompt(aGameEngine& engine, const kToken& title, const kToken& body,
                               const kToken& button, long controller)
{
    aPromptStatesUtility::invokePromptText(getHeap(), engine, title, body, button, controller);
}

void aGameState::displayPromptOkCancel(aGameEngine& engine, const kToken& title, const kToken& body,
                                       const kToken& ok, const kToken& cancel,
                                       aiPromptStateOkCancelObject* receiver, long controller)
{
    aPromptStatesUtility::invokePromptTextOkCancel(getHeap(), engine, title, body, ok, cancel, receiver,
                                                   controller);
}

bool aGameState::processMessage(const kToken& message, const kMessageVariantArray& args)
{
    return m_messages.processMessage(message, args);
}

bool aGameState::registerMessage(const kToken& message, const ktMessageFunc& function)
{
    return m_messages.registerMessageFunc(message, function);
}

TESSAN_DEFINE_ROOT_TYPEINFO(aGameState)
TESSAN_DEFINE_TYPEINFO(aXmlGameState, aGameState)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(aXmlGameState)

bool aXmlGameState::initialise(const kXmlElement& element)
{
    // Without attributes the state has an empty token as its name and is opaque, so it hides the
    // states below it.
    kToken name;
    bool translucent = false;
    kXMLUtil::parseXMLToken(element, "name", name, kToken());
    kXMLUtil::parseXMLBool(element, "translucent", translucent, false);
    aGameState::initialise(name, translucent);
    return true;
}

aXmlGameState* aXmlGameState::createXmlGameState(const kXmlElement* element, kABCHeap& heap)
{
    if (!element)
        return nullptr;
    const char* type = element->Attribute("type");
    if (!type || !*type)
        return nullptr;
    auto* state = static_cast<aXmlGameState*>(getFactory().create(kToken(type), heap));
    if (!state)
        return nullptr;
    // A state that rejects its element is deleted here, so the caller gets either an initialised
    // state or null. A movie state without a file, for example, ends this way.
    if (!state->initialise(*element))
    {
        delete state;
        return nullptr;
    }
    return state;
}

namespace
{
// The drawing method is passed as a member pointer so that both passes share one start and end.
void agsGuiPass(void (kGuiSystem::*draw)())
{
    kGuiSystem* gui = kGuiSystem::get();
    kABCRenderer* renderer = kRenderer::get();
    // Leaves before startRender, so a pass is not opened unless it can also be drawn and ended.
    if (!gui || !renderer)
        return;
    renderer->startRender(gui->getCamera(), gui->getRenderClearFlags(), gui->getRenderFlags());
    (gui->*draw)();
    renderer->endRender();
}
} // namespace

void aGameState::renderUiFacePass() { agsGuiPass(&kGuiSystem::renderUiFace); }

void aGameState::renderGuiPass() { agsGuiPass(&kGuiSystem::render); }
