/*
 * Serves a caller's memory block as a byte stream with a movable position. Read is the one place
 * that checks bounds, copies and advances; the endian-aware reads reach it through Transfer, which
 * passes a whole array in one call when the declared and host byte orders agree and single bytes
 * when they differ. Seek moves the position without judging it, so a bad position shows only at
 * the next Read.
 */
#include "ui/loader/VZLoader_MemoryInputStream.h"

#include <cstring>

namespace Vuzor
{

CMemoryInputStream::CMemoryInputStream(const void* data, long size)
    : m_pData(data), m_lSize(size), m_lPosition(0), m_bBigEndian(false), m_bHostBigEndian(false)
{
    // Open clamps a negative size to 0 and finds the host's byte order, which the initializers
    // above do not. It leaves m_bBigEndian alone, so only the initializer gives that a start
    // value.
    Open(data, size);
}

void CMemoryInputStream::Open(const void* data, long size)
{
    m_pData = data;
    m_lSize = size < 0 ? 0 : size;
    m_lPosition = 0;
    // A little-endian host stores the low byte of 1 first, so first becomes 1; a big-endian host
    // leaves it 0.
    const unsigned short probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    m_bHostBigEndian = first == 0;
}

int CMemoryInputStream::Memcpy(void* destination, unsigned long destinationSize, const void* source,
                               unsigned long count)
{
    if (destinationSize < count)
    {
        return -1;
    }
    // With a count of 0 neither pointer is touched; memmove lets the two ranges overlap.
    if (count != 0)
    {
        std::memmove(destination, source, count);
    }
    return 0;
}

long CMemoryInputStream::Read(void* buffer, long length)
{
    // The position is checked first, so the subtraction cannot overflow as position plus length
    // could. With size 10 and position 8, a length of 2 is read and a length of 3 answers 0.
    if (length <= 0 || m_pData == nullptr || m_lPosition < 0 || m_lPosition > m_lSize ||
        length > m_lSize - m_lPosition)
    {
        return 0;
    }
    std::memcpy(buffer, static_cast<const unsigned char*>(m_pData) + m_lPosition,
                static_cast<std::size_t>(length));
    m_lPosition += length;
    return length;
}

long CMemoryInputStream::Seek(ESeekPosition origin, long offset)
{
    long base;
    switch (origin)
    {
    case ESEEK_BEGIN:
        base = 0;
        break;
    case ESEEK_CURRENT:
        base = m_lPosition;
        break;
    case ESEEK_END:
        base = m_lSize;
        break;
    default:
        return m_lPosition;
    }
    long moved;
    // Signed overflow would be undefined in plain addition; the builtin reports it and the
    // position stays.
    if (!__builtin_add_overflow(base, offset, &moved))
    {
        m_lPosition = moved;
    }
    return m_lPosition;
}

template <class Byte, class Move>
long CMemoryInputStream::Transfer(Byte* bytes, long elementSize, long count, Move move)
{
    if (elementSize <= 0 || count <= 0)
    {
        return 0;
    }
    if (m_bBigEndian == m_bHostBigEndian)
    {
        long length;
        if (__builtin_mul_overflow(elementSize, count, &length))
        {
            return 0;
        }
        return move(bytes, length);
    }
    // Each value byte by byte, its last byte first.
    long total = 0;
    for (long k = 0; k < count; ++k)
    {
        // For a 4-byte value the stream's bytes land at offsets 3, 2, 1 and 0, which reverses it
        // in place without a buffer.
        for (long b = elementSize - 1; b >= 0; --b)
        {
            total += move(bytes + k * elementSize + b, 1);
        }
    }
    return total;
}

long CMemoryInputStream::ReadWithEndian(void* value, long size)
{
    return ReadArrayWithEndian(value, size, 1);
}

long CMemoryInputStream::ReadArrayWithEndian(void* values, long elementSize, long count)
{
    return Transfer(static_cast<unsigned char*>(values), elementSize, count,
                    [this](unsigned char* p, long n) { return Read(p, n); });
}

long CMemoryInputStream::WriteWithEndian(const void* value, long size)
{
    return WriteArrayWithEndian(value, size, 1);
}

long CMemoryInputStream::WriteArrayWithEndian(const void* values, long elementSize, long count)
{
    return Transfer(static_cast<const unsigned char*>(values), elementSize, count,
                    [this](const unsigned char* p, long n) { return Write(p, n); });
}

} // namespace Vuzor
