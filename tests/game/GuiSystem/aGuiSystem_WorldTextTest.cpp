// World-UI texts drawn from bitmap fonts of scene elements: colour escapes,
// percent signs, wrapping (a width of 0 too), carriage returns the font
// lacks, alignment, bound variables (ON/OFF, numbers, upper case), texts
// from language collections, fonts made only for the current language, and
// characters that follow their text's transform.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "game/GuiSystem/aGuiSystem_WorldText.h"
#include "game/HudSystem/aHudSystem_ModelTestSupport.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "support/kTestSupport_RecordingRenderer.h"

#include "aGuiSystem_WorldTestSupport.h"

namespace
{
using worlduitest::add;
using worlduitest::list;
using worlduitest::TableRecord;

// A character instance whose one model records its colour changes.
class Glyph : public kRenderableInstance
{
public:
    Glyph(kElement& element, const kTransform& t, float radius, std::uint32_t properties)
        : kRenderableInstance(element, t, radius, properties)
    {
    }
    std::uint32_t getModelCount() const override { return 1; }
    kABCModel* getModel(std::uint32_t) override { return &model; }

    std::vector<std::string> log;
    rendertest::RecordingModelData data{kTokenPath("GLYPH")};
    rendertest::RecordingModel model{log, 0, data};
};
using GlyphElement = hudmodeltest::ModelElement<kElement, Glyph>;

constexpr float LINE = 2.0f;

// The font "small": A, B and C one, two and three wide, '%' half, O, N and F
// one each, and 'Z' an element that makes no instance; characters it lacks
// advance 0.75.
struct FontFixture : ::testing::Test
{
    void SetUp() override
    {
        const std::string characters = "ABC%ONFZ";
        const float widths[] = {1, 2, 3, 0.5f, 1, 1, 1, 1};
        ktArray<kElement*> elements;
        ktArray<float> advances;
        for (std::size_t i = 0; i < characters.size(); ++i)
        {
            kElement* element =
                characters[i] == 'Z' ? &noInstance : glyphs.emplace_back(new GlyphElement(db)).get();
            byChar[characters[i]] = element;
            elements.add(element);
            advances.add(widths[i]);
        }
        font.set("characters", elements)
            .set("widths", advances)
            .set("widthPad", 0.0f)
            .set("height", LINE)
            .set("defaultWidth", 0.75f)
            .set("fontName", kToken("small"))
            .set("languages", list<kToken>({kToken("American English")}))
            .set("characterString", kToken(characters.c_str()));
        text.set("fontName", kToken("small"))
            .set("defaultColour", kVectorF3(0.5f, 0.25f, 0.125f))
            .set("collectionName", kToken("HUD.XML"))
            .set("stringId", std::int32_t(5))
            .set("origin", kVectorF3(0, 0, 0))
            .set("width", 100.0f)
            .set("align", std::int32_t(0))
            .set("varName", kToken(""));
    }
    void TearDown() override
    {
        delete world;
        db.flush();
    }
    // The world with the font and one text object, activated.
    aUiFaceWorldObjectText* make(const kTransform& placement = kTransform())
    {
        kString err;
        EXPECT_TRUE(fontArchetype.initialise(font, err)) << err.c_str();
        world = new aUiFaceWorld();
        add(*world, fontArchetype, font, "font");
        auto* made =
            static_cast<aUiFaceWorldObjectText*>(add(*world, textArchetype, text, "text", placement));
        world->activate();
        return made;
    }
    // Each drawn character as "<x> <y> <char>", from its instance's placement.
    std::vector<std::string> layout(const aUiFaceWorldObjectText& t) const
    {
        std::vector<std::string> out;
        for (const auto& c : t.getCharacters())
        {
            char line[64];
            const kTransform& at = c.instance->getPendingTransform();
            std::snprintf(line, sizeof line, "%g %g %c", at.x, at.y, charOf(c.element));
            out.push_back(line);
        }
        return out;
    }
    char charOf(const kElement* element) const
    {
        for (const auto& [c, e] : byChar)
            if (e == element)
                return c;
        return '?';
    }
    std::size_t instancesMade() const
    {
        std::size_t n = 0;
        for (const auto& g : glyphs)
            n += g->made.size();
        return n;
    }

    kSceneDatabase db;
    std::vector<std::unique_ptr<GlyphElement>> glyphs;
    kElement noInstance;
    std::map<char, kElement*> byChar;
    TableRecord font, text;
    aUiFaceWorldObjectCharactersArchetype fontArchetype;
    aUiFaceWorldObjectTextArchetype textArchetype;
    aUiFaceWorld* world = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(FontFixture, ColourEscapesDrawNothingAndColourWhatFollows)
{
    aUiFaceWorldObjectText* t = make();
    t->setText(kString("A%rB%dC"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 0 A", "1 0 B", "3 0 C"}));
    world->update(0.0f);
    const kColour expected[] = {kColour(0.5f, 0.25f, 0.125f, 1.0f), kColour::RED,
                                kColour(0.5f, 0.25f, 0.125f, 1.0f)};
    for (int i = 0; i < 3; ++i)
    {
        const auto* glyph = static_cast<const Glyph*>(t->getCharacters()[i].instance);
        ASSERT_FALSE(glyph->log.empty()) << i;
        const kColour& c = expected[i];
        EXPECT_EQ(glyph->log.back(), "model 0 setColour 3 " + rendertest::number(c.r) + " " +
                                         rendertest::number(c.g) + " " + rendertest::number(c.b) + " " +
                                         rendertest::number(c.a))
            << i;
    }

    // Every escape letter, and values outside them.
    struct
    {
        const char* text;
        kColour colour;
    } escapes[] = {{"%gA", kColour::GREEN}, {"%bA", kColour::BLUE}, {"%wA", kColour::WHITE},
                   {"%nA", kColour::BLACK}, {"%rA", kColour::RED},  {"%r%dA", t->getDefaultColour()}};
    for (const auto& e : escapes)
    {
        t->setText(kString(e.text), *world);
        ASSERT_EQ(t->getCharacters().getCount(), 1) << e.text;
        const kColour c = t->colourOf(t->getCharacters()[0].colour);
        EXPECT_TRUE(c.r == e.colour.r && c.g == e.colour.g && c.b == e.colour.b && c.a == e.colour.a)
            << e.text;
    }
    for (std::int32_t outside : {0, 6, -1})
        EXPECT_EQ(t->colourOf(outside).g, 0.25f) << outside;
}

TEST_F(FontFixture, PercentSignsThatEscapeNothingAreDrawn)
{
    aUiFaceWorldObjectText* t = make();
    // The first '%' is drawn; the second starts an escape.
    t->setText(kString("%%rA"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 0 %", "0.5 0 A"}));
    EXPECT_EQ(t->getCharacters()[1].colour, aUiFaceWorldObjectTextType::tColourType::RED);
    // A '%' at the end has nothing after it and is drawn too.
    t->setText(kString("A%"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 0 A", "1 0 %"}));
}

TEST_F(FontFixture, WrappingAndLineBreaks)
{
    text.set("width", 4.0f);
    aUiFaceWorldObjectText* t = make();
    // B would end at 5: a new line, one line height down.
    t->setText(kString("CAB"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 0 C", "3 0 A", "0 -2 B"}));
    // A carriage return the font lacks is measured with the default width.
    font.set("widthPad", 0.25f);
    delete world;
    t = make();
    t->setText(kString("A\rB"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 0 A", "1 -2 B"}));
    // A '%' that escapes nothing is drawn, but the line-break test sees the
    // character after it: before a carriage return the '%' already starts
    // the new line, and the carriage return then starts another.
    t->setText(kString("A%\rB"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 0 A", "0 -2 %", "1 -4 B"}));
    // A character the font lacks, and one whose element makes no instance,
    // are left out but still advance the pen.
    t->setText(kString("AxZB"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 0 A", "0 -2 B"}));
}

TEST_F(FontFixture, AWidthOfZeroPutsEveryCharacterWithAnAdvanceOnALineOfItsOwn)
{
    text.set("width", 0.0f);
    aUiFaceWorldObjectText* t = make();
    t->setText(kString("ABC"), *world);
    EXPECT_EQ(layout(*t), (Strings{"0 -2 A", "0 -4 B", "0 -6 C"}));
}

TEST_F(FontFixture, Alignment)
{
    struct
    {
        std::int32_t align;
        const char* text;
        Strings layout;
    } cases[] = {
        {1, "ABC", {"-3 0 A", "-2 0 B", "0 0 C"}},
        {2, "ABC", {"-1.5 0 A", "-0.5 0 B", "1.5 0 C"}},
        {0, "ABC", {"0 0 A", "1 0 B", "3 0 C"}},
        {3, "ABC", {"0 0 A", "1 0 B", "3 0 C"}},
        {2, "B", {"0 0 B"}},
        // Centred over every line: the starts run from 0 (C, the carriage
        // return) to 3 (A); B follows the return's default width.
        {2, "CA\rB", {"-1.5 0 C", "1.5 0 A", "-0.75 -2 B"}},
        {1, "B", {"0 0 B"}},
    };
    for (const auto& c : cases)
    {
        text.set("align", c.align);
        delete world;
        aUiFaceWorldObjectText* t = make();
        t->setText(kString(c.text), *world);
        EXPECT_EQ(layout(*t), c.layout) << c.align << " " << c.text;
    }
}

TEST_F(FontFixture, CharactersFollowTheTextsTransformWithoutANewLayout)
{
    text.set("origin", kVectorF3(1, 0, 0));
    const kQuatF4 quarterZ(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    aUiFaceWorldObjectText* t = make(kTransform(kVectorF3(0, 0, 5), 2.0f, quarterZ));
    t->setText(kString("AB"), *world);
    const std::size_t made = instancesMade();
    // A at (1, 0, 0) doubled and turned: (0, 2, 5); B at (2, 0, 0): (0, 4, 5).
    EXPECT_EQ(layout(*t), (Strings{"0 2 A", "0 4 B"}));
    EXPECT_EQ(t->getCharacters()[0].instance->getPendingTransform().z, 5.0f);
    EXPECT_EQ(t->getCharacters()[0].instance->getPendingTransform().scale, 2.0f);
    t->setTransform(kTransform(kVectorF3(0, 10, 0), 1.0f, kQuatF4(0, 0, 0, 1)));
    EXPECT_EQ(layout(*t), (Strings{"1 10 A", "2 10 B"}));
    EXPECT_EQ(instancesMade(), made);
    EXPECT_EQ(t->getCharacters()[0].x, 0.0f);
}

TEST_F(FontFixture, BoundVariablesAreShownAsText)
{
    text.set("varName", kToken("state"));
    aUiFaceWorldObjectText* t = make();
    struct
    {
        aUiFaceWorldVar value;
        const char* shown;
    } cases[6];
    cases[0].value.setBool(true), cases[0].shown = "ON";
    cases[1].value.setBool(false), cases[1].shown = "OFF";
    cases[2].value.setSint(-42), cases[2].shown = "-42";
    cases[3].value.setReal(1.5f), cases[3].shown = "1.500000";
    cases[4].value.setString(kString("Quorvel go")), cases[4].shown = "QUORVEL GO";
    cases[5].shown = "";
    for (const auto& c : cases)
    {
        world->setVar(kToken("state"), c.value);
        world->update(0.0f);
        EXPECT_STREQ(t->getText().c_str(), c.shown);
    }
    // The characters are made again only when the value changes.
    aUiFaceWorldVar on;
    on.setBool(true);
    world->setVar(kToken("state"), on);
    world->update(0.0f);
    const std::size_t made = instancesMade();
    EXPECT_EQ(t->getCharacters().getCount(), 2);
    world->update(0.0f);
    aUiFaceWorldVar again;
    again.setBool(true);
    world->setVar(kToken("state"), again);
    world->update(0.0f);
    EXPECT_EQ(instancesMade(), made);
    on.setBool(false);
    world->setVar(kToken("state"), on);
    world->update(0.0f);
    EXPECT_EQ(instancesMade(), made + 3);
}

TEST_F(FontFixture, ANewTextDestroysTheOldCharacters)
{
    aUiFaceWorldObjectText* t = make();
    t->setText(kString("AB"), *world);
    std::vector<kInstance*> old;
    for (const auto& c : t->getCharacters())
        old.push_back(c.instance);
    t->setText(kString("C"), *world);
    for (kInstance* instance : old)
        EXPECT_NE(instance->getRequests() & kInstance::REQUEST_DESTROY, 0u);
    EXPECT_EQ(t->getCharacters().getCount(), 1);
    t->releaseData();
    EXPECT_TRUE(t->getText().isEmpty());
    EXPECT_EQ(t->getCharacters().getCount(), 0);
}

TEST_F(FontFixture, FontListsOfDifferentLengthsAreRefused)
{
    kString err;
    font.set("characterString", kToken("ABC"));
    EXPECT_FALSE(fontArchetype.initialise(font, err));
    EXPECT_STREQ(err.c_str(), "data count missmatch, elements, width");
    err.empty();
    font.set("characterString", kToken("ABC%ONFZ")).set("widths", list<float>({1.0f}));
    EXPECT_FALSE(fontArchetype.initialise(font, err));
    EXPECT_STREQ(err.c_str(), "data count missmatch, elements, width");
    err.empty();
    font.values.erase("height");
    EXPECT_FALSE(fontArchetype.initialise(font, err));
    EXPECT_STREQ(err.c_str(), "Could not get item: height");
}

// With the language system: fonts of other languages are not made, and
// texts come from their collection.
struct LanguageTextTest : FontFixture
{
    void SetUp() override
    {
        FontFixture::SetUp();
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        disc.start({disctest::file("LANG.XML", assettest::text(R"(<ROOT>
  <LANGUAGE NAME="American English" COLLECTION_PATH="TEXT/US/" DIALOG_PATH="DIALOG/US"/>
</ROOT>)")),
                    disctest::file("TEXT/US/HUD.XML", assettest::text(R"(<ROOT>
  <STRING ID="5" VALUE="CAB"/>
</ROOT>)"))});
        ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", hudtest::heap()));
        aLanguageSystem::get()->initialise("LANG.XML");
    }
    void TearDown() override
    {
        FontFixture::TearDown();
        aLanguageSystem::destroy();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        disc.TearDown();
    }
    struct Disc : assettest::AssetFixture
    {
        void TestBody() override {}
    } disc;
};

TEST_F(LanguageTextTest, TextsComeFromTheCollectionOfTheCurrentLanguage)
{
    aUiFaceWorldObjectText* t = make();
    EXPECT_STREQ(t->getText().c_str(), "CAB");
    EXPECT_EQ(layout(*t), (Strings{"0 0 C", "3 0 A", "4 0 B"}));
    // The collection is not kept loaded for the text.
    EXPECT_EQ(aLanguageSystem::get()->getCollection(0), nullptr);
}

TEST_F(LanguageTextTest, FontsOfOtherLanguagesAreNotMade)
{
    font.set("languages", list<kToken>({kToken("French"), kToken("German")}));
    kString err;
    EXPECT_FALSE(fontArchetype.initialise(font, err));
    EXPECT_STREQ(err.c_str(), "bail on load font on non current language");
}

TEST_F(FontFixture, WithoutALanguageSystemTheLanguageChecksAreSkipped)
{
    font.set("languages", list<kToken>({kToken("French")}));
    aUiFaceWorldObjectText* t = make();
    EXPECT_TRUE(t->getText().isEmpty());
    t->setText(kString("A"), *world);
    EXPECT_EQ(t->getCharacters().getCount(), 1);
}
} // namespace
