// The GUI's bitmap font: the template's characters (codes taken modulo 256,
// incomplete entries left out, the vertical pad at a fixed quarter scale, a
// character's own scale, the line height from the highest glyph top to the
// lowest bottom), and texts laid out and measured in it. Sizes are
// fractions of an 800 x 600 screen; the image is 256 x 128 pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/GuiSystem/kGuiSystem_Font.h"

namespace
{
const char* const kFontTemplate = R"(<Font>
  <DefaultWidth Value="6"/>
  <HorizontalGap Value="2"/>
  <Char Code="321" X="32" Y="64" Width="16" Height="16" VPad="0"/>
  <Char Code="66" X="0" Y="0" Width="16" Height="16"/>
  <Char Code="67" X="0" Y="0" Width="8" Height="12" VPad="-4"/>
  <Char Code="68" X="0" Y="0" Width="16" Height="16" VPad="0" Scale="2"/>
</Font>)";

struct GuiFontTest : ::testing::Test
{
    void SetUp() override
    {
        kXmlDocument document;
        ASSERT_TRUE(
            document.LoadMemory(static_cast<unsigned long>(std::strlen(kFontTemplate)), kFontTemplate));
        ASSERT_FALSE(document.Error());
        ASSERT_TRUE(font.parseTemplate(document, 256, 128));
    }
    kGuiFont font;
};

TEST_F(GuiFontTest, TemplateCharacters)
{
    EXPECT_FLOAT_EQ(font.m_defaultWidth, 6.0f / 800.0f);
    EXPECT_FLOAT_EQ(font.m_horizontalGap, 2.0f / 800.0f);
    const kScreenRect* a = font.getRectangle('A');
    ASSERT_NE(a, nullptr) << "321 is 65 modulo 256";
    EXPECT_FLOAT_EQ(a->right - a->left, 16.0f / 800.0f * 0.25f);
    EXPECT_FLOAT_EQ(a->bottom - a->top, 16.0f / 600.0f * 0.25f);
    EXPECT_FLOAT_EQ(a->uLeft, 0.125f);
    EXPECT_FLOAT_EQ(a->vTop, 0.5f);
    EXPECT_FLOAT_EQ(a->uRight, 0.1875f);
    EXPECT_FLOAT_EQ(a->vBottom, 0.625f);
    EXPECT_EQ(font.getRectangle('B'), nullptr) << "no VPad: left out";
    const kScreenRect* c = font.getRectangle('C');
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->top, -4.0f / 600.0f * 0.25f);
    const kScreenRect* d = font.getRectangle('D');
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->right - d->left, 2.0f * (a->right - a->left)) << "its own scale only";
    EXPECT_EQ(font.getRectangle('Z'), nullptr);
    // From C's top, padded 4 pixels above the line, to D's bottom, 32 pixels
    // below it.
    EXPECT_FLOAT_EQ(font.getLineHeight(), 36.0f / 600.0f * 0.25f);
}

TEST_F(GuiFontTest, TextsAreLaidOutAndMeasured)
{
    kGuiText text(font);
    const float w = 16.0f / 800.0f * 0.25f, gap = 2.0f / 800.0f, missing = 6.0f / 800.0f;
    const struct
    {
        const char* s;
        float length;
    } cases[] = {{"", 0.0f}, {"A", w + gap}, {"Z", missing}, {"AZA", 2 * (w + gap) + missing}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(text.calculateDisplayLength(kString(c.s)), c.length) << c.s;

    text.m_text = kString("AZA");
    text.m_x = 0.1f;
    text.m_y = 0.2f;
    text.m_scale = 2.0f;
    text.update();
    ASSERT_EQ(text.getRectangles().getCount(), 2) << "nothing drawn for Z";
    EXPECT_FLOAT_EQ(text.getRectangles()[0].left, 0.1f);
    EXPECT_FLOAT_EQ(text.getRectangles()[0].right, 0.1f + 2 * w);
    EXPECT_FLOAT_EQ(text.getRectangles()[0].top, 0.2f);
    EXPECT_FLOAT_EQ(text.getRectangles()[1].left, 0.1f + 2 * (w + gap) + 2 * missing);

    text.m_visible = false;
    text.m_text = kString("A");
    text.update();
    EXPECT_EQ(text.getRectangles().getCount(), 2) << "an invisible text keeps its layout";
    text.m_visible = true;
    text.update();
    EXPECT_EQ(text.getRectangles().getCount(), 1);
}

TEST(GuiFontDefaults, ATemplateWithoutFontKeepsTheDefaults)
{
    kXmlDocument document;
    const char* text = "<Other/>";
    ASSERT_TRUE(document.LoadMemory(static_cast<unsigned long>(std::strlen(text)), text));
    kGuiFont font;
    EXPECT_TRUE(font.parseTemplate(document, 64, 64));
    EXPECT_FLOAT_EQ(font.m_defaultWidth, 5.0f / 800.0f);
    EXPECT_FLOAT_EQ(font.m_horizontalGap, 1.0f / 800.0f);
    EXPECT_EQ(font.getRectangle('A'), nullptr);
    EXPECT_EQ(font.getLineHeight(), 0.0f) << "no glyph, no line";
}
} // namespace
