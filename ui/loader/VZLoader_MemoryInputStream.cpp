#include "ui/loader/VZLoader_MemoryInputStream.h"

#include <cstring>

namespace Vuzor
{

CMemoryInputStream::CMemoryInputStream(const void* data, long size)
    : m_pData(data), m_lSize(size), m_lPosition(0), m_bBigEndian(false), m_bHostBigEndian(false)
{
    Open(data, size);
}

void CMemoryInputStream::Open(const void* data, long size)
{
    m_pData = data;
    m_lSize = size < 0 ? 0 : size;
    m_lPosition = 0;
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
    if (count != 0)
    {
        std::memmove(destination, source, count);
    }
    return 0;
}

long CMemoryInputStream::Read(void* buffer, long length)
{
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
    if (!__builtin_add_overflow(base, offset, &moved))
    {
        m_lPosition = moved;
    }
    return m_lPosition;
}

long CMemoryInputStream::ReadReversed(unsigned char* value, long size)
{
    long total = 0;
    for (long k = size - 1; k >= 0; --k)
    {
        total += Read(value + k, 1);
    }
    return total;
}

long CMemoryInputStream::ReadWithEndian(void* value, long size)
{
    if (m_bBigEndian == m_bHostBigEndian)
    {
        return Read(value, size);
    }
    return ReadReversed(static_cast<unsigned char*>(value), size);
}

long CMemoryInputStream::ReadArrayWithEndian(void* values, long elementSize, long count)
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
        return Read(values, length);
    }
    long total = 0;
    auto* bytes = static_cast<unsigned char*>(values);
    for (long k = 0; k < count; ++k)
    {
        total += ReadReversed(bytes + k * elementSize, elementSize);
    }
    return total;
}

long CMemoryInputStream::WriteReversed(const unsigned char* value, long size)
{
    long total = 0;
    for (long k = size - 1; k >= 0; --k)
    {
        total += Write(value + k, 1);
    }
    return total;
}

long CMemoryInputStream::WriteWithEndian(const void* value, long size)
{
    if (m_bBigEndian == m_bHostBigEndian)
    {
        return Write(value, size);
    }
    return WriteReversed(static_cast<const unsigned char*>(value), size);
}

long CMemoryInputStream::WriteArrayWithEndian(const void* values, long elementSize, long count)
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
        return Write(values, length);
    }
    long total = 0;
    const auto* bytes = static_cast<const unsigned char*>(values);
    for (long k = 0; k < count; ++k)
    {
        total += WriteReversed(bytes + k * elementSize, elementSize);
    }
    return total;
}

} // namespace Vuzor
