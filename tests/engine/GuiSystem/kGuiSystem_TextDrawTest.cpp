// On-screen texts drawn: the default font's glyph image goes to the
// renderer, each text is one screen texture over it, updated with the
// text's rectangles and drawn by the GUI system's pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLScreenTexture.h"
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Log/plLog_Sim.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{
using disctest::file;

const char* const kTemplate = R"(<Font>
  <Char Code="65" X="0" Y="0" Width="16" Height="16" VPad="0"/>
  <Char Code="66" X="16" Y="0" Width="16" Height="16" VPad="0"/>
</Font>)";

struct GuiTextDrawTest : disctest::DiscFixture
{
    void SetUp() override
    {
        DiscFixture::SetUp();
        ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap()));
        const std::vector<char> image = dstest::Nif({dstest::Image(64, 32)});
        const std::string xml = kTemplate;
        ASSERT_TRUE(mount(disctest::archive({
            file("UI/FONT.NIF", std::vector<std::uint8_t>(image.begin(), image.end())),
            file("UI/FONT.XML", std::vector<std::uint8_t>(xml.begin(), xml.end())),
        })));
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
        ASSERT_TRUE(kGuiSystem::get()->initialise(kTokenPath("UI/FONT.NIF"), kTokenPath("UI/FONT.XML")));
    }
    void TearDown() override
    {
        kGuiSystem::destroy();
        kRenderer::destroy();
        DiscFixture::TearDown();
    }
    static kNDLRenderer& r() { return *static_cast<kNDLRenderer*>(kRenderer::get()); }
};

TEST_F(GuiTextDrawTest, ATextIsOneScreenTextureDrawnInTheGuiPass)
{
    kGuiSystem& gui = *kGuiSystem::get();
    ASSERT_NE(gui.getDefaultFont().getTexture(), nullptr) << "the glyph image is held by the renderer";
    kGuiText* text = gui.createText();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getScreenTexture(), nullptr);
    text->m_text = kString("ABZ");
    text->update();
    const auto& quads = static_cast<const kNDLScreenTexture*>(text->getScreenTexture())->getQuads();
    EXPECT_EQ(quads.getCount(), 2) << "Z has no glyph and draws nothing";

    r().startFrame();
    r().startRender(kCameraParams(), 0x04, 0);
    pl::gxClearDraws();
    gui.render();
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].vertices.size(), 2u * 2u * 3u) << "two glyphs, two triangles each";

    // A hidden text is not drawn.
    text->m_visible = false;
    pl::gxClearDraws();
    gui.render();
    EXPECT_EQ(pl::gxGetDraws().size(), 0u);
    r().endRender();
    r().endFrame();
    gui.destroyText(text);
}

// A text longer than its screen texture's pool holds is drawn cut, and the
// warning comes once for the text, not with every update; a text that fits
// draws whole and warns of nothing.
TEST_F(GuiTextDrawTest, ATextCutAtItsPoolIsReportedOnce)
{
    kGuiSystem& gui = *kGuiSystem::get();
    kGuiText* longText = gui.createText();
    kGuiText* shortText = gui.createText();
    ASSERT_NE(longText, nullptr);
    ASSERT_NE(shortText, nullptr);
    longText->m_text = kString(std::string(11000, 'A').c_str());
    shortText->m_text = kString("AB");
    pl::clearLogRecords();
    for (int update = 0; update < 3; ++update)
    {
        longText->update();
        shortText->update();
    }
    const auto quadsOf = [](const kGuiText* text)
    { return static_cast<const kNDLScreenTexture*>(text->getScreenTexture())->getQuads().getCount(); };
    EXPECT_EQ(quadsOf(longText), 65535 / 6) << "cut where the pool is full";
    EXPECT_EQ(quadsOf(shortText), 2);
    std::size_t warnings = 0;
    for (const pl::LogRecord& line : pl::getLogRecords())
        warnings += line.text.find("do not fit") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    gui.destroyText(shortText);
    gui.destroyText(longText);
}
} // namespace
