#pragma once
// Files of the game disc, read through the platform's disc interface. Every
// transfer is a 32-byte multiple into 32-byte-aligned memory; small
// sequential reads go through a buffer of at most 1 KB per file.
#include <cstdint>

#include "engine/FileSystem/kFileSystem_File.h"
#include "platform/Disc/plDisc_Drive.h"

class kFileSystemNativeWii : public kABCFileSystem, public kPooledObject
{
public:
    kFileSystemNativeWii() = default;
    ~kFileSystemNativeWii() override = default;

    bool exists(const kTokenPath& path) override;
    unsigned long size(const kTokenPath& path) override;
    // Flags and mode are not examined: a write request opens the disc file
    // like a read request, and its writes fail.
    kFile* open(const kTokenPath& path, long flags, long mode) override;
    bool lockFilesys(bool) override { return true; }
    bool unlockFilesys(bool) override { return true; }
    bool isValid() override { return m_valid; }
    bool initialise(const kString& root) override;

    const kString& getRoot() const { return m_root; }

private:
    std::int32_t lookUp(const kTokenPath& path);

    kString m_root;
    bool m_valid = false;
};

class kFileNativeWii : public kFile
{
public:
    static constexpr std::uint32_t BUFFER_LIMIT = 1024;
    static constexpr std::uint32_t ALIGN = 32;

    // Takes ownership of record (opened on the file's disc entry, allocated
    // on the owner's heap). A file whose buffer cannot be allocated is
    // closed at once.
    kFileNativeWii(kFileSystemNativeWii* owner, pl::DiscFileInfo* record);
    ~kFileNativeWii() override;

    std::int32_t read(void* buffer, unsigned long count) override;
    std::int32_t write(const void*, long) override { return -1; }
    std::int64_t lseek(std::int64_t offset, eSeekMode mode) override;
    std::int64_t tell() override;
    bool close() override;
    std::int64_t size() override { return m_closed ? -1 : static_cast<std::int64_t>(m_size); }
    bool atEndOfFile() override;

    std::uint32_t getBufferCapacity() const { return m_capacity; }

private:
    // One transfer of count bytes (rounded up to 32) at the disc position
    // into destination; answers the bytes that belong to the file.
    std::uint32_t diskRead(void* destination, std::uint32_t count);
    void refill();

    pl::DiscFileInfo* m_record;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
    unsigned char* m_buffer = nullptr;
    std::uint32_t m_buffered = 0;
    std::uint32_t m_bufferPos = 0;
    std::uint32_t m_discPos = 0;
};
