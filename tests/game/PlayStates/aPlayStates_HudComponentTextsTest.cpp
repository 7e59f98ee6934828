// The HUD's fixed texts come from "HUD.XML" by position, loaded with the HUD
// and let go with it; without the collection they are empty.
#include "game/LanguageSystem/aLanguageSystem_TestSupport.h"
#include "game/PlayStates/aPlayStates_HudComponent.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"

namespace
{
using assettest::text;
using disctest::file;

// Starts the language system with one language whose folder holds a five-string "HUD.XML", so that
// a HUD loaded afterwards finds its collection there. The tests then follow that collection from
// the HUD's load to its destruction, and the case where no language system exists.
struct HudTextsTest : languagetest::LanguageFixture
{
    void SetUp() override
    {
        AssetFixture::SetUp();
        startLanguages(R"(<ROOT><LANGUAGE NAME="American English" COLLECTION_PATH="TEXT/US/"/></ROOT>)",
                       {file("TEXT/US/HUD.XML", text(R"(<ROOT>
  <STRING ID="0" VALUE="Checkpoint!"/>
  <STRING ID="1" VALUE="Respawning"/>
  <STRING ID="2" VALUE="Wait for the checkpoint"/>
  <STRING ID="3" VALUE="Skin collected"/>
  <STRING ID="4" VALUE="Battle complete"/>
</ROOT>)"))});
    }
};

TEST_F(HudTextsTest, TextsByPosition)
{
    // Kept outside the inner scope, since the handle has to be checked after the HUD is destroyed.
    aLanguageCollectionHandle handle = -1;
    {
        aHudComponent hud;
        EXPECT_TRUE(hud.getCheckPointText().isEmpty());
        // The texts are empty until this call loads the collection; each getter then reads one
        // fixed position, 0 for the checkpoint up to 4 for the completed battle.
        hud.startLoadHud();
        handle = hud.getImp()->getTextCollection();
        ASSERT_NE(handle, -1);
        EXPECT_STREQ(hud.getCheckPointText().str(), "Checkpoint!");
        EXPECT_STREQ(hud.getRespawnText().str(), "Respawning");
        EXPECT_STREQ(hud.getWaitCheckPointText().str(), "Wait for the checkpoint");
        EXPECT_STREQ(hud.getSkinCollectedText().str(), "Skin collected");
        EXPECT_STREQ(hud.getBattleCompleteText().str(), "Battle complete");
    }
    // The HUD's going lets the collection go.
    EXPECT_FALSE(aLanguageSystem::get()->handleValid(handle));
}

TEST_F(HudTextsTest, WithoutALanguageSystemNothingIsLoaded)
{
    // Destroyed before the HUD loads, so the load finds no system: the handle stays -1 and the
    // getter answers an empty text.
    aLanguageSystem::destroy();
    aHudComponent hud;
    hud.startLoadHud();
    EXPECT_EQ(hud.getImp()->getTextCollection(), -1);
    EXPECT_TRUE(hud.getRespawnText().isEmpty());
}
} // namespace
