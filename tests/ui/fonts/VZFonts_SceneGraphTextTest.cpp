// Font textures and the text shape: one texture per font name and size with
// freed records reused; a text element's glyphs become quads in the plane
// x = 0 (writing along +z, down along -y), aligned on the extent, scaled by
// the requested size over the catalogue's and mapped into the font image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VZFontsTestFont.h"
#include "scenegraph/NiTestSupport.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "ui/fonts/VZFonts_FontCatalog.h"
#include "ui/fonts/VZFonts_FontLoader.h"
#include "ui/fonts/VZFonts_SceneGraphFontLoader.h"
#include "ui/fonts/VZFonts_SceneGraphText.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/kernel/VZTestHeap.h"

using namespace Vuzor;
using namespace VZTest;

namespace
{

// Checks the font texture records and the geometry of a text shape against values worked out by
// hand. The fixtures stack: the heap fixture comes up first, the scene graph next, then the
// objects under test, and they go down in reverse so that blocks still held at the end count as
// leaks. Text tests set attributes on one shared element, build the shape from it, and read the
// result back through its shape data. Later changes to the element reach the shape only when
// UpdateText runs or a new shape is made.
NiPixelData* Pixels(std::uint32_t width, std::uint32_t height)
{
    return new NiPixelData(width, height, NiPixelFormat::RGBA32, 1);
}

// The runtime's heap and the scene graph, both checked for blocks never
// given back.
class CSceneGraphFixture : public CHeapFixture
{
protected:
    // The heap must be in place before the scene graph starts, because the derived fixtures
    // allocate from both right after this returns.
    void SetUp() override
    {
        CHeapFixture::SetUp();
        NiStaticDataManager::Init(&options);
    }
    // The base teardown comes first, so objects it releases still find the scene graph running.
    // The count is taken last, once Shutdown has given back the scene graph's own blocks; checked
    // earlier, those would look like leaks.
    void TearDown() override
    {
        CHeapFixture::TearDown();
        NiStaticDataManager::Shutdown();
        EXPECT_TRUE(allocator.live.empty())
            << allocator.live.size() << " scene-graph blocks never given back";
    }

    RecordingAllocator allocator;
    // Keeps a pointer to the allocator above, which lives as long as the fixture and so outlasts
    // Shutdown.
    NiInitOptions options{&allocator};
};

class VZFontTextures : public CSceneGraphFixture
{
protected:
    void SetUp() override
    {
        CSceneGraphFixture::SetUp();
        owned = new CSceneGraphFontLoader();
    }
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    void ReleaseAll() override
    {
        delete owned;
        owned = nullptr;
    }
    // Turns a name and size into a record index by comparing texture pointers, because the
    // loader's lookup returns only the texture. Gives -1 when the pair is not loaded.
    int SlotOf(const char* name, int size)
    {
        NiSourceTexture* texture = owned->getSourceFontTexture(name, size);
        for (std::size_t i = 0; i < owned->GetFonts().size(); ++i)
        {
            // Without the null test, a pair that is not loaded would match the first record whose
            // texture is null, and the result would look like a valid index.
            if (texture != nullptr && owned->GetFonts()[i].texture == texture)
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    CSceneGraphFontLoader* owned = nullptr;
};

TEST_F(VZFontTextures, TheLastFreedRecordIsReusedFirst)
{
    owned->loadFontTexture("A", 16, Pixels(8, 8));
    owned->loadFontTexture("B", 16, Pixels(8, 8));
    owned->unloadFontTexture("A", 16);
    // A had record 0 and B record 1. Freeing A and then B leaves B's on top, so C takes 1, D takes
    // 0, and E, with nothing left to reuse, is appended as 2.
    owned->unloadFontTexture("B", 16);
    EXPECT_EQ(owned->getSourceFontTexture("A", 16), nullptr);
    owned->loadFontTexture("C", 16, Pixels(8, 8));
    EXPECT_EQ(SlotOf("C", 16), 1); // B's old record
    owned->loadFontTexture("D", 16, Pixels(8, 8));
    EXPECT_EQ(SlotOf("D", 16), 0);
    owned->loadFontTexture("E", 16, Pixels(8, 8));
    EXPECT_EQ(SlotOf("E", 16), 2);
}

TEST_F(VZFontTextures, NameAndSizeIdentifyATextureAndALoadedOneStays)
{
    // Held by a smart pointer so the address stays valid for the comparison below, which shows
    // that the texture refers to these very pixels and not to a copy.
    NiPointer<NiPixelData> first = Pixels(16, 8);
    owned->loadFontTexture("Menu", 16, first);
    owned->loadFontTexture("Menu", 24, Pixels(32, 16));
    NiSourceTexture* small = owned->getSourceFontTexture("Menu", 16);
    NiSourceTexture* large = owned->getSourceFontTexture("Menu", 24);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // The same name at two sizes gives two separate textures, so the size is part of the key.
    EXPECT_NE(small, large);
    EXPECT_EQ(small->GetSourcePixelData(), first);
    EXPECT_EQ(large->GetWidth(), 32u);
    // Letter case counts here.
    EXPECT_EQ(owned->getSourceFontTexture("MENU", 16), nullptr);
    // Loading a loaded pair ignores the new pixels.
    NiPointer<NiPixelData> ignored = Pixels(64, 64);
    // The smart pointer owns these pixels, so they are released at the end of the test even though
    // the loader does not take them.
    owned->loadFontTexture("Menu", 16, ignored);
    EXPECT_EQ(owned->getSourceFontTexture("Menu", 16), small);
    // One record each for sizes 16 and 24; the repeated load added none.
    EXPECT_EQ(owned->GetFonts().size(), 2u);
    owned->unloadFontTexture("Menu", 20); // not loaded: nothing
    // A null name is accepted by the unload and by the lookup, which answers null. Neither call
    // disturbs the loaded size 24, checked last.
    owned->unloadFontTexture(nullptr, 16);
    EXPECT_EQ(owned->getSourceFontTexture(nullptr, 16), nullptr);
    EXPECT_EQ(owned->getSourceFontTexture("Menu", 24), large);
}

// The test font with a tall glyph 'G' at (64, 32), 16 × 24, top 20 above
// the baseline, in a 256 × 128 image; render target 512 × 512.
class VZSceneGraphText : public CSceneGraphFixture
{
protected:
    void SetUp() override
    {
        CSceneGraphFixture::SetUp();
        kernel = new CKernel();
        catalog = new CFontCatalog();
        fonts = new CSceneGraphFontLoader();
        // Layout sizes are fractions of the render target, so 512 is the factor that turns the box
        // below into whole pixels.
        catalog->SetRenderWidth(512);
        catalog->SetRenderHeight(512);
        SFontFile file = TestFontFile("Test", 16);
        file.glyphs.insert(file.glyphs.begin() + 3, SGlyph{64, 32, 16, 24, 'G', 16, 0, 20});
        // The font is written to bytes and read back through the real loader, so the catalogue
        // holds what a font file would give and not a hand-made record.
        const std::vector<std::uint8_t> bytes = WriteFontFile(file);
        RuntimeFont font;
        // A failure here leaves SetUp at once, with element still null. Teardown runs all the
        // same, which is why ReleaseAll tests for it.
        ASSERT_TRUE(CFontLoader().LoadFont(font, bytes.data(), static_cast<int>(bytes.size())));
        catalog->ReferenceFont(font);
        // The image is registered under the same name and size as the catalogue font; the shape
        // needs both before it has geometry.
        fonts->loadFontTexture("Test", 16, Pixels(256, 128));
        element = kernel->GetElementHub()->CreateElement("text", 1);
        element->Set(ATTRIB_TEXT_FONT_ID, TString("Test"));
        element->Set(ATTRIB_TEXT_SIZE_ID, 16.0f);
        element->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("G"));
        element->Set(ATTRIB_TEXT_TEXTTYPE_ID, std::uint8_t{1});
        // A fixed box of 200 × 40 pixels.
        element->Set(ATTRIB_TEXT_BOXWIDTH_ID, 200.0f / 512);
        // 40 / 512 of a target 512 high is 40 pixels, the extent that vertical alignment works
        // with.
        element->Set(ATTRIB_TEXT_BOXHEIGHT_ID, 40.0f / 512);
    }
    // The shape goes first because it was built on all the others. The element goes next, while
    // the kernel's hub still exists to destroy it, and the kernel goes last.
    void ReleaseAll() override
    {
        text = nullptr;
        // The element pointer is not cleared here, but a null kernel keeps a second call from
        // using it.
        if (kernel != nullptr && element != nullptr)
        {
            kernel->GetElementHub()->DestroyElement(element->GetID());
        }
        delete fonts;
        delete catalog;
        delete kernel;
        fonts = nullptr;
        catalog = nullptr;
        kernel = nullptr;
    }
    // Builds the shape from the element's present attributes, so tests set those first. Assigning
    // to the smart pointer lets go of the previous shape, so a reference from an earlier call must
    // not be kept.
    CSceneGraphText& Make()
    {
        text = new CSceneGraphText(*fonts, *catalog, *element, *kernel);
        return *text;
    }
    // Valid only after Make, since it goes through the current shape.
    NiTriShapeData& Data() { return *text->GetShapeData(); }
    // y and z of vertex i (x is always 0).
    std::string Corner(int i)
    {
        // Each glyph owns four vertices in the order top left, top right, bottom right, bottom
        // left, so glyph n starts at vertex 4n.
        const NiPoint3& p = Data().GetVertices()[i];
        EXPECT_EQ(p.x, 0.0f);
        // The cast drops the fraction towards zero: a y of 22.5 reads as "22".
        return std::to_string(static_cast<int>(p.y)) + "," + std::to_string(static_cast<int>(p.z));
    }

    CKernel* kernel = nullptr;
    CFontCatalog* catalog = nullptr;
    CSceneGraphFontLoader* fonts = nullptr;
    CElement* element = nullptr;
    NiPointer<CSceneGraphText> text;
};

TEST_F(VZSceneGraphText, AGlyphBecomesAQuadMappedIntoTheFontImage)
{
    Make();
    ASSERT_TRUE(text->IsFontFound());
    // The counts are asserted, not just expected, because the reads below would run past the
    // arrays if the quad were missing.
    ASSERT_EQ(Data().GetVertexCount(), 4);
    ASSERT_EQ(Data().GetActiveTriangleCount(), 2);
    // 'G' is placed at (0, 15 - 20) = (0, -5): its top edge at y = 5.
    EXPECT_EQ(Corner(0), "5,0");
    EXPECT_EQ(Corner(1), "5,16");
    // The bottom edge is 5 - 24 = -19 and the right edge 0 + 16 = 16, from the glyph's height and
    // width.
    EXPECT_EQ(Corner(2), "-19,16");
    EXPECT_EQ(Corner(3), "-19,0");
    const NiPoint2* uv = Data().GetTextures();
    // Image coordinates are the glyph's pixels over the image size: left 64 / 256 = 0.25, right 80
    // / 256 = 0.3125, top 32 / 128 = 0.25, bottom 56 / 128 = 0.4375. The top edge takes the
    // smaller value, so v grows down the image.
    EXPECT_FLOAT_EQ(uv[0].x, 0.25f);
    EXPECT_FLOAT_EQ(uv[0].y, 0.25f);
    EXPECT_FLOAT_EQ(uv[1].x, 0.3125f);
    EXPECT_FLOAT_EQ(uv[1].y, 0.25f);
    EXPECT_FLOAT_EQ(uv[2].x, 0.3125f);
    EXPECT_FLOAT_EQ(uv[2].y, 0.4375f);
    EXPECT_FLOAT_EQ(uv[3].x, 0.25f);
    EXPECT_FLOAT_EQ(uv[3].y, 0.4375f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Data().GetNormals()[i], NiPoint3(-1, 0, 0));
    }
    EXPECT_EQ(Data().GetTextureSets(), 1);
    EXPECT_EQ(text->GetFontTexture(), fonts->getSourceFontTexture("Test", 16));
    EXPECT_TRUE(Data().GetRevisionID() & NiGeometryData::VERTEX_MASK);
    // The bound reaches from the quad's centre to a corner: half of 16 × 24 is 8 and 12, giving
    // about 14.4.
    EXPECT_FLOAT_EQ(Data().GetBound().GetRadius(), std::sqrt(8.0f * 8.0f + 12.0f * 12.0f));
}

TEST_F(VZSceneGraphText, GlyphsAreTwoTrianglesEach)
{
    element->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("AB"));
    Make();
    ASSERT_EQ(Data().GetVertexCount(), 8);
    // Each quad is cut along the diagonal from its first to its third vertex. The order 0, 2, 1
    // winds the face towards -x, in agreement with the normals, and the second quad repeats the
    // pattern with 4 added.
    const std::uint16_t* list = Data().GetTriList();
    EXPECT_EQ(std::vector<std::uint16_t>(list, list + 12),
              (std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    // B is placed at x 11 (advance 10, offset 1).
    EXPECT_EQ(Corner(4), "-3,11");
    // The test glyph is 10 wide and 12 high, so the corner opposite (-3, 11) is (-15, 21).
    EXPECT_EQ(Corner(6), "-15,21");
}

TEST_F(VZSceneGraphText, AlignmentMovesByTheExtentAndSizeScalesEverything)
{
    struct Case
    {
        int horz, vert;
        float size;
        const char* topLeft;
        const char* bottomRight;
    };
    // Value 1 moves by half the box (100 across, 20 up), value 2 by all of it (200, 40), and 3
    // across or 7 down act like 0. Size is applied after alignment: at 32 the centred -100 becomes
    // -200, and at 8 the top (5 + 40) / 2 = 22.5 reads as 22.
    const std::vector<Case> cases = {
        {0, 0, 16, "5,0", "-19,16"}, {1, 0, 16, "5,-100", "-19,-84"},   {2, 0, 16, "5,-200", "-19,-184"},
        {3, 0, 16, "5,0", "-19,16"}, {0, 1, 16, "25,0", "1,16"},        {0, 2, 16, "45,0", "21,16"},
        {0, 7, 16, "5,0", "-19,16"}, {1, 0, 32, "10,-200", "-38,-168"}, {2, 2, 8, "22,-100", "10,-92"},
    };
    for (const Case& c : cases)
    {
        element->Set(ATTRIB_TEXT_HORZALIGN_ID, static_cast<std::uint8_t>(c.horz));
        element->Set(ATTRIB_TEXT_VERTALIGN_ID, static_cast<std::uint8_t>(c.vert));
        element->Set(ATTRIB_TEXT_SIZE_ID, c.size);
        Make();
        // The font size stays the catalogue's 16 whatever size is requested; only the vertices are
        // scaled.
        EXPECT_EQ(text->GetAttributes().fontSize, 16);
        ASSERT_EQ(Data().GetVertexCount(), 4) << c.horz << c.vert << c.size;
        EXPECT_EQ(Corner(0), c.topLeft) << c.horz << " " << c.vert << " " << c.size;
        EXPECT_EQ(Corner(2), c.bottomRight) << c.horz << " " << c.vert << " " << c.size;
        // The image coordinates do not scale.
        EXPECT_FLOAT_EQ(Data().GetTextures()[2].x, 0.3125f);
    }
}

TEST_F(VZSceneGraphText, TheTextColourWithoutItsAlphaColoursTheVertices)
{
    element->Set(ATTRIB_TEXT_TEXTCOLOR_ID, _COLOR4{255, 51, 0, 7});
    Make();
    // 51 / 255 is 0.2, and the alpha of 7 is replaced by 1. Opacity goes through the material
    // instead.
    EXPECT_EQ(Data().GetColors()[3], NiColorA(1.0f, 0.2f, 0.0f, 1.0f));
    element->Set(ATTRIB_TEXT_TEXTCOLOR_ID, _COLOR4{0, 0, 255, 255});
    // An update recolours the existing shape; no new one has to be made.
    text->UpdateText();
    EXPECT_EQ(Data().GetColors()[0], NiColorA(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(text->GetAttributes().backColor.a, 0); // no back colour: the text colour, clear
    EXPECT_EQ(text->GetAttributes().backColor.b, 255);
}

TEST_F(VZSceneGraphText, TheShapeDrawsBlendedWithoutWritingDepth)
{
    // Opacity is a percentage here, and reaches the material as 50 / 100 = 0.5.
    element->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 50.0f);
    Make();
    auto* texturing = static_cast<NiTexturingProperty*>(text->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    ASSERT_NE(texturing->GetMap(NiTexturingProperty::BASE_INDEX), nullptr);
    EXPECT_EQ(texturing->GetMap(NiTexturingProperty::BASE_INDEX)->GetTexture(), text->GetFontTexture());
    EXPECT_EQ(texturing->GetMap(NiTexturingProperty::BASE_INDEX)->GetFilterMode(),
              NiTexturingProperty::FILTER_BILERP);
    auto* alpha = static_cast<NiAlphaProperty*>(text->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->GetAlphaBlending());
    EXPECT_EQ(alpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHA);
    EXPECT_EQ(alpha->GetDestBlendMode(), NiAlphaProperty::ALPHA_INVSRCALPHA);
    EXPECT_FALSE(alpha->GetAlphaTesting());
    auto* depth = static_cast<NiZBufferProperty*>(text->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->GetZBufferTest());
    // With depth writes on, the clear parts of a glyph's quad would hide whatever is drawn behind
    // it later. The test stays on, so nearer objects still cover the text.
    EXPECT_FALSE(depth->GetZBufferWrite());
    EXPECT_EQ(depth->GetTestFunction(), NiProperty::TEST_LESSEQUAL);
    auto* colours = static_cast<NiVertexColorProperty*>(text->GetProperty(NiProperty::VERTEX_COLOR));
    ASSERT_NE(colours, nullptr);
    // The vertex colours stand in for the material's ambient and diffuse colours, which is how the
    // text colour reaches the screen.
    EXPECT_EQ(colours->GetSourceMode(), NiVertexColorProperty::SOURCE_AMB_DIFF);
    EXPECT_EQ(colours->GetLightingMode(), NiVertexColorProperty::LIGHTING_E_A_D);
    auto* material = static_cast<NiMaterialProperty*>(text->GetProperty(NiProperty::MATERIAL));
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(material->GetAlpha(), 0.5f);
    // Set once: a later opacity changes nothing.
    element->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 100.0f);
    text->UpdateText();
    EXPECT_FLOAT_EQ(material->GetAlpha(), 0.5f);
}

TEST_F(VZSceneGraphText, AFontNotLoadedLeavesTheShapeEmptyForGood)
{
    element->Set(ATTRIB_TEXT_FONT_ID, TString("Missing"));
    Make();
    EXPECT_FALSE(text->IsFontFound());
    EXPECT_EQ(Data().GetVertexCount(), 0);
    // With no font found, not even the drawing properties are attached.
    EXPECT_EQ(text->GetProperty(NiProperty::TEXTURING), nullptr);
    EXPECT_EQ(text->GetFontTexture(), nullptr);
    element->Set(ATTRIB_TEXT_FONT_ID, TString("Test"));
    // The name now matches a loaded font, yet the shape stays empty: the font is settled at
    // construction and an update does not search for it again.
    text->UpdateText();
    EXPECT_EQ(Data().GetVertexCount(), 0);
}

TEST_F(VZSceneGraphText, AFontWithoutTextureHasNoGeometry)
{
    // Only the image is removed. The catalogue still knows the font, so layout produces its glyph,
    // but no quad is built without an image to map it into.
    fonts->unloadFontTexture("Test", 16);
    Make();
    EXPECT_TRUE(text->IsFontFound());
    EXPECT_EQ(text->GetFontTexture(), nullptr);
    EXPECT_EQ(text->GetRenderObject().glyphs.size(), 1u);
    EXPECT_EQ(Data().GetVertexCount(), 0);
}

TEST_F(VZSceneGraphText, AFontRenamedLaterLaysOutWithTheFirstSizeOrNotAtAll)
{
    Make();
    element->Set(ATTRIB_TEXT_FONT_ID, TString("test")); // any letter case
    element->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("AB"));
    text->UpdateText();
    EXPECT_EQ(Data().GetVertexCount(), 8);
    element->Set(ATTRIB_TEXT_FONT_ID, TString("Other"));
    // An unknown name empties both the layout and the geometry, so the glyphs of the earlier text
    // do not linger.
    text->UpdateText();
    EXPECT_EQ(Data().GetVertexCount(), 0);
    EXPECT_TRUE(text->GetRenderObject().glyphs.empty());
}

TEST_F(VZSceneGraphText, AnEmptyTextHasNoVertices)
{
    element->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString(""));
    Make();
    EXPECT_EQ(Data().GetVertexCount(), 0);
    // The shape data still exists for an empty text and reports zero counts, so callers need no
    // null test for this case.
    EXPECT_EQ(Data().GetActiveTriangleCount(), 0);
}

TEST_F(VZSceneGraphText, TextsBeyondSixteenBitIndicesAreCut)
{
    // With this text type all 20000 glyphs stay on one line, which makes the last position a plain
    // product of advance and index.
    element->Set(ATTRIB_TEXT_TEXTTYPE_ID, std::uint8_t{0});
    element->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString(std::string(20000, 'a').c_str()));
    Make();
    EXPECT_EQ(text->GetRenderObject().glyphs.size(), 20000u);
    // The cut happens when vertices are built, not in the layout above. 16,383 quads use 65,532
    // vertices, the last with index 65,531; one more quad would make 65,536, which a 16-bit count
    // cannot hold.
    ASSERT_EQ(Data().GetVertexCount(), 4 * CSceneGraphText::MAX_GLYPHS);
    ASSERT_EQ(Data().GetActiveTriangleCount(), 2 * CSceneGraphText::MAX_GLYPHS);
    const std::uint16_t* list = Data().GetTriList();
    EXPECT_EQ(*std::max_element(list, list + 6 * CSceneGraphText::MAX_GLYPHS), 65531);
    // The last quad drawn is the 16,383rd glyph, at 8 × 16,382.
    EXPECT_EQ(Corner(4 * CSceneGraphText::MAX_GLYPHS - 4), "-7,131056");
}

} // namespace
