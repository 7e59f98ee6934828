#pragma once
// Test controls of the disc drive: files in memory, injected faults, the
// drive's statistics, a scripted drive status and the disc check's outcome.
// A poll hook lets a test act at a given poll (press RESET while an error
// screen waits, say).
#include <cstddef>
#include <cstdint>

#include "platform/Disc/plDisc_Drive.h"

namespace pl
{

// Files in memory (the bytes are copied).
bool discAddFile(const char* path, const void* data, std::size_t size);
bool discRemoveFile(const char* path);
void discRemoveAllFiles();

// Fault injection: each read stays busy for busyPolls polls; after `after`
// further reads, the next `count` reads meet `state`: DISC_STATE_CANCELED
// ends them with nothing delivered; any other state is a drive error that
// one poll reports before the drive recovers and finishes the read.
void discSetBusyPolls(std::uint32_t busyPolls);
void discFailReads(std::uint32_t count, std::int32_t state = DISC_STATE_FATAL_ERROR, std::uint32_t after = 0);
void discClearFaults();

struct DiscStats
{
    std::uint32_t reads = 0;          // reads started and accepted
    std::uint32_t refused = 0;        // requests that broke the drive's rules
    std::uint32_t failed = 0;         // reads that met an injected fault
    std::uint64_t bytes = 0;          // bytes transferred
    std::uint32_t lastOffset = 0;
    std::uint32_t lastLength = 0;
};
DiscStats discGetStats();
void discResetStats();

// The steady status answered once any script has run out; setting
// it drops the script.
void discSetDriveStatus(std::int32_t status);
// The next count polls answer statuses[0..count) in turn, then `then` is the
// steady status.
void discScriptDriveStatus(const std::int32_t* statuses, std::size_t count, std::int32_t then);
// Runs at the start of every poll, before the status is chosen; poll is the
// poll's number counted from 1 since the last reset. Null removes it.
using DiscStatusPollHook = void (*)(std::uint32_t poll, void* user);
void discSetDriveStatusHook(DiscStatusPollHook hook, void* user);
std::uint32_t discGetDriveStatusPolls();

// How the next checks go (default: started, identified, ends at the first
// poll).
void discSetCheckDiskOutcome(bool canStart, bool identified, std::uint32_t busyPolls);
// Checks started since the last reset.
std::uint32_t discGetCheckDiskCount();

// Idle status, no script, no hook, poll and check counts 0, default check
// outcome, no check in progress.
void discResetDriveStatus();

} // namespace pl
