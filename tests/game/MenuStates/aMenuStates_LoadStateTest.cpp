// The load screen over scripted load sessions: the percentage read from a
// slot's description, a saved campaign loaded from the chosen slot, an
// empty slot taken for a new campaign, the two no-space dialogs that let
// the player go on without a slot, a record of another version, the slot
// number of the presentation kept to the three slots, and the dialog
// drawn by its prompt over the presentation.
#include <algorithm>

#include "aMenuStates_SaveScreenSupport.h"
#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "game/MenuStates/aMenuStates_LoadState.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "platform/System/plSystem_Sim.h"

namespace
{
using namespace menutest;

const char* const kLoadMenu = R"(<Menu>
  <Presentations start="LOAD">
    <Presentation name="LOAD" file="MENU/A.BNI" type="aLoadState"/>
    <Presentation name="MAINMENU" file="MENU/MAIN.BNI"/>
  </Presentations>
</Menu>)";

TEST(LoadSlotPercentage, ReadFromTheDescriptionsLastWord)
{
    const struct
    {
        const char* description;
        long percentage; // -1: the shown value stays
    } cases[] = {
        {"Quorvel:RoV Save - 100%", 100},
        {"Quorvel:RoV Save - 7%", 7},
        {"", 0},
        {"Act 2 - 1234%", 123},
        {"Act 2 - 45", 45},
        {"Act 2 - %", 0},
        {"no-space-at-all%", -1},
        {"50% done", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aSaveDialog_percentageOf(kString(c.description)), c.percentage) << c.description;
}

struct LoadStateTest : SaveScreenFixture
{
    void SetUp() override
    {
        SaveScreenFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startSaving(kLoadMenu));
        controllers().activateController(0);
        step();
        step();
        screen = dynamic_cast<aLoadState*>(top());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isPresentationLoaded());
    }
    // The presentation highlights a slot (counted from 1).
    void highlight(long slotNum)
    {
        gui().setProperty(screen->getPresentationHandle(), kToken("UIContract"), kToken("slotNum"), slotNum);
    }
    long shown(const char* property) const
    {
        long value = -1;
        gui().getProperty(screen->getPresentationHandle(), kToken("UIContract"), kToken(property), value);
        return value;
    }
    long shownPercentage() const { return shown("percentage"); }
    // Waits for the slot choice, highlights slotNum and chooses it.
    void choose(long slotNum)
    {
        ASSERT_TRUE(stepUntil([&] { return screen->getCurrentSessionState() == MenuSelectSlot; }));
        highlight(slotNum);
        step();
        callback(*screen, "onAttemptProceedLoad");
        step();
        ASSERT_TRUE(screen->isProceedRequested());
    }
    // Waits for a dialog of the session state to show.
    bool dialogShows(std::uint32_t state)
    {
        return SaveScreenFixture::dialogShows(screen->getDialog(), state);
    }
    // Steps until the main menu is the top state.
    bool mainMenuOpens()
    {
        return stepUntil([&] { return std::string(topName()) == "MAINMENU"; });
    }
    // From the main menu (or a dialog's next state when top is false) back
    // to the load screen, which starts over.
    void backToLoadScreen(bool popTop = true)
    {
        if (popTop)
            engine.popState(*engine.getTop());
        step();
        step();
        ASSERT_EQ(top(), screen);
    }
    const char* topName() const { return engine.getTop()->getName().str(); }
    // Highlights file 1, checks the word beside it, chooses it and gathers
    // each message the load shows until the damaged file's message stands
    // (damaged) or the main menu opens (loaded).
    void chooseFirstFileGathering(long status, bool damaged, std::vector<std::string>& messages)
    {
        ASSERT_TRUE(stepUntil([&] { return screen->getCurrentSessionState() == MenuSelectSlot; }));
        highlight(1);
        step();
        EXPECT_EQ(shown("slotState"), status);
        ASSERT_NO_FATAL_FAILURE(choose(1));
        ASSERT_TRUE(stepUntil(
            [&]
            {
                const aSaveDialog& d = screen->getDialog();
                if (d.getState() == aSaveDialog::SHOWING && (messages.empty() || messages.back() != texts(d)))
                    messages.push_back(texts(d));
                return damaged ? d.getState() == aSaveDialog::SHOWING && texts(d) == "T77|T11|T44|"
                               : std::string(topName()) == "MAINMENU";
            }));
    }
    // A record of the campaign with its first act complete.
    std::vector<unsigned char> savedCampaign()
    {
        aiActHandler::tActCompleteData data;
        data.name = "TRAINING";
        data.completed = true;
        root->getMediator().setActComplete(data);
        std::vector<unsigned char> bytes = record();
        root->resetAll();
        return bytes;
    }

    aLoadState* screen = nullptr;
};

TEST_F(LoadStateTest, TheHighlightedSlotShowsItsPercentage)
{
    device().slots[1].assign(aSaveGameData::SAVE_FILE_SIZE, 0);
    device().descriptions[1] = "Quorvel:RoV Save - 42%";
    ASSERT_TRUE(stepUntil([&] { return screen->getCurrentSessionState() == MenuSelectSlot; }));
    const struct
    {
        long slotNum;
        long shown;
    } cases[] = {{2, 42}, {1, 0}, {2, 42}, {4, 42} /* no such slot: unchanged */, {3, 0}};
    for (const auto& c : cases)
    {
        highlight(c.slotNum);
        step();
        EXPECT_EQ(shownPercentage(), c.shown) << "slotNum " << c.slotNum;
    }
    EXPECT_TRUE(screen->m_inputEnabled) << "the player moves between the slots";
}

TEST_F(LoadStateTest, ASavedCampaignIsLoadedFromTheChosenSlot)
{
    device().slots[2] = savedCampaign();
    device().descriptions[2] = "Quorvel:RoV Save - 50%";
    ASSERT_FALSE(root->isLevelComplete(kToken("TRAINING")));
    ASSERT_TRUE(stepUntil([&] { return screen->getCurrentSessionState() == MenuSelectSlot; }));
    highlight(3);
    step();
    EXPECT_EQ(shown("slotState"), aLoadState::SLOT_SAVED);
    ASSERT_NO_FATAL_FAILURE(choose(3));
    EXPECT_FALSE(screen->m_inputEnabled);
    // The messages about the file picked cover the files: its status,
    // right of them, would stand cut short beside the panel.
    EXPECT_EQ(shown("slotState"), aLoadState::SLOT_UNREAD) << "the picked file's status gives way";
    ASSERT_TRUE(dialogShows(InfoLoading));
    EXPECT_EQ(texts(screen->getDialog()), "T78|T9||");
    ASSERT_TRUE(dialogShows(LoadSuccessful));
    EXPECT_EQ(texts(screen->getDialog()), "T80|T10||");
    ASSERT_TRUE(mainMenuOpens());
    EXPECT_TRUE(root->isLevelComplete(kToken("TRAINING"))) << "the record is the campaign's";
    EXPECT_EQ(root->getSaveGameSlot(), 2);
}

TEST_F(LoadStateTest, AnEmptySlotWithRoomStartsAFreshCampaignOnIt)
{
    ASSERT_NO_FATAL_FAILURE(choose(1));
    ASSERT_TRUE(dialogShows(MenuSelectSlot));
    EXPECT_EQ(texts(screen->getDialog()), "T76|T7|T44|");
    select();
    EXPECT_TRUE(mainMenuOpens());
    EXPECT_EQ(root->getSaveGameSlot(), 0);
    EXPECT_FALSE(root->isLevelComplete(kToken("TRAINING")));
}

TEST_F(LoadStateTest, NoRoomLetsThePlayerGoOnWithoutASlot)
{
    const struct
    {
        std::uint32_t space;
        const char* secondBody;
    } cases[] = {{kABCSaveDevice::SPACE_LACKING, "T17"}, {kABCSaveDevice::FILES_LACKING, "T18"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.secondBody);
        device().space = c.space;
        ASSERT_NO_FATAL_FAILURE(choose(2));
        ASSERT_TRUE(dialogShows(MenuSelectSlot));
        EXPECT_EQ(texts(screen->getDialog()), "T71|Full: 100% used|T49|");
        select();
        ASSERT_TRUE(dialogShows(SessionFinished));
        EXPECT_EQ(texts(screen->getDialog()), std::string("T90|") + c.secondBody + "|T49|");
        select();
        step();
        ASSERT_EQ(screen->getDialog().getState(), aSaveDialog::SHOWING);
        EXPECT_EQ(texts(screen->getDialog()), "T90|T14|T44|T61");
        select();
        ASSERT_TRUE(mainMenuOpens());
        EXPECT_EQ(root->getSaveGameSlot(), aSaveGameData::INVALID_SAVE_SLOT);
        ASSERT_NO_FATAL_FAILURE(backToLoadScreen());
    }
}

TEST_F(LoadStateTest, NoRoomAndCancelReturnsToTheConsoleMenu)
{
    kErrorSystem::destroy();
    ASSERT_NE(kErrorSystem::create(), nullptr);
    device().space = kABCSaveDevice::SPACE_LACKING;
    ASSERT_NO_FATAL_FAILURE(choose(2));
    ASSERT_TRUE(dialogShows(MenuSelectSlot));
    select();
    ASSERT_TRUE(dialogShows(SessionFinished));
    select();
    step();
    ASSERT_EQ(texts(screen->getDialog()), "T90|T14|T44|T61");
    EXPECT_EQ(drawn(screen->getDialog()), "T90|T14|T44|T61|true");
    selectSecondButton();
    EXPECT_EQ(drawn(screen->getDialog()), "T90|T14|T44|T61|false")
        << "the chosen answer is drawn as it moves";
    pads[0].tapped = SELECT;
    step();
    step();
    // The error system takes the way out once the frame has ended and the
    // program has been released.
    const auto* errors = static_cast<const kErrorSystemWii*>(kErrorSystem::get());
    EXPECT_EQ(errors->getExitAction(), kErrorSystemWii::EXIT_RETURN_TO_MENU)
        << "Cancel: the console's menu, to make room";
    // Nothing follows the way out while the frame ends: no further question
    // (the no-room answers come after it in the screen's steps) and no menu.
    for (int frame = 0; frame < 10; ++frame)
        step();
    EXPECT_NE(screen->getDialog().getState(), aSaveDialog::SHOWING) << texts(screen->getDialog());
    EXPECT_STRNE(topName(), "MAINMENU");
    kErrorSystem::destroy();
}

TEST_F(LoadStateTest, AnUnreadableRecordLeavesTheCampaignFresh)
{
    const struct
    {
        const char* what;
        std::size_t size;
        unsigned char versionLow;
        std::uint32_t raisedUnder;
    } cases[] = {
        {"another version", aSaveGameData::SAVE_FILE_SIZE, 49, SessionFinished},
        {"a short slot", 1000, 50, MenuSelectSlot},
        {"a long slot", 1025, 50, MenuSelectSlot},
    };
    const std::vector<unsigned char> saved = savedCampaign();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> slot = saved;
        slot.resize(c.size, 0);
        slot[3] = c.versionLow;
        device().slots[0] = slot;
        ASSERT_NO_FATAL_FAILURE(choose(1));
        ASSERT_TRUE(dialogShows(c.raisedUnder));
        EXPECT_EQ(texts(screen->getDialog()), "T77|T11|T44|");
        EXPECT_EQ(drawn(screen->getDialog()), "T77|T11|T44||true")
            << "the prompt draws the message over the presentation";
        select();
        EXPECT_EQ(drawn(screen->getDialog()), "") << "and takes it down once answered";
        ASSERT_TRUE(mainMenuOpens());
        EXPECT_FALSE(root->isLevelComplete(kToken("TRAINING")));
        EXPECT_EQ(root->getSaveGameSlot(), 0) << "the slot stays the campaign's";
        ASSERT_NO_FATAL_FAILURE(backToLoadScreen());
    }
}

// A damaged file is called damaged: beside it on the files, by the checks
// the load makes (a record's length, read whole, of this version), and by
// the damaged file's message, which comes before any "Loaded." (text 10),
// never after it.
TEST_F(LoadStateTest, ADamagedFileIsCalledDamagedBeforeAnyLoaded)
{
    const struct
    {
        const char* what;
        std::size_t size;
        unsigned char versionLow;
        long status;
    } cases[] = {
        {"another version, whole size", aSaveGameData::SAVE_FILE_SIZE, 49, aLoadState::SLOT_DAMAGED},
        {"random bytes, whole size", aSaveGameData::SAVE_FILE_SIZE, 0xA7, aLoadState::SLOT_DAMAGED},
        {"a few bytes", 10, 50, aLoadState::SLOT_DAMAGED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> slot(c.size);
        for (std::size_t i = 0; i < slot.size(); ++i)
            slot[i] = static_cast<unsigned char>((i * 151u + 17u) ^ (i >> 3));
        slot[0] = slot[1] = slot[2] = 0;
        slot[3] = c.versionLow;
        device().slots[0] = slot;
        std::vector<std::string> messages;
        ASSERT_NO_FATAL_FAILURE(chooseFirstFileGathering(c.status, true, messages));
        EXPECT_EQ(std::find(messages.begin(), messages.end(), "T80|T10||"), messages.end())
            << "no \"Loaded.\" for a file that is not loaded";
        select();
        ASSERT_TRUE(mainMenuOpens());
        EXPECT_FALSE(root->isLevelComplete(kToken("TRAINING")));
        ASSERT_NO_FATAL_FAILURE(backToLoadScreen());
    }
}

// A save of this game overwritten inside, its version word intact: values
// the game never writes make it as damaged as another version does, on the
// files and on the load, which restores nothing and leaves the file as it
// was (the slot stays the campaign's, so a save over it asks first). The
// save itself, untouched, still loads.
TEST_F(LoadStateTest, ARecordOverwrittenInsideIsDamaged)
{
    const std::vector<unsigned char> saved = savedCampaign();
    const std::size_t entries = aGameMediator::RECORD_HEADER_SIZE;
    const std::size_t entry = aGameMediator::RECORD_ENTRY_SIZE;
    const std::size_t acts = (std::size_t(saved[19]) << 24) | (std::size_t(saved[20]) << 16) |
                             (std::size_t(saved[21]) << 8) | saved[22];
    ASSERT_GE(acts, 1u);
    const std::size_t padding = entries + entry * acts;
    ASSERT_LT(padding + 48, saved.size());
    const auto fill = [](std::vector<unsigned char> b, std::size_t at, std::size_t n, unsigned char v)
    {
        for (std::size_t i = at; i < at + n && i < b.size(); ++i)
            b[i] = v;
        return b;
    };
    const auto word = [](std::vector<unsigned char> b, std::size_t at, std::uint32_t v)
    {
        b[at] = static_cast<unsigned char>(v >> 24);
        b[at + 1] = static_cast<unsigned char>(v >> 16);
        b[at + 2] = static_cast<unsigned char>(v >> 8);
        b[at + 3] = static_cast<unsigned char>(v);
        return b;
    };
    const struct
    {
        const char* what;
        std::vector<unsigned char> slot;
        long status;
    } cases[] = {
        {"the save", saved, aLoadState::SLOT_SAVED},
        {"48 bytes of 0xAB over the first act's scores", fill(saved, entries + 5, 48, 0xAB),
         aLoadState::SLOT_DAMAGED},
        {"48 bytes of 0xAB over the flags and the act count", fill(saved, 4, 48, 0xAB),
         aLoadState::SLOT_DAMAGED},
        {"48 bytes of 0xAB after the last act", fill(saved, padding, 48, 0xAB), aLoadState::SLOT_DAMAGED},
        {"an act id no act has", word(saved, entries, 999), aLoadState::SLOT_DAMAGED},
        {"35 acts, past what a record holds", word(saved, 19, 35), aLoadState::SLOT_DAMAGED},
        {"-1 acts", word(saved, 19, 0xffffffffu), aLoadState::SLOT_DAMAGED},
        {"more acts than entries written", word(saved, 19, std::uint32_t(acts + 1)),
         aLoadState::SLOT_DAMAGED},
        {"a statue flag of 2", fill(saved, 4, 1, 2), aLoadState::SLOT_DAMAGED},
        {"a skin flag of 0xFF", fill(saved, 18, 1, 0xFF), aLoadState::SLOT_DAMAGED},
        {"a completion flag of 2", fill(saved, entries + 4, 1, 2), aLoadState::SLOT_DAMAGED},
        {"a score of -2", word(saved, entries + 9, 0xfffffffeu), aLoadState::SLOT_DAMAGED},
        {"one byte set in the last byte", fill(saved, saved.size() - 1, 1, 1), aLoadState::SLOT_DAMAGED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.slot.size(), std::size_t(aSaveGameData::SAVE_FILE_SIZE));
        device().slots[0] = c.slot;
        const bool damaged = c.status == aLoadState::SLOT_DAMAGED;
        std::vector<std::string> messages;
        ASSERT_NO_FATAL_FAILURE(chooseFirstFileGathering(c.status, damaged, messages));
        EXPECT_EQ(std::find(messages.begin(), messages.end(), "T80|T10||") != messages.end(), !damaged)
            << "\"Loaded.\" only for a file that is loaded";
        if (damaged)
            select();
        ASSERT_TRUE(mainMenuOpens());
        EXPECT_EQ(root->isLevelComplete(kToken("TRAINING")), !damaged);
        EXPECT_EQ(root->getSaveGameSlot(), 0) << "the slot stays the campaign's";
        EXPECT_EQ(device().slots[0], c.slot) << "the file is left as it was";
        ASSERT_NO_FATAL_FAILURE(backToLoadScreen());
    }
}

// The file choice's word for each file, as the load would take it: a save
// of this game beside the same save with its version word changed (50 to
// 49), a file of random bytes as long as a record, one cut short and an
// empty slot. Moving off a file and back looks at it again.
TEST_F(LoadStateTest, TheFileChoiceCallsAFileDamagedAsTheLoadWould)
{
    std::vector<unsigned char> older = savedCampaign();
    older[3] = 49;
    std::vector<unsigned char> random(aSaveGameData::SAVE_FILE_SIZE);
    std::uint32_t x = 1120;
    for (unsigned char& b : random)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 24);
    }
    const struct
    {
        const char* what;
        std::vector<unsigned char> slot;
        long status;
    } cases[] = {
        {"a save", savedCampaign(), aLoadState::SLOT_SAVED},
        {"the save of version 49", older, aLoadState::SLOT_DAMAGED},
        {"random bytes", random, aLoadState::SLOT_DAMAGED},
        {"the save cut short", std::vector<unsigned char>(older.begin(), older.begin() + 1000),
         aLoadState::SLOT_DAMAGED},
        {"no file", {}, aLoadState::SLOT_EMPTY},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        device().slots[0] = c.slot;
        device().slots[1] = savedCampaign();
        device().descriptions[0] = device().descriptions[1] = "Quorvel:QV Save - 0%";
        ASSERT_TRUE(stepUntil([&] { return screen->getCurrentSessionState() == MenuSelectSlot; }));
        for (long slotNum : {1L, 2L, 1L})
        {
            highlight(slotNum);
            step();
            EXPECT_EQ(shown("slotState"), slotNum == 1 ? c.status : aLoadState::SLOT_SAVED) << slotNum;
        }
        ASSERT_NO_FATAL_FAILURE(choose(2));
        ASSERT_TRUE(mainMenuOpens());
        EXPECT_TRUE(root->isLevelComplete(kToken("TRAINING"))) << "the save beside it loads";
        ASSERT_NO_FATAL_FAILURE(backToLoadScreen());
    }
}

TEST_F(LoadStateTest, TheChosenSlotIsOneOfTheThree)
{
    const struct
    {
        long slotNum;
        long slot;
    } cases[] = {{0, 0}, {-3, 0}, {1, 0}, {3, 2}, {4, 2}, {1000, 2}};
    for (const auto& c : cases)
    {
        highlight(c.slotNum);
        callback(*screen, "onAttemptProceedLoad");
        step();
        EXPECT_EQ(root->getSaveGameSlot(), c.slot) << "slotNum " << c.slotNum;
    }
}

using namespace menutest;

// Device faults of a load session and their dialogs, with where OK leads.
TEST_F(LoadStateTest, EachStorageErrorHasItsDialog)
{
    const struct
    {
        const char* what;
        std::uint32_t check;
        std::uint32_t state;
        const char* texts;
        aLoadState::eMenuState afterOk;
    } cases[] = {
        {"corrupt", kABCSaveDevice::CHECK_CORRUPT, Corrupt, "T70|T3|T40|", aLoadState::Finished},
        {"unusable", kABCSaveDevice::CHECK_UNUSABLE, DeviceInvalid, "T72|T0|T42|T56", aLoadState::StartLoad},
        {"unformatted", kABCSaveDevice::CHECK_UNFORMATTED, Unformatted, "T70|T4|T40|T58",
         aLoadState::SelectFile},
        {"removed", kABCSaveDevice::CHECK_REMOVED, DeviceRemoved, "T70|T5|T40|", aLoadState::StartLoad},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        device().check = c.check;
        ASSERT_TRUE(dialogShows(c.state));
        EXPECT_EQ(texts(screen->getDialog()), c.texts);
        device().check = kABCSaveDevice::CHECK_READY;
        select();
        EXPECT_EQ(screen->getMenuState(), c.afterOk);
        if (c.afterOk == aLoadState::SelectFile)
        {
            // No session: the slots are offered until one is chosen.
            step();
            EXPECT_TRUE(screen->m_inputEnabled);
            callback(*screen, "onAttemptProceedLoad");
        }
        // Back at the start of a fresh session.
        const bool mainMenu = c.afterOk != aLoadState::StartLoad;
        if (mainMenu)
        {
            ASSERT_TRUE(mainMenuOpens());
        }
        ASSERT_NO_FATAL_FAILURE(backToLoadScreen(mainMenu));
    }
}
} // namespace
