#pragma once
// Host stand-in for the console's Wii Remote libraries: the low-level one
// that finds controllers, drives the rumble motor and the speaker and answers
// information queries, and the one above it that turns the controller's
// reports into status records (buttons held, acceleration, Nunchuk stick).
//
// What the controllers do comes from a pad source. The built-in null source
// is a machine with no Wii Remote: no port ever holds a controller. Tests
// install a ScriptedPadSource and play the player's part: attach and detach
// Remotes and Nunchuks, queue status records, set the battery, watch the
// rumble motor.
//
// The information query completes in "interrupt context": the answer is
// delivered (its callback run) by the library's own polls (padProbe,
// padRead) or by padDeliverCallbacks(), and only while interrupts are
// enabled (platform/System/plSystem_Interrupts.h).
#include <cstddef>
#include <cstdint>
#include <vector>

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

// What the library is told to do per port (kept for the host to inspect).
struct PadPortSettings
{
    bool accParamsSet = false;
    float playRadius = 0.0f;
    float sensitivity = 0.0f;
    bool pointer = false;
    bool aiming = false;
};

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

// Runs the callbacks of answered queries, if interrupts are enabled.
void padDeliverCallbacks();

// ---------------------------------------------------------------------------
// Host side.

class PadSource
{
public:
    virtual ~PadSource() = default;

    // One poll of the library's start-up: true once it is set up.
    virtual bool pollSetUp() = 0;
    virtual std::int32_t probe(std::int32_t port, std::uint32_t& deviceType) = 0;
    virtual std::uint32_t read(std::int32_t port, PadStatus* buffer, std::uint32_t maxCount) = 0;
    virtual void setMotor(std::int32_t port, bool on) = 0;
    virtual bool isSpeakerOn(std::int32_t port) = 0;
    virtual void switchSpeakerOff(std::int32_t port) = 0;
    // PAD_OK when a query of port's information could be started.
    virtual std::int32_t startInfoQuery(std::int32_t port) = 0;
    // True once the started query has its answer: result PAD_OK with info
    // filled, or an error.
    virtual bool answerInfoQuery(std::int32_t port, PadInfo& info, std::int32_t& result) = 0;
};

// No Wii Remote anywhere: set up at the first poll, every probe finds no
// controller, nothing to read, no query can start.
class NullPadSource : public PadSource
{
public:
    bool pollSetUp() override { return true; }
    std::int32_t probe(std::int32_t, std::uint32_t&) override { return PAD_NO_CONTROLLER; }
    std::uint32_t read(std::int32_t, PadStatus*, std::uint32_t) override { return 0; }
    void setMotor(std::int32_t, bool) override {}
    bool isSpeakerOn(std::int32_t) override { return false; }
    void switchSpeakerOff(std::int32_t) override {}
    std::int32_t startInfoQuery(std::int32_t) override { return PAD_NO_CONTROLLER; }
    bool answerInfoQuery(std::int32_t, PadInfo&, std::int32_t&) override { return false; }
};

// Controllers played by a test.
class ScriptedPadSource : public PadSource
{
public:
    // How the next information queries of a port end.
    enum class InfoAnswer
    {
        Succeed, // answered with the battery level at the next delivery
        Fail,    // answered with PAD_TRANSFER_ERROR at the next delivery
        Hold,    // started, but no answer until the mode changes
        Refuse,  // cannot be started
    };

    struct MotorCommand
    {
        bool on = false;
        std::uint64_t timeBase = 0; // the time base when it was given
    };

    ScriptedPadSource();

    // A record at rest: held buttons, the Remote (and a Nunchuk) lying still,
    // gravity along -y.
    static PadStatus restingRecord(std::uint32_t held = 0);

    // The library reports itself set up at the polls-th poll (0 and 1: at the
    // first).
    void setSetUpPolls(std::uint32_t polls) { m_setUpPolls = polls; }
    std::uint32_t getSetUpPollCount() const { return m_setUpPollCount; }

    // Plugging in and pulling out. attach with PAD_DEVICE_REMOTE_NUNCHUK
    // gives a Remote with a Nunchuk. Detaching drops the records held and
    // stops the motor.
    void attach(std::int32_t port, std::uint32_t deviceType = PAD_DEVICE_REMOTE);
    void detach(std::int32_t port);
    void setDeviceType(std::int32_t port, std::uint32_t deviceType);
    bool isAttached(std::int32_t port) const;
    // The next count probes of port answer result (the port looks busy).
    void failProbes(std::int32_t port, std::uint32_t count, std::int32_t result = PAD_BUSY);
    std::uint32_t getProbeCount(std::int32_t port) const;

    // A record the Remote sends (the newest). A detached port ignores it; a
    // port holding PAD_HELD_RECORDS drops its oldest.
    void pushRecord(std::int32_t port, const PadStatus& status);
    std::uint32_t getHeldRecordCount(std::int32_t port) const;
    // Records lost because nobody read them in time.
    std::uint32_t getDroppedRecordCount(std::int32_t port) const;

    // 0 to 4 (larger values are taken as 4).
    void setBattery(std::int32_t port, std::uint8_t level);
    void setInfoAnswer(std::int32_t port, InfoAnswer answer);
    // Queries asked for at the port, refused ones included.
    std::uint32_t getInfoQueryCount(std::int32_t port) const;

    void setSpeakerOn(std::int32_t port, bool on);
    std::uint32_t getSpeakerOffCount(std::int32_t port) const;

    // The rumble recorder.
    bool isMotorOn(std::int32_t port) const;
    const std::vector<MotorCommand>& getMotorCommands(std::int32_t port) const;
    void clearMotorCommands(std::int32_t port);

    bool pollSetUp() override;
    std::int32_t probe(std::int32_t port, std::uint32_t& deviceType) override;
    std::uint32_t read(std::int32_t port, PadStatus* buffer, std::uint32_t maxCount) override;
    void setMotor(std::int32_t port, bool on) override;
    bool isSpeakerOn(std::int32_t port) override;
    void switchSpeakerOff(std::int32_t port) override;
    std::int32_t startInfoQuery(std::int32_t port) override;
    bool answerInfoQuery(std::int32_t port, PadInfo& info, std::int32_t& result) override;

private:
    struct Port
    {
        bool attached = false;
        std::uint32_t deviceType = PAD_DEVICE_REMOTE;
        std::uint32_t failedProbes = 0;
        std::int32_t failedProbeResult = PAD_BUSY;
        std::uint32_t probes = 0;
        PadStatus records[PAD_HELD_RECORDS]; // ring, oldest at first
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t dropped = 0;
        std::uint8_t battery = 4;
        InfoAnswer answer = InfoAnswer::Succeed;
        std::uint32_t infoQueries = 0;
        bool speakerOn = false;
        std::uint32_t speakerOffs = 0;
        bool motorOn = false;
        std::vector<MotorCommand> motor;
    };

    Port* port(std::int32_t index);
    const Port* port(std::int32_t index) const;

    Port m_ports[PAD_PORT_COUNT];
    std::uint32_t m_setUpPolls = 0;
    std::uint32_t m_setUpPollCount = 0;
};

// The source the library works from; null restores the null source. A change
// of source drops the queries still open (their answers would never come).
void padSetSource(PadSource* source);
PadSource& padGetSource();

PadPortSettings padGetPortSettings(std::int32_t port);
// The work area padInit took through the registered allocator (null if none).
void* padGetWorkArea();
// Stops the library: the work area goes back through the registered free
// function, the open queries and the port settings are dropped and the
// library must be started again. The source stays.
void padShutdown();

} // namespace pl
