/*
 * Drives the simulated drive's status answers and its asynchronous disc check, both of which
 * advance by polls rather than by time. A status poll runs the hook, then takes the next script
 * entry or, with none left, the steady status. A disc check is started once, polled until it ends,
 * and reports through a callback into a shared record. The drive's state is global, so the fixture
 * resets it around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Disc/plDisc_Drive.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{

// The exact poll and check counts expected below hold only because the reset puts them back to
// zero.
struct DriveStatusFixture : ::testing::Test
{
    void SetUp() override { pl::discResetDriveStatus(); }
    void TearDown() override { pl::discResetDriveStatus(); }
};

TEST_F(DriveStatusFixture, ScriptIsAnsweredOnePollAtATimeThenTheSteadyStatus)
{
    EXPECT_EQ(pl::discGetDriveStatus(), 0) << "idle by default";
    const std::int32_t script[] = {4, 1, 11, -1};
    // The length is passed apart from the values, so the final -1 is an answer like the others and
    // not an end mark.
    pl::discScriptDriveStatus(script, 4, 6);
    for (std::int32_t s : script)
        EXPECT_EQ(pl::discGetDriveStatus(), s);
    EXPECT_EQ(pl::discGetDriveStatus(), 6);
    EXPECT_EQ(pl::discGetDriveStatus(), 6);

    // A steady status drops what is left of a script.
    pl::discScriptDriveStatus(script, 4, 6);
    pl::discSetDriveStatus(0);
    EXPECT_EQ(pl::discGetDriveStatus(), 0);
    // One idle poll, four scripted, two steady at 6 and one after the change: 1 + 4 + 2 + 1 = 8.
    EXPECT_EQ(pl::discGetDriveStatusPolls(), 8u);
}

TEST_F(DriveStatusFixture, HookRunsBeforeEachPollWithItsNumberAndCanChangeTheAnswer)
{
    struct tLog
    {
        std::vector<std::uint32_t> polls;
        static void hook(std::uint32_t poll, void* user)
        {
            static_cast<tLog*>(user)->polls.push_back(poll);
            if (poll == 2)
                pl::discSetDriveStatus(5);
        }
    } log;
    pl::discSetDriveStatusHook(&tLog::hook, &log);
    EXPECT_EQ(pl::discGetDriveStatus(), 0);
    EXPECT_EQ(pl::discGetDriveStatus(), 5) << "the hook acts before the status is chosen";
    EXPECT_EQ(pl::discGetDriveStatus(), 5);
    EXPECT_EQ(log.polls, (std::vector<std::uint32_t>{1, 2, 3}));
    // The log is a local of this test, so the hook is taken off before the last poll, which must
    // leave the log at three entries.
    pl::discSetDriveStatusHook(nullptr, &log);
    pl::discGetDriveStatus();
    EXPECT_EQ(log.polls.size(), 3u);
}

struct tCheck
{
    int calls = 0;
    // Neither outcome reports -5, so a result that was never delivered can't pass for 0 or 1.
    std::int32_t result = -5;
    pl::DiscCommandBlock* block = nullptr;
};
// The callback gets no user pointer, hence a global; each test assigns a fresh record before
// starting a check.
tCheck g_check;
void checkCallback(std::int32_t result, pl::DiscCommandBlock* block)
{
    ++g_check.calls;
    g_check.result = result;
    g_check.block = block;
}

TEST_F(DriveStatusFixture, DiscCheckEndsAtItsPollAndRunsTheCallbackOnce)
{
    struct tCase
    {
        bool identified;
        std::uint32_t polls;
        std::uint32_t endsAt;
    };
    // A poll count of 0 behaves as 1, ending at the first poll; 4 gives three busy answers and
    // then the end.
    for (const tCase& c : {tCase{true, 0, 1}, tCase{true, 1, 1}, tCase{false, 4, 4}})
    {
        SCOPED_TRACE(c.polls);
        g_check = tCheck();
        pl::DiscCommandBlock block;
        pl::discSetCheckDiskOutcome(true, c.identified, c.polls);
        ASSERT_TRUE(pl::discCheckDiskAsync(&block, &checkCallback));
        EXPECT_FALSE(pl::discCheckDiskAsync(&block, &checkCallback)) << "one check at a time";
        EXPECT_EQ(g_check.calls, 0) << "never run from the start call";
        for (std::uint32_t poll = 1; poll < c.endsAt; ++poll)
            EXPECT_EQ(pl::discPollCheckDisk(&block), pl::DISC_STATE_BUSY);
        EXPECT_EQ(g_check.calls, 0);
        EXPECT_EQ(pl::discPollCheckDisk(&block), pl::DISC_STATE_END);
        EXPECT_EQ(g_check.calls, 1);
        EXPECT_EQ(g_check.result, c.identified ? 1 : 0);
        EXPECT_EQ(g_check.block, &block);
        EXPECT_EQ(pl::discPollCheckDisk(&block), pl::DISC_STATE_END);
        EXPECT_EQ(g_check.calls, 1);
    }
    // One for each case: the refused second starts are not counted.
    EXPECT_EQ(pl::discGetCheckDiskCount(), 3u);
}

TEST_F(DriveStatusFixture, DiscCheckWaitsForInterruptsAndCanBeRefused)
{
    g_check = tCheck();
    pl::DiscCommandBlock block;
    ASSERT_TRUE(pl::discCheckDiskAsync(&block, &checkCallback));
    const bool enabled = pl::disableInterrupts();
    // With interrupts off, a poll that would otherwise end the check stays busy and holds the
    // callback back.
    EXPECT_EQ(pl::discPollCheckDisk(&block), pl::DISC_STATE_BUSY);
    EXPECT_EQ(g_check.calls, 0);
    pl::restoreInterrupts(enabled);
    EXPECT_EQ(pl::discPollCheckDisk(&block), pl::DISC_STATE_END);
    EXPECT_EQ(g_check.calls, 1);

    pl::discSetCheckDiskOutcome(false, true, 1);
    EXPECT_FALSE(pl::discCheckDiskAsync(&block, &checkCallback));
    EXPECT_EQ(pl::discGetCheckDiskCount(), 1u);
}

} // namespace
