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

    // Once the drive has recovered, the next press is honoured.
    pl::pressResetButton();
    const tExit e = exitOf([&] { es->tick(); });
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

TEST_F(ExitTest, PowerShutsDownAndBothButtonsBlackOutAnOpenHomeMenu)
{
    struct tCase
    {
        bool power;
        bool inHomeMenu;
        pl::SystemExit how;
    };
    const tCase cases[] = {
        {true, false, pl::SystemExit::Shutdown},
        {true, true, pl::SystemExit::Shutdown},
        {false, true, pl::SystemExit::Restart},
        {false, false, pl::SystemExit::Restart},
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
        es->initialise();
        if (c.inHomeMenu)
            es->enteringHomeMenu();
        if (c.power)
            pl::pressPowerButton();
        else
            pl::pressResetButton();
        const tExit e = exitOf([&] { es->tick(); });
        EXPECT_EQ(e.how, c.how);
        EXPECT_EQ(pl::homeMenuGetBlackOutCount(), c.inHomeMenu ? 1u : 0u);
        EXPECT_TRUE(pl::viIsScreenBlack());
        es->leavingHomeMenu();
        EXPECT_FALSE(es->isInHomeMenu());
    }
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
    EXPECT_EQ(exitOf([&] { es->tick(); }).how, pl::SystemExit::Restart);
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
