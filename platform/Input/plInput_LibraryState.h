#pragma once
// The controller library's state: its allocator and work area, each port's
// settings, the open queries and the callbacks installed. The library works
// on it and the test backend's controls (plInput_Sim.h) read it; nothing else
// includes this header.
#include <cstdint>

#include "platform/Input/plInput_Sim.h"

namespace pl
{

struct PadOpenQuery
{
    bool open = false;
    PadInfo* info = nullptr;
    PadInfoCallback callback = nullptr;
};

struct PadLibrary
{
    PadAllocFunction allocate = nullptr;
    PadFreeFunction release = nullptr;
    void* workArea = nullptr;
    bool started = false;
    bool setUp = false;
    PadPortSettings settings[PAD_PORT_COUNT];
    PadOpenQuery queries[PAD_PORT_COUNT];
};

PadLibrary& padLibrary();

struct PadPortCallbacks
{
    PadConnectCallback connect = nullptr;
    PadExtensionCallback extension = nullptr;
    PadSamplingCallback sampling = nullptr;
};

// The callbacks of the PAD_PORT_COUNT ports.
PadPortCallbacks* padPortCallbacks();

inline bool padValidPort(std::int32_t port)
{
    return port >= 0 && port < PAD_PORT_COUNT;
}

} // namespace pl
