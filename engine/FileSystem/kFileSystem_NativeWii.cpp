/*
 * Opens disc files by path and reads them with blocking calls. open turns a path into a disc entry
 * and hands an opened record to a file object, whose reads are served from a small buffer or, when
 * larger than that buffer, through a temporary one. Both are filled by diskRead, which starts a
 * transfer and spins on its status until it ends. m_discPos is the disc offset just after the
 * buffered bytes, so the file position is m_discPos - m_buffered + m_bufferPos; read, lseek and
 * refill have to keep these three fields in step.
 */
#include "engine/FileSystem/kFileSystem_NativeWii.h"

#include "engine/FileSystem/kFileSystem_Hooks.h"
#include "engine/Foundation/kFoundation_TokenPath.h"

namespace
{
std::uint32_t roundUp32(std::uint32_t n) { return (n + 31u) & ~31u; }
} // namespace

bool kFileSystemNativeWii::initialise(const kString& root)
{
    m_root = root;
    m_root.lowercase();
    m_valid = true;
    return true;
}

// Answers -1 for an empty or unknown path. The root is not prepended: the path goes to the disc
// interface as given.
std::int32_t kFileSystemNativeWii::lookUp(const kTokenPath& path)
{
    if (path.isEmpty())
        return -1;
    const kString text = path.asString('/');
    lockFilesys(true);
    const std::int32_t entry = pl::discConvertPathToEntry(text.c_str());
    unlockFilesys(true);
    return entry;
}

bool kFileSystemNativeWii::exists(const kTokenPath& path) { return lookUp(path) >= 0; }

// 0 stands for a missing file as well as an empty one; exists tells them apart.
unsigned long kFileSystemNativeWii::size(const kTokenPath& path)
{
    const std::int32_t entry = lookUp(path);
    if (entry < 0)
        return 0;
    pl::DiscFileInfo record;
    lockFilesys(true);
    unsigned long length = 0;
    if (pl::discFastOpen(entry, &record))
    {
        length = record.length;
        pl::discClose(&record);
    }
    unlockFilesys(true);
    return length;
}

kFile* kFileSystemNativeWii::open(const kTokenPath& path, long, long)
{
    const std::int32_t entry = lookUp(path);
    if (entry < 0)
        return nullptr;
    kABCHeap& heap = getHeap();
    auto* record = new (heap) pl::DiscFileInfo();
    if (!record)
        return nullptr;
    lockFilesys(true);
    const bool opened = pl::discFastOpen(entry, record);
    unlockFilesys(true);
    if (!opened)
    {
        record->~DiscFileInfo();
        kMemorySystem::get().free(record);
        return nullptr;
    }
    // Once constructed, the file owns the record and its destructor frees it, so the closed case
    // below only has to delete the file.
    auto* file = new (heap) kFileNativeWii(this, record);
    if (!file)
    {
        pl::discClose(record);
        record->~DiscFileInfo();
        kMemorySystem::get().free(record);
        return nullptr;
    }
    if (file->isClosed())
    {
        delete file;
        return nullptr;
    }
    return file;
}

kFileNativeWii::kFileNativeWii(kFileSystemNativeWii* owner, pl::DiscFileInfo* record)
    : kFile(owner), m_record(record), m_size(record->length)
{
    // A file of 100 bytes gets a buffer of 128, one of 1024 or more gets BUFFER_LIMIT. The
    // capacity is a multiple of 32 so that a rounded transfer fits. An empty file gets no buffer
    // and still opens.
    m_capacity = m_size < BUFFER_LIMIT ? roundUp32(m_size) : BUFFER_LIMIT;
    if (m_capacity > 0)
    {
        m_buffer = static_cast<unsigned char*>(kMemorySystem::get().malloc(m_capacity, 64, &owner->getHeap()));
        if (!m_buffer)
        {
            // Nothing to read through: the file stays closed and its record
            // is closed with it.
            pl::discClose(m_record);
            return;
        }
    }
    m_closed = false;
}

kFileNativeWii::~kFileNativeWii()
{
    m_buffered = m_bufferPos = 0;
    // close still uses m_record, so the record is freed after it.
    if (!m_closed)
        close();
    if (m_buffer)
        kMemorySystem::get().free(m_buffer);
    if (m_record)
    {
        m_record->~DiscFileInfo();
        kMemorySystem::get().free(m_record);
    }
}

// destination needs room for count rounded up to 32. With 100 bytes left, a count of 128 is
// clipped and answers 100, though 128 bytes are transferred. An unclipped count of 1500 transfers
// and answers 1504, so the caller has to cut the result back.
std::uint32_t kFileNativeWii::diskRead(void* destination, std::uint32_t count)
{
    const std::uint32_t left = m_discPos < m_size ? m_size - m_discPos : 0;
    const bool clipped = count > left;
    if (clipped)
        count = left;
    const std::uint32_t rounded = roundUp32(count);
    if (rounded == 0)
        return 0;
    if (!pl::discReadAsync(m_record, destination, rounded, m_discPos, nullptr, 2))
        return 0; // refused: nothing will arrive
    for (;;)
    {
        switch (pl::discGetCommandBlockStatus(&m_record->block))
        {
        case pl::DISC_STATE_END:
            return clipped ? count : rounded;
        case pl::DISC_STATE_BUSY:
        case pl::DISC_STATE_WAITING:
            break;
        case pl::DISC_STATE_CANCELED:
            return 0;
        default:
            // The error screen runs until the drive recovers; then the
            // transfer goes on.
            kFileSystemHooks::reportDiscError();
            break;
        }
    }
}

// m_discPos must not be past m_size here, or the unsigned difference wraps. The disc position
// stops at m_size: filling from a file of 100 bytes leaves it at 100, not 128.
void kFileNativeWii::refill()
{
    const std::uint32_t n = diskRead(m_buffer, m_capacity);
    m_buffered = n;
    m_discPos = (m_size - m_discPos > n) ? m_discPos + n : m_size;
}

// Hands out buffered bytes first and fetches the rest from the disc, by one refill or, for a large
// remainder, by one transfer of its own. A short count means the end of the file, a transfer that
// did not deliver or no memory for the temporary buffer.
std::int32_t kFileNativeWii::read(void* buffer, unsigned long count)
{
    if (m_closed || !buffer)
        return -1;
    // Never more than the file holds from the position, and no more than a
    // signed 32-bit result can report.
    if (count > 0x7FFFFFFFul)
        count = 0x7FFFFFFFul;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t want = static_cast<std::uint32_t>(count);
    const std::uint32_t available = m_bufferPos < m_buffered ? m_buffered - m_bufferPos : 0;
    if (want <= available)
    {
        kMemcpy(out, m_buffer + m_bufferPos, want);
        m_bufferPos += want;
        return static_cast<std::int32_t>(want);
    }
    std::uint32_t copied = 0;
    if (available > 0)
    {
        kMemcpy(out, m_buffer + m_bufferPos, available);
        copied = available;
        want -= available;
    }
    else if (m_discPos >= m_size)
        return 0;
    // The bytes skipped after a seek whose target lay beyond the buffered
    // bytes are part of the position: read from there.
    const std::uint32_t skip = m_bufferPos > m_buffered ? m_bufferPos - m_buffered : 0;
    // The buffered bytes are used up, so the position is now m_discPos plus skip.
    m_buffered = 0;
    m_bufferPos = 0;
    if (skip)
    {
        // A position at or past the end stays where the seek put it.
        m_discPos += skip;
        // In a file of 100 bytes a seek to 110 leaves m_discPos at 96 and 14 bytes to skip; their
        // sum is past the end and nothing is read.
        if (m_discPos >= m_size)
            return static_cast<std::int32_t>(copied);
    }
    if (want > m_capacity)
    {
        // The caller's memory need not be aligned or have room for the rounded length, so the
        // transfer goes to a temporary buffer.
        const std::uint32_t rounded = roundUp32(want);
        auto* temp = static_cast<unsigned char*>(kMemorySystem::get().malloc(rounded, 64, &getHeap()));
        if (!temp)
            return static_cast<std::int32_t>(copied);
        std::uint32_t delivered = diskRead(temp, want);
        if (delivered > want)
            delivered = want;
        kMemcpy(out + copied, temp, delivered);
        kMemorySystem::get().free(temp);
        copied += delivered;
        // Transfers start at multiples of 32, so the disc position steps back to one and a refill
        // covers the difference. After 1500 bytes from the start, m_discPos becomes 1472 and
        // m_bufferPos 28; a refill of 1024 moves m_discPos to 2496, and tell still gives 2496 -
        // 1024 + 28 = 1500.
        const std::uint32_t position = m_discPos + delivered;
        m_discPos = position & ~31u;
        m_bufferPos = position & 31u;
        if (m_bufferPos != 0 && m_discPos < m_size)
            refill();
        return static_cast<std::int32_t>(copied);
    }
    refill();
    const std::uint32_t n = want < m_buffered ? want : m_buffered;
    kMemcpy(out + copied, m_buffer, n);
    m_bufferPos = n;
    return static_cast<std::int32_t>(copied + n);
}

std::int64_t kFileNativeWii::lseek(std::int64_t offset, eSeekMode mode)
{
    if (m_closed)
        return -1;
    if (m_capacity == 0)
        return 0;
    const std::int64_t here = tell();
    std::int64_t target;
    switch (mode)
    {
    case SEEKMODE_SET:
        target = static_cast<std::int32_t>(offset);
        break;
    case SEEKMODE_CUR:
        target = here + static_cast<std::int32_t>(offset);
        break;
    case SEEKMODE_END:
        target = static_cast<std::int64_t>(m_size) + static_cast<std::int32_t>(offset);
        break;
    default:
        target = 0;
        break;
    }
    // A position before the start reads from the start. A position past the
    // end is kept (tell() reports it) and reads nothing; it is held to what
    // the 32-bit disc position can express.
    if (target < 0)
        target = 0;
    if (target > 0xFFFFFFFFll)
        target = 0xFFFFFFFFll;
    // A target inside the buffered bytes only moves m_bufferPos and costs no transfer.
    const std::int64_t bufferStart = static_cast<std::int64_t>(m_discPos) - m_buffered;
    if (bufferStart <= target && target < bufferStart + m_buffered)
    {
        m_bufferPos = static_cast<std::uint32_t>(target - bufferStart);
        return target;
    }
    m_buffered = 0;
    // Past the end no refill follows, which leaves m_bufferPos above m_buffered; read takes the
    // excess as bytes to skip.
    m_discPos = static_cast<std::uint32_t>(target) & ~31u;
    m_bufferPos = static_cast<std::uint32_t>(target) & 31u;
    if (m_bufferPos != 0 && target < static_cast<std::int64_t>(m_size))
    {
        refill();
    }
    return target;
}

std::int64_t kFileNativeWii::tell()
{
    if (m_closed)
        return -1;
    return static_cast<std::int64_t>(m_discPos) - m_buffered + m_bufferPos;
}

// The buffer and the record stay allocated until the destructor runs; only the disc side is closed
// here.
bool kFileNativeWii::close()
{
    if (m_closed)
        return false;
    auto* owner = static_cast<kFileSystemNativeWii*>(m_owner);
    if (owner)
        owner->lockFilesys(true);
    pl::discClose(m_record);
    if (owner)
        owner->unlockFilesys(true);
    m_closed = true;
    return true;
}

// An empty file is at its end from the start, since 0 >= -1.
bool kFileNativeWii::atEndOfFile()
{
    if (m_closed)
        return true;
    return tell() >= static_cast<std::int64_t>(m_size) - 1; // on the last byte or past it
}
