#pragma once
// The engine's GUI system: the default bitmap font, the on-screen texts and
// the UI face, through which the game reaches the UI runtime
// (presentations, their properties and events). The runtime's memory comes
// from the engine's default heap while the system lives.
//
// For tests and tools it also remembers, per presentation, the newest
// events and properties the game forwarded (getReceived, at most
// RECEIVED_LOG_SIZE), and raiseEvent hands an event made of values to the
// callback registered for its name, as a presentation's event would.
// A disc without the default font's image or template does not start the
// system (initialise fails).
//
// The presentations' own texts are drawn through a translator the game may
// install (setTextTranslator), which puts them into the player's language.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/GuiSystem/kGuiSystem_Font.h"
#include "engine/GuiSystem/kGuiSystem_UiFace.h"
#include "engine/GuiSystem/kGuiSystem_UiFaceEvent.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kGuiSystem : public ktBaseSingletonSystem<kGuiSystem>, public kABCTemporalSystem
{
public:
    kGuiSystem();
    ~kGuiSystem() override;

    // Loads the default font and creates the UI face; false when a path is
    // empty or the font's template does not read.
    bool initialise(const kTokenPath& fontNif, const kTokenPath& fontXml);
    bool recreateUiFace();
    void shutdownUiFace();
    kiUiFace* getActiveUiFace() { return m_face; }
    const kiUiFace* getActiveUiFace() const { return m_face; }
    void tick(float seconds) override;
    void renderUiFace();
    void render();

    // What a presentation's text draws: the translator's answer for the
    // text, or the text as written when it answers null (or there is no
    // translator). It stays installed until replaced or the system goes.
    using tTextTranslator = const char* (*)(const char* text, void* context);
    void setTextTranslator(tTextTranslator translator, void* context);

    kGuiText* createText();
    kGuiText* createText(const kGuiFont& font);
    void destroyText(kGuiText* text);
    std::int32_t getTextCount() const { return m_texts.getCount(); }
    const kGuiText* getText(std::int32_t i) const { return m_texts[i]; }
    const kGuiFont& getDefaultFont() const { return m_font; }
    const kTokenPath& getFontNif() const { return m_fontNif; }
    const kTokenPath& getFontXml() const { return m_fontXml; }

    // Presentations, forwarded to the UI face; without one nothing loads.
    kUiFacePresentationHandle startLoadPresentationAsynchronous(const kTokenPath& path);
    bool isPresentationLoaded(kUiFacePresentationHandle handle) const;
    bool finishLoadPresentationAsynchronous(kUiFacePresentationHandle handle);
    void activatePresentation(kUiFacePresentationHandle handle);
    void unloadPresentation(kUiFacePresentationHandle handle);
    bool isPresentationActive(kUiFacePresentationHandle handle) const;

    // Only active presentations take events and properties.
    void fireEvent(kUiFacePresentationHandle handle, const kToken& contract, const kToken& event);
    void setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     bool value);
    void setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     long value);
    void setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     const kString& value);
    // False, value unchanged, when the property is absent.
    bool getProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     bool& value) const
    {
        return m_face && m_face->getProperty(handle, contract, property, value);
    }
    bool getProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     long& value) const
    {
        return m_face && m_face->getProperty(handle, contract, property, value);
    }
    bool getProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     kString& value) const
    {
        return m_face && m_face->getProperty(handle, contract, property, value);
    }

    // One callback per event name: a second registration of a name keeps the
    // first.
    void registerToReceiveEvent(kUiFacePresentationHandle handle, const kToken& event,
                                kUiFaceEventCallback* callback);
    void unregisterToReceiveEvent(const kToken& event);
    bool isRegistered(const kToken& event) const;
    // The callback registered for the event's name receives it, when the
    // presentation is active. False when nobody received it.
    bool raiseEvent(kUiFacePresentationHandle handle, const kUiFaceEventABC& event);

    // What a presentation has been sent, in order: fired events
    // (isEvent, with contract and name) and set properties (contract, name and
    // the value as text: "true"/"false", a decimal number or the string).
    struct tReceived
    {
        bool isEvent;
        kToken contract;
        kToken name;
        kString value;
    };
    // Null for a handle that is not held.
    const ktArray<tReceived>* getReceived(kUiFacePresentationHandle handle) const;

    // What every caller drawing the GUI starts its render pass with.
    kCameraParams m_guiCamera;
    unsigned long m_guiClearMode = 4;
    unsigned long m_guiRenderFlags = 0;
    const kCameraParams& getCamera() const { return m_guiCamera; }
    unsigned long getRenderClearFlags() const { return m_guiClearMode; }
    unsigned long getRenderFlags() const { return m_guiRenderFlags; }

private:
    struct tLog : kPooledObject
    {
        kUiFacePresentationHandle handle;
        ktArray<tReceived> received;
    };
    static constexpr std::int32_t RECEIVED_LOG_SIZE = 1024;
    kUiFaceSceneGraph* face() const { return m_face; }
    tLog* findLog(kUiFacePresentationHandle handle) const;
    void note(kUiFacePresentationHandle handle, const tReceived& received);

    kGuiFont m_font;
    kTokenPath m_fontNif;
    kTokenPath m_fontXml;
    ktArray<kGuiText*> m_texts;
    kUiFaceSceneGraph* m_face = nullptr;
    ktArray<tLog*> m_logs;
};
