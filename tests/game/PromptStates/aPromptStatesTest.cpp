// Text prompts: the body wraps after the last space before 0.65 of the
// screen (a long word is cut after the character that crosses it); empty
// strings make no texts; one button ignores left and right; with two, a
// move selects Cancel and accept answers it; a prompt for one controller
// ignores the others; an answered prompt pops and the state below regains
// the focus; the prompt's texts are drawn over the state below, its body's
// lines apart by the design's spacing, a font taller than that drawn to fit
// it; the panel pass clears all over nothing, only the depth over a drawn
// state, and the text pass only the depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_TestSupport.h"
#include "game/PromptStates/aPromptStates_StateText.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "support/kTestSupport_RecordingRenderer.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{
// The test font: every glyph 8 pixels of an 800-wide screen at scale 1; the
// prompt's scale 896/480 makes a glyph 0.0186667 of the screen, so the 35th
// character of a line is the first to reach 0.65.
std::vector<std::string> wrap(const std::string& body)
{
    kGuiFont& font = kGuiFont::getMeasuringFont();
    const float held = font.m_defaultWidth;
    font.m_defaultWidth = 8.0f * kGuiFont::cFontPixelScaleX;
    ktArray<kString> lines;
    aPSPST_splitUpBodyText(480.0f, kToken(body.c_str()), lines);
    std::vector<std::string> out;
    for (const kString& line : lines)
        out.push_back(line.c_str());
    font.m_defaultWidth = held;
    return out;
}

TEST(PromptWrap, LinesEndAfterTheirLastSpaceBeforeTheLimit)
{
    const std::string a35(35, 'a');
    const std::string five = "aaaa ";
    struct Case
    {
        std::string body;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"short text", {"short text"}},
        {a35 + "aaaaa", {a35, "aaaaa"}},
        {five + five + five + five + five + five + five + five + five + five,
         {five + five + five + five + five + five + five, five + five + five}},
        {five + five + five + five + five + five + "bbbbbbbbbb",
         {five + five + five + five + five + five, "bbbbbbbbbb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap(c.body), c.lines) << c.body;
}

struct tReceiver : aiPromptStateOkCancelObject
{
    void onOk() override { answers.push_back("ok"); }
    void onCancel() override { answers.push_back("cancel"); }
    std::vector<std::string> answers;
};

using tBelow = tCountState;

struct PromptTest : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(kGuiSystem::create("kGuiSystem", heap())); }
    void TearDown() override
    {
        engine.release();
        EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0) << "every text released";
        kGuiSystem::destroy();
    }
    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }
    aGameEngine engine;
    tReceiver receiver;
};

aPromptInput input(bool accept, bool left, bool right, long port = 0)
{
    aPromptInput in;
    in.accept = accept;
    in.left = left;
    in.right = right;
    in.port = port;
    return in;
}

TEST_F(PromptTest, OneButtonPromptOverAState)
{
    auto* below = new tBelow();
    engine.pushState(below);
    engine.updateCurrentState();
    below->displayPrompt(engine, kToken(), kToken("Body"), kToken("OK"), -1);
    engine.updateCurrentState();
    auto* prompt = static_cast<aPromptStateText*>(engine.getTop());
    EXPECT_EQ(below->defocuses, 1);
    EXPECT_EQ(prompt->getPrompt().getTitleText(), nullptr);
    EXPECT_EQ(prompt->getPrompt().getBodyLines().getCount(), 1);
    EXPECT_EQ(prompt->getPrompt().getButtonText(1), nullptr);
    engine.render();
    EXPECT_EQ(below->renders, 1) << "drawn under the prompt";

    prompt->respond(input(false, false, true), engine);
    EXPECT_TRUE(prompt->getPrompt().isButtonOneSelected());
    prompt->respond(input(true, false, false), engine);
    engine.updateCurrentState();
    EXPECT_EQ(engine.getTop(), below);
    EXPECT_EQ(below->focuses, 2);
}

TEST_F(PromptTest, TwoButtonsAndTheAnsweringController)
{
    auto* prompt = aPromptStatesUtility::invokePromptTextOkCancel(
        heap(), engine, kToken("Title"), kToken(""), kToken("OK"), kToken("Cancel"), &receiver, 2);
    ASSERT_NE(prompt, nullptr);
    engine.updateCurrentState();
    aPromptComponentText& text = prompt->getPrompt();
    ASSERT_NE(text.getTitleText(), nullptr);
    EXPECT_EQ(text.getBodyLines().getCount(), 0);
    EXPECT_EQ(text.getButtonText(0)->m_colour, kColour::WHITE);

    prompt->respond(input(false, false, true, 1), engine);
    EXPECT_TRUE(text.isButtonOneSelected()) << "controller 1 may not answer";
    prompt->respond(input(false, false, true, 2), engine);
    EXPECT_FALSE(text.isButtonOneSelected());
    EXPECT_EQ(text.getButtonText(1)->m_colour, kColour::WHITE);
    EXPECT_NE(text.getButtonText(0)->m_colour, kColour::WHITE);
    prompt->respond(input(true, false, false, 1), engine);
    EXPECT_TRUE(receiver.answers.empty());
    prompt->respond(input(true, false, false, 2), engine);
    EXPECT_EQ(receiver.answers, (std::vector<std::string>{"cancel"}));
    engine.updateCurrentState();
    EXPECT_EQ(engine.getCount(), 0);
}
// The GUI font of the disc has glyphs for A and B only: each prompt text
// made of them is one screen texture, one draw.
struct PromptDrawTest : disctest::DiscFixture
{
    void SetUp() override
    {
        startWithFont(R"(<Font>
  <Char Code="65" X="0" Y="0" Width="16" Height="16" VPad="0"/>
  <Char Code="66" X="16" Y="0" Width="16" Height="16" VPad="0"/>
</Font>)");
    }
    void startWithFont(const std::string& xml)
    {
        DiscFixture::SetUp();
        ASSERT_TRUE(kRenderer::create(heap()));
        const std::vector<char> image = dstest::Nif({dstest::Image(64, 32)});
        ASSERT_TRUE(mount(disctest::archive({
            disctest::file("UI/FONT.NIF", std::vector<std::uint8_t>(image.begin(), image.end())),
            disctest::file("UI/FONT.XML", std::vector<std::uint8_t>(xml.begin(), xml.end())),
        })));
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap()));
        ASSERT_TRUE(kGuiSystem::get()->initialise(kTokenPath("UI/FONT.NIF"), kTokenPath("UI/FONT.XML")));
    }
    void TearDown() override
    {
        engine.release();
        kGuiSystem::destroy();
        kRenderer::destroy();
        DiscFixture::TearDown();
    }
    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }
    // One frame of the stack: the draws it sent to the graphics processor.
    std::size_t drawsOfAFrame()
    {
        kNDLRenderer& r = *static_cast<kNDLRenderer*>(kRenderer::get());
        r.startFrame();
        pl::gxClearDraws();
        engine.render();
        const std::size_t draws = pl::gxGetDraws().size();
        r.endFrame();
        return draws;
    }
    aGameEngine engine;
};

TEST_F(PromptDrawTest, ThePromptsTextsAreDrawnOverTheStateBelow)
{
    auto* below = new tBelow();
    engine.pushState(below);
    engine.updateCurrentState();
    EXPECT_EQ(drawsOfAFrame(), 0u) << "the state below draws nothing itself";

    below->displayPromptOkCancel(engine, kToken("AB"), kToken("BA"), kToken("A"), kToken("B"), nullptr, -1);
    engine.updateCurrentState();
    ASSERT_NE(engine.getTop(), below);
    const int renders = below->renders;
    // The panel: title bar, body, border and shadow, and the chosen
    // button's highlight and shadow.
    EXPECT_EQ(drawsOfAFrame(), 4u + 6u) << "title, one body line, two buttons and six panel pieces";
    EXPECT_EQ(below->renders, renders + 1) << "drawn under the prompt";

    auto* prompt = static_cast<aPromptStateText*>(engine.getTop());
    const aPromptComponentText& text = prompt->getPrompt();
    for (std::int32_t i = 0; i < aPromptComponentText::PANEL_PIECES; ++i)
        EXPECT_NE(text.getPanelPiece(i), nullptr) << i;
    using P = aPromptComponentText;
    const std::int32_t one[] = {P::PANEL_BUTTON_ONE_SHADOW, P::PANEL_BUTTON_ONE_HIGHLIGHT};
    const std::int32_t two[] = {P::PANEL_BUTTON_TWO_SHADOW, P::PANEL_BUTTON_TWO_HIGHLIGHT};
    for (std::int32_t i : one)
        EXPECT_TRUE(text.isPieceDrawn(i)) << i;
    for (std::int32_t i : two)
        EXPECT_FALSE(text.isPieceDrawn(i)) << i;
    prompt->respond(input(false, false, true), engine);
    for (std::int32_t i : one)
        EXPECT_FALSE(text.isPieceDrawn(i)) << i;
    for (std::int32_t i : two)
        EXPECT_TRUE(text.isPieceDrawn(i)) << i;
    EXPECT_EQ(drawsOfAFrame(), 4u + 6u) << "the other button's pair instead";
    prompt->respond(input(true, false, false), engine);
    engine.updateCurrentState();
    EXPECT_EQ(engine.getTop(), below);
    EXPECT_EQ(drawsOfAFrame(), 0u) << "an answered prompt's texts are gone";
}

// The body wraps in the font the prompt draws with. Here W is 96 pixels at
// the template's scale 0.25 with a gap of 1: 0.03125 of the screen at scale
// 1, 0.0583333 at the prompt's 896/480; a space (no glyph) takes the
// default 5 pixels, 0.0116667. "WWWWWW " reaches 0.3616667 and five more W
// 0.6533333, past 0.65: the line ends after the space. In the default
// metrics all thirteen characters would take 0.1516667, one line.
struct PromptWrapTest : PromptDrawTest
{
    void SetUp() override
    {
        startWithFont(R"(<Font>
  <DefaultWidth Value="5"/>
  <HorizontalGap Value="1"/>
  <Char Code="87" X="0" Y="0" Width="96" Height="16" VPad="0"/>
</Font>)");
    }
};

TEST_F(PromptWrapTest, TheBodyWrapsInTheGuiFont)
{
    auto* below = new tBelow();
    engine.pushState(below);
    engine.updateCurrentState();
    below->displayPrompt(engine, kToken(), kToken("WWWWWW WWWWWW"), kToken("W"), -1);
    engine.updateCurrentState();
    ASSERT_NE(engine.getTop(), below);
    const aPromptComponentText& text = static_cast<aPromptStateText*>(engine.getTop())->getPrompt();
    std::vector<std::string> lines;
    for (const kGuiText* line : text.getBodyLines())
        lines.push_back(line->m_text.c_str());
    EXPECT_EQ(lines, (std::vector<std::string>{"WWWWWW ", "WWWWWW"}));
}

// The renderer as the prompt's frame asks it: its passes with their clear
// and render flags, the panel's pieces by index with their flag, and the
// texts.
struct tPassRecorder : rendertest::RecordingRenderer
{
    explicit tPassRecorder(const aPromptComponentText& p) : prompt(p) {}
    void startRender(const kCameraParams&, unsigned long clear, unsigned long render) override
    {
        log.push_back("start " + std::to_string(clear) + " " + std::to_string(render));
    }
    void endRender() override { log.push_back("end"); }
    void renderCustomGeometry(kABCGeometry& geometry, bool flag) override
    {
        std::int32_t index = 0;
        while (index < aPromptComponentText::PANEL_PIECES && prompt.getPanelPiece(index) != &geometry)
            ++index;
        log.push_back("piece " + std::to_string(index) + (flag ? " 1" : " 0"));
    }
    void renderScreenTexture(kABCScreenTexture&) override { log.push_back("text"); }
    const aPromptComponentText& prompt;
};

// A state below that may not be ready to draw.
struct tReadyState : tBelow
{
    bool isReadyToRender() override { return ready; }
    bool ready = true;
};

TEST_F(PromptDrawTest, ThePanelPassClearsAllOverNothingAndOnlyTheDepthOverTheStateBelow)
{
    enum Below
    {
        NONE,
        READY,
        NOT_READY
    };
    struct Case
    {
        Below below;
        unsigned long panelClear;
        int belowRenders;
    };
    // 4 clears everything, 2 only the depth; the text pass always clears
    // the depth only, with the GUI system's render flags.
    const Case cases[] = {{NONE, 4, 0}, {READY, 2, 1}, {NOT_READY, 4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.below);
        engine.release();
        tReadyState* below = nullptr;
        if (c.below != NONE)
        {
            below = new tReadyState();
            below->ready = c.below == READY;
            engine.pushState(below);
            engine.updateCurrentState();
        }
        aPromptStatesUtility::invokePromptText(heap(), engine, kToken("AB"), kToken("BA"), kToken("A"), -1);
        engine.updateCurrentState();
        auto* prompt = static_cast<aPromptStateText*>(engine.getTop());
        ASSERT_NE(static_cast<aGameState*>(prompt), below);
        tPassRecorder recorder(prompt->getPrompt());
        kABCRenderer* display = kRenderer::exchange(&recorder);
        engine.render();
        kRenderer::exchange(display);
        // One button: its pair, the panel's shadow, title bar, body and
        // border, in index order; then the title, the body line and OK.
        const std::vector<std::string> expected = {
            "start " + std::to_string(c.panelClear) + " 0",
            "piece 0 0",
            "piece 2 0",
            "piece 4 0",
            "piece 5 0",
            "piece 6 0",
            "piece 7 0",
            "end",
            "start 2 " + std::to_string(kGuiSystem::get()->getRenderFlags()),
            "text",
            "text",
            "text",
            "end",
        };
        EXPECT_EQ(recorder.log, expected);
        if (below)
        {
            EXPECT_EQ(below->renders, c.belowRenders);
        }
    }
}

// The body's lines, in a font whose glyph A is 16 pixels wide and the given
// height at the template's scale 0.25: with its gap A takes 0.0116667 of
// the screen at the prompt's scale 896/480, a space (no glyph, 5 pixels)
// as much, so twenty words "AAAAAA " make lines of eight, eight and four
// words. The first line's top is at 0.5 + 448 (0.38 - 0.01 - 0.5) / 480,
// and `drop` below that; each next line is the given advance below, and no
// line's glyphs reach into the next; each glyph is `glyph` high.
void expectBodyLines(aGameEngine& engine, float advance, float drop, int words, float glyph)
{
    auto* below = new tBelow();
    engine.pushState(below);
    engine.updateCurrentState();
    std::string body;
    for (int i = 0; i < words; ++i)
        body += "AAAAAA ";
    below->displayPrompt(engine, kToken(), kToken(body.c_str()), kToken("A"), -1);
    engine.updateCurrentState();
    ASSERT_NE(engine.getTop(), below);
    const ktArray<kGuiText*>& lines =
        static_cast<aPromptStateText*>(engine.getTop())->getPrompt().getBodyLines();
    ASSERT_EQ(lines.getCount(), 3);
    EXPECT_FLOAT_EQ(lines[0]->m_y, 0.5f + 448.0f * (0.38f - 0.01f - 0.5f) / 480.0f + drop);
    for (std::int32_t i = 0; i < lines.getCount(); ++i)
        for (const kScreenRect& g : lines[i]->getRectangles())
            ASSERT_NEAR(g.bottom - g.top, glyph, 1e-6f) << "line " << i;
    for (std::int32_t i = 1; i < lines.getCount(); ++i)
    {
        EXPECT_NEAR(lines[i]->m_y - lines[i - 1]->m_y, advance, 1e-6f) << i;
        float bottom = lines[i - 1]->m_y;
        for (const kScreenRect& g : lines[i - 1]->getRectangles())
            bottom = g.bottom > bottom ? g.bottom : bottom;
        float top = lines[i]->m_y;
        for (const kScreenRect& g : lines[i]->getRectangles())
            top = g.top < top ? g.top : top;
        EXPECT_LE(bottom, top + 1e-6f) << "line " << i - 1 << " reaches into line " << i;
    }
}

// Glyphs 16 pixels high take 16/600 x 0.25 x 896/480 = 0.0124 of the screen,
// less than the design's 18 pixels of 480 between lines: drawn as laid out.
TEST_F(PromptDrawTest, ShortGlyphsKeepTheDesignsLineSpacing)
{
    expectBodyLines(engine, 18.0f / 480.0f, 0.0f, 20, 16.0f / 600.0f * 0.25f * 896.0f / 480.0f);
}

// Glyphs 96 pixels high would take 96/600 x 0.25 x 896/480 = 0.0747 of the
// screen, taller than the 18 pixels of 480 (0.0375) the lines are apart and
// the 22.4 of the title's bar: they are drawn 15 pixels high, every text
// (22.4 - 15) / 2 pixels below its place, the lines 18 apart. Smaller, the
// glyphs and spaces take 0.0048828 each: nineteen words to a line, so forty
// words make three lines.
struct PromptTallFontTest : PromptDrawTest
{
    void SetUp() override
    {
        startWithFont(R"(<Font>
  <Char Code="65" X="0" Y="0" Width="16" Height="96" VPad="0"/>
</Font>)");
    }
};

TEST_F(PromptTallFontTest, TallGlyphsAreDrawnToFitTheLayoutsLines)
{
    expectBodyLines(engine, 18.0f / 480.0f, 0.5f * (22.4f - 15.0f) / 480.0f, 40, 15.0f / 480.0f);
}
} // namespace
