// Texture assets from NIF buffers, the palette that hands them to later
// streams by path, and textures made by a scene load on a thread of its own
// while the game makes its own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLTextureData.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/system/NiSystem_MemStream.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using TextureDataTest = dstest::RendererFixture;

using dstest::Image;
using dstest::Nif;

kABCHeap& Heap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

TEST_F(TextureDataTest, OnlyAFileOfOnePixelImageIsATexture)
{
    // Width and height differ, so a texture that swapped the two would fail the checks below.
    NiPixelDataPtr image = Image(8, 4);
    const std::vector<char> good = Nif({image});
    kABCTextureData* t = r().createTextureData(good.data(), good.size(), kTokenPath("textures/rock"), Heap());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getWidth(), 8u);
    EXPECT_EQ(t->getHeight(), 4u);
    r().destroyTextureData(t);

    NiPixelDataPtr other = Image(2, 2);
    NiNodePtr node = new NiNode();
    const std::vector<char> twoImages = Nif({image, other});
    const std::vector<char> aNode = Nif({node});
    // Exactly the first half of the good file, so the bytes begin as a valid NIF and then run out
    // partway through.
    std::vector<char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<char> garbage(64, '\x7f');
    struct Row
    {
        const char* what;
        const std::vector<char>* bytes;
    };
    // The rows point at the vectors above instead of copying them, so those vectors must stay
    // alive and unresized until the loop is done.
    const Row rows[] = {
        {"two images", &twoImages}, {"a node", &aNode}, {"half a file", &truncated}, {"not a NIF", &garbage}};
    for (const Row& row : rows)
        EXPECT_EQ(r().createTextureData(row.bytes->data(), row.bytes->size(), kTokenPath("x"), Heap()),
                  nullptr)
            << row.what;
    EXPECT_EQ(r().createTextureData(nullptr, 0, kTokenPath("x"), Heap()), nullptr);
    // The pointer is good here and only the size is zero, so an empty size is enough on its own to
    // be refused.
    EXPECT_EQ(r().createTextureData(good.data(), 0, kTokenPath("x"), Heap()), nullptr);
    // Six creations have failed by now, and the one that succeeded was destroyed before them. Zero
    // therefore also shows that destroying the good texture took its entry out of the palette.
    EXPECT_EQ(r().getTexturePalette().getCount(), 0u) << "failures enter nothing";
    r().destroyTextureData(nullptr);
}

TEST_F(TextureDataTest, PaletteFindsByPathIgnoringCaseAndForgetsDestroyedTextures)
{
    NiPixelDataPtr image = Image(4, 4);
    const std::vector<char> bytes = Nif({image});
    kNDLTexturePalette& palette = r().getTexturePalette();
    // The cast is needed because the test compares getTexture(), which it reaches through the NDL
    // type, while createTextureData answers the abstract one.
    auto* t = static_cast<kNDLTextureData*>(
        r().createTextureData(bytes.data(), bytes.size(), kTokenPath("Textures/Rock.tex"), Heap()));
    ASSERT_NE(t, nullptr);
    // The fixture holds the reference to this texture, so it outlives every lookup here and is
    // released before the renderer is destroyed.
    NiTexture* asking = newTexture();
    EXPECT_EQ(palette.GetTexture("textures/rock.tex", asking), t->getTexture());
    EXPECT_EQ(palette.GetTexture("TEXTURES/ROCK.TEX", asking), t->getTexture());
    EXPECT_EQ(palette.GetTexture("textures/stone.tex", asking), asking) << "unknown: the asking texture";
    palette.SetTexture("textures/stone.tex", asking);
    // Null is passed as the asking texture on purpose. A miss answers whatever was asked with, so
    // passing asking again would give the same pointer whether or not SetTexture had entered it.
    EXPECT_EQ(palette.GetTexture("textures/stone.tex", nullptr), nullptr) << "streams enter nothing";

    // A texture entered under a second path: destroying it leaves no entry
    // behind under either.
    palette.addTexture(kTokenPath("alias/rock"), t->getTexture());
    r().flush();
    EXPECT_EQ(palette.GetTexture("alias/rock", asking), t->getTexture()) << "flush keeps the entries";
    // Two paths lead to this one texture, so both entries have to go for the count to reach zero.
    // From here on t must not be used.
    r().destroyTextureData(t);
    EXPECT_EQ(palette.getCount(), 0u);
    EXPECT_EQ(palette.GetTexture("textures/rock.tex", asking), asking);
    EXPECT_EQ(palette.GetTexture("alias/rock", asking), asking);

    // A second texture under the same path replaces the first.
    NiTexture* first = newTexture();
    NiTexture* second = newTexture();
    // These two textures were entered directly rather than through createTextureData, so the test
    // takes them out itself with removeTexture.
    palette.addTexture(kTokenPath("a/b"), first);
    palette.addTexture(kTokenPath("a/b"), second);
    EXPECT_EQ(palette.getCount(), 1u);
    EXPECT_EQ(palette.GetTexture("a/b", asking), second);
    // Removal goes by the texture and not by its path: first was displaced by second, so nothing
    // matches and "a/b" keeps its entry.
    palette.removeTexture(first);
    EXPECT_EQ(palette.getCount(), 1u) << "removing what is not entered changes nothing";
    palette.removeTexture(second);
    EXPECT_EQ(palette.getCount(), 0u);
}

// A scene load on a thread of its own makes the texture data of its source
// textures (each made as it is linked) while the game's thread makes and
// destroys texture assets of its own from the same heap: the two take turns
// at the renderer's source-data lock and at the heaps, and both come out
// whole.
TEST_F(TextureDataTest, ABackgroundLoadMakesItsTexturesBesideTheGamesOwn)
{
    // The scene is built in a block of its own so that root is released before any load starts.
    // Only the bytes remain, and each load has to make its objects afresh from them.
    std::vector<char> scene;
    {
        NiNodePtr root = new NiNode();
        // Each child gets its own property and its own image, so one load has 24 separate textures
        // to make. That gives the two threads many chances to meet.
        for (int i = 0; i < 24; ++i)
        {
            auto* child = new NiNode();
            auto* texturing = new NiTexturingProperty();
            texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                              new NiTexturingProperty::Map(NiSourceTexture::Create(nullptr, Image(8, 8)), 0));
            child->AttachProperty(texturing);
            root->AttachChild(child);
        }
        scene = Nif({root});
    }
    NiPixelDataPtr image = Image(16, 16);
    const std::vector<char> asset = Nif({image});
    // The same bytes are loaded four times, because how the threads interleave can differ from one
    // load to the next.
    for (int load = 0; load < 4; ++load)
    {
        // The stream reads from input while the load runs, so input has to outlive it. Declared
        // first, it is destroyed last.
        NiMemStream input(scene.data(), static_cast<unsigned int>(scene.size()));
        NiStream stream;
        ASSERT_TRUE(stream.BackgroundLoadBegin(&input));
        bool done = false;
        while (!done)
        {
            // The flag is read before the texture is made, not after. Even a load that is done at
            // the first look still gets one creation and destruction beside it, and the last pass
            // may run when the load is already over.
            done = stream.IsBackgroundLoadDone();
            kABCTextureData* t = r().createTextureData(asset.data(), asset.size(), kTokenPath("game"), Heap());
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->getWidth(), 16u);
            r().destroyTextureData(t);
        }
        // The loaded objects are looked at only after this call, when the loading thread no longer
        // works on them.
        ASSERT_TRUE(stream.BackgroundLoadFinish()) << load;
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 1u);
        auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetChildCount(), 24u);
        for (unsigned int i = 0; i < 24; ++i)
        {
            auto* child = NiDynamicCast<NiNode>(root->GetAt(i));
            ASSERT_NE(child, nullptr);
            auto* texturing = NiDynamicCast<NiTexturingProperty>(child->GetProperty(NiProperty::TEXTURING));
            ASSERT_NE(texturing, nullptr);
            NiTexturingProperty::Map* map = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
            ASSERT_NE(map, nullptr);
            NiTexture* texture = map->GetTexture();
            ASSERT_NE(texture, nullptr);
            // Nothing is drawn in this test, so renderer data found here can only have been made
            // during the load.
            EXPECT_NE(texture->GetRendererData(), nullptr) << "made as it was linked";
        }
    }
    // Checked once all four loads are over: a path that took the lock without giving it back would
    // leave it held here.
    EXPECT_FALSE(NiRenderer::ms_pkRenderer->GetSourceDataCriticalSection().IsLocked());
}

} // namespace
