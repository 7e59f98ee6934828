/*
 * Looks up bitmap-font characters and turns a string into one placed instance per drawn character.
 * Reading a text's record only stores its string and settings; activation runs the layout, which
 * asks the world's object manager for font data by name, fills the character list and creates the
 * instances. Updates feed a bound variable through the same layout, which returns at once while
 * the string is unchanged, and then tint whatever instances exist. Moving the object reuses the
 * stored positions. The string and the character list belong together: releasing clears both, so
 * an empty string means nothing is shown.
 */
#include "game/GuiSystem/aGuiSystem_WorldText.h"

#include <cstring>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"
#include "game/LanguageSystem/aLanguageSystem.h"

TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectCharacters, aUiFaceWorldObjectBase)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectText, aUiFaceWorldObjectTransform)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectCharactersArchetype, aUiFaceWorldObjectBaseArchetype)
TESSAN_DEFINE_FACTORY(aUiFaceWorldObjectCharactersArchetype, aUiFaceWorldObjectBaseArchetype)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectTextArchetype, aUiFaceWorldObjectBaseArchetype)
TESSAN_DEFINE_FACTORY(aUiFaceWorldObjectTextArchetype, aUiFaceWorldObjectBaseArchetype)

const char* const aUiFaceWorldObjectText::ON = "ON";
const char* const aUiFaceWorldObjectText::OFF = "OFF";

namespace
{
// Only this code forces a new line; a line feed (10) goes through the layout like an ordinary
// character.
constexpr std::int32_t CARRIAGE_RETURN = 13;

// Plain char may be signed or unsigned depending on the platform. Both the layout and the font
// search convert through here, so a byte such as 0xE9 is -23 on either side and still matches.
std::int32_t signedChar(char c)
{
    return static_cast<signed char>(c);
}
} // namespace

aUiFaceWorldObjectBase*
aUiFaceWorldObjectCharactersArchetype::instantiateWorldObject(const kGameObjectRecord& record,
                                                              kString& err) const
{
    return makeObject<aUiFaceWorldObjectCharacters>(record, *this, err);
}

// Reads the font's tables and refuses the font, with a reason in err, when its languages do not
// include the current one or its tables disagree in length.
bool aUiFaceWorldObjectCharactersArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    if (!aUiFaceWorldObjectBaseArchetype::initialise(record, err))
        return false;
    ktArray<kToken> languages;
    if (!aReadRecordItem(record, "characters", m_elements, err) ||
        !aReadRecordItem(record, "widths", m_widths, err) ||
        !aReadRecordItem(record, "widthPad", m_widthPad, err) ||
        !aReadRecordItem(record, "height", m_height, err) ||
        !aReadRecordItem(record, "defaultWidth", m_defaultWidth, err) ||
        !aReadRecordItem(record, "fontName", m_fontName, err) ||
        !aReadRecordItem(record, "languages", languages, err))
        return false;
    // Without a language system the test is skipped and the font loads whatever its list says.
    // With one, an empty list names no language, so the font is refused.
    if (const aLanguageSystem* language = aLanguageSystem::get())
    {
        bool current = false;
        for (const kToken& name : languages)
            current = current || name == language->m_currentLanguage;
        if (!current)
        {
            err = "bail on load font on non current language";
            return false;
        }
    }
    if (!aReadRecordItem(record, "characterString", m_characterString, err))
        return false;
    // strlen counts bytes, so each byte of the string needs its own element and width: "ABC"
    // requires exactly three of both. getCharacter relies on this to use one index for all three
    // tables.
    const auto characters = static_cast<std::int32_t>(std::strlen(m_characterString.str()));
    if (m_elements.getCount() != m_widths.getCount() || m_widths.getCount() != characters)
    {
        err = "data count missmatch, elements, width";
        return false;
    }
    return true;
}

// Searches linearly and stops at the first match, so a character listed twice uses its earlier
// entry. With a pad of 1 and a listed width of 5 the advance is 6. A null element is a normal
// answer that callers must test for.
void aUiFaceWorldObjectCharactersArchetype::getCharacter(std::int32_t code, kElement*& element,
                                                         float& width) const
{
    const char* characters = m_characterString.str();
    // The counts were checked equal at initialisation.
    for (std::int32_t i = 0; characters[i] && i < m_elements.getCount(); ++i)
        if (signedChar(characters[i]) == code)
        {
            element = m_elements[i];
            width = m_widthPad + m_widths[i];
            return;
        }
    element = nullptr;
    width = m_defaultWidth + m_widthPad;
}

void aUiFaceWorldObjectCharactersArchetype::onLoad() const
{
    for (kElement* element : m_elements)
        aHudInstances::holdAssets(element, true);
}

// Walks the same list as onLoad, so each hold is matched by one release as long as the two calls
// are paired.
void aUiFaceWorldObjectCharactersArchetype::onDeload() const
{
    for (kElement* element : m_elements)
        aHudInstances::holdAssets(element, false);
}

void aUiFaceWorldObjectCharacters::getElement(std::int32_t code, kElement*& element, float& width) const
{
    font().getCharacter(code, element, width);
}

float aUiFaceWorldObjectCharacters::getLineHeight() const
{
    return font().getHeight();
}

const kToken& aUiFaceWorldObjectCharacters::getFontName() const
{
    return font().getFontName();
}

// The character instances are separate world objects held by plain pointer, so they have to be
// destroyed here or they would outlive the text.
aUiFaceWorldObjectText::~aUiFaceWorldObjectText()
{
    releaseData();
}

bool aUiFaceWorldObjectText::initialise(const kGameObjectRecord& record,
                                        const aUiFaceWorldObjectTextArchetype& archetype, kString& err)
{
    aUiFaceWorldObjectTransform::initialise(record, archetype, err);
    kVectorF3 colour(1.0f, 1.0f, 1.0f);
    kToken collection;
    std::int32_t stringId = 0;
    if (!aReadRecordItem(record, "fontName", m_fontName, err) ||
        !aReadRecordItem(record, "defaultColour", colour, err) ||
        !aReadRecordItem(record, "collectionName", collection, err) ||
        !aReadRecordItem(record, "stringId", stringId, err) ||
        !aReadRecordItem(record, "origin", m_origin, err) ||
        !aReadRecordItem(record, "width", m_width, err) || !aReadRecordItem(record, "align", m_align, err) ||
        !aReadRecordItem(record, "varName", m_varName, err))
        return false;
    // The record gives three components only; alpha is fixed at 1.
    m_defaultColour = kColour(colour.x, colour.y, colour.z, 1.0f);
    // With no language system or an invalid collection handle the text stays empty and
    // initialisation still succeeds. No instances are made here; that waits for onActivate.
    if (aLanguageSystem* language = aLanguageSystem::get())
    {
        const aLanguageCollectionHandle handle =
            language->loadLanguageCollection(language->m_currentLanguage, collection);
        if (language->handleValid(handle))
        {
            m_text = kString(language->getLanguageText(handle, stringId));
            // The text is copied: the collection need not stay loaded for it.
            language->unloadLanguageCollection(handle);
        }
    }
    return true;
}

// Instances are destroyed before the list is cleared, because the list holds the only pointers to
// them kept here.
void aUiFaceWorldObjectText::releaseData()
{
    m_text.empty();
    for (tCharData& character : m_characters)
        aHudInstances::destroy(character.instance);
    m_characters.clear();
}

// The offset is added to the origin in local space before the object's transform is applied, so
// the layout turns and scales with the object. Each character also takes the object's own scale
// and rotation.
void aUiFaceWorldObjectText::makeTextTransform(float x, float y, kTransform& out) const
{
    const kVectorF3 local(m_origin.x + x, m_origin.y + y, m_origin.z);
    out = kTransform(local * m_transform, m_transform.getScale(), m_transform.getRotate());
}

bool aUiFaceWorldObjectText::dealEscapeChar(std::int32_t& character, std::int32_t& index,
                                            std::int32_t& colour) const
{
    using tColour = aUiFaceWorldObjectTextType::tColourType;
    static constexpr struct
    {
        char letter;
        std::int32_t colour;
    } ESCAPES[] = {{'d', tColour::DEFAULT}, {'r', tColour::RED},   {'g', tColour::GREEN},
                   {'b', tColour::BLUE},    {'w', tColour::WHITE}, {'n', tColour::BLACK}};
    // A percent sign at the very end has no letter after it and is drawn, as in "50%".
    if (character != '%' || index + 1 >= m_text.length())
        return false;
    const std::int32_t next = signedChar(m_text[index + 1]);
    for (const auto& escape : ESCAPES)
        if (next == escape.letter)
        {
            colour = escape.colour;
            // Leaves index on the letter, and the caller's loop then steps past it. For "%rA",
            // index goes from 0 to 1, the loop moves to 2, and A is laid out in red.
            ++index;
            return true;
        }
    character = next;
    // Index has not moved, so the following character gets its own pass. In "%%r" the first sign
    // is drawn and the second, read with the r, switches to red.
    return false;
}

void aUiFaceWorldObjectText::setText(const kString& text, aUiFaceWorld& world)
{
    // This test makes it cheap to call every update. It also means the same string is never laid
    // out twice unless m_text is emptied first, as onActivate does.
    if (text == m_text)
        return;
    releaseData();
    m_text = text;
    const aUiFaceWorldObjectManager& fonts = world.getObjectManager();
    const float lineHeight = fonts.getFontLineHeight(m_fontName);
    float penX = 0.0f;
    float penY = 0.0f;
    float smallestX = 10000.0f;
    float largestX = -10000.0f;
    // The colour carries on across line breaks until another escape; each new layout starts from
    // the default.
    std::int32_t colour = aUiFaceWorldObjectTextType::tColourType::DEFAULT;
    for (std::int32_t i = 0; i < m_text.length(); ++i)
    {
        std::int32_t character = signedChar(m_text[i]);
        if (dealEscapeChar(character, i, colour))
            continue;
        tCharData glyph;
        float advance = 0.0f;
        fonts.getFontData(m_fontName, signedChar(m_text[i]), glyph.element, advance);
        // The test uses the character's end, not its start. With a width of 10 and advances of 4,
        // characters start at 0 and 4; a third would end at 12, so it goes to 0 on the next line.
        if (character == CARRIAGE_RETURN || penX + advance > m_width)
        {
            penX = 0.0f;
            penY -= lineHeight;
        }
        glyph.x = penX;
        glyph.y = penY;
        glyph.colour = colour;
        penX += advance;
        smallestX = glyph.x < smallestX ? glyph.x : smallestX;
        largestX = glyph.x > largestX ? glyph.x : largestX;
        // A character without an element, such as a space the font does not list, still moves the
        // pen and counts toward the extents, but gets no entry.
        if (glyph.element)
            m_characters.add(glyph);
    }
    // One offset serves the whole text, not each line. For starts at 0, 10 and 20, alignment 1
    // shifts by -20 to give -20, -10 and 0, and alignment 2 shifts by -10 to give -10, 0 and 10.
    float offset = 0.0f;
    if (m_align == 1)
        offset = -largestX;
    else if (m_align == 2)
        offset = -0.5f * (largestX - smallestX);
    for (std::int32_t i = 0; i < m_characters.getCount();)
    {
        tCharData& glyph = m_characters[i];
        // The shift is stored in the entry, so onSetTransform can place the character again
        // without knowing the alignment.
        glyph.x += offset;
        kTransform placed;
        makeTextTransform(glyph.x, glyph.y, placed);
        glyph.instance = glyph.element->createInstance(placed);
        if (glyph.instance)
            ++i;
        else
            m_characters.remove(&glyph);
    }
}

void aUiFaceWorldObjectText::onActivate(aUiFaceWorld& world)
{
    // The string is copied and m_text emptied so that setText sees a difference and builds the
    // instances; passing m_text directly would return early.
    const kString text(m_text);
    m_text.empty();
    setText(text, world);
}

void aUiFaceWorldObjectText::onSetTransform()
{
    for (const tCharData& glyph : m_characters)
    {
        kTransform placed;
        makeTextTransform(glyph.x, glyph.y, placed);
        if (glyph.instance)
            glyph.instance->submitTransformTransaction(placed);
    }
}

kColour aUiFaceWorldObjectText::colourOf(std::int32_t colour) const
{
    switch (colour)
    {
    case aUiFaceWorldObjectTextType::tColourType::RED:
        return kColour::RED;
    case aUiFaceWorldObjectTextType::tColourType::GREEN:
        return kColour::GREEN;
    case aUiFaceWorldObjectTextType::tColourType::BLUE:
        return kColour::BLUE;
    case aUiFaceWorldObjectTextType::tColourType::WHITE:
        return kColour::WHITE;
    case aUiFaceWorldObjectTextType::tColourType::BLACK:
        return kColour::BLACK;
    default:
        return m_defaultColour;
    }
}

void aUiFaceWorldObjectText::onUpdate(aUiFaceWorld& world)
{
    // The variable is handled before the tinting because setText may replace all instances, and
    // new ones need their colour in the same update.
    if (!m_varName.isEmpty())
    {
        const aUiFaceWorldVar var = world.getVar(m_varName);
        kString shown;
        switch (var.getType())
        {
        case aUiFaceWorldVar::tType::BOOL:
            shown = var.getBool() ? ON : OFF;
            break;
        case aUiFaceWorldVar::tType::SINT:
            shown.printf("%d", static_cast<int>(var.getSint()));
            break;
        case aUiFaceWorldVar::tType::REAL:
            // Prints six decimals, so 1.5 shows as "1.500000".
            shown.printf("%f", static_cast<double>(var.getReal()));
            break;
        case aUiFaceWorldVar::tType::STRING:
            shown = var.getString();
            // Changes a local copy, not the variable. Upper-casing turns "%r" into "%R", which
            // dealEscapeChar does not match, so it is drawn as text.
            shown.uppercase();
            break;
        // A variable holding nothing leaves shown empty, and setText then removes the characters.
        default:
            break;
        }
        setText(shown, world);
    }
    for (const tCharData& glyph : m_characters)
    {
        auto* renderable = tessan_cast<kRenderableInstance>(glyph.instance);
        // Instances that are not renderable have nothing to tint.
        if (!renderable)
            continue;
        const kColour colour = colourOf(glyph.colour);
        if (renderable->getGeometryCount() > 0)
            if (kABCGeometry* geometry = renderable->getGeometry(0))
                geometry->setColour(MATERIAL_COLOUR_EMISSIVE, colour);
        aHudInstances::setModelColour(renderable, MATERIAL_COLOUR_EMISSIVE, colour);
    }
    aUiFaceWorldObjectTransform::onUpdate(world);
}
