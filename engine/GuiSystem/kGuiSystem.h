#pragma once
// The engine's GUI system: the default font, on-screen texts and the UI
// face. The font and the face join it with the UI runtime; until then it
// keeps the font's paths and its list of on-screen texts.
// Limitations: no font is loaded and nothing is drawn; the UI face is not connected.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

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

private:
    kTokenPath m_fontNif;
    kTokenPath m_fontXml;
    ktArray<kGuiText*> m_texts;
};
