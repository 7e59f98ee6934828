/*
 * Moves bytes into and out of the buffer behind the archive streams while keeping the cursor and
 * the read end valid. Whatever can move the block saves the position as an index first and
 * rebuilds both addresses from the new start. After a replacement, a position past the new end
 * falls back to that end.
 */
#include "engine/ScribeSystem/kScribeSystem_CharStream.h"

#include <cstring>

#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"

// m_end is not touched, so a halted stream stays halted.
void kCharStream::setPosition(std::int32_t position)
{
    if (position < 0)
        position = 0;
    if (position > m_bytes.getCount())
        position = m_bytes.getCount();
    m_cursor = m_bytes.begin() + position;
}

bool kCharStream::write(const char* data, std::int32_t n)
{
    if (n <= 0)
        return n == 0;
    const std::int32_t position = getPosition();
    const auto limit = static_cast<std::int32_t>(m_end - m_bytes.begin());
    const std::int64_t end = static_cast<std::int64_t>(position) + n;
    if (end > 0x7FFFFFFF)
        return false;
    const std::int32_t count = m_bytes.getCount();
    if (end > count)
    {
        bool grown = true;
        if (end > m_bytes.getCapacity())
        {
            std::int32_t capacity = m_bytes.getNextBufferSize();
            // The proposed size can be too small for one large write, or negative; the exact end
            // is used then.
            if (capacity < end || capacity < 0)
                capacity = static_cast<std::int32_t>(end);
            grown = m_bytes.reserve(capacity);
        }
        if (!grown || !m_bytes.setCount(static_cast<std::int32_t>(end)))
        {
            // Nothing written; the bytes may have moved to a larger block.
            m_cursor = m_bytes.begin() + position;
            // The old limit, not the count, so that a halt outlives a failed write.
            m_end = m_bytes.begin() + limit;
            return false;
        }
    }
    std::memcpy(m_bytes.begin() + position, data, static_cast<std::size_t>(n));
    place(position + n);
    return true;
}

bool kCharStream::load(const kTokenPath& path)
{
    const std::int32_t position = getPosition();
    const bool read = kArchiveFile::readAll(path, m_bytes);
    // Runs after a failed read too: the bytes may have changed, and the old addresses with them.
    place(position < m_bytes.getCount() ? position : m_bytes.getCount());
    return read;
}

bool kCharStream::loadBuffer(std::int32_t size, const void* data)
{
    if (size < 0 || (size > 0 && !data))
        return false;
    const std::int32_t position = getPosition();
    if (!m_bytes.assign(static_cast<const char*>(data), size))
        return false;
    place(position < size ? position : size);
    return true;
}

bool kCharStream::save(const kTokenPath& path) const
{
    return kArchiveFile::writeAll(path, m_bytes.begin(), m_bytes.getCount());
}
