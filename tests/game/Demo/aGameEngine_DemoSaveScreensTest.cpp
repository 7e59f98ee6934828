// The load and save screens of the demo disc played with the pad, in this
// process on the build's disc (see aGameEngine_DemoSession.h): what the
// load screen says each file holds as the highlight moves, the save
// question answered No, and a save that keeps failing left through the
// "Save failed" message's own answer.
// An act is ended, for the save screen, by the level's completion event
// (as the level's end zone sends it) right after the level has loaded; the
// results screen is closed with A and the save screen is then played with
// the pad.
// The screens' entries lie where the main menu's do (data/ui): at 480
// lines the first entry's band is lines 195 to 233, the second 235 to 272,
// the third 274 to 312; the highlighted one is drawn in gold.
#include "tests/game/Demo/aGameEngine_DemoSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/MenuStates/aMenuStates_PostGameState.h"
#include "game/MenuStates/aMenuStates_SaveState.h"

namespace savescreens
{
using namespace demo;

struct tBand
{
    unsigned top, bottom;
};
const tBand ENTRY_BANDS[] = {{195, 233}, {235, 272}, {274, 312}};
const int ENTRY_GOLD[3] = {255, 190, 40};
// What the load screen draws right of the highlighted file: light grey for
// an empty file, green for a saved game.
const int EMPTY_GREY[3] = {200, 200, 200};
const int SAVED_GREEN[3] = {140, 220, 140};

// Pixels within 8 of a colour in a band of a picture, right of column x.
unsigned pixelsOf(const kGoldenImage& picture, const tBand& band, unsigned x, const int (&c)[3])
{
    unsigned n = 0;
    for (unsigned y = band.top; y < band.bottom && y < picture.height; ++y)
        for (unsigned col = x; col < picture.width; ++col)
        {
            const std::uint8_t* p = picture.at(col, y);
            n += std::abs(p[0] - c[0]) <= 8 && std::abs(p[1] - c[1]) <= 8 && std::abs(p[2] - c[2]) <= 8 ? 1u
                                                                                                        : 0u;
        }
    return n;
}

// The entry drawn in gold (1 to 3), 0 when none or several are.
int goldEntry(const kGoldenImage& picture)
{
    int found = 0;
    for (int i = 0; i < 3; ++i)
        if (pixelsOf(picture, ENTRY_BANDS[i], 0, ENTRY_GOLD) > 50)
            found = found == 0 ? i + 1 : -1;
    return found < 0 ? 0 : found;
}

// A press of the Remote's buttons for five frames, then rest until the
// press's frame count has passed.
struct tPress
{
    std::uint32_t buttons;
    int frames;
};

struct DemoSaveScreensTest : Session
{
    void TearDown() override
    {
        pl::nandClearFaults();
        Session::TearDown();
    }

    // A slot file of the flash memory: the 96-byte description, then a
    // record of this version with no act entries.
    void writeSlotFile(int slot, const char* description)
    {
        std::vector<char> bytes(96 + aSaveGameData::SAVE_FILE_SIZE, 0);
        std::snprintf(bytes.data(), 96, "%s", description);
        bytes[96 + 3] = static_cast<char>(aSaveGameData::SAVE_FILE_VERSION);
        std::ofstream out(nand.path() + "/" + std::to_string(slot), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    bool slotFileExists(int slot) const
    {
        return std::filesystem::exists(nand.path() + "/" + std::to_string(slot));
    }

    // Plays the presses one after the other; true once all are done.
    bool press(const std::vector<tPress>& presses)
    {
        if (m_press >= presses.size())
        {
            send(0);
            return true;
        }
        ++m_pressFrames;
        send(m_pressFrames <= 5 ? presses[m_press].buttons : 0u);
        if (m_pressFrames < presses[m_press].frames)
            return false;
        ++m_press;
        m_pressFrames = 0;
        return m_press >= presses.size();
    }
    void nextPresses()
    {
        m_press = 0;
        m_pressFrames = 0;
    }

    // Takes the game to the save screen: the title, the load screen (its
    // first file, empty), "Play", the act ended as soon as its level has
    // loaded, A on the results. Answers the save screen once it has shown
    // for half a second, null until then.
    aSaveState* toTheSaveScreen(tGame& g)
    {
        aGameEngine& engine = g.getGameEngine();
        if (!m_inLevel)
        {
            m_inLevel = m_drive.step(g);
            return nullptr;
        }
        if (!m_ended)
        {
            send(0);
            if (++m_levelFrames >= 30 && playing(g))
            {
                kMessageVariantArray none;
                playing(g)->m_level.broadcastLevelEvent(kToken("message_levelComplete"), none);
                m_ended = true;
            }
            return nullptr;
        }
        aGameState* top = engine.getTop();
        if (top != m_top)
        {
            m_top = top;
            m_topFrames = 0;
        }
        ++m_topFrames;
        auto* screen = dynamic_cast<aBaseUiFaceState*>(top);
        const bool shown = screen && screen->isPresentationLoaded() && m_topFrames > 30;
        if (dynamic_cast<aPostGameState*>(top))
        {
            send(shown && m_topFrames % 40 < 6 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_A) : 0u);
            return nullptr;
        }
        send(0);
        auto* save = dynamic_cast<aSaveState*>(top);
        return save && shown ? save : nullptr;
    }

    tMenuDrive m_drive{*this};
    bool m_inLevel = false, m_ended = false;
    int m_levelFrames = 0;
    const aGameState* m_top = nullptr;
    int m_topFrames = 0;
    std::size_t m_press = 0;
    int m_pressFrames = 0;
};

// What the load screen draws of its three files after each move: each
// file's status text and the picture.
struct tLoadSeen
{
    std::string status[3];
    kGoldenImage picture;
};

// File 2 holds a saved game 67% complete, Files 1 and 3 are empty. Once
// the load screen waits for the choice, the highlighted file says what it
// holds, right of its name: "Empty" in light grey, or the saved game's
// percentage complete in green; the others say nothing.
TEST_F(DemoSaveScreensTest, TheLoadScreenSaysWhatTheHighlightedFileHolds)
{
    writeSlotFile(1, "Quorvel:TBW Save - 67%");
    const std::uint32_t DOWN = pl::PAD_BUTTON_DOWN, UP = pl::PAD_BUTTON_UP;
    const std::vector<tPress> moves = {{0, 20}, {DOWN, 20}, {DOWN, 20}, {UP, 20}};
    std::vector<tLoadSeen> seen;
    tPictures pictures;
    bool titlePressed = false;
    int titleFrames = 0, waiting = 0;
    startGame();
    game->script = [&](tGame& g)
    {
        aGameEngine& engine = g.getGameEngine();
        if (auto* title = dynamic_cast<aTitleState*>(engine.getTop()); title && !titlePressed)
        {
            if (title->isPresentationLoaded())
                ++titleFrames;
            send(titleFrames > 30 && titleFrames <= 35 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_A) : 0u);
            titlePressed = titleFrames > 35;
            return g.seconds > 60.0;
        }
        auto* load = dynamic_cast<aLoadState*>(engine.getTop());
        if (!load || load->getCurrentSessionState() != MenuSelectSlot || ++waiting < 30)
        {
            send(0);
            if (waiting == 29)
                pictures.on();
            return g.seconds > 60.0;
        }
        const std::size_t before = m_press;
        const bool done = press(moves);
        if (m_press != before)
        {
            tLoadSeen now;
            for (int i = 0; i < 3; ++i)
                now.status[i] = drawnText(*load, ("Status" + std::to_string(i + 1)).c_str());
            now.picture = tPictures::take();
            seen.push_back(now);
        }
        return done || g.seconds > 60.0;
    };
    run();

    const struct
    {
        const char* after;
        int highlighted;
        const char* status[3];
        const int (*colour)[3];
    } expected[] = {
        {"the screen waits for the choice", 1, {"Empty", "", ""}, &EMPTY_GREY},
        {"down", 2, {"", "67% complete", ""}, &SAVED_GREEN},
        {"down again", 3, {"", "", "Empty"}, &EMPTY_GREY},
        {"up", 2, {"", "67% complete", ""}, &SAVED_GREEN},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE(e.after);
        for (int file = 0; file < 3; ++file)
            EXPECT_EQ(seen[i].status[file], e.status[file]) << "File " << file + 1;
        const kGoldenImage& shot = seen[i].picture;
        ASSERT_EQ(shot.width, 640u);
        EXPECT_EQ(goldEntry(shot), e.highlighted) << kGoldenKeep("load", shot);
        // Right of the files' names, which end before column 400.
        const tBand& band = ENTRY_BANDS[e.highlighted - 1];
        EXPECT_GT(pixelsOf(shot, band, 400, *e.colour), 20u) << kGoldenKeep("load", shot);
        const int(*other)[3] = e.colour == &EMPTY_GREY ? &SAVED_GREEN : &EMPTY_GREY;
        EXPECT_EQ(pixelsOf(shot, band, 400, *other), 0u) << kGoldenKeep("load", shot);
    }
}

// What the save screen showed at a step: its question, the answer in gold
// (1 Yes, 2 No, seen in the entries' second and third bands) and whether
// it was still on top.
struct tSaveSeen
{
    std::string question;
    int answer = 0;
    bool onTop = false;
};

// "Save your progress?" starts on Yes; Down moves to No and A asks "Go on
// without saving?", which starts on No: A there goes back to the first
// question. No again, then Up to Yes and A: the screen leaves, the main
// menu is back and no file was written.
TEST_F(DemoSaveScreensTest, TheSaveQuestionCanBeAnsweredNo)
{
    const std::uint32_t A = pl::PAD_BUTTON_A, DOWN = pl::PAD_BUTTON_DOWN, UP = pl::PAD_BUTTON_UP;
    const std::vector<tPress> presses = {{0, 20},    {DOWN, 20}, {A, 30},  {A, 30},
                                         {DOWN, 20}, {A, 30},    {UP, 20}, {A, 40}};
    std::vector<tSaveSeen> seen;
    aSaveState* screen = nullptr;
    bool mainMenu = false;
    tPictures pictures;
    startGame();
    game->script = [&](tGame& g)
    {
        aGameEngine& engine = g.getGameEngine();
        if (!screen)
        {
            screen = toTheSaveScreen(g);
            if (screen)
                pictures.on();
            return g.seconds > 90.0;
        }
        const std::size_t before = m_press;
        const bool done = press(presses);
        if (m_press != before)
        {
            tSaveSeen now;
            now.onTop = engine.getTop() == screen;
            if (now.onTop)
            {
                now.question = drawnText(*screen, "Title");
                const kGoldenImage shot = tPictures::take();
                const int gold = goldEntry(shot);
                now.answer = gold >= 2 ? gold - 1 : 0;
            }
            seen.push_back(now);
        }
        if (done)
        {
            auto* main = dynamic_cast<aMainMenuState*>(engine.getTop());
            mainMenu = main && main->isPresentationLoaded();
            return mainMenu || g.seconds > 120.0;
        }
        return g.seconds > 120.0;
    };
    run();

    ASSERT_NE(screen, nullptr) << "the save screen came up";
    const std::string SAVE = "Save your progress?", WARNING = "Go on without saving?";
    const struct
    {
        const char* after;
        std::string question;
        int answer;
    } expected[] = {
        {"the save screen shows", SAVE, 1},
        {"down", SAVE, 2},
        {"A on No", WARNING, 2},
        {"A on the warning's No", SAVE, 1},
        {"down", SAVE, 2},
        {"A on No", WARNING, 2},
        {"up", WARNING, 1},
    };
    ASSERT_EQ(seen.size(), std::size(expected) + 1);
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].after);
        EXPECT_TRUE(seen[i].onTop);
        EXPECT_EQ(seen[i].question, expected[i].question);
        EXPECT_EQ(seen[i].answer, expected[i].answer);
    }
    EXPECT_FALSE(seen.back().onTop) << "A on the warning's Yes leaves the screen";
    EXPECT_TRUE(mainMenu);
    EXPECT_FALSE(slotFileExists(0)) << "nothing was saved";
}

// The flash memory fails every write. Yes to the save question, and the
// save fails: "Save failed" asks whether to try again, Yes or No. Yes
// tries again and fails again; No (Right, then A) leaves the screen for the
// main menu, nothing written.
TEST_F(DemoSaveScreensTest, ASaveThatKeepsFailingCanBeLeft)
{
    const std::uint32_t A = pl::PAD_BUTTON_A, RIGHT = pl::PAD_BUTTON_RIGHT;
    enum
    {
        SAVE_SCREEN,
        ASKED,
        TRIED_AGAIN,
        LEAVING,
        DONE
    } phase = SAVE_SCREEN;
    std::vector<std::string> failures;
    std::string buttons;
    aSaveState* screen = nullptr;
    bool mainMenu = false, savingAgain = false;
    startGame();
    game->script = [&](tGame& g)
    {
        aGameEngine& engine = g.getGameEngine();
        const bool onTop = screen && engine.getTop() == screen;
        const std::string message = onTop ? drawnMessage(screen->getDialog()) : std::string();
        const bool failed = message.rfind("Save failed|", 0) == 0;
        switch (phase)
        {
        case SAVE_SCREEN:
            screen = toTheSaveScreen(g);
            if (screen)
            {
                pl::nandInjectFault(pl::NAND_FAULT_WRITE_ERROR, 1000);
                nextPresses();
                phase = ASKED;
            }
            break;
        case ASKED:
            // A on Yes; then wait for the failure.
            if (press({{A, 10}}) && failed)
            {
                failures.push_back(message);
                buttons = drawnButtons(screen->getDialog());
                nextPresses();
                phase = TRIED_AGAIN;
            }
            break;
        case TRIED_AGAIN:
            // A on the message's Yes: the save is tried again (its saving
            // message shows) and fails again.
            if (!press({{A, 10}}))
                break;
            savingAgain = savingAgain || message.rfind("Saving|", 0) == 0;
            if (savingAgain && failed)
            {
                failures.push_back(message);
                nextPresses();
                phase = LEAVING;
            }
            break;
        case LEAVING:
            if (press({{RIGHT, 20}, {A, 40}}))
                phase = DONE;
            break;
        case DONE:
        {
            send(0);
            auto* main = dynamic_cast<aMainMenuState*>(engine.getTop());
            mainMenu = main && main->isPresentationLoaded();
            return mainMenu || g.seconds > 150.0;
        }
        }
        return g.seconds > 150.0;
    };
    run();

    ASSERT_NE(screen, nullptr) << "the save screen came up";
    const std::string failure = "Save failed|The file could not be saved. Try again?";
    EXPECT_EQ(failures, (std::vector<std::string>{failure, failure}));
    EXPECT_EQ(buttons, "Yes/No");
    EXPECT_EQ(phase, DONE);
    EXPECT_TRUE(mainMenu) << "No leaves the save screen";
    EXPECT_FALSE(slotFileExists(0)) << "nothing was written";
}

} // namespace savescreens
