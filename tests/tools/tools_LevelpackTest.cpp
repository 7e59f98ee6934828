// The demo level's geometry as levelpack writes it: each piece's file is a
// node holding one box of 24 corners (four a face, each face with its own
// normal) and 12 triangles, the size the level's plan gives the piece, with
// a 32 x 32 texture stored in the file and a material; and a level that
// cannot be written makes levelpack fail, naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{
std::vector<char> readLevelFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

struct Levelpack : ::testing::Test
{
    // The renderer starts the scene graph the files are read with.
    void SetUp() override { ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap())); }
    void TearDown() override { kRenderer::destroy(); }
};

TEST_F(Levelpack, EachPieceIsATexturedBoxOfItsPlannedSize)
{
    kTestTempFolder folder("levelpack");
    ASSERT_TRUE(folder.made());
    const std::string level = folder / "DEMO.TBW";
    ASSERT_EQ(std::system((kTestPath("LEVELPACK") + " " + level).c_str()), 0);
    EXPECT_FALSE(readLevelFile(level).empty());
    struct tPiece
    {
        const char* file;
        float hx, hy, hz;
    };
    // Half sizes: the 40 m ground slab 1 m thick, 4 m platforms 0.5 m
    // thick, 40 m walls 1 m thick and 4 m high; the goal's finish line as
    // wide as the 10 m end zone and 1.5 m deep, its posts 6 m high (above
    // the wall) and its banner between them.
    const tPiece pieces[] = {
        {"GROUND.NIF", 20.0f, 20.0f, 0.5f}, {"PLATFORM.NIF", 2.0f, 2.0f, 0.25f},
        {"WALL.NIF", 20.0f, 0.5f, 2.0f},    {"FINISH.NIF", 5.0f, 0.75f, 0.02f},
        {"POST.NIF", 0.2f, 0.2f, 3.0f},     {"BANNER.NIF", 5.4f, 0.1f, 0.5f},
    };
    for (const tPiece& piece : pieces)
    {
        SCOPED_TRACE(piece.file);
        std::vector<char> bytes = readLevelFile(folder / (std::string("DEMO/") + piece.file));
        ASSERT_FALSE(bytes.empty());
        NiStream stream;
        ASSERT_TRUE(stream.Load(bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 1u);
        auto* node = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->GetArrayCount(), 1u);
        auto* shape = NiDynamicCast<NiTriShape>(node->GetAt(0));
        ASSERT_NE(shape, nullptr);
        auto* data = static_cast<NiTriShapeData*>(shape->GetModelData());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetVertexCount(), 24u);
        EXPECT_EQ(data->GetTriangleCount(), 12u);
        ASSERT_NE(data->GetTextures(), nullptr);
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (std::uint16_t v = 0; v < data->GetVertexCount(); ++v)
        {
            const NiPoint3& p = data->GetVertices()[v];
            const float c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
        }
        const float half[3] = {piece.hx, piece.hy, piece.hz};
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_FLOAT_EQ(lo[a], -half[a]) << "axis " << a;
            EXPECT_FLOAT_EQ(hi[a], half[a]) << "axis " << a;
        }
        auto* texturing = static_cast<NiTexturingProperty*>(shape->GetProperty(NiProperty::TEXTURING));
        ASSERT_NE(texturing, nullptr);
        NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
        ASSERT_NE(base, nullptr);
        auto* texture = NiDynamicCast<NiSourceTexture>(base->GetTexture());
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->GetSourcePixelData(), nullptr) << "the pixels are in the file";
        EXPECT_EQ(texture->GetSourcePixelData()->GetWidth(), 32u);
        EXPECT_EQ(texture->GetSourcePixelData()->GetHeight(), 32u);
        EXPECT_NE(shape->GetProperty(NiProperty::MATERIAL), nullptr);
    }
}

TEST_F(Levelpack, ALevelThatCannotBeWrittenFailsNamingTheFile)
{
    kTestTempFolder folder("levelpack");
    ASSERT_TRUE(folder.made());
    // A plain file where the geometry's folder should go.
    const std::string level = folder / "DEMO.TBW";
    std::ofstream(folder / "DEMO") << "in the way";
    const std::string errors = folder / "errors.txt";
    EXPECT_NE(std::system((kTestPath("LEVELPACK") + " " + level + " 2> " + errors).c_str()), 0);
    const std::vector<char> text = readLevelFile(errors);
    EXPECT_NE(std::string(text.begin(), text.end()).find("GROUND.NIF"), std::string::npos);
}

// The files may go to any host folder: one whose name holds a dot (as a
// scratch folder's often does) gets the same level and sky as a plain one.
TEST_F(Levelpack, AFolderWithADotInItsNameGetsTheSameFiles)
{
    kTestTempFolder folder("levelpack");
    ASSERT_TRUE(folder.made());
    const std::string plain = folder / "plain", dotted = folder / "with.dot";
    for (const std::string& where : {plain, dotted})
    {
        ASSERT_EQ(std::system(("mkdir -p " + where).c_str()), 0);
        ASSERT_EQ(std::system(
                      (kTestPath("LEVELPACK") + " " + where + "/DEMO.TBW " + where + "/DEMOSKY.TBW").c_str()),
                  0)
            << where;
    }
    for (const char* file : {"/DEMO.TBW", "/DEMOSKY.TBW", "/DEMO/GROUND.NIF"})
    {
        SCOPED_TRACE(file);
        const std::vector<char> expected = readLevelFile(plain + file);
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(readLevelFile(dotted + file) == expected);
    }
}
} // namespace
