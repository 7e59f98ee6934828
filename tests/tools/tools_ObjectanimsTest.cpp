// The demo level's object models, clips and meshes as the build writes
// them: objectanims' files pass the engine's checks, and every actor
// template in data/main/OBJECTS loads and names only files that objectanims
// and objectmeshes write, with the animation names the objects' DDF and
// state-engine files play and a mesh piece for each rigid group.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tests/tools/tools_AnimFiles.h"

namespace
{
using animfiles::read;

// Each test starts with the output of both tools in one folder and the scene graph's static data
// up. The objects that a test makes, such as its streams, are locals of the test body, so they are
// gone before TearDown shuts that data down.
class ObjectanimsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that the Shutdown in TearDown has its Init even when a later assertion
        // ends SetUp early; a fatal failure here also skips the test's body.
        NiStaticDataManager::Init(&options);
        ASSERT_TRUE(folder.made());
        ASSERT_EQ(std::system((kTestPath("OBJECTANIMS") + " " + folder.path()).c_str()), 0);
        // Written beside objectanims' files, so that written() finds models, clips and meshes
        // alike by their bare names.
        ASSERT_EQ(std::system((kTestPath("OBJECTMESHES") + " " + folder.path()).c_str()), 0);
    }
    // The written file named by a disc path "OBJECTS/NAME".
    std::vector<unsigned char> written(const kTokenPath& path) const
    {
        // Only the part after the last slash counts: "OBJECTS/GRUNT.TMF" has it at 7, so the name
        // starts at 8, "GRUNT.TMF". With no slash, npos + 1 wraps to 0 and the whole text is the
        // name.
        const std::string text = path.asString('/').c_str();
        return read(folder / text.substr(text.rfind('/') + 1).c_str());
    }
    void TearDown() override { NiStaticDataManager::Shutdown(); }
    kTestTempFolder folder{"objectanims"};
    // Declared before options, which keeps its address: members are built in this order and
    // destroyed in reverse.
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
};

TEST_F(ObjectanimsTest, TheModelsAndClipsPassTheEnginesChecks)
{
    const struct
    {
        const char* name;
        int bones;
    } models[] = {{"GRUNT.TMF", 7}, {"PROP.TMF", 1}, {"FLAG.TMF", 1}, {"LANTERN.TMF", 2}, {"DUEL.TMF", 3}};
    for (const auto& m : models)
    {
        const std::vector<unsigned char> model = read(folder / m.name);
        kString message;
        ASSERT_TRUE(kModel::validate(model.data(), static_cast<std::uint32_t>(model.size()), message))
            << m.name << ": " << message.c_str();
        // One byte is compared, which is enough for counts up to 255.
        EXPECT_EQ(model[11], m.bones) << m.name;
    }
    for (const char* name : {"GIDLE.TAF", "GWALK.TAF", "GSWING.TAF", "GHIT.TAF", "GDIE.TAF", "STILL.TAF",
                             "SPIN.TAF", "ORBIT.TAF", "DSTART.TAF", "DPULL.TAF", "DWIN.TAF", "DLOSE.TAF"})
    {
        animfiles::expectWellFormedClip(read(folder / name), name);
    }
}

TEST_F(ObjectanimsTest, EveryObjectTemplateLoadsAndNamesWrittenFiles)
{
    // Each mesh has one piece per rigid group of its model, which the
    // pieces follow in order; the blob shadow has no mesh.
    const struct
    {
        const char* file;
        std::set<std::string> animations;
        // Zero marks a template that must name no mesh; its model's rigid groups are then not
        // compared.
        std::uint32_t pieces;
    } templates[] = {
        {"GRUNT.XML", {"idle", "walk", "swing", "hit", "die"}, 4},
        {"CRATE.XML", {"Default"}, 1},
        {"COIN.XML", {"Default"}, 1},
        {"FLAG.XML", {"Default"}, 2},
        {"SHADOW.XML", {"Default"}, 0},
        {"STARS.XML", {"Default"}, 1},
        {"LANTERN.XML", {"Default"}, 1},
        {"DUEL.XML", {"Default", "Start", "Pull", "Win", "Lose"}, 2},
    };
    // The templates come from the data folder, while the files they name are looked for among the
    // tools' output.
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr);
    for (const auto& t : templates)
    {
        SCOPED_TRACE(t.file);
        const std::vector<unsigned char> xml = read(std::string(data) + "/main/OBJECTS/" + t.file);
        kXmlDocument document;
        ASSERT_TRUE(document.LoadMemory(xml.size(), reinterpret_cast<const char*>(xml.data())));
        kAnimationTemplate actor;
        ASSERT_TRUE(actor.loadTemplate(document)) << actor.getLoadMessage().c_str();
        const std::vector<unsigned char> model = written(actor.getData()->m_modelFilename);
        // Has to stop the test here, since bytes 16 to 19 are read next.
        ASSERT_GT(model.size(), 20u) << actor.getData()->m_modelFilename.asString('/').c_str();
        // A big-endian count: bytes 0, 0, 0, 4 give 4. The top byte is widened to unsigned before
        // its shift, as a value of 128 or more would not fit a signed int.
        const std::uint32_t rigid =
            static_cast<std::uint32_t>(model[16]) << 24 | model[17] << 16 | model[18] << 8 | model[19];
        if (t.pieces == 0)
            EXPECT_TRUE(actor.getData()->m_meshFilename.isEmpty());
        else
        {
            std::vector<unsigned char> mesh = written(actor.getData()->m_meshFilename);
            NiStream stream;
            ASSERT_TRUE(stream.Load(reinterpret_cast<char*>(mesh.data()), static_cast<int>(mesh.size())))
                << actor.getData()->m_meshFilename.asString('/').c_str();
            std::uint32_t pieces = 0;
            // The cast gives null for any other type, so each top-level shape adds 1 and the rest
            // add 0; a shape nested under a node is not counted.
            for (unsigned int i = 0; i < stream.GetTopLevelObjectCount(); ++i)
                pieces += NiDynamicCast<NiTriShape>(stream.GetTopLevelObjectAt(i)) != nullptr;
            EXPECT_EQ(pieces, t.pieces);
            // Mesh and model are held to the same number, which is not the bone count: the grunt
            // has 7 bones but 4 pieces.
            EXPECT_EQ(rigid, t.pieces);
        }
        std::set<std::string> names;
        for (std::int32_t i = 0; i < actor.getData()->getAnimationCount(); ++i)
        {
            names.insert(actor.getData()->m_animationNames[i].str());
            EXPECT_FALSE(written(actor.getData()->m_animationFilenames[i]).empty())
                << actor.getData()->m_animationFilenames[i].asString('/').c_str();
        }
        // Equal sets, so a missing name fails as much as an extra one, while the template's order
        // is free.
        EXPECT_EQ(names, t.animations);
    }
}
} // namespace
