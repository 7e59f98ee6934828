/*
 * Turns paths into stable entry numbers, opens files by entry and carries out reads that advance
 * only when polled. Starting a read checks it and records it in the file's command block; status
 * polls then count it down, and the poll that ends it fetches the bytes from memory or the host
 * file. The shared drive object holds entries, fault counters and statistics under one mutex,
 * which callers of the Locked functions must already hold. A file is opened before it is read, and
 * polling has to continue past a reported drive error for the data to arrive.
 */
#include "platform/Disc/plDisc_DriveState.h"

#include <cctype>
#include <cstring>

#include "platform/Disc/plDisc_Folder.h"

namespace pl
{

DiscDrive& discDrive()
{
    // Built on first use, so calls made while other static objects initialise still find it ready.
    static DiscDrive d;
    return d;
}

// A null path, or one of separators alone, gives an empty key; "\Foo\Bar.DAT" gives "foo/bar.dat".
std::string discMakeKey(const char* path)
{
    std::string key;
    if (!path)
        return key;
    while (*path == '/' || *path == '\\')
        ++path;
    for (; *path; ++path)
    {
        const char c = (*path == '\\') ? '/' : *path;
        // Passing a negative char to tolower is undefined, hence the unsigned char step.
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return key;
}

// Also finds slots whose source is None, so callers must check the source before using the entry.
std::int32_t discFindLocked(DiscDrive& d, const std::string& key)
{
    const auto it = d.index.find(key);
    return it == d.index.end() ? -1 : it->second;
}

// The key must not be indexed yet: emplace would keep the old number and strand the new slot.
// Growing the vector can move entries, so references taken earlier become invalid.
std::int32_t discAddLocked(DiscDrive& d, const std::string& key)
{
    d.entries.push_back(DiscEntry{key, DiscSource::None, {}, {}, 0});
    const auto e = static_cast<std::int32_t>(d.entries.size() - 1);
    d.index.emplace(key, e);
    return e;
}

namespace
{

bool presentLocked(const DiscDrive& d, std::int32_t entry)
{
    return entry >= 0 && static_cast<std::size_t>(entry) < d.entries.size() &&
           d.entries[entry].source != DiscSource::None;
}

// Copies the bytes of a finished transfer; the part past the file's end
// reads as zeros.
void deliverLocked(DiscDrive& d, DiscCommandBlock& block)
{
    // The file is looked at only now, so an entry removed after the read began delivers zeros.
    auto* out = static_cast<std::uint8_t*>(block.destination);
    std::int64_t have = 0;
    if (presentLocked(d, block.entry))
    {
        const DiscEntry& e = d.entries[block.entry];
        if (e.source == DiscSource::Memory)
        {
            if (block.offset < e.bytes.size())
            {
                // For a 40-byte file read at offset 32 for 64 bytes, have is 8 and the memset
                // below clears the other 56.
                have = static_cast<std::int64_t>(e.bytes.size()) - block.offset;
                if (have > block.length)
                    have = block.length;
                std::memcpy(out, e.bytes.data() + block.offset, static_cast<std::size_t>(have));
            }
        }
        else
        {
            have = discHostFileRead(e.hostPath, out, block.length, block.offset);
            if (have < 0)
                have = 0;
        }
    }
    std::memset(out + have, 0, block.length - static_cast<std::size_t>(have));
    d.stats.bytes += block.length;
    // Counts the zero fill too, so the callback receives the full requested length.
    block.transferred = block.length;
    block.destination = nullptr;
}

// Arms the command rather than ending it: the given state stays hidden in finalState until the
// polls run out.
void finish(DiscCommandBlock& block, std::int32_t state, std::uint32_t polls)
{
    block.finalState = state;
    block.transferred = 0;
    block.pollsLeft = polls;
    block.recovering = false;
    block.state = DISC_STATE_BUSY; // settled by the polls
}

} // namespace

std::int32_t discConvertPathToEntry(const char* path)
{
    const std::string key = discMakeKey(path);
    if (key.empty())
        return -1;
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    std::int32_t e = discFindLocked(d, key);
    // Memory entries win before the host folder is consulted, which is how they shadow files
    // there.
    if (e >= 0 && d.entries[e].source == DiscSource::Memory)
        return e;
    // Read before resolving: if the generation moves on meanwhile, the older number is stored and
    // the next lookup resolves again.
    const std::uint32_t generation = discRootGeneration();
    if (e >= 0 && d.entries[e].source == DiscSource::Host && d.entries[e].generation == generation)
        return e;
    std::string hostPath;
    if (!discResolveInRoot(key, hostPath))
    {
        // The slot and its number remain, so files opened earlier through it are refused new reads
        // until it is found again.
        if (e >= 0)
            d.entries[e].source = DiscSource::None;
        return -1;
    }
    if (e < 0)
        e = discAddLocked(d, key);
    // Taken after the possible add, which may have moved the entries.
    DiscEntry& entry = d.entries[e];
    entry.source = DiscSource::Host;
    entry.hostPath = hostPath;
    entry.generation = generation;
    return e;
}

// On failure info is left untouched; on success it is wholly reset, command block included. The -1
// of a failed path lookup is rejected here, which lets discOpen chain the two calls.
bool discFastOpen(std::int32_t entry, DiscFileInfo* info)
{
    if (!info)
        return false;
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    if (!presentLocked(d, entry))
        return false;
    std::uint32_t length = 0;
    const DiscEntry& e = d.entries[entry];
    if (e.source == DiscSource::Memory)
        length = static_cast<std::uint32_t>(e.bytes.size());
    else if (!discHostFileLength(e.hostPath, length))
        return false;
    *info = DiscFileInfo{};
    info->entry = entry;
    info->length = length;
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
    DiscDrive& d = discDrive();
    std::lock_guard<std::mutex> guard(d.mutex);
    DiscCommandBlock& block = info->block;
    block.callback = callback;
    block.destination = nullptr;
    // A null destination would pass the modulus test, so it is checked separately. A length of
    // zero is accepted.
    const bool aligned = destination && reinterpret_cast<std::uintptr_t>(destination) % DISC_TRANSFER_ALIGN == 0 &&
                         length % DISC_TRANSFER_ALIGN == 0 && offset % DISC_OFFSET_ALIGN == 0;
    const bool known = info->open && presentLocked(d, info->entry);
    if (!aligned || !known)
    {
        ++d.stats.refused;
        // With a settled state, later polls just return the error and the callback does not run.
        block.finalState = block.state = DISC_STATE_FATAL_ERROR;
        block.pollsLeft = 0;
        block.transferred = 0;
        block.recovering = false;
        return false;
    }
    ++d.stats.reads;
    d.stats.lastOffset = offset;
    d.stats.lastLength = length;
    block.destination = destination;
    block.length = length;
    block.offset = offset;
    block.entry = info->entry;
    std::int32_t end = DISC_STATE_END;
    // With failAfter 2 and failCount 1, two accepted reads succeed, the third fails and the fourth
    // succeeds. Refused reads returned earlier and use up neither counter.
    if (d.failAfter == 0 && d.failCount > 0)
    {
        --d.failCount;
        ++d.stats.failed;
        end = d.failState;
    }
    else if (d.failAfter > 0)
        --d.failAfter;
    finish(block, end, d.busyPolls);
    return true;
}

std::int32_t discGetCommandBlockStatus(DiscCommandBlock* block)
{
    if (!block)
        return DISC_STATE_FATAL_ERROR;
    DiscCallback callback = nullptr;
    std::int32_t state;
    {
        DiscDrive& d = discDrive();
        std::lock_guard<std::mutex> guard(d.mutex);
        if (block->recovering)
        {
            // The drive has recovered from the error it reported: the
            // command goes on and ends now.
            block->recovering = false;
            // The last poll left the state busy, so the branch below runs and delivers the data on
            // this same poll.
            block->finalState = DISC_STATE_END;
            block->pollsLeft = 0;
        }
        if (block->state == DISC_STATE_BUSY || block->state == DISC_STATE_WAITING)
        {
            // With 3 busy polls the caller sees waiting, then busy, then the final state; with 0
            // or 1 the first poll ends the command.
            if (block->pollsLeft > 0)
                --block->pollsLeft;
            if (block->pollsLeft > 0)
            {
                // Busy and waiting alternate, as a drive that queues does.
                block->state = (block->pollsLeft % 2) ? DISC_STATE_BUSY : DISC_STATE_WAITING;
            }
            else
            {
                block->state = block->finalState;
                if (block->state == DISC_STATE_END)
                {
                    if (block->destination)
                        deliverLocked(d, *block);
                    // Only noted here and called after the lock is released: the mutex is not
                    // recursive, so a callback that starts another read would otherwise deadlock.
                    callback = block->callback;
                }
                else if (block->state == DISC_STATE_CANCELED)
                {
                    block->destination = nullptr;
                    callback = block->callback;
                }
                else
                {
                    // A drive error: reported once, then the command resumes.
                    block->recovering = true;
                    block->state = block->finalState;
                }
            }
        }
        // Copied before the block goes back to busy, so the caller still gets the error.
        state = block->state;
        if (block->recovering)
        {
            // Leave the reported error visible for this poll only.
            block->state = DISC_STATE_BUSY;
        }
    }
    if (callback)
        // Every command block is the first member of the file it reads.
        callback(state == DISC_STATE_END ? static_cast<std::int32_t>(block->transferred) : -1,
                 reinterpret_cast<DiscFileInfo*>(block));
    return state;
}

} // namespace pl
