#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/MenuStates/aMenuStates_CampaignSupport.h"

namespace
{
std::string demoFile(const char* name)
{
    const char* data = std::getenv("QUORVEL_DATA");
    if (!data)
        return "";
    std::ifstream in(std::string(data) + "/main/GAMEDATA/MENUS/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// The demo disc's campaign sets up without a word and plays as its comments
// say: the tutorial, no story act, opens first, then the story's first act,
// the extras act after C1A2.
TEST(DemoCampaign, SetsUpCleanlyAndOpensInOrder)
{
    ASSERT_NE(std::getenv("QUORVEL_DATA"), nullptr)
        << "QUORVEL_DATA names the demo data folder (ctest sets it)";
    const std::string levels = demoFile("LEVELS.XML");
    ASSERT_FALSE(levels.empty());
    tCampaign demo;
    ASSERT_TRUE(
        demo.setup(levels, demoFile("SKINS.XML"), demoFile("STATUES.XML"), demoFile("INGAMEMENU.XML")));
    kXmlDocument achievements;
    const std::string achievementsText = demoFile("ACHIEVEMENTS.XML");
    achievements.LoadMemory(static_cast<unsigned long>(achievementsText.size()), achievementsText.c_str());
    ASSERT_NE(achievements.RootElement(), nullptr);
    demo.mediator.getStatistics().initialiseAchievementData(*achievements.RootElement());
    EXPECT_EQ(demo.mediator.getStatistics().getGlobalConditions().getCount() +
                  demo.mediator.getStatistics().getLevelConditions().getCount(),
              2);

    aGameMediator& model = demo.mediator;
    EXPECT_TRUE(model.getSetupReport().isEmpty()) << model.getSetupReport().c_str();
    EXPECT_EQ(model.getLevels().getCount(), 5);
    EXPECT_EQ(model.getSkins().getCount(), 2);
    EXPECT_EQ(model.getStatues().getCount(), 3);
    EXPECT_EQ(model.getIngameMenuPresentations().getCount(), 1);

    // The tutorial is the only open act until it is complete.
    EXPECT_FALSE(model.isLevelCanon(kToken("TRAINING")));
    ktArray<kToken> open;
    model.getUnlockedCanonLevels(open);
    ASSERT_EQ(open.getCount(), 1);
    EXPECT_EQ(open[0], kToken("TRAINING"));
    kToken next;
    model.getNextProgressiveLevel(next, false);
    EXPECT_EQ(next, kToken("TRAINING"));
    model.makeLevelComplete("TRAINING");
    open.clear();
    model.getUnlockedCanonLevels(open);
    ASSERT_EQ(open.getCount(), 2);
    EXPECT_EQ(open[1], kToken("C1A1"));
    model.getNextProgressiveLevel(next, false);
    EXPECT_EQ(next, kToken("C1A1"));
    model.makeLevelComplete("C1A1");
    model.makeLevelComplete("C1A2");
    ktArray<kToken> extras;
    model.getUnlockedExtrasLevels(extras);
    ASSERT_EQ(extras.getCount(), 1);
    EXPECT_EQ(extras[0], kToken("X1A1"));
    EXPECT_EQ(model.getPercentageComplete(), 67);
}
