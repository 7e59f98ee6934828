/*
 * Drives the simulated reset and power buttons and the system exits, and checks when registered
 * callbacks and hooks run. The callbacks only count into file-level globals, which the fixture
 * zeroes along with the library's power state before a test. A press made with interrupts on
 * reaches its callback inside the press call, while one made under the mask waits for a later
 * delivery point. Exits are observed through a hook that throws, or through the exit code of a
 * child process.
 */
#include <gtest/gtest.h>

#include "platform/System/plSystem_Interrupts.h"
#include "platform/System/plSystem_Power.h"
#include "platform/System/plSystem_Sim.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"

namespace
{

int g_resets = 0;
int g_powers = 0;
// When set, onReset installs itself again from inside its own call. That works only if the slot is
// emptied before the callback runs, since clearing it afterwards would wipe the new registration.
bool g_rearm = false;
void onReset()
{
    ++g_resets;
    if (g_rearm)
        pl::setResetCallback(&onReset);
}
void onPower()
{
    ++g_powers;
}

struct PowerFixture : ::testing::Test
{
    void SetUp() override
    {
        pl::resetPowerState();
        g_resets = g_powers = 0;
        g_rearm = false;
    }
    void TearDown() override { pl::resetPowerState(); }
};

TEST_F(PowerFixture, APressSpendsTheCallbackUnlessItInstallsItselfAgain)
{
    EXPECT_EQ(pl::setResetCallback(&onReset), nullptr);
    EXPECT_EQ(pl::setPowerCallback(&onPower), nullptr);
    pl::pressResetButton();
    // The first press emptied the slot, so this one finds no callback and the count stays at 1.
    pl::pressResetButton();
    EXPECT_EQ(g_resets, 1);
    EXPECT_EQ(pl::getResetCallback(), nullptr);
    EXPECT_EQ(pl::getPowerCallback(), &onPower) << "the buttons are independent";

    g_rearm = true;
    pl::setResetCallback(&onReset);
    // The count stands at 1, and both presses now find a callback: 1 + 2 = 3.
    pl::pressResetButton();
    pl::pressResetButton();
    EXPECT_EQ(g_resets, 3);

    pl::pressPowerButton();
    EXPECT_EQ(g_powers, 1);
}

TEST_F(PowerFixture, PressesWaitWhileInterruptsAreMaskedAndUnheardOnesAreDropped)
{
    pl::setResetCallback(&onReset);
    const bool enabled = pl::disableInterrupts();
    pl::pressResetButton();
    // An explicit delivery call must also leave the press pending while the mask is on.
    pl::deliverButtonPresses();
    EXPECT_EQ(g_resets, 0);
    pl::restoreInterrupts(enabled);
    pl::deliverButtonPresses();
    EXPECT_EQ(g_resets, 1);

    // Nobody listening: the press is gone, not kept for a later callback.
    pl::pressPowerButton();
    pl::setPowerCallback(&onPower);
    pl::deliverButtonPresses();
    EXPECT_EQ(g_powers, 0);
}

// One dispatcher serves every service: a press held while masked is
// delivered by the next retrace, an unrelated service's delivery point.
TEST_F(PowerFixture, AMaskedPressIsDeliveredByTheNextRetrace)
{
    pl::viReset();
    pl::setPowerCallback(&onPower);
    const bool enabled = pl::disableInterrupts();
    pl::pressPowerButton();
    pl::restoreInterrupts(enabled);
    // Lifting the mask does not deliver by itself, so the count is still 0 here.
    EXPECT_EQ(g_powers, 0);
    pl::viWaitForRetrace();
    EXPECT_EQ(g_powers, 1);
    pl::viReset();
}

struct tLeft
{
    pl::SystemExit how;
    std::uint32_t code;
};
// Leaving by an exception keeps the noreturn promise and stops the exit function from ending the
// test process. The arguments travel out in the thrown tLeft.
[[noreturn]] void throwingHook(pl::SystemExit how, std::uint32_t code)
{
    throw tLeft{how, code};
}

TEST_F(PowerFixture, ExitsGoThroughTheHook)
{
    pl::setSystemExitHook(&throwingHook);
    struct tCase
    {
        void (*leave)();
        pl::SystemExit how;
        std::uint32_t code;
    };
    // Captureless lambdas convert to plain function pointers, so exits with different parameters
    // fit one table. Restart's argument 1 must arrive as the code, and the other two report 0.
    const tCase cases[] = {
        {[] { pl::systemRestart(1); }, pl::SystemExit::Restart, 1},
        {[] { pl::systemReturnToMenu(); }, pl::SystemExit::ReturnToMenu, 0},
        {[] { pl::systemShutdown(); }, pl::SystemExit::Shutdown, 0},
    };
    for (const tCase& c : cases)
    {
        try
        {
            c.leave();
            ADD_FAILURE() << "returned";
        }
        catch (const tLeft& left)
        {
            EXPECT_EQ(left.how, c.how);
            EXPECT_EQ(left.code, c.code);
        }
    }
}

void returningHook(pl::SystemExit, std::uint32_t) {}

// EXPECT_EXIT runs its block in a child process, so the hook set in the second block does not
// reach this process. That hook returns, yet the process must still end, with code 0 and not the 1
// given to the restart.
TEST(PowerExitDeathTest, DefaultAndReturningHooksEndTheProcessCleanly)
{
    EXPECT_EXIT(
        {
            pl::resetPowerState();
            pl::systemShutdown();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            pl::setSystemExitHook(&returningHook);
            pl::systemRestart(1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
