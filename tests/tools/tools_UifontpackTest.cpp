// uifontpack's files as the build writes them: the GUI font (the game's
// texts write the console's name "W;;", and the font draws that with the
// glyphs of "Wii"; the action prompt starts with the byte 0xBD, the pad's
// action button, and the font draws it), the presentations' fonts and the
// trophy room's statue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GuiSystem/kGuiSystem_Font.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tinyxml.h"

namespace
{

// A model stream the tool wrote, read back.
bool load(const std::string& path, NiStream& stream)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return stream.Load(bytes.data(), static_cast<int>(bytes.size()));
}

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
        NiStream stream;
        ASSERT_TRUE(load(image, stream));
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

// The action prompt is the byte 0xBD, then " - Press to Interact": the GUI
// font (which the HUD's texts are drawn in) has a glyph for every one of its
// 21 bytes, so none is left as a blank gap. The button's glyph is a lit disc
// with a letter cut out of it, in a cell of its own; the printable
// characters' glyphs are the same pixels as in a presentation's font of the
// same size, which draws no button (its spare cell stays empty).
TEST(Uifontpack, TheGuiFontDrawsTheActionPromptsButton)
{
    kTestTempFolder folder("uifontpack");
    ASSERT_TRUE(folder.made());
    const std::string image = folder / "FONT.NIF";
    const std::string xml = folder / "FONT.XML";
    const std::string menu = folder / "MENU";
    ASSERT_TRUE(std::filesystem::create_directory(menu));
    ASSERT_EQ(std::system((kTestPath("UIFONTPACK") + " --gui " + image + " " + xml + " 2").c_str()), 0);
    ASSERT_EQ(std::system((kTestPath("UIFONTPACK") + " " + menu + " Menu:2").c_str()), 0);

    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> gui, presentation;
    {
        NiStream guiStream, menuStream;
        ASSERT_TRUE(load(image, guiStream));
        ASSERT_TRUE(load(menu + "/Menu.nif", menuStream));
        const NiPixelData* a = NiDynamicCast<NiPixelData>(guiStream.GetTopLevelObjectAt(0));
        const NiPixelData* b = NiDynamicCast<NiPixelData>(menuStream.GetTopLevelObjectAt(0));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->GetPixelStride(), 4u);
        ASSERT_EQ(a->GetWidth(), b->GetWidth());
        ASSERT_EQ(a->GetHeight(), b->GetHeight());
        width = a->GetWidth();
        height = a->GetHeight();
        gui.assign(a->GetPixels(), a->GetPixels() + std::size_t{4} * width * height);
        presentation.assign(b->GetPixels(), b->GetPixels() + std::size_t{4} * width * height);
    }
    NiStaticDataManager::Shutdown();

    TiXmlDocument document(xml.c_str());
    ASSERT_TRUE(document.LoadFile()) << document.ErrorDesc();
    kGuiFont font;
    ASSERT_TRUE(font.parseTemplate(document, width, height));
    const std::string prompt = "\xBD - Press to Interact";
    ASSERT_EQ(prompt.size(), 21u);
    kGuiText shown(font);
    shown.m_text = prompt.c_str();
    shown.update();
    EXPECT_EQ(shown.getRectangles().getCount(), 21) << "a glyph for every byte of the prompt";

    // The button's cell in the image, in pixels.
    const kScreenRect* button = font.getRectangle(0xBD);
    ASSERT_NE(button, nullptr);
    const int left = static_cast<int>(std::lround(button->uLeft * static_cast<float>(width)));
    const int top = static_cast<int>(std::lround(button->vTop * static_cast<float>(height)));
    const int right = static_cast<int>(std::lround(button->uRight * static_cast<float>(width)));
    const int bottom = static_cast<int>(std::lround(button->vBottom * static_cast<float>(height)));
    ASSERT_TRUE(left >= 0 && top >= 0 && right <= static_cast<int>(width) &&
                bottom <= static_cast<int>(height));
    ASSERT_EQ(right - left, 24);
    ASSERT_EQ(bottom - top, 32);
    for (unsigned char c = 32; c < 127; ++c)
    {
        const kScreenRect* g = font.getRectangle(c);
        ASSERT_NE(g, nullptr) << c;
        EXPECT_FALSE(g->uLeft == button->uLeft && g->vTop == button->vTop)
            << "the button has a cell of its own";
    }
    const auto alpha = [width](const std::vector<std::uint8_t>& px, int x, int y)
    { return px[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4 + 3]; };
    // A row through the disc crosses lit pixels, the cut letter, then lit
    // pixels again.
    int lit = 0, cutRows = 0;
    for (int y = top; y < bottom; ++y)
    {
        std::string runs;
        for (int x = left; x < right; ++x)
        {
            const char here = alpha(gui, x, y) ? '#' : '.';
            lit += here == '#';
            if (runs.empty() || runs.back() != here)
                runs += here;
        }
        cutRows += runs.find("#.#") != std::string::npos;
    }
    // A thin outline round the cell would light some 100 pixels.
    EXPECT_GT(lit, 24 * 32 / 4) << "a disc, not a thin outline";
    EXPECT_GT(cutRows, 4) << "a letter cut out of the disc";
    // The letter is the one of the button that makes the action, the
    // Nunchuk's C: no row of the disc crosses it twice, as an A's two legs
    // would be crossed.
    for (int y = top; y < bottom; ++y)
    {
        std::string runs;
        for (int x = left; x < right; ++x)
        {
            const char here = alpha(gui, x, y) ? '#' : '.';
            if (runs.empty() || runs.back() != here)
                runs += here;
        }
        EXPECT_EQ(runs.find("#.#.#"), std::string::npos) << "row " << y - top << ": " << runs;
    }
    // Readable where the GUI draws it: the cut letter stands at least two
    // thirds as tall as the capital "C" beside it in the prompt's words,
    // and its thinnest stroke (across each cut pixel, the shorter of its
    // runs along the row and down the column) is no thinner than that
    // capital's upright. The cut pixels are the unlit ones inside the
    // disc: between the row's first and last lit pixels.
    const kScreenRect* capital = font.getRectangle('C');
    ASSERT_NE(capital, nullptr);
    const int capLeft = static_cast<int>(std::lround(capital->uLeft * static_cast<float>(width)));
    const int capTop = static_cast<int>(std::lround(capital->vTop * static_cast<float>(height)));
    int capFirst = bottom, capLast = -1, upright = 0;
    for (int y = 0; y < bottom - top; ++y)
    {
        int run = 0;
        for (int x = 0; x < right - left; ++x)
            if (alpha(gui, capLeft + x, capTop + y))
            {
                capFirst = std::min(capFirst, y);
                capLast = std::max(capLast, y);
                ++run;
            }
            else if (run)
                break;
        // The bars' rows run on across the glyph; the upright's are its
        // narrowest.
        if (run)
            upright = upright ? std::min(upright, run) : run;
    }
    ASSERT_GT(capLast, capFirst);
    const auto cut = [&](int x, int y)
    {
        if (x < 0 || y < 0 || x >= right - left || y >= bottom - top || alpha(gui, left + x, top + y))
            return false;
        bool litBefore = false, litAfter = false;
        for (int i = 0; i < x; ++i)
            litBefore = litBefore || alpha(gui, left + i, top + y);
        for (int i = x + 1; i < right - left; ++i)
            litAfter = litAfter || alpha(gui, left + i, top + y);
        return litBefore && litAfter;
    };
    int cutFirst = bottom, cutLast = -1, thinnest = right - left;
    for (int y = 0; y < bottom - top; ++y)
        for (int x = 0; x < right - left; ++x)
            if (cut(x, y))
            {
                cutFirst = std::min(cutFirst, y);
                cutLast = std::max(cutLast, y);
                int across = 1, down = 1;
                for (int i = x - 1; cut(i, y); --i)
                    ++across;
                for (int i = x + 1; cut(i, y); ++i)
                    ++across;
                for (int j = y - 1; cut(x, j); --j)
                    ++down;
                for (int j = y + 1; cut(x, j); ++j)
                    ++down;
                thinnest = std::min(thinnest, std::min(across, down));
            }
    ASSERT_GT(cutLast, cutFirst);
    const int capitalHeight = capLast - capFirst + 1, letterHeight = cutLast - cutFirst + 1;
    EXPECT_GE(3 * letterHeight, 2 * capitalHeight)
        << "the letter " << letterHeight << " px tall beside capitals of " << capitalHeight;
    EXPECT_GT(upright, 0);
    EXPECT_GE(thinnest, upright) << "the letter's strokes against the capitals' uprights";
    // Every pixel outside the button's cell is the presentation font's.
    std::size_t differ = 0, litWithout = 0;
    for (int y = 0; y < static_cast<int>(height); ++y)
        for (int x = 0; x < static_cast<int>(width); ++x)
        {
            if (x >= left && x < right && y >= top && y < bottom)
                litWithout += alpha(presentation, x, y) != 0;
            else
                differ += alpha(gui, x, y) != alpha(presentation, x, y);
        }
    EXPECT_EQ(litWithout, 0u) << "the presentation font draws no button";
    EXPECT_EQ(differ, 0u) << "the printable characters' glyphs are unchanged";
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
    EXPECT_NE(std::system((kTestPath("UIFONTPACK") + " " + first + " " + second + " 2>/dev/null").c_str()),
              0);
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

// The trophy room's statue as its presentation names it: object 0 a node
// whose only child is a triangle shape (what a model buffer must name),
// object 1 the emblem's pixel data. The shape is a closed cube of side 24
// about the origin: every triangle winds counter-clockwise seen from
// outside, along its corners' outward normal, or the drawing culls the
// faces the player should see; each face carries the whole image. The
// emblem is white (the material's colour shows through it) but for its
// grey rim and the grey diamond in its middle.
TEST(Uifontpack, TheStatueIsAClosedTexturedCubeAndItsEmblem)
{
    kTestTempFolder folder("uifontpack");
    ASSERT_TRUE(folder.made());
    const std::string path = folder / "GB0.NIF";
    ASSERT_EQ(std::system((kTestPath("UIFONTPACK") + " --statue " + path).c_str()), 0);

    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    {
        NiStream stream;
        ASSERT_TRUE(load(path, stream));
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 2u);
        const NiNode* node = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->GetArrayCount(), 1u);
        const NiTriShape* shape = NiDynamicCast<NiTriShape>(node->GetAt(0));
        ASSERT_NE(shape, nullptr);
        const NiTriShapeData* data = shape->GetShapeData();
        ASSERT_EQ(data->GetActiveTriangleCount(), 12u);
        ASSERT_EQ(data->GetTextureSets(), 1u);
        const NiPoint3* p = data->GetVertices();
        const NiPoint3* n = data->GetNormals();
        const NiPoint2* uv = data->GetTextures();
        const std::uint16_t* list = data->GetTriList();
        int outward[3][2] = {};
        for (unsigned t = 0; t < 12; ++t)
        {
            const std::uint16_t a = list[3 * t], b = list[3 * t + 1], c = list[3 * t + 2];
            const NiPoint3 u = p[b] - p[a], w = p[c] - p[a];
            const NiPoint3 cross(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
            EXPECT_GT(cross.x * n[a].x + cross.y * n[a].y + cross.z * n[a].z, 0.0f) << "triangle " << t;
            for (std::uint16_t v : {a, b, c})
            {
                EXPECT_EQ(std::abs(p[v].x), 12.0f);
                EXPECT_EQ(std::abs(p[v].y), 12.0f);
                EXPECT_EQ(std::abs(p[v].z), 12.0f);
                EXPECT_TRUE((uv[v].x == 0.0f || uv[v].x == 1.0f) && (uv[v].y == 0.0f || uv[v].y == 1.0f));
            }
            // The face's normal: one axis, outward, where its corners lie.
            const float axes[3] = {n[a].x, n[a].y, n[a].z}, at[3] = {p[a].x, p[a].y, p[a].z};
            for (int i = 0; i < 3; ++i)
                if (axes[i] != 0.0f)
                {
                    EXPECT_EQ(axes[i] * at[i], 12.0f) << "triangle " << t;
                    ++outward[i][axes[i] > 0.0f];
                }
        }
        for (const auto& axis : outward)
            EXPECT_TRUE(axis[0] == 2 && axis[1] == 2) << "two triangles on each of the six faces";

        const NiPixelData* emblem = NiDynamicCast<NiPixelData>(stream.GetTopLevelObjectAt(1));
        ASSERT_NE(emblem, nullptr);
        ASSERT_EQ(emblem->GetWidth(), 16u);
        ASSERT_EQ(emblem->GetPixelStride(), 4u);
        const auto texel = [emblem](int x, int y) { return emblem->GetPixels()[4 * (y * 16 + x)]; };
        EXPECT_EQ(texel(0, 5), 120) << "rim";
        EXPECT_EQ(texel(15, 15), 120) << "rim";
        EXPECT_EQ(texel(7, 8), 120) << "diamond";
        EXPECT_EQ(texel(2, 2), 255) << "white between";
        EXPECT_EQ(emblem->GetPixels()[4 * (2 * 16 + 2) + 3], 255) << "opaque";
    }
    NiStaticDataManager::Shutdown();
}

} // namespace
