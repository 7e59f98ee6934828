#pragma once
// The engine's GUI system: the default font, on-screen texts and the UI
// face. The font and the face join it with the UI runtime; until then it
// keeps the font's paths and its list of on-screen texts.
// Limitations: no font is loaded and nothing is drawn; the UI face is not connected;
// text widths are measured with a fixed glyph width.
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

private:
    kTokenPath m_fontNif;
    kTokenPath m_fontXml;
    ktArray<kGuiText*> m_texts;
};
