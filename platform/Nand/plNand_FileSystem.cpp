/*
 * Keeps a title's saves as regular files in one host folder and holds them to block and entry
 * limits. The folder is scanned again for each room query, creation and write, so there are no
 * running totals to keep in step. nandInit has to succeed before files can be listed, created,
 * deleted or opened. A reading handle works on the file itself, a writing handle on a temporary
 * file that nandCommit renames into place and nandClose deletes. Folder, limits, injected faults
 * and counters live in the single NandState.
 */
#include "platform/Nand/plNand_State.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Host/plHost_Options.h"
#include "platform/Log/plLog_Channel.h"

namespace pl
{
namespace
{

// The game shows a player only that a save failed; the host's reason (a
// folder that is a file, or read-only, or a full disk) goes to the log, once
// a session, with the folder it concerns. Answers code, for the caller to
// return; errno is the host call's.
std::int32_t hostFailure(std::int32_t code, const char* doing)
{
    // Saved first because logging may change errno, and restored below for callers that look at it
    // afterwards.
    const int reason = errno;
    NandState& s = nandState();
    if (!s.hostFailureReported)
    {
        s.hostFailureReported = true;
        logLine(LogLevel::Error, "Nand", "quorvel: the save folder \"%s\" cannot be used: %s failed (%s)",
                s.folder.c_str(), doing, std::strerror(reason));
    }
    errno = reason;
    return code;
}

bool validName(const char* name)
{
    // Refusing a leading dot also keeps ".", ".." and the temporary files out of scan, which
    // filters with this same test.
    if (!name || name[0] == '\0' || name[0] == '.')
        return false;
    std::size_t n = 0;
    for (; name[n] != '\0'; ++n)
    {
        const unsigned char c = static_cast<unsigned char>(name[n]);
        // The thirteenth character fails here, so an accepted name and its NUL fit NandFile::name
        // and the strcpy calls in the open functions cannot overrun it.
        if (n >= NAND_NAME_MAX || c < 0x21 || c > 0x7E || c == '/' || c == '\\')
            return false;
    }
    return true;
}

// Expects a name that has passed validName; handles carry one that was checked when they were
// opened.
std::string pathOf(const char* name)
{
    return nandState().folder + "/" + name;
}
// "save.bin" becomes ".save.bin.tmp" in the same folder, which keeps the commit's rename within
// one directory and lets isTempName recognise leftovers.
std::string tempPathOf(const char* name)
{
    return nandState().folder + "/." + name + ".tmp";
}

std::string defaultFolder() { return hostSaveFolder(); }

bool makeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // Makes each parent in turn: "/a/b" gives "/a" at 2 and "/a/b" at 4. Starting at 1 skips the
    // empty part before a leading slash.
    for (std::size_t at = 1; at <= path.size(); ++at)
    {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // mkdir answers EEXIST for a plain file too, so the final path is checked to be a folder;
    // ENOTDIR gives hostFailure a reason to log.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool isTempName(const char* name)
{
    const std::size_t n = std::strlen(name);
    // The length test asks for at least one character between the dot and ".tmp", and keeps name +
    // n - 4 inside the string for short names.
    return name[0] == '.' && n > 5 && std::strcmp(name + n - 4, ".tmp") == 0;
}

// The files the game can see, sorted by name, with their sizes.
struct tEntry
{
    std::string name;
    std::uint64_t size;
};

bool scan(std::vector<tEntry>& entries)
{
    entries.clear();
    DIR* dir = ::opendir(nandState().folder.c_str());
    if (!dir)
    {
        hostFailure(NAND_ERROR_ACCESS, "reading the folder");
        return false;
    }
    while (const dirent* d = ::readdir(dir))
    {
        if (!validName(d->d_name))
            continue;
        struct stat st;
        // Symbolic links are not followed and so not counted, in line with the opens, which refuse
        // them. An entry that vanishes during the scan is skipped as well.
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        entries.push_back({d->d_name, static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(dir);
    // readdir promises no order; sorting gives nandListFiles a repeatable one.
    std::sort(entries.begin(), entries.end(),
              [](const tEntry& a, const tEntry& b) { return a.name < b.name; });
    return true;
}

// Blocks and entries the title's files use, leaving out the file `except`.
bool usage(const char* except, std::uint64_t& blocks, std::uint64_t& entries)
{
    std::vector<tEntry> list;
    if (!scan(list))
        return false;
    blocks = 0;
    entries = 0;
    for (const tEntry& e : list)
    {
        if (except && e.name == except)
            continue;
        blocks += nandBlocksFor(e.size);
        ++entries;
    }
    return true;
}

// The title's own files count against both pairs of limits. A total equal to a limit still fits:
// with 1000 blocks used and an area limit of 1024, 24 more answer 0 and 25 set
// NAND_ROOM_AREA_BLOCKS. The 64-bit sums keep a large 32-bit request from wrapping round.
std::uint32_t roomAnswer(std::uint64_t usedBlocks, std::uint64_t usedEntries, std::uint64_t blocks,
                         std::uint64_t entries)
{
    const NandLimits& l = nandState().limits;
    std::uint32_t answer = 0;
    if (usedBlocks + blocks > l.areaBlocks)
        answer |= NAND_ROOM_AREA_BLOCKS;
    if (usedEntries + entries > l.areaEntries)
        answer |= NAND_ROOM_AREA_ENTRIES;
    if (usedBlocks + blocks > l.memoryBlocks)
        answer |= NAND_ROOM_MEMORY_BLOCKS;
    if (usedEntries + entries > l.memoryEntries)
        answer |= NAND_ROOM_MEMORY_ENTRIES;
    return answer;
}

bool openHandle(const NandFile* file)
{
    return file && file->descriptor >= 0;
}

// Needs an open handle. It clears safeWrite, so a caller that still has to know the kind of handle
// reads that first.
void closeHandle(NandFile* file)
{
    ::close(file->descriptor);
    file->descriptor = -1;
    file->safeWrite = false;
    file->position = 0;
}

} // namespace

NandState& nandState()
{
    // Built on first use, so it is ready whatever order other static objects are constructed in.
    static NandState s;
    return s;
}

std::string nandChosenFolder()
{
    return nandState().explicitFolder.empty() ? defaultFolder() : nandState().explicitFolder;
}

std::int32_t nandInit()
{
    NandState& s = nandState();
    // Cleared up front so that a failed second nandInit leaves the save area refused instead of
    // running on the earlier success.
    s.initialised = false;
    s.folder = nandChosenFolder();
    // "/tmp/save//" becomes "/tmp/save", while a lone "/" stays as it is.
    while (s.folder.size() > 1 && s.folder.back() == '/')
        s.folder.pop_back();
    s.hostFailureReported = false;
    if (!makeFolders(s.folder))
        return hostFailure(NAND_ERROR_ACCESS, "making the folder");
    if (DIR* dir = ::opendir(s.folder.c_str()))
    {
        // Names are gathered before anything is deleted, because what readdir returns is
        // unspecified for entries removed during the walk. A failed unlink is ignored; opening the
        // same name for safe writing truncates the leftover.
        std::vector<std::string> stale;
        while (const dirent* d = ::readdir(dir))
            if (isTempName(d->d_name))
                stale.push_back(d->d_name);
        ::closedir(dir);
        for (const std::string& name : stale)
            ::unlink((s.folder + "/" + name).c_str());
    }
    else
        return hostFailure(NAND_ERROR_ACCESS, "reading the folder");
    s.initialised = true;
    return NAND_OK;
}

std::int32_t nandGetFreeSpace(std::uint32_t* blocks, std::uint32_t* entries)
{
    if (!nandState().initialised)
        return NAND_ERROR_NOT_INITIALISED;
    std::uint64_t usedBlocks, usedEntries;
    if (!usage(nullptr, usedBlocks, usedEntries))
        return NAND_ERROR_ACCESS;
    const NandLimits& l = nandState().limits;
    // Blocks and entries take their minimum separately, so one may be bound by the area and the
    // other by the memory. Files already in the folder can exceed a limit; with a limit of 800 and
    // 900 used the answer is 0, not a wrapped difference.
    const std::uint64_t limitBlocks = std::min(l.areaBlocks, l.memoryBlocks);
    const std::uint64_t limitEntries = std::min(l.areaEntries, l.memoryEntries);
    if (blocks)
        *blocks = static_cast<std::uint32_t>(usedBlocks >= limitBlocks ? 0 : limitBlocks - usedBlocks);
    if (entries)
        *entries = static_cast<std::uint32_t>(usedEntries >= limitEntries ? 0 : limitEntries - usedEntries);
    return NAND_OK;
}

std::int32_t nandCheckRoom(std::uint32_t blocks, std::uint32_t entries, std::uint32_t* answer)
{
    // Counted before the checks, so refused calls are included.
    ++nandState().stats.roomChecks;
    if (!answer)
        return NAND_ERROR_INVALID;
    if (!nandState().initialised)
        return NAND_ERROR_NOT_INITIALISED;
    std::uint64_t usedBlocks, usedEntries;
    if (!usage(nullptr, usedBlocks, usedEntries))
        return NAND_ERROR_ACCESS;
    *answer = roomAnswer(usedBlocks, usedEntries, blocks, entries);
    return NAND_OK;
}

std::int32_t nandListFiles(char* names, std::uint32_t* count)
{
    if (!count)
        return NAND_ERROR_INVALID;
    if (!nandState().initialised)
        return NAND_ERROR_NOT_INITIALISED;
    std::vector<tEntry> list;
    if (!scan(list))
        return NAND_ERROR_ACCESS;
    if (!names)
    {
        *count = static_cast<std::uint32_t>(list.size());
        return NAND_OK;
    }
    // The caller's *count is the room in names, so the buffer needs up to 13 bytes for each. Names
    // are packed, not padded: "a.bin" and "b" take 6 and 2 bytes.
    const std::uint32_t n = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(list.size()));
    char* out = names;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        std::memcpy(out, list[i].name.c_str(), list[i].name.size() + 1);
        out += list[i].name.size() + 1;
    }
    *count = n;
    return NAND_OK;
}

std::int32_t nandCreateFile(const char* name)
{
    NandState& s = nandState();
    if (!validName(name))
        return NAND_ERROR_INVALID;
    if (!s.initialised)
        return NAND_ERROR_NOT_INITIALISED;
    struct stat st;
    // lstat looks at the name itself, so a dangling symbolic link also counts as existing.
    if (::lstat(pathOf(name).c_str(), &st) == 0)
        return NAND_ERROR_EXISTS;
    if (s.faults[NAND_FAULT_NO_ENTRIES].hit())
        return NAND_ERROR_NO_ENTRIES;
    std::uint64_t usedBlocks, usedEntries;
    if (!usage(nullptr, usedBlocks, usedEntries))
        return NAND_ERROR_ACCESS;
    // An empty file takes no blocks, only an entry. The mask drops the block bits, which would be
    // set anyway if the folder were already over its block limit.
    if (roomAnswer(usedBlocks, usedEntries, 0, 1) & (NAND_ROOM_AREA_ENTRIES | NAND_ROOM_MEMORY_ENTRIES))
        return NAND_ERROR_NO_ENTRIES;
    // O_EXCL catches a file that appeared after the lstat above, which is then reported as
    // existing and not as a host failure.
    const int fd = ::open(pathOf(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? NAND_ERROR_EXISTS : hostFailure(NAND_ERROR_ACCESS, "creating a file");
    ::close(fd);
    return NAND_OK;
}

std::int32_t nandDeleteFile(const char* name)
{
    if (!validName(name))
        return NAND_ERROR_INVALID;
    if (!nandState().initialised)
        return NAND_ERROR_NOT_INITIALISED;
    // Only the name goes: a handle already open for reading can still read the data until it is
    // closed.
    if (::unlink(pathOf(name).c_str()) != 0)
        return errno == ENOENT ? NAND_ERROR_NOT_FOUND : NAND_ERROR_ACCESS;
    return NAND_OK;
}

std::int32_t nandOpenForReading(const char* name, NandFile* file)
{
    // A handle that is still open is refused, since overwriting its descriptor would leak it.
    if (!validName(name) || !file || openHandle(file))
        return NAND_ERROR_INVALID;
    if (!nandState().initialised)
        return NAND_ERROR_NOT_INITIALISED;
    const int fd = ::open(pathOf(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? NAND_ERROR_NOT_FOUND : NAND_ERROR_ACCESS;
    struct stat st;
    // The size bound keeps nandGetLength and the position within 32 bits.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > UINT32_MAX)
    {
        ::close(fd);
        return NAND_ERROR_ACCESS;
    }
    if (nandState().faults[NAND_FAULT_CORRUPT_FILE].hit())
    {
        ::close(fd);
        return NAND_ERROR_CORRUPT;
    }
    file->descriptor = fd;
    file->safeWrite = false;
    file->position = 0;
    std::strcpy(file->name, name);
    return NAND_OK;
}

std::int32_t nandOpenForSafeWriting(const char* name, NandFile* file)
{
    if (!validName(name) || !file || openHandle(file))
        return NAND_ERROR_INVALID;
    if (!nandState().initialised)
        return NAND_ERROR_NOT_INITIALISED;
    struct stat st;
    // The old file is only checked, never opened or changed; its content plays no part in the new
    // one.
    if (::lstat(pathOf(name).c_str(), &st) != 0)
        return errno == ENOENT ? NAND_ERROR_NOT_FOUND : NAND_ERROR_ACCESS;
    if (!S_ISREG(st.st_mode))
        return NAND_ERROR_ACCESS;
    // O_TRUNC drops whatever an earlier unfinished write left under the same temporary name.
    const int fd =
        ::open(tempPathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return hostFailure(NAND_ERROR_ACCESS, "opening a file for writing");
    file->descriptor = fd;
    file->safeWrite = true;
    file->position = 0;
    std::strcpy(file->name, name);
    return NAND_OK;
}

std::int32_t nandRead(NandFile* file, void* buffer, std::uint32_t length)
{
    // The count comes back as a positive int32, with negatives kept for errors, hence the
    // INT32_MAX bound.
    if (!openHandle(file) || file->safeWrite || (!buffer && length) || length > INT32_MAX)
        return NAND_ERROR_INVALID;
    std::uint32_t done = 0;
    while (done < length)
    {
        // read may deliver less than asked or be interrupted by a signal, so it repeats until the
        // length is reached or 0 marks the end of the file.
        const ssize_t n = ::read(file->descriptor, static_cast<char*>(buffer) + done, length - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return NAND_ERROR_IO;
        }
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    file->position += done;
    return static_cast<std::int32_t>(done);
}

std::int32_t nandWrite(NandFile* file, const void* data, std::uint32_t length)
{
    NandState& s = nandState();
    ++s.stats.writes;
    if (!openHandle(file) || !file->safeWrite || (!data && length) || length > INT32_MAX)
        return NAND_ERROR_INVALID;
    // Added in 64 bits so that passing the 32-bit limit is detected instead of wrapping.
    const std::uint64_t end = static_cast<std::uint64_t>(file->position) + length;
    if (end > UINT32_MAX || s.faults[NAND_FAULT_NO_SPACE].hit())
        return NAND_ERROR_NO_SPACE;
    // The room the file will take once committed, in place of its old size.
    std::uint64_t usedBlocks, usedEntries;
    // scan skips dot names, so the temporary file is not counted and its future size is added by
    // hand. Replacing a file of 40,000 bytes (3 blocks) with 10,000 more at position 20,000 frees
    // the 3 and asks for 2, for 30,000 bytes.
    if (!usage(file->name, usedBlocks, usedEntries))
        return NAND_ERROR_ACCESS;
    if (roomAnswer(usedBlocks, usedEntries, nandBlocksFor(end), 0) &
        (NAND_ROOM_AREA_BLOCKS | NAND_ROOM_MEMORY_BLOCKS))
        return NAND_ERROR_NO_SPACE;
    std::uint32_t toWrite = length;
    // The injected error acts like a transfer that broke off: a write of 1000 bytes stores 500,
    // moves the position by 500 and answers NAND_ERROR_IO.
    const bool cutShort = s.faults[NAND_FAULT_WRITE_ERROR].hit();
    if (cutShort)
        toWrite = length / 2;
    std::uint32_t done = 0;
    while (done < toWrite)
    {
        const ssize_t n = ::write(file->descriptor, static_cast<const char*>(data) + done, toWrite - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            // Keeps the position equal to what reached the file before the failure.
            file->position += done;
            return hostFailure(errno == ENOSPC ? NAND_ERROR_NO_SPACE : NAND_ERROR_IO, "writing a file");
        }
        done += static_cast<std::uint32_t>(n);
    }
    file->position += done;
    if (cutShort)
        return NAND_ERROR_IO;
    return static_cast<std::int32_t>(done);
}

std::int32_t nandGetLength(NandFile* file, std::uint32_t* length)
{
    if (!openHandle(file) || !length)
        return NAND_ERROR_INVALID;
    struct stat st;
    // For a safe write this measures the temporary file, so it gives the new content so far and
    // not the previous file's length.
    if (::fstat(file->descriptor, &st) != 0 || st.st_size > UINT32_MAX)
        return NAND_ERROR_ACCESS;
    *length = static_cast<std::uint32_t>(st.st_size);
    return NAND_OK;
}

std::int32_t nandCommit(NandFile* file)
{
    if (!openHandle(file) || !file->safeWrite)
        return NAND_ERROR_INVALID;
    const std::string temp = tempPathOf(file->name);
    const std::string target = pathOf(file->name);
    // The data is flushed before the rename, so that after a crash the real name does not point at
    // content that never reached the disk.
    const bool flushed = ::fsync(file->descriptor) == 0;
    closeHandle(file);
    // A failed flush short-circuits the rename, leaving the previous file in place.
    if (!flushed || ::rename(temp.c_str(), target.c_str()) != 0)
    {
        // Logged before the unlink, which could change errno.
        hostFailure(NAND_ERROR_IO, flushed ? "replacing a file" : "flushing a file");
        ::unlink(temp.c_str());
        ++nandState().stats.abandoned;
        return NAND_ERROR_IO;
    }
    // Makes the rename itself durable.
    const int dir = ::open(nandState().folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place here, so failing to open or flush the folder does not
    // turn the commit into an error.
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    ++nandState().stats.commits;
    return NAND_OK;
}

std::int32_t nandClose(NandFile* file)
{
    if (!openHandle(file))
        return NAND_ERROR_INVALID;
    // Read before closeHandle clears it; otherwise the temporary file would stay behind and the
    // abandoned write go uncounted.
    const bool abandon = file->safeWrite;
    const std::string temp = abandon ? tempPathOf(file->name) : std::string();
    closeHandle(file);
    if (abandon)
    {
        ::unlink(temp.c_str());
        ++nandState().stats.abandoned;
    }
    return NAND_OK;
}

} // namespace pl
