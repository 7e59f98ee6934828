#pragma once
// The archive "MAIN.PAK": a directory of named files followed by their bytes
// in 2,048-byte sectors. kFileSystemPAK mounts it, answers lookups for the
// names it holds, serves synchronous reads through kFilePAK and runs the
// read cache for asynchronous loads: requested files that lie close
// together are grouped into cache blocks, each read with one disc transfer
// into the read-cache pool.
//
// Archive format (every integer unsigned 32-bit big-endian):
//   description length D (!= 0), version 2, D description bytes (bit 0 of
//   the second word must be 0);
//   directory length L (!= 0), version 2, L directory bytes: record count N,
//   N records of 28 bytes {flags, reserved, name offset, sector, offset,
//   reserved, size}, then the NUL-terminated names;
//   file data at sector * 2,048 + offset, records in the order of their data.
#include <cstdint>

#include "engine/FileSystem/kFileSystem_File.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/TaskSystem/kTaskSystem_ManagedTask.h"

// One directory entry as kept in memory.
struct kFileDirectoryFile
{
    std::uint32_t flags;
    std::uint32_t sector;
    std::uint32_t offset;
    std::uint32_t size;
};

class kFileSystemPAK;

// A run of consecutive directory entries read with one transfer.
class kFileCacheBlock
{
public:
    // Run-time bits of an entry's flags.
    static constexpr std::uint32_t ENTRY_PENDING = 0x100;   // in the run of a block that has not loaded it
    static constexpr std::uint32_t ENTRY_LOADED = 0x200;    // data in a block's buffer
    static constexpr std::uint32_t ENTRY_REQUESTED = 0x400; // asked for and not released
    static constexpr std::uint32_t SECTOR_SIZE = 2048;
    static constexpr std::uint32_t MAX_SECTOR_DISTANCE = 256;
    static constexpr std::uint32_t MAX_SPAN = 0x100000;
    static constexpr std::uint32_t NO_DISTANCE = 0xFFFFFFFFu;

    kFileCacheBlock() = default;
    kFileCacheBlock(kFileSystemPAK* owner, kFileDirectoryFile* entry);

    void addFile(kFileDirectoryFile* entry);
    const void* getFileData(const kFileDirectoryFile* entry) const;
    void releaseFileData(kFileDirectoryFile* entry);
    // Clears the run-time bits of the run's entries and gives the buffer back.
    void flush();
    void forceFlush();
    std::uint32_t calcSectorDistance(const kFileDirectoryFile* entry) const;
    bool allocateBuffer();
    // Starts the transfer of the run; a run of empty files only is loaded
    // at once, without one.
    void startLoad();
    // Collects the transfer: true once it has finished and the run's
    // entries are loaded. A transfer that ends cancelled or failed marks the
    // block failed and gives its buffer back; nothing of it is handed out.
    bool tickLoading();

    std::uint32_t runSectors() const;
    bool holds(const kFileDirectoryFile* entry) const { return m_first <= entry && entry <= m_last; }
    bool isLoaded() const { return m_loadedEnd > m_last; }
    // A transfer into the buffer is running (or waiting for a request).
    bool isLoading() const { return m_buffer && !isLoaded() && !m_failed; }
    bool hasFailed() const { return m_failed; }
    bool hasBuffer() const { return m_buffer != nullptr; }
    std::int32_t getReferences() const { return m_references; }
    std::uint32_t getAge() const { return m_age; }
    void age() { ++m_age; }
    const kFileDirectoryFile* getFirst() const { return m_first; }
    const kFileDirectoryFile* getLast() const { return m_last; }
    std::uint32_t getBufferSize() const { return m_bufferSize; }
    // Waits for a running transfer and releases the buffer (destruction).
    void abandon();

private:
    void setRun(kFileDirectoryFile* from, kFileDirectoryFile* to, std::uint32_t set, std::uint32_t clear,
                bool skipLoaded);
    void markLoaded();

    kFileDirectoryFile* m_anchor = nullptr;
    kFileDirectoryFile* m_first = nullptr;
    kFileDirectoryFile* m_last = nullptr;
    kFileDirectoryFile* m_loadedEnd = nullptr;
    std::int32_t m_references = 0;
    unsigned char* m_buffer = nullptr;
    std::uint32_t m_bufferSize = 0;
    kFileSystemPAK* m_owner = nullptr;
    void* m_allocation = nullptr;
    std::uint32_t m_age = 0;
    bool m_failed = false;
    kNativeAsyncFile m_reader;
};

class kFileSystemPAK : public kABCFileSystem, public kManagedTask
{
public:
    // Result codes of requestAsyncLoad and resolveFileName.
    enum eAsyncResult : std::int32_t
    {
        ASYNC_INVALID = 0,       // empty path or archive not valid
        ASYNC_NOT_FOUND = 1,     // not in the archive, or can never be loaded
        ASYNC_REQUESTED = 2,     // request recorded, data not ready
        ASYNC_SHUTTING_DOWN = 3, // ask again later
        ASYNC_PENDING = 4,       // requested, not loaded yet
        ASYNC_READY = 5,         // loaded and requested: data ready
        ASYNC_FOUND = 6,         // (resolveFileName) the name was found
    };
    static constexpr std::uint32_t VERSION = 2;
    static constexpr std::uint32_t RECORD_SIZE = 28;
    static constexpr std::uint32_t POOL_SIZE = 0x300000;
    static constexpr std::uint32_t LOAD_DELAY = 8;
    static constexpr std::uint32_t DISCARD_AGE = 128;
    static const kTokenPath& cDefaultPakFileName();

    kFileSystemPAK();
    ~kFileSystemPAK() override;

    bool initialise(const kString& name) override;
    bool isValid() override { return m_valid; }
    bool exists(const kTokenPath& path) override;
    unsigned long size(const kTokenPath& path) override;
    kFile* open(const kTokenPath& path, long flags, long mode) override;
    bool lockFilesys(bool) override { return true; }
    bool unlockFilesys(bool) override { return true; }

    // Why the last initialise failed ("" after a successful one).
    const kString& getError() const { return m_error; }
    // The kind of that failure, for callers that act on it: an archive not
    // on the disc is no fault (the game runs from the plain disc), one that
    // is there but cannot be used is.
    enum keMountFailure
    {
        MOUNT_FAILURE_NONE,
        MOUNT_FAILURE_NOT_ON_DISC,
        MOUNT_FAILURE_UNUSABLE,
    };
    keMountFailure getMountFailure() const { return m_failure; }

    // The asynchronous reader's handle of the archive, through which the
    // read cache reads: initialise takes the one the archive was registered
    // under (-1 when it is not registered; cache loads then fail).
    kAsyncFileHandle getAsyncFile() const { return m_asyncFile; }
    void setAsyncFile(kAsyncFileHandle file) { m_asyncFile = file; }

    std::int32_t read(std::int64_t offset, void* buffer, unsigned long count);
    std::int32_t resolveFileName(const kTokenPath& path, kFileDirectoryFile*& entry);

    std::int32_t requestAsyncLoad(const kTokenPath& path);
    const void* getAsyncFileData(const kTokenPath& path, unsigned long* size = nullptr);
    void releaseAsyncFileData(const kTokenPath& path);
    kFileCacheBlock* findExistingCacheBlock(const kFileDirectoryFile* entry);

    // The managed task.
    const char* taskName() const override { return "kFileSystemPAK"; }
    void onReset() override {}
    void onSetupStages() override;
    void onUpdate() override;
    eStageResult tickAsyncLoading_stage0();
    eStageResult tickAsyncLoading_stage1() { return STAGE_COMPLETE; }

    std::uint32_t getEntryCount() const { return m_entries ? *m_entries : 0; }
    kFileDirectoryFile* getEntry(std::uint32_t i) { return entries() + i; }
    // Calls fn(name, entry) for every name of the directory, in no order.
    template <class FN> void forEachName(FN fn)
    {
        m_names.forEachInChains([&](auto& pair) { fn(pair.key(), *pair.data()); });
    }
    const ktLinkedList<kFileCacheBlock>& getCacheBlocks() const { return m_blocks; }
    bool isShuttingDown() const { return m_shuttingDown; }

private:
    kFileDirectoryFile* entries() const { return reinterpret_cast<kFileDirectoryFile*>(m_entries + 1); }
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool readBlock(kFile& file, const char* what, unsigned char*& block, std::uint32_t& length);
    bool loadDirectory(const unsigned char* directory, std::uint32_t length, std::uint64_t dataStart,
                       std::uint64_t archiveSize);
    // Waits until no cache transfer is running.
    void waitForCacheIdle();
    // Drops a request whose block failed.
    void dropRequest(kFileCacheBlock& block, kFileDirectoryFile* entry);

    std::uint32_t* m_entries = nullptr; // count, then the entries
    ktHashMap<kTokenPath, kFileDirectoryFile*, 0, 1999, 512> m_names;
    bool m_valid = false;
    bool m_directoryLoaded = false;
    kFile* m_archive = nullptr;
    ktLinkedList<kFileCacheBlock> m_blocks;
    bool m_shuttingDown = true;
    kString m_name;
    kString m_error;
    keMountFailure m_failure = MOUNT_FAILURE_NONE;
    kAsyncFileHandle m_asyncFile = -1;
};

class kFilePAK : public kFile
{
public:
    kFilePAK() = default;
    ~kFilePAK() override;

    bool initialise(kFileDirectoryFile* entry, kFileSystemPAK* owner);

    std::int32_t read(void* buffer, unsigned long count) override;
    std::int32_t write(const void*, long) override { return -1; }
    std::int64_t lseek(std::int64_t offset, eSeekMode mode) override;
    std::int64_t tell() override { return m_closed ? -1 : m_position; }
    bool close() override;
    std::int64_t size() override { return m_closed ? -1 : static_cast<std::int64_t>(m_entry->size); }
    bool atEndOfFile() override;

private:
    std::int64_t m_position = 0;
    std::int64_t m_start = 0;
    kFileDirectoryFile* m_entry = nullptr;
};
