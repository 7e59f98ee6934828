#pragma once
// The console's disc drive (DVD): files by path, asynchronous reads, the
// drive's own status (what the drive is doing as a whole, as opposed to the
// state of one read) and the disc check that tells whether the inserted disc
// is this program's.
//
// The disc's files come from the disc-root folder on the host
// (plDisc_Folder.h), whose files are found by path when first asked for and
// read from the host file when a transfer ends, and, in tests, from files
// registered in memory by path, which shadow folder files of the same path.
//
// Reads go the way the drive reads: whole 32-byte blocks into 32-byte-aligned
// memory, started and then polled for their state; the bytes arrive when a
// poll reports the command finished (a read past a file's end delivers zeros
// for the missing bytes).
//
// What a backend provides:
//
//   call                 host backend                         sim backend
//   files                the --data folder                    the same, and files in memory (plDisc_Sim.h)
//   discReadAsync/poll   read at the poll that ends it        the same; busy polls, cancelled reads and
//                                                             drive errors as a test injects them
//   discGetDriveStatus   idle                                 idle, or the statuses a test scripts
//   disc check           identified at the first poll         as the test sets it
#include <cstddef>
#include <cstdint>

namespace pl
{

// States a disc command reports while it is polled.
enum DiscState : std::int32_t
{
    DISC_STATE_FATAL_ERROR = -1,
    DISC_STATE_END = 0,
    DISC_STATE_BUSY = 1,
    DISC_STATE_WAITING = 2,
    DISC_STATE_COVER_OPEN = 5,
    DISC_STATE_WRONG_DISK = 6,
    DISC_STATE_CANCELED = 10,
    DISC_STATE_RETRY = 11,
};

constexpr std::uint32_t DISC_TRANSFER_ALIGN = 32;  // destination alignment and length granularity
constexpr std::uint32_t DISC_OFFSET_ALIGN = 4;     // file offsets the drive accepts

struct DiscFileInfo;
using DiscCallback = void (*)(std::int32_t result, DiscFileInfo* info);

struct DiscCommandBlock
{
    std::int32_t state = DISC_STATE_END;
    std::int32_t finalState = DISC_STATE_END;
    std::uint32_t pollsLeft = 0;
    std::uint32_t transferred = 0;
    DiscCallback callback = nullptr;
    // The transfer in flight: written when the command ends.
    void* destination = nullptr;
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    std::int32_t entry = -1;
    // Set while a drive error is being reported: the command resumes after.
    bool recovering = false;
};

struct DiscFileInfo
{
    DiscCommandBlock block;
    std::int32_t entry = -1;
    std::uint32_t length = 0;
    bool open = false;
};

// Path lookup: "/" and "\" are the same separator, a leading separator (the
// disc's root) is optional and letters compare without case. -1 when no such
// file exists, and for paths that could leave the disc root (".." or "."
// components, a drive name with ':').
std::int32_t discConvertPathToEntry(const char* path);
bool discFastOpen(std::int32_t entry, DiscFileInfo* info);
bool discOpen(const char* path, DiscFileInfo* info);
bool discClose(DiscFileInfo* info);

// Starts reading length bytes at offset into destination. The destination
// must be 32-byte aligned, the length a multiple of 32 and the offset a
// multiple of 4; a request that breaks this (or names a closed file) is
// refused: answers false and its command ends in DISC_STATE_FATAL_ERROR.
bool discReadAsync(DiscFileInfo* info, void* destination, std::uint32_t length, std::uint32_t offset,
                   DiscCallback callback, std::int32_t priority);
// The command's state; each poll of a busy command brings it nearer its end,
// and the poll that ends it delivers the bytes.
std::int32_t discGetCommandBlockStatus(DiscCommandBlock* block);

// ---------------------------------------------------------------------------
// The drive as a whole and the disc check.

// Drive statuses beyond the command states above (which the drive status
// shares: -1 fatal error, 0 idle, 1 busy, 5 cover open, 6 wrong disc,
// 11 retrying).
constexpr std::int32_t DISC_STATE_NO_DISK = 4;

// One poll of the drive's status.
std::int32_t discGetDriveStatus();

// The disc check. Starting it answers false when the drive cannot take the
// command (the callback will never run). Once started, the command ends at
// a later poll of discPollCheckDisk; that poll runs the callback with 1 when
// the disc was identified as this program's, else 0. Like every
// interrupt-time callback of the host, it is an interrupt
// (platform/System/plSystem_Interrupts.h) and runs only while interrupts
// are enabled: a poll with interrupts masked leaves it for the next
// delivery point.
using DiscCheckCallback = void (*)(std::int32_t result, DiscCommandBlock* block);
bool discCheckDiskAsync(DiscCommandBlock* block, DiscCheckCallback callback);
// Brings the check nearer its end; answers the command's state.
std::int32_t discPollCheckDisk(DiscCommandBlock* block);

} // namespace pl
