#pragma once
// World-UI texts: strings drawn in the 3-D scene one world instance per
// character, from bitmap fonts whose characters are scene elements.
//
// A font (aUiFaceWorldObjectCharacters, set up by its archetype) lists per
// character an element and an advance; "characterString" names the
// character of each. A font is only made for the language now in use, when
// its "languages" list names it, so a world carries one font per language.
//
// A text takes its string from a language text collection, or each update
// from a bound world variable (booleans as "ON"/"OFF", integers "%d", reals
// "%f", strings upper-cased), and lays it out in its local x-y plane from
// its origin: lines run toward negative y, a carriage return or a character
// that would end past the width starts a new line (so a width of 0 puts every
// character with an advance on a line of its own), and a percent sign
// followed by d, r, g, b, w or n colours the characters after it (default,
// red, green, blue, white, black); a percent sign followed by anything else
// is drawn. Alignment 1 puts the last character's start at x 0, 2 centres
// the character starts, anything else leaves the text left-aligned. Each
// update tints every character's first geometry and model (emissive).
#include <cstdint>

#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "game/GuiSystem/aGuiSystem_WorldObject.h"

class kInstance;

struct aUiFaceWorldObjectTextType
{
    struct tColourType
    {
        enum tEnum : std::int32_t
        {
            DEFAULT = 0,
            RED = 1,
            GREEN = 2,
            BLUE = 3,
            WHITE = 4,
            BLACK = 5,
        };
    };
};

class aUiFaceWorldObjectCharactersArchetype : public aUiFaceWorldObjectBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aUiFaceWorldObjectBase* instantiateWorldObject(const kGameObjectRecord& record,
                                                   kString& err) const override;
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using kGameObjectArchetype::initialise;
    // The element and advance (pad included) of the first character equal
    // to code; null and the default width (plus pad) when there is none.
    void getCharacter(std::int32_t code, kElement*& element, float& width) const;
    // Hold or let go the assets of every element.
    void onLoad() const override;
    void onDeload() const override;

    const kToken& getFontName() const { return m_fontName; }
    float getHeight() const { return m_height; }

private:
    ktArray<kElement*> m_elements;
    ktArray<float> m_widths;
    kToken m_fontName;
    kToken m_characterString;
    float m_height = 0.0f;
    float m_defaultWidth = 0.0f;
    float m_widthPad = 0.0f;
};

class aUiFaceWorldObjectCharacters : public aUiFaceWorldObjectBase
{
    TESSAN_DECLARE_TYPEINFO();

    using aUiFaceWorldObjectBase::initialise;
    void getElement(std::int32_t code, kElement*& element, float& width) const;
    float getLineHeight() const;
    const kToken& getFontName() const;

private:
    const aUiFaceWorldObjectCharactersArchetype& font() const
    {
        return static_cast<const aUiFaceWorldObjectCharactersArchetype&>(*m_archetype);
    }
};

class aUiFaceWorldObjectTextArchetype;

class aUiFaceWorldObjectText : public aUiFaceWorldObjectTransform
{
    TESSAN_DECLARE_TYPEINFO();

    struct tCharData
    {
        float x = 0.0f;
        float y = 0.0f;
        std::int32_t colour = aUiFaceWorldObjectTextType::tColourType::DEFAULT;
        kElement* element = nullptr;
        kInstance* instance = nullptr;
    };

    static const char* const ON;
    static const char* const OFF;

    ~aUiFaceWorldObjectText() override;

    bool initialise(const kGameObjectRecord& record, const aUiFaceWorldObjectTextArchetype& archetype,
                    kString& err);
    // Lays the text out again and remakes its instances, unless it is the
    // text shown now.
    void setText(const kString& text, aUiFaceWorld& world);
    // Destroys every character's instance and empties the text.
    void releaseData();
    // The transform of a character laid out at (x, y).
    void makeTextTransform(float x, float y, kTransform& out) const;

    void onActivate(aUiFaceWorld& world) override;
    void onUpdate(aUiFaceWorld& world) override;
    // Moves the characters' instances; the layout stays.
    void onSetTransform() override;

    const kString& getText() const { return m_text; }
    const ktArray<tCharData>& getCharacters() const { return m_characters; }
    const kColour& getDefaultColour() const { return m_defaultColour; }
    // The colour of a colour value (the default colour for 0 and for values
    // outside 1 to 5).
    kColour colourOf(std::int32_t colour) const;

private:
    // At a percent sign with a following character: an escape letter sets
    // colour and moves index onto the letter (true: nothing is drawn); any
    // other character replaces character.
    bool dealEscapeChar(std::int32_t& character, std::int32_t& index, std::int32_t& colour) const;

    kToken m_fontName;
    std::int32_t m_align = 3;
    kColour m_defaultColour = kColour::WHITE;
    kVectorF3 m_origin{0.0f, 0.0f, 0.0f};
    float m_width = 0.0f;
    kString m_text;
    ktArray<tCharData> m_characters;
    kToken m_varName;
};

class aUiFaceWorldObjectTextArchetype : public aUiFaceWorldObjectBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aUiFaceWorldObjectBase* instantiateWorldObject(const kGameObjectRecord& record,
                                                   kString& err) const override
    {
        return makeObject<aUiFaceWorldObjectText>(record, *this, err);
    }
};

void registerFactory_aUiFaceWorldObjectCharactersArchetype();
void registerFactory_aUiFaceWorldObjectTextArchetype();
