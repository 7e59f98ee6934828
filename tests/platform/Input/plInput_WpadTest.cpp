/*
 * Runs the pad library against a scripted source that plays the part of the Remotes. The fixture
 * installs one source before each test and takes it out afterwards; a test attaches ports, queues
 * records or failures on that source, then calls the library and compares both sides. Answers to
 * info queries arrive through a callback and gather in one list shared by the whole file, which
 * the fixture empties first. A test that installs a source of its own puts the fixture's back at
 * its end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Input/plInput_Wpad.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Input/plInput_Sim.h"

namespace
{
struct tAnswer
{
    std::int32_t port;
    std::int32_t result;
};
// Filled by recordAnswer in the order the callbacks run. It outlives each test, so SetUp must
// empty it before sizes can be compared.
std::vector<tAnswer> g_answers;

void recordAnswer(std::int32_t port, std::int32_t result)
{
    g_answers.push_back({port, result});
}

int g_allocations = 0;
int g_frees = 0;
void* countingAlloc(std::uint32_t size)
{
    ++g_allocations;
    return std::malloc(size);
}
bool countingFree(void* block)
{
    ++g_frees;
    std::free(block);
    return true;
}

// The held value doubles as a sequence number: nothing else tells two of these records apart when
// a read hands them back.
pl::PadStatus record(std::uint32_t held)
{
    return pl::ScriptedPadSource::restingRecord(held);
}

class PadLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_answers.clear();
        pl::padSetSource(&source);
    }
    // The source is a member and dies with the fixture, so the library has to let go of it first.
    // The shutdown brings the status back to off, which the start-up test expects to find whatever
    // ran before it.
    void TearDown() override
    {
        pl::padSetSource(nullptr);
        pl::padShutdown();
    }
    pl::ScriptedPadSource source;
};

TEST_F(PadLibrary, StartUpProgressesOnlyThroughItsOwnStatusPolls)
{
    // With 3 polls the source answers two status calls with starting and the third with set up.
    // The status call before padInit does not reach the source, or the count of 3 checked below
    // would be higher.
    source.setSetUpPolls(3);
    EXPECT_EQ(pl::padGetLibraryStatus(), pl::PAD_LIBRARY_OFF);
    g_allocations = g_frees = 0;
    pl::padRegisterAllocator(countingAlloc, countingFree);
    pl::padInit();
    EXPECT_EQ(g_allocations, 1) << "the work area comes from the registered allocator";
    EXPECT_NE(pl::padGetWorkArea(), nullptr);
    EXPECT_EQ(pl::padGetLibraryStatus(), pl::PAD_LIBRARY_STARTING);
    EXPECT_EQ(pl::padGetLibraryStatus(), pl::PAD_LIBRARY_STARTING);
    EXPECT_EQ(pl::padGetLibraryStatus(), pl::PAD_LIBRARY_SET_UP);
    EXPECT_EQ(pl::padGetLibraryStatus(), pl::PAD_LIBRARY_SET_UP);
    EXPECT_EQ(source.getSetUpPollCount(), 3u) << "once set up, the source is not polled again";
    pl::padShutdown();
    EXPECT_EQ(g_frees, 1);
    EXPECT_EQ(pl::padGetWorkArea(), nullptr);
    EXPECT_EQ(pl::padGetLibraryStatus(), pl::PAD_LIBRARY_OFF);
}

TEST_F(PadLibrary, NullSourceHasNoController)
{
    pl::padSetSource(nullptr);
    pl::padInit();
    EXPECT_EQ(pl::padGetLibraryStatus(), pl::PAD_LIBRARY_SET_UP);
    for (std::int32_t port = 0; port < pl::PAD_PORT_COUNT; ++port)
    {
        // 77 is a marker: if it is still there after the probe, the failure path did not write
        // through the pointer.
        std::uint32_t type = 77;
        EXPECT_EQ(pl::padProbe(port, &type), pl::PAD_NO_CONTROLLER);
        EXPECT_EQ(type, 77u) << "a failed probe leaves the device type alone";
        pl::PadStatus buffer[4];
        EXPECT_EQ(pl::padRead(port, buffer, 4), 0u);
        pl::PadInfo info;
        EXPECT_NE(pl::padRequestInfo(port, &info, recordAnswer), pl::PAD_OK);
        EXPECT_FALSE(pl::padIsSpeakerOn(port));
    }
}

TEST_F(PadLibrary, ProbeFollowsAttachDetachAndInjectedFailures)
{
    std::uint32_t type = 0;
    EXPECT_EQ(pl::padProbe(1, &type), pl::PAD_NO_CONTROLLER);
    source.attach(1, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    EXPECT_EQ(pl::padProbe(1, &type), pl::PAD_OK);
    EXPECT_EQ(type, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    // The next two probes of port 1 answer busy and the third succeeds again, with no new attach.
    source.failProbes(1, 2);
    EXPECT_EQ(pl::padProbe(1, &type), pl::PAD_BUSY);
    EXPECT_EQ(pl::padProbe(1, &type), pl::PAD_BUSY);
    EXPECT_EQ(pl::padProbe(1, &type), pl::PAD_OK);
    source.detach(1);
    EXPECT_EQ(pl::padProbe(1, &type), pl::PAD_NO_CONTROLLER);
    EXPECT_EQ(pl::padProbe(7, &type), pl::PAD_NO_CONTROLLER) << "ports outside 0-3";
    // Failed probes count too: one before the attach, one after it, two busy, one recovered and
    // one after the detach make 6. The probe of port 7 is not among them.
    EXPECT_EQ(source.getProbeCount(1), 6u);
}

TEST_F(PadLibrary, ReadGivesNewestFirstAndKeepsOnlyTheLastSixteen)
{
    source.attach(0);
    source.pushRecord(1, record(1)); // detached port: ignored
    EXPECT_EQ(source.getHeldRecordCount(1), 0u);
    for (std::uint32_t i = 1; i <= 20; ++i)
        source.pushRecord(0, record(i));
    // Of the records 1 to 20 the oldest four are pushed out, which leaves 5 to 20. The read then
    // gives 20 in buffer[0] and 5 in buffer[15].
    EXPECT_EQ(source.getHeldRecordCount(0), pl::PAD_HELD_RECORDS);
    EXPECT_EQ(source.getDroppedRecordCount(0), 4u);

    pl::PadStatus buffer[pl::PAD_HELD_RECORDS];
    ASSERT_EQ(pl::padRead(0, buffer, pl::PAD_HELD_RECORDS), pl::PAD_HELD_RECORDS);
    for (std::uint32_t i = 0; i < pl::PAD_HELD_RECORDS; ++i)
        EXPECT_EQ(buffer[i].held, 20u - i);
    EXPECT_EQ(pl::padRead(0, buffer, pl::PAD_HELD_RECORDS), 0u) << "a read takes what it found";

    // A short read delivers the newest and drops the rest.
    for (std::uint32_t i = 1; i <= 5; ++i)
        source.pushRecord(0, record(i));
    // Five records wait and there is room for two: 5 and 4 are delivered, while 3, 2 and 1 are
    // gone and cannot be fetched by a later read.
    ASSERT_EQ(pl::padRead(0, buffer, 2), 2u);
    EXPECT_EQ(buffer[0].held, 5u);
    EXPECT_EQ(buffer[1].held, 4u);
    EXPECT_EQ(source.getHeldRecordCount(0), 0u);

    source.pushRecord(0, record(9));
    source.detach(0);
    source.attach(0);
    EXPECT_EQ(pl::padRead(0, buffer, 16), 0u) << "pulling the Remote out loses what it had sent";
}

TEST_F(PadLibrary, InfoAnswersArriveOnlyWhileInterruptsAreEnabled)
{
    source.attach(2);
    source.setBattery(2, 3);
    pl::PadInfo info;
    ASSERT_EQ(pl::padRequestInfo(2, &info, recordAnswer), pl::PAD_OK);
    EXPECT_EQ(pl::padRequestInfo(2, &info, recordAnswer), pl::PAD_BUSY) << "one open query per port";

    // The former state is kept and handed back to restoreInterrupts, so the section leaves
    // interrupts as it found them. Neither the probe nor the explicit delivery inside it may run
    // the callback.
    const bool enabled = pl::disableInterrupts();
    std::uint32_t type = 0;
    pl::padProbe(2, &type);
    pl::padDeliverCallbacks();
    EXPECT_TRUE(g_answers.empty()) << "no interrupt-time callback inside a guarded section";
    pl::restoreInterrupts(enabled);

    pl::padProbe(2, &type);
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].port, 2);
    EXPECT_EQ(g_answers[0].result, pl::PAD_OK);
    EXPECT_EQ(info.battery, 3u);
}

TEST_F(PadLibrary, InfoAnswerModes)
{
    // The result column means something only where answered is true; Hold and Refuse carry a
    // filler there.
    struct tCase
    {
        pl::ScriptedPadSource::InfoAnswer answer;
        bool started;
        bool answered;
        std::int32_t result;
    };
    const tCase cases[] = {
        {pl::ScriptedPadSource::InfoAnswer::Succeed, true, true, pl::PAD_OK},
        {pl::ScriptedPadSource::InfoAnswer::Fail, true, true, pl::PAD_TRANSFER_ERROR},
        {pl::ScriptedPadSource::InfoAnswer::Hold, true, false, 0},
        {pl::ScriptedPadSource::InfoAnswer::Refuse, false, false, 0},
    };
    for (const tCase& c : cases)
    {
        // A new source starts its query count at 0 for every case. Setting it also drops the query
        // that Hold leaves open, which would otherwise still occupy port 0 when Refuse is tried.
        pl::ScriptedPadSource fresh;
        pl::padSetSource(&fresh);
        g_answers.clear();
        fresh.attach(0);
        fresh.setBattery(0, 1);
        fresh.setInfoAnswer(0, c.answer);
        pl::PadInfo info;
        info.battery = 9;
        EXPECT_EQ(pl::padRequestInfo(0, &info, recordAnswer) == pl::PAD_OK, c.started);
        // A refused request has still reached the source, so it counts as one query like the
        // others.
        EXPECT_EQ(fresh.getInfoQueryCount(0), 1u);
        pl::padDeliverCallbacks();
        ASSERT_EQ(g_answers.size(), c.answered ? 1u : 0u);
        if (c.answered)
        {
            EXPECT_EQ(g_answers[0].result, c.result);
        }
        // Battery begins at 9 and the source reports 1. Hold shows that starting a query does not
        // touch the record, since the request succeeds and 9 stays.
        EXPECT_EQ(info.battery, c.result == pl::PAD_OK && c.answered ? 1u : 9u)
            << "only a successful answer fills the record";
    }
    pl::padSetSource(&source);
}

TEST_F(PadLibrary, ChangingTheSourceDropsOpenQueries)
{
    source.attach(0);
    source.setInfoAnswer(0, pl::ScriptedPadSource::InfoAnswer::Hold);
    pl::PadInfo info;
    ASSERT_EQ(pl::padRequestInfo(0, &info, recordAnswer), pl::PAD_OK);
    pl::ScriptedPadSource other;
    other.attach(0);
    pl::padSetSource(&other);
    EXPECT_EQ(pl::padRequestInfo(0, &info, recordAnswer), pl::PAD_OK)
        << "the old query no longer blocks the port";
    pl::padDeliverCallbacks();
    // The one answer belongs to the second query. The callback of the dropped one has not run, or
    // there would be two.
    EXPECT_EQ(g_answers.size(), 1u);
    // The library must not keep pointing at the local source once this function returns.
    pl::padSetSource(&source);
}

TEST_F(PadLibrary, MotorRecorderSpeakerAndPortSettings)
{
    source.attach(3);
    pl::padControlMotor(3, true);
    EXPECT_TRUE(source.isMotorOn(3));
    pl::padControlMotor(3, false);
    pl::padControlMotor(3, true);
    source.detach(3);
    EXPECT_FALSE(source.isMotorOn(3)) << "a Remote pulled out stops shaking";
    const auto& log = source.getMotorCommands(3);
    // The detach stopped the motor without adding an entry: the log holds just the three commands
    // sent through the library, and it survives the detach.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(log[0].on);
    EXPECT_FALSE(log[1].on);
    EXPECT_TRUE(log[2].on);

    source.attach(3);
    source.setSpeakerOn(3, true);
    EXPECT_TRUE(pl::padIsSpeakerOn(3));
    pl::padSwitchSpeakerOff(3);
    EXPECT_FALSE(pl::padIsSpeakerOn(3));
    EXPECT_EQ(source.getSpeakerOffCount(3), 1u);

    pl::padSetAccelerationParams(3, 0.0f, 1.0f);
    pl::padSetPointer(3, true);
    pl::padSetAimingMode(3, true);
    const pl::PadPortSettings s = pl::padGetPortSettings(3);
    EXPECT_TRUE(s.accParamsSet);
    EXPECT_EQ(s.sensitivity, 1.0f);
    EXPECT_TRUE(s.pointer);
    EXPECT_TRUE(s.aiming);
    // Port 2 was never configured, so this shows that the settings made on port 3 stay with that
    // port.
    EXPECT_FALSE(pl::padGetPortSettings(2).pointer);
}
} // namespace
