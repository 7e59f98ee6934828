/*
 * Checks the simulated interrupt mask and the queue of raised handlers. Disabling answers the
 * previous state and restoring takes it back, which is what makes nesting work. Raised handlers
 * wait until a poll made while interrupts are enabled; the handlers append to a shared string, so
 * its content records who ran, in what order and under which mask.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/System/plSystem_Interrupts.h"

TEST(PlatformInterrupts, NestedSectionsReEnableOnlyAtTheOutermostRestore)
{
    ASSERT_TRUE(pl::areInterruptsEnabled());
    const bool outer = pl::disableInterrupts();
    EXPECT_TRUE(outer);
    EXPECT_FALSE(pl::areInterruptsEnabled());

    const bool inner = pl::disableInterrupts();
    EXPECT_FALSE(inner);
    pl::restoreInterrupts(inner);
    EXPECT_FALSE(pl::areInterruptsEnabled()) << "an inner restore must not open the outer section";

    EXPECT_FALSE(pl::restoreInterrupts(outer)) << "restore answers the state it replaced";
    EXPECT_TRUE(pl::areInterruptsEnabled());
}

namespace
{
std::string g_ran;
void handlerA(void*)
{
    // A plus sign would show that the handler ran with interrupts enabled.
    g_ran += pl::areInterruptsEnabled() ? "A+" : "A";
}
void handlerB(void* context)
{
    g_ran += static_cast<const char*>(context);
    // Raised from a handler: runs in the same delivery.
    pl::raiseInterrupt(&handlerA, nullptr);
}
} // namespace

TEST(PlatformInterrupts, MaskedInterruptsWaitForTheNextDeliveryPointAndRunOnceInOrder)
{
    g_ran.clear();
    // Pending interrupts outlive a test, so leftovers are cleared before the counts below can be
    // relied on.
    pl::clearPendingInterrupts();
    const bool enabled = pl::disableInterrupts();
    pl::raiseInterrupt(&handlerA, nullptr);
    pl::raiseInterrupt(&handlerA, nullptr); // still pending: served once
    pl::raiseInterrupt(&handlerB, const_cast<char*>("B"));
    EXPECT_EQ(pl::pollInterrupts(), 0u) << "masked";
    pl::restoreInterrupts(enabled);
    EXPECT_EQ(g_ran, "") << "restoring the mask is not a delivery point";
    EXPECT_EQ(pl::pendingInterruptCount(), 2u);

    // A and B were pending, and B raises A again while running. A has been served by then, so this
    // is a new request, and the same poll delivers it as the third.
    EXPECT_EQ(pl::pollInterrupts(), 3u);
    EXPECT_EQ(g_ran, "ABA") << "handlers run masked, in the order raised";
    EXPECT_TRUE(pl::areInterruptsEnabled());
    EXPECT_EQ(pl::pendingInterruptCount(), 0u);
}
