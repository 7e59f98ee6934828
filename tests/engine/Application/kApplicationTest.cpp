#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Application/kApplication.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_Hooks.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Nand/plNand_Sim.h"
#include "platform/System/plSystem_Sim.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "support/kTestSupport_GuiFont.h"
#include "support/kTestSupport_TempFolder.h"

namespace
{

struct FakeApp : kApplication
{
    std::vector<std::string> calls;
    int quitAtFrame = 1;
    int frames = 0;
    // The console button the player presses during that frame's heartbeat.
    int pressAtFrame = 0;
    void (*press)() = nullptr;
    bool initialiseResult = true;
    std::size_t argsSeen = 99;
    std::vector<std::string> argsKept;

    void registerClasses() override
    {
        calls.push_back("registerClasses");
        kApplication::registerClasses();
    }
    bool onInitialise() override
    {
        calls.push_back(kTaskSystem::get() ? "onInitialise(systems up)" : "onInitialise(no systems)");
        for (std::int32_t i = 0; i < m_args.getCount(); ++i)
            argsKept.push_back(m_args[i].c_str());
        return initialiseResult;
    }
    void onKill() override { calls.push_back(kTaskSystem::get() ? "onKill(systems up)" : "onKill(no systems)"); }
    bool onHeartBeat() override
    {
        ++frames;
        calls.push_back("heartBeat");
        if (frames == pressAtFrame && press)
            press();
        return frames >= quitAtFrame;
    }
    void render() override { calls.push_back("render"); }
    void finalise() override { calls.push_back("finalise"); }
    void onCommandLine(const ktArray<kString>& args) override
    {
        argsSeen = static_cast<std::size_t>(args.getCount());
        calls.push_back("onCommandLine");
    }
};

struct ApplicationFixture : ::testing::Test
{
    FakeApp* app = nullptr;
    kTestTempFolder nand{"quorvel_application_nand"};
    std::vector<std::uint8_t> pak;
    void SetUp() override
    {
        pl::discRemoveAllFiles();
        pl::discResetDriveStatus();
        pl::nandSetFolder(nand.path().c_str());
        // An archive that mounts: one that does not is a broken disc, which
        // the engine's systems refuse to start on.
        pak = disctest::archive({disctest::file("README.TXT", {'o', 'k'})});
        pl::discAddFile("MAIN.PAK", pak.data(), pak.size());
        // The GUI system starts only with its default font on the disc.
        ASSERT_TRUE(guifonttest::putOnPlainDisc());
        kErrorSystem::create();
        ASSERT_TRUE(ktSingleton<kApplication>::replace<FakeApp>(*kMemorySystem::get().getDefaultHeap(), 16));
        app = static_cast<FakeApp*>(ktSingleton<kApplication>::get());
    }
    void TearDown() override
    {
        ktSingleton<kApplication>::destroy();
        EXPECT_EQ(kSystemMenu::get(), nullptr) << "the application's destructor destroys the menu";
        // The save and video systems outlive the application's kill, as in the game.
        kSaveSystem::destroy();
        kVideoSystem::destroy();
        kRenderer::destroy();
        kErrorSystem::destroy();
        pl::discRemoveAllFiles();
        kLanguage::overrideLanguage(static_cast<keLanguage>(0));
    }
    kNDLRenderer* renderer() { return static_cast<kNDLRenderer*>(kRenderer::get()); }
};

TEST_F(ApplicationFixture, StartUpShowsTheNoticeOpensTheArchiveAndRunsTheGame)
{
    ktArray<kString> args;
    ASSERT_TRUE(app->initialise(args));
    EXPECT_EQ(app->argsSeen, 0u) << "onCommandLine is called with an empty list too";
    EXPECT_EQ(kLanguage::getLanguage(), 1);
    // One empty frame, then three frames of the licence notice.
    ASSERT_NE(renderer(), nullptr);
    EXPECT_EQ(renderer()->getPresentedFrames(), 4u);
    ASSERT_EQ(renderer()->getLastFrameText().getCount(), 1);
    EXPECT_EQ(renderer()->getLastFrameText()[0].text, kString(kApplication::LICENCE_NOTICE));
    EXPECT_EQ(renderer()->getLastFrameText()[0].x, 190u);
    EXPECT_EQ(renderer()->getLastFrameText()[0].y, 200u);
    // One line, short enough to end before the right margin from x 190.
    EXPECT_EQ(std::strchr(kApplication::LICENCE_NOTICE, '\n'), nullptr);
    EXPECT_LE(std::strlen(kApplication::LICENCE_NOTICE), 32u);
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getFileLength(0), pak.size()) << "MAIN.PAK is asynchronous file 0";
    EXPECT_EQ(app->calls, (std::vector<std::string>{"onCommandLine", "registerClasses", "onInitialise(systems up)"}));
    EXPECT_NE(kSystemMenu::get(), nullptr) << "the HOME-button menu is made last";
    app->kill();
}

// The application keeps the command line it was started with, which it hands
// to the engine's systems.
TEST_F(ApplicationFixture, TheCommandLineIsKeptForTheSystems)
{
    ktArray<kString> args;
    ASSERT_TRUE(args.add(kString("--frames")));
    ASSERT_TRUE(args.add(kString("120")));
    ASSERT_TRUE(app->initialise(args));
    EXPECT_EQ(app->argsSeen, 2u);
    EXPECT_EQ(app->argsKept, (std::vector<std::string>{"--frames", "120"}));
    app->kill();
}

TEST_F(ApplicationFixture, TheQuitFrameStillRendersAndFinalisesAndNoFrameFollows)
{
    ktArray<kString> args;
    ASSERT_TRUE(app->initialise(args));
    app->calls.clear();
    app->quitAtFrame = 2;
    const std::uint32_t before = renderer()->getPresentedFrames();
    app->mainLoop();
    EXPECT_EQ(app->calls, (std::vector<std::string>{"heartBeat", "render", "finalise", "heartBeat", "render",
                                                    "finalise"}));
    EXPECT_EQ(renderer()->getPresentedFrames(), before + 2);
    app->kill();
    EXPECT_EQ(app->calls.back(), "onKill(systems up)");
    EXPECT_EQ(kTaskSystem::get(), nullptr);
    EXPECT_EQ(ktSingleton<kNativeAsyncFileRequestsWii>::get(), nullptr);
}

TEST_F(ApplicationFixture, WithoutTheArchiveStartUpFailsBeforeClassesAreRegistered)
{
    pl::discRemoveAllFiles();
    ktArray<kString> args;
    EXPECT_FALSE(app->initialise(args));
    EXPECT_EQ(app->calls, (std::vector<std::string>{"onCommandLine"}));
    EXPECT_EQ(ktSingleton<kNativeAsyncFileRequestsWii>::get(), nullptr) << "platform services unwound";
    EXPECT_EQ(kTaskSystem::get(), nullptr);
}

// An archive cut short or damaged is not a disc to run from: the engine's
// systems do not start on it, and the game is never asked to. That holds
// too when the archive's error happens to read like a missing file's (it
// quotes a bad record name).
TEST_F(ApplicationFixture, ABrokenArchiveStopsStartUpBeforeTheGame)
{
    // 25 components, more than a path holds: written over a good name of the
    // same length, as no archive tool writes it.
    std::string farName = "not on the disc";
    for (int i = 0; i < 24; ++i)
        farName += "\\a";
    const std::string stand(farName.size(), 'q');
    std::vector<std::uint8_t> badName = disctest::archive({disctest::file(stand, {'o', 'k'})});
    const auto at = std::search(badName.begin(), badName.end(), stand.begin(), stand.end());
    ASSERT_NE(at, badName.end());
    std::copy(farName.begin(), farName.end(), at);
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } broken[] = {
        {"cut short", std::vector<std::uint8_t>(pak.begin(), pak.begin() + 12)},
        {"a record name that reads like a missing file", badName},
    };
    for (const auto& b : broken)
    {
        TearDown();
        SetUp();
        pl::discRemoveAllFiles();
        ASSERT_TRUE(guifonttest::putOnPlainDisc());
        pl::discAddFile("MAIN.PAK", b.bytes.data(), b.bytes.size());
        ktArray<kString> args;
        EXPECT_FALSE(app->initialise(args)) << b.what;
        EXPECT_EQ(std::count_if(app->calls.begin(), app->calls.end(),
                                [](const std::string& c) { return c.rfind("onInitialise", 0) == 0; }),
                  0)
            << b.what;
        EXPECT_EQ(ktSingleton<kNativeAsyncFileRequestsWii>::get(), nullptr) << "platform services unwound";
    }
}

// What the renderer and the screen were at each poll of the drive.
struct tDrivePollLog
{
    struct tEntry
    {
        std::int32_t suspended;
        std::string shown;
    };
    std::vector<tEntry> entries;

    static void record(std::uint32_t, void* user)
    {
        auto* r = static_cast<kNDLRenderer*>(kRenderer::get());
        std::string shown;
        if (r && r->getLastFrameText().getCount() > 0)
            shown = r->getLastFrameText()[0].text.c_str();
        static_cast<tDrivePollLog*>(user)->entries.push_back({r ? r->getSuspendCount() : -1, shown});
    }
};

// The file system may not call the error screen or the renderer (both load
// through it): it reports drive errors and reads that hold up the frame, and
// the application connects those reports at start-up. A read that meets a
// drive error brings up the error screen, with the renderer told that
// loading is going on, and goes on when the drive recovers; after kill
// nothing is connected.
TEST_F(ApplicationFixture, DriveErrorsAndBlockingReadsReachTheErrorScreenAndTheRenderer)
{
    // A file larger than the archive reader's buffer, so that reading its end
    // is a transfer of its own.
    const std::vector<std::uint8_t> big = disctest::pattern(8192);
    pak = disctest::archive({disctest::file("README.TXT", {'o', 'k'}), disctest::file("BIG.BIN", big)});
    pl::discRemoveFile("MAIN.PAK");
    pl::discAddFile("MAIN.PAK", pak.data(), pak.size());
    ktArray<kString> args;
    ASSERT_TRUE(app->initialise(args));
    kFile* file = kFileSystem::get()->open(kTokenPath("BIG.BIN"), FILE_OPEN_READ, FILE_OPEN_MODE);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->lseek(4096, SEEKMODE_SET), 4096);

    tDrivePollLog log;
    pl::discSetDriveStatusHook(&tDrivePollLog::record, &log);
    const std::int32_t retry[] = {11};
    pl::discScriptDriveStatus(retry, 1, 0);
    pl::discFailReads(1, pl::DISC_STATE_COVER_OPEN);
    std::vector<std::uint8_t> out(4096);
    EXPECT_EQ(file->read(out.data(), out.size()), 4096) << "the read goes on once the drive recovers";
    EXPECT_TRUE(std::equal(out.begin(), out.end(), big.begin() + 4096));
    pl::discSetDriveStatusHook(nullptr, nullptr);

    // The error screen polls the drive until it is idle: the first poll sees
    // the retry status, the second the frame that shows its message.
    const std::string message = kErrorSystemWii::s_dvdErrorMessagesEnglish[2].str();
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].shown, message);
    for (const tDrivePollLog::tEntry& e : log.entries)
        EXPECT_EQ(e.suspended, 1) << "the renderer knows a read holds up the frame";
    EXPECT_EQ(renderer()->getSuspendCount(), 0) << "and that it ended";
    delete file;

    app->kill();
    EXPECT_EQ(kFileSystemHooks::connected().discError, nullptr);
    EXPECT_EQ(kFileSystemHooks::connected().blockingReadBegin, nullptr);
    EXPECT_EQ(kFileSystemHooks::connected().blockingReadEnd, nullptr);
}

TEST_F(ApplicationFixture, AGameThatFailsToStartIsNotUnwoundHere)
{
    app->initialiseResult = false;
    ktArray<kString> args;
    EXPECT_FALSE(app->initialise(args));
    EXPECT_NE(kTaskSystem::get(), nullptr) << "the caller skips the loop and kill";
    app->getSystems().kill();
    app->killPlatformSystems();
}


struct tExitTaken
{
    pl::SystemExit how;
};

// POWER and RESET during play leave in order: the frame of the press runs to
// its end (render and finalise included), no frame follows, the kill
// releases the game and then the engine systems, and only then does the
// error system take the way out. What the way out leaves (the application,
// the save and video systems) goes with releaseLeftAtExit.
TEST_F(ApplicationFixture, PowerAndResetEndTheLoopAndLeaveAfterTheKill)
{
    const struct
    {
        void (*press)();
        pl::SystemExit how;
    } cases[] = {
        {&pl::pressPowerButton, pl::SystemExit::Shutdown},
        {&pl::pressResetButton, pl::SystemExit::Restart},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.how));
        TearDown();
        SetUp();
        pl::setSystemExitHook([](pl::SystemExit how, std::uint32_t) { throw tExitTaken{how}; });
        ktArray<kString> args;
        ASSERT_TRUE(app->initialise(args));
        app->calls.clear();
        app->quitAtFrame = 1000;
        app->pressAtFrame = 2;
        app->press = c.press;
        app->mainLoop();
        EXPECT_EQ(app->calls, (std::vector<std::string>{"heartBeat", "render", "finalise", "heartBeat",
                                                        "render", "finalise"}));
        EXPECT_FALSE(pl::viIsScreenBlack()) << "nothing stopped before the release";
        app->kill();
        EXPECT_EQ(app->calls.back(), "onKill(systems up)");
        EXPECT_EQ(kTaskSystem::get(), nullptr);
        EXPECT_EQ(ktSingleton<kNativeAsyncFileRequestsWii>::get(), nullptr);
        bool taken = false;
        try
        {
            kErrorSystem::get()->onApplicationExit();
        }
        catch (const tExitTaken& e)
        {
            taken = true;
            // Without an identified disc a restart goes to the console's menu.
            if (c.how == pl::SystemExit::Restart)
                EXPECT_TRUE(e.how == pl::SystemExit::Restart || e.how == pl::SystemExit::ReturnToMenu);
            else
                EXPECT_EQ(e.how, c.how);
        }
        EXPECT_TRUE(taken);
        EXPECT_TRUE(pl::viIsScreenBlack());
        kApplication::releaseLeftAtExit();
        app = nullptr;
        EXPECT_EQ(ktSingleton<kApplication>::get(), nullptr);
        EXPECT_EQ(kSystemMenu::get(), nullptr);
        EXPECT_EQ(kSaveSystem::get(), nullptr);
        EXPECT_EQ(kVideoSystem::get(), nullptr);
        pl::resetPowerState();
        pl::viReset();
    }
}
} // namespace
