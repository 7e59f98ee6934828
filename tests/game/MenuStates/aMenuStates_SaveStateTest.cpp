// The save screen over scripted save sessions: the save prompt and the
// progress warning, the first-update exits, the minimum display times and
// the queue of session states, the overwrite question, a device removed
// during the session, the no-space dialog, and the dialogs drawn by their
// prompt over the presentation.
#include "aMenuStates_SaveScreenSupport.h"
#include "game/MenuStates/aMenuStates_SaveState.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"

namespace
{
using namespace menutest;

// Drives the save screen frame by frame against a scripted manager and device, then checks menu
// states, dialog texts and the bytes written. Tests first set up a campaign, push the screen and
// let it load, then answer its save prompt through presentation callbacks. From there the session
// runs inside step(), and its dialogs are answered with the pad. The device, manager and root menu
// state belong to the fixture, so tests that loop over several cases must set or undo their
// settings on each pass.
const char* const kSaveMenu = R"(<Menu>
  <Presentations start="TITLE">
    <Presentation name="TITLE" file="MENU/TITLE.BNI" type="aTitleState"/>
  </Presentations>
</Menu>)";

struct SaveStateTest : SaveScreenFixture
{
    void SetUp() override
    {
        SaveScreenFixture::SetUp();
        // A fatal assertion in a helper returns only from that helper, so the wrapper is what
        // stops the set-up here. The helpers that assert are called this way throughout.
        ASSERT_NO_FATAL_FAILURE(startSaving(kSaveMenu));
        step();
    }
    // The campaign as after a completed act, on slot.
    void completedAct(long slot)
    {
        aiActHandler::tActCompleteData data;
        data.name = "TRAINING";
        data.completed = true;
        root->getMediator().setActComplete(data);
        root->setSaveGameSlot(slot);
    }
    // Pushes the save screen (made by the root menu state's way unless
    // given) and lets its presentation load.
    aSaveState* pushSaveScreen(aSaveState* made = nullptr)
    {
        // The screen comes from the engine's default heap and the tests never delete it. Once it
        // may have left the stack, look it up by name instead of reading through this pointer.
        auto* screen = made ? made : new (heap()) aSaveState();
        // ASSERT_NE returns without a value, which a function returning a pointer can't do, so the
        // check is an EXPECT followed by an explicit null return. Callers assert on the result.
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        // The name given here is the one the tests pass to getGameState and stepUntilGone to see
        // whether the screen is still on the stack.
        screen->uiFaceInitialise(kToken("SAVESTATE"), kTokenPath("MENU/A.BNI"), root);
        engine.pushState(screen);
        step();
        // The title below, on top for this frame, lets no controller stay
        // active.
        controllers().activateController(0);
        step();
        return screen;
    }
    bool onStack(const aGameState* state) const
    {
        for (std::int32_t i = 0; i < engine.getCount(); ++i)
            if (engine.getTop() == state)
                return true;
        return engine.getStackIndex(*state) >= 0;
    }
    // The presentation answers its save prompt.
    void presentationAnswers(aSaveState& screen, bool ok)
    {
        // The callback is taken in this frame, its flag read in the next.
        callback(screen, ok ? "onStatusOk" : "onStatusCancel");
        step();
        step();
    }
    // From the save prompt to a running session.
    void startSave(aSaveState& screen)
    {
        // Starting takes three frames: two for the answer, which end in StartSave, and one more
        // that moves the screen to ProcessingData. Callers can therefore change the device only
        // before this call or once the session is already running.
        presentationAnswers(screen, true);
        EXPECT_EQ(screen.getMenuState(), aSaveState::StartSave);
        step();
        ASSERT_EQ(screen.getMenuState(), aSaveState::ProcessingData);
    }
};

TEST_F(SaveStateTest, NothingToSaveLeavesAtTheFirstUpdate)
{
    // The first three rows each spoil one condition of the last row, which alone lets the screen
    // stay. The uncompleted act has to come first: the rows share one root state, and nothing here
    // takes a completed act back once completedAct has set it.
    const struct
    {
        const char* what;
        bool completed;
        long slot;
        bool signedIn;
        bool stays;
    } cases[] = {
        {"act not completed", false, 0, true, false},
        {"no slot", true, -1, true, false},
        {"user signed out", true, 0, false, false},
        {"all there", true, 0, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.completed)
            completedAct(c.slot);
        else
            root->setSaveGameSlot(c.slot);
        // Set on every pass, so the signed-out row doesn't carry over into the row after it.
        manager().signedIn = c.signedIn;
        aSaveState* screen = pushSaveScreen();
        ASSERT_NE(screen, nullptr);
        step();
        // Asked by name because in three of the rows the screen is expected to be gone by now; its
        // pointer is used only where it stays.
        EXPECT_EQ(engine.getGameState(kString("SAVESTATE")) != nullptr, c.stays);
        if (c.stays)
        {
            EXPECT_EQ(screen->getMenuState(), aSaveState::SaveQuery) << "the save prompt shows";
            engine.popState(*screen);
            step();
        }
        // Holds for the staying row too, since its prompt is popped unanswered.
        EXPECT_EQ(device().writes, 0);
    }
}

// A save screen made with a campaign model saves that campaign, into its
// slot; one made without takes the root menu state's (above).
TEST_F(SaveStateTest, AScreenMadeWithACampaignModelSavesThatCampaign)
{
    // The root's slot is 2 and the campaign's is 3, so the slot that gets written shows which of
    // the two models the screen used.
    completedAct(2);
    aGameMediator campaign;
    campaign.setSaveSlot(3);
    aSaveState* screen = pushSaveScreen(new (heap()) aSaveState(campaign));
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(startSave(*screen));
    EXPECT_TRUE(stepUntilGone("SAVESTATE"));
    kSink sink;
    // The same campaign is written again into a memory sink, and those bytes are what slot 3 must
    // hold.
    ASSERT_TRUE(campaign.saveGameData(sink, aSaveGameData::SAVE_FILE_SIZE));
    char* data = nullptr;
    std::int32_t count = 0;
    sink.getBuffer(&data, count);
    EXPECT_EQ(device().writes, 1);
    EXPECT_EQ(device().slots[3], std::vector<unsigned char>(data, data + count));
    EXPECT_TRUE(device().slots[2].empty());
}

TEST_F(SaveStateTest, ThePromptAndTheProgressWarning)
{
    completedAct(0);
    aSaveState* screen = pushSaveScreen();
    ASSERT_NE(screen, nullptr);
    // Returns the value a layer property was last set to, by walking the whole record and letting
    // later matches replace earlier ones. "LayerControlContract.showSavePrompt=true" gives "true";
    // a property that was never sent gives an empty string. Having "=" in the prefix keeps a
    // longer property name from matching.
    auto lastValue = [&](const char* property)
    {
        std::string value;
        for (const std::string& r : received(*screen))
            if (r.rfind(std::string("LayerControlContract.") + property + "=", 0) == 0)
                value = r.substr(r.find('=') + 1);
        return value;
    };
    EXPECT_EQ(lastValue("showSavePrompt"), "true");
    EXPECT_EQ(lastValue("showProgressWarningPrompt"), "false");

    // The screen sends its own input to the presentation's status layer.
    pads[0].tapped = DOWN;
    step();
    // step() clears the taps when it ends, so each press lasts one frame and the two arrive as
    // separate events.
    pads[0].tapped = SELECT;
    step();
    const std::vector<std::string> sent = events(*screen);
    // Guards the index below: with fewer than two events, size() - 2 would wrap round, as it is
    // unsigned.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "onDown");
    EXPECT_EQ(sent.back(), "onSelect");

    presentationAnswers(*screen, false);
    EXPECT_EQ(screen->getMenuState(), aSaveState::ConfirmDontSave);
    // The menu state changes one frame before the prompts do, so a further step is needed before
    // the properties are read.
    step();
    EXPECT_EQ(lastValue("showSavePrompt"), "false");
    EXPECT_EQ(lastValue("showProgressWarningPrompt"), "true");
    presentationAnswers(*screen, false);
    EXPECT_EQ(screen->getMenuState(), aSaveState::SaveQuery) << "Cancel in the warning: back to the prompt";
    step();
    EXPECT_EQ(lastValue("showSavePrompt"), "true");
    presentationAnswers(*screen, false);
    presentationAnswers(*screen, true);
    step();
    EXPECT_EQ(engine.getGameState(kString("SAVESTATE")), nullptr)
        << "OK in the warning leaves without saving";
    EXPECT_EQ(device().writes, 0);
}

TEST_F(SaveStateTest, SavingAndSuccessStayUpForTheirTimesInTheOrderReported)
{
    completedAct(2);
    aSaveState* screen = pushSaveScreen();
    ASSERT_NE(screen, nullptr);
    // Taken before the session starts, so the written slot is compared with the campaign as it
    // stood at the prompt.
    const std::vector<unsigned char> expected = record();
    ASSERT_NO_FATAL_FAILURE(startSave(*screen));

    // Quarter-second frames: the device finishes the write at once, but
    // the saving message stays 3.0 s and the success message 1.5 s.
    std::vector<std::uint32_t> handled;
    std::vector<std::string> shown;
    // The limit of 200 frames is 50 s of game time; a screen that never leaves then fails the
    // check after the loop instead of hanging the test.
    for (int i = 0; i < 200 && engine.getGameState(kString("SAVESTATE")); ++i)
    {
        step(0.25f);
        // The step may have removed the screen, so this has to come before anything is read
        // through the pointer.
        if (!engine.getGameState(kString("SAVESTATE")))
            break;
        // One entry for each frame, so a count of equal entries times 0.25 s is the time that
        // state lasted: 12 entries make 3.0 s.
        handled.push_back(screen->getCurrentSessionState());
        if (screen->getDialog().getState() == aSaveDialog::SHOWING)
        {
            shown.push_back(texts(screen->getDialog()));
            EXPECT_EQ(drawn(screen->getDialog()), shown.back() + "|true") << "drawn as it shows";
        }
        const ktArray<std::uint32_t>& queue = screen->getSessionQueue();
        // Starts at the second entry, so an empty or single-entry queue passes. Only neighbours
        // are compared; a state may come back later in the queue.
        for (std::int32_t q = 1; q < queue.getCount(); ++q)
            ASSERT_NE(queue[q], queue[q - 1]) << "a state reported twice in a row is queued once";
    }
    EXPECT_EQ(engine.getGameState(kString("SAVESTATE")), nullptr)
        << "the screen leaves when the session ends";
    EXPECT_EQ(std::count(handled.begin(), handled.end(), InfoSaving), 12) << "3.0 s in quarter seconds";
    const auto firstSuccess = std::find(handled.begin(), handled.end(), SaveSuccessful);
    ASSERT_NE(firstSuccess, handled.end());
    EXPECT_GE(std::count(handled.begin(), handled.end(), SaveSuccessful), 6) << "1.5 s in quarter seconds";
    // Searches from the first success onwards, so a single saving frame after it would fail.
    EXPECT_EQ(std::find(firstSuccess, handled.end(), InfoSaving), handled.end()) << "saving before success";
    // The last two fields, which hold the answers in a question such as "T87|T26|T41|T57", are
    // empty in these two timed messages.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "T88|T31||"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "T80|T33||"), shown.end());

    EXPECT_EQ(device().writes, 1);
    EXPECT_EQ(device().slots[2], expected) << "the campaign's record in the campaign's slot";
    kString title;
    aSaveGameData::formatTitle(static_cast<std::uint32_t>(root->getMediator().getPercentageComplete()),
                               title);
    EXPECT_EQ(device().descriptions[2], title.c_str());
}

TEST_F(SaveStateTest, AnOccupiedSlotAsksBeforeOverwriting)
{
    for (bool overwrite : {false, true})
    {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep");
        // Fills the slot with a full-sized record of sevens, which makes it occupied and lets an
        // overwritten slot be told from one left alone.
        device().slots[1].assign(aSaveGameData::SAVE_FILE_SIZE, 7);
        device().writes = 0;
        completedAct(1);
        aSaveState* screen = pushSaveScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_NO_FATAL_FAILURE(startSave(*screen));
        ASSERT_TRUE(dialogShows(screen->getDialog(), PromptForOverwriting));
        EXPECT_EQ(texts(screen->getDialog()), "T87|T26|T41|T57");
        // The presentation is given the question to draw, and the chosen
        // answer as it moves.
        EXPECT_EQ(drawn(screen->getDialog()), "T87|T26|T41|T57|true");
        if (!overwrite)
        {
            // Moving to the second answer changes only the last field of what is drawn, from true
            // to false.
            selectSecondButton();
            EXPECT_EQ(drawn(screen->getDialog()), "T87|T26|T41|T57|false");
        }
        select();
        if (overwrite)
        {
            EXPECT_TRUE(stepUntilGone("SAVESTATE"));
            EXPECT_EQ(device().writes, 1);
            EXPECT_EQ(device().slots[1], record());
        }
        else
        {
            EXPECT_EQ(screen->getMenuState(), aSaveState::SaveQuery) << "back to the save prompt";
            // The answer has already changed the menu state, but the dialog is checked as closed
            // and undrawn only after this further frame.
            step();
            EXPECT_EQ(screen->getDialog().getState(), aSaveDialog::NONE);
            EXPECT_EQ(drawn(screen->getDialog()), "") << "the answered question leaves the screen";
            EXPECT_EQ(device().writes, 0);
            // Leaves through the progress warning, so that the next pass pushes its screen without
            // this one still on the stack.
            presentationAnswers(*screen, false);
            presentationAnswers(*screen, true);
            step();
        }
    }
}

TEST_F(SaveStateTest, ARemovedDeviceRestartsTheSessionAfterOK)
{
    completedAct(0);
    aSaveState* screen = pushSaveScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(startSave(*screen));
    // Gets the session as far as picking the device, so that the disconnection below happens
    // during the session and not before it.
    step();
    ASSERT_EQ(screen->getCurrentSessionState(), InfoInitialising) << "the session picked the device";
    manager().connected = false;
    ASSERT_TRUE(dialogShows(screen->getDialog(), DeviceRemoved))
        << "dialog of " << screen->getDialog().getSessionState();
    EXPECT_EQ(texts(screen->getDialog()), "T82|T23|T40|");
    step();
    step();
    EXPECT_EQ(screen->getDialog().getState(), aSaveDialog::SHOWING) << "held until answered";
    // Reconnected before the answer, because OK goes straight back to StartSave and the new
    // session needs the device. The save prompt isn't asked again.
    manager().connected = true;
    select();
    EXPECT_EQ(screen->getMenuState(), aSaveState::StartSave);
    EXPECT_TRUE(stepUntilGone("SAVESTATE"));
    EXPECT_EQ(device().slots[0], record()) << "the new session saved";
}

TEST_F(SaveStateTest, NoSpaceOffersTheSavePromptAgainOrLeaves)
{
    for (bool tryAgain : {true, false})
    {
        SCOPED_TRACE(tryAgain ? "OK" : "Cancel");
        device().check = kABCSaveDevice::CHECK_NO_SPACE;
        completedAct(0);
        aSaveState* screen = pushSaveScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_NO_FATAL_FAILURE(startSave(*screen));
        ASSERT_TRUE(dialogShows(screen->getDialog(), NotEnoughMemory));
        EXPECT_EQ(texts(screen->getDialog()), "T71|Needs 7 blocks.|T42|T55");
        if (!tryAgain)
            selectSecondButton();
        select();
        // OK only returns to the save prompt, so this pass declines there and confirms the
        // warning. Both passes then end alike, with the screen gone and nothing written.
        if (tryAgain)
        {
            EXPECT_EQ(screen->getMenuState(), aSaveState::SaveQuery);
            presentationAnswers(*screen, false);
            presentationAnswers(*screen, true);
            step();
        }
        else
        {
            EXPECT_EQ(screen->getMenuState(), aSaveState::SaveFinished);
            step();
        }
        EXPECT_EQ(engine.getGameState(kString("SAVESTATE")), nullptr);
        EXPECT_EQ(device().writes, 0);
    }
}

using namespace menutest;

// Every device fault of a save session and the dialog that answers it, with
// where OK leads.
TEST_F(SaveStateTest, EachStorageErrorHasItsDialog)
{
    // The first three rows fail at the device check with writing left working; the last passes the
    // check and fails at the write.
    const struct
    {
        const char* what;
        std::uint32_t check;
        bool writeWorks;
        std::uint32_t state;
        const char* texts;
        aSaveState::eMenuState afterOk;
        // The answer acknowledges the save system's report, which it holds
        // until then.
        bool acknowledged;
    } cases[] = {
        {"corrupt", kABCSaveDevice::CHECK_CORRUPT, true, Corrupt, "T82|T22|T40|", aSaveState::ProcessingData, true},
        {"unusable", kABCSaveDevice::CHECK_UNUSABLE, true, DeviceInvalid, "T72|T20|T42|T55",
         aSaveState::StartSave, false},
        {"no files", kABCSaveDevice::CHECK_NO_FILES, true, NotEnoughFiles, "T71|T101|T42|T55",
         aSaveState::SaveQuery, false},
        // Yes tries again from the start; No leaves (see the demo's save
        // tests, which answer No through the pad).
        {"write fails", kABCSaveDevice::CHECK_READY, false, FailedToSave, "T83|T25|T42|T55",
         aSaveState::StartSave, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        device().check = c.check;
        device().writeWorks = c.writeWorks;
        completedAct(0);
        aSaveState* screen = pushSaveScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_NO_FATAL_FAILURE(startSave(*screen));
        ASSERT_TRUE(dialogShows(screen->getDialog(), c.state));
        EXPECT_EQ(texts(screen->getDialog()), c.texts);
        // The device recovers; the player answers OK.
        device().check = kABCSaveDevice::CHECK_READY;
        // Both settings are restored before select(), since the answer can set the session going
        // again and it would otherwise meet the same fault.
        device().writeWorks = true;
        select();
        EXPECT_EQ(screen->getMenuState(), c.afterOk);
        EXPECT_EQ(screen->getDialog().getState(), aSaveDialog::NONE);
        // An acknowledged report is no longer the save system's state after the answer. In the
        // "unusable" and "no files" rows the system still holds it, so the comparison must come
        // out false.
        EXPECT_EQ(kSaveSystem::get()->getSessionState() != c.state, c.acknowledged);
        // Only this answer leads back to the save prompt, which needs another OK before a session
        // starts; the other rows carry on by themselves.
        if (c.afterOk == aSaveState::SaveQuery)
        {
            presentationAnswers(*screen, true);
            step();
        }
        EXPECT_TRUE(stepUntilGone("SAVESTATE"));
        EXPECT_EQ(device().slots[0], record()) << "saved after the answer";
        // A record left in the slot would make the next row ask about overwriting, and could also
        // pass for that row's own save.
        device().slots[0].clear();
    }
}
} // namespace
