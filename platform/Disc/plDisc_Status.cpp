#include "platform/Disc/plDisc_Sim.h"

#include <vector>

#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{

struct DriveStatus
{
    std::int32_t steady = DISC_STATE_END;
    std::vector<std::int32_t> script;
    std::size_t next = 0;
    std::uint32_t polls = 0;
    DiscStatusPollHook hook = nullptr;
    void* hookUser = nullptr;

    bool checkCanStart = true;
    bool checkIdentified = true;
    std::uint32_t checkBusyPolls = 1;
    std::uint32_t checks = 0;
    // The check in progress (one at a time, like the drive's command queue
    // for this command).
    DiscCommandBlock* checkBlock = nullptr;
    DiscCheckCallback checkCallback = nullptr;
    bool checkIdentifiedNow = false;
};

DriveStatus& status()
{
    static DriveStatus s;
    return s;
}

} // namespace

std::int32_t discGetDriveStatus()
{
    DriveStatus& s = status();
    ++s.polls;
    if (s.hook)
        s.hook(s.polls, s.hookUser);
    if (s.next < s.script.size())
        return s.script[s.next++];
    return s.steady;
}

void discSetDriveStatus(std::int32_t value)
{
    DriveStatus& s = status();
    s.script.clear();
    s.next = 0;
    s.steady = value;
}

void discScriptDriveStatus(const std::int32_t* statuses, std::size_t count, std::int32_t then)
{
    DriveStatus& s = status();
    s.script.assign(statuses, statuses + (statuses ? count : 0));
    s.next = 0;
    s.steady = then;
}

void discSetDriveStatusHook(DiscStatusPollHook hook, void* user)
{
    DriveStatus& s = status();
    s.hook = hook;
    s.hookUser = hook ? user : nullptr;
}

std::uint32_t discGetDriveStatusPolls() { return status().polls; }

bool discCheckDiskAsync(DiscCommandBlock* block, DiscCheckCallback callback)
{
    DriveStatus& s = status();
    if (!block || !s.checkCanStart || s.checkBlock)
        return false;
    ++s.checks;
    *block = DiscCommandBlock();
    block->state = DISC_STATE_BUSY;
    block->finalState = DISC_STATE_END;
    block->pollsLeft = s.checkBusyPolls;
    s.checkBlock = block;
    s.checkCallback = callback;
    s.checkIdentifiedNow = s.checkIdentified;
    return true;
}

namespace
{
// The check's interrupt: the command ends. The block is idle before the
// callback runs, so the callback may start another check.
void checkDone(void* context)
{
    DiscCommandBlock* block = static_cast<DiscCommandBlock*>(context);
    DriveStatus& s = status();
    if (block != s.checkBlock)
        return;
    const DiscCheckCallback callback = s.checkCallback;
    const std::int32_t result = s.checkIdentifiedNow ? 1 : 0;
    block->state = block->finalState;
    s.checkBlock = nullptr;
    s.checkCallback = nullptr;
    if (callback)
        callback(result, block);
}
} // namespace

std::int32_t discPollCheckDisk(DiscCommandBlock* block)
{
    if (!block)
        return DISC_STATE_FATAL_ERROR;
    DriveStatus& s = status();
    if (block != s.checkBlock)
        return block->state;
    if (block->pollsLeft > 0)
        --block->pollsLeft;
    if (block->pollsLeft > 0)
        return block->state;
    raiseInterrupt(&checkDone, block);
    pollInterrupts();
    return block->state;
}

void discSetCheckDiskOutcome(bool canStart, bool identified, std::uint32_t busyPolls)
{
    DriveStatus& s = status();
    s.checkCanStart = canStart;
    s.checkIdentified = identified;
    s.checkBusyPolls = busyPolls;
}

std::uint32_t discGetCheckDiskCount() { return status().checks; }

void discResetDriveStatus() { status() = DriveStatus(); }

} // namespace pl
