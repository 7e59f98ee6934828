#pragma once
// What the display-system tests share: a renderer made through the facade
// (which starts the scene-graph engine), textures that are only addresses,
// and geometry with a chosen render state.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometry.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"

namespace dstest
{

class TestTexture : public NiTexture
{
public:
    std::uint32_t GetWidth() const override { return 8; }
    std::uint32_t GetHeight() const override { return 8; }
};

// The bytes of a NIF file holding the given top-level objects.
inline std::vector<char> Nif(std::initializer_list<NiObject*> objects)
{
    NiStream stream;
    for (NiObject* o : objects)
        stream.InsertObject(o);
    char* buffer = nullptr;
    int size = 0;
    EXPECT_TRUE(stream.Save(buffer, size));
    std::vector<char> bytes(buffer, buffer + size);
    _NiFree(buffer);
    return bytes;
}

// A NIF file of a node holding one triangle.
inline std::vector<char> TriangleNodeFile()
{
    NiNodePtr node = new NiNode();
    node->AttachChild(Triangle());
    return Nif({node});
}

// The texture copies in the call log, as "width, height" of each target
// left, since the log was cleared.
inline std::vector<std::string> Copies()
{
    std::vector<std::string> out;
    const std::string prefix = "GXSetTexCopySrc(0, 0, ";
    for (const std::string& c : pl::gxGetCallLog())
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c.substr(prefix.size(), c.size() - prefix.size() - 1));
    return out;
}

// A grey image of one level.
inline NiPixelData* Image(std::uint32_t w, std::uint32_t h)
{
    auto* p = new NiPixelData(w, h, NiPixelFormat::RGBA32, 1);
    std::memset(p->GetPixels(), 0x40, p->GetFaceSize());
    return p;
}

struct RendererFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap())); }
    void TearDown() override
    {
        geometries.clear();
        states.clear();
        textures.clear();
        kRenderer::destroy();
    }
    kNDLRenderer& r() { return *static_cast<kNDLRenderer*>(kRenderer::get()); }

    NiTexture* newTexture()
    {
        textures.emplace_back(new TestTexture());
        return textures.back();
    }

    // A geometry whose base map shows texture (none when null), blending
    // when asked, sorted unless noSort.
    kNDLGeometry& newGeometry(NiTexture* texture, bool blend = false, bool noSort = false, float z = 0.0f,
                              std::uint32_t layer = 0)
    {
        NiPropertyStatePtr state = new NiPropertyState();
        if (texture)
        {
            NiTexturingProperty* texturing = new NiTexturingProperty();
            texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(texture, 0));
            state->SetProperty(texturing);
        }
        if (blend || noSort)
        {
            NiAlphaProperty* alpha = new NiAlphaProperty();
            alpha->SetAlphaBlending(blend);
            alpha->SetNoSorter(noSort);
            state->SetProperty(alpha);
        }
        states.emplace_back(new kNDLPropertyState(state));
        geometries.emplace_back(new kNDLGeometry());
        kNDLGeometry& g = *geometries.back();
        g.setNDLPropertyState(states.back().get());
        g.setWorldTranslation(NiPoint3(0.0f, 0.0f, z));
        g.setAlphaLayer(layer);
        return g;
    }

    std::vector<NiTexturePtr> textures;
    std::vector<std::unique_ptr<kNDLPropertyState>> states;
    std::vector<std::unique_ptr<kNDLGeometry>> geometries;
};

} // namespace dstest
