/*
 * Drives the engine's input system tick by tick against a scripted set of Remotes, and checks what
 * reaches the connect receivers, the controllers and the motor, speaker and battery calls of the
 * pad layer. The fixture installs a pad source and a frozen clock, start() creates and initialises
 * the system, and a test then alternates between changing the source and calling frame(). A change
 * on the source becomes visible to the system when a tick probes the port, so expectations follow
 * a frame() call unless the call under test acts at once. Two clocks are involved: the seconds
 * passed to the tick drive rumble, while the manual time base drives the battery queries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/kTestSupport_GateHeap.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/InputSystem/kInputSystemWii.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"
#include "platform/Input/plInput_Wpad.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Time/plTime_Sim.h"

namespace
{
// Time base ticks, for use with the manual clock. The float seconds given to frame() are a
// separate quantity and do not move that clock.
constexpr std::uint64_t SECOND = pl::TIME_BASE_TICKS_PER_SECOND;
using Answer = pl::ScriptedPadSource::InfoAnswer;

// One connect or disconnect notice as a receiver saw it. In the flags 0x10 stands for the Remote
// and 0x20 for the Nunchuk, so 0x30 means that both came or went in one notice.
struct tEvent
{
    bool connect;
    long port;
    long flags;
    bool operator==(const tEvent& o) const
    {
        return connect == o.connect && port == o.port && flags == o.flags;
    }
};

// Lets gtest print readable events when a comparison fails. Hex mode sticks to a stream, so
// std::dec is put back for whatever is printed next.
std::ostream& operator<<(std::ostream& os, const tEvent& e)
{
    return os << (e.connect ? "connect(" : "disconnect(") << e.port << ", 0x" << std::hex << e.flags
              << std::dec << ")";
}

// Records notices in the order they arrive, so a test can compare whole sequences, including
// duplicates and the order of ports.
class tReceiver : public kABCInputConnectReceiver
{
public:
    void onConnect(long port, long flags) override { events.push_back({true, port, flags}); }
    void onDisconnect(long port, long flags) override { events.push_back({false, port, flags}); }
    // Hands over the events and leaves the list empty through the swap, so the next check sees
    // just what came after this call. Calling it without using the result discards pending
    // notices.
    std::vector<tEvent> take()
    {
        std::vector<tEvent> e;
        e.swap(events);
        return e;
    }
    std::vector<tEvent> events;
};

// Ignores its key presses. It exists to be registered, because passive mode is refused while the
// system has no keyboard receiver.
class tKeyboard : public kABCKeyboardReceiver
{
public:
    void onKeyPress(kKeyCode, unsigned long) override {}
};

tEvent on(long port, long flags)
{
    return {true, port, flags};
}
tEvent off(long port, long flags)
{
    return {false, port, flags};
}

// A resting record with the given button bits. It carries acceleration data as well, so a record
// pushed for its buttons also counts as a motion sample.
pl::PadStatus held(std::uint32_t buttons)
{
    return pl::ScriptedPadSource::restingRecord(buttons);
}

using tGateHeap = kTestGateHeap;

// The input system over a scripted set of Remotes, on a frozen clock.
class InputSystem : public ::testing::Test
{
protected:
    // The manual time base is set before the timer is initialised, so the timer starts on the
    // frozen clock. The source is installed before start() because initialising the system already
    // polls it and sets up the ports.
    void SetUp() override
    {
        pl::setManualTimeBase(1000 * SECOND);
        kTimer::initialise();
        pl::padSetSource(&source);
    }
    // The system goes first, while the source is still installed, because destroying it may have
    // to switch off a running motor. Some tests have destroyed the system themselves, so destroy()
    // has to accept a second call.
    void TearDown() override
    {
        kInputSystem::destroy();
        pl::padSetSource(nullptr);
        pl::padShutdown();
        pl::useSteadyTimeBase();
    }

    // Creates and initialises the system the way the engine-systems
    // container does.
    void start()
    {
        // A failed ASSERT leaves just this function, not the test that called it. Callers
        // therefore wrap start() in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with null
        // input and wii pointers.
        ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), *kMemorySystem::get().getDefaultHeap()));
        input = kInputSystem::get();
        ASSERT_TRUE(input->initialise());
        wii = static_cast<kInputSystemWii*>(input->getPlatformInputSystem());
        ASSERT_NE(wii, nullptr);
        ASSERT_TRUE(input->addConnectReceiver(&receiver));
    }
    // Runs one tick. The 0.25 s default is exact in binary, so sums of ticks hit rumble end times
    // without rounding.
    void frame(float seconds = 0.25f) { static_cast<kABCTemporalSystem*>(input)->tick(seconds); }
    // Attaches a Remote at port and lets the system see it.
    kInputControllerWii* connectRemote(long port, std::uint32_t type = pl::PAD_DEVICE_REMOTE)
    {
        source.attach(static_cast<std::int32_t>(port), type);
        frame();
        // Drops the connect notice, so tests start with an empty receiver. The tick above was also
        // the controller's first update, which already started a battery query.
        receiver.take();
        return wii->getWiiController(port);
    }
    bool motorOn(long port) const { return source.isMotorOn(static_cast<std::int32_t>(port)); }

    pl::ScriptedPadSource source;
    tReceiver receiver;
    kInputSystem* input = nullptr;
    kInputSystemWii* wii = nullptr;
};

// Scripts five set-up polls before the library is ready and expects initialise() to have used
// exactly those five. The Remote and its speaker are prepared before start(), since a speaker is
// switched off during start-up.
TEST_F(InputSystem, StartUpWaitsForTheLibraryAndSetsEveryPortUp)
{
    source.setSetUpPolls(5);
    source.attach(2);
    source.setSpeakerOn(2, true);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(source.getSetUpPollCount(), 5u);
    EXPECT_NE(pl::padGetWorkArea(), nullptr) << "the library took its memory through the engine's allocator";
    for (std::int32_t port = 0; port < 4; ++port)
    {
        const pl::PadPortSettings s = pl::padGetPortSettings(port);
        EXPECT_TRUE(s.accParamsSet);
        EXPECT_EQ(s.playRadius, 0.0f);
        EXPECT_EQ(s.sensitivity, 1.0f);
        EXPECT_FALSE(s.pointer);
        EXPECT_FALSE(s.aiming);
        // The two lookups differ: getWiiController() returns the object for a port whether or not
        // a Remote is there, while getController() returns null until a tick has seen one.
        EXPECT_NE(wii->getWiiController(port), nullptr) << "controllers exist for every port";
        EXPECT_EQ(input->getController(port), nullptr) << "but none is connected before the first tick";
    }
    EXPECT_EQ(source.getSpeakerOffCount(2), 1u);
    EXPECT_EQ(source.getSpeakerOffCount(1), 0u) << "only a speaker found on is switched off";
    EXPECT_EQ(input->getNumControllerSlots(), 4);
    // 0x30 is the Remote bit 0x10 together with the Nunchuk bit 0x20.
    EXPECT_EQ(input->getPlatformSupportedFlags(), 0x30ul);
    // With four slots the valid ports are 0 to 3; the indexes just outside on either side must
    // give null.
    EXPECT_EQ(input->getController(-1), nullptr);
    EXPECT_EQ(input->getController(4), nullptr);
}

// Walks port 0 through a chain of device changes. A notice carries the bits that changed, not the
// new state: plugging a Nunchuk into a known Remote reports 0x20 while the controller's flags
// become 0x30.
TEST_F(InputSystem, ConnectAndDisconnectNotices)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct tStep
    {
        const char* what;
        void (*act)(pl::ScriptedPadSource&);
        std::vector<tEvent> events;
        unsigned long flags0; // controller flags of port 0 afterwards
    };
    // The steps depend on their order, since each one starts from the state the previous one left.
    // Inserting or moving a step changes the events expected of those after it.
    const tStep steps[] = {
        {"nothing attached", [](pl::ScriptedPadSource&) {}, {}, 0},
        {"Remote", [](pl::ScriptedPadSource& s) { s.attach(0); }, {on(0, 0x10)}, 0x10},
        {"no change", [](pl::ScriptedPadSource&) {}, {}, 0x10},
        {"Nunchuk plugged in",
         [](pl::ScriptedPadSource& s) { s.setDeviceType(0, pl::PAD_DEVICE_REMOTE_NUNCHUK); },
         {on(0, 0x20)},
         0x30},
        {"Nunchuk pulled out",
         [](pl::ScriptedPadSource& s) { s.setDeviceType(0, pl::PAD_DEVICE_REMOTE); },
         {off(0, 0x20)},
         0x10},
        {"Nunchuk again",
         [](pl::ScriptedPadSource& s) { s.setDeviceType(0, pl::PAD_DEVICE_REMOTE_NUNCHUK); },
         {on(0, 0x20)},
         0x30},
        {"Remote pulled out with its Nunchuk",
         [](pl::ScriptedPadSource& s) { s.detach(0); },
         {off(0, 0x30)},
         0},
        {"both at once",
         [](pl::ScriptedPadSource& s) { s.attach(0, pl::PAD_DEVICE_REMOTE_NUNCHUK); },
         {on(0, 0x30)},
         0x30},
        {"port busy: nothing changes",
         [](pl::ScriptedPadSource& s)
         {
             // One failed probe covers the next tick alone. The detach is hidden behind it, so the
             // system keeps flags 0x30 for this frame and reports the loss in the following step.
             s.failProbes(0, 1);
             s.detach(0);
         },
         {},
         0x30},
        {"seen on the next frame", [](pl::ScriptedPadSource&) {}, {off(0, 0x30)}, 0},
        {"an extension this system does not use",
         [](pl::ScriptedPadSource& s) { s.attach(0, pl::PAD_DEVICE_REMOTE_CLASSIC); },
         {on(0, 0x10)},
         0x10},
        {"device not identified",
         [](pl::ScriptedPadSource& s) { s.setDeviceType(0, pl::PAD_DEVICE_UNIDENTIFIED); },
         {off(0, 0x10)},
         0},
        {"identified again",
         [](pl::ScriptedPadSource& s) { s.setDeviceType(0, pl::PAD_DEVICE_REMOTE); },
         {on(0, 0x10)},
         0x10},
    };
    for (const tStep& step : steps)
    {
        step.act(source);
        frame();
        EXPECT_EQ(receiver.take(), step.events) << step.what;
        EXPECT_EQ(wii->getWiiController(0)->getControllerFlags(), step.flags0) << step.what;
        // A controller is reachable through getController() exactly while its flags are non-zero.
        EXPECT_EQ(input->getController(0) != nullptr, step.flags0 != 0) << step.what;
    }
}

// Port 3 is attached before port 1, yet port 1 is reported first: the order follows the port
// numbers, not the order of attaching. Within a port every registered entry is served before the
// next port's turn.
TEST_F(InputSystem, NoticesGoToEveryReceiverInPortOrder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    tReceiver second;
    ASSERT_TRUE(input->addConnectReceiver(&second));
    // Registering the same receiver again is accepted and adds a second entry, so each notice
    // reaches it twice.
    ASSERT_TRUE(input->addConnectReceiver(&second));
    source.attach(3);
    source.attach(1, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    frame();
    EXPECT_EQ(receiver.take(), (std::vector<tEvent>{on(1, 0x30), on(3, 0x10)}));
    EXPECT_EQ(second.take(), (std::vector<tEvent>{on(1, 0x30), on(1, 0x30), on(3, 0x10), on(3, 0x10)}));

    ktArray<kInputControllerInfo> infos;
    // Lists the connected ports alone, in ascending order, so the index into infos is not a port
    // number: entry 0 describes port 1 here.
    wii->queryControllers(infos);
    ASSERT_EQ(infos.getCount(), 2);
    EXPECT_EQ(infos[0].port, 1);
    EXPECT_EQ(infos[0].flags, 0x30ul);
    EXPECT_EQ(infos[1].port, 3);
    EXPECT_EQ(infos[1].flags, 0x10ul);

    input->removeConnectReceiver(&second); // removes both entries
    source.detach(3);
    frame();
    EXPECT_TRUE(second.take().empty());
    EXPECT_EQ(receiver.take(), (std::vector<tEvent>{off(3, 0x10)}));
}

// Pressed and released are found by comparing the newest record of a frame with the state kept
// from the frame before. Changes in older records of the same frame leave no edge.
TEST_F(InputSystem, ButtonEdgesFollowTheNewestRecord)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    const keDigitalButton A = K_BUTTON_WIIREMOTE_A;
    const keDigitalButton B = K_BUTTON_WIIREMOTE_B;

    struct tFrame
    {
        std::vector<std::uint32_t> records; // pushed this frame, oldest first
        bool aPressed, aDown, aReleased;
        bool bPressed, bDown, bReleased;
    };
    // In the fifth frame A was down before and is missing from the newest record, so it is
    // released. B was down before and is down in the newest record, so it shows no new press
    // although a middle record had it up.
    const tFrame frames[] = {
        {{pl::PAD_BUTTON_A}, true, true, false, false, false, false},
        {{pl::PAD_BUTTON_A}, false, true, false, false, false, false},
        {{}, false, true, false, false, false, false}, // no record: nothing changes
        {{pl::PAD_BUTTON_A, pl::PAD_BUTTON_A | pl::PAD_BUTTON_B}, false, true, false, true, true, false},
        // Only the newest record counts: B went up and down in between, unseen.
        {{pl::PAD_BUTTON_A, 0, pl::PAD_BUTTON_B}, false, false, true, false, true, false},
        {{0}, false, false, false, false, false, true},
        {{0}, false, false, false, false, false, false},
    };
    int n = 0;
    for (const tFrame& f : frames)
    {
        for (std::uint32_t bits : f.records)
            source.pushRecord(0, held(bits));
        frame();
        EXPECT_EQ(pad->isButtonPressed(A), f.aPressed) << "frame " << n;
        EXPECT_EQ(pad->isButtonDown(A), f.aDown) << "frame " << n;
        EXPECT_EQ(pad->isButtonReleased(A), f.aReleased) << "frame " << n;
        EXPECT_EQ(pad->isButtonPressed(B), f.bPressed) << "frame " << n;
        EXPECT_EQ(pad->isButtonDown(B), f.bDown) << "frame " << n;
        EXPECT_EQ(pad->isButtonReleased(B), f.bReleased) << "frame " << n;
        // A digital button read as an analog one gives 1 while it is down, also in frames without
        // a press edge, and 0 otherwise.
        EXPECT_EQ(pad->getAnalogButtonValue(A), f.aDown ? 1.0f : 0.0f) << "frame " << n;
        ++n;
    }
}

// Pushes one bit at a time and checks the whole range of buttons, so a bit that sets a second
// button or leaves the previous one down fails too. The Nunchuk is attached because its Z and C
// bits are ignored without it.
TEST_F(InputSystem, EveryButtonBitMapsToItsButton)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    const struct
    {
        std::uint32_t bit;
        keDigitalButton button;
    } bits[] = {
        {0x0001, K_BUTTON_WIIREMOTE_DPADLEFT}, {0x0002, K_BUTTON_WIIREMOTE_DPADRIGHT},
        {0x0008, K_BUTTON_WIIREMOTE_DPADUP},   {0x0004, K_BUTTON_WIIREMOTE_DPADDOWN},
        {0x0800, K_BUTTON_WIIREMOTE_A},        {0x0400, K_BUTTON_WIIREMOTE_B},
        {0x0200, K_BUTTON_WIIREMOTE_1},        {0x0100, K_BUTTON_WIIREMOTE_2},
        {0x1000, K_BUTTON_WIIREMOTE_MINUS},    {0x0010, K_BUTTON_WIIREMOTE_PLUS},
        {0x8000, K_BUTTON_WIIREMOTE_HOME},     {0x2000, K_BUTTON_WIINUNCHUK_Z},
        {0x4000, K_BUTTON_WIINUNCHUK_C},
    };
    for (const auto& b : bits)
    {
        source.pushRecord(0, held(b.bit));
        frame();
        for (int button = 0; button < K_NUM_DIGITAL_BUTTONS; ++button)
            EXPECT_EQ(pad->isButtonDown(static_cast<keDigitalButton>(button)), button == b.button)
                << "bit 0x" << std::hex << b.bit << std::dec << ", button " << button;
    }
    // Indexes that name no button must answer false.
    EXPECT_FALSE(pad->isButtonDown(static_cast<keDigitalButton>(51)));
    EXPECT_FALSE(pad->isButtonDown(static_cast<keDigitalButton>(-1)));
}

// The same kind of record is read differently depending on the connected device: Z and the stick
// are ignored for a bare Remote and taken over once the Nunchuk has been seen.
TEST_F(InputSystem, NunchukInputOnlyWithANunchuk)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    pl::PadStatus r = held(pl::PAD_BUTTON_Z | pl::PAD_BUTTON_A);
    r.stickX = 0.5f;
    r.stickY = -0.25f;
    source.pushRecord(0, r);
    frame();
    EXPECT_TRUE(pad->isButtonDown(K_BUTTON_WIIREMOTE_A));
    EXPECT_FALSE(pad->isButtonDown(K_BUTTON_WIINUNCHUK_Z)) << "no Nunchuk, no Z";
    EXPECT_EQ(pad->getAnalogAxisValue(K_AXIS_WIINUNCHUK_HORIZONTAL), 0.0f);
    EXPECT_FALSE(pad->isGenericInputActive(K_GENERIC_BUTTON_9)) << "generic 12 needs the Nunchuk";

    source.setDeviceType(0, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    // This tick just reports the Nunchuk. Records that arrive together with a connection are
    // dropped, so the input for the checks is pushed afterwards.
    frame();
    ASSERT_EQ(receiver.take(), (std::vector<tEvent>{on(0, 0x20)}));
    // The stick values set earlier stay in r, so this record tests the buttons and both axes at
    // once.
    r.held = pl::PAD_BUTTON_Z | pl::PAD_BUTTON_C;
    source.pushRecord(0, r);
    frame();
    EXPECT_TRUE(pad->isButtonPressed(K_BUTTON_WIINUNCHUK_Z));
    EXPECT_TRUE(pad->isButtonDown(K_BUTTON_WIINUNCHUK_C));
    EXPECT_TRUE(pad->isGenericInputActive(K_GENERIC_BUTTON_9));
    EXPECT_EQ(pad->getAnalogAxisValue(K_AXIS_WIINUNCHUK_HORIZONTAL), 0.5f);
    EXPECT_EQ(pad->getAnalogAxisValue(K_AXIS_WIINUNCHUK_VERTICAL), -0.25f);
    ktArray<kInputAcceleration> samples;
    pad->getRawAcceleration(K_ACCELEROMETER_WIINUNCHUK, samples);
    EXPECT_EQ(samples.getCount(), 1);

    // Pulling it out clears its buttons without a release edge and zeroes
    // the stick.
    source.setDeviceType(0, pl::PAD_DEVICE_REMOTE);
    // The record still claims Z, C and a deflected stick in the very frame the Nunchuk goes away.
    // None of it may get through.
    source.pushRecord(0, r);
    frame();
    EXPECT_EQ(receiver.take(), (std::vector<tEvent>{off(0, 0x20)}));
    EXPECT_FALSE(pad->isButtonDown(K_BUTTON_WIINUNCHUK_Z));
    EXPECT_FALSE(pad->isButtonReleased(K_BUTTON_WIINUNCHUK_Z));
    EXPECT_FALSE(pad->isButtonDown(K_BUTTON_WIINUNCHUK_C));
    EXPECT_EQ(pad->getAnalogAxisValue(K_AXIS_WIINUNCHUK_HORIZONTAL), 0.0f);
    EXPECT_EQ(pad->getAnalogAxisValue(K_AXIS_WIINUNCHUK_VERTICAL), 0.0f);
    pad->getRawAcceleration(K_ACCELEROMETER_WIINUNCHUK, samples);
    EXPECT_EQ(samples.getCount(), 0);
}

// Input that was queued before the tick that notices a device is discarded, so a button held
// during connection gives its press edge with the next record instead.
TEST_F(InputSystem, RecordsSentBeforeAConnectionAreDropped)
{
    ASSERT_NO_FATAL_FAILURE(start());
    source.attach(1);
    source.pushRecord(1, held(pl::PAD_BUTTON_A));
    frame();
    ASSERT_EQ(receiver.take(), (std::vector<tEvent>{on(1, 0x10)}));
    kInputController* pad = input->getController(1);
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->isButtonDown(K_BUTTON_WIIREMOTE_A)) << "the first update starts from fresh input";
    source.pushRecord(1, held(pl::PAD_BUTTON_A));
    frame();
    EXPECT_TRUE(pad->isButtonPressed(K_BUTTON_WIIREMOTE_A));

    // A Nunchuk arriving is a connection too.
    source.setDeviceType(1, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    source.pushRecord(1, held(0));
    frame();
    // A stays down because the record with no buttons was thrown away; had it been read, A would
    // have been released in this frame.
    EXPECT_TRUE(pad->isButtonDown(K_BUTTON_WIIREMOTE_A)) << "the record sent with the plug-in was dropped";
}

// Samples and motions belong to a single tick: the second frame must report its own six samples
// and the right stroke, with nothing left of the left stroke.
TEST_F(InputSystem, SamplesAndMotionsOfTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    // A left stroke then a right stroke, 6 samples each, over two frames.
    for (int stroke = 0; stroke < 2; ++stroke)
    {
        for (int i = 0; i < 6; ++i)
        {
            pl::PadStatus r = held(0);
            r.acc = pl::PadVector{stroke == 0 ? 1.5f : -1.5f, -1.0f, 0.0f};
            // About the length of the vector above: the square root of 1.5 squared plus 1 is
            // roughly 1.80.
            r.accValue = 1.8f;
            // Numbers the samples 0 to 5, which lets the check below prove that they come out
            // oldest first.
            r.accSpeed = static_cast<float>(i);
            source.pushRecord(0, r);
        }
        frame();
    }
    ktArray<kInputAcceleration> samples;
    ktArray<keInputMotion> motions;
    pad->getRawAcceleration(K_ACCELEROMETER_WIIREMOTE, samples);
    pad->getMotions(K_ACCELEROMETER_WIIREMOTE, motions);
    ASSERT_EQ(samples.getCount(), 6) << "this frame's samples only";
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(samples[i].acceleration.x, -1.5f);
        EXPECT_EQ(samples[i].change, static_cast<float>(i)) << "oldest first";
    }
    ASSERT_EQ(motions.getCount(), 1);
    EXPECT_EQ(motions[0], K_MOTION_TRANSLATE_RIGHT);
    // Starts far from any expected result, so the later y of -1 must have been written by a
    // successful call.
    kVectorF3 orientation(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(pad->getDeviceOrientation(K_ACCELEROMETER_WIIREMOTE, orientation)) << "still moving";

    // Six resting samples end the movement, after which an orientation is available again.
    for (int i = 0; i < 6; ++i)
        source.pushRecord(0, held(0));
    frame();
    pad->getMotions(K_ACCELEROMETER_WIIREMOTE, motions);
    EXPECT_EQ(motions.getCount(), 0);
    ASSERT_TRUE(pad->getDeviceOrientation(K_ACCELEROMETER_WIIREMOTE, orientation));
    EXPECT_FLOAT_EQ(orientation.y, -1.0f);
    EXPECT_EQ(pad->getAccelerationSampleSpacing(), 0.005f);

    // Flushing empties the samples at once, without waiting for a tick.
    input->flush();
    pad->getRawAcceleration(K_ACCELEROMETER_WIIREMOTE, samples);
    EXPECT_EQ(samples.getCount(), 0);
}

// The motor runs for the duration times the intensity, with the intensity held between 0 and 1,
// and stops in the update in which that time is used up.
TEST_F(InputSystem, RumbleLastsDurationTimesClampedIntensity)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct tCase
    {
        float duration, intensity;
        int updatesOn; // updates of 0.25 s after which the motor is off
    };
    // The first case is 2.0 x 0.5 = 1 s, or four updates of 0.25 s. An intensity of 3 counts as 1,
    // giving four updates again. An intensity of -1 counts as 0, yet the motor is still switched
    // on and goes off in the first update.
    const tCase cases[] = {
        {2.0f, 0.5f, 4}, {1.0f, 3.0f, 4}, {3.0f, 0.25f, 3}, {1.0f, -1.0f, 1}, {0.5f, 1.0f, 2}};
    kInputControllerWii* pad = connectRemote(0);
    for (const tCase& c : cases)
    {
        // Clears the commands of the previous case, so the count of two at the end covers this
        // rumble alone.
        source.clearMotorCommands(0);
        pad->rumble(c.duration, c.intensity);
        ASSERT_TRUE(motorOn(0)) << c.duration << " x " << c.intensity;
        EXPECT_TRUE(pad->isRumbling());
        for (int u = 1; u <= c.updatesOn; ++u)
        {
            frame(0.25f);
            EXPECT_EQ(motorOn(0), u < c.updatesOn) << c.duration << " x " << c.intensity << ", update " << u;
        }
        EXPECT_FALSE(pad->isRumbling());
        EXPECT_EQ(source.getMotorCommands(0).size(), 2u) << "one on, one off";
    }
}

// A refused rumble leaves no trace: neither a motor command nor a rumbling state. This holds both
// for disabled rumble and for a port without a Remote.
TEST_F(InputSystem, RumbleEnableDisableAndPorts)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    pad->disableRumble();
    pad->rumble(1.0f, 1.0f);
    EXPECT_FALSE(motorOn(0));
    EXPECT_FALSE(pad->isRumbling());
    // Enabling does not bring back the rumble that was refused before; a new call is needed.
    pad->enableRumble();
    pad->rumble(1.0f, 1.0f);
    EXPECT_TRUE(motorOn(0));
    pad->disableRumble();
    EXPECT_FALSE(motorOn(0)) << "disabling stops a running rumble";

    // A port without a Remote: the motor is not touched.
    kInputControllerWii* empty = wii->getWiiController(2);
    empty->rumble(1.0f, 1.0f);
    EXPECT_FALSE(empty->isRumbling());
    EXPECT_TRUE(source.getMotorCommands(2).empty());

    // The all-controller calls reach every controller, connected or not.
    input->disableRumbleOnAllControllers();
    for (long port = 0; port < 4; ++port)
        EXPECT_FALSE(wii->getWiiController(port)->isRumbleEnabled());
    input->enableRumbleOnAllControllers();
    for (long port = 0; port < 4; ++port)
        EXPECT_TRUE(wii->getWiiController(port)->isRumbleEnabled());
    pad->rumble(5.0f, 1.0f);
    input->stopRumbleOnAllControllers();
    EXPECT_FALSE(motorOn(0));
    EXPECT_FALSE(pad->isRumbling());
}

// A stop that finds the port busy stays pending, and until it succeeds the controller still counts
// as rumbling, matching the motor that is really on.
TEST_F(InputSystem, FailedMotorStopIsRetriedEveryUpdate)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    pad->rumble(0.25f, 1.0f);
    // The tick's probe, the timed stop and the retry of the same update all
    // find the port busy.
    source.failProbes(0, 3);
    frame(0.25f);
    EXPECT_TRUE(motorOn(0));
    EXPECT_TRUE(pad->isStopPending());
    EXPECT_TRUE(pad->isRumbling());
    frame(0.25f);
    EXPECT_FALSE(motorOn(0));
    EXPECT_FALSE(pad->isStopPending());
    EXPECT_FALSE(pad->isRumbling());
    EXPECT_EQ(pad->getRumbleTime(), 0.0f);

    // An explicit stop that fails is retried by the next update, long
    // before the pulse would have ended.
    pad->rumble(10.0f, 1.0f);
    // Here stopRumble() itself uses up the single failing probe, so the next update finds the port
    // free.
    source.failProbes(0, 1);
    pad->stopRumble();
    EXPECT_TRUE(pad->isStopPending());
    EXPECT_TRUE(motorOn(0));
    frame(0.25f);
    EXPECT_FALSE(motorOn(0));
    EXPECT_FALSE(pad->isStopPending());
    EXPECT_FALSE(pad->isRumbling());
}

// With the Remote gone there is no motor left to stop, so the controller must not keep a pending
// stop or go on counting down the ten seconds.
TEST_F(InputSystem, RemotePulledOutWhileRumblingCountsAsStopped)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    pad->rumble(10.0f, 1.0f);
    source.detach(0);
    frame();
    EXPECT_FALSE(pad->isRumbling());
    EXPECT_FALSE(pad->isStopPending());
}

TEST_F(InputSystem, DestroyingTheSystemStopsARunningMotor)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(3);
    pad->rumble(10.0f, 1.0f);
    ASSERT_TRUE(motorOn(3));
    // The motor must be stopped by this call itself, since no tick follows. The input and wii
    // pointers are stale from here on, and TearDown() calls destroy() again.
    kInputSystem::destroy();
    EXPECT_FALSE(motorOn(3));
    EXPECT_EQ(kInputSystem::get(), nullptr);
}

// The level is the raw battery value divided by 4: 2 gives 0.5 and 1 gives 0.25, on either side of
// the 0.375 threshold.
TEST_F(InputSystem, BatteryIsQueriedAtOnceThenEveryTwoSeconds)
{
    source.setBattery(0, 2);
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0); // first update: query 1 started
    EXPECT_EQ(source.getInfoQueryCount(0), 1u);
    EXPECT_EQ(pad->getBatteryLevel(), 1.0f) << "full until the first answer";
    EXPECT_EQ(pad->getBatteryMinThresholdLevel(), 0.375f);

    frame(); // the answer arrives at the probe, the update takes it
    EXPECT_EQ(pad->getBatteryLevel(), 0.5f);
    frame();
    // Moves the clock to 1.9 s after the first query. The step of 0.1 s below completes the two
    // seconds, and the next tick starts query 2.
    pl::advanceTimeBase(SECOND * 19 / 10);
    frame();
    EXPECT_EQ(source.getInfoQueryCount(0), 1u) << "no query before two seconds";
    pl::advanceTimeBase(SECOND / 10);
    source.setBattery(0, 1);
    frame();
    EXPECT_EQ(source.getInfoQueryCount(0), 2u);
    // Query 2 has just been started, so the old level stands for one more frame.
    EXPECT_EQ(pad->getBatteryLevel(), 0.5f);
    frame();
    EXPECT_EQ(pad->getBatteryLevel(), 0.25f);
}

// Counts the query attempts, refused ones included: one at connection, three refused, and one that
// is held back, which makes five.
TEST_F(InputSystem, FailedRefusedAndUnansweredBatteryQueries)
{
    // An empty battery differs from the initial level of 1.0, so a failed query that stored its
    // value anyway would show up.
    source.setBattery(0, 0);
    source.setInfoAnswer(0, Answer::Fail);
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    frame();
    EXPECT_EQ(pad->getBatteryLevel(), 1.0f) << "a failed query keeps the last level";
    EXPECT_EQ(kInputControllerWii::getBatteryQueryState(0), kInputControllerWii::K_QUERY_IDLE);

    // A query that cannot be started is tried again at every update.
    source.setInfoAnswer(0, Answer::Refuse);
    pl::advanceTimeBase(2 * SECOND);
    frame();
    frame();
    frame();
    EXPECT_EQ(source.getInfoQueryCount(0), 4u);

    // A query without an answer blocks further queries however long it takes.
    source.setInfoAnswer(0, Answer::Hold);
    frame();
    EXPECT_EQ(kInputControllerWii::getBatteryQueryState(0), kInputControllerWii::K_QUERY_WAITING);
    pl::advanceTimeBase(10 * SECOND);
    frame();
    frame();
    EXPECT_EQ(source.getInfoQueryCount(0), 5u);
    // Releases the answer that was held back. The next tick takes it, and the level finally drops
    // from 1.0 to 0.
    source.setInfoAnswer(0, Answer::Succeed);
    frame();
    EXPECT_EQ(pad->getBatteryLevel(), 0.0f);
}

// While passive mode is on a tick neither probes the ports nor updates the controllers, so even a
// press edge stays set for several frames. Changes made meanwhile are noticed on the first tick
// after it ends.
TEST_F(InputSystem, PassiveModeNeedsAKeyboardReceiverAndFreezesInput)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    input->setPassiveMode(true);
    EXPECT_FALSE(input->isPassiveMode()) << "no keyboard receiver registered";

    tKeyboard console;
    ASSERT_TRUE(input->addKeyboardReceiver(&console));
    source.pushRecord(0, held(pl::PAD_BUTTON_B));
    frame();
    ASSERT_TRUE(pad->isButtonPressed(K_BUTTON_WIIREMOTE_B));
    input->setPassiveMode(true);
    EXPECT_TRUE(input->isPassiveMode());

    // Taken before the two passive ticks, so any probe they made would raise the count.
    const std::uint32_t probes = source.getProbeCount(0);
    source.pushRecord(0, held(0));
    source.detach(1);
    source.attach(1);
    frame();
    frame();
    EXPECT_EQ(source.getProbeCount(0), probes) << "no probing in passive mode";
    EXPECT_TRUE(pad->isButtonPressed(K_BUTTON_WIIREMOTE_B)) << "button states freeze";
    EXPECT_TRUE(receiver.take().empty());

    input->setPassiveMode(false);
    frame();
    EXPECT_TRUE(pad->isButtonReleased(K_BUTTON_WIIREMOTE_B));
    EXPECT_EQ(receiver.take(), (std::vector<tEvent>{on(1, 0x10)}));

    // With the last keyboard receiver gone, passive mode is refused again.
    input->removeKeyboardReceiver(&console);
    input->setPassiveMode(true);
    EXPECT_FALSE(input->isPassiveMode());
}

// Unlike passive mode, the home menu mode keeps probing ports and updating controllers; just the
// reading of records stops. Entering it also ends a running rumble and turns the pointer on for
// the four ports, and leaving it turns the pointer off again.
TEST_F(InputSystem, HomeMenuModeStopsReadingAndSwitchesPointerAndRumble)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kInputControllerWii* pad = connectRemote(0);
    source.pushRecord(0, held(pl::PAD_BUTTON_HOME));
    frame();
    ASSERT_TRUE(pad->isButtonPressed(K_BUTTON_WIIREMOTE_HOME));
    pad->rumble(10.0f, 1.0f);

    wii->startUsingHomeMenu();
    EXPECT_TRUE(wii->isUsingHomeMenu());
    EXPECT_FALSE(motorOn(0));
    for (std::int32_t port = 0; port < 4; ++port)
    {
        EXPECT_TRUE(pl::padGetPortSettings(port).pointer);
        EXPECT_TRUE(pl::padGetPortSettings(port).aiming);
    }
    source.pushRecord(0, held(0));
    frame();
    EXPECT_TRUE(pad->isButtonDown(K_BUTTON_WIIREMOTE_HOME)) << "records are left to the menu";
    // The update moves the button from pressed to merely down although no record was read.
    EXPECT_FALSE(pad->isButtonPressed(K_BUTTON_WIIREMOTE_HOME)) << "but the controller is still updated";
    // The record is still queued in the source, which proves that the system did not consume it.
    EXPECT_EQ(source.getHeldRecordCount(0), 1u);
    source.attach(2);
    frame();
    EXPECT_EQ(receiver.take(), (std::vector<tEvent>{on(2, 0x10)})) << "connections are still seen";

    // The speaker is found on when the menu mode ends and must be switched off, as at start-up.
    source.setSpeakerOn(0, true);
    wii->stopUsingHomeMenu();
    EXPECT_EQ(source.getSpeakerOffCount(0), 1u);
    for (std::int32_t port = 0; port < 4; ++port)
    {
        EXPECT_FALSE(pl::padGetPortSettings(port).pointer);
        EXPECT_FALSE(pl::padGetPortSettings(port).aiming);
    }
    source.pushRecord(0, held(0));
    frame();
    EXPECT_TRUE(pad->isButtonReleased(K_BUTTON_WIIREMOTE_HOME));
}

TEST_F(InputSystem, NullSourceHasNoControllers)
{
    // Replaces the source from SetUp() before the system is created, so start-up and ticks both
    // run without any source.
    pl::padSetSource(nullptr);
    ASSERT_NO_FATAL_FAILURE(start());
    for (int i = 0; i < 3; ++i)
        frame();
    for (long port = 0; port < 4; ++port)
        EXPECT_EQ(input->getController(port), nullptr);
    EXPECT_TRUE(receiver.take().empty());
    ktArray<kInputControllerInfo> infos;
    wii->queryControllers(infos);
    EXPECT_EQ(infos.getCount(), 0);
}

// Runs initialise() with a growing allowance of allocations. Both outcomes are accepted at each
// count, so the test does not depend on how many allocations are needed; what it fixes is that a
// failure leaves no platform system behind.
TEST_F(InputSystem, InitialiseFailsCleanlyWhenTheHeapIsExhausted)
{
    // The system object itself, then the platform system, then a few of the
    // controllers and buffers: every cut-off point must fail without leaks.
    for (int allow = 1; allow <= 16; ++allow)
    {
        // A fresh heap for each pass, declared before the system is created so that it outlives
        // the system built on it.
        tGateHeap heap;
        // The gate is open while the system object is created, so the limit set below applies to
        // initialise() alone.
        heap.allow = -1;
        ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), heap));
        heap.allow = allow;
        const bool ok = kInputSystem::get()->initialise();
        if (ok)
            EXPECT_NE(kInputSystem::get()->getPlatformInputSystem(), nullptr);
        else
            EXPECT_EQ(kInputSystem::get()->getPlatformInputSystem(), nullptr) << allow;
        // A tick must be harmless even when initialise() has failed and there is no platform
        // system.
        kInputSystem::get()->tick(0.25f);
        heap.allow = -1;
        kInputSystem::destroy();
    }
}
} // namespace
