#pragma once
// A pad source that hands every call to another one: what a tool or a bench
// derives from to change only what a read returns (the Remote's buttons it
// adds or chooses) while the host's own source does the rest.
#include "platform/Input/plInput_Source.h"

namespace pl
{

class ForwardingPadSource : public PadSource
{
public:
    explicit ForwardingPadSource(PadSource& inner) : m_inner(inner) {}

    bool pollSetUp() override { return m_inner.pollSetUp(); }
    std::int32_t probe(std::int32_t port, std::uint32_t& type) override { return m_inner.probe(port, type); }
    std::uint32_t read(std::int32_t port, PadStatus* buffer, std::uint32_t maxCount) override
    {
        return m_inner.read(port, buffer, maxCount);
    }
    void setMotor(std::int32_t port, bool on) override { m_inner.setMotor(port, on); }
    bool isSpeakerOn(std::int32_t port) override { return m_inner.isSpeakerOn(port); }
    void switchSpeakerOff(std::int32_t port) override { m_inner.switchSpeakerOff(port); }
    std::int32_t startInfoQuery(std::int32_t port) override { return m_inner.startInfoQuery(port); }
    bool answerInfoQuery(std::int32_t port, PadInfo& info, std::int32_t& result) override
    {
        return m_inner.answerInfoQuery(port, info, result);
    }

private:
    PadSource& m_inner;
};

} // namespace pl
