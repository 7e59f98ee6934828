// Timed viewport texts with the GUI system's default font, whose every
// character is 0.0125 of the screen wide at scale 2: anchors, wrapping at
// spaces, cutting long words, the fade of the last second and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aPlayStates_HudTestSupport.h"

using namespace hudcomptest;

namespace
{
using Loc = aHudLayoutType::tLocation;
constexpr float CHAR = 0.0125f;

class HudTextTest : public HudFixture
{
protected:
    std::vector<std::string> lines(const aHudComponentViewportDataText& text)
    {
        std::vector<std::string> out;
        for (const auto& line : text.getLines())
            out.push_back(line.m_text->m_text.c_str());
        return out;
    }
};

TEST_F(HudTextTest, AnchorsOfTheNineLocations)
{
    const struct
    {
        std::int32_t location;
        float fx, fy;
    } cases[] = {{0, 0.1f, 0.1f}, {1, 0.5f, 0.1f},  {2, 0.9f, 0.1f},  {3, 0.1f, 0.5f},  {4, 0.5f, 0.5f},
                 {5, 0.9f, 0.5f}, {6, 0.1f, 0.85f}, {7, 0.5f, 0.85f}, {8, 0.9f, 0.85f}, {9, 0.1f, 0.1f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        float x = 0.0f, y = 0.0f;
        aHCVDT_getLayoutPos(0.5f, 0.5f, 1.0f, 0.75f, static_cast<Loc::tEnum>(c.location), x, y);
        EXPECT_FLOAT_EQ(x, 0.5f + c.fx * 0.5f);
        EXPECT_FLOAT_EQ(y, 0.5f + c.fy * 0.25f);
    }
}

TEST_F(HudTextTest, ACentredTextFadesOverItsLastSecondAndGoes)
{
    aHudComponentViewport screen;
    screen.putText(Loc::MIDDLE_CENTRE, kToken("ready"), 3.0f);
    kCameraParams camera;
    screen.setViewportData(0.0f, 0.5f, 0.5f, 1.0f, 4.0f / 3.0f,
                           aHudComponentViewport::viewportTransformGet(0), camera, 0);
    const aHudComponentViewportDataText& text = screen.getTexts()[0];
    ASSERT_EQ(lines(text), std::vector<std::string>{"ready"});
    const kGuiText& line = *text.getLines()[0].m_text;
    EXPECT_FLOAT_EQ(line.m_scale, 2.0f);
    EXPECT_TRUE(line.m_visible);
    EXPECT_FLOAT_EQ(line.m_x, 0.25f - 2.5f * CHAR);
    EXPECT_FLOAT_EQ(line.m_y, 0.75f);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 1);

    // (seconds ticked, alpha after the tick); the text goes at the first
    // tick after its three seconds.
    aHudComponentImp* imp = nullptr;
    const struct
    {
        float seconds, alpha;
    } steps[] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.5f, 0.0f}};
    aHudComponent owner;
    imp = owner.getImp();
    for (const auto& s : steps)
    {
        screen.tick(s.seconds, *imp);
        ASSERT_EQ(screen.getTexts().getCount(), 1);
        EXPECT_FLOAT_EQ(line.m_colour.a, s.alpha);
        EXPECT_FLOAT_EQ(line.m_colour.r, 1.0f);
    }
    screen.tick(0.01f, *imp);
    EXPECT_TRUE(screen.getTexts().isEmpty());
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);

    // A text with no time left goes at its first tick.
    screen.putText(Loc::TOP_LEFT, kToken("gone"), -1.0f);
    screen.tick(0.0f, *imp);
    EXPECT_TRUE(screen.getTexts().isEmpty());
}

TEST_F(HudTextTest, BottomRightAndReplacedAtOnce)
{
    aHudComponent owner;
    aHudComponentViewport& screen = *owner.getImp()->viewportGet(0);
    owner.putTextInViewport(0, Loc::BOTTOM_RIGHT, kToken("first"), 5.0f);
    owner.putTextInViewport(0, Loc::TOP_LEFT, kToken("other"), 5.0f);
    owner.viewportDataSet(0, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f / 3.0f, kCameraParams());
    owner.putTextInViewport(0, Loc::BOTTOM_RIGHT, kToken("second"), 5.0f);
    ASSERT_EQ(screen.getTexts().getCount(), 2);
    EXPECT_STREQ(screen.getTexts()[0].getText().str(), "other");
    EXPECT_STREQ(screen.getTexts()[1].getText().str(), "second");
    // The replaced text's line went with it; the new one has none until
    // placed.
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 1);
    owner.viewportDataSet(0, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f / 3.0f, kCameraParams());
    const kGuiText& line = *screen.getTexts()[1].getLines()[0].m_text;
    EXPECT_FLOAT_EQ(line.m_x, 0.9f - 3.0f * CHAR);
    EXPECT_FLOAT_EQ(line.m_y, 0.85f);
    owner.clearTextInViewport(0, Loc::TOP_LEFT);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 1);
}

TEST_F(HudTextTest, LongTextsWrapAtSpacesAndLongWordsAreCut)
{
    // A viewport 0.26 wide: lines break before 0.208, so a line holds 16
    // characters; the anchor of location 4 is (0.63, 0.75).
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"the quick brown fox jumps over", {"the quick brown ", "fox jumps over"}},
        // No space: the character that reached the width stays on the line.
        {"abcdefghijklmnopqrstuvwxyz0123", {"abcdefghijklmnopq", "rstuvwxyz0123"}},
        {"a bcdefghijklmnopqrstu vw", {"a ", "bcdefghijklmnopqr", "stu vw"}},
        {"short", {"short"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        aHudComponentViewportDataText text(Loc::MIDDLE_CENTRE, kToken(c.text), 5.0f);
        text.updatePosition(0.5f, 0.5f, 0.76f, 1.0f);
        ASSERT_EQ(lines(text), c.lines);
        const std::int32_t n = static_cast<std::int32_t>(c.lines.size());
        for (std::int32_t k = 0; k < n; ++k)
        {
            const kGuiText& line = *text.getLines()[k].m_text;
            const float width = CHAR * static_cast<float>(c.lines[k].size());
            EXPECT_NEAR(line.m_x, 0.63f - 0.5f * width, 1e-5f);
            EXPECT_NEAR(line.m_y, 0.75f - 0.05f * static_cast<float>(n - 1 - k), 1e-5f);
        }
    }
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);
}

TEST_F(HudTextTest, CopiesTakeNoLines)
{
    aHudComponentViewportDataText text(Loc::TOP_LEFT, kToken("words"), 2.0f);
    text.updatePosition(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_EQ(text.getLines().getCount(), 1);
    aHudComponentViewportDataText copy(text);
    EXPECT_TRUE(copy.getLines().isEmpty());
    EXPECT_TRUE(copy == text);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 1);
}
} // namespace
