// The demo objects' meshes against the data that places and collides them:
// a prop's collision box is centred on its origin with the archetype's
// extents as its half sizes, so the crate's mesh has to fill exactly that
// box. A mesh standing on its origin instead leaves the box half under the
// ground, where a swing's line of sight to the box's centre ends on the
// floor's surface and misses. The model's radius is the sphere that culls
// it: a vertex outside it is cut off at the edge of the screen.
// An effect whose archetype says lightReceiver = false takes no light from
// the world, so its mesh is drawn by its material's own light alone: unless
// that emittance is white, a white spark comes out near black.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tests/tools/tools_AnimFiles.h"
#include "tools/anim/actorlooks.h"

namespace
{
// The three numbers of the DDF line "vector extents = (x, y, z);".
bool readExtents(const std::string& ddf, float extents[3])
{
    const std::string key = "vector extents = (";
    const std::size_t at = ddf.find(key);
    return at != std::string::npos &&
           std::sscanf(ddf.c_str() + at + key.size(), "%f , %f , %f", &extents[0], &extents[1], &extents[2]) == 3;
}
// The number of the model file's line "<Radius Value="r"/>".
bool readRadius(const std::string& model, float& radius)
{
    const std::string key = "<Radius Value=\"";
    const std::size_t at = model.find(key);
    return at != std::string::npos && std::sscanf(model.c_str() + at + key.size(), "%f", &radius) == 1;
}
// The quoted value after key in text, empty when there is none.
std::string quotedAfter(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t open = text.find('"', at + key.size());
    const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

std::string readText(const std::string& path)
{
    const std::vector<unsigned char> bytes = animfiles::read(path);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

TEST(Objectmeshes, EffectsThatTakeNoLightShineTheirOwnColourWhole)
{
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr);
    const std::string main = std::string(data) + "/main/";
    // Each effect and the tool's run that writes its mesh: the armoury's
    // meshes, or the demo level's objects (the stun stars, which the light
    // gallery's lantern wears too).
    struct Effect
    {
        const char* name;
        bool arms;
    };
    const Effect effects[] = {
        {"ARMS_SPARK", true}, {"ARMS_DUST", true}, {"ARMS_BLAST", true},
        {"STUNSTARS", false}, {"LANTERN", false},
    };

    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    kTestTempFolder arms("objectmeshes-effects"), objects("objectmeshes-objects");
    ASSERT_TRUE(arms.made());
    ASSERT_TRUE(objects.made());
    const std::string tool = kTestPath("OBJECTMESHES");
    ASSERT_EQ(std::system((tool + " --arms " + arms.path()).c_str()), 0);
    ASSERT_EQ(std::system((tool + " " + objects.path()).c_str()), 0);
    for (const Effect& effect : effects)
    {
        SCOPED_TRACE(effect.name);
        const kTestTempFolder& folder = effect.arms ? arms : objects;
        const std::string ddf = readText(main + "GAMEDATA/DDF/OBJECTS/" + effect.name + ".DDF");
        ASSERT_NE(ddf.find("bool lightReceiver = false;"), std::string::npos);
        const std::string model = quotedAfter(ddf, "effectMesh");
        ASSERT_FALSE(model.empty());
        const std::string mesh = quotedAfter(readText(main + model), "<Mesh File=");
        ASSERT_FALSE(mesh.empty());
        // The tool writes the meshes straight into the folder it is given.
        std::vector<unsigned char> bytes = animfiles::read(folder / mesh.substr(mesh.find('/') + 1));
        ASSERT_FALSE(bytes.empty()) << mesh;
        NiStream stream;
        ASSERT_TRUE(stream.Load(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size())));
        unsigned int shapes = 0;
        for (unsigned int i = 0; i < stream.GetTopLevelObjectCount(); ++i)
            if (auto* shape = NiDynamicCast<NiTriShape>(stream.GetTopLevelObjectAt(i)))
            {
                ++shapes;
                const auto* material =
                    static_cast<const NiMaterialProperty*>(shape->GetProperty(NiProperty::MATERIAL));
                ASSERT_NE(material, nullptr);
                EXPECT_FLOAT_EQ(material->GetEmittance().r, 1.0f);
                EXPECT_FLOAT_EQ(material->GetEmittance().g, 1.0f);
                EXPECT_FLOAT_EQ(material->GetEmittance().b, 1.0f);
            }
        EXPECT_GT(shapes, 0u);
    }
    NiStaticDataManager::Shutdown();
}

TEST(Objectmeshes, TheCratesMeshFillsItsCollisionBoxAroundItsOriginInsideItsCullingSphere)
{
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr);
    const std::vector<unsigned char> ddf =
        animfiles::read(std::string(data) + "/main/GAMEDATA/DDF/OBJECTS/CRATE.DDF");
    float extents[3] = {};
    ASSERT_TRUE(readExtents(std::string(ddf.begin(), ddf.end()), extents));
    const std::vector<unsigned char> model = animfiles::read(std::string(data) + "/main/OBJECTS/CRATE.XML");
    float radius = 0.0f;
    ASSERT_TRUE(readRadius(std::string(model.begin(), model.end()), radius));

    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    kTestTempFolder folder("objectmeshes-crate");
    ASSERT_TRUE(folder.made());
    ASSERT_EQ(std::system((kTestPath("OBJECTMESHES") + " " + folder.path() + " " + folder.path()).c_str()),
              0);
    std::vector<unsigned char> mesh = animfiles::read(folder / "CRATE.NIF");
    {
        NiStream stream;
        ASSERT_TRUE(stream.Load(reinterpret_cast<char*>(mesh.data()), static_cast<int>(mesh.size())));
        float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
        unsigned int seen = 0;
        float farthest = 0.0f;
        for (unsigned int i = 0; i < stream.GetTopLevelObjectCount(); ++i)
            if (auto* shape = NiDynamicCast<NiTriShape>(stream.GetTopLevelObjectAt(i)))
                for (unsigned int v = 0; v < shape->GetModelData()->GetVertexCount(); ++v, ++seen)
                {
                    const NiPoint3& p = shape->GetModelData()->GetVertices()[v];
                    const float c[3] = {p.x, p.y, p.z};
                    farthest = std::fmax(farthest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
                    for (int a = 0; a < 3; ++a)
                    {
                        low[a] = std::fmin(low[a], c[a]);
                        high[a] = std::fmax(high[a], c[a]);
                    }
                }
        ASSERT_GT(seen, 0u);
        EXPECT_LE(farthest, radius) << "a corner outside the culling sphere";
        for (int a = 0; a < 3; ++a)
        {
            SCOPED_TRACE(a);
            EXPECT_FLOAT_EQ(low[a], -extents[a]);
            EXPECT_FLOAT_EQ(high[a], extents[a]);
        }
    }
    NiStaticDataManager::Shutdown();
}

// The heroes' and bosses' looks (tools/anim/actorlooks.h): each one's
// template is the template of the body it wears, line for line (its model
// and its clips), but for its opening comment and its mesh, which is its
// own and loads. A disc whose template has no mesh to change, or lacks the
// template, fails the run with a line naming that file.
TEST(Objectmeshes, EachLookIsTheTemplateOfItsBodyWithItsOwnMeshAndABadTemplateIsNamed)
{
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr);
    kTestTempFolder disc("objectmeshes-looks");
    ASSERT_TRUE(disc.made());
    for (const char* folder : {"ACTORS", "ZTUTOR", "OBJECTS", actorlooks::FOLDER})
        std::filesystem::create_directories(disc / folder);
    for (const actorlooks::tBody b : {actorlooks::tBody::HERO, actorlooks::tBody::TUTOR, actorlooks::tBody::BOSS})
        std::filesystem::copy_file(std::string(data) + "/main/" + actorlooks::wornTemplate(b),
                                   disc / actorlooks::wornTemplate(b));
    const std::string run = kTestPath("OBJECTMESHES") + " --looks " + disc.path() + " 2>" + (disc / "err.txt");
    ASSERT_EQ(std::system(run.c_str()), 0) << readText(disc / "err.txt");

    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    // A template's lines from its root on, the mesh's file left out.
    const auto body = [](const std::string& xml) {
        std::string out = xml.substr(xml.find("<ActorTemplate>"));
        const std::size_t mesh = out.find("<Mesh File=\"");
        return mesh == std::string::npos ? out : out.erase(mesh, out.find('>', mesh) - mesh);
    };
    for (const actorlooks::tLook& look : actorlooks::LOOKS)
    {
        SCOPED_TRACE(look.name);
        const std::string own = std::string(actorlooks::FOLDER) + "/" + look.name;
        const std::string xml = readText(disc / (own + ".XML"));
        const std::string of = readText(disc / actorlooks::wornTemplate(look.body));
        ASSERT_FALSE(xml.empty());
        EXPECT_EQ(quotedAfter(xml, "<Mesh File="), own + ".NIF");
        EXPECT_EQ(body(xml), body(of));
        std::vector<unsigned char> bytes = animfiles::read(disc / (own + ".NIF"));
        NiStream stream;
        ASSERT_TRUE(stream.Load(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size())));
        EXPECT_GT(stream.GetTopLevelObjectCount(), 0u);
    }
    NiStaticDataManager::Shutdown();

    // The grunt's template without its mesh, then without the file.
    {
        std::ofstream(disc / "OBJECTS/GRUNT.XML") << "<!-- no mesh -->\n<ActorTemplate>\n    <Model File=\"X.TMF\"/>\n"
                                                     "</ActorTemplate>\n";
    }
    // Refused with the tool's own failure status (1), not a crash.
    const auto refused = [](int rc) { return WIFEXITED(rc) && WEXITSTATUS(rc) == 1; };
    int rc = std::system(run.c_str());
    EXPECT_TRUE(refused(rc)) << rc;
    EXPECT_NE(readText(disc / "err.txt").find("OBJECTS/GRUNT.XML: no opening comment and Mesh element"),
              std::string::npos)
        << readText(disc / "err.txt");
    std::filesystem::remove(disc / "OBJECTS/GRUNT.XML");
    rc = std::system(run.c_str());
    EXPECT_TRUE(refused(rc)) << rc;
    EXPECT_NE(readText(disc / "err.txt").find("cannot read " + (disc / "OBJECTS/GRUNT.XML")), std::string::npos)
        << readText(disc / "err.txt");
}
