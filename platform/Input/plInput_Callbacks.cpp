/*
 * Keeps one static table of callbacks per port; each setter checks the port, then swaps the new
 * callback in and hands back the old one, so the caller can restore it later.
 */
#include "platform/Input/plInput_LibraryState.h"

namespace pl
{

namespace
{

template <class F>
F exchangeCallback(F& slot, F callback)
{
    const F previous = slot;
    slot = callback;
    return previous;
}

} // namespace

PadPortCallbacks* padPortCallbacks()
{
    // Built on the first call, each slot null from its member default.
    static PadPortCallbacks ports[PAD_PORT_COUNT];
    return ports;
}

PadConnectCallback padSetConnectCallback(std::int32_t port, PadConnectCallback callback)
{
    return padValidPort(port) ? exchangeCallback(padPortCallbacks()[port].connect, callback) : nullptr;
}

PadExtensionCallback padSetExtensionCallback(std::int32_t port, PadExtensionCallback callback)
{
    return padValidPort(port) ? exchangeCallback(padPortCallbacks()[port].extension, callback) : nullptr;
}

PadSamplingCallback padSetSamplingCallback(std::int32_t port, PadSamplingCallback callback)
{
    return padValidPort(port) ? exchangeCallback(padPortCallbacks()[port].sampling, callback) : nullptr;
}

} // namespace pl
