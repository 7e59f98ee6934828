#pragma once
// Host stand-in for the Wii Remote libraries' notification callbacks: a
// Remote connected or disconnected, an extension plugged in or pulled out, a
// new sample taken. The host's pad source is polled instead, so nothing
// calls them; they are kept per port so that installing and removing them
// can be seen.
#include <cstdint>

namespace pl
{

using PadConnectCallback = void (*)(std::int32_t port, std::int32_t reason);
using PadExtensionCallback = void (*)(std::int32_t port, std::int32_t result);
using PadSamplingCallback = void (*)(std::int32_t port);

// Each answers the callback it replaces (null for a port outside 0 to 3,
// which is ignored).
PadConnectCallback padSetConnectCallback(std::int32_t port, PadConnectCallback callback);
PadExtensionCallback padSetExtensionCallback(std::int32_t port, PadExtensionCallback callback);
PadSamplingCallback padSetSamplingCallback(std::int32_t port, PadSamplingCallback callback);

PadConnectCallback padGetConnectCallback(std::int32_t port);
PadExtensionCallback padGetExtensionCallback(std::int32_t port);
PadSamplingCallback padGetSamplingCallback(std::int32_t port);

} // namespace pl
