/*
 * Checks port numbers, keeps the state of each port in one PadLibrary and passes the rest to the
 * current pad source. After padInit, each padGetLibraryStatus call moves the source's set-up on
 * until it is done. An information query is noted by padRequestInfo and finished by padInterrupt,
 * which fetches the source's answer and runs the callback. padProbe and padRead raise that
 * interrupt before their own work, so a callback may run inside either call.
 */
#include "platform/Input/plInput_Wpad.h"

#include "platform/Input/plInput_LibraryState.h"
#include "platform/Input/plInput_Sim.h"

#include "platform/System/plSystem_Interrupts.h"
#include "platform/Time/plTime_Clock.h"

namespace pl
{

namespace
{
// What the library takes for itself when it starts.
constexpr std::uint32_t WORK_AREA_SIZE = 0x1000;

// Used until a source is set and again after padSetSource(nullptr), so g_source is never null and
// no call has to check it.
NullPadSource g_nullSource;
PadSource* g_source = &g_nullSource;

void dropQueries()
{
    for (PadOpenQuery& query : padLibrary().queries)
        query = PadOpenQuery();
}
} // namespace

PadLibrary& padLibrary()
{
    // Built at the first call, so code that runs during static initialisation can use it as well.
    static PadLibrary library;
    return library;
}

// ---------------------------------------------------------------------------
// Library

void padRegisterAllocator(PadAllocFunction allocate, PadFreeFunction release)
{
    padLibrary().allocate = allocate;
    padLibrary().release = release;
}

void padInit()
{
    // A repeated call must not reset setUp, or a running library would report PAD_LIBRARY_STARTING
    // again.
    if (padLibrary().started)
        return;
    padLibrary().started = true;
    padLibrary().setUp = false;
    // With no allocator registered the library still starts, without a work area. One registered
    // later is not asked, since a repeated padInit returns above.
    if (padLibrary().allocate && !padLibrary().workArea)
        padLibrary().workArea = padLibrary().allocate(WORK_AREA_SIZE);
}

std::int32_t padGetLibraryStatus()
{
    if (!padLibrary().started)
        return PAD_LIBRARY_OFF;
    // The first true is kept, so the source is not polled again after it.
    if (!padLibrary().setUp)
        padLibrary().setUp = g_source->pollSetUp();
    return padLibrary().setUp ? PAD_LIBRARY_SET_UP : PAD_LIBRARY_STARTING;
}

void padSetAccelerationParams(std::int32_t port, float playRadius, float sensitivity)
{
    if (!padValidPort(port))
        return;
    PadPortSettings& s = padLibrary().settings[port];
    s.accParamsSet = true;
    s.playRadius = playRadius;
    s.sensitivity = sensitivity;
}

void padSetPointer(std::int32_t port, bool on)
{
    if (padValidPort(port))
        padLibrary().settings[port].pointer = on;
}

void padSetAimingMode(std::int32_t port, bool on)
{
    if (padValidPort(port))
        padLibrary().settings[port].aiming = on;
}

bool padIsSpeakerOn(std::int32_t port)
{
    return padValidPort(port) && g_source->isSpeakerOn(port);
}

void padSwitchSpeakerOff(std::int32_t port)
{
    if (padValidPort(port))
        g_source->switchSpeakerOff(port);
}

std::int32_t padProbe(std::int32_t port, std::uint32_t* deviceType)
{
    padDeliverCallbacks();
    if (!padValidPort(port))
        return PAD_NO_CONTROLLER;
    // The source works on a local copy, which keeps the caller's value untouched on an error and
    // lets deviceType be null.
    std::uint32_t type = deviceType ? *deviceType : 0;
    const std::int32_t result = g_source->probe(port, type);
    if (result == PAD_OK && deviceType)
        *deviceType = type;
    return result;
}

std::uint32_t padRead(std::int32_t port, PadStatus* buffer, std::uint32_t maxCount)
{
    padDeliverCallbacks();
    if (!padValidPort(port) || !buffer || maxCount == 0)
        return 0;
    if (maxCount > PAD_HELD_RECORDS)
        maxCount = PAD_HELD_RECORDS;
    return g_source->read(port, buffer, maxCount);
}

void padControlMotor(std::int32_t port, bool on)
{
    if (padValidPort(port))
        g_source->setMotor(port, on);
}

std::int32_t padRequestInfo(std::int32_t port, PadInfo* info, PadInfoCallback callback)
{
    if (!padValidPort(port))
        return PAD_NO_CONTROLLER;
    PadOpenQuery& query = padLibrary().queries[port];
    // One query per port: a second is refused here before the source hears of it, so the first
    // keeps its info and callback.
    if (query.open)
        return PAD_BUSY;
    const std::int32_t result = g_source->startInfoQuery(port);
    if (result != PAD_OK)
        return result;
    // Noted only once the source has accepted, so a query that fails to start leaves the slot free
    // and its callback does not run.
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
        PadOpenQuery& query = padLibrary().queries[port];
        if (!query.open)
            continue;
        PadInfo answer;
        std::int32_t result = PAD_TRANSFER_ERROR;
        // No answer yet: the query stays open and the next delivery asks again.
        if (!g_source->answerInfoQuery(port, answer, result))
            continue;
        const PadOpenQuery done = query;
        // The slot is freed before the callback runs, so the callback can start a new query of the
        // same port. The copy still holds the finished query's info and callback.
        query = PadOpenQuery();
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
    // Open queries were started on the old source, so the new one must not be asked for their
    // answers. They end without a callback.
    dropQueries();
    g_source = source ? source : &g_nullSource;
}

PadSource& padGetSource()
{
    return *g_source;
}

PadStatus padRestingRecord(std::uint32_t held)
{
    PadStatus status;
    status.held = held;
    // Each value matches its vector: (0, -1, 0) has length 1. Speeds and stick keep their zeros.
    status.acc = PadVector{0.0f, -1.0f, 0.0f};
    status.accValue = 1.0f;
    status.nunchukAcc = PadVector{0.0f, -1.0f, 0.0f};
    status.nunchukAccValue = 1.0f;
    return status;
}

} // namespace pl
