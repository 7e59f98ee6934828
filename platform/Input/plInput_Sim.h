#pragma once
// Test controls of the Wii Remote library: controllers played by a test,
// what the library was told per port, its work area, its shutdown and the
// notification callbacks it keeps.
#include <cstdint>
#include <vector>

#include "platform/Input/plInput_Source.h"

namespace pl
{

// What the library is told to do per port (kept for the host to inspect).
struct PadPortSettings
{
    bool accParamsSet = false;
    float playRadius = 0.0f;
    float sensitivity = 0.0f;
    bool pointer = false;
    bool aiming = false;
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

PadPortSettings padGetPortSettings(std::int32_t port);
// The work area padInit took through the registered allocator (null if none).
void* padGetWorkArea();
// Stops the library: the work area goes back through the registered free
// function, the open queries and the port settings are dropped and the
// library must be started again. The source stays.
void padShutdown();

PadConnectCallback padGetConnectCallback(std::int32_t port);
PadExtensionCallback padGetExtensionCallback(std::int32_t port);
PadSamplingCallback padGetSamplingCallback(std::int32_t port);

} // namespace pl
