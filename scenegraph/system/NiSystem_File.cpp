/*
 * Opens a disc file and serves reads through a buffer of whole 32-byte blocks. FileRead copies
 * what the buffer holds, then either refills it or fetches a large remainder through a temporary
 * block; both ways end in DiskRead, which waits for the drive. One rule ties the methods together:
 * the buffer holds the m_uiBufferReadSize bytes that end at m_uiNextReadOffset, and the current
 * place is the start of those bytes plus m_uiPos. Code that changes one of these three fields must
 * keep the others in step.
 */
#include "scenegraph/system/NiSystem_File.h"

#include <cstring>
#include <new>

#include "platform/Disc/plDisc_Drive.h"

NiFile::FileCreateFunc NiFile::ms_pfnFileCreateFunc = &NiFile::DefaultFileCreateFunc;
NiFile::FileAccessFunc NiFile::ms_pfnFileAccessFunc = &NiFile::DefaultFileAccessFunc;

namespace
{
// Works because BLOCK is a power of two: 100 becomes 128. A value above 0xFFFFFFE0 would wrap
// round to 0.
unsigned int roundUp(unsigned int n) { return (n + (NiFile::BLOCK - 1)) & ~(NiFile::BLOCK - 1); }
// Does nothing, since DiskRead polls for completion instead.
void onReadDone(std::int32_t, pl::DiscFileInfo*) {}
} // namespace

// A failure leaves m_bGood false, so callers must test the stream. The buffer is no larger than
// the file needs: a 100-byte file gets 128 bytes even when 1024 are asked for, and an empty file
// gets none.
NiFile::NiFile(const char* path, OpenMode mode, unsigned int bufferSize) : m_eMode(mode)
{
    SetEndianSwap(false);
    const std::int32_t entry = pl::discConvertPathToEntry(path);
    if (entry >= 0)
    {
        void* info = _NiMalloc(sizeof(pl::DiscFileInfo), 32, this);
        if (info)
        {
            m_pFileInfo = ::new (info) pl::DiscFileInfo();
            m_bGood = pl::discFastOpen(entry, m_pFileInfo);
        }
    }
    if (!m_bGood)
        return;
    if (bufferSize == 0)
        bufferSize = DEFAULT_BUFFER_SIZE;
    m_uiFileLength = m_pFileInfo->length;
    const unsigned int size = roundUp(bufferSize < m_uiFileLength ? bufferSize : m_uiFileLength);
    if (size)
    {
        m_pBuffer = static_cast<unsigned char*>(_NiMalloc(size, 32, this));
        if (!m_pBuffer)
        {
            // A file without its buffer cannot be read.
            pl::discClose(m_pFileInfo);
            // The file is already closed; clearing this keeps the destructor from closing it
            // again.
            m_bGood = false;
            m_uiFileLength = 0;
            return;
        }
        m_uiBufferAllocSize = size;
    }
}

NiFile::~NiFile()
{
    if (m_bGood)
    {
        if (m_eMode == READ_ONLY)
            m_uiBufferReadSize = 0;
        m_uiPos = 0;
        pl::discClose(m_pFileInfo);
    }
    // The info block was built by placement new in raw memory, so its destructor is run by hand
    // before the memory is freed. It can exist even when the open failed.
    if (m_pFileInfo)
        m_pFileInfo->~DiscFileInfo();
    _NiFree(m_pFileInfo);
    _NiFree(m_pBuffer);
}

NiFile* NiFile::GetFile(const char* path, OpenMode mode, unsigned int bufferSize)
{
    return ms_pfnFileCreateFunc ? ms_pfnFileCreateFunc(path, mode, bufferSize) : nullptr;
}

bool NiFile::Access(const char* path, OpenMode mode)
{
    return ms_pfnFileAccessFunc ? ms_pfnFileAccessFunc(path, mode) : false;
}

NiFile* NiFile::DefaultFileCreateFunc(const char* path, OpenMode mode, unsigned int bufferSize)
{
    return new NiFile(path, mode, bufferSize);
}

bool NiFile::DefaultFileAccessFunc(const char* path, OpenMode mode)
{
    NiFile* file = new NiFile(path, mode, 0);
    if (!file)
        return false;
    const bool good = file->m_bGood;
    delete file;
    return good;
}

void NiFile::SetEndianSwap(bool swap)
{
    m_pfnRead = swap ? &ReadSwap : &ReadPlain;
    m_pfnWrite = swap ? &WriteSwap : &WritePlain;
}

// The destination needs room for the request rounded up to 32, since the drive is given whole
// blocks. A clipped read answers the file's real bytes, any other the rounded count: with 100
// bytes left, asking for 128 transfers 128 and answers 100, while asking for 50 answers 64.
unsigned int NiFile::DiskRead(void* destination, unsigned int bytes)
{
    const unsigned int left = m_uiNextReadOffset < m_uiFileLength ? m_uiFileLength - m_uiNextReadOffset : 0;
    const bool clipped = bytes > left;
    if (clipped)
        bytes = left;
    const unsigned int transfer = roundUp(bytes);
    if (transfer == 0)
        return 0;
    pl::discReadAsync(m_pFileInfo, destination, transfer, m_uiNextReadOffset, &onReadDone, 2);
    for (;;)
    {
        const std::int32_t state = pl::discGetCommandBlockStatus(&m_pFileInfo->block);
        if (state == pl::DISC_STATE_BUSY || state == pl::DISC_STATE_WAITING)
            continue;
        if (state == pl::DISC_STATE_END)
            return clipped ? bytes : transfer;
        return 0;
    }
}

void NiFile::Refill()
{
    const unsigned int n = DiskRead(m_pBuffer, m_uiBufferAllocSize);
    m_uiBufferReadSize = n;
    // Stops the offset at the file length; after a failed read n is 0 and the offset stays put.
    m_uiNextReadOffset = (m_uiFileLength - m_uiNextReadOffset > n) ? m_uiNextReadOffset + n : m_uiFileLength;
}

unsigned int NiFile::FileRead(void* buffer, unsigned int bytes)
{
    if (!m_bGood || !buffer)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // After a seek whose refill failed, the position may lie beyond the
    // bytes held: those bytes are then skipped once the buffer is filled.
    const bool behind = m_uiPos > m_uiBufferReadSize;
    const unsigned int available = behind ? 0 : m_uiBufferReadSize - m_uiPos;
    if (bytes <= available)
    {
        std::memcpy(out, m_pBuffer + m_uiPos, bytes);
        m_uiPos += bytes;
        return bytes;
    }
    unsigned int copied = 0;
    if (available > 0)
    {
        std::memcpy(out, m_pBuffer + m_uiPos, available);
        copied = available;
    }
    else if (m_uiNextReadOffset >= m_uiFileLength)
    {
        return 0;
    }
    const unsigned int skip = behind ? m_uiPos : 0;
    const unsigned int rest = bytes - copied;
    // Emptied before the transfer, so that after a failure the place is worked out from
    // m_uiNextReadOffset and no stale bytes are served.
    if (m_eMode == READ_ONLY)
        m_uiBufferReadSize = 0;
    m_uiPos = 0;

    if (rest > m_uiBufferAllocSize)
    {
        // Straight from the drive into a block of its own.
        const unsigned long long want = static_cast<unsigned long long>(skip) + rest;
        // 0xFFFFFFE0 is the largest multiple of 32 that fits; anything above it would round to 0.
        if (want > 0xFFFFFFE0ull)
            return copied;
        const unsigned int size = roundUp(static_cast<unsigned int>(want));
        void* temp = _NiMalloc(size, 32, this);
        if (!temp)
            return copied;
        const unsigned int delivered = DiskRead(temp, static_cast<unsigned int>(want));
        unsigned int used = delivered > skip ? delivered - skip : 0;
        if (used > rest)
            used = rest;
        std::memcpy(out + copied, static_cast<unsigned char*>(temp) + skip, used);
        _NiFree(temp);
        if (delivered == 0)
        {
            m_uiPos = skip;  // nothing moved; the next read tries again
            return copied;
        }
        const unsigned int position = m_uiNextReadOffset + skip + used;
        // Drive reads begin on a 32-byte boundary, so the new place is split: 3024 gives offset
        // 3008 and position 16, and the refill loads the block that holds it.
        m_uiNextReadOffset = position & ~(BLOCK - 1);
        m_uiPos = position & (BLOCK - 1);
        if (m_uiPos != 0)
            Refill();
        return copied + used;
    }

    Refill();
    unsigned int used = m_uiBufferReadSize > skip ? m_uiBufferReadSize - skip : 0;
    if (used > rest)
        used = rest;
    std::memcpy(out + copied, m_pBuffer + skip, used);
    // A failed refill leaves the skip in place for the next read to retry.
    m_uiPos = (m_uiBufferReadSize == 0) ? skip : skip + used;
    return copied + used;
}

unsigned int NiFile::FileWrite(const void*, unsigned int) { return 0; }

void NiFile::Seek(int offset, int whence)
{
    if (!m_bGood || !m_pBuffer)
        return;
    const unsigned int start = m_uiNextReadOffset - m_uiBufferReadSize;
    long long target;
    switch (whence)
    {
    case ms_iSeekSet: target = offset; break;
    case ms_iSeekCur: target = static_cast<long long>(start) + m_uiPos + offset; break;
    case ms_iSeekEnd: target = static_cast<long long>(m_uiFileLength) + offset; break;
    default: target = 0; break;
    }
    if (target < 0)
        target = 0;
    if (target > m_uiFileLength)
        target = m_uiFileLength;
    const auto t = static_cast<unsigned int>(target);
    // A target inside the buffer only moves m_uiPos: with bytes 1024 to 2047 held, seeking to 1500
    // sets it to 476. A target just past the last held byte takes the way below.
    if (t >= start && t < start + m_uiBufferReadSize)
    {
        m_uiPos = t - start;
        return;
    }
    if (m_eMode == READ_ONLY)
        m_uiBufferReadSize = 0;
    m_uiNextReadOffset = t & ~(BLOCK - 1);
    m_uiPos = t & (BLOCK - 1);
    if (m_uiPos != 0)
        Refill();
}

unsigned int NiFile::ReadPlain(NiBinaryStream* s, void* buffer, unsigned int bytes, const unsigned int*, unsigned int)
{
    return static_cast<NiFile*>(s)->FileRead(buffer, bytes);
}

unsigned int NiFile::ReadSwap(NiBinaryStream* s, void* buffer, unsigned int bytes, const unsigned int* componentSizes,
                              unsigned int componentCount)
{
    // The lambda hands the shared template this class's raw read; written inside a member, it may
    // call the private FileRead.
    return ReadSwapped<NiFile>(s, buffer, bytes, componentSizes, componentCount,
                                [](auto* stream, void* b, unsigned int n) { return stream->FileRead(b, n); });
}

unsigned int NiFile::WritePlain(NiBinaryStream* s, const void* buffer, unsigned int bytes, const unsigned int*,
                                unsigned int)
{
    return static_cast<NiFile*>(s)->FileWrite(buffer, bytes);
}

unsigned int NiFile::WriteSwap(NiBinaryStream* s, const void* buffer, unsigned int bytes,
                               const unsigned int* componentSizes, unsigned int componentCount)
{
    return WriteSwapped<NiFile>(s, buffer, bytes, componentSizes, componentCount,
                                 [](auto* stream, const void* b, unsigned int n) { return stream->FileWrite(b, n); });
}
