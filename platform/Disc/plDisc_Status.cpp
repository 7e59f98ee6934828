/*
 * Plays the drive's overall status and runs one disc check at a time, both from one shared record.
 * A check starts in discCheckDiskAsync, is counted down by discPollCheckDisk and ends in
 * checkDone, which goes through the interrupt queue and so may run later than the poll that raised
 * it.
 */
#include "platform/Disc/plDisc_DriveState.h"

#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

DiscDriveStatus& discDriveStatus()
{
    static DiscDriveStatus s;
    return s;
}

std::int32_t discGetDriveStatus()
{
    DiscDriveStatus& s = discDriveStatus();
    ++s.polls;
    // The hook runs before the script is read, so a status it sets is answered by this same poll.
    if (s.hook)
        s.hook(s.polls, s.hookUser);
    if (s.next < s.script.size())
        return s.script[s.next++];
    return s.steady;
}

bool discCheckDiskAsync(DiscCommandBlock* block, DiscCheckCallback callback)
{
    DiscDriveStatus& s = discDriveStatus();
    if (!block || !s.checkCanStart || s.checkBlock)
        return false;
    ++s.checks;
    *block = DiscCommandBlock();
    block->state = DISC_STATE_BUSY;
    block->finalState = DISC_STATE_END;
    block->pollsLeft = s.checkBusyPolls;
    s.checkBlock = block;
    s.checkCallback = callback;
    // Latched at the start: an outcome set while this check runs affects only later ones.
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
    DiscDriveStatus& s = discDriveStatus();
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
    DiscDriveStatus& s = discDriveStatus();
    if (block != s.checkBlock)
        return block->state;
    if (block->pollsLeft > 0)
        --block->pollsLeft;
    // With pollsLeft 3, two polls answer busy and the third raises the interrupt.
    if (block->pollsLeft > 0)
        return block->state;
    raiseInterrupt(&checkDone, block);
    pollInterrupts();
    // Read after the callback, which may have started a new check on this block.
    return block->state;
}

} // namespace pl
