#pragma once
// The GUI's bitmap font and its on-screen texts. A font is a glyph image
// and an XML template giving each character's rectangle in it; a text is a
// string with position, scale, colour and visibility, laid out into one
// screen rectangle per glyph. Positions and sizes are fractions of the
// screen, measured on a virtual screen of 800 x 600 pixels.
// Each text draws as one screen texture over the font's glyph image, which
// the renderer holds for the font.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class TiXmlDocument;

class kGuiFont
{
public:
    static constexpr float cFontPixelScaleX = 0.00125f;
    static constexpr float cFontPixelScaleY = 1.0f / 600.0f;

    kGuiFont();
    ~kGuiFont();
    kGuiFont(const kGuiFont&) = delete;
    kGuiFont& operator=(const kGuiFont&) = delete;
    // The glyph image (a NIF stream holding one pixel image) and the
    // template; false, with a message naming the file, when either does not
    // read.
    bool load(const kTokenPath& texturePath, const kTokenPath& templatePath);
    // Reads the template against an image of the given size in pixels.
    bool parseTemplate(const TiXmlDocument& document, std::uint32_t textureWidth, std::uint32_t textureHeight);
    // Null when the character has no glyph.
    const kScreenRect* getRectangle(unsigned char c) const;
    // The glyph image as the renderer holds it; null before a load, or
    // without a renderer.
    const kABCTextureData* getTexture() const { return m_texture; }
    // A font of the default metrics, for texts that only measure.
    static kGuiFont& getMeasuringFont();
    // The height a line of text takes at scale 1: from the line's top (or
    // the top of a glyph padded above it) to the lowest glyph's bottom; 0
    // for a font without glyphs.
    float getLineHeight() const;

    float m_defaultWidth = 5.0f * cFontPixelScaleX;
    float m_horizontalGap = 1.0f * cFontPixelScaleX;
    float m_scaleX = 0.25f;
    float m_scaleY = 0.25f;

private:
    ktArray<kScreenRect> m_rectangles;
    std::int16_t m_characterMap[256];
    kABCTextureData* m_texture = nullptr;
};

class kGuiText : public kPooledObject
{
public:
    explicit kGuiText(const kGuiFont& font);
    kGuiText() : m_font(&kGuiFont::getMeasuringFont()) {}
    ~kGuiText();
    kGuiText(const kGuiText&) = delete;
    kGuiText& operator=(const kGuiText&) = delete;

    // Lays the glyphs out again from the public fields; nothing while the
    // text is invisible.
    void update();
    // Draws the laid-out glyphs when visible.
    void render();
    // The width the string takes in this text's font and scale.
    float calculateDisplayLength(const kString& text) const;
    const ktArray<kScreenRect>& getRectangles() const { return m_rectangles; }
    const kGuiFont& getFont() const { return *m_font; }
    // Null when the font has no glyph image with the renderer.
    const kABCScreenTexture* getScreenTexture() const { return m_screenTexture; }

    kString m_text;
    float m_x = 0.0f;
    float m_y = 0.0f;
    kColour m_colour = kColour::WHITE;
    bool m_visible = true;
    float m_scale = 1.0f;

private:
    const kGuiFont* m_font;
    ktArray<kScreenRect> m_rectangles;
    kABCScreenTexture* m_screenTexture = nullptr;
};
