// The bank component through a real HUD component: a purchase display puts
// the coin icon in the top-right place with the balance in thousands, green
// while the cost is covered, and takes it away when closed.
#include <gtest/gtest.h>

#include <memory>

#include "aPlayStates_HudTestSupport.h"
#include "game/PlayStates/aPlayStates_BankComponent.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

using namespace hudcomptest;

namespace
{
class BankHudTest : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        made = std::make_unique<aHudComponent>();
        ASSERT_TRUE(loadAll(*made, writeHud("HUD.TXT", FULL_HUD)));
    }
    void TearDown() override
    {
        made.reset();
        HudFixture::TearDown();
    }
    std::unique_ptr<aHudComponent> made;
};

TEST_F(BankHudTest, APurchaseDisplayOnTheHud)
{
    aGamePlayStatistics stats;
    aGameWorkingData game{stats};
    aLevelWorkingData levelData{game};
    aPlayWorkingData working{levelData};
    levelData.setBankBalance(0, 12);
    aBankComponent bank;
    bank.initialise(working, *made);
    bank.activatePurchaseHud(0, 3);
    aHudComponentViewport& screen = *made->getImp()->viewportGet(0);
    ASSERT_GE(screen.getActive().getCount(), 1);
    const aHudComponentViewportData& shown = screen.getActive()[0];
    EXPECT_EQ(shown.m_name, "coin");
    EXPECT_EQ(shown.m_location, 2);
    const auto* coin = tessan_cast<aHudIcon>(shown.m_element);
    ASSERT_NE(coin, nullptr);
    EXPECT_STREQ(coin->getText().c_str(), "12000");
    EXPECT_EQ(coin->getTextColour(), kColour(0.0f, 1.0f, 0.0f, 1.0f));
    bank.deactivatePurchaseHud(0);
    for (const aHudComponentViewportData& r : screen.getActive())
        EXPECT_NE(r.m_name, "coin");
}
} // namespace
