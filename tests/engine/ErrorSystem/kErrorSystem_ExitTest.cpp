#include "engine/InputSystem/kInputSystem.h"
#include "kErrorSystem_TestSupport.h"
#include "platform/Audio/plAudio_Device.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/Input/plInput_Wpad.h"
#include "platform/Movie/plMovie_Player.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Video/plVideo_Sim.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"
#include "platform/System/plSystem_Sim.h"

namespace
{

void someRetrace(std::uint32_t) {}
void someBreakPoint() {}
void someConnect(std::int32_t, std::int32_t) {}
void someExtension(std::int32_t, std::int32_t) {}
void someSampling(std::int32_t) {}

struct ExitTest : ErrorSystemFixture
{
    // The services that must be stopped before the program leaves.
    void startServices()
    {
        pl::moviePlayerInit();
        ASSERT_TRUE(pl::audioInitialise());
        pl::viSetPreRetraceCallback(&someRetrace);
        pl::viSetPostRetraceCallback(&someRetrace);
        pl::gxSetBreakPointCallback(&someBreakPoint);
        for (std::int32_t port = 0; port < 4; ++port)
        {
            pl::padSetConnectCallback(port, &someConnect);
            pl::padSetExtensionCallback(port, &someExtension);
            pl::padSetSamplingCallback(port, &someSampling);
        }
    }

    void expectServicesStopped()
    {
        EXPECT_FALSE(pl::moviePlayerIsInit());
        EXPECT_FALSE(pl::audioIsRunning());
        EXPECT_TRUE(pl::viIsScreenBlack()) << "black from the next field";
        EXPECT_EQ(pl::viGetPreRetraceCallback(), nullptr);
        EXPECT_EQ(pl::viGetPostRetraceCallback(), nullptr);
        EXPECT_EQ(pl::gxGetBreakPointCallback(), nullptr);
        for (std::int32_t port = 0; port < 4; ++port)
        {
            EXPECT_EQ(pl::padGetConnectCallback(port), nullptr);
            EXPECT_EQ(pl::padGetExtensionCallback(port), nullptr);
            EXPECT_EQ(pl::padGetSamplingCallback(port), nullptr);
        }
    }

    // Runs f and answers the exit it took (fails the test if it returned).
    template <class F>
    static tExit exitOf(F f)
    {
        try
        {
            f();
        }
        catch (const tExit& e)
        {
            return e;
        }
        ADD_FAILURE() << "returned instead of leaving";
        return tExit{pl::SystemExit::Restart, 0xFFFFFFFFu};
    }
};

// A press at a given poll of the drive.
struct tPress
{
    std::uint32_t atPoll;
    bool power;
    static void hook(std::uint32_t poll, void* user)
    {
        auto* p = static_cast<tPress*>(user);
        if (poll != p->atPoll)
            return;
        if (p->power)
            pl::pressPowerButton();
        else
            pl::pressResetButton();
    }
};

TEST_F(ExitTest, ButtonsAreIgnoredWhileTheErrorIsFatal)
{
    for (bool power : {false, true})
    {
        SCOPED_TRACE(power ? "POWER" : "RESET");
        pl::discResetDriveStatus();
        tPress press{3, power};
        pl::discSetDriveStatusHook(&tPress::hook, &press);
        // Fatal for a while, then the drive recovers.
        script({-1, -1, -1, -1, -1, -1});
        es->tick();
        EXPECT_EQ(es->getDriveStatus(), 0) << "the loop ran to the end";
        EXPECT_FALSE(kErrorSystemWii::s_resetCalled.load());
        EXPECT_FALSE(kErrorSystemWii::s_powerCalled.load());
        // The spent callback was installed again for the next press.
        EXPECT_EQ(pl::getResetCallback(), &kErrorSystemWii::resetCallback);
        EXPECT_EQ(pl::getPowerCallback(), &kErrorSystemWii::powerCallback);
        EXPECT_EQ(std::string(es->getMessage().c_str()), expected(kErrorSystemWii::s_dvdErrorMessagesEnglish, 3));
        EXPECT_FALSE(pl::viIsScreenBlack());
        pl::discSetDriveStatusHook(nullptr, nullptr);
    }

    // Once the drive has recovered, the next press is honoured: the loop is
    // asked to end, and the restart follows the program's release.
    pl::pressResetButton();
    EXPECT_TRUE(es->tick());
    EXPECT_EQ(es->getExitAction(), kErrorSystemWii::EXIT_RESTART);
    const tExit e = exitOf([&] { es->onApplicationExit(); });
    EXPECT_EQ(e.how, pl::SystemExit::Restart);
    EXPECT_EQ(e.code, 1u);
}

struct tRestartCase
{
    bool canStart;
    bool identified;
    std::uint32_t checkPolls;
    pl::SystemExit how;
};

TEST_F(ExitTest, ResetDuringTheErrorLoopRestartsOnlyWhenTheDiscIsIdentified)
{
    const tRestartCase cases[] = {
        {true, true, 1, pl::SystemExit::Restart},
        {true, true, 20, pl::SystemExit::Restart},
        {true, false, 3, pl::SystemExit::ReturnToMenu},
        {false, true, 1, pl::SystemExit::ReturnToMenu},
    };
    for (const tRestartCase& c : cases)
    {
        SCOPED_TRACE(c.checkPolls);
        SCOPED_TRACE(c.identified);
        SCOPED_TRACE(c.canStart);
        pl::discResetDriveStatus();
        // A reset video interface forgets the renderer's retrace callbacks:
        // each case starts with a new renderer.
        kRenderer::destroy();
        pl::viReset();
        es->initialise();
        startServices();
        pl::discSetCheckDiskOutcome(c.canStart, c.identified, c.checkPolls);
        tPress press{2, false};
        pl::discSetDriveStatusHook(&tPress::hook, &press);
        script({6}, 6); // the wrong disc stays in

        const tExit e = exitOf([&] { es->tick(); });
        EXPECT_EQ(e.how, c.how);
        EXPECT_EQ(e.code, c.how == pl::SystemExit::Restart ? 1u : 0u);
        EXPECT_EQ(pl::discGetCheckDiskCount(), c.canStart ? 1u : 0u);
        EXPECT_FALSE(kErrorSystemWii::s_checkDiskAsyncCallbackCalled.load());
        expectServicesStopped();
        pl::discSetDriveStatusHook(nullptr, nullptr);
    }
}

// A press outside the error screen leaves in order: the poll only records
// the way out and answers true (the main loop ends its frame, the program
// is released), and onApplicationExit takes it. Nothing is stopped before
// that; an open HOME-button menu is blacked out at the press.
TEST_F(ExitTest, PowerAndResetAreTakenAfterTheLoopAndBlackOutAnOpenHomeMenu)
{
    struct tCase
    {
        bool power;
        bool inHomeMenu;
        std::int32_t action;
        pl::SystemExit how;
    };
    const tCase cases[] = {
        {true, false, kErrorSystemWii::EXIT_SHUTDOWN, pl::SystemExit::Shutdown},
        {true, true, kErrorSystemWii::EXIT_SHUTDOWN, pl::SystemExit::Shutdown},
        {false, true, kErrorSystemWii::EXIT_RESTART, pl::SystemExit::Restart},
        {false, false, kErrorSystemWii::EXIT_RESTART, pl::SystemExit::Restart},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.power);
        SCOPED_TRACE(c.inHomeMenu);
        pl::homeMenuResetBlackOut();
        // A reset video interface forgets the renderer's retrace callbacks:
        // each case starts with a new renderer.
        kRenderer::destroy();
        pl::viReset();
        kErrorSystem::destroy();
        es = static_cast<kErrorSystemWii*>(kErrorSystem::create());
        ASSERT_NE(es, nullptr);
        startServices();
        if (c.inHomeMenu)
            es->enteringHomeMenu();
        if (c.power)
            pl::pressPowerButton();
        else
            pl::pressResetButton();
        EXPECT_TRUE(es->tick()) << "the main loop is asked to end";
        EXPECT_EQ(es->getExitAction(), c.action);
        EXPECT_EQ(pl::homeMenuGetBlackOutCount(), c.inHomeMenu ? 1u : 0u);
        EXPECT_FALSE(pl::viIsScreenBlack()) << "the frame and the release still run";
        EXPECT_TRUE(pl::audioIsRunning());
        // The press is spent: later polls do not black the menu out again.
        EXPECT_TRUE(es->tick());
        EXPECT_EQ(pl::homeMenuGetBlackOutCount(), c.inHomeMenu ? 1u : 0u);
        const tExit e = exitOf([&] { es->onApplicationExit(); });
        EXPECT_EQ(e.how, c.how);
        expectServicesStopped();
        es->leavingHomeMenu();
        EXPECT_FALSE(es->isInHomeMenu());
    }
}

// The first way out asked for stands: RESET and POWER in one poll restart
// (RESET is polled first), and a later request changes nothing.
TEST_F(ExitTest, TheFirstWayOutAskedForStands)
{
    pl::pressResetButton();
    pl::pressPowerButton();
    EXPECT_TRUE(es->tick());
    EXPECT_EQ(es->getExitAction(), kErrorSystemWii::EXIT_RESTART);
    kErrorSystemWii::requestExit(kErrorSystemWii::EXIT_RETURN_TO_MENU);
    kErrorSystemWii::requestExit(kErrorSystemWii::EXIT_NONE);
    EXPECT_EQ(es->getExitAction(), kErrorSystemWii::EXIT_RESTART);
    EXPECT_EQ(exitOf([&] { es->onApplicationExit(); }).how, pl::SystemExit::Restart);
}

// While the error screen holds the program (it may be inside a disc read
// that waits for the drive) nothing can be released: a way out asked for
// just before the screen came up is taken at once, and so is POWER pressed
// while it shows. One asked for in the poll that finds the drive idle again
// waits for the end of the loop.
TEST_F(ExitTest, AWayOutIsTakenAtOnceOnlyWhileTheErrorScreenHoldsTheProgram)
{
    startServices();
    kErrorSystemWii::requestExit(kErrorSystemWii::EXIT_RETURN_TO_MENU);
    script({4, 4, 4});
    EXPECT_EQ(exitOf([&] { es->tick(); }).how, pl::SystemExit::ReturnToMenu);
    expectServicesStopped();
    EXPECT_EQ(frames(), 0u) << "taken before the message was drawn";

    kErrorSystem::destroy();
    es = static_cast<kErrorSystemWii*>(kErrorSystem::create());
    ASSERT_NE(es, nullptr);
    pl::viReset();
    tPress press{3, true};
    pl::discSetDriveStatusHook(&tPress::hook, &press);
    script({4, 4, 4, 4, 4}); // no disc, for longer than the press takes
    EXPECT_EQ(exitOf([&] { es->tick(); }).how, pl::SystemExit::Shutdown);
    pl::discSetDriveStatusHook(nullptr, nullptr);

    kErrorSystem::destroy();
    es = static_cast<kErrorSystemWii*>(kErrorSystem::create());
    ASSERT_NE(es, nullptr);
    pl::viReset();
    pl::discResetDriveStatus();
    // POWER while the first poll finds no disc; the loop's first poll of the
    // buttons takes it, and its poll of the drive finds the disc back.
    tPress last{1, true};
    pl::discSetDriveStatusHook(&tPress::hook, &last);
    script({4});
    EXPECT_TRUE(es->tick()) << "the loop ended, and the program may now be released";
    EXPECT_EQ(es->getExitAction(), kErrorSystemWii::EXIT_SHUTDOWN);
    EXPECT_FALSE(pl::viIsScreenBlack());
    pl::discSetDriveStatusHook(nullptr, nullptr);
}

TEST_F(ExitTest, PressWhileInterruptsAreMaskedCountsOnceDelivered)
{
    const bool enabled = pl::disableInterrupts();
    pl::pressResetButton();
    es->tick(); // not delivered yet: nothing happens
    EXPECT_FALSE(kErrorSystemWii::s_resetCalled.load());
    pl::restoreInterrupts(enabled);
    pl::deliverButtonPresses();
    EXPECT_TRUE(kErrorSystemWii::s_resetCalled.load());
    EXPECT_TRUE(es->tick());
    EXPECT_EQ(es->getExitAction(), kErrorSystemWii::EXIT_RESTART);
}

TEST_F(ExitTest, WaysOutStopServicesThenLeave)
{
    struct tCase
    {
        void (*leave)();
        pl::SystemExit how;
    };
    const tCase cases[] = {
        {&kErrorSystemWii::returnToMenu, pl::SystemExit::ReturnToMenu},
        {&kErrorSystemWii::shutdown, pl::SystemExit::Shutdown},
        {&kErrorSystemWii::restart, pl::SystemExit::Restart},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.how));
        // A reset video interface forgets the renderer's retrace callbacks:
        // each case starts with a new renderer.
        kRenderer::destroy();
        pl::viReset();
        startServices();
        const std::uint32_t retraces = pl::viGetRetraceCount();
        EXPECT_EQ(exitOf(c.leave).how, c.how);
        EXPECT_EQ(pl::viGetRetraceCount(), retraces + 1) << "waited for the field that goes black";
        expectServicesStopped();
    }
}

TEST_F(ExitTest, ApplicationExitWithNoActionReturnsAtOnce)
{
    startServices();
    es->onApplicationExit();
    EXPECT_FALSE(pl::viIsScreenBlack());
    EXPECT_TRUE(pl::moviePlayerIsInit());
    EXPECT_EQ(pl::discGetCheckDiskCount(), 0u);
    pl::moviePlayerQuit();
    pl::audioShutdown();
}

TEST_F(ExitTest, LeavingStopsRumbleOnEveryController)
{
    pl::ScriptedPadSource pads;
    pl::padSetSource(&pads);
    pads.attach(0);
    pads.attach(2);
    ASSERT_TRUE(kInputSystem::create("kInputSystem", *kMemorySystem::get().getDefaultHeap()));
    kInputSystem& input = kInputSystem::getRef();
    ASSERT_TRUE(input.initialise());
    input.tick(1.0f / 60.0f);
    for (long port : {0L, 2L})
    {
        kInputController* controller = input.getController(port);
        ASSERT_NE(controller, nullptr);
        controller->rumble(10.0f, 1.0f);
        input.tick(1.0f / 60.0f);
        ASSERT_TRUE(pads.isMotorOn(static_cast<std::int32_t>(port)));
    }

    exitOf(&kErrorSystemWii::shutdown);
    EXPECT_FALSE(pads.isMotorOn(0));
    EXPECT_FALSE(pads.isMotorOn(2));

    kInputSystem::destroy();
    pl::padShutdown();
    pl::padSetSource(nullptr);
}

} // namespace
