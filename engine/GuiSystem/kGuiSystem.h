#pragma once
// The engine's GUI system: the default font, on-screen texts and the UI
// face. The font and the face join it with the UI runtime; until then it
// keeps the font's paths and its list of on-screen texts, and stands in for
// the UI face with presentations that are only stores: a presentation is
// loaded when its file is on the disc, keeps the properties the game sets,
// remembers in order every event and property it was sent (getReceived), and
// fires callbacks only when raiseEvent is called for it.
// Limitations: no font is loaded and nothing is drawn; the UI face is not connected:
// presentation files are not read (only found), so presentations have no elements,
// scripts or pictures; text widths are measured with a fixed glyph width.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/GuiSystem/kGuiSystem_UiFaceEvent.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// A presentation of the UI face; -1 is none.
using kUiFacePresentationHandle = long;

class kGuiFont
{
public:
    // GUI units per pixel.
    static constexpr float cFontPixelScaleX = 0.00125f;
    static constexpr float cFontPixelScaleY = 1.0f / 600.0f;
};

class kGuiText : public kPooledObject
{
public:
    kString m_text;
    float m_x = 0.0f;
    float m_y = 0.0f;
    kColour m_colour = kColour::WHITE;
    bool m_visible = true;
    float m_scale = 1.0f;

    // Until fonts are loaded every glyph is GLYPH_PIXELS wide (pixels of the
    // 800-wide GUI screen at scale 1), so layouts that wrap by width work.
    static constexpr float GLYPH_PIXELS = 8.0f;
    // The width of text at this text's scale, as a fraction of the screen.
    float calculateDisplayLength(const kString& text) const
    {
        return static_cast<float>(text.length()) * GLYPH_PIXELS * kGuiFont::cFontPixelScaleX * m_scale;
    }
    void update() {}
};

class kGuiSystem : public ktBaseSingletonSystem<kGuiSystem>, public kABCTemporalSystem
{
public:
    kGuiSystem() = default;
    ~kGuiSystem() override;

    // Takes the GUI font from its two files; false when either path is empty.
    bool initialise(const kTokenPath& fontNif, const kTokenPath& fontXml);
    void tick(float seconds) override;

    kGuiText* createText();
    void destroyText(kGuiText* text);
    std::int32_t getTextCount() const { return m_texts.getCount(); }
    const kTokenPath& getFontNif() const { return m_fontNif; }
    const kTokenPath& getFontXml() const { return m_fontXml; }

    // Presentations. A load starts only for a path with the extension "BNI".
    kUiFacePresentationHandle startLoadPresentationAsynchronous(const kTokenPath& path);
    bool isPresentationLoaded(kUiFacePresentationHandle handle) const;
    // False (the handle released, a message naming the file) when the file
    // is not on the disc.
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
    // False, value unchanged, when the property is absent or of another type.
    bool getProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     bool& value) const
    {
        return readProperty(handle, contract, property, value);
    }
    bool getProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     long& value) const
    {
        return readProperty(handle, contract, property, value);
    }
    bool getProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     kString& value) const
    {
        return readProperty(handle, contract, property, value);
    }

    // One callback per event name: a second registration of a name keeps the
    // first.
    void registerToReceiveEvent(kUiFacePresentationHandle handle, const kToken& event,
                                kUiFaceEventCallback* callback);
    void unregisterToReceiveEvent(const kToken& event);
    bool isRegistered(const kToken& event) const;
    // An active presentation fires a callback: the receiver registered for
    // its name gets it. False when nobody received it.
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
    std::int32_t getPresentationCount() const { return m_presentations.getCount(); }

    void renderUiFace() {}
    void render() {}
    // The camera and render-pass arguments the menu screens draw with.
    const kCameraParams& getCamera() const { return m_camera; }
    unsigned long getRenderClearFlags() const { return m_renderClearFlags; }
    unsigned long getRenderFlags() const { return m_renderFlags; }

private:
    struct tProperty
    {
        kToken contract;
        kToken name;
        kUiFaceValue value;
    };
    struct tPresentation : kPooledObject
    {
        kUiFacePresentationHandle handle = -1;
        kTokenPath path;
        bool loaded = false;
        bool active = false;
        ktArray<tProperty> properties;
        ktArray<tReceived> received;
    };
    struct tRegistration
    {
        kToken event;
        kUiFacePresentationHandle handle;
        kUiFaceEventCallback* callback;
    };
    tPresentation* find(kUiFacePresentationHandle handle) const;
    void set(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
             const kUiFaceValue& value, const kString& text);
    const kUiFaceValue* getValue(kUiFacePresentationHandle handle, const kToken& contract,
                                 const kToken& property) const;
    template <class T>
    bool readProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                      T& value) const
    {
        const kUiFaceValue* found = getValue(handle, contract, property);
        return found && found->read(value);
    }

    ktArray<tPresentation*> m_presentations;
    ktArray<tRegistration> m_registrations;
    kUiFacePresentationHandle m_nextHandle = 0;
    kCameraParams m_camera;
    unsigned long m_renderClearFlags = 4;
    unsigned long m_renderFlags = 0;

private:
    kTokenPath m_fontNif;
    kTokenPath m_fontXml;
    ktArray<kGuiText*> m_texts;
};
