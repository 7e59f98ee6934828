#pragma once
// Host stand-in for the console's disc drive: files are registered by path
// with their bytes and read the way the drive reads them, in whole 32-byte
// blocks into 32-byte-aligned memory. A read that runs past a file's end
// delivers zeros for the missing bytes. Reads are started and then polled
// for their state; tests can make the drive report busy for a while and make
// reads fail.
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
};

struct DiscFileInfo
{
    DiscCommandBlock block;
    std::int32_t entry = -1;
    std::uint32_t length = 0;
    bool open = false;
};

// Path lookup: "/" and "\" are the same separator, a leading separator is
// optional and letters compare without case. -1 when no such file exists.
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
// The command's state; each poll of a busy command brings it nearer its end.
std::int32_t discGetCommandBlockStatus(DiscCommandBlock* block);

// Host side: the files on the disc (the bytes are copied).
bool discAddFile(const char* path, const void* data, std::size_t size);
bool discRemoveFile(const char* path);
void discRemoveAllFiles();

// Fault injection: each read stays busy for busyPolls polls; after `after`
// further successful reads, the next `count` reads end in `state` and deliver
// nothing.
void discSetBusyPolls(std::uint32_t busyPolls);
void discFailReads(std::uint32_t count, std::int32_t state = DISC_STATE_FATAL_ERROR, std::uint32_t after = 0);
void discClearFaults();

struct DiscStats
{
    std::uint32_t reads = 0;          // reads started and accepted
    std::uint32_t refused = 0;        // requests that broke the drive's rules
    std::uint32_t failed = 0;         // reads ended by an injected fault
    std::uint64_t bytes = 0;          // bytes transferred
    std::uint32_t lastOffset = 0;
    std::uint32_t lastLength = 0;
};
DiscStats discGetStats();
void discResetStats();

} // namespace pl
