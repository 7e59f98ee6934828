// The demo level's object models and clips as the build writes them:
// objectanims' files pass the engine's checks, and every actor template in
// data/main/OBJECTS loads and names only files that objectanims writes,
// with the animation names the objects' DDF and state-engine files play.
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
#include "tests/support/kTestSupport_TempFolder.h"
#include "tests/tools/tools_AnimFiles.h"

namespace
{
using animfiles::read;

class ObjectanimsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.made());
        ASSERT_EQ(std::system((std::string(OBJECTANIMS) + " " + folder.path()).c_str()), 0);
    }
    // The written file named by a disc path "OBJECTS/NAME".
    std::vector<unsigned char> written(const kTokenPath& path) const
    {
        const std::string text = path.asString('/').c_str();
        return read(folder / text.substr(text.rfind('/') + 1).c_str());
    }
    kTestTempFolder folder{"objectanims"};
};

TEST_F(ObjectanimsTest, TheModelsAndClipsPassTheEnginesChecks)
{
    const struct
    {
        const char* name;
        int bones;
    } models[] = {{"GRUNT.TMF", 6}, {"PROP.TMF", 1}};
    for (const auto& m : models)
    {
        const std::vector<unsigned char> model = read(folder / m.name);
        kString message;
        ASSERT_TRUE(kModel::validate(model.data(), static_cast<std::uint32_t>(model.size()), message))
            << m.name << ": " << message.c_str();
        EXPECT_EQ(model[11], m.bones) << m.name;
    }
    for (const char* name :
         {"GIDLE.TAF", "GWALK.TAF", "GSWING.TAF", "GHIT.TAF", "GDIE.TAF", "STILL.TAF", "SPIN.TAF"})
    {
        animfiles::expectWellFormedClip(read(folder / name), name);
    }
}

TEST_F(ObjectanimsTest, EveryObjectTemplateLoadsAndNamesWrittenFiles)
{
    const struct
    {
        const char* file;
        std::set<std::string> animations;
    } templates[] = {
        {"GRUNT.XML", {"idle", "walk", "swing", "hit", "die"}},
        {"CRATE.XML", {"Default"}},
        {"COIN.XML", {"Default"}},
        {"FLAG.XML", {"Default"}},
        {"SHADOW.XML", {"Default"}},
        {"STARS.XML", {"Default"}},
    };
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
        EXPECT_FALSE(written(actor.getData()->m_modelFilename).empty())
            << actor.getData()->m_modelFilename.asString('/').c_str();
        std::set<std::string> names;
        for (std::int32_t i = 0; i < actor.getData()->getAnimationCount(); ++i)
        {
            names.insert(actor.getData()->m_animationNames[i].str());
            EXPECT_FALSE(written(actor.getData()->m_animationFilenames[i]).empty())
                << actor.getData()->m_animationFilenames[i].asString('/').c_str();
        }
        EXPECT_EQ(names, t.animations);
    }
}
} // namespace
