#include "platform/Input/plInput_Wpad.h"

#include "platform/Input/plInput_Sim.h"

#include "platform/System/plSystem_Interrupts.h"
#include "platform/Time/plTime_Clock.h"

namespace pl
{

namespace
{
// What the library takes for itself when it starts.
constexpr std::uint32_t WORK_AREA_SIZE = 0x1000;

struct OpenQuery
{
    bool open = false;
    PadInfo* info = nullptr;
    PadInfoCallback callback = nullptr;
};

struct Library
{
    PadAllocFunction allocate = nullptr;
    PadFreeFunction release = nullptr;
    void* workArea = nullptr;
    bool started = false;
    bool setUp = false;
    PadPortSettings settings[PAD_PORT_COUNT];
    OpenQuery queries[PAD_PORT_COUNT];
};

Library g_library;
NullPadSource g_nullSource;
PadSource* g_source = &g_nullSource;

bool validPort(std::int32_t port)
{
    return port >= 0 && port < PAD_PORT_COUNT;
}

void dropQueries()
{
    for (OpenQuery& query : g_library.queries)
        query = OpenQuery();
}
} // namespace

// ---------------------------------------------------------------------------
// Library

void padRegisterAllocator(PadAllocFunction allocate, PadFreeFunction release)
{
    g_library.allocate = allocate;
    g_library.release = release;
}

void padInit()
{
    if (g_library.started)
        return;
    g_library.started = true;
    g_library.setUp = false;
    if (g_library.allocate && !g_library.workArea)
        g_library.workArea = g_library.allocate(WORK_AREA_SIZE);
}

std::int32_t padGetLibraryStatus()
{
    if (!g_library.started)
        return PAD_LIBRARY_OFF;
    if (!g_library.setUp)
        g_library.setUp = g_source->pollSetUp();
    return g_library.setUp ? PAD_LIBRARY_SET_UP : PAD_LIBRARY_STARTING;
}

void padSetAccelerationParams(std::int32_t port, float playRadius, float sensitivity)
{
    if (!validPort(port))
        return;
    PadPortSettings& s = g_library.settings[port];
    s.accParamsSet = true;
    s.playRadius = playRadius;
    s.sensitivity = sensitivity;
}

void padSetPointer(std::int32_t port, bool on)
{
    if (validPort(port))
        g_library.settings[port].pointer = on;
}

void padSetAimingMode(std::int32_t port, bool on)
{
    if (validPort(port))
        g_library.settings[port].aiming = on;
}

bool padIsSpeakerOn(std::int32_t port)
{
    return validPort(port) && g_source->isSpeakerOn(port);
}

void padSwitchSpeakerOff(std::int32_t port)
{
    if (validPort(port))
        g_source->switchSpeakerOff(port);
}

std::int32_t padProbe(std::int32_t port, std::uint32_t* deviceType)
{
    padDeliverCallbacks();
    if (!validPort(port))
        return PAD_NO_CONTROLLER;
    std::uint32_t type = deviceType ? *deviceType : 0;
    const std::int32_t result = g_source->probe(port, type);
    if (result == PAD_OK && deviceType)
        *deviceType = type;
    return result;
}

std::uint32_t padRead(std::int32_t port, PadStatus* buffer, std::uint32_t maxCount)
{
    padDeliverCallbacks();
    if (!validPort(port) || !buffer || maxCount == 0)
        return 0;
    if (maxCount > PAD_HELD_RECORDS)
        maxCount = PAD_HELD_RECORDS;
    return g_source->read(port, buffer, maxCount);
}

void padControlMotor(std::int32_t port, bool on)
{
    if (validPort(port))
        g_source->setMotor(port, on);
}

std::int32_t padRequestInfo(std::int32_t port, PadInfo* info, PadInfoCallback callback)
{
    if (!validPort(port))
        return PAD_NO_CONTROLLER;
    OpenQuery& query = g_library.queries[port];
    if (query.open)
        return PAD_BUSY;
    const std::int32_t result = g_source->startInfoQuery(port);
    if (result != PAD_OK)
        return result;
    query.open = true;
    query.info = info;
    query.callback = callback;
    return PAD_OK;
}

namespace
{
// The library's interrupt: runs the callbacks of answered queries.
void padInterrupt(void*)
{
    for (std::int32_t port = 0; port < PAD_PORT_COUNT; ++port)
    {
        OpenQuery& query = g_library.queries[port];
        if (!query.open)
            continue;
        PadInfo answer;
        std::int32_t result = PAD_TRANSFER_ERROR;
        if (!g_source->answerInfoQuery(port, answer, result))
            continue;
        const OpenQuery done = query;
        query = OpenQuery();
        if (result == PAD_OK && done.info)
            *done.info = answer;
        if (done.callback)
            done.callback(port, result);
    }
}
} // namespace

void padDeliverCallbacks()
{
    raiseInterrupt(&padInterrupt, nullptr);
    pollInterrupts();
}

void padSetSource(PadSource* source)
{
    dropQueries();
    g_source = source ? source : &g_nullSource;
}

PadSource& padGetSource()
{
    return *g_source;
}

PadPortSettings padGetPortSettings(std::int32_t port)
{
    return validPort(port) ? g_library.settings[port] : PadPortSettings();
}

void* padGetWorkArea()
{
    return g_library.workArea;
}

void padShutdown()
{
    if (g_library.workArea && g_library.release)
        g_library.release(g_library.workArea);
    g_library = Library();
}

PadStatus padRestingRecord(std::uint32_t held)
{
    PadStatus status;
    status.held = held;
    status.acc = PadVector{0.0f, -1.0f, 0.0f};
    status.accValue = 1.0f;
    status.nunchukAcc = PadVector{0.0f, -1.0f, 0.0f};
    status.nunchukAccValue = 1.0f;
    return status;
}

} // namespace pl
