#pragma once
// Host stand-in for the drive's own status (what the drive is doing as a
// whole, as opposed to the state of one read) and for the disc check that
// tells whether the inserted disc is this program's.
//
// The status is played by the host or a test: a steady value, optionally
// preceded by a script of values answered one per poll. A poll hook lets a
// test act at a given poll (press RESET while an error screen waits, say).
#include <cstddef>
#include <cstdint>

#include "platform/Disc/plDisc_Drive.h"

namespace pl
{

// Drive statuses beyond the command states of plDisc_Drive.h (which the drive
// status shares: -1 fatal error, 0 idle, 1 busy, 5 cover open, 6 wrong disc,
// 11 retrying).
constexpr std::int32_t DISC_STATE_NO_DISK = 4;

// One poll of the drive's status.
std::int32_t discGetDriveStatus();

// Host side. The steady status answered once any script has run out; setting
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

// The disc check. Starting it answers false when the drive cannot take the
// command (the callback will never run). Once started, the command ends at
// the configured poll of discPollCheckDisk (0 and 1: the first); that poll
// runs the callback with 1 when the disc was identified as this program's,
// else 0. Like every interrupt-time callback of the host, it runs only while
// interrupts are enabled (platform/System/plSystem_Interrupts.h); a poll
// with interrupts masked leaves it waiting.
using DiscCheckCallback = void (*)(std::int32_t result, DiscCommandBlock* block);
bool discCheckDiskAsync(DiscCommandBlock* block, DiscCheckCallback callback);
// Brings the check nearer its end; answers the command's state.
std::int32_t discPollCheckDisk(DiscCommandBlock* block);
// How the next checks go (default: started, identified, ends at the first
// poll).
void discSetCheckDiskOutcome(bool canStart, bool identified, std::uint32_t busyPolls);
// Checks started since the last reset.
std::uint32_t discGetCheckDiskCount();

// Idle status, no script, no hook, poll and check counts 0, default check
// outcome, no check in progress.
void discResetDriveStatus();

} // namespace pl
