#include "platform/Input/plInput_Sim.h"

namespace pl
{

namespace
{

constexpr std::int32_t PORTS = 4;

struct PortCallbacks
{
    PadConnectCallback connect = nullptr;
    PadExtensionCallback extension = nullptr;
    PadSamplingCallback sampling = nullptr;
};

PortCallbacks g_ports[PORTS];

bool valid(std::int32_t port) { return port >= 0 && port < PORTS; }

template <class F>
F swap(F& slot, F callback)
{
    const F previous = slot;
    slot = callback;
    return previous;
}

} // namespace

PadConnectCallback padSetConnectCallback(std::int32_t port, PadConnectCallback callback)
{
    return valid(port) ? swap(g_ports[port].connect, callback) : nullptr;
}

PadExtensionCallback padSetExtensionCallback(std::int32_t port, PadExtensionCallback callback)
{
    return valid(port) ? swap(g_ports[port].extension, callback) : nullptr;
}

PadSamplingCallback padSetSamplingCallback(std::int32_t port, PadSamplingCallback callback)
{
    return valid(port) ? swap(g_ports[port].sampling, callback) : nullptr;
}

PadConnectCallback padGetConnectCallback(std::int32_t port) { return valid(port) ? g_ports[port].connect : nullptr; }
PadExtensionCallback padGetExtensionCallback(std::int32_t port)
{
    return valid(port) ? g_ports[port].extension : nullptr;
}
PadSamplingCallback padGetSamplingCallback(std::int32_t port) { return valid(port) ? g_ports[port].sampling : nullptr; }

} // namespace pl
