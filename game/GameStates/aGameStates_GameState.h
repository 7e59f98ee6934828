#pragma once
// aGameState: the base of every state on the game-state stack, with a name
// other states find it by, a translucent flag that keeps the states below it
// visible, and a table of named message handlers. aXmlGameState: the base of
// the states that data files create by class name ("type"), with "name" and
// "translucent" read in common.
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "framework/MessageSystem/kMessageSystem_MessageComponent.h"
#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"

class aGameEngine;
class aiPromptStateOkCancelObject;

class aGameState : public kiMessageHandler, public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO()

    aGameState() = default;
    virtual ~aGameState() = default;
    aGameState(const aGameState&) = delete;
    aGameState& operator=(const aGameState&) = delete;

    void initialise(const kToken& name, bool translucent);

    virtual void tick(float seconds, aGameEngine& engine) = 0;
    virtual void render(const aGameEngine& engine) = 0;
    virtual void finalise(const aGameEngine&) {}
    virtual void onFocus(aGameEngine& engine) = 0;
    virtual void onDefocus(const aGameEngine& engine) = 0;
    virtual void displayPrompt(aGameEngine& engine, const kToken& title, const kToken& body,
                               const kToken& button, long controller);
    virtual void displayPromptOkCancel(aGameEngine& engine, const kToken& title, const kToken& body,
                                       const kToken& ok, const kToken& cancel,
                                       aiPromptStateOkCancelObject* receiver, long controller);
    virtual bool isReadyToRender() { return true; }
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override;
    virtual bool shouldRenderExclusively() { return false; }
    virtual bool permissionToEnterSystemMenu() { return true; }

    bool registerMessage(const kToken& message, const ktMessageFunc& function);
    // Draws the GUI system's UI face in a renderer pass of its own camera
    // (the presentation-driven screens' picture); nothing without the GUI
    // system or the renderer.
    static void renderUiFacePass();
    // Draws the GUI system's texts in a pass of the GUI camera, likewise.
    static void renderGuiPass();

    bool isTranslucent() const { return m_translucent; }
    const kToken& getName() const { return m_name; }

private:
    bool m_translucent = false;
    kToken m_name;
    kMessageComponent m_messages;
};

class aXmlGameState : public aGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    // Reads "name" and "translucent"; derived classes call it first.
    virtual bool initialise(const kXmlElement& element);
    using aGameState::initialise;

    // The state named by the element's "type", created on heap and
    // initialised from the element; null for a missing or unknown type or a
    // failed initialise. The caller pushes it.
    static aXmlGameState* createXmlGameState(const kXmlElement* element, kABCHeap& heap);
};
