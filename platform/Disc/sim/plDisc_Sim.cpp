// The disc drive's test controls: files in memory, injected faults, the
// statistics, a scripted drive status and the disc check's outcome.
#include "platform/Disc/plDisc_Sim.h"

#include "platform/Disc/plDisc_DriveState.h"

namespace pl
{

bool discAddFile(const char* path, const void* data, std::size_t size)
{
    const std::string key = discMakeKey(path);
    // An empty file may come with null data; the size limit keeps lengths within 32 bits.
    if (key.empty() || (size > 0 && !data) || size > 0xFFFFFFFFu)
        return false;
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    // A path already in the table keeps its entry and index; its bytes and source are replaced.
    std::int32_t e = discFindLocked(d, key);
    if (e < 0)
        e = discAddLocked(d, key);
    const auto* p = static_cast<const std::uint8_t*>(data);
    d.entries[e].bytes.assign(p, p + size);
    d.entries[e].source = DiscSource::Memory;
    return true;
}

bool discRemoveFile(const char* path)
{
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    const std::int32_t e = discFindLocked(d, discMakeKey(path));
    // Only files added from memory can be removed here; an entry with another source is left
    // alone.
    if (e < 0 || d.entries[e].source != DiscSource::Memory)
        return false;
    // The entry itself stays in the table, so the indices of the others do not move.
    d.entries[e].source = DiscSource::None;
    d.entries[e].bytes.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory back.
    d.entries[e].bytes.shrink_to_fit();
    return true;
}

void discRemoveAllFiles()
{
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    for (DiscEntry& e : d.entries)
        if (e.source == DiscSource::Memory)
        {
            e.source = DiscSource::None;
            e.bytes.clear();
            e.bytes.shrink_to_fit();
        }
}

void discSetBusyPolls(std::uint32_t busyPolls)
{
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.busyPolls = busyPolls;
}

void discFailReads(std::uint32_t count, std::int32_t state, std::uint32_t after)
{
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    // Replaces an earlier fault plan instead of adding to it; the three values change under one
    // lock, so they are seen together.
    d.failCount = count;
    d.failState = state;
    d.failAfter = after;
}

void discClearFaults()
{
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.busyPolls = 0;
    d.failCount = 0;
    d.failAfter = 0;
    d.failState = DISC_STATE_FATAL_ERROR;
}

DiscStats discGetStats()
{
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    // Copied under the lock, so the counters all belong to the same moment.
    return d.stats;
}

void discResetStats()
{
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.stats = DiscStats{};
}

void discSetDriveStatus(std::int32_t value)
{
    DiscDriveStatus& s = discDriveStatus();
    s.script.clear();
    s.next = 0;
    s.steady = value;
}

void discScriptDriveStatus(const std::int32_t* statuses, std::size_t count, std::int32_t then)
{
    DiscDriveStatus& s = discDriveStatus();
    // Null statuses give an empty script whatever the count, leaving just the steady value. With
    // statuses {1, 5} and then 0, the polls answer 1, 5, 0, 0 and so on.
    s.script.assign(statuses, statuses + (statuses ? count : 0));
    s.next = 0;
    s.steady = then;
}

void discSetDriveStatusHook(DiscStatusPollHook hook, void* user)
{
    DiscDriveStatus& s = discDriveStatus();
    s.hook = hook;
    // Without a hook the user pointer is dropped too, so no stale pointer is kept.
    s.hookUser = hook ? user : nullptr;
}

std::uint32_t discGetDriveStatusPolls() { return discDriveStatus().polls; }

void discSetCheckDiskOutcome(bool canStart, bool identified, std::uint32_t busyPolls)
{
    DiscDriveStatus& s = discDriveStatus();
    // Read when a check starts, so one already in progress keeps its poll count and result.
    s.checkCanStart = canStart;
    s.checkIdentified = identified;
    s.checkBusyPolls = busyPolls;
}

std::uint32_t discGetCheckDiskCount() { return discDriveStatus().checks; }

// This also forgets a check in progress: its callback will not run, and polling its block just
// answers the state it was left in.
void discResetDriveStatus() { discDriveStatus() = DiscDriveStatus(); }

} // namespace pl
