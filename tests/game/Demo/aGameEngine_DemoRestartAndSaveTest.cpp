// The demo level's pickup, checkpoint and restart, played from the menus on
// the build's disc with the stepped clock (see aGameEngine_DemoSession.h).
// Bolt is steered with the Nunchuk's stick towards points of the level; the
// camera of the start looks along +y, so the stick's axes are the level's
// x and y. He is killed through his own damage path (a blow far above his
// health), as the level's enemies and hazards hurt him; what happens next
// is the game's: the play state hears of the death, waits, and the level
// state starts the act again at the last checkpoint reached.
// A save is the campaign's record (the acts completed and their best
// scores) written through the save system into a slot file of the console's
// flash memory; the act ends here through the level's completion event, as
// the level's end would send it, and the record is saved and loaded with
// the save system's sessions, as the save and load screens drive them.
// The last tests play it all by menu input instead: Bolt takes the coin and
// walks into the act's end zone before the north wall, A closes the results,
// A on the save screen saves into the file picked on the load screen, and a
// fresh game picks that file on its load screen; on the way they look at
// what the screens draw: the results' figures, and the save and load
// screens' messages (the texts their presentations hold, and pictures).
// The positions come from the level's records (tools/level/levelrecords):
// the coin at (0, 10, 0.5), the grunt at (0, 16, 0), the hero start at the
// origin and the checkpoint at (0, 18.5, 0), a box 8 wide and 2 deep
// across the path (bounds (4, 1, 2)); both checkpoints place the first
// player at their own position (spawn offset (0, 0, 0)). The act's end zone
// lies along the north wall in the north-west corner, at (-14, 19.75, 0),
// 10 wide and half a unit deep (bounds (5, 0.25, 2)).
#include "tests/game/Demo/aGameEngine_DemoSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AudioSystem/aAudioSystem_Output.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "game/GameEngine/aGameEngine_StateHash.h"
#include "game/MenuStates/aMenuStates_GameMediator.h"
#include "game/MenuStates/aMenuStates_MenuState.h"
#include "game/MenuStates/aMenuStates_PostGameState.h"
#include "game/MenuStates/aMenuStates_SaveState.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"

namespace
{
using namespace demo;

// The spawn points put a hero at his hover height, 0.5 above the ground.
const kVectorF3 HERO_START(0.0f, 0.0f, 0.5f);
const kVectorF3 CHECKPOINT(0.0f, 18.5f, 0.5f);
constexpr std::int32_t CHECKPOINT_NUMBER = 1; // made after the hero start

struct DemoRestartTest : Session
{
    // Pushes the stick towards (x, y); answers true once Bolt is within
    // a quarter unit of it (the stick then rests).
    bool steer(tGame& g, float x, float y)
    {
        const kVectorF3 p = hero(g)->getPosition();
        const float dx = x - p.x, dy = y - p.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < 0.25f)
        {
            send(0);
            return true;
        }
        send(0, dx / d, dy / d);
        return false;
    }
    static aAvatar& bolt(tGame& g) { return *tessan_cast<aAvatar>(hero(g)); }
    static void kill(tGame& g)
    {
        aAvatar& avatar = bolt(g);
        avatar.sufferDamage(-1, aDamageMask(), kVectorF3(0.0f, 1.0f, 0.0f),
                            10.0f * avatar.getLife().getMaxHealth(), 0, false);
    }
    static std::int32_t coins(tGame& g) { return playing(g)->getBankBalance(0); }
    static bool coinInLevel(tGame& g)
    {
        return playing(g)->m_level.getGameObjectManager().getGameObject(kToken("Coin")) != nullptr;
    }
};

// What the game looks like once the act has started again after a death.
struct tRestart
{
    // The act's play state left the top once: the play state that follows
    // may be given the same memory, so its address cannot tell them apart.
    bool left = false;
    bool done = false;
    kVectorF3 position;
    float health = 0.0f, maxHealth = 0.0f;
    bool coinBack = false;
    // The attempt's purse and the act's bank.
    std::int32_t purse = -1, bank = -1;
};

// Waits (resting the stick) for the play state that follows the one Bolt
// died in, and notes where and how he stands in it.
bool awaitRestart(DemoRestartTest& t, tGame& g, const aPlayWorkingData* died, tRestart& out)
{
    t.send(0);
    aPlayWorkingData* now = playing(g);
    if (!now || (now == died && !out.left))
    {
        out.left = out.left || !now;
        return false;
    }
    if (!hero(g))
        return false;
    out.done = true;
    out.position = hero(g)->getPosition();
    out.health = DemoRestartTest::bolt(g).getLife().getHealth();
    out.maxHealth = DemoRestartTest::bolt(g).getLife().getMaxHealth();
    out.coinBack = DemoRestartTest::coinInLevel(g);
    out.purse = DemoRestartTest::coins(g);
    out.bank = playing(g)->getLevelData()->getBankBalance(0);
    return true;
}

TEST_F(DemoRestartTest, TheCoinIsTakenOnceAndBoltComesBackAtTheCheckpointHeReached)
{
    enum ePhase
    {
        TO_LEVEL,
        TO_COIN,
        ON_COIN,
        AROUND,
        TO_CHECKPOINT,
        AWAY,
        DEAD,
        DONE
    } phase = TO_LEVEL;
    tMenuDrive toLevel(*this);
    int frames = 0;
    std::int32_t coinsBefore = -1, coinsTaken = -1, coinsLater = -1;
    bool coinGone = false, coinGoneLater = false, coinCue = false;
    std::int32_t checkpointBefore = 0, checkpointReached = 0;
    float healthBefore = 0.0f;
    const aPlayWorkingData* died = nullptr;
    tRestart restart;
    startGame();
    game->script = [&](tGame& g)
    {
        ++frames;
        switch (phase)
        {
        case TO_LEVEL:
            if (toLevel.step(g))
            {
                coinsBefore = coins(g);
                checkpointBefore = playing(g)->getLevelData()->m_currentCheckpoint;
                phase = TO_COIN;
            }
            break;
        case TO_COIN:
            // Straight through the coin to just past it.
            if (steer(g, 0.0f, 11.0f))
            {
                coinsTaken = coins(g);
                coinGone = !coinInLevel(g);
                // Bolt's coin cue, from the level's sound bank.
                coinCue = aiAudioOutput::get().cueExists(kToken("PICKUP"));
                frames = 0;
                phase = ON_COIN;
            }
            break;
        case ON_COIN:
            // Back onto the coin's place and a second there: nothing more.
            steer(g, 0.0f, 10.0f);
            if (frames >= 60)
            {
                coinsLater = coins(g);
                coinGoneLater = !coinInLevel(g);
                phase = AROUND;
            }
            break;
        case AROUND:
            // Round the grunt on its right.
            if (steer(g, 3.0f, 12.0f))
                phase = TO_CHECKPOINT;
            break;
        case TO_CHECKPOINT:
            if (steer(g, 3.0f, 18.5f))
            {
                checkpointReached = playing(g)->getLevelData()->m_currentCheckpoint;
                phase = AWAY;
            }
            break;
        case AWAY:
            // He dies away from the checkpoint, so coming back moves him.
            if (steer(g, 3.0f, 12.0f))
            {
                healthBefore = bolt(g).getLife().getHealth();
                died = playing(g);
                kill(g);
                phase = DEAD;
            }
            break;
        case DEAD:
            if (awaitRestart(*this, g, died, restart))
                phase = DONE;
            break;
        case DONE:
            return true;
        }
        return g.seconds > 120.0;
    };
    run();

    ASSERT_EQ(phase, DONE);
    // A gold coin counts one coin in the bank whatever its value.
    EXPECT_EQ(coinsBefore, 0);
    EXPECT_EQ(coinsTaken, 1);
    EXPECT_TRUE(coinGone);
    EXPECT_TRUE(coinCue);
    EXPECT_EQ(coinsLater, 1);
    EXPECT_TRUE(coinGoneLater);
    EXPECT_EQ(checkpointBefore, aCheckpoint::INVALID_CHECKPOINT_NUMBER);
    EXPECT_EQ(checkpointReached, CHECKPOINT_NUMBER);
    EXPECT_GT(healthBefore, 0.0f);
    // Back at the checkpoint with his health whole again. The coin, taken
    // before the checkpoint, was banked there: the act starts over without
    // it, so it cannot be taken (and counted) a second time, and the bank
    // still holds it.
    EXPECT_NEAR((restart.position - CHECKPOINT).length(), 0.0f, 1e-4f);
    EXPECT_EQ(restart.health, restart.maxHealth);
    EXPECT_GT(restart.maxHealth, 0.0f);
    EXPECT_FALSE(restart.coinBack);
    EXPECT_EQ(restart.purse, 0);
    EXPECT_EQ(restart.bank, 1);
}

// Taking the checkpoint shows: its flag (OBJECTS/FLAG.NIF, whose red cloth
// is the box centred (0.45, 0, 2.6) with half-size (0.4, 0.03, 0.3)) is
// drawn whole while Bolt walks up to it, then, from the frame he reaches
// it, fades out over 0.05 x the length of the zone's bounds (4, 1, 2),
// about 0.23 s, and is drawn no more.
TEST_F(DemoRestartTest, TheCheckpointsFlagFadesOutOnceBoltReachesIt)
{
    enum ePhase
    {
        TO_LEVEL,
        AROUND,
        TO_CHECKPOINT,
        PAST,
        DONE
    } phase = TO_LEVEL;
    tMenuDrive toLevel(*this);
    const float cloth[3] = {0.45f, 0.0f, 2.6f}, clothHalf[3] = {0.4f, 0.03f, 0.3f};
    // The opacities the cloth was drawn with in each frame, before and
    // from the frame the checkpoint became the current one.
    std::vector<std::vector<int>> before, after;
    int framesAfter = 0;
    startGame();
    game->script = [&](tGame& g)
    {
        // What the frame just shown drew.
        const std::vector<int> drawn = drawnOpacities(cloth, clothHalf);
        pl::gxClearDraws();
        const bool reached =
            playing(g) && playing(g)->getLevelData()->m_currentCheckpoint == CHECKPOINT_NUMBER;
        switch (phase)
        {
        case TO_LEVEL:
            if (toLevel.step(g))
                phase = AROUND;
            break;
        case AROUND:
            // Round the grunt on its right.
            before.push_back(drawn);
            if (steer(g, 3.0f, 12.0f))
                phase = TO_CHECKPOINT;
            break;
        case TO_CHECKPOINT:
            if (reached)
            {
                phase = PAST;
                send(0);
                break;
            }
            before.push_back(drawn);
            steer(g, 3.0f, 18.5f);
            break;
        case PAST:
            // A second standing there.
            send(0);
            after.push_back(drawn);
            if (++framesAfter >= 60)
                phase = DONE;
            break;
        case DONE:
            return true;
        }
        return g.seconds > 120.0;
    };
    run();

    ASSERT_EQ(phase, DONE);
    // Whole while he comes.
    int wholeFrames = 0;
    for (const std::vector<int>& frame : before)
        for (int opacity : frame)
        {
            EXPECT_EQ(opacity, 255);
            ++wholeFrames;
        }
    EXPECT_GT(wholeFrames, 30);
    // Then fading: each frame's opacity below the one before, some of them
    // part way (neither whole nor gone), and from a third of a second on not
    // drawn.
    int last = 255, partWay = 0;
    for (std::size_t f = 0; f < after.size(); ++f)
    {
        SCOPED_TRACE(f);
        if (f >= 20)
        {
            EXPECT_TRUE(after[f].empty());
            continue;
        }
        for (int opacity : after[f])
        {
            EXPECT_LE(opacity, last);
            partWay += opacity > 0 && opacity < 255 ? 1 : 0;
        }
        if (!after[f].empty())
            last = *std::min_element(after[f].begin(), after[f].end());
    }
    EXPECT_GE(partWay, 5);
}

TEST_F(DemoRestartTest, BoltWhoDiesBeforeAnyCheckpointComesBackAtTheHeroStart)
{
    tMenuDrive toLevel(*this);
    bool inLevel = false, dead = false;
    const aPlayWorkingData* died = nullptr;
    std::int32_t checkpoint = 0;
    tRestart restart;
    startGame();
    game->script = [&](tGame& g)
    {
        if (!inLevel)
            inLevel = toLevel.step(g);
        else if (!dead)
        {
            if (steer(g, -2.0f, 4.0f))
            {
                died = playing(g);
                checkpoint = died->getLevelData()->m_currentCheckpoint;
                kill(g);
                dead = true;
            }
        }
        else if (awaitRestart(*this, g, died, restart))
            return true;
        return g.seconds > 90.0;
    };
    run();

    ASSERT_TRUE(restart.done);
    EXPECT_EQ(checkpoint, aCheckpoint::INVALID_CHECKPOINT_NUMBER);
    EXPECT_NEAR((restart.position - HERO_START).length(), 0.0f, 1e-4f);
    EXPECT_EQ(restart.health, restart.maxHealth);
}

// The root menu state, which holds the campaign.
aMenuState* menus(tGame& g)
{
    aGameEngine& engine = g.getGameEngine();
    for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
        if (auto* root = dynamic_cast<const aMenuState*>(s))
            return const_cast<aMenuState*>(root);
    return nullptr;
}

// One save-system session run to its end, as the save and load screens run
// it: the slot is chosen once the session asks for it, an overwrite is
// agreed to, and the first failure is acknowledged and ends it. Answers
// the last state other than the finish (SaveSuccessful, LoadSuccessful or
// the failure).
keSaveSessionState runSession(const std::function<void()>& onSlot)
{
    kSaveSystem* saves = kSaveSystem::get();
    keSaveSessionState last = SessionFinished;
    bool asked = false;
    for (int i = 0; i < 2000; ++i)
    {
        const keSaveSessionState s = saves->getSessionState();
        if (s == SessionFinished)
            break;
        last = s;
        if (s == MenuSelectSlot && !asked)
        {
            asked = true;
            onSlot();
        }
        else if (s == PromptForOverwriting)
            saves->selectYesNo(true);
        else if (s == FailedToSave || s == FailedToLoad || s == Corrupt)
        {
            saves->selectOk();
            saves->endSession();
            break;
        }
    }
    saves->endSession();
    return last;
}

keSaveSessionState saveCampaign(aMenuState& root, std::uint32_t slot, std::uint32_t port)
{
    aSaveGameData record;
    kSink sink;
    char* bytes = nullptr;
    std::int32_t count = 0;
    EXPECT_TRUE(root.getMediator().saveGameData(sink, aSaveGameData::SAVE_FILE_SIZE));
    sink.getBuffer(&bytes, count);
    EXPECT_EQ(count, static_cast<std::int32_t>(aSaveGameData::SAVE_FILE_SIZE));
    record.seekTo(0);
    record.write(reinterpret_cast<const unsigned char*>(bytes), static_cast<std::uint32_t>(count));
    kString title;
    aSaveGameData::formatTitle(static_cast<std::uint32_t>(root.getMediator().getPercentageComplete()), title);
    kSaveSystem::get()->startSaveSession(aSaveGameData::SAVE_FILE_SIZE, slot, port);
    return runSession([&] { kSaveSystem::get()->requestSave(title, record.getBuffer()); });
}

keSaveSessionState loadCampaign(aMenuState& root, std::uint32_t slot, std::uint32_t port)
{
    aSaveGameData record;
    kSaveSystem::get()->startLoadSession(port);
    const keSaveSessionState last = runSession(
        [&] { kSaveSystem::get()->requestLoad(slot, record.getBuffer(), aSaveGameData::SAVE_FILE_SIZE); });
    if (last == LoadSuccessful)
        root.loadGameData(record.getBuffer(), aSaveGameData::SAVE_FILE_SIZE);
    return last;
}

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct DemoSaveTest : DemoRestartTest
{
    static constexpr std::uint32_t SLOT = 0;
    std::string slotFile() const { return nand.path() + "/0"; }

    // Plays the act: the coin, then the act's end; once the act is over
    // the campaign is saved into SLOT. Answers the saved-state hashes of
    // the fresh campaign and of the one saved.
    void playAndSave(std::uint64_t& fresh, std::uint64_t& saved, keSaveSessionState& outcome)
    {
        tMenuDrive toLevel(*this);
        bool inLevel = false, ended = false;
        const aPlayWorkingData* act = nullptr;
        startGame();
        game->script = [&](tGame& g)
        {
            if (!inLevel)
            {
                inLevel = toLevel.step(g);
                fresh = aSavedStateHashOf(g.getGameEngine());
                return g.seconds > 60.0;
            }
            if (!ended)
            {
                if (steer(g, 0.0f, 11.0f))
                {
                    act = playing(g);
                    kMessageVariantArray none;
                    act->m_level.broadcastLevelEvent(kToken("message_levelComplete"), none);
                    ended = true;
                }
                return false;
            }
            send(0);
            // The act is over once its play state has gone.
            if (findPlayState(g.getGameEngine()))
                return g.seconds > 90.0;
            saved = aSavedStateHashOf(g.getGameEngine());
            outcome = saveCampaign(*menus(g), SLOT, 0);
            return true;
        };
        run();
        endGame();
    }

    // The act played and saved once for the program: a case that needs
    // the saved campaign starts from a copy of the flash memory the first
    // play left. The play is most of each case's time, and every case would
    // play the same frames with the same input to the same file.
    void playAndSaveOnce(std::uint64_t& fresh, std::uint64_t& saved, keSaveSessionState& outcome)
    {
        struct tPlayed
        {
            bool done = false;
            std::uint64_t fresh = 0, saved = 0;
            keSaveSessionState outcome = SessionFinished;
            kTestTempFolder nand{"quorvel_demo_played"};
        };
        static tPlayed played;
        const auto copyAll = [](const std::string& from, const std::string& to)
        {
            std::error_code ec;
            std::filesystem::copy(from, to,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing,
                                  ec);
            EXPECT_FALSE(ec) << from << " -> " << to << ": " << ec.message();
        };
        if (!played.done)
        {
            ASSERT_TRUE(played.nand.made());
            playAndSave(played.fresh, played.saved, played.outcome);
            // A play that stopped short is played again by the next case,
            // which then reports its own failure.
            if (::testing::Test::HasFatalFailure())
                return;
            copyAll(nand.path(), played.nand.path());
            played.done = true;
        }
        else
            copyAll(played.nand.path(), nand.path());
        fresh = played.fresh;
        saved = played.saved;
        outcome = played.outcome;
    }

    // A fresh game on the same flash memory, up to the main menu (its load
    // screen picks the first file), where the slot is loaded into its
    // campaign through the save system's session. Answers the saved-state hashes
    // before and after the load.
    void bootAndLoad(std::uint64_t& before, std::uint64_t& after, keSaveSessionState& outcome,
                     kString& report)
    {
        tMenuDrive toLevel(*this);
        startGame();
        game->script = [&](tGame& g)
        {
            if (auto* main = dynamic_cast<aMainMenuState*>(g.getGameEngine().getTop());
                main && main->isPresentationLoaded())
            {
                before = aSavedStateHashOf(g.getGameEngine());
                outcome = loadCampaign(*menus(g), SLOT, 0);
                report = menus(g)->getMediator().getLoadReport();
                after = aSavedStateHashOf(g.getGameEngine());
                return true;
            }
            toLevel.step(g);
            return g.seconds > 60.0;
        };
        run();
        endGame();
    }
};

TEST_F(DemoSaveTest, ASaveMadeAfterPlayingLoadsIntoAFreshGameWithTheSameSavedState)
{
    std::uint64_t fresh = 0, saved = 0, before = 0, after = 0;
    keSaveSessionState wrote = SessionFinished, read = SessionFinished;
    kString report;
    playAndSaveOnce(fresh, saved, wrote);
    ASSERT_EQ(wrote, SaveSuccessful);
    EXPECT_NE(saved, fresh) << "the completed act is part of what is saved";
    ASSERT_TRUE(std::filesystem::exists(slotFile()));
    // The slot file: the console's header and banner, then the record.
    EXPECT_EQ(std::filesystem::file_size(slotFile()), 96u + aSaveGameData::SAVE_FILE_SIZE);

    bootAndLoad(before, after, read, report);
    // The fresh game's load screen picked the first file on the way to the
    // main menu; the session loads it once more, to the same state.
    EXPECT_EQ(before, saved) << "the load screen loads the first file";
    ASSERT_EQ(read, LoadSuccessful);
    EXPECT_STREQ(report.c_str(), "");
    EXPECT_EQ(after, saved);
}

// A slot file cut short, or one whose record is not of this version: the
// load says so, the campaign stays fresh, and the file is left as it was.
TEST_F(DemoSaveTest, ADamagedSaveGivesAClearErrorAndIsNotLost)
{
    std::uint64_t fresh = 0, saved = 0;
    keSaveSessionState wrote = SessionFinished;
    playAndSaveOnce(fresh, saved, wrote);
    ASSERT_EQ(wrote, SaveSuccessful);
    const std::vector<char> good = fileBytes(slotFile());
    ASSERT_EQ(good.size(), 96u + aSaveGameData::SAVE_FILE_SIZE);

    const struct
    {
        const char* what;
        std::size_t keep;   // bytes of the good file kept
        bool badVersion;    // the record's version byte changed
        bool loads;         // the session itself succeeds
        const char* report; // the campaign's load report, or the save system's message
    } cases[] = {
        {"cut inside the record", 96u + 100u, false, false,
         "save slot file 0: 196 bytes, shorter than its 96-byte description and 1024-byte record"},
        {"cut inside the description", 40u, false, false,
         "save slot file 0: 40 bytes, shorter than its 96-byte description and 1024-byte record"},
        {"another version", good.size(), true, true,
         "save record, offset 0: version 51, not 50; nothing restored"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
        if (c.badVersion)
            damaged[96 + 3] = 51;
        {
            std::ofstream out(slotFile(), std::ios::binary | std::ios::trunc);
            out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
        }
        std::uint64_t before = 0, after = 0;
        keSaveSessionState read = SessionFinished;
        kString report;
        ::testing::internal::CaptureStderr();
        bootAndLoad(before, after, read, report);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(after, fresh) << "nothing of a damaged save is taken";
        if (c.loads)
        {
            EXPECT_EQ(read, LoadSuccessful);
            EXPECT_STREQ(report.c_str(), c.report);
        }
        else
        {
            EXPECT_EQ(read, FailedToLoad);
            EXPECT_NE(said.find(c.report), std::string::npos) << said;
        }
        EXPECT_EQ(fileBytes(slotFile()), damaged) << "the slot file is left as it was";
    }
}

// The whole loop by menu input: title, load screen (the first file, empty,
// starts a new campaign there), "Play", the act walked to its end zone, the
// results and the save screen answered with A, back at the main menu; then
// a fresh game on the same flash memory picks the first file on its load
// screen and reaches the main menu with the campaign that was saved.
struct DemoSaveFlowTest : DemoSaveTest
{
    // Presses A for a few frames whenever the screen on top has shown for
    // half a second (not while told to hold); answers the screen on top.
    aGameState* pressOnScreens(tGame& g, bool hold = false)
    {
        aGameState* top = g.getGameEngine().getTop();
        if (top != m_lastTop)
        {
            m_lastTop = top;
            m_frames = 0;
        }
        ++m_frames;
        const bool loaded = dynamic_cast<aBaseUiFaceState*>(top) &&
                            static_cast<aBaseUiFaceState*>(top)->isPresentationLoaded();
        send(!hold && loaded && m_frames > 30 && m_frames % 40 < 6
                 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_A)
                 : 0u);
        return top;
    }
    const aGameState* m_lastTop = nullptr;
    int m_frames = 0;

    // What the results and save screens drew on the way.
    struct tDrawn
    {
        // The results screen's figures as drawn, and as the game gave them
        // to it (coins, enemies beaten, deaths, whole seconds).
        std::string coins, kills, deaths, time;
        std::vector<std::string> given;
        // The most coins Bolt held in the act, and the seconds from the
        // act's first frame until he reached the end zone by the test's
        // clock.
        std::int32_t bank = -1;
        double actSeconds = 0.0;
        kGoldenImage resultsPicture;
        // The save screen's messages as drawn ("title|body"), in order, and
        // a picture of the saving message.
        std::vector<std::string> saveMessages;
        kGoldenImage savePicture;
    };

    // Plays the act to its end zone (through the coin) and through the
    // results and save screens by menu input. Answers the saved-state hash
    // once the main menu is back, whether each screen was seen, and what
    // they drew.
    void playToTheEndAndSave(std::uint64_t& saved, bool& results, bool& saveScreen, tDrawn* drawn = nullptr)
    {
        tDrawn ignored;
        tDrawn& seen = drawn ? *drawn : ignored;
        tPictures pictures;
        tMenuDrive toLevel(*this);
        bool inLevel = false, left = false;
        int waypoint = 0, shot = 0, resultsFrames = 0;
        double actStart = 0.0;
        startGame();
        game->script = [&](tGame& g)
        {
            if (!inLevel)
            {
                inLevel = toLevel.step(g);
                actStart = g.seconds;
                return g.seconds > 60.0;
            }
            if (!left && playing(g) && hero(g))
            {
                // Through the coin, round the grunt on its right, past it,
                // west along the checkpoint and north into the end zone.
                static const float route[][2] = {
                    {0.0f, 11.0f}, {3.0f, 12.0f}, {3.0f, 17.5f}, {-14.0f, 17.5f}, {-14.0f, 19.9f}};
                if (steer(g, route[waypoint][0], route[waypoint][1]) && waypoint < 4)
                    ++waypoint;
                seen.bank = std::max(seen.bank, coins(g));
                seen.actSeconds = g.seconds - actStart;
                return g.seconds > 120.0;
            }
            left = true;
            // The results screen is held until its figures and picture are
            // taken, a few frames after its presentation has loaded.
            const bool holding =
                dynamic_cast<aPostGameState*>(g.getGameEngine().getTop()) && resultsFrames < 10;
            aGameState* top = pressOnScreens(g, holding);
            results = results || dynamic_cast<aPostGameState*>(top);
            saveScreen = saveScreen || dynamic_cast<aSaveState*>(top);
            if (auto* post = dynamic_cast<aPostGameState*>(top); post && post->isPresentationLoaded())
            {
                ++resultsFrames;
                if (resultsFrames == 2)
                    pictures.on();
                if (resultsFrames == 8)
                {
                    seen.coins = drawnText(*post, "Coins");
                    seen.kills = drawnText(*post, "Kills");
                    seen.deaths = drawnText(*post, "Deaths");
                    seen.time = drawnText(*post, "Time");
                    const ktArray<kToken>& values = post->getStatValues();
                    if (values.getCount() >= 7)
                        for (int i : {1, 3, 4, 6})
                            seen.given.push_back(values[i].str());
                    seen.resultsPicture = tPictures::take();
                    pl::gxSimRasterise(false);
                }
            }
            if (auto* save = dynamic_cast<aSaveState*>(top); save && save->isPresentationLoaded())
            {
                const std::string message = drawnMessage(save->getDialog());
                if (!message.empty() && (seen.saveMessages.empty() || seen.saveMessages.back() != message))
                {
                    seen.saveMessages.push_back(message);
                    if (message.rfind("Saving|", 0) == 0)
                    {
                        pictures.on();
                        shot = 5;
                    }
                }
                if (shot > 0 && --shot == 0)
                {
                    seen.savePicture = tPictures::take();
                    pl::gxSimRasterise(false);
                }
            }
            if (auto* main = dynamic_cast<aMainMenuState*>(top); main && main->isPresentationLoaded())
            {
                saved = aSavedStateHashOf(g.getGameEngine());
                return true;
            }
            return g.seconds > 180.0;
        };
        run();
        endGame();
    }

    // A fresh game up to its main menu, the first file picked on the load
    // screen by A. Answers the saved-state hash at the main menu, the
    // bodies of the load screen's messages, the messages as the screen drew
    // them ("title|body") and a picture of the one titled pictureTitle.
    void bootThroughTheLoadScreen(std::uint64_t& atMainMenu, std::vector<std::string>& messages,
                                  std::vector<std::string>* drawn = nullptr, const char* pictureTitle = "",
                                  kGoldenImage* picture = nullptr)
    {
        tMenuDrive toLevel(*this);
        tPictures pictures;
        int shot = 0;
        startGame();
        game->script = [&](tGame& g)
        {
            aGameEngine& engine = g.getGameEngine();
            auto* load = dynamic_cast<aLoadState*>(engine.getTop());
            if (load && load->getDialog().getState() == aSaveDialog::SHOWING)
            {
                const std::string body = load->getDialog().getText(1).str();
                if (messages.empty() || messages.back() != body)
                    messages.push_back(body);
            }
            if (load && load->isPresentationLoaded() && drawn)
            {
                const std::string message = drawnMessage(load->getDialog());
                if (!message.empty() && (drawn->empty() || drawn->back() != message))
                {
                    drawn->push_back(message);
                    if (picture && message.rfind(std::string(pictureTitle) + "|", 0) == 0)
                    {
                        pictures.on();
                        shot = 5;
                    }
                }
            }
            if (shot > 0 && --shot == 0)
            {
                *picture = tPictures::take();
                pl::gxSimRasterise(false);
            }
            if (auto* main = dynamic_cast<aMainMenuState*>(engine.getTop());
                main && main->isPresentationLoaded())
            {
                atMainMenu = aSavedStateHashOf(engine);
                return true;
            }
            toLevel.step(g);
            return g.seconds > 60.0;
        };
        run();
        endGame();
    }
};

// Pixels of a colour (within 8 of each component) in a rectangle of a
// picture.
unsigned countColour(const kGoldenImage& picture, unsigned top, unsigned bottom, unsigned left,
                     unsigned right, int r, int g, int b)
{
    unsigned n = 0;
    for (unsigned y = top; y < bottom && y < picture.height; ++y)
        for (unsigned x = left; x < right && x < picture.width; ++x)
        {
            const std::uint8_t* p = picture.at(x, y);
            n += std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8 ? 1u : 0u;
        }
    return n;
}

// The screens' colours (data/ui): values and the chosen answer in gold,
// labels grey-blue, the save question's title warm yellow. The messages
// are the text prompt's: white texts on its blue body, the chosen answer on
// a lighter highlight.
const int GOLD[3] = {255, 190, 40}, GREY_BLUE[3] = {130, 140, 170}, QUESTION[3] = {255, 220, 120},
          WHITE[3] = {255, 255, 255}, PROMPT_BODY[3] = {9, 105, 179}, PROMPT_HIGHLIGHT[3] = {36, 126, 198};

unsigned countColour(const kGoldenImage& picture, unsigned top, unsigned bottom, unsigned left,
                     unsigned right, const int (&c)[3])
{
    return countColour(picture, top, bottom, left, right, c[0], c[1], c[2]);
}

// The lines of the results screen's four rows (coins, enemies beaten,
// deaths, time), at 480 lines; and those of a prompt's title, body and
// answers, whose texts start 80.64 lines above the middle, 38 lines above
// it (the body's first line, 0.38 - 0.01 of the 448-line design height
// from its top) and 44.8 lines below it.
struct Rows
{
    unsigned top, bottom;
};
const Rows RESULT_ROWS[] = {{178, 210}, {217, 249}, {256, 288}, {294, 326}};
const Rows PROMPT_TITLE_ROWS{159, 181}, PROMPT_BODY_ROWS{182, 280}, PROMPT_ANSWER_ROWS{285, 315};
// Columns within the panel's border, which stands about 100 columns in
// from either edge of the screen.
constexpr unsigned PANEL_LEFT = 105, PANEL_RIGHT = 535;

std::string minutesAndSeconds(long seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

TEST_F(DemoSaveFlowTest, TheActPlayedToItsEndIsSavedAndLoadedByTheMenus)
{
    std::uint64_t saved = 0, loaded = 0, fresh = 0;
    bool results = false, saveScreen = false;
    std::vector<std::string> messages, drawn;
    // What a campaign that has completed nothing hashes to.
    bootThroughTheLoadScreen(fresh, messages, &drawn);
    const std::string checking = "Checking the console's flash memory...";
    ASSERT_EQ(messages, (std::vector<std::string>{checking, "This file is empty: a new game starts here."}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"Checking|" + checking,
                                               "New game|This file is empty: a new game starts here."}))
        << "the load screen draws its messages";

    tDrawn screens;
    playToTheEndAndSave(saved, results, saveScreen, &screens);
    EXPECT_TRUE(results);
    EXPECT_TRUE(saveScreen);
    EXPECT_NE(saved, fresh) << "the completed act is part of what is saved";
    ASSERT_TRUE(std::filesystem::exists(slotFile()));
    EXPECT_EQ(std::filesystem::file_size(slotFile()), 96u + aSaveGameData::SAVE_FILE_SIZE);

    // The results: the level's one coin taken, the grunt left standing, no
    // death, and the act's time (the act's clock and the test's agree to
    // the second).
    EXPECT_EQ(screens.bank, 1);
    ASSERT_EQ(screens.given.size(), 4u) << "the game gave the results screen its figures";
    EXPECT_EQ(screens.given[0], "1");
    EXPECT_EQ(screens.given[1], "0");
    EXPECT_EQ(screens.given[2], "0");
    const long seconds = std::atol(screens.given[3].c_str());
    EXPECT_NEAR(static_cast<double>(seconds), screens.actSeconds, 1.5);
    EXPECT_EQ(screens.coins, "1") << "the coins drawn";
    EXPECT_EQ(screens.kills, "0") << "the enemies beaten drawn";
    EXPECT_EQ(screens.deaths, "0") << "the deaths drawn";
    EXPECT_EQ(screens.time, minutesAndSeconds(seconds)) << "the time drawn, in minutes and seconds";
    const kGoldenImage& shot = screens.resultsPicture;
    ASSERT_EQ(shot.width, 640u);
    for (const Rows& row : RESULT_ROWS)
    {
        SCOPED_TRACE(row.top);
        // A glyph of the menu font at this size is some tens of pixels.
        EXPECT_GT(countColour(shot, row.top, row.bottom, 320, 640, GOLD), 20u)
            << "the row's figure, right of the middle, in " << kGoldenKeep("results", shot);
        // Left of the middle only the coin turning before the coins' label
        // (about 20 pixels wide round x = 152, clear of the label's longest
        // form) may be gold.
        const bool coins = &row == &RESULT_ROWS[0];
        EXPECT_EQ(countColour(shot, row.top, row.bottom, 0, coins ? 134 : 320, GOLD) +
                      (coins ? countColour(shot, row.top, row.bottom, 170, 320, GOLD) : 0u),
                  0u)
            << kGoldenKeep("results", shot);
        EXPECT_GT(countColour(shot, row.top, row.bottom, 0, 320, GREY_BLUE), 20u)
            << "the row's label, left of the middle, in " << kGoldenKeep("results", shot);
    }

    // The save screen: the check of the flash memory, the saving message
    // and then the success, each drawn by the screen's prompt over its
    // presentation. The question stays up (the save prompt is still what
    // the screen asks the presentation to show) above the panel, which
    // covers its answers.
    EXPECT_EQ(screens.saveMessages,
              (std::vector<std::string>{"Checking|" + checking, "Saving|Saving... Do not turn the power off.",
                                        "Done|Saved."}));
    const kGoldenImage& saving = screens.savePicture;
    ASSERT_EQ(saving.width, 640u);
    // The prompt draws the disc's font, whose line is taller than its
    // layout's, at a 15-pixel line: its strokes' full white, some twenty
    // pixels for the six letters of the title, some eighty for the body.
    EXPECT_GT(
        countColour(saving, PROMPT_TITLE_ROWS.top, PROMPT_TITLE_ROWS.bottom, PANEL_LEFT, PANEL_RIGHT, WHITE),
        20u)
        << "the message's title, in " << kGoldenKeep("saving", saving);
    EXPECT_GT(
        countColour(saving, PROMPT_BODY_ROWS.top, PROMPT_BODY_ROWS.bottom, PANEL_LEFT, PANEL_RIGHT, WHITE),
        80u)
        << "its body, in " << kGoldenKeep("saving", saving);
    EXPECT_GT(countColour(saving, PROMPT_BODY_ROWS.top, PROMPT_ANSWER_ROWS.bottom, PANEL_LEFT, PANEL_RIGHT,
                          PROMPT_BODY),
              30000u)
        << "the panel, in " << kGoldenKeep("saving", saving);
    EXPECT_GT(countColour(saving, 0, PROMPT_TITLE_ROWS.top - 5, 0, 640, QUESTION), 200u)
        << "the question above the panel, in " << kGoldenKeep("saving", saving);
    EXPECT_EQ(countColour(saving, PROMPT_TITLE_ROWS.top - 5, 480, 0, 640, QUESTION), 0u)
        << "no part of it cut by the panel, in " << kGoldenKeep("saving", saving);
    EXPECT_EQ(countColour(saving, 0, 480, 0, 640, GOLD), 0u)
        << "the answers under the panel, in " << kGoldenKeep("saving", saving);

    messages.clear();
    drawn.clear();
    bootThroughTheLoadScreen(loaded, messages, &drawn);
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(messages, (std::vector<std::string>{checking, "Loading...", "Loaded."}));
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"Checking|" + checking, "Loading|Loading...", "Done|Loaded."}));
}

// A damaged first file: the load screen says so, on the screen, the game
// goes on with a fresh campaign, and the file is left as it was.
TEST_F(DemoSaveFlowTest, ADamagedFileShowsTheLoadScreensMessageAndIsKept)
{
    std::uint64_t fresh = 0, saved = 0, loaded = 0;
    std::vector<std::string> messages, drawn;
    bootThroughTheLoadScreen(fresh, messages);
    bool results = false, saveScreen = false;
    playToTheEndAndSave(saved, results, saveScreen);
    const std::vector<char> good = fileBytes(slotFile());
    ASSERT_EQ(good.size(), 96u + aSaveGameData::SAVE_FILE_SIZE);
    std::vector<char> damaged(good.begin(), good.begin() + 96 + 100);
    {
        std::ofstream out(slotFile(), std::ios::binary | std::ios::trunc);
        out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    }
    messages.clear();
    kGoldenImage shot;
    bootThroughTheLoadScreen(loaded, messages, &drawn, "Damaged file", &shot);
    EXPECT_EQ(loaded, fresh) << "nothing of a damaged file is taken";
    const std::string damagedBody = "This file is damaged and cannot be loaded. It is left as it is.";
    EXPECT_EQ(messages, (std::vector<std::string>{"Checking the console's flash memory...", damagedBody}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"Checking|Checking the console's flash memory...",
                                               "Damaged file|" + damagedBody}));
    // The message over the files: its title, its body's lines and its one
    // answer, chosen (on the highlight, in white); nothing of the files'
    // texts beside the panel.
    ASSERT_EQ(shot.width, 640u);
    EXPECT_GT(countColour(shot, PROMPT_TITLE_ROWS.top, PROMPT_TITLE_ROWS.bottom, PANEL_LEFT, PANEL_RIGHT, WHITE),
              50u)
        << kGoldenKeep("damaged", shot);
    EXPECT_GT(countColour(shot, PROMPT_BODY_ROWS.top, PROMPT_BODY_ROWS.bottom, PANEL_LEFT, PANEL_RIGHT, WHITE),
              200u)
        << kGoldenKeep("damaged", shot);
    EXPECT_GT(countColour(shot, PROMPT_ANSWER_ROWS.top, PROMPT_ANSWER_ROWS.bottom, PANEL_LEFT, 320,
                          PROMPT_HIGHLIGHT),
              2000u)
        << kGoldenKeep("damaged", shot);
    EXPECT_GT(countColour(shot, PROMPT_ANSWER_ROWS.top, PROMPT_ANSWER_ROWS.bottom, PANEL_LEFT, 320, WHITE), 20u)
        << kGoldenKeep("damaged", shot);
    const int STATUS_GREEN[3] = {140, 220, 140}, STATUS_GREY[3] = {200, 200, 200};
    EXPECT_EQ(countColour(shot, 0, 480, PANEL_RIGHT + 5, 640, STATUS_GREEN) +
                  countColour(shot, 0, 480, PANEL_RIGHT + 5, 640, STATUS_GREY),
              0u)
        << "the file's status withdrawn, in " << kGoldenKeep("damaged", shot);
    EXPECT_EQ(fileBytes(slotFile()), damaged) << "the file is left as it was";
}

// A file damaged by anything but a cut record: ten bytes, too short for
// its description, and random bytes as long as a whole save. Each is called
// damaged on the load screen, with no "Loaded." before it (the random
// record is read whole before its version tells it apart, so "Loading..."
// shows first); the game goes on with a fresh campaign and the file is
// left as it is.
TEST_F(DemoSaveFlowTest, AnyDamagedFileIsCalledDamagedNeverEmptyOrLoaded)
{
    std::uint64_t fresh = 0;
    std::vector<std::string> messages;
    bootThroughTheLoadScreen(fresh, messages);
    const std::string checking = "Checking the console's flash memory...";
    const std::string damagedBody = "This file is damaged and cannot be loaded. It is left as it is.";
    const struct
    {
        const char* what;
        std::size_t size;
        std::vector<std::string> messages;
    } cases[] = {
        {"ten bytes", 10, {checking, damagedBody}},
        {"random bytes, a whole save's length", 96 + aSaveGameData::SAVE_FILE_SIZE,
         {checking, "Loading...", damagedBody}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes(c.size);
        std::uint32_t state = 0x2545F491u;
        for (char& b : bytes)
        {
            state = state * 1664525u + 1013904223u;
            b = static_cast<char>(state >> 24);
        }
        std::filesystem::create_directories(nand.path());
        {
            std::ofstream out(slotFile(), std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::uint64_t loaded = 0;
        messages.clear();
        bootThroughTheLoadScreen(loaded, messages);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(loaded, fresh) << "nothing of a damaged file is taken";
        EXPECT_EQ(fileBytes(slotFile()), bytes) << "the file is left as it is";
    }
}

} // namespace
