#pragma once
// Host stand-in for the console's disc drive. The disc's files come from two
// places: files registered in memory by path (tests), and the disc-root
// folder on the host (plDisc_Folder.h), whose files are found by path when
// first asked for and read from the host file when a transfer ends. Memory
// files shadow folder files of the same path.
//
// Reads go the way the drive reads: whole 32-byte blocks into 32-byte-aligned
// memory, started and then polled for their state; the bytes arrive when a
// poll reports the command finished (a read past a file's end delivers zeros
// for the missing bytes). Tests can make the drive busy for a while, make
// reads end cancelled (final, nothing delivered) or hit a drive error (the
// error is reported by one poll, then the drive recovers and the command
// goes on to its end, as the console's drive does after the error screen).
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

// Host side: files in memory (the bytes are copied).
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

} // namespace pl
