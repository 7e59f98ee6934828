/*
 * Plays the controllers from a script held per port and logs what the library asks of them. A test
 * fills the script through the setters, the library reads it through calls such as probe and read,
 * and the counters and the motor log show the test what happened. Status records pass through a
 * ring on each port, from pushRecord to read. An invalid port is ignored, or answered with an
 * empty or no-controller result. The functions at the end look into the library's own state and
 * reset it; the pad source set with padSetSource stays.
 */
#include "platform/Input/plInput_Sim.h"

#include "platform/Input/plInput_LibraryState.h"
#include "platform/Time/plTime_Clock.h"

namespace pl
{

// ---------------------------------------------------------------------------
// ScriptedPadSource

ScriptedPadSource::ScriptedPadSource() = default;

PadStatus ScriptedPadSource::restingRecord(std::uint32_t held)
{
    return padRestingRecord(held);
}

// The range check for the other methods: they test for null instead of checking the index
// themselves.
ScriptedPadSource::Port* ScriptedPadSource::port(std::int32_t index)
{
    return padValidPort(index) ? &m_ports[index] : nullptr;
}

const ScriptedPadSource::Port* ScriptedPadSource::port(std::int32_t index) const
{
    return padValidPort(index) ? &m_ports[index] : nullptr;
}

void ScriptedPadSource::attach(std::int32_t index, std::uint32_t deviceType)
{
    if (Port* p = port(index))
    {
        p->attached = true;
        p->deviceType = deviceType;
    }
}

void ScriptedPadSource::detach(std::int32_t index)
{
    if (Port* p = port(index))
    {
        // Held records go without being counted as dropped. Battery, query answer, speaker state,
        // probe failures still to come and the motor log outlast the controller.
        p->attached = false;
        p->first = 0;
        p->count = 0;
        p->motorOn = false;
    }
}

void ScriptedPadSource::setDeviceType(std::int32_t index, std::uint32_t deviceType)
{
    if (Port* p = port(index))
        p->deviceType = deviceType;
}

bool ScriptedPadSource::isAttached(std::int32_t index) const
{
    const Port* p = port(index);
    return p && p->attached;
}

void ScriptedPadSource::failProbes(std::int32_t index, std::uint32_t count, std::int32_t result)
{
    if (Port* p = port(index))
    {
        // Replaces failures still left rather than adding to them; a count of 0 ends them.
        p->failedProbes = count;
        p->failedProbeResult = result;
    }
}

std::uint32_t ScriptedPadSource::getProbeCount(std::int32_t index) const
{
    const Port* p = port(index);
    return p ? p->probes : 0;
}

void ScriptedPadSource::pushRecord(std::int32_t index, const PadStatus& status)
{
    Port* p = port(index);
    // A port without a controller takes no records, so attach has to come before the first push.
    if (!p || !p->attached)
        return;
    // A full ring gives up its oldest record. With first at 15, first wraps to 0 and count falls
    // to 15, so the new record goes to slot (0 + 15) % 16 = 15, the one just freed.
    if (p->count == PAD_HELD_RECORDS)
    {
        p->first = (p->first + 1) % PAD_HELD_RECORDS;
        --p->count;
        ++p->dropped;
    }
    p->records[(p->first + p->count) % PAD_HELD_RECORDS] = status;
    ++p->count;
}

std::uint32_t ScriptedPadSource::getHeldRecordCount(std::int32_t index) const
{
    const Port* p = port(index);
    return p ? p->count : 0;
}

std::uint32_t ScriptedPadSource::getDroppedRecordCount(std::int32_t index) const
{
    const Port* p = port(index);
    return p ? p->dropped : 0;
}

void ScriptedPadSource::setBattery(std::int32_t index, std::uint8_t level)
{
    if (Port* p = port(index))
        p->battery = level > 4 ? 4 : level;
}

void ScriptedPadSource::setInfoAnswer(std::int32_t index, InfoAnswer answer)
{
    if (Port* p = port(index))
        p->answer = answer;
}

std::uint32_t ScriptedPadSource::getInfoQueryCount(std::int32_t index) const
{
    const Port* p = port(index);
    return p ? p->infoQueries : 0;
}

void ScriptedPadSource::setSpeakerOn(std::int32_t index, bool on)
{
    if (Port* p = port(index))
        p->speakerOn = on;
}

std::uint32_t ScriptedPadSource::getSpeakerOffCount(std::int32_t index) const
{
    const Port* p = port(index);
    return p ? p->speakerOffs : 0;
}

bool ScriptedPadSource::isMotorOn(std::int32_t index) const
{
    const Port* p = port(index);
    return p && p->motorOn;
}

const std::vector<ScriptedPadSource::MotorCommand>&
ScriptedPadSource::getMotorCommands(std::int32_t index) const
{
    // Static, so that the reference handed out for an invalid port outlives the call.
    static const std::vector<MotorCommand> none;
    const Port* p = port(index);
    return p ? p->motor : none;
}

void ScriptedPadSource::clearMotorCommands(std::int32_t index)
{
    if (Port* p = port(index))
        p->motor.clear();
}

bool ScriptedPadSource::pollSetUp()
{
    // With m_setUpPolls at 3, two calls answer false and the third true; at 0 or 1 the first call
    // already answers true.
    ++m_setUpPollCount;
    return m_setUpPollCount >= m_setUpPolls;
}

std::int32_t ScriptedPadSource::probe(std::int32_t index, std::uint32_t& deviceType)
{
    Port* p = port(index);
    if (!p)
        return PAD_NO_CONTROLLER;
    ++p->probes;
    // Scripted failures come before the attached check, so they also apply to an empty port. After
    // failProbes(0, 2, PAD_BUSY), two probes of port 0 report busy and the third looks at the
    // controller.
    if (p->failedProbes > 0)
    {
        --p->failedProbes;
        return p->failedProbeResult;
    }
    if (!p->attached)
        return PAD_NO_CONTROLLER;
    deviceType = p->deviceType;
    return PAD_OK;
}

std::uint32_t ScriptedPadSource::read(std::int32_t index, PadStatus* buffer, std::uint32_t maxCount)
{
    Port* p = port(index);
    if (!p || !p->attached)
        return 0;
    const std::uint32_t n = p->count < maxCount ? p->count : maxCount;
    // Walks back from the newest record. With first at 14 and count at 4, the slots read are 1, 0,
    // 15 and 14.
    for (std::uint32_t i = 0; i < n; ++i)
        buffer[i] = p->records[(p->first + p->count - 1 - i) % PAD_HELD_RECORDS];
    // A read empties the ring whatever it delivers: with 5 records held and maxCount 2, the 3
    // oldest count as dropped.
    p->dropped += p->count - n;
    p->first = 0;
    p->count = 0;
    return n;
}

void ScriptedPadSource::setMotor(std::int32_t index, bool on)
{
    Port* p = port(index);
    if (!p)
        return;
    // Logged even with no controller, but the motor then counts as off, and attaching one later
    // does not start it.
    p->motor.push_back(MotorCommand{on, getTimeBase()});
    p->motorOn = on && p->attached;
}

bool ScriptedPadSource::isSpeakerOn(std::int32_t index)
{
    const Port* p = port(index);
    // The flag can be set on an empty port; it shows once a controller is attached.
    return p && p->attached && p->speakerOn;
}

void ScriptedPadSource::switchSpeakerOff(std::int32_t index)
{
    if (Port* p = port(index))
    {
        p->speakerOn = false;
        ++p->speakerOffs;
    }
}

std::int32_t ScriptedPadSource::startInfoQuery(std::int32_t index)
{
    Port* p = port(index);
    if (!p)
        return PAD_NO_CONTROLLER;
    // Counts refused queries too, but not those padRequestInfo turns away because one is still
    // open.
    ++p->infoQueries;
    if (!p->attached)
        return PAD_NO_CONTROLLER;
    // Only Refuse stops the start. Hold, Succeed and Fail differ later, in answerInfoQuery.
    return p->answer == InfoAnswer::Refuse ? PAD_BUSY : PAD_OK;
}

bool ScriptedPadSource::answerInfoQuery(std::int32_t index, PadInfo& info, std::int32_t& result)
{
    Port* p = port(index);
    if (!p)
        return false;
    // The script is read at delivery, not at the start, so a test can open a query under Hold and
    // settle it later by choosing Succeed or Fail.
    switch (p->answer)
    {
    case InfoAnswer::Hold:
        return false;
    case InfoAnswer::Succeed:
        // The controller may have been detached while the query was open.
        if (!p->attached)
        {
            result = PAD_NO_CONTROLLER;
            return true;
        }
        info.battery = p->battery;
        result = PAD_OK;
        return true;
    case InfoAnswer::Fail:
    // Refuse gets here when it was set after the query had started.
    case InfoAnswer::Refuse:
        result = PAD_TRANSFER_ERROR;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The library's test view

PadConnectCallback padGetConnectCallback(std::int32_t port)
{
    return padValidPort(port) ? padPortCallbacks()[port].connect : nullptr;
}

PadExtensionCallback padGetExtensionCallback(std::int32_t port)
{
    return padValidPort(port) ? padPortCallbacks()[port].extension : nullptr;
}

PadSamplingCallback padGetSamplingCallback(std::int32_t port)
{
    return padValidPort(port) ? padPortCallbacks()[port].sampling : nullptr;
}

PadPortSettings padGetPortSettings(std::int32_t port)
{
    return padValidPort(port) ? padLibrary().settings[port] : PadPortSettings();
}

void* padGetWorkArea()
{
    return padLibrary().workArea;
}

void padShutdown()
{
    // Released before the reset below, which clears both the block's address and the release
    // function.
    if (padLibrary().workArea && padLibrary().release)
        padLibrary().release(padLibrary().workArea);
    // The registered allocator goes too, so it has to be registered again before the next padInit.
    // Open queries vanish without a callback.
    padLibrary() = PadLibrary();
}

} // namespace pl
