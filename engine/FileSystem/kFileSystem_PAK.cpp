/*
 * Mounts an archive and serves its files both by blocking reads and by loads into a cache.
 * initialise checks the description and directory blocks and builds a table of entries in archive
 * order, which the name map and the cache blocks point into. A cached load is asked for with
 * requestAsyncLoad until it answers ASYNC_READY, then fetched with getAsyncFileData and given up
 * with releaseAsyncFileData. Neighbouring requests gather in one cache block, a run of entries
 * that stage 0 gives a pool buffer and reads in one transfer; onUpdate collects the result.
 * Blocking reads share one archive handle and first wait for running cache loads.
 */
#include "engine/FileSystem/kFileSystem_PAK.h"

#include <cstdarg>
#include <initializer_list>
#include <cstdio>

#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_Hooks.h"
#include "engine/FileSystem/kFileSystem_MemoryManagement.h"
#include "engine/TaskSystem/kTaskSystem.h"

namespace
{
// The bits the cache keeps in an entry's flags word. loadDirectory refuses a record that already
// has them set, since it would look requested or loaded from the start.
constexpr std::uint32_t RUN_TIME_BITS =
    kFileCacheBlock::ENTRY_PENDING | kFileCacheBlock::ENTRY_LOADED | kFileCacheBlock::ENTRY_REQUESTED;

// Reads a big-endian word byte by byte, so neither the host's byte order nor the alignment of p
// matters: 00 00 08 00 gives 2048.
std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Sectors from the entry's sector to the end of its data (at least 1).
std::uint64_t sectorsThrough(const kFileDirectoryFile& e)
{
    // With 2048-byte sectors, offset 2000 and size 100 reach byte 2100 and give 2 sectors; an
    // empty file at offset 0 gives 0, raised to 1. The 64-bit sum cannot wrap.
    const std::uint64_t bytes = std::uint64_t(e.offset) + e.size;
    const std::uint64_t n = (bytes + kFileCacheBlock::SECTOR_SIZE - 1) / kFileCacheBlock::SECTOR_SIZE;
    return n ? n : 1;
}
} // namespace

// ---------------------------------------------------------------------------
// Cache blocks

kFileCacheBlock::kFileCacheBlock(kFileSystemPAK* owner, kFileDirectoryFile* entry)
    : m_anchor(entry), m_first(entry), m_last(entry), m_loadedEnd(entry), m_owner(owner)
{
    // addFile marks only entries outside the current run as pending, and this entry already is the
    // run, so it is marked here.
    entry->flags |= ENTRY_PENDING;
    addFile(entry);
}

// Entries lie in one table in archive order, so stepping the pointer visits every file between two
// others. A bit in both set and clear ends up set.
void kFileCacheBlock::setRun(kFileDirectoryFile* from, kFileDirectoryFile* to, std::uint32_t set,
                             std::uint32_t clear, bool skipLoaded)
{
    for (kFileDirectoryFile* e = from; e <= to; ++e)
    {
        if (skipLoaded && (e->flags & ENTRY_LOADED))
            continue;
        e->flags = (e->flags & ~clear) | set;
    }
}

// Counts a reference and stretches the run to take in the entry and everything between. The files
// between are read along, pending but not requested. A run may only grow while it has no buffer,
// because the buffer is sized for the run and getFileData measures from m_first;
// calcSectorDistance guards this by answering NO_DISTANCE.
void kFileCacheBlock::addFile(kFileDirectoryFile* entry)
{
    entry->flags |= ENTRY_REQUESTED;
    ++m_references;
    if (entry < m_first)
    {
        setRun(entry, m_first - 1, ENTRY_PENDING, 0, true);
        m_first = entry;
        m_loadedEnd = entry;
    }
    else if (entry > m_last)
    {
        setRun(m_last + 1, entry, ENTRY_PENDING, 0, true);
        m_last = entry;
    }
}

// A run that starts at sector 10 and whose last entry sits at sector 12 and needs 2 sectors spans
// 12 + 2 - 10 = 4.
std::uint32_t kFileCacheBlock::runSectors() const
{
    const std::uint64_t n = std::uint64_t(m_last->sector) + sectorsThrough(*m_last) - m_first->sector;
    return n ? static_cast<std::uint32_t>(n) : 1;
}

// The pointer leads into the pool buffer and holds only until the block is flushed, which stage 0
// may do once the last reference is released.
const void* kFileCacheBlock::getFileData(const kFileDirectoryFile* entry) const
{
    if (!m_buffer || !holds(entry))
        return nullptr;
    if ((entry->flags & (ENTRY_LOADED | ENTRY_REQUESTED)) != (ENTRY_LOADED | ENTRY_REQUESTED))
        return nullptr;
    // The buffer begins at the start of m_first's sector, not at its data. With 2048-byte sectors
    // and m_first at sector 10, an entry at sector 12 and offset 512 lies 2 * 2048 + 512 = 4608
    // bytes in.
    return m_buffer + std::size_t(entry->sector - m_first->sector) * SECTOR_SIZE + entry->offset;
}

// Gives up the claim only; the bytes stay cached, and a later request can have them without a read
// until the block is flushed. Callers test ENTRY_REQUESTED first, or the count would drop twice
// for one request.
void kFileCacheBlock::releaseFileData(kFileDirectoryFile* entry)
{
    entry->flags &= ~ENTRY_REQUESTED;
    --m_references;
}

// Clears the bits of the whole run before freeing the buffer; otherwise its entries would still
// look loaded or requested after the block is gone. forceFlush alone leaves the bits as they are.
void kFileCacheBlock::flush()
{
    if (m_first)
        setRun(m_first, m_last, 0, RUN_TIME_BITS, false);
    forceFlush();
}

void kFileCacheBlock::forceFlush()
{
    if (m_allocation)
        kCachePool::free_memory(m_allocation);
    m_allocation = nullptr;
    m_buffer = nullptr;
    m_bufferSize = 0;
}

// Answers the number of bytes the run would span with the entry added, not a count of sectors.
// NO_DISTANCE means the block cannot take it: its buffer is already fixed, its transfer failed,
// the entry lies too far from the one the block began with, or the span would exceed MAX_SPAN.
std::uint32_t kFileCacheBlock::calcSectorDistance(const kFileDirectoryFile* entry) const
{
    if (m_buffer || m_failed)
        return NO_DISTANCE;
    const std::int64_t apart = std::int64_t(entry->sector) - std::int64_t(m_anchor->sector);
    if (apart > MAX_SECTOR_DISTANCE || apart < -std::int64_t(MAX_SECTOR_DISTANCE))
        return NO_DISTANCE;
    std::int64_t span;
    // With 2048-byte sectors, a run from sector 10, offset 0 and an entry at sector 12, offset
    // 512, size 1000 give 2 * 2048 + 512 + 1000 - 0 = 5608.
    if (entry > m_last)
        span = (std::int64_t(entry->sector) - m_first->sector) * SECTOR_SIZE + entry->offset + entry->size -
               m_first->offset;
    else
        span = (std::int64_t(m_last->sector) - entry->sector) * SECTOR_SIZE + m_last->offset + m_last->size -
               entry->offset;
    if (span > MAX_SPAN || span < 0)
        return NO_DISTANCE;
    return static_cast<std::uint32_t>(span);
}

// Can fail although enough bytes are free in total, when they do not lie together. The run itself
// is left as it was, so stage 0 can try again later.
bool kFileCacheBlock::allocateBuffer()
{
    const std::uint64_t size = std::uint64_t(runSectors()) * SECTOR_SIZE;
    m_bufferSize = 0;
    m_buffer = nullptr;
    if (size > kCachePool::total_free_memory())
        return false;
    m_allocation = kCachePool::allocate_memory(static_cast<std::uint32_t>(size));
    if (!m_allocation)
        return false;
    m_buffer = static_cast<unsigned char*>(m_allocation);
    m_bufferSize = static_cast<std::uint32_t>(size);
    return true;
}

void kFileCacheBlock::startLoad()
{
    if (!g_useCD)
        return;
    // Empty files have no bytes to read, and the last of them may start
    // exactly where the archive ends, where a read of its sector would find
    // nothing: such a run is loaded as it is.
    for (const kFileDirectoryFile* e = m_first; e <= m_last; ++e)
        if (e->size != 0)
        {
            // Sector numbers go to the reader unconverted, so SECTOR_SIZE here has to match the
            // reader's. If the archive is not open for asynchronous reading its handle is -1; the
            // read then fails and tickLoading marks the block failed.
            m_reader.startRead(m_buffer, m_first->sector, runSectors(), m_owner->getAsyncFile());
            return;
        }
    markLoaded();
}

void kFileCacheBlock::markLoaded()
{
    m_loadedEnd = m_last + 1;
    setRun(m_first, m_last, ENTRY_LOADED, ENTRY_PENDING, false);
}

// A failure leaves ENTRY_REQUESTED set. The next requestAsyncLoad for such a file drops the claim
// and answers ASYNC_NOT_FOUND, and stage 0 removes the block when no claims are left.
bool kFileCacheBlock::tickLoading()
{
    if (m_reader.pollCompletion())
    {
        markLoaded();
        return true;
    }
    const keReadResult state = m_reader.getState();
    if (state == READ_CANCELLED || state == READ_FAILED)
    {
        // No transfer into the buffer is running any more: give it back,
        // and let the requests fail instead of handing out its bytes.
        m_failed = true;
        setRun(m_first, m_last, 0, ENTRY_PENDING, false);
        forceFlush();
    }
    return false;
}

void kFileCacheBlock::abandon()
{
    // Waits for a running transfer. Freeing the pool memory first would let the drive write into
    // units already handed to another block.
    m_reader.abandon();
    forceFlush();
}

// ---------------------------------------------------------------------------
// The archive

const kTokenPath& kFileSystemPAK::cDefaultPakFileName()
{
    static const kTokenPath path("MAIN.PAK");
    return path;
}

kFileSystemPAK::kFileSystemPAK() = default;

kFileSystemPAK::~kFileSystemPAK()
{
    // Makes the asynchronous calls and the ticks return at once while the blocks are taken down.
    m_shuttingDown = true;
    // A buffer goes back to the pool only once no transfer into it runs.
    for (kFileCacheBlock& block : m_blocks)
        block.abandon();
    // Blocks point into m_entries, so they go before the table is freed.
    m_blocks.clear();
    stopTask();
    if (m_entries)
        kMemorySystem::get().free(m_entries);
    m_entries = nullptr;
    delete m_archive;
    m_archive = nullptr;
}

// Records the message and answers false, so that a caller can return its result directly. Text
// beyond 255 characters is cut off.
bool kFileSystemPAK::fail(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_error.printf("%s: %s", m_name.c_str(), text);
    m_failure = MOUNT_FAILURE_UNUSABLE;
    return false;
}

// A block is a length word, a version word and then length bytes; the length does not count the 8
// bytes before it. On success the caller owns block and has to free it through kMemorySystem; on
// failure it is null.
bool kFileSystemPAK::readBlock(kFile& file, const char* what, unsigned char*& block, std::uint32_t& length)
{
    block = nullptr;
    const std::int64_t at = file.tell();
    unsigned char word[4];
    if (file.read(word, 4) != 4)
        return fail("%s length at offset %lld: file ends", what, static_cast<long long>(at));
    length = be32(word);
    if (length == 0)
        return fail("%s length at offset %lld is 0", what, static_cast<long long>(at));
    if (file.read(word, 4) != 4)
        return fail("%s version at offset %lld: file ends", what, static_cast<long long>(at + 4));
    if (be32(word) != VERSION)
        return fail("%s version at offset %lld is %u, not %u", what, static_cast<long long>(at + 4), be32(word),
                    VERSION);
    // Checked before the allocation, so a damaged length cannot ask for more memory than the file
    // has bytes left.
    const std::int64_t left = file.size() - (at + 8);
    if (static_cast<std::int64_t>(length) > left)
        return fail("%s of %u bytes at offset %lld runs past the end of the file (%lld bytes left)", what, length,
                    static_cast<long long>(at + 8), static_cast<long long>(left));
    block = static_cast<unsigned char*>(kMemorySystem::get().malloc(length, 16, &getHeap()));
    if (!block)
        return fail("no memory for the %s (%u bytes)", what, length);
    if (file.read(block, length) != static_cast<std::int32_t>(length))
    {
        kMemorySystem::get().free(block);
        block = nullptr;
        return fail("%s at offset %lld: short read", what, static_cast<long long>(at + 8));
    }
    return true;
}

// Turns the directory, which is a record count, the records and then an area of names, into the
// entry table and the name map. A failure part way leaves both partly filled, and initialise
// clears them.
bool kFileSystemPAK::loadDirectory(const unsigned char* directory, std::uint32_t length, std::uint64_t dataStart,
                                   std::uint64_t archiveSize)
{
    if (length < 4)
        return fail("directory of %u bytes has no record count", length);
    const std::uint32_t count = be32(directory);
    // 64 bits are needed here: 0x40000000 records of 28 bytes make 0x700000000, whose low 32 bits
    // are 0, and such a count would otherwise pass the check below.
    const std::uint64_t table = 4 + std::uint64_t(count) * RECORD_SIZE;
    if (table > length)
        return fail("directory holds %u records of 28 bytes but is only %u bytes long", count, length);
    const unsigned char* names = directory + table;
    const std::uint32_t namesLength = length - static_cast<std::uint32_t>(table);

    // One word for the count, followed by the table. It must not move afterwards, because m_names
    // and the cache blocks keep pointers into it.
    m_entries = static_cast<std::uint32_t*>(
        kMemorySystem::get().malloc(4 + std::size_t(count) * sizeof(kFileDirectoryFile), 16, &getHeap()));
    if (!m_entries)
        return fail("no memory for %u directory entries", count);
    *m_entries = count;
    kFileDirectoryFile* list = entries();
    std::uint64_t previousEnd = dataStart;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* r = directory + 4 + std::size_t(i) * RECORD_SIZE;
        const std::uint64_t recordAt = 4 + std::uint64_t(i) * RECORD_SIZE;
        const std::uint32_t flags = be32(r);
        const std::uint32_t nameOffset = be32(r + 8);
        const std::uint64_t start = std::uint64_t(be32(r + 12)) * kFileCacheBlock::SECTOR_SIZE + be32(r + 16);
        const std::uint32_t size = be32(r + 24);
        if (flags & RUN_TIME_BITS)
            return fail("record %u (directory offset %llu): flags 0x%x use the reserved bits 0x700", i,
                        static_cast<unsigned long long>(recordAt), flags);
        // This makes table order the same as archive order, without overlaps. The cache relies on
        // it wherever it compares entry pointers or takes a run's sectors from its first and last
        // entries.
        if (start < previousEnd)
            return fail("record %u (directory offset %llu): data at %llu lies before the end of the previous "
                        "record's data or the directory (%llu)",
                        i, static_cast<unsigned long long>(recordAt), static_cast<unsigned long long>(start),
                        static_cast<unsigned long long>(previousEnd));
        if (start + size > archiveSize)
            return fail("record %u (directory offset %llu): data [%llu, %llu) runs past the end of the archive "
                        "(%llu bytes)",
                        i, static_cast<unsigned long long>(recordAt), static_cast<unsigned long long>(start),
                        static_cast<unsigned long long>(start + size), static_cast<unsigned long long>(archiveSize));
        previousEnd = start + size;
        if (nameOffset >= namesLength)
            return fail("record %u (directory offset %llu): name offset %u is outside the name area (%u bytes)", i,
                        static_cast<unsigned long long>(recordAt), nameOffset, namesLength);
        const unsigned char* name = names + nameOffset;
        const unsigned char* nul = name;
        // The search stops at the end of the name area, so path.set is never given a name that
        // runs out of the directory.
        while (nul < names + namesLength && *nul)
            ++nul;
        if (nul == names + namesLength)
            return fail("record %u (directory offset %llu): name at offset %u has no terminating NUL", i,
                        static_cast<unsigned long long>(recordAt), nameOffset);
        kTokenPath path;
        kString why;
        if (!path.set(reinterpret_cast<const char*>(name), &why) || path.isEmpty())
            return fail("record %u (directory offset %llu): bad name \"%.64s\"%s%s", i,
                        static_cast<unsigned long long>(recordAt), reinterpret_cast<const char*>(name),
                        why.isEmpty() ? "" : ": ", why.c_str());
        // Kept as sector and offset within it: every split reads the same.
        kFileDirectoryFile& e = list[i];
        // With 2048-byte sectors, a record of sector 3 and offset 5000 starts at 11144 and is kept
        // as sector 5, offset 904. The offset therefore stays below SECTOR_SIZE.
        e.flags = flags;
        e.sector = static_cast<std::uint32_t>(start / kFileCacheBlock::SECTOR_SIZE);
        e.offset = static_cast<std::uint32_t>(start % kFileCacheBlock::SECTOR_SIZE);
        e.size = size;
        // The first record of a name keeps it.
        if (m_names.insert(path, &e) == m_names.end())
            return fail("no memory for the name of record %u", i);
    }
    return true;
}

// m_valid turns true only as the last step, so a mount that fails part way leaves an archive that
// refuses opens and reads, with the reason in m_error and m_failure.
bool kFileSystemPAK::initialise(const kString& name)
{
    m_valid = false;
    m_directoryLoaded = false;
    m_error = "";
    m_failure = MOUNT_FAILURE_NONE;
    m_names.clear();
    if (m_entries)
        kMemorySystem::get().free(m_entries);
    m_entries = nullptr;
    delete m_archive;
    m_archive = nullptr;

    kFileSystem* fileSystem = kFileSystem::get();
    const kTokenPath path = name.isEmpty() ? cDefaultPakFileName() : kTokenPath(name);
    m_name = path.asString('\\');
    // The archive is not opened for asynchronous reading here. It has to be added to the reader
    // beforehand, otherwise m_asyncFile is -1 and cache loads fail while blocking reads still
    // work.
    const kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    m_asyncFile = reader ? reader->findAsyncFile(path) : -1;
    if (!fileSystem)
        return fail("no file system");
    m_archive = fileSystem->open(path, FILE_OPEN_READ, FILE_OPEN_MODE);
    if (!m_archive)
    {
        fail("not on the disc");
        // Set after the call to fail, which records MOUNT_FAILURE_UNUSABLE.
        m_failure = MOUNT_FAILURE_NOT_ON_DISC;
        return false;
    }
    const std::int64_t archiveSize = m_archive->size();

    unsigned char* description = nullptr;
    std::uint32_t descriptionLength = 0;
    if (!readBlock(*m_archive, "description", description, descriptionLength))
        return false;
    // Offset 4 in the block is offset 12 in the file, after the 8 bytes that precede the body.
    // Both tests are made before description is freed.
    const bool flagged = descriptionLength >= 8 && (be32(description + 4) & 1);
    const bool tooShort = descriptionLength < 8;
    kMemorySystem::get().free(description);
    if (tooShort)
        return fail("description of %u bytes has no flags word", descriptionLength);
    if (flagged)
        return fail("description flags (offset 12) have bit 0 set");

    unsigned char* directory = nullptr;
    std::uint32_t directoryLength = 0;
    if (!readBlock(*m_archive, "directory", directory, directoryLength))
        return false;
    // Two headers of 8 bytes plus both bodies: lengths of 8 and 1000 put the first possible data
    // at 1024.
    const std::uint64_t dataStart = 16ull + descriptionLength + directoryLength;
    const bool loaded = loadDirectory(directory, directoryLength, dataStart, static_cast<std::uint64_t>(archiveSize));
    kMemorySystem::get().free(directory);
    if (!loaded)
    {
        // The names point at entries, so they are dropped before the table.
        m_names.clear();
        if (m_entries)
            kMemorySystem::get().free(m_entries);
        m_entries = nullptr;
        return false;
    }

    m_directoryLoaded = true;
    kCachePool::init_memory_management(POOL_SIZE);
    if (kTaskSystem* tasks = kTaskSystem::get())
        tasks->executeContinuous(this, TASK_PRIORITY_NORMAL, kTaskSystem::tCompletion());
    m_shuttingDown = false;
    m_valid = true;
    return true;
}

bool kFileSystemPAK::exists(const kTokenPath& path) { return !path.isEmpty() && m_names.exists(path); }

// An unknown name and an empty file both give 0; exists tells them apart.
unsigned long kFileSystemPAK::size(const kTokenPath& path)
{
    if (path.isEmpty())
        return 0;
    auto it = m_names.find(path);
    return it == m_names.end() ? 0 : it->data()->size;
}

kFile* kFileSystemPAK::open(const kTokenPath& path, long flags, long)
{
    if (path.isEmpty() || (flags & FILE_FLAG_WRITE) || !m_valid)
        return nullptr;
    auto it = m_names.find(path);
    // A file with any of the low eight flag bits set cannot be opened. The cache's own bits,
    // 0x700, lie above them, so a cached file still can.
    if (it == m_names.end() || (it->data()->flags & 0xFF))
        return nullptr;
    auto* file = new (kManagedTask::getHeap()) kFilePAK();
    if (file)
        file->initialise(it->data(), this);
    return file;
}

// entry is written only together with ASYNC_FOUND. Without g_useCD a relative path is tried under
// the platform path, then the base path and only then as given, so a prefixed file wins over the
// plain name.
std::int32_t kFileSystemPAK::resolveFileName(const kTokenPath& path, kFileDirectoryFile*& entry)
{
    if (!m_directoryLoaded)
        return ASYNC_NOT_FOUND;
    if (path.isEmpty() || !m_valid)
        return ASYNC_INVALID;
    if (!g_useCD && !path.hasDriveLetter() && !path.isAbsolute())
    {
        for (const kTokenPath* prefix : {&kFileSystem::PLATFORM_PATH(), &kFileSystem::BASE_PATH()})
        {
            auto it = m_names.find(*prefix + path);
            if (it != m_names.end())
            {
                entry = it->data();
                return ASYNC_FOUND;
            }
        }
    }
    auto it = m_names.find(path);
    if (it == m_names.end())
        return ASYNC_NOT_FOUND;
    entry = it->data();
    return ASYNC_FOUND;
}

// tickLoading only collects what the reader already knows, so the loop has to poll the drive
// itself; otherwise a pending read would keep it spinning for ever.
void kFileSystemPAK::waitForCacheIdle()
{
    if (!g_useCD)
        return;
    for (bool busy = true; busy;)
    {
        busy = false;
        for (kFileCacheBlock& block : m_blocks)
            if (block.isLoading())
            {
                busy = true;
                block.tickLoading();
            }
        if (busy)
        {
            if (kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get())
                reader->pollAsyncReadRequests(true);
        }
    }
}

// offset counts from the start of the archive. Packed files share m_archive and its position, so
// the position is compared on each call and a seek is made only when it differs.
std::int32_t kFileSystemPAK::read(std::int64_t offset, void* buffer, unsigned long count)
{
    if (!m_valid || !m_archive)
        return -1;
    kFileSystemBlockingRead blocking;
    waitForCacheIdle();
    if (m_archive->tell() != offset)
        m_archive->lseek(offset, SEEKMODE_SET);
    return m_archive->read(buffer, count);
}

// ---------------------------------------------------------------------------
// Asynchronous loads

kFileCacheBlock* kFileSystemPAK::findExistingCacheBlock(const kFileDirectoryFile* entry)
{
    // Blocks are kept in archive order, so the first one that starts past the entry ends the
    // search.
    for (kFileCacheBlock& block : m_blocks)
    {
        if (block.getFirst() > entry)
            break;
        if (block.holds(entry))
            return &block;
    }
    return nullptr;
}

void kFileSystemPAK::dropRequest(kFileCacheBlock& block, kFileDirectoryFile* entry)
{
    if (entry->flags & kFileCacheBlock::ENTRY_REQUESTED)
        block.releaseFileData(entry);
}

// Meant to be called repeatedly: the first call claims the file and answers ASYNC_REQUESTED, later
// ones answer ASYNC_PENDING until the data is in, then ASYNC_READY. ENTRY_REQUESTED is a single
// bit, so several requesters of one file share one claim, and one release ends it for all of them.
std::int32_t kFileSystemPAK::requestAsyncLoad(const kTokenPath& path)
{
    if (m_shuttingDown)
        return ASYNC_SHUTTING_DOWN;
    kFileDirectoryFile* entry = nullptr;
    const std::int32_t code = resolveFileName(path, entry);
    if (code != ASYNC_FOUND)
        return code;
    kFileCacheBlock* holder = findExistingCacheBlock(entry);
    if (holder && holder->hasFailed())
    {
        // Its transfer failed: the request fails rather than wait for ever.
        dropRequest(*holder, entry);
        return ASYNC_NOT_FOUND;
    }
    constexpr std::uint32_t ready = kFileCacheBlock::ENTRY_LOADED | kFileCacheBlock::ENTRY_REQUESTED;
    if ((entry->flags & ready) == ready)
        return ASYNC_READY;
    if (entry->flags & kFileCacheBlock::ENTRY_REQUESTED)
        return ASYNC_PENDING;
    // A file whose sectors can never fit the pool is refused at once.
    if (sectorsThrough(*entry) * kFileCacheBlock::SECTOR_SIZE > POOL_SIZE)
        return ASYNC_NOT_FOUND;
    // The file lies in an existing run, either read along with others or released but not yet
    // flushed, so claiming it is enough.
    if (holder)
    {
        holder->addFile(entry);
        return ASYNC_REQUESTED;
    }

    std::uint32_t following = kFileCacheBlock::NO_DISTANCE;
    std::uint32_t preceding = kFileCacheBlock::NO_DISTANCE;
    kFileCacheBlock* next = nullptr;
    kFileCacheBlock* previous = nullptr;
    auto previousAt = m_blocks.end();
    bool nextIsFirst = false;
    // Finds the last block that ends before the entry and the first that starts after it. Only
    // these two can grow to reach it without running over another block.
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
    {
        if (it->getFirst() > entry)
        {
            next = &*it;
            following = it->calcSectorDistance(entry);
            nextIsFirst = it == m_blocks.begin();
            break;
        }
        if (it->getLast() < entry)
        {
            previous = &*it;
            previousAt = it;
            preceding = it->calcSectorDistance(entry);
        }
    }
    // Joins the neighbour whose grown run would be shorter: 40000 bytes with the next block
    // against 60000 with the previous one picks the next. A tie goes to the previous block.
    if (next && following < preceding)
        next->addFile(entry);
    else if (previous && preceding != kFileCacheBlock::NO_DISTANCE)
        previous->addFile(entry);
    else
    {
        // The constructor already marks the entry as pending and requested, which is why a failed
        // insertion has to undo the flags.
        const kFileCacheBlock block(this, entry);
        const bool added = (nextIsFirst || m_blocks.empty() || previousAt == m_blocks.end())
                               ? m_blocks.insertAfter(m_blocks.end(), block)
                               : m_blocks.insertAfter(previousAt, block);
        if (!added)
        {
            // No room for the block: forget the request, ask again later.
            entry->flags &= ~RUN_TIME_BITS;
            return ASYNC_SHUTTING_DOWN;
        }
    }
    return ASYNC_REQUESTED;
}

// Null means the data is not in the cache, or not yet. size may already hold the file's length in
// that case, so test the pointer and not the size.
const void* kFileSystemPAK::getAsyncFileData(const kTokenPath& path, unsigned long* size)
{
    if (m_shuttingDown)
        return nullptr;
    if (size)
        *size = 0;
    kFileDirectoryFile* entry = nullptr;
    if (resolveFileName(path, entry) != ASYNC_FOUND)
        return nullptr;
    kFileCacheBlock* block = findExistingCacheBlock(entry);
    if (!block)
        return nullptr;
    if (size)
        *size = entry->size;
    return block->getFileData(entry);
}

// Releasing a file before its load has started does not cancel the load; the block is still read
// and is flushed later like other unreferenced ones.
void kFileSystemPAK::releaseAsyncFileData(const kTokenPath& path)
{
    if (m_shuttingDown)
        return;
    kFileDirectoryFile* entry = nullptr;
    if (resolveFileName(path, entry) != ASYNC_FOUND)
        return;
    if (kFileCacheBlock* block = findExistingCacheBlock(entry))
        if (entry->flags & kFileCacheBlock::ENTRY_REQUESTED)
            block->releaseFileData(entry);
}

void kFileSystemPAK::onSetupStages()
{
    kABCHeap& heap = kManagedTask::getHeap();
    addStage(tStage(this, &kFileSystemPAK::tickAsyncLoading_stage0, heap));
    addStage(tStage(this, &kFileSystemPAK::tickAsyncLoading_stage1, heap));
}

// The age kept here is what stage 0 compares with LOAD_DELAY and DISCARD_AGE. Loads end only if
// pollAsyncReadRequests is called regularly as well, since tickLoading does not query the drive.
void kFileSystemPAK::onUpdate()
{
    if (m_shuttingDown)
        return;
    for (kFileCacheBlock& block : m_blocks)
    {
        block.age();
        if (g_useCD && block.isLoading())
            block.tickLoading();
    }
}

// Gives waiting blocks a buffer and starts their reads, and flushes blocks that nobody claims any
// more. When the pool runs short it stops starting loads and tries to make room first.
eStageResult kFileSystemPAK::tickAsyncLoading_stage0()
{
    if (m_shuttingDown)
        return STAGE_YIELD;
    bool outOfMemory = false;
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
    {
        kFileCacheBlock& block = *it;
        if (block.hasFailed())
        {
            // Kept while claims remain, so that requestAsyncLoad still finds the block and reports
            // the failure.
            if (block.getReferences() <= 0)
            {
                block.flush();
                it = m_blocks.remove(it);
            }
            continue;
        }
        // Until LOAD_DELAY has passed, neighbouring requests can still stretch the run; the buffer
        // allocated here fixes its extent.
        if (!block.isLoaded() && !block.hasBuffer() && block.getAge() > LOAD_DELAY)
        {
            if (!block.allocateBuffer())
            {
                outOfMemory = true;
                break;
            }
            block.startLoad();
        }
        else if (block.isLoaded() && block.getReferences() <= 0 && block.getAge() > DISCARD_AGE)
        {
            block.flush();
            it = m_blocks.remove(it);
        }
    }
    if (outOfMemory)
    {
        bool removed = false;
        // The pool is short, so loaded blocks without references go without waiting for
        // DISCARD_AGE. If none could go, another attempt would fail the same way until something
        // is released, hence STAGE_YIELD.
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->isLoaded() && it->getReferences() <= 0)
            {
                it->flush();
                it = m_blocks.remove(it);
                removed = true;
            }
        if (!removed)
            return STAGE_YIELD;
    }
    return m_blocks.empty() ? STAGE_YIELD : STAGE_AGAIN;
}

// ---------------------------------------------------------------------------
// Packed files

kFilePAK::~kFilePAK()
{
    if (!m_closed)
        close();
}

// Keeps a pointer into the archive's entry table, so the file must not be used after the archive
// is destroyed or mounted again.
bool kFilePAK::initialise(kFileDirectoryFile* entry, kFileSystemPAK* owner)
{
    m_entry = entry;
    m_owner = owner;
    m_start = std::int64_t(entry->sector) * kFileCacheBlock::SECTOR_SIZE + entry->offset;
    m_position = 0;
    m_closed = false;
    return true;
}

std::int32_t kFilePAK::read(void* buffer, unsigned long count)
{
    if (m_closed || !buffer)
        return -1;
    const std::int64_t remaining = std::int64_t(m_entry->size) - m_position;
    if (remaining <= 0)
        return 0;
    // In a file of 100 bytes at position 90, a count of 50 is cut to 10. The second limit keeps
    // the count within the signed 32-bit result.
    std::uint64_t n = count < static_cast<std::uint64_t>(remaining) ? count : static_cast<std::uint64_t>(remaining);
    if (n > 0x7FFFFFFF)
        n = 0x7FFFFFFF;
    const std::int32_t got = static_cast<kFileSystemPAK*>(m_owner)->read(m_start + m_position, buffer, n);
    if (got < 0)
        return -1;
    m_position += got;
    return got;
}

// Unlike a file read straight from the disc, the position is held between 0 and the size: in a
// file of 100 bytes, a seek to 10 past the end gives 100. An unknown mode answers -1 and leaves
// the position alone.
std::int64_t kFilePAK::lseek(std::int64_t offset, eSeekMode mode)
{
    if (m_closed)
        return -1;
    switch (mode)
    {
    case SEEKMODE_SET:
        m_position = offset;
        break;
    case SEEKMODE_CUR:
        m_position += offset;
        break;
    case SEEKMODE_END:
        m_position = std::int64_t(m_entry->size) + offset;
        break;
    default:
        return -1;
    }
    if (m_position < 0)
        m_position = 0;
    if (m_position >= std::int64_t(m_entry->size))
        m_position = m_entry->size;
    return m_position;
}

// The archive's own handle stays open for the other packed files. m_entry becomes null, so the
// other methods have to test m_closed before they touch it.
bool kFilePAK::close()
{
    if (m_closed)
        return false;
    m_closed = true;
    m_owner = nullptr;
    m_entry = nullptr;
    m_position = 0;
    return true;
}

// On the last byte or past it (the position stops at the size).
bool kFilePAK::atEndOfFile() { return m_closed || m_position >= std::int64_t(m_entry->size) - 1; }
