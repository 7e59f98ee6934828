#pragma once
// An open file and one file system of the engine's stack of file systems.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kTokenPath;
class kABCFileSystem;

enum eSeekMode : std::int32_t
{
    SEEKMODE_SET = 0, // from the start
    SEEKMODE_CUR = 1, // from the current position
    SEEKMODE_END = 2, // from the end
};

// Open flags: only the two access bits are examined.
constexpr long FILE_FLAG_READ = 0x1;
constexpr long FILE_FLAG_WRITE = 0x2;
constexpr long FILE_OPEN_READ = 0x8001;
constexpr long FILE_OPEN_WRITE = 0x8002;
constexpr long FILE_OPEN_CREATE = 0x8102;
constexpr long FILE_OPEN_MODE = 0x1FF;

// Every open file derives from kFile; it lives on the heap of the file
// system that opened it. Each derived class closes the file in its own
// destructor when it is still open.
class kFile : public kPooledObject
{
public:
    explicit kFile(kABCFileSystem* owner = nullptr) : m_owner(owner) {}
    virtual ~kFile() = default;
    kFile(const kFile&) = delete;
    kFile& operator=(const kFile&) = delete;

    // Bytes copied; 0 at the end of the file; -1 when closed or buffer null.
    virtual std::int32_t read(void* buffer, unsigned long count) = 0;
    // Bytes written or -1 (the disc is read-only: always -1 here).
    virtual std::int32_t write(const void* data, long count) = 0;
    // The new position, -1 when closed.
    virtual std::int64_t lseek(std::int64_t offset, eSeekMode mode) = 0;
    virtual std::int64_t tell() = 0;
    // False when already closed.
    virtual bool close() = 0;
    virtual std::int64_t size() = 0;
    // True for a closed file, and when the position is on the last byte
    // (or past it: a file read to its end is at its end too).
    virtual bool atEndOfFile() = 0;

    bool isClosed() const { return m_closed; }
    kABCFileSystem* getOwner() const { return m_owner; }

protected:
    bool m_closed = true;
    kABCFileSystem* m_owner;
};

// Not a pooled object itself: each file system is one through its other
// bases, and deleting through this interface frees it on its own heap (the
// virtual destructor selects the dynamic class's deallocation).
class kABCFileSystem
{
public:
    kABCFileSystem() = default;
    virtual ~kABCFileSystem() = default;
    kABCFileSystem(const kABCFileSystem&) = delete;
    kABCFileSystem& operator=(const kABCFileSystem&) = delete;

    virtual bool exists(const kTokenPath& path) = 0;
    // 0 when absent.
    virtual unsigned long size(const kTokenPath& path) = 0;
    virtual kFile* open(const kTokenPath& path, long flags, long mode) = 0;
    virtual bool lockFilesys(bool wait) = 0;
    virtual bool unlockFilesys(bool wait) = 0;
    virtual bool isValid() = 0;
    virtual bool initialise(const kString& root) = 0;
};
