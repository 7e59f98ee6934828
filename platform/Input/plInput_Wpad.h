#pragma once
// The console's Wii Remote libraries (WPAD/KPAD): the low-level one that
// finds controllers, drives the rumble motor and the speaker and answers
// information queries, and the one above it that turns the controller's
// reports into status records (buttons held, acceleration, Nunchuk stick).
//
// What the controllers do comes from a pad source (plInput_Source.h). What
// a backend provides:
//
//   call              host backend                             sim backend
//   padProbe          port 0: the keyboard (and the first      no controller, or the ports a test's
//                     game pad) as a Remote with a Nunchuk;    ScriptedPadSource attaches
//                     ports 1-3: further game pads             (plInput_Sim.h)
//   padRead           one record a read: the keys and          the records the test queued
//                     buttons held now (plInput_HostMap.h)
//   padControlMotor   ignored                                  recorded
//   padRequestInfo    answered at once, battery full           as the test scripts
//   headless          no controller                            -
//
// The information query completes in "interrupt context": the answer is
// delivered (its callback run) through an interrupt the library's own polls
// (padProbe, padRead) and padDeliverCallbacks() raise, and so only while
// interrupts are enabled (platform/System/plSystem_Interrupts.h): masked,
// it waits for the next delivery point.
#include <cstddef>
#include <cstdint>

namespace pl
{

constexpr std::int32_t PAD_PORT_COUNT = 4;
// Status records the library keeps per port between reads (older ones are
// dropped) and the most one read delivers.
constexpr std::uint32_t PAD_HELD_RECORDS = 16;

// Results of the library's calls.
enum PadResult : std::int32_t
{
    PAD_OK = 0,
    PAD_NO_CONTROLLER = -1,
    PAD_BUSY = -2,
    PAD_TRANSFER_ERROR = -3,
};

// Device types a probe reports for a connected Remote.
enum PadDeviceType : std::uint32_t
{
    PAD_DEVICE_REMOTE = 0,
    PAD_DEVICE_REMOTE_NUNCHUK = 1,
    PAD_DEVICE_REMOTE_CLASSIC = 2,
    PAD_DEVICE_UNIDENTIFIED = 253,
};

// Library status: set up and running.
constexpr std::int32_t PAD_LIBRARY_SET_UP = 3;
constexpr std::int32_t PAD_LIBRARY_OFF = 0;
constexpr std::int32_t PAD_LIBRARY_STARTING = 1;

// Bits of the buttons-held word of a status record.
enum PadButton : std::uint32_t
{
    PAD_BUTTON_LEFT = 0x0001,
    PAD_BUTTON_RIGHT = 0x0002,
    PAD_BUTTON_DOWN = 0x0004,
    PAD_BUTTON_UP = 0x0008,
    PAD_BUTTON_PLUS = 0x0010,
    PAD_BUTTON_2 = 0x0100,
    PAD_BUTTON_1 = 0x0200,
    PAD_BUTTON_B = 0x0400,
    PAD_BUTTON_A = 0x0800,
    PAD_BUTTON_MINUS = 0x1000,
    PAD_BUTTON_Z = 0x2000,
    PAD_BUTTON_C = 0x4000,
    PAD_BUTTON_HOME = 0x8000,
};

struct PadVector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One report of a controller. Accelerations are in units of gravity; value
// is the length of the vector, speed its change since the previous report.
// The Nunchuk fields are zero without a Nunchuk.
struct PadStatus
{
    std::uint32_t held = 0;
    PadVector acc;
    float accValue = 0.0f;
    float accSpeed = 0.0f;
    float stickX = 0.0f;
    float stickY = 0.0f;
    PadVector nunchukAcc;
    float nunchukAccValue = 0.0f;
    float nunchukAccSpeed = 0.0f;
};

// The answer of an information query.
struct PadInfo
{
    std::uint8_t battery = 0; // 0 (empty) to 4 (full)
};

using PadInfoCallback = void (*)(std::int32_t port, std::int32_t result);
using PadAllocFunction = void* (*)(std::uint32_t size);
using PadFreeFunction = bool (*)(void* block);

// ---------------------------------------------------------------------------
// The library's calls.

// The functions through which the library takes its memory. padInit takes
// its work area through them; padShutdown gives it back.
void padRegisterAllocator(PadAllocFunction allocate, PadFreeFunction release);
// Starts the library; padGetLibraryStatus then reports PAD_LIBRARY_STARTING
// until the source has finished setting up, which it does over its polls.
void padInit();
std::int32_t padGetLibraryStatus();

void padSetAccelerationParams(std::int32_t port, float playRadius, float sensitivity);
// Pointer (infrared) processing and aiming mode.
void padSetPointer(std::int32_t port, bool on);
void padSetAimingMode(std::int32_t port, bool on);
bool padIsSpeakerOn(std::int32_t port);
void padSwitchSpeakerOff(std::int32_t port);

// PAD_OK and the device type when a Remote is at the port; PAD_NO_CONTROLLER
// when there is none; PAD_BUSY (or another error) while the port cannot say,
// with deviceType untouched.
std::int32_t padProbe(std::int32_t port, std::uint32_t* deviceType);
// Up to maxCount of the records received since the last read, newest first;
// the number delivered. Records not delivered are dropped.
std::uint32_t padRead(std::int32_t port, PadStatus* buffer, std::uint32_t maxCount);
void padControlMotor(std::int32_t port, bool on);
// Starts an information query: PAD_OK when started (the callback then runs
// once with the port and PAD_OK, info filled, or an error); an error when it
// could not be started (no controller, or a query of the port still open).
std::int32_t padRequestInfo(std::int32_t port, PadInfo* info, PadInfoCallback callback);

// A delivery point for the callbacks of answered queries (run only while
// interrupts are enabled).
void padDeliverCallbacks();

// ---------------------------------------------------------------------------
// The notification callbacks: a Remote connected or disconnected, an
// extension plugged in or pulled out, a new sample taken. The library polls
// its source instead, so nothing calls them; they are kept per port. Each
// answers the callback it replaces (null for a port outside 0 to 3, which is
// ignored).

using PadConnectCallback = void (*)(std::int32_t port, std::int32_t reason);
using PadExtensionCallback = void (*)(std::int32_t port, std::int32_t result);
using PadSamplingCallback = void (*)(std::int32_t port);

PadConnectCallback padSetConnectCallback(std::int32_t port, PadConnectCallback callback);
PadExtensionCallback padSetExtensionCallback(std::int32_t port, PadExtensionCallback callback);
PadSamplingCallback padSetSamplingCallback(std::int32_t port, PadSamplingCallback callback);

} // namespace pl
