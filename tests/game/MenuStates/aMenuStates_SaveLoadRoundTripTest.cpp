// The save screen and the load screen over the console's own save device
// on a save folder of the test: a campaign saved after an act comes back
// through the load screen (the slot showing the percentage of its title),
// and a slot file the flash memory reports corrupt gives the failed-load
// dialog and a fresh campaign.
#include <filesystem>

#include "aMenuStates_SaveScreenSupport.h"
#include "game/MenuStates/aMenuStates_LoadState.h"
#include "game/MenuStates/aMenuStates_SaveState.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "platform/Nand/plNand_Sim.h"
#include "support/kTestSupport_TempFolder.h"

namespace
{
using namespace menutest;

const char* const kSaveLoadRoundTripMenu = R"(<Menu>
  <Presentations start="TITLE">
    <Presentation name="TITLE" file="MENU/TITLE.BNI" type="aTitleState"/>
    <Presentation name="LOAD" file="MENU/A.BNI" type="aLoadState"/>
    <Presentation name="MAINMENU" file="MENU/MAIN.BNI"/>
  </Presentations>
</Menu>)";

struct SaveLoadRoundTrip : SaveScreenFixture
{
    void SetUp() override
    {
        SaveScreenFixture::SetUp();
        ASSERT_TRUE(temp.made());
        pl::nandSetFolder(temp.path().c_str());
        pl::nandSetLimits(pl::NandLimits{});
        pl::nandClearFaults();
        ASSERT_NO_FATAL_FAILURE(startMenus(
            kSaveLoadRoundTripMenu, {file("TEXT/US/LOAD_SAVE_DIALOGS_WII.XML", text(dialogs.c_str()))}));
        // The console's device manager over the test's folder.
        ASSERT_TRUE(kSaveSystem::create(kString("kSaveSystem"), heap()));
        ASSERT_TRUE(kSaveSystem::get()->initialise(kToken("Quorvel"), 50, kToken()));
        step();
    }
    void TearDown() override
    {
        SaveScreenFixture::TearDown();
        pl::nandClearFaults();
        pl::nandSetFolder(nullptr);
    }
    const char* topName() const { return engine.getTop()->getName().str(); }
    // Saves the campaign, its first act complete, into slot 1 through the
    // save screen.
    void saveAfterAnAct()
    {
        aiActHandler::tActCompleteData data;
        data.name = "TRAINING";
        data.completed = true;
        root->getMediator().setActComplete(data);
        root->setSaveGameSlot(1);
        auto* save = new (heap()) aSaveState();
        ASSERT_NE(save, nullptr);
        save->uiFaceInitialise(kToken("SAVESTATE"), kTokenPath("MENU/B.BNI"), root);
        engine.pushState(save);
        step();
        controllers().activateController(0);
        step();
        callback(*save, "onStatusOk");
        ASSERT_TRUE(stepUntilGone("SAVESTATE"));
        ASSERT_TRUE(std::filesystem::exists(temp.path() + "/1")) << "slot 1 is file 1";
        EXPECT_EQ(std::filesystem::file_size(temp.path() + "/1"), 96u + aSaveGameData::SAVE_FILE_SIZE);
        root->resetAll();
        root->setSaveGameSlot(0);
    }
    // Opens the load screen and chooses slot 1 ("slotNum" 2).
    aLoadState* loadSlotOne()
    {
        root->pushMenu(kToken("LOAD"), engine, false);
        step();
        // The title, on top until now, let no controller stay active.
        controllers().activateController(0);
        step();
        auto* load = dynamic_cast<aLoadState*>(top());
        EXPECT_NE(load, nullptr);
        if (!load)
            return nullptr;
        EXPECT_TRUE(stepUntil([&] { return load->getCurrentSessionState() == MenuSelectSlot; }));
        gui().setProperty(load->getPresentationHandle(), kToken("UIContract"), kToken("slotNum"), 2L);
        step();
        long percentage = -1;
        gui().getProperty(load->getPresentationHandle(), kToken("UIContract"), kToken("percentage"),
                          percentage);
        EXPECT_EQ(percentage, 50) << "one of the two canon acts";
        callback(*load, "onAttemptProceedLoad");
        step();
        return load;
    }

    kTestTempFolder temp{"quorvel_menusave"};
    std::string dialogs = saveDialogTexts();
};

TEST_F(SaveLoadRoundTrip, ASavedCampaignComesBack)
{
    ASSERT_NO_FATAL_FAILURE(saveAfterAnAct());
    ASSERT_FALSE(root->isLevelComplete(kToken("TRAINING")));
    ASSERT_NE(loadSlotOne(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return std::string(topName()) == "MAINMENU"; }, 600));
    EXPECT_TRUE(root->isLevelComplete(kToken("TRAINING")));
    EXPECT_EQ(root->getSaveGameSlot(), 1);
}

TEST_F(SaveLoadRoundTrip, ACorruptSlotFileGivesAFreshCampaign)
{
    ASSERT_NO_FATAL_FAILURE(saveAfterAnAct());
    pl::nandInjectFault(pl::NAND_FAULT_CORRUPT_FILE, 10);
    aLoadState* load = loadSlotOne();
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(dialogShows(load->getDialog(), FailedToLoad));
    EXPECT_EQ(texts(load->getDialog()), "T73|T6|T41|");
    select();
    ASSERT_TRUE(stepUntil([&] { return std::string(topName()) == "MAINMENU"; }));
    EXPECT_FALSE(root->isLevelComplete(kToken("TRAINING")));
    EXPECT_TRUE(std::filesystem::exists(temp.path() + "/1")) << "the save is not lost";
}
} // namespace
