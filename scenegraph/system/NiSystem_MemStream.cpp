/*
 * Reads or writes bytes at m_uiPos in one block of memory. The constructor fixes the direction in
 * m_bWriting, and a call the other way answers 0. m_uiEnd marks how much counts as data and
 * m_uiAllocSize how much room there is, with m_uiPos kept within that room. A write past the room
 * is cut short on a caller's buffer, while an owned one goes through Grow until Str gives it away.
 */
#include "scenegraph/system/NiSystem_MemStream.h"

#include <cstring>

// The const is cast away so that both directions share one pointer field; MemWrite refuses a
// reading stream, so its data is not written. Null data counts as size 0.
NiMemStream::NiMemStream(const void* data, unsigned int size, bool writing)
    : m_pBuffer(static_cast<unsigned char*>(const_cast<void*>(data))), m_uiPos(0), m_uiEnd(data ? size : 0),
      m_uiAllocSize(data ? size : 0), m_bFixed(true), m_bGivenAway(false), m_bWriting(writing)
{
    SetEndianSwap(false);
}

// m_uiAllocSize is set from m_pBuffer, so m_pBuffer must stay declared before it in the class.
NiMemStream::NiMemStream()
    : m_pBuffer(static_cast<unsigned char*>(_NiMalloc(INITIAL_CAPACITY, 32, this))), m_uiPos(0), m_uiEnd(0),
      m_uiAllocSize(m_pBuffer ? INITIAL_CAPACITY : 0), m_bFixed(false), m_bGivenAway(false), m_bWriting(true)
{
    SetEndianSwap(false);
}

NiMemStream::~NiMemStream()
{
    if (!m_bFixed && !m_bGivenAway)
        _NiFree(m_pBuffer);
}

void NiMemStream::Seek(int delta)
{
    // The 64-bit sum keeps a negative delta from wrapping.
    const long long target = static_cast<long long>(m_uiPos) + delta;
    if (target >= 0 && target < static_cast<long long>(m_uiAllocSize))
    {
        m_uiPos = static_cast<unsigned int>(target);
        m_uiAbsoluteCurrentPos = m_uiPos;
    }
}

void NiMemStream::SetEndianSwap(bool swap)
{
    m_pfnRead = swap ? &ReadSwap : &ReadPlain;
    m_pfnWrite = swap ? &WriteSwap : &WritePlain;
}

// From here on the destructor leaves the block alone, and MemWrite and Reserve refuse to work.
void* NiMemStream::Str()
{
    m_bGivenAway = true;
    return m_pBuffer;
}

unsigned int NiMemStream::MemRead(void* buffer, unsigned int bytes)
{
    if (m_bWriting || !buffer || m_uiPos >= m_uiEnd)
        return 0;
    const unsigned int left = m_uiEnd - m_uiPos;
    const unsigned int n = bytes < left ? bytes : left;
    std::memcpy(buffer, m_pBuffer + m_uiPos, n);
    m_uiPos += n;
    return n;
}

bool NiMemStream::Grow(unsigned long long capacity)
{
    if (capacity > 0xFFFFFFFFull)
        return false;
    // The new block is obtained and filled before the old one is freed, so a failure changes
    // nothing.
    auto* fresh = static_cast<unsigned char*>(_NiMalloc(static_cast<std::size_t>(capacity), 32, this));
    if (!fresh)
        return false;
    if (m_pBuffer && m_uiEnd)
        std::memcpy(fresh, m_pBuffer, m_uiEnd);
    _NiFree(m_pBuffer);
    m_pBuffer = fresh;
    m_uiAllocSize = static_cast<unsigned int>(capacity);
    return true;
}

bool NiMemStream::Reserve(unsigned int bytes)
{
    if (m_bFixed || m_bGivenAway)
        return false;
    return bytes <= m_uiAllocSize || Grow(bytes);
}

unsigned int NiMemStream::MemWrite(const void* buffer, unsigned int bytes)
{
    if (!m_bWriting || !buffer || m_bGivenAway)
        return 0;
    const unsigned int space = m_uiAllocSize - m_uiPos;
    if (bytes > space)
    {
        if (m_bFixed)
        {
            bytes = space;
        }
        else
        {
            // At least doubling keeps a run of small writes from copying each time: at 1000 of
            // 1024, writing 100 grows to 2048, but writing 5000 grows to 6000.
            const unsigned long long needed = static_cast<unsigned long long>(m_uiPos) + bytes;
            const unsigned long long doubled = 2ull * m_uiAllocSize;
            if (!Grow(needed > doubled ? needed : doubled))
                return 0;  // nothing written, the stream unchanged
        }
    }
    if (bytes)
        std::memcpy(m_pBuffer + m_uiPos, buffer, bytes);
    m_uiPos += bytes;
    // Overwriting earlier bytes after a seek back leaves the size as it was.
    if (m_uiPos > m_uiEnd)
        m_uiEnd = m_uiPos;
    return bytes;
}

unsigned int NiMemStream::ReadPlain(NiBinaryStream* s, void* buffer, unsigned int bytes, const unsigned int*,
                                    unsigned int)
{
    return static_cast<NiMemStream*>(s)->MemRead(buffer, bytes);
}

unsigned int NiMemStream::ReadSwap(NiBinaryStream* s, void* buffer, unsigned int bytes,
                                   const unsigned int* componentSizes, unsigned int componentCount)
{
    return ReadSwapped<NiMemStream>(s, buffer, bytes, componentSizes, componentCount,
                                [](auto* stream, void* b, unsigned int n) { return stream->MemRead(b, n); });
}

unsigned int NiMemStream::WritePlain(NiBinaryStream* s, const void* buffer, unsigned int bytes, const unsigned int*,
                                     unsigned int)
{
    return static_cast<NiMemStream*>(s)->MemWrite(buffer, bytes);
}

unsigned int NiMemStream::WriteSwap(NiBinaryStream* s, const void* buffer, unsigned int bytes,
                                    const unsigned int* componentSizes, unsigned int componentCount)
{
    return WriteSwapped<NiMemStream>(s, buffer, bytes, componentSizes, componentCount,
                                 [](auto* stream, const void* b, unsigned int n) { return stream->MemWrite(b, n); });
}
