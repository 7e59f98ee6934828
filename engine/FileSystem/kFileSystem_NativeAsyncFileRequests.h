#pragma once
// Reads of disc files that do not wait: files are opened by path, reads of
// whole sectors are started into caller buffers and their end is found by
// polling the drive's command status (no completion callback). At most three
// reads are in flight at a time.
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "platform/Disc/plDisc_Drive.h"

class kTokenPath;

using kAsyncFileHandle = std::int32_t;
using kAsyncReadHandle = std::int32_t;

enum keReadResult : std::int32_t
{
    READ_FINISHED = 0,
    READ_PENDING = 1,
    READ_CANCELLED = 2,
    // Of a kNativeAsyncFile only: the read can never be served (it lies
    // wholly beyond its file, or the drive refused it). Its buffer holds no
    // data and no transfer into it is in flight.
    READ_FAILED = 3,
};

class kNativeAsyncFileRequestsWii : public kPooledObject
{
public:
    static constexpr std::uint32_t SECTOR_SIZE = 2048;
    static constexpr std::int32_t REQUEST_COUNT = 3;
    // No request is free: ask again later.
    static constexpr kAsyncReadHandle NO_FREE_REQUEST = -2;

    struct kAsyncFile
    {
        std::int32_t entry = -1;
        std::int32_t pendingReads = 0;
        bool closeWhenIdle = false;
        pl::DiscFileInfo record;
    };

    struct kFileRequest
    {
        void* buffer = nullptr;
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        keReadResult state = READ_FINISHED;
        kAsyncFileHandle file = -1;
        pl::DiscFileInfo* transfer = nullptr;
    };

    kNativeAsyncFileRequestsWii();
    virtual ~kNativeAsyncFileRequestsWii();

    bool initialise();
    kAsyncFileHandle addAsyncFile(const kTokenPath& path);
    // The handle under which the file at path is open, -1 when it is not.
    kAsyncFileHandle findAsyncFile(const kTokenPath& path) const;
    void removeAsyncFile(kAsyncFileHandle file);
    void releaseAsyncFile(kAsyncFileHandle file);
    kAsyncReadHandle requestAsyncRead(void* buffer, unsigned long sector, unsigned long count, kAsyncFileHandle file);
    bool asyncReadCompleted(kAsyncReadHandle read, keReadResult& state, unsigned long& bytes);
    void returnReadHandle(kAsyncReadHandle read);
    void pollAsyncReadRequests(bool flag);

    // The length of an open file in bytes (0 for a handle that is not open).
    std::uint32_t getFileLength(kAsyncFileHandle file) const;
    std::int32_t getActiveReadCount() const { return m_active.getCount(); }

private:
    void releaseRequest(kAsyncReadHandle read);
    bool validFile(kAsyncFileHandle file) const
    {
        return file >= 0 && file < m_files.getCount() && m_files[file].entry >= 0;
    }

    ktArray<kAsyncFile> m_files;
    ktArray<kAsyncFileHandle> m_freeFiles;
    ktArray<kFileRequest> m_requests;
    ktArray<kAsyncReadHandle> m_freeReads;
    ktLinkedList<kAsyncReadHandle> m_active;
};

// One read of whole sectors that an owner starts and then polls.
class kNativeAsyncFile
{
public:
    bool startRead(void* buffer, unsigned long sector, unsigned long count, unsigned long fileHandle);
    // True once the read has finished with its data in the buffer. A read
    // that ended cancelled or failed stays unfinished: getState tells.
    bool pollCompletion();
    // Whether a transfer into the buffer may still be running.
    bool isInFlight() const { return m_state == READ_PENDING && m_read >= 0; }
    // Waits until no transfer into the buffer is running and gives the
    // request back; the reader is idle afterwards (its buffer may be freed).
    void abandon();

    keReadResult getState() const { return m_state; }
    kAsyncReadHandle getReadHandle() const { return m_read; }

private:
    void* m_buffer = nullptr;
    unsigned long m_sector = 0;
    unsigned long m_count = 0;
    kAsyncFileHandle m_file = -1;
    kAsyncReadHandle m_read = -1;
    keReadResult m_state = READ_FINISHED;
};
