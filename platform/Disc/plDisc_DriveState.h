#pragma once
// The disc drive's state: the files it holds, the faults it is to meet, its
// statistics and its status. The drive works on it and the test backend's
// controls (plDisc_Sim.h) set it; nothing else includes this header.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Disc/plDisc_Sim.h"

namespace pl
{

enum class DiscSource
{
    None,   // no such file (removed, or not found under the root)
    Memory, // bytes registered by the host
    Host,   // a file below the disc-root folder
};

struct DiscEntry
{
    std::string key;
    DiscSource source = DiscSource::None;
    std::vector<std::uint8_t> bytes;
    std::string hostPath;
    std::uint32_t generation = 0; // root generation of a Host lookup
};

struct DiscDrive
{
    std::mutex mutex;
    // Entry numbers stay valid for the process: a removed file leaves its
    // slot empty, and adding it again (or finding it again on the host)
    // reuses the slot.
    std::vector<DiscEntry> entries;
    std::unordered_map<std::string, std::int32_t> index; // key -> entry number
    std::uint32_t busyPolls = 0;
    std::uint32_t failAfter = 0;
    std::uint32_t failCount = 0;
    std::int32_t failState = DISC_STATE_FATAL_ERROR;
    DiscStats stats;
};

DiscDrive& discDrive();
// A path as the drive looks it up: no leading separators, '/' between
// components, lower case.
std::string discMakeKey(const char* path);
// The entry number of key, or -1; with the drive's mutex held.
std::int32_t discFindLocked(DiscDrive& d, const std::string& key);
// A new empty entry for key; with the drive's mutex held.
std::int32_t discAddLocked(DiscDrive& d, const std::string& key);

struct DiscDriveStatus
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

DiscDriveStatus& discDriveStatus();

} // namespace pl
