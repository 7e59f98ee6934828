// Icons: the picture chosen by name, glyph texts that keep unchanged
// characters and replace changed ones, right-aligned layout, colours, and
// archetypes with mismatched lists.
#include <gtest/gtest.h>

#include <string>

#include "aHudSystem_ModelTestSupport.h"
#include "aHudSystem_TestSupport.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"

namespace
{
using hudtest::PropElement;
using hudtest::TableRecord;

// The record describes four glyphs for "1234" and two pictures. A test that needs other data must
// change the record before activeIcon(), which is where the archetype reads it.
struct IconTest : ::testing::Test
{
    void SetUp() override
    {
        aHudDriver::s_hackScale = 1.0f;
        ktArray<kElement*> glyphElements;
        ktArray<float> widths;
        for (int i = 0; i < 4; ++i)
        {
            glyphElements.add(i == 3 ? nullptr : &glyphs[i]); // '4' has no model
            // The widths are 0.5, 0.75, 1.0 and 1.25. As no two are equal, a glyph's position
            // shows which widths were added up before it.
            widths.add(0.5f + 0.25f * static_cast<float>(i));
        }
        ktArray<kChildElement> pictures;
        pictures.add(kChildElement(&clock, kTransform()));
        // Only the coin has an offset of its own, so its z of 1 shows that the picture's transform
        // was used.
        pictures.add(kChildElement(&coin, kTransform(kVectorF3(0, 0, 1), 1.0f, kQuatF4(0, 0, 0, 1))));
        record.set("driverNodeName", kToken("carrier"))
            .set("driverElement", static_cast<kElement*>(nullptr))
            .set("driverFadeStart", 5.0f)
            .set("driverFadeEnd", 10.0f)
            .set("driverHasFade", true)
            .set("textElements", glyphElements)
            .set("textString", kToken("1234"))
            .set("textWidths", widths)
            .set("textAlignment", std::int32_t(1))
            .set("startTextPos", kVectorF3(1.0f, 0.0f, 0.0f))
            .set("itemElements", pictures)
            .set("itemElementsNames", hudtest::tokens({"clock", "coin"}));
    }
    // Initialises the archetype from the record as it is now, then returns a running clone with
    // its picture chosen before activation. The caller owns the icon; the prototype stays in the
    // fixture and is replaced by the next call.
    std::unique_ptr<aHudIcon> activeIcon(const char* picture = "coin")
    {
        kString err;
        EXPECT_TRUE(archetype.initialise(record, err)) << err.c_str();
        kGameObjectRecord objectRecord(record, kTransform(), kToken("icon"), 1);
        prototype.reset(archetype.instantiateHudElement(objectRecord, err));
        EXPECT_NE(prototype, nullptr);
        std::unique_ptr<aHudIcon> icon(static_cast<aHudIcon*>(prototype->clone()));
        icon->hudIconSet(kToken(picture));
        icon->activate();
        icon->setDriverStateActive();
        return icon;
    }
    // A character without a model reads "null", so a comparison fails with a message instead of
    // dereferencing a null pointer.
    static std::string anim(kPropInstance* p) { return p ? p->getCurrentAnimation().str() : "null"; }

    PropElement glyphs[3], clock, coin;
    TableRecord record;
    aHudIconArchetype archetype;
    std::unique_ptr<aHudBase> prototype;
};

TEST_F(IconTest, PictureByName)
{
    auto icon = activeIcon("coin");
    // The index is the name's place in itemElementsNames, where "coin" comes second.
    EXPECT_EQ(icon->getIconIndex(), 1);
    EXPECT_EQ(icon->getIconInstance(), coin.last());
    EXPECT_FLOAT_EQ(coin.at.back().z, 1.0f);
    auto none = activeIcon("key");
    // An unknown name is not an error: the icon still activates, only without a picture.
    EXPECT_EQ(none->getIconIndex(), -1);
    EXPECT_EQ(none->getIconInstance(), nullptr);
}

TEST_F(IconTest, ChangedCharactersLeaveAndArrive)
{
    auto icon = activeIcon();
    icon->hudTextSet(kString("12"), false);
    ASSERT_EQ(icon->getGlyphs().getCount(), 2);
    kPropInstance* one = icon->getGlyphs()[0].first;
    kPropInstance* two = icon->getGlyphs()[1].first;
    EXPECT_EQ(anim(one), "on");
    EXPECT_EQ(anim(two), "on");
    // Left-aligned from the start: '1' at x = 1, '2' after its width 0.5.
    EXPECT_FLOAT_EQ(icon->getGlyphs()[0].second.x, 1.0f);
    EXPECT_FLOAT_EQ(icon->getGlyphs()[1].second.x, 1.5f);

    // The texts are compared place by place. The '1' stays at place 0 and keeps its instance,
    // while at place 1 the '2' moves to the leaving list with "off" and a new '3' starts with
    // "on".
    icon->hudTextSet(kString("13"), false);
    ASSERT_EQ(icon->getGlyphs().getCount(), 2);
    EXPECT_EQ(icon->getGlyphs()[0].first, one);
    EXPECT_EQ(anim(one), "on");
    EXPECT_EQ(anim(two), "off");
    ASSERT_EQ(icon->getLeavingGlyphs().getCount(), 1);
    EXPECT_EQ(icon->getLeavingGlyphs()[0].first, two);
    EXPECT_EQ(icon->getGlyphs()[1].first, glyphs[2].last());
    EXPECT_EQ(anim(glyphs[2].last()), "on");

    icon->hudTextSet(kString("1"), false);
    EXPECT_EQ(icon->getGlyphs().getCount(), 1);
    // The '3' joins the '2', which has not yet been ticked away. Leaving glyphs gather in the list
    // until a tick removes them.
    EXPECT_EQ(icon->getLeavingGlyphs().getCount(), 2);
    // A leaving glyph whose animation has ended goes at the next tick.
    icon->tick(0.1f);
    EXPECT_EQ(icon->getLeavingGlyphs().getCount(), 0);
}

// The glyphs and the picture are placed at one and a half times the
// icon's own scale: the glyphs' local positions are scaled with them.
TEST_F(IconTest, GlyphsAndPictureTakeOneAndAHalfTimesTheIconsScale)
{
    // The database is declared before the elements built on it, so it is destroyed after them.
    kSceneDatabase db;
    hudmodeltest::ModelElement<kPropElement, kPropInstance> glyph(db), picture(db);
    ktArray<kElement*> glyphElements;
    for (int i = 0; i < 4; ++i)
        glyphElements.add(&glyph);
    ktArray<kChildElement> pictures;
    pictures.add(kChildElement(&picture, kTransform()));
    // The names must shrink to one along with the pictures, or the archetype would refuse the
    // record for differing counts.
    record.set("textElements", glyphElements)
        .set("itemElements", pictures)
        .set("itemElementsNames", hudtest::tokens({"clock"}));
    {
        auto icon = activeIcon("clock");
        icon->setTransform(kTransform(kVectorF3(10, 0, 0), 2.0f, kQuatF4(0, 0, 0, 1)));
        icon->hudTextSet(kString("12"), false);
        // A tick of zero length lets the icon place its models, without time passing, before their
        // pending transforms are read.
        icon->tick(0.0f);
        ASSERT_EQ(icon->getGlyphs().getCount(), 2);
        // The icon's scale of 2 becomes 2 x 1.5 = 3, which also stretches the local positions: 10
        // + 3 x 1 = 13 and 10 + 3 x 1.5 = 14.5.
        const float xs[] = {10.0f + 3.0f * 1.0f, 10.0f + 3.0f * 1.5f}; // local x 1 and 1.5
        for (int i = 0; i < 2; ++i)
        {
            const kTransform& at = icon->getGlyphs()[i].first->getPendingTransform();
            EXPECT_FLOAT_EQ(at.getScale(), 3.0f) << i;
            EXPECT_FLOAT_EQ(at.x, xs[i]) << i;
        }
        ASSERT_NE(icon->getIconInstance(), nullptr);
        EXPECT_FLOAT_EQ(icon->getIconInstance()->getPendingTransform().getScale(), 3.0f);
    }
    // The icon went at the end of the block above, but the prototype belongs to the fixture and
    // would outlive the local elements and database. It has to go before the flush.
    prototype.reset();
    db.flush(); // the destroyed instances go
}

TEST_F(IconTest, RightAlignedTextGrowsLeftwards)
{
    record.set("textAlignment", std::int32_t(0));
    auto icon = activeIcon();
    icon->hudTextSet(kString("12"), false);
    ASSERT_EQ(icon->getGlyphs().getCount(), 2);
    // The pen starts at -1 - 0.02; '2' (width 0.75) comes first.
    EXPECT_EQ(icon->getGlyphs()[0].first, glyphs[1].last());
    // In this alignment the list runs from the last character to the first, and each width is
    // taken off before its glyph is placed: -1.02 - 0.75 = -1.77 for the '2', then -1.77 - 0.5 =
    // -2.27 for the '1'.
    EXPECT_FLOAT_EQ(icon->getGlyphs()[0].second.x, -1.02f - 0.75f);
    EXPECT_EQ(icon->getGlyphs()[1].first, glyphs[0].last());
    EXPECT_FLOAT_EQ(icon->getGlyphs()[1].second.x, -1.02f - 0.75f - 0.5f);
}

TEST_F(IconTest, UnknownCharactersTakeNoSpaceAndNullGlyphsDo)
{
    auto icon = activeIcon();
    icon->hudTextSet(kString("1x4 3"), false);
    // Every character has an entry, even one without a model, so an index in the list matches a
    // place in the text.
    ASSERT_EQ(icon->getGlyphs().getCount(), 5);
    const struct
    {
        bool model;
        float x; // only for characters that have a glyph
    } want[] = {{true, 1.0f}, {false, 0.0f}, {false, 1.5f}, {false, 0.0f}, {true, 1.5f + 1.25f}};
    // The '1' at 1.0 is 0.5 wide, so the pen moves to 1.5. The 'x' adds nothing, and the '4'
    // stands at 1.5 and adds its 1.25 though it has no model. The space adds nothing, so the '3'
    // lands at 2.75.
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(icon->getGlyphs()[i].first != nullptr, want[i].model);
        if (i != 1 && i != 3)
        {
            EXPECT_FLOAT_EQ(icon->getGlyphs()[i].second.x, want[i].x);
        }
    }
}

TEST_F(IconTest, SameTextOnlyWhenForced)
{
    auto icon = activeIcon();
    icon->hudTextSet(kString("12"), false);
    icon->tick(3.0f);
    icon->hudTextSet(kString("12"), false);
    // The unforced call with the same text returns without touching the idle time; only the forced
    // one below sets it back to 0.
    EXPECT_FLOAT_EQ(icon->getIdleTime(), 3.0f);
    EXPECT_EQ(glyphs[0].made.size(), 1u);
    icon->hudTextSet(kString("12"), true);
    EXPECT_FLOAT_EQ(icon->getIdleTime(), 0.0f);
    EXPECT_EQ(glyphs[0].made.size(), 1u); // the same characters keep their models
}

TEST_F(IconTest, ColourBeforeGlyphsIsKept)
{
    auto icon = activeIcon();
    icon->tick(2.0f);
    const kColour red(1.0f, 0.0f, 0.0f, 1.0f);
    icon->hudTextColourSet(red);
    EXPECT_FLOAT_EQ(icon->getIdleTime(), 0.0f);
    icon->tick(2.0f);
    icon->hudTextColourSet(red);
    // Setting the colour it already has is no change, so the 2 seconds of idling remain, while the
    // first call reset them.
    EXPECT_FLOAT_EQ(icon->getIdleTime(), 2.0f);
    EXPECT_TRUE(icon->getTextColour() == red);
    // The clone is taken from the running icon, which is red and shows the coin at index 1. The
    // copy has to start white and without a picture all the same.
    std::unique_ptr<aHudIcon> fresh(static_cast<aHudIcon*>(icon->clone()));
    EXPECT_TRUE(fresh->getTextColour() == kColour::WHITE);
    EXPECT_TRUE(fresh->getText().isEmpty());
    EXPECT_EQ(fresh->getIconIndex(), -1);
}

TEST_F(IconTest, MismatchedListsAreRefused)
{
    const struct
    {
        const char* item;
        const char* message;
    } cases[] = {{"textWidths", "text count miss-match"},
                 {"textString", "text count miss-match"},
                 {"itemElementsNames", "item count miss-match"},
                 {"itemElements", "Could not get item: itemElements"}};
    // Each case spoils one item of a copy of the good record: no widths or two characters for four
    // glyphs, one name for two pictures, or no pictures at all. The fixture's own record stays
    // whole for the second half of the test.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        TableRecord r;
        r.values = record.values;
        if (std::string(c.item) == "textWidths")
            r.set("textWidths", ktArray<float>());
        else if (std::string(c.item) == "textString")
            r.set("textString", kToken("12"));
        else if (std::string(c.item) == "itemElementsNames")
            r.set("itemElementsNames", hudtest::tokens({"clock"}));
        else
            r.values.erase(c.item);
        aHudIconArchetype a;
        kString err;
        EXPECT_FALSE(a.initialise(r, err));
        EXPECT_STREQ(err.c_str(), c.message);
    }
    // The glyph lists, names and start are optional.
    TableRecord bare;
    bare.values = record.values;
    for (const char* item : {"textElements", "textString", "textWidths", "textAlignment", "startTextPos"})
        bare.values.erase(item);
    bare.set("itemElementsNames", hudtest::tokens({"clock", "coin"}));
    aHudIconArchetype a;
    kString err;
    EXPECT_TRUE(a.initialise(bare, err)) << err.c_str();
    // Without the item the alignment falls back to 1, the value under which the other tests lay
    // text out rightwards from its start.
    EXPECT_EQ(a.getTextAlignment(), 1);
}
} // namespace
