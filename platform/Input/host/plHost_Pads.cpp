#include "platform/Host/host/plHost_Backend.h"
#include "platform/Host/plHost_InputLog.h"

namespace pl
{

namespace
{
// Port 0 is the keyboard, joined by the first game pad; ports 1 to 3 are the
// further game pads. Every controller is a Remote with a Nunchuk. What they
// hold is read once a frame (or replayed), never in between.
class HostPadSource : public PadSource
{
public:
    bool pollSetUp() override { return true; }

    std::int32_t probe(std::int32_t port, std::uint32_t& deviceType) override
    {
        HostPad pad;
        if (!attached(port, pad))
            return PAD_NO_CONTROLLER;
        deviceType = PAD_DEVICE_REMOTE_NUNCHUK;
        return PAD_OK;
    }

    // One record a read: what is held now.
    std::uint32_t read(std::int32_t port, PadStatus* buffer, std::uint32_t maxCount) override
    {
        HostPad pad;
        if (maxCount == 0 || !attached(port, pad))
            return 0;
        buffer[0] = padMapHostInput(port == 0 ? hostCurrentInput().keys : 0, pad);
        return 1;
    }

    void setMotor(std::int32_t, bool) override {}
    bool isSpeakerOn(std::int32_t) override { return false; }
    void switchSpeakerOff(std::int32_t) override {}

    std::int32_t startInfoQuery(std::int32_t port) override
    {
        HostPad pad;
        return attached(port, pad) ? PAD_OK : PAD_NO_CONTROLLER;
    }

    bool answerInfoQuery(std::int32_t, PadInfo& info, std::int32_t& result) override
    {
        info.battery = 4;
        result = PAD_OK;
        return true;
    }

private:
    static bool attached(std::int32_t port, HostPad& pad)
    {
        const HostInputFrame& input = hostCurrentInput();
        pad = input.pad(port);
        return input.isAttached(port);
    }
};

HostPadSource g_source;
} // namespace

PadSource& hostPadSource()
{
    return g_source;
}

} // namespace pl
