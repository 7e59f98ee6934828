// The demo disc's actor as the build writes it: animpack's model and clips
// pass the engine's checks, and the actor's template names them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

TEST(Animpack, TheDemoActorIsWellFormed)
{
    kTestTempFolder folder("animpack");
    ASSERT_TRUE(folder.made());
    ASSERT_EQ(std::system((std::string(ANIMPACK) + " " + folder.path()).c_str()), 0);

    const std::vector<unsigned char> model = read(folder / "DEMO.TMF");
    kString message;
    ASSERT_TRUE(kModel::validate(model.data(), static_cast<std::uint32_t>(model.size()), message))
        << message.c_str();
    EXPECT_EQ(model[11], 6) << "six bones";
    for (const char* name : {"IDLE.TAF", "WAVE.TAF", "JUMP.TAF"})
    {
        animfiles::expectWellFormedClip(read(folder / name), name);
    }

    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr);
    const std::vector<unsigned char> xml = read(std::string(data) + "/main/ACTORS/DEMO.XML");
    kXmlDocument document;
    ASSERT_TRUE(document.LoadMemory(xml.size(), reinterpret_cast<const char*>(xml.data())));
    kAnimationTemplate actor;
    ASSERT_TRUE(actor.loadTemplate(document)) << actor.getLoadMessage().c_str();
    EXPECT_EQ(actor.getData()->m_modelFilename, kTokenPath("ACTORS/DEMO.TMF"));
    ASSERT_EQ(actor.getData()->getAnimationCount(), 3);
    EXPECT_EQ(actor.getData()->m_animationFilenames[1], kTokenPath("ACTORS/WAVE.TAF"));
    EXPECT_EQ(actor.getData()->m_animationFilenames[2], kTokenPath("ACTORS/JUMP.TAF"));
}
} // namespace
