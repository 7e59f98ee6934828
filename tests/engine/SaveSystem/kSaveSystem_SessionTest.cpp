// The session state machine of the device manager, driven the way the
// game's save and load screens drive it (one query per frame), over
// scriptable devices so that every path can be reached.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/SaveSystem/kSaveSystem_DeviceManagerBase.h"

namespace
{

// Stands in for one save device. The fields below script its answers, while the counters and last
// values record what the manager asked of it. No work is done and no bytes are copied.
class tFakeDevice : public kABCSaveDevice
{
public:
    explicit tFakeDevice(std::uint32_t serial) : m_serial(serial) {}

    // Counting the calls lets a test tell a held state, which leaves inits alone, from a fresh
    // check, which raises it.
    std::uint32_t init(unsigned long size, unsigned long port, unsigned long slot) override
    {
        ++inits;
        lastSize = size;
        lastPort = port;
        lastSlot = slot;
        return check;
    }
    bool eject(unsigned long, unsigned long) override { return false; }
    bool supportsEject() override { return false; }
    bool format() override
    {
        ++formats;
        return formatResult;
    }
    bool supportsFormat() override { return true; }
    std::uint32_t getSerialNumber() override { return m_serial; }
    kToken getFriendlyName() override { return m_serial == 1 ? kToken("Device One") : kToken("Device Two"); }
    unsigned long getTotalMemory() override { return 0; }
    unsigned long getAvailableMemory() override { return 0; }
    kToken getMemoryRequired() override { return kToken("7 blocks"); }
    std::uint32_t getSlotMaximum() override { return 10; }
    // The range test comes first, so a slot number of 10 or more answers false instead of indexing
    // past exists.
    bool slotExists(unsigned long slot) override { return slot < 10 && exists[slot]; }
    std::uint32_t isSpaceAvailable(unsigned long, unsigned long) override { return 0; }
    unsigned long getSlotBufferLength(unsigned long) override { return 0; }
    // Only the data pointer is kept, so a test can compare it with its own buffer to see that the
    // manager passed that very buffer on.
    bool writeSlot(unsigned long slot, const kString& description, const unsigned char* data,
                   unsigned long length) override
    {
        ++writes;
        lastSlot = slot;
        lastDescription = description;
        lastData = data;
        lastLength = length;
        return writeResult;
    }
    bool readSlot(unsigned long slot, unsigned char* buffer, unsigned long length) override
    {
        ++reads;
        lastSlot = slot;
        lastBuffer = buffer;
        lastLength = length;
        return readResult;
    }
    bool readDescription(unsigned long, kString&) override { return false; }
    // Works as a countdown: with incompleteQueries at 2 the answers are false, false, then true
    // from there on. Each call uses one up, so the number of times the manager asks matters.
    bool isLastComplete() override
    {
        if (incompleteQueries > 0)
        {
            --incompleteQueries;
            return false;
        }
        return true;
    }
    bool isLastErroneous() override { return erroneous; }

    std::uint32_t check = CHECK_READY;
    bool exists[10] = {};
    bool writeResult = true;
    bool readResult = true;
    bool formatResult = true;
    int incompleteQueries = 0;
    bool erroneous = false;

    int inits = 0, writes = 0, reads = 0, formats = 0;
    unsigned long lastSize = 0, lastPort = 0, lastSlot = 0, lastLength = 0;
    kString lastDescription;
    const unsigned char* lastData = nullptr;
    unsigned char* lastBuffer = nullptr;

private:
    // Doubles as the device's identity: the manager's getSelectedDevice is expected to answer this
    // number, 1 or 2 here.
    std::uint32_t m_serial;
};

// Supplies the platform side that the base class asks for, with plain counts a test can change
// between two queries to plug in or pull out a device.
class tFakeManager : public kDeviceManagerBase
{
public:
    void getPlatform() override {}
    void update(float) override {}
    // Kept apart from the connected count because the two lead to different states: nothing
    // supported gives PlatformCannotSaveError, while a supported device that disappears gives
    // DeviceRemoved or the failure of the pending request.
    unsigned long getSupportedDeviceCount() override { return supported; }
    unsigned long getConnectedDeviceCount() override { return connected; }
    // Lowering connected to 0 makes the device vanish for the manager, while the object and its
    // counters live on for the test to inspect. The second bound protects the two-entry array if
    // connected is set higher.
    kABCSaveDevice* getConnectedDevice(unsigned long index) override
    {
        return index < connected && index < 2 ? devices[index] : nullptr;
    }
    bool initialise() override { return true; }
    void onEndSession() override { ++endHooks; }

    tFakeDevice one{1};
    tFakeDevice two{2};
    tFakeDevice* devices[2] = {&one, &two};
    unsigned long supported = 1;
    unsigned long connected = 1;
    int endHooks = 0;
};

// GoogleTest builds a new fixture for each test, so the manager and both devices start with ready
// answers and zero counters. A test that loops over several cases has to reset them itself.
struct SessionFixture : ::testing::Test
{
    // Queries n times, each answer expected to be state.
    void expectRepeated(std::uint32_t state, int n)
    {
        // Each query may advance the machine, so the number of calls is part of what is tested. A
        // mismatch leaves only this helper; the calling test goes on.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(m.getSessionState(), state) << "query " << i + 1 << " of " << n;
    }
    // Brings a new save session to the slot menu in two queries: the first selects the only
    // device, the second runs its check. This needs one connected device that answers ready.
    void startSave(unsigned long slot = 3, unsigned long port = 0)
    {
        m.startSaveSession(1024, slot, port);
        ASSERT_EQ(m.getSessionState(), InfoInitialising);
        ASSERT_EQ(m.getSessionState(), MenuSelectSlot);
    }

    tFakeManager m;
    // As large as the 1024 bytes that the save sessions here announce, since requestSave takes no
    // length of its own.
    unsigned char data[1024] = {};
};

TEST_F(SessionFixture, NoSessionAndEndedSessionsAnswerFinished)
{
    EXPECT_EQ(m.getSessionState(), SessionFinished);
    startSave();
    m.endSession();
    EXPECT_EQ(m.endHooks, 1);
    EXPECT_EQ(m.getSessionState(), SessionFinished);
    EXPECT_EQ(m.one.writes, 0);
}

TEST_F(SessionFixture, ASaveToAFreeSlotRunsStateByState)
{
    m.startSaveSession(1024, 3, 2);
    EXPECT_EQ(m.getSessionState(), InfoInitialising) << "the only device is selected";
    EXPECT_EQ(m.getSelectedDevice(), 1u);
    // Selection and check are separate steps: InfoInitialising has been answered once before init
    // is called by the next query.
    EXPECT_EQ(m.one.inits, 0);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot);
    EXPECT_EQ(m.one.lastSize, 1024u);
    EXPECT_EQ(m.one.lastPort, 2u);
    EXPECT_EQ(m.one.lastSlot, 3u) << "the check is told the session's slot";
    EXPECT_EQ(m.getDeviceName(), "Device One");
    EXPECT_EQ(m.getSpaceRequired(), "7 blocks");

    // The request itself writes nothing. The write happens in the second query after it, so the
    // buffer must stay valid until then.
    m.requestSave(kString("Act 2 - 40%"), data);
    EXPECT_EQ(m.getSessionState(), InfoSaving) << "the operation is set";
    EXPECT_EQ(m.one.writes, 0);
    EXPECT_EQ(m.getSessionState(), InfoSaving) << "the write runs";
    ASSERT_EQ(m.one.writes, 1);
    EXPECT_EQ(m.one.lastSlot, 3u);
    EXPECT_EQ(m.one.lastDescription, "Act 2 - 40%");
    EXPECT_EQ(m.one.lastData, data);
    EXPECT_EQ(m.one.lastLength, 1024u);
    // The outcome stays up for a fixed number of queries. Counted from the start, 1 initialising,
    // 1 menu, 2 saving and 91 successful make 95 answers, and the 96th is SessionFinished.
    expectRepeated(SaveSuccessful, 91);
    EXPECT_EQ(m.getSessionState(), SessionFinished);
    EXPECT_EQ(m.getSessionState(), SessionFinished);
    EXPECT_EQ(m.one.writes, 1);
}

TEST_F(SessionFixture, OverwritingAsksFirst)
{
    m.one.exists[3] = true;
    startSave();
    m.requestSave(kString("again"), data);
    // The prompt waits for selectYesNo however often it is queried, and nothing is written
    // meanwhile.
    expectRepeated(PromptForOverwriting, 3);
    EXPECT_EQ(m.one.writes, 0);
    m.selectYesNo(true);
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    EXPECT_EQ(m.one.writes, 1);
    expectRepeated(SaveSuccessful, 91);
    EXPECT_EQ(m.getSessionState(), SessionFinished);
}

TEST_F(SessionFixture, DecliningTheOverwriteReturnsToTheSlots)
{
    m.one.exists[3] = true;
    startSave();
    m.requestSave(kString("again"), data);
    EXPECT_EQ(m.getSessionState(), PromptForOverwriting);
    m.selectYesNo(false);
    // The slot is still taken, so if the declined request had been kept, the prompt would come
    // back here instead of the menu.
    expectRepeated(MenuSelectSlot, 5);
    EXPECT_EQ(m.one.writes, 0);
}

TEST_F(SessionFixture, AFailedWriteIsHeldUntilAcknowledgedThenTheDeviceIsCheckedAgain)
{
    m.one.writeResult = false;
    startSave();
    m.requestSave(kString("x"), data);
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    expectRepeated(FailedToSave, 4);
    EXPECT_EQ(m.one.writes, 1) << "the failure is not retried by itself";
    // Acknowledging a failed save also drops the selected device. The next query has to select it
    // again and the one after checks it, which is why InfoInitialising shows up once more.
    m.selectOk();
    EXPECT_EQ(m.getSelectedDevice(), kDeviceManagerBase::NO_DEVICE);
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot);
}

TEST_F(SessionFixture, ALoadRunsLikeASaveAndAFailedLoadKeepsTheDevice)
{
    unsigned char buffer[1024];
    // Only the port is given here. Slot, buffer and length come later with requestLoad, whereas a
    // save session fixes its slot and size at the start.
    m.startLoadSession(1);
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot);
    EXPECT_EQ(m.one.lastSize, 0u) << "a load needs no room";
    EXPECT_EQ(m.one.lastSlot, kABCSaveDevice::NO_SLOT);

    m.one.readResult = false;
    m.requestLoad(4, buffer, sizeof(buffer));
    EXPECT_EQ(m.getSessionState(), InfoLoading);
    EXPECT_EQ(m.getSessionState(), InfoLoading);
    EXPECT_EQ(m.one.reads, 1);
    EXPECT_EQ(m.one.lastBuffer, buffer);
    EXPECT_EQ(m.getSessionState(), FailedToLoad);
    // Unlike after a failed save, the device stays selected, so the next query is already at the
    // slot menu and another load can be requested in the same session.
    m.selectOk();
    EXPECT_EQ(m.getSelectedDevice(), 1u);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot) << "no new device check round";

    m.one.readResult = true;
    m.requestLoad(4, buffer, sizeof(buffer));
    EXPECT_EQ(m.getSessionState(), InfoLoading);
    EXPECT_EQ(m.getSessionState(), InfoLoading);
    expectRepeated(LoadSuccessful, 91);
    EXPECT_EQ(m.getSessionState(), SessionFinished);
}

TEST_F(SessionFixture, ANewSessionStartsFromScratchWhileTheLastOneShowsItsOutcome)
{
    startSave();
    m.requestSave(kString("x"), data);
    expectRepeated(InfoSaving, 2);
    expectRepeated(SaveSuccessful, 10);
    // Started without endSession, with only 10 of the 91 outcome answers used up. Any leftover of
    // the old session would show as SaveSuccessful in the next query, or as slot 3 in the check.
    m.startSaveSession(1024, 5, 0);
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot);
    EXPECT_EQ(m.one.lastSlot, 5u);
}

// Device checks that fail become held states; selectOk clears them and, for
// all but a failed load, lets the device be checked afresh.
struct tCheckCase
{
    std::uint32_t check;
    // The kind of session matters for CHECK_UNFORMATTED: a save session offers to format the
    // device, so the held Unformatted state is reached through a load session.
    bool saveSession;
    std::uint32_t held;
};

class SessionChecks : public SessionFixture, public ::testing::WithParamInterface<tCheckCase>
{
};

TEST_P(SessionChecks, FailedChecksAreHeldUntilOk)
{
    const tCheckCase& c = GetParam();
    m.one.check = c.check;
    if (c.saveSession)
        m.startSaveSession(1024, 0, 0);
    else
        m.startLoadSession(0);
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    expectRepeated(c.held, 3);
    // Four queries have been made: the first selected the device, the second checked it, and the
    // other two repeated the held answer.
    EXPECT_EQ(m.one.inits, 1) << "a held state does not check again";
    // No question is open here, yet the answer still clears the held state. The device stays
    // selected, so one query is enough to run init again, and the unchanged check value brings the
    // same state back.
    m.selectYesNo(true);
    EXPECT_EQ(m.getSessionState(), c.held)
        << "an answer clears the held state, so the device is checked again";
    EXPECT_EQ(m.one.inits, 2);
    // This goes further than selectYesNo: the device is given up too, so selection starts over and
    // InfoInitialising is answered before the new check.
    m.selectOk();
    EXPECT_EQ(m.getSelectedDevice(), kDeviceManagerBase::NO_DEVICE);
    m.one.check = kABCSaveDevice::CHECK_READY;
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot);
}

INSTANTIATE_TEST_SUITE_P(Codes, SessionChecks,
                         ::testing::Values(tCheckCase{kABCSaveDevice::CHECK_CORRUPT, true, Corrupt},
                                           tCheckCase{kABCSaveDevice::CHECK_NO_SPACE, true, NotEnoughMemory},
                                           tCheckCase{kABCSaveDevice::CHECK_NO_FILES, true, NotEnoughFiles},
                                           tCheckCase{kABCSaveDevice::CHECK_UNUSABLE, false, DeviceInvalid},
                                           tCheckCase{kABCSaveDevice::CHECK_REMOVED, false, DeviceRemoved},
                                           tCheckCase{kABCSaveDevice::CHECK_UNFORMATTED, false,
                                                      Unformatted}));

TEST_F(SessionFixture, ABusyCheckKeepsShowingInitialising)
{
    m.one.check = kABCSaveDevice::CHECK_BUSY;
    m.startLoadSession(0);
    // The first answer comes from selecting the device, the other three from a check that is still
    // busy. Busy is not held: the check is asked again, so the new value below takes effect at the
    // very next query.
    expectRepeated(InfoInitialising, 4);
    m.one.check = 9; // any value from 7 on is ready
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot);
}

TEST_F(SessionFixture, SelectOkLeavesOtherStatesAlone)
{
    startSave();
    m.requestSave(kString("x"), data);
    // Tried at two points, right after the request and between the two InfoSaving answers. Neither
    // is a held state, so both the request and the device must survive.
    m.selectOk();
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    m.selectOk();
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    EXPECT_EQ(m.getSelectedDevice(), 1u);
}

TEST_F(SessionFixture, FormattingAsksTwiceThenFormatsAndChecksAgain)
{
    m.one.check = kABCSaveDevice::CHECK_UNFORMATTED;
    m.startSaveSession(1024, 0, 0);
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    expectRepeated(PromptForFormatting, 2);
    m.selectYesNo(true);
    expectRepeated(ConfirmForFormatting, 2);
    m.selectYesNo(true);
    EXPECT_EQ(m.getSessionState(), InfoFormatting);
    // As with a save, the first InfoFormatting only sets the operation and the second query runs
    // it.
    EXPECT_EQ(m.one.formats, 0);
    EXPECT_EQ(m.getSessionState(), InfoFormatting);
    EXPECT_EQ(m.one.formats, 1);
    // The format call has returned, but completion is polled in later queries. Two unfinished
    // answers give two more InfoFormatting before the success.
    m.one.incompleteQueries = 2;
    expectRepeated(InfoFormatting, 2);
    // The fake's format does not change check, so the test has to. A device still answering
    // CHECK_UNFORMATTED would lead back to the prompt instead of the slot menu.
    m.one.check = kABCSaveDevice::CHECK_READY;
    expectRepeated(FormatSuccessful, 91);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot) << "a format does not end the session";
}

TEST_F(SessionFixture, FormattingFailuresAreHeld)
{
    struct Case
    {
        bool result;
        bool erroneous;
    };
    // A format can fail in two ways: the call itself returns false, or it returns true and the
    // device reports an error afterwards. Both must end in the same held state.
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        m.one.check = kABCSaveDevice::CHECK_UNFORMATTED;
        m.one.formatResult = c.result;
        m.one.erroneous = c.erroneous;
        m.startSaveSession(1024, 0, 0);
        ASSERT_EQ(m.getSessionState(), InfoInitialising);
        ASSERT_EQ(m.getSessionState(), PromptForFormatting);
        // Two answers in a row without a query between them: the first moves on to the
        // confirmation at once, so the second already answers that.
        m.selectYesNo(true);
        m.selectYesNo(true);
        EXPECT_EQ(m.getSessionState(), InfoFormatting);
        EXPECT_EQ(m.getSessionState(), InfoFormatting);
        expectRepeated(FailedToFormat, 2);
        m.selectOk();
        EXPECT_EQ(m.getSelectedDevice(), kDeviceManagerBase::NO_DEVICE);
    }
}

TEST_F(SessionFixture, DecliningToFormatGivesUpTheDevice)
{
    m.one.check = kABCSaveDevice::CHECK_UNFORMATTED;
    m.startSaveSession(1024, 0, 0);
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    EXPECT_EQ(m.getSessionState(), PromptForFormatting);
    // No to the first question drops the device. As it is the only one, the next query selects it
    // again, and the unchanged check leads back to the same prompt.
    m.selectYesNo(false);
    EXPECT_EQ(m.getSelectedDevice(), kDeviceManagerBase::NO_DEVICE);
    EXPECT_EQ(m.getSessionState(), InfoInitialising);
    EXPECT_EQ(m.getSessionState(), PromptForFormatting);
    m.selectYesNo(true);
    m.selectYesNo(false);
    EXPECT_EQ(m.getSelectedDevice(), 1u) << "no to the confirmation keeps the device";
    EXPECT_EQ(m.getSessionState(), PromptForFormatting);
    EXPECT_EQ(m.one.formats, 0);
}

TEST_F(SessionFixture, ADeviceThatGoesTurnsThePendingWorkIntoItsFailure)
{
    struct Case
    {
        int request; // 0 none, 1 save, 2 load
        // With 0 the request has only been made; with 1 the operation is set but has not run. A
        // second query would carry it out, too late for this test.
        int queriesAfterRequest;
        std::uint32_t held;
    };
    const Case cases[] = {{0, 0, DeviceRemoved},
                          {1, 0, FailedToSave},
                          {1, 1, FailedToSave},
                          {2, 0, FailedToLoad},
                          {2, 1, FailedToLoad}};
    for (const Case& c : cases)
    {
        // All cases share one fixture, so the counters and the connection are put back before
        // each.
        m.one.writes = m.one.reads = 0;
        m.connected = 1;
        startSave();
        unsigned char buffer[16];
        if (c.request == 1)
            m.requestSave(kString("x"), data);
        if (c.request == 2)
            m.requestLoad(0, buffer, sizeof(buffer));
        for (int i = 0; i < c.queriesAfterRequest; ++i)
            m.getSessionState();
        // Pulled out between two queries. The next one must notice this before doing any pending
        // work, which the zero write and read counts confirm.
        m.connected = 0;
        EXPECT_EQ(m.getSessionState(), c.held) << "request " << c.request;
        EXPECT_EQ(m.getSessionState(), c.held);
        EXPECT_EQ(m.one.writes + m.one.reads, 0);
        // Plugging the device back in does not lift the held state; only the acknowledgement below
        // does.
        m.connected = 1;
        EXPECT_EQ(m.getSessionState(), c.held) << "held until acknowledged";
        m.selectOk();
        if (c.held != FailedToLoad) // a failed load keeps its device
        {
            EXPECT_EQ(m.getSessionState(), InfoInitialising);
        }
        // A surviving request would answer InfoSaving or InfoLoading here instead of the menu.
        EXPECT_EQ(m.getSessionState(), MenuSelectSlot) << "the abandoned request is gone";
        EXPECT_EQ(m.one.writes + m.one.reads, 0);
    }
}

TEST_F(SessionFixture, SeveralDevicesLetThePlayerChoose)
{
    m.supported = 2;
    m.connected = 2;
    m.startSaveSession(1024, 0, 0);
    // With two devices none is selected automatically, and the menu stays until selectDevice is
    // called.
    expectRepeated(MenuSelectDevice, 2);
    ktArray<kToken> names;
    // The list is appended to, not replaced: one entry before and two devices make three, while
    // the return value counts just the 2 added.
    names.add(kToken("kept"));
    EXPECT_EQ(m.getDeviceList(names), 2);
    ASSERT_EQ(names.getCount(), 3);
    EXPECT_EQ(names[1], "Device One");
    EXPECT_EQ(names[2], "Device Two");
    // Takes a position in the device list, not a serial: index 1 is the second device, whose
    // serial is 2.
    m.selectDevice(1);
    EXPECT_EQ(m.getSelectedDevice(), 2u);
    EXPECT_EQ(m.getSessionState(), MenuSelectSlot);
    EXPECT_EQ(m.two.inits, 1);
    EXPECT_EQ(m.one.inits, 0);
    // An index beyond the list does not leave the old choice standing; it clears the selection.
    m.selectDevice(5);
    EXPECT_EQ(m.getSelectedDevice(), kDeviceManagerBase::NO_DEVICE) << "no such device";
}

TEST_F(SessionFixture, NoSupportedDeviceCannotSave)
{
    m.supported = 0;
    m.connected = 0;
    m.startSaveSession(1024, 0, 0);
    expectRepeated(PlatformCannotSaveError, 3);
    // With no device to ask, the slot and space queries must still answer, and they take the
    // negative result.
    EXPECT_FALSE(m.slotExists(0));
    EXPECT_EQ(m.isSpaceAvailable(0, 1024), static_cast<std::uint32_t>(kABCSaveDevice::SPACE_LACKING));
    kString text;
    EXPECT_FALSE(m.getSlotDescription(0, text));
}

TEST_F(SessionFixture, AnUnfinishedOrErroneousTransferIsWatched)
{
    startSave();
    m.requestSave(kString("x"), data);
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    EXPECT_EQ(m.getSessionState(), InfoSaving);
    // The write has already run and returned true, so from here on the state depends on polling
    // the device: three unfinished answers, then the error flag turns the finished transfer into a
    // failure.
    m.one.incompleteQueries = 3;
    expectRepeated(InfoSaving, 3);
    m.one.erroneous = true;
    expectRepeated(FailedToSave, 2);
}

} // namespace
