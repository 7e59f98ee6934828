#include "platform/Disc/plDisc_Drive.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace pl
{

namespace
{

struct Entry
{
    std::string key;
    std::vector<std::uint8_t> bytes;
    bool present = false;
};

struct Drive
{
    std::mutex mutex;
    // Entry numbers stay valid for the process: a removed file leaves its
    // slot empty, and adding it again reuses the slot.
    std::vector<Entry> entries;
    std::uint32_t busyPolls = 0;
    std::uint32_t failAfter = 0;
    std::uint32_t failCount = 0;
    std::int32_t failState = DISC_STATE_FATAL_ERROR;
    DiscStats stats;
};

Drive& drive()
{
    static Drive d;
    return d;
}

std::string makeKey(const char* path)
{
    std::string key;
    if (!path)
        return key;
    while (*path == '/' || *path == '\\')
        ++path;
    for (; *path; ++path)
    {
        const char c = (*path == '\\') ? '/' : *path;
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return key;
}

std::int32_t findLocked(Drive& d, const std::string& key)
{
    for (std::size_t i = 0; i < d.entries.size(); ++i)
        if (d.entries[i].key == key)
            return static_cast<std::int32_t>(i);
    return -1;
}

void finish(DiscCommandBlock& block, std::int32_t state, std::uint32_t transferred, std::uint32_t polls)
{
    block.finalState = state;
    block.transferred = transferred;
    block.pollsLeft = polls;
    block.state = polls ? DISC_STATE_BUSY : state;
}

} // namespace

std::int32_t discConvertPathToEntry(const char* path)
{
    const std::string key = makeKey(path);
    if (key.empty())
        return -1;
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    const std::int32_t e = findLocked(d, key);
    return (e >= 0 && d.entries[e].present) ? e : -1;
}

bool discFastOpen(std::int32_t entry, DiscFileInfo* info)
{
    if (!info)
        return false;
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    if (entry < 0 || static_cast<std::size_t>(entry) >= d.entries.size() || !d.entries[entry].present)
        return false;
    *info = DiscFileInfo{};
    info->entry = entry;
    info->length = static_cast<std::uint32_t>(d.entries[entry].bytes.size());
    info->open = true;
    return true;
}

bool discOpen(const char* path, DiscFileInfo* info) { return discFastOpen(discConvertPathToEntry(path), info); }

bool discClose(DiscFileInfo* info)
{
    if (!info || !info->open)
        return false;
    info->open = false;
    return true;
}

bool discReadAsync(DiscFileInfo* info, void* destination, std::uint32_t length, std::uint32_t offset,
                   DiscCallback callback, std::int32_t)
{
    if (!info)
        return false;
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    DiscCommandBlock& block = info->block;
    block.callback = callback;
    const bool aligned = destination && reinterpret_cast<std::uintptr_t>(destination) % DISC_TRANSFER_ALIGN == 0 &&
                         length % DISC_TRANSFER_ALIGN == 0 && offset % DISC_OFFSET_ALIGN == 0;
    const bool known = info->open && info->entry >= 0 && static_cast<std::size_t>(info->entry) < d.entries.size() &&
                       d.entries[info->entry].present;
    if (!aligned || !known)
    {
        ++d.stats.refused;
        finish(block, DISC_STATE_FATAL_ERROR, 0, 0);
        return false;
    }
    ++d.stats.reads;
    d.stats.lastOffset = offset;
    d.stats.lastLength = length;
    if (d.failAfter == 0 && d.failCount > 0)
    {
        --d.failCount;
        ++d.stats.failed;
        finish(block, d.failState, 0, d.busyPolls);
        return true;
    }
    if (d.failAfter > 0)
        --d.failAfter;
    const std::vector<std::uint8_t>& bytes = d.entries[info->entry].bytes;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::uint32_t have = 0;
    if (offset < bytes.size())
    {
        have = static_cast<std::uint32_t>(bytes.size()) - offset;
        if (have > length)
            have = length;
        std::memcpy(out, bytes.data() + offset, have);
    }
    std::memset(out + have, 0, length - have);
    d.stats.bytes += length;
    finish(block, DISC_STATE_END, length, d.busyPolls);
    return true;
}

std::int32_t discGetCommandBlockStatus(DiscCommandBlock* block)
{
    if (!block)
        return DISC_STATE_FATAL_ERROR;
    DiscCallback callback = nullptr;
    std::int32_t state;
    {
        Drive& d = drive();
        std::lock_guard<std::mutex> guard(d.mutex);
        if (block->pollsLeft > 0 && --block->pollsLeft == 0)
        {
            block->state = block->finalState;
            callback = block->callback;
        }
        else if (block->pollsLeft > 0)
        {
            // Busy and waiting alternate, as a drive that queues does.
            block->state = (block->pollsLeft % 2) ? DISC_STATE_BUSY : DISC_STATE_WAITING;
        }
        state = block->state;
    }
    if (callback)
        // Every command block is the first member of the file it reads.
        callback(state == DISC_STATE_END ? static_cast<std::int32_t>(block->transferred) : -1,
                 reinterpret_cast<DiscFileInfo*>(block));
    return state;
}

bool discAddFile(const char* path, const void* data, std::size_t size)
{
    const std::string key = makeKey(path);
    if (key.empty() || (size > 0 && !data) || size > 0xFFFFFFFFu)
        return false;
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    std::int32_t e = findLocked(d, key);
    if (e < 0)
    {
        d.entries.push_back(Entry{key, {}, false});
        e = static_cast<std::int32_t>(d.entries.size() - 1);
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    d.entries[e].bytes.assign(p, p + size);
    d.entries[e].present = true;
    return true;
}

bool discRemoveFile(const char* path)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    const std::int32_t e = findLocked(d, makeKey(path));
    if (e < 0 || !d.entries[e].present)
        return false;
    d.entries[e].present = false;
    d.entries[e].bytes.clear();
    return true;
}

void discRemoveAllFiles()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    for (Entry& e : d.entries)
    {
        e.present = false;
        e.bytes.clear();
    }
}

void discSetBusyPolls(std::uint32_t busyPolls)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.busyPolls = busyPolls;
}

void discFailReads(std::uint32_t count, std::int32_t state, std::uint32_t after)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.failCount = count;
    d.failState = state;
    d.failAfter = after;
}

void discClearFaults()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.busyPolls = 0;
    d.failCount = 0;
    d.failAfter = 0;
    d.failState = DISC_STATE_FATAL_ERROR;
}

DiscStats discGetStats()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    return d.stats;
}

void discResetStats()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.stats = DiscStats{};
}

} // namespace pl
