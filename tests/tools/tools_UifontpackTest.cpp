// The GUI font as the build writes it: the game's texts write the console's
// name "W;;", and the font draws that with the glyphs of "Wii".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GuiSystem/kGuiSystem_Font.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tinyxml.h"

namespace
{

TEST(Uifontpack, TheGuiFontDrawsTheConsolesNameAsItsTextsWriteIt)
{
    kTestTempFolder folder("uifontpack");
    ASSERT_TRUE(folder.made());
    const std::string image = folder / "FONT.NIF";
    const std::string xml = folder / "FONT.XML";
    ASSERT_EQ(std::system((kTestPath("UIFONTPACK") + " --gui " + image + " " + xml + " 2").c_str()), 0);

    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    unsigned width = 0, height = 0;
    {
        std::ifstream in(image, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        NiStream stream;
        ASSERT_TRUE(stream.Load(bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 1u);
        const NiPixelData* pixels = NiDynamicCast<NiPixelData>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(pixels, nullptr);
        width = pixels->GetWidth();
        height = pixels->GetHeight();
    }
    NiStaticDataManager::Shutdown();

    TiXmlDocument document(xml.c_str());
    ASSERT_TRUE(document.LoadFile()) << document.ErrorDesc();
    kGuiFont font;
    ASSERT_TRUE(font.parseTemplate(document, width, height));
    kGuiText stored(font);
    stored.m_text = "Communications with the W;; Remote";
    stored.update();
    kGuiText shown(font);
    shown.m_text = "Communications with the Wii Remote";
    shown.update();
    ASSERT_EQ(stored.getRectangles().getCount(), shown.getRectangles().getCount());
    for (std::int32_t i = 0; i < shown.getRectangles().getCount(); ++i)
    {
        const kScreenRect& a = stored.getRectangles()[i];
        const kScreenRect& b = shown.getRectangles()[i];
        EXPECT_EQ(a.left, b.left) << i;
        EXPECT_EQ(a.right, b.right) << i;
        EXPECT_EQ(a.uLeft, b.uLeft) << i;
        EXPECT_EQ(a.vTop, b.vTop) << i;
        EXPECT_EQ(a.uRight, b.uRight) << i;
        EXPECT_EQ(a.vBottom, b.vBottom) << i;
    }
    // The other characters keep cells of their own: 'i' and 'l' differ.
    ASSERT_NE(font.getRectangle('i'), nullptr);
    ASSERT_NE(font.getRectangle('l'), nullptr);
    EXPECT_NE(font.getRectangle('i')->uLeft, font.getRectangle('l')->uLeft);
}

// The build draws the fonts once for every presentation's folder: each
// folder named gets the same font list, description and glyph image; with
// no font after the folders nothing is written and the usage fails.
TEST(Uifontpack, EveryFolderNamedGetsTheSameFonts)
{
    kTestTempFolder folder("uifontpack");
    ASSERT_TRUE(folder.made());
    const std::string first = folder / "MENU", second = folder / "TITLE";
    ASSERT_TRUE(std::filesystem::create_directory(first) && std::filesystem::create_directory(second));
    const auto bytes = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    EXPECT_NE(std::system((kTestPath("UIFONTPACK") + " " + first + " " + second + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(first + "/FONTLIST.DAT"));

    ASSERT_EQ(std::system((kTestPath("UIFONTPACK") + " " + first + " " + second + " Menu:1").c_str()), 0);
    for (const char* file : {"/FONTLIST.DAT", "/Menu.fmi", "/Menu.nif"})
    {
        const std::string one = bytes(first + file);
        EXPECT_FALSE(one.empty()) << file;
        EXPECT_EQ(one, bytes(second + file)) << file;
    }
    // The list: the count, then the one font's name.
    const std::string list = bytes(first + "/FONTLIST.DAT");
    ASSERT_GE(list.size(), 8u);
    EXPECT_EQ(list[0] + list[1] + list[2] + list[3], 1);
    EXPECT_EQ(list.substr(4, 4), "Menu");
}

} // namespace
