#pragma once
// Where the Wii Remote library's controllers come from: a pad source, which
// each backend installs (the host: keyboard and game pads; the sim: a
// ScriptedPadSource played by a test). Included by the backends, tests and
// tools only.
#include <cstdint>

#include "platform/Input/plInput_Wpad.h"

namespace pl
{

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

// The source the library works from; null restores the null source. A change
// of source drops the queries still open (their answers would never come).
void padSetSource(PadSource* source);
PadSource& padGetSource();

// A record at rest: held buttons, the Remote (and a Nunchuk) lying still,
// gravity along -y.
PadStatus padRestingRecord(std::uint32_t held = 0);

} // namespace pl
