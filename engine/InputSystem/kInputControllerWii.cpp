/*
 * Turns the status records of one Wii Remote port into button states, stick axes, acceleration
 * samples and motions, and also times the rumble pulse and polls the battery. Once per frame
 * update drains the ring buffer: the newest record sets the buttons and the stick, while all the
 * drained records pass through takeSamples to the motion recognisers. The get and is methods then
 * answer from what that update left behind. Connection changes arrive through setConnected and
 * setExtensionConnected, which wipe the state of the device concerned. The battery query finishes
 * in a callback, so its state is static, per port, and changed by the controller only with
 * interrupts disabled.
 */
#include "engine/InputSystem/kInputControllerWii.h"

#include <cstring>

#include "platform/System/plSystem_Interrupts.h"

namespace
{
// Bits of the held-buttons word and the buttons they stand for.
struct tButtonBit
{
    std::uint32_t bit;
    keDigitalButton button;
};

constexpr tButtonBit REMOTE_BITS[] = {
    {pl::PAD_BUTTON_LEFT, K_BUTTON_WIIREMOTE_DPADLEFT}, {pl::PAD_BUTTON_RIGHT, K_BUTTON_WIIREMOTE_DPADRIGHT},
    {pl::PAD_BUTTON_UP, K_BUTTON_WIIREMOTE_DPADUP},     {pl::PAD_BUTTON_DOWN, K_BUTTON_WIIREMOTE_DPADDOWN},
    {pl::PAD_BUTTON_A, K_BUTTON_WIIREMOTE_A},           {pl::PAD_BUTTON_B, K_BUTTON_WIIREMOTE_B},
    {pl::PAD_BUTTON_1, K_BUTTON_WIIREMOTE_1},           {pl::PAD_BUTTON_2, K_BUTTON_WIIREMOTE_2},
    {pl::PAD_BUTTON_MINUS, K_BUTTON_WIIREMOTE_MINUS},   {pl::PAD_BUTTON_PLUS, K_BUTTON_WIIREMOTE_PLUS},
    {pl::PAD_BUTTON_HOME, K_BUTTON_WIIREMOTE_HOME},
};

// Kept apart from the Remote's table so that update can skip these buttons while no Nunchuk is
// attached.
constexpr tButtonBit NUNCHUK_BITS[] = {
    {pl::PAD_BUTTON_Z, K_BUTTON_WIINUNCHUK_Z},
    {pl::PAD_BUTTON_C, K_BUTTON_WIINUNCHUK_C},
};

// Records taken from the status buffer in one update (its capacity).
constexpr long MAX_RECORDS_PER_UPDATE = 100;

// Guards the indexing of the state arrays; K_NUM_DIGITAL_BUTTONS itself is already out of range.
bool validButton(keDigitalButton button)
{
    return button >= 0 && button < K_NUM_DIGITAL_BUTTONS;
}
bool validAccelerometer(keAccelerometer a)
{
    return a >= 0 && a < K_NUM_ACCELEROMETERS;
}
} // namespace

// Static because a query can finish after the controller that started it is gone; the completion
// then still has valid memory to write to.
pl::PadInfo kInputControllerWii::s_info[NUM_PORTS];
volatile std::int32_t kInputControllerWii::s_queryState[NUM_PORTS] = {};

kInputControllerWii::kInputControllerWii(long port) : m_port(port)
{
    // A query left open by an earlier controller of this port would keep the
    // state waiting for an answer that may never come.
    if (m_port >= 0 && m_port < NUM_PORTS)
    {
        const bool enabled = pl::disableInterrupts();
        s_queryState[m_port] = K_QUERY_IDLE;
        pl::restoreInterrupts(enabled);
    }
}

kInputControllerWii::~kInputControllerWii()
{
    // The motor runs until it is told to stop, and after this no update would be left to end the
    // pulse.
    if (m_rumbling)
        stopRumble();
}

// ---------------------------------------------------------------------------
// Per frame

void kInputControllerWii::update(float seconds, kRingBuffer<pl::PadStatus>& statusBuffer)
{
    checkBatteryLevel();

    // Must come before the new records are applied, since a press or release is the difference
    // between the two arrays. A button going 0 to 1 reads as pressed for this frame; the next
    // update copies the 1 across and it is merely down.
    std::memcpy(m_previousState, m_currentState, sizeof(m_currentState));

    m_samples[K_ACCELEROMETER_WIIREMOTE].setCount(0);
    m_motions[K_ACCELEROMETER_WIIREMOTE].setCount(0);
    // The Nunchuk's lists need no emptying without one, because setExtensionConnected emptied them
    // when it went.
    const bool nunchuk = m_extension == K_EXTENSION_NUNCHUK;
    if (nunchuk)
    {
        m_samples[K_ACCELEROMETER_WIINUNCHUK].setCount(0);
        m_motions[K_ACCELEROMETER_WIINUNCHUK].setCount(0);
    }

    // The records are copied out first so that interrupts stay disabled only for the copying and
    // not for the recognisers' work.
    pl::PadStatus records[MAX_RECORDS_PER_UPDATE];
    long count = 0;
    {
        const bool enabled = pl::disableInterrupts();
        // The count is tested before pop, so a full array ends the loop without taking out a
        // record that has nowhere to go.
        while (count < MAX_RECORDS_PER_UPDATE && statusBuffer.pop(records[count]))
            ++count;
        pl::restoreInterrupts(enabled);
    }

    // Only the newest record sets the buttons; with none they stay as they
    // were, so nothing is pressed or released.
    if (count > 0)
    {
        const pl::PadStatus& newest = records[count - 1];
        for (const tButtonBit& b : REMOTE_BITS)
            m_currentState[b.button] = (newest.held & b.bit) ? 1 : 0;
        if (nunchuk)
        {
            for (const tButtonBit& b : NUNCHUK_BITS)
                m_currentState[b.button] = (newest.held & b.bit) ? 1 : 0;
            m_axes[K_AXIS_WIINUNCHUK_HORIZONTAL] = newest.stickX;
            m_axes[K_AXIS_WIINUNCHUK_VERTICAL] = newest.stickY;
        }
    }

    // Every record feeds the recognisers, oldest first.
    for (long i = 0; i < count; ++i)
    {
        const pl::PadStatus& r = records[i];
        takeSamples(K_ACCELEROMETER_WIIREMOTE, r.acc, r.accValue, r.accSpeed);
        if (nunchuk)
            takeSamples(K_ACCELEROMETER_WIINUNCHUK, r.nunchukAcc, r.nunchukAccValue, r.nunchukAccSpeed);
    }

    if (m_rumbling)
    {
        // With a rumble time of 0.25 and updates of 0.1 seconds, the elapsed time runs 0.1, 0.2,
        // 0.3 and the third update stops the motor. A time of 0 ends at the first update.
        m_rumbleElapsed += seconds;
        if (m_rumbleElapsed >= m_rumbleTime)
            stopRumble();
    }
    // Repeats a stop that the port could not answer, in each update until stopRumble succeeds and
    // clears the flag.
    if (m_stopPending)
        stopRumble();
}

void kInputControllerWii::takeSamples(int accelerometer, const pl::PadVector& acc, float magnitude,
                                      float change)
{
    kInputAcceleration sample;
    sample.acceleration = kVectorF3(acc.x, acc.y, acc.z);
    sample.magnitude = magnitude;
    sample.change = change;
    m_samples[accelerometer].add(sample);
    m_recognisers[accelerometer].update(m_motions[accelerometer], sample);
}

// Both ends of the range are included. Clearing the two arrays together means that a button held
// at that moment vanishes without being reported as released.
void kInputControllerWii::clearButtons(int first, int last)
{
    for (int b = first; b <= last; ++b)
        m_previousState[b] = m_currentState[b] = 0;
}

void kInputControllerWii::setConnected(bool connected)
{
    m_connected = connected;
    clearButtons(K_BUTTON_WIIREMOTE_1, K_BUTTON_WIIREMOTE_DPADDOWN);
    if (connected)
    {
        // Starts the recogniser afresh, so that movement from before the gap is not joined to what
        // the new connection sends.
        m_recognisers[K_ACCELEROMETER_WIIREMOTE].reset();
        return;
    }
    m_samples[K_ACCELEROMETER_WIIREMOTE].setCount(0);
    m_motions[K_ACCELEROMETER_WIIREMOTE].setCount(0);
    // If the Remote has really gone, stopRumbleMotor counts that as stopped, and the rumble state
    // is cleared without a motor to switch.
    if (m_rumbling)
        stopRumble();
}

void kInputControllerWii::setExtensionConnected(eExtensionType extension)
{
    // Once the extension changes, update no longer writes the Nunchuk's buttons and axes, so a
    // stick held at that moment would stay deflected for good. Attaching needs no clearing, as the
    // values are already zero.
    if (m_extension == K_EXTENSION_NUNCHUK)
    {
        clearButtons(K_BUTTON_WIINUNCHUK_Z, K_BUTTON_WIINUNCHUK_C);
        m_axes[K_AXIS_WIINUNCHUK_HORIZONTAL] = 0.0f;
        m_axes[K_AXIS_WIINUNCHUK_VERTICAL] = 0.0f;
        m_recognisers[K_ACCELEROMETER_WIINUNCHUK].reset();
        m_samples[K_ACCELEROMETER_WIINUNCHUK].setCount(0);
        m_motions[K_ACCELEROMETER_WIINUNCHUK].setCount(0);
    }
    m_extension = extension;
}

// Buttons, axes and the recognisers' own history are left alone; only the lists gathered by the
// last update go.
void kInputControllerWii::flush()
{
    for (int a = 0; a < K_NUM_ACCELEROMETERS; ++a)
    {
        m_samples[a].setCount(0);
        m_motions[a].setCount(0);
    }
}

// ---------------------------------------------------------------------------
// Queries

unsigned long kInputControllerWii::getControllerFlags() const
{
    unsigned long flags = 0;
    if (m_connected)
        flags |= K_CONTROLLER_WIIREMOTE;
    if (m_extension == K_EXTENSION_NUNCHUK)
        flags |= K_CONTROLLER_WIINUNCHUK;
    return flags;
}

bool kInputControllerWii::isButtonPressed(keDigitalButton button) const
{
    // The range check comes first so that a bad button never indexes the arrays; it simply answers
    // false.
    return validButton(button) && m_currentState[button] && !m_previousState[button];
}

bool kInputControllerWii::isButtonDown(keDigitalButton button) const
{
    return validButton(button) && m_currentState[button];
}

bool kInputControllerWii::isButtonReleased(keDigitalButton button) const
{
    return validButton(button) && !m_currentState[button] && m_previousState[button];
}

float kInputControllerWii::getAnalogButtonValue(keDigitalButton button) const
{
    return isButtonDown(button) ? 1.0f : 0.0f;
}

float kInputControllerWii::getAnalogAxisValue(keAnalogAxis axis) const
{
    return axis >= 0 && axis < K_NUM_ANALOG_AXES ? m_axes[axis] : 0.0f;
}

void kInputControllerWii::getRawAcceleration(keAccelerometer accelerometer,
                                             ktArray<kInputAcceleration>& samples) const
{
    // For an invalid accelerometer the caller's array keeps its old contents.
    if (validAccelerometer(accelerometer))
        samples = m_samples[accelerometer];
}

void kInputControllerWii::getMotions(keAccelerometer accelerometer, ktArray<keInputMotion>& motions) const
{
    if (validAccelerometer(accelerometer))
        motions = m_motions[accelerometer];
}

bool kInputControllerWii::getDeviceOrientation(keAccelerometer accelerometer, kVectorF3& orientation) const
{
    return validAccelerometer(accelerometer) && m_recognisers[accelerometer].getGravity(orientation);
}

// ---------------------------------------------------------------------------
// Rumble

void kInputControllerWii::enableRumble()
{
    m_rumbleEnabled = true;
}

void kInputControllerWii::disableRumble()
{
    // Cleared before the stop, and rumble ignores requests until enableRumble is called.
    m_rumbleEnabled = false;
    stopRumble();
}

void kInputControllerWii::rumble(float duration, float intensity)
{
    if (!m_rumbleEnabled)
        return;
    // Not-a-number counts as 0, so the pulse always ends.
    if (!(intensity > 0.0f))
        intensity = 0.0f;
    else if (intensity > 1.0f)
        intensity = 1.0f;
    // The motor has no strength setting, so 2 seconds at 0.25 become a pulse of 0.5 seconds, and
    // an intensity of 3 is clamped to 1 and gives the full 2 seconds.
    m_rumbleTime = duration * intensity;
    // Written as a negated test to catch not-a-number as well as negative times; update's
    // comparison with not-a-number would never be true and the pulse would not end.
    if (!(m_rumbleTime > 0.0f))
        m_rumbleTime = 0.0f;
    if (startRumbleMotor())
    {
        m_rumbling = true;
        // A new pulse replaces a running one: the time counts from here and is not added to what
        // was left.
        m_rumbleElapsed = 0.0f;
    }
}

void kInputControllerWii::stopRumble()
{
    // The rumble state changes only when the motor counts as stopped. Otherwise m_rumbling keeps
    // its value and update tries again.
    if (stopRumbleMotor())
    {
        m_stopPending = false;
        m_rumbling = false;
        m_rumbleTime = 0.0f;
    }
    else
    {
        m_stopPending = true;
    }
}

bool kInputControllerWii::startRumbleMotor()
{
    std::uint32_t deviceType = 0;
    if (pl::padProbe(static_cast<std::int32_t>(m_port), &deviceType) != pl::PAD_OK)
        return false;
    pl::padControlMotor(static_cast<std::int32_t>(m_port), true);
    return true;
}

// A Remote that has gone has no motor running: that counts as stopped. A
// port that cannot answer now is tried again.
bool kInputControllerWii::stopRumbleMotor()
{
    std::uint32_t deviceType = 0;
    const std::int32_t result = pl::padProbe(static_cast<std::int32_t>(m_port), &deviceType);
    if (result == pl::PAD_OK)
    {
        pl::padControlMotor(static_cast<std::int32_t>(m_port), false);
        return true;
    }
    return result == pl::PAD_NO_CONTROLLER;
}

// ---------------------------------------------------------------------------
// Battery

float kInputControllerWii::getBatteryLevel() const
{
    // A stored level of 4 gives 1.0 and 2 gives 0.5; 1 gives 0.25, which is below
    // BATTERY_THRESHOLD.
    return static_cast<float>(m_battery) * 0.25f;
}

// Takes one step of the query per call: idle to waiting here, waiting to answered or failed in
// wpadInfoCallback, and back to idle here. An answer is therefore picked up by the first update
// after it arrives, and a failed query leaves the last level standing.
void kInputControllerWii::checkBatteryLevel()
{
    if (m_port < 0 || m_port >= NUM_PORTS)
        return;
    const bool enabled = pl::disableInterrupts();
    switch (s_queryState[m_port])
    {
    case K_QUERY_ANSWERED:
        m_battery = s_info[m_port].battery;
        s_queryState[m_port] = K_QUERY_IDLE;
        break;
    case K_QUERY_FAILED:
        s_queryState[m_port] = K_QUERY_IDLE;
        break;
    case K_QUERY_IDLE:
        if (m_batteryTimer.timeUp())
        {
            // Set before the request, so that an answer written by the callback can't be
            // overwritten by the waiting state.
            s_queryState[m_port] = K_QUERY_WAITING;
            if (pl::padRequestInfo(static_cast<std::int32_t>(m_port), &s_info[m_port], wpadInfoCallback) !=
                pl::PAD_OK)
                s_queryState[m_port] = K_QUERY_IDLE;
            else
                m_batteryTimer.prime(kTimer::toCounter(BATTERY_QUERY_SECONDS));
        }
        break;
    // The pending request still owns this port's s_info, so neither it nor the state is touched.
    default: // waiting
        break;
    }
    pl::restoreInterrupts(enabled);
}

// Runs in interrupt context and touches only static state, never a controller object;
// checkBatteryLevel picks the result up later.
void kInputControllerWii::wpadInfoCallback(std::int32_t port, std::int32_t result)
{
    if (port < 0 || port >= NUM_PORTS)
        return;
    s_queryState[port] = result == pl::PAD_OK ? K_QUERY_ANSWERED : K_QUERY_FAILED;
}

std::int32_t kInputControllerWii::getBatteryQueryState(long port)
{
    return port >= 0 && port < NUM_PORTS ? s_queryState[port] : K_QUERY_IDLE;
}
