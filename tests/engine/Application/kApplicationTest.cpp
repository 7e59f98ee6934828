#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Application/kApplication.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Nand/plNand_Sim.h"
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

TEST_F(ApplicationFixture, AGameThatFailsToStartIsNotUnwoundHere)
{
    app->initialiseResult = false;
    ktArray<kString> args;
    EXPECT_FALSE(app->initialise(args));
    EXPECT_NE(kTaskSystem::get(), nullptr) << "the caller skips the loop and kill";
    app->getSystems().kill();
    app->killPlatformSystems();
}

} // namespace
