/*
 * Moves raw bytes and length-prefixed strings in and out of one byte array at a single position.
 * The private steps report whether they themselves succeeded, while the public wrappers drop that
 * result and return the good flag, which stays false after the first failure. A step does not test
 * the flag, so later calls still move bytes and the position after a failure.
 */
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"

#include <cstring>

kSink::kSink(const char* data, std::int32_t n) : m_direction(0)
{
    if (n < 0 || (n > 0 && !data))
    {
        m_good = false;
        return;
    }
    if (n > 0)
    {
        if (!m_bytes.setCount(n))
        {
            m_good = false;
            return;
        }
        std::memcpy(m_bytes.begin(), data, static_cast<std::size_t>(n));
    }
}

bool kSink::writeBytes(const char* data, std::int32_t n)
{
    if (n < 0)
        return markFailed();
    // Summed in 64 bits: position 0x7FFFFFF0 plus 0x20 gives 0x80000010, which is refused, where a
    // 32-bit sum would overflow.
    const std::int64_t end = static_cast<std::int64_t>(m_position) + n;
    if (end > 0x7FFFFFFF)
        return markFailed();
    // The bytes never keep spare room: each extension is one exact-size
    // block.
    if (end > m_bytes.getCount() && !m_bytes.setCount(static_cast<std::int32_t>(end)))
        return markFailed();
    if (n > 0)
        std::memcpy(m_bytes.begin() + m_position, data, static_cast<std::size_t>(n));
    m_position = static_cast<std::int32_t>(end);
    return true;
}

bool kSink::readBytes(char* buffer, std::int32_t n)
{
    // The position never passes the count, so this subtraction cannot go negative, while position
    // + n could overflow.
    if (n < 0 || n > m_bytes.getCount() - m_position)
        return markFailed();
    if (n > 0)
        std::memcpy(buffer, m_bytes.begin() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return true;
}

bool kSink::write(const char* data, std::int32_t n)
{
    writeBytes(data, n);
    return m_good;
}

bool kSink::read(char* buffer, std::int32_t n)
{
    readBytes(buffer, n);
    return m_good;
}

bool kSink::putString(const kString& value)
{
    std::int32_t length = value.length();
    return sinkUnsigned(length, 4) && writeBytes(value.c_str(), length);
}

bool kSink::getString(kString& value)
{
    const std::int32_t start = m_position;
    std::int32_t length = 0;
    if (!sinkUnsigned(length, 4))
        return false;
    // The length comes from outside: it must fit the bytes that are left.
    if (length < 0 || length > m_bytes.getCount() - m_position)
    {
        // Steps back over the 4 length bytes already read, so a failed string consumes nothing.
        m_position = start;
        return markFailed();
    }
    if (length == 0)
    {
        value.empty();
        return true;
    }
    const char* text = m_bytes.begin() + m_position;
    const std::int32_t n = static_cast<std::int32_t>(strnlen(text, static_cast<std::size_t>(length)));
    if (!value.set(text, n))
    {
        m_position = start;
        return markFailed();
    }
    // Skips the full stored length even if the text ended early: length 5 holding "ab", NUL, "cd"
    // yields "ab" and moves 5.
    m_position += length;
    return true;
}

bool kSink::put(const kString& value)
{
    putString(value);
    return m_good;
}

bool kSink::get(kString& value)
{
    getString(value);
    return m_good;
}

bool kSink::checkCount(std::int32_t count, std::int32_t bytesPerItem)
{
    // A 32-bit product could wrap: 0x40000000 items of 4 bytes would come to 0 and pass.
    const std::int64_t needed = static_cast<std::int64_t>(count) * (bytesPerItem > 0 ? bytesPerItem : 1);
    if (count >= 0 && needed <= m_bytes.getCount() - m_position)
        return true;
    return markFailed();
}

void kSink::getBuffer(char** data, std::int32_t& size)
{
    *data = m_bytes.begin();
    size = m_position;
}
