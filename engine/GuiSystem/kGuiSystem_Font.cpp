// The GUI's bitmap font: its template, and texts laid out in it.
#include "engine/GuiSystem/kGuiSystem_Font.h"

#include <cstdio>
#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "platform/Log/plLog_Channel.h"

// Turns a glyph image and an XML template into glyph rectangles, and strings into one placed
// rectangle per glyph. load reads both files, parseTemplate stores the rectangles at text scale 1
// with a byte-to-glyph map, and kGuiText::update copies them, moved and scaled, into the screen
// texture that render draws. A text keeps a pointer to its font, so the font must outlive it. The
// screen texture is made in the text's constructor alone: a text built before its font has a
// texture can be laid out and measured but does not draw.
kGuiFont::kGuiFont()
{
    // -1 marks a byte without a glyph, which getRectangle answers with null.
    for (std::int16_t& entry : m_characterMap)
        entry = -1;
}

kGuiFont::~kGuiFont()
{
    // The renderer made the texture and has to destroy it, so nothing is done once the renderer is
    // gone.
    if (m_texture && kRenderer::exists())
        kRenderer::get()->destroyTextureData(m_texture);
}

namespace
{
kABCHeap& guiHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}
} // namespace

namespace
{
// The C library's conversions, an empty text reading as 0.
long integerOf(const char* text)
{
    return std::strtol(text, nullptr, 10);
}
float decimalOf(const char* text)
{
    return static_cast<float>(std::strtod(text, nullptr));
}
} // namespace

// The files are read and checked before anything of the font changes: an unreadable template or
// image leaves the earlier glyphs and texture in place. A failure inside parseTemplate comes
// later, when the old glyphs are already cleared.
bool kGuiFont::load(const kTokenPath& texturePath, const kTokenPath& templatePath)
{
    kFileSystem* files = kFileSystem::get();
    ktArray<char> text;
    ktArray<char> image;
    const kString templateName = templatePath.asString();
    const kString textureName = texturePath.asString();
    if (!files || !files->readWholeFile(templatePath, text))
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: font template cannot be read\n",
                    templateName.c_str());
        return false;
    }
    kXmlDocument document;
    // The document carries the file's name so that parseTemplate can name it in its message about
    // too many glyphs.
    document.SetValue(templateName.c_str());
    if (!document.LoadMemory(static_cast<unsigned long>(text.getCount()), text.begin()) || document.Error())
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s\n", document.getLoadMessage().c_str());
        return false;
    }
    if (!files->readWholeFile(texturePath, image) || image.getCount() == 0)
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: font image cannot be read\n", textureName.c_str());
        return false;
    }
    // The decoded image serves only for its width and height, which turn the template's pixel
    // positions into texture fractions. The renderer is given the file's bytes instead.
    NiStream stream;
    NiPixelData* pixels = nullptr;
    if (stream.Load(image.begin(), static_cast<int>(image.getCount())) && stream.GetTopLevelObjectCount() == 1)
        pixels = NiDynamicCast<NiPixelData>(stream.GetTopLevelObjectAt(0));
    if (!pixels || pixels->GetWidth() == 0 || pixels->GetHeight() == 0)
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: not one pixel image\n", textureName.c_str());
        return false;
    }
    if (!parseTemplate(document, pixels->GetWidth(), pixels->GetHeight()))
        return false;
    // The renderer keeps its own copy of the glyph image for the texts to
    // draw from; without a renderer the font only measures.
    if (kRenderer::exists())
    {
        if (m_texture)
            kRenderer::get()->destroyTextureData(m_texture);
        m_texture = kRenderer::get()->createTextureData(image.begin(), static_cast<unsigned long>(image.getCount()),
                                                        texturePath, guiHeap());
    }
    return true;
}

// Elements and attributes that are absent leave the metrics as they were, also those of an earlier
// template. A document without a Font element gives a font without glyphs and still succeeds.
// Scale has to be read before the Char entries, since it goes into each glyph's size.
bool kGuiFont::parseTemplate(const TiXmlDocument& document, std::uint32_t textureWidth,
                             std::uint32_t textureHeight)
{
    // A template read again replaces the glyphs of the last one.
    m_rectangles.clear();
    for (std::int16_t& entry : m_characterMap)
        entry = -1;
    const TiXmlElement* font = document.FirstChildElement("Font");
    if (!font)
        return true;
    // Pixels of the 800 wide virtual screen become a fraction of its width: a Value of 8 gives 8 *
    // 0.00125 = 0.01.
    if (const TiXmlElement* e = font->FirstChildElement("DefaultWidth"))
        if (const char* v = e->Attribute("Value"))
            m_defaultWidth = static_cast<float>(static_cast<std::int16_t>(integerOf(v))) * cFontPixelScaleX;
    if (const TiXmlElement* e = font->FirstChildElement("HorizontalGap"))
        if (const char* v = e->Attribute("Value"))
            m_horizontalGap = static_cast<float>(static_cast<std::int16_t>(integerOf(v))) * cFontPixelScaleX;
    if (const TiXmlElement* e = font->FirstChildElement("Scale"))
    {
        if (const char* v = e->Attribute("X"))
            m_scaleX = decimalOf(v);
        if (const char* v = e->Attribute("Y"))
            m_scaleY = decimalOf(v);
    }
    // A size of 0 counts as 1 to keep the divisions below defined for direct callers; load has
    // refused such an image already.
    const float w = static_cast<float>(textureWidth ? textureWidth : 1);
    const float h = static_cast<float>(textureHeight ? textureHeight : 1);
    for (const TiXmlElement* c = font->FirstChildElement("Char"); c; c = c->NextSiblingElement("Char"))
    {
        const char* code = c->Attribute("Code");
        const char* x = c->Attribute("X");
        const char* y = c->Attribute("Y");
        const char* width = c->Attribute("Width");
        const char* height = c->Attribute("Height");
        const char* pad = c->Attribute("VPad");
        // An entry lacking one of these attributes is skipped and uses up no glyph number.
        if (!code || !x || !y || !width || !height || !pad)
            continue;
        // The code is cut to 8 bits, so 321 lands on 65. When a code comes twice the later glyph
        // wins the map, but the earlier rectangle stays and still counts in getLineHeight.
        const std::uint8_t byte = static_cast<std::uint8_t>(integerOf(code));
        const float px = static_cast<std::uint16_t>(integerOf(x));
        const float py = static_cast<std::uint16_t>(integerOf(y));
        const float pw = static_cast<std::uint16_t>(integerOf(width));
        const float ph = static_cast<std::uint16_t>(integerOf(height));
        // The padding takes a fixed quarter, not the font's Scale or the glyph's own: a VPad of 8
        // gives 8 / 600 * 0.25, about 0.0033.
        const float vpad = static_cast<float>(static_cast<std::int16_t>(integerOf(pad))) * cFontPixelScaleY * 0.25f;
        // With the default scale of 0.25 a glyph 32 pixels wide takes 32 * 0.00125 * 0.25 = 0.01
        // of the screen.
        float sw = pw * cFontPixelScaleX * m_scaleX;
        float sh = ph * cFontPixelScaleY * m_scaleY;
        if (const char* scale = c->Attribute("Scale"))
        {
            sw *= decimalOf(scale);
            sh *= decimalOf(scale);
        }
        // The character map holds 16-bit glyph numbers.
        if (m_rectangles.getCount() >= INT16_MAX)
        {
            pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: more than %d glyphs\n", document.Value(),
                        INT16_MAX);
            return false;
        }
        // The count before the add is the index the new rectangle gets, so these two lines must
        // stay in this order.
        m_characterMap[byte] = static_cast<std::int16_t>(m_rectangles.getCount());
        m_rectangles.add(kScreenRect(0.0f, vpad, sw, sh, px / w, py / h, pw / w, ph / h, kColour::WHITE));
    }
    return true;
}

// One font shared by the texts made without a font. While nothing is loaded into it, each
// character measures the default width, 5 * 0.00125 = 0.00625.
kGuiFont& kGuiFont::getMeasuringFont()
{
    static kGuiFont font;
    return font;
}

// Both bounds start at 0, the line's top, so padding that moves glyphs down does not shorten the
// line. Glyphs reaching from -0.002 to 0.01 give 0.012.
float kGuiFont::getLineHeight() const
{
    if (m_rectangles.getCount() == 0)
        return 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    for (const kScreenRect& g : m_rectangles)
    {
        top = g.top < top ? g.top : top;
        bottom = g.bottom > bottom ? g.bottom : bottom;
    }
    return bottom - top;
}

// The pointer goes into the glyph array and holds until the template is parsed again.
const kScreenRect* kGuiFont::getRectangle(unsigned char c) const
{
    const std::int16_t i = m_characterMap[c];
    return i < 0 ? nullptr : &m_rectangles[i];
}

kGuiText::kGuiText(const kGuiFont& font) : m_font(&font)
{
    if (font.getTexture() && kRenderer::exists())
        m_screenTexture = kRenderer::get()->createScreenTexture(*font.getTexture(), guiHeap());
}

kGuiText::~kGuiText()
{
    if (m_screenTexture && kRenderer::exists())
        kRenderer::get()->destroyScreenTexture(m_screenTexture);
}

void kGuiText::render()
{
    if (m_visible && m_screenTexture && kRenderer::exists())
        kRenderer::get()->renderScreenTexture(*m_screenTexture);
}

void kGuiText::update()
{
    // The last layout is kept while invisible, so m_visible has to be set before the update that
    // is to show new text.
    if (!m_visible)
        return;
    m_rectangles.clear();
    m_rectangles.reserve(static_cast<std::int32_t>(m_text.length()));
    float pen = 0.0f;
    // Bytes are taken one at a time and there are no line breaks: a newline is looked up like any
    // other character.
    for (const char* p = m_text.c_str(); *p; ++p)
    {
        const kScreenRect* g = m_font->getRectangle(static_cast<unsigned char>(*p));
        if (!g)
        {
            // A character without a glyph adds no rectangle and moves the pen by the default
            // width, without the gap.
            pen += m_scale * m_font->m_defaultWidth;
            continue;
        }
        kScreenRect placed = *g;
        placed.colour = m_colour;
        placed.left = m_x + pen;
        placed.right = placed.left + m_scale * (g->right - g->left);
        placed.top = m_y + m_scale * g->top;
        placed.bottom = placed.top + m_scale * (g->bottom - g->top);
        m_rectangles.add(placed);
        // A glyph 0.01 wide with a gap of 0.00125 at scale 2 moves the pen by 0.0225.
        pen += m_scale * (g->right - g->left) + m_scale * m_font->m_horizontalGap;
    }
    if (m_screenTexture)
        m_screenTexture->setRectangles(m_rectangles);
}

// Adds the same advances as update, the gap after the last glyph included, so the two must change
// together. The text's own string and visibility play no part.
float kGuiText::calculateDisplayLength(const kString& text) const
{
    float length = 0.0f;
    for (const char* p = text.c_str(); *p; ++p)
    {
        const kScreenRect* g = m_font->getRectangle(static_cast<unsigned char>(*p));
        length += g ? m_scale * (g->right - g->left + m_font->m_horizontalGap) : m_scale * m_font->m_defaultWidth;
    }
    return length;
}
