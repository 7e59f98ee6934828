#include "engine/ScribeSystem/kScribeSystem_CharStream.h"

#include <cstring>

#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"

void kCharStream::setPosition(std::int32_t position)
{
    if (position < 0)
        position = 0;
    if (position > m_bytes.getCount())
        position = m_bytes.getCount();
    m_position = position;
}

bool kCharStream::write(const char* data, std::int32_t n)
{
    if (n <= 0)
        return n == 0;
    const std::int64_t end = static_cast<std::int64_t>(m_position) + n;
    if (end > 0x7FFFFFFF)
        return false;
    const std::int32_t count = m_bytes.getCount();
    if (end > count)
    {
        if (end > m_bytes.getCapacity())
        {
            std::int32_t capacity = m_bytes.getNextBufferSize();
            if (capacity < end || capacity < 0)
                capacity = static_cast<std::int32_t>(end);
            if (!m_bytes.reserve(capacity))
                return false;
        }
        if (!m_bytes.setCount(static_cast<std::int32_t>(end)))
            return false;
    }
    std::memcpy(m_bytes.begin() + m_position, data, static_cast<std::size_t>(n));
    m_position += n;
    m_limit = m_bytes.getCount();
    return true;
}

bool kCharStream::load(const kTokenPath& path)
{
    const bool read = kArchiveFile::readAll(path, m_bytes);
    m_limit = m_bytes.getCount();
    return read;
}

bool kCharStream::loadBuffer(std::int32_t size, const void* data)
{
    if (size < 0 || (size > 0 && !data))
        return false;
    if (!m_bytes.assign(static_cast<const char*>(data), size))
        return false;
    if (m_position > size)
        m_position = size;
    m_limit = size;
    return true;
}

bool kCharStream::save(const kTokenPath& path) const
{
    return kArchiveFile::writeAll(path, m_bytes.begin(), m_bytes.getCount());
}
