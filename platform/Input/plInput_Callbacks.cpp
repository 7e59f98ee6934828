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

PortCallbacks g_portCallbacks[PORTS];

bool valid(std::int32_t port) { return port >= 0 && port < PORTS; }

template <class F>
F exchangeCallback(F& slot, F callback)
{
    const F previous = slot;
    slot = callback;
    return previous;
}

} // namespace

PadConnectCallback padSetConnectCallback(std::int32_t port, PadConnectCallback callback)
{
    return valid(port) ? exchangeCallback(g_portCallbacks[port].connect, callback) : nullptr;
}

PadExtensionCallback padSetExtensionCallback(std::int32_t port, PadExtensionCallback callback)
{
    return valid(port) ? exchangeCallback(g_portCallbacks[port].extension, callback) : nullptr;
}

PadSamplingCallback padSetSamplingCallback(std::int32_t port, PadSamplingCallback callback)
{
    return valid(port) ? exchangeCallback(g_portCallbacks[port].sampling, callback) : nullptr;
}

PadConnectCallback padGetConnectCallback(std::int32_t port)
{
    return valid(port) ? g_portCallbacks[port].connect : nullptr;
}
PadExtensionCallback padGetExtensionCallback(std::int32_t port)
{
    return valid(port) ? g_portCallbacks[port].extension : nullptr;
}
PadSamplingCallback padGetSamplingCallback(std::int32_t port)
{
    return valid(port) ? g_portCallbacks[port].sampling : nullptr;
}

} // namespace pl
