#pragma once
// A growable byte buffer with a read/write position: the storage under the
// binary and text archive streams. Reads never pass the end of the bytes;
// the callers test what is left before they read.
#include <cstdint>
#include <cstring>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kCharStream
{
public:
    kCharStream() = default;
    kCharStream(const kCharStream&) = delete;
    kCharStream& operator=(const kCharStream&) = delete;

    bool eof() const { return getPosition() >= m_bytes.getCount(); }
    std::int32_t getCount() const { return m_bytes.getCount(); }
    std::int32_t getPosition() const { return static_cast<std::int32_t>(m_cursor - m_bytes.begin()); }
    // Clamped to 0 ... count.
    void setPosition(std::int32_t position);
    std::int32_t remaining() const { return m_bytes.getCount() - getPosition(); }
    // What reads may still take: remaining(), or nothing once halted.
    std::int32_t available() const { return static_cast<std::int32_t>(m_end - m_cursor); }
    const char* getData() const { return m_bytes.begin(); }
    const ktArray<char>& getBytes() const { return m_bytes; }

    // The byte at the position (advancing past it); 0 at the end, where
    // nothing moves.
    char getChar() { return eof() ? '\0' : *m_cursor++; }
    char peek() const { return eof() ? '\0' : *m_cursor; }
    // n bytes from the position; false, with nothing copied or moved, when
    // fewer than n are left.
    bool read(char* buffer, std::int32_t n)
    {
        const char* bytes = advance(n);
        if (!bytes)
            return false;
        if (n > 0)
            std::memcpy(buffer, bytes, static_cast<std::size_t>(n));
        return true;
    }
    // The n bytes at the position, which moves past them; null, nothing
    // moved, when fewer than n are left. One range check for a run of
    // values that the caller then takes in place.
    const char* advance(std::int32_t n)
    {
        const char* bytes = peek(n);
        if (bytes)
            m_cursor += n;
        return bytes;
    }
    // The n bytes at the position, which stays; null when fewer are left
    // or the stream has been halted.
    const char* peek(std::int32_t n) const
    {
        if (n < 0 || n > m_end - m_cursor)
            return nullptr;
        // n bytes are there, so the block is: callers need no null test.
        if (n > 0 && !m_cursor)
            __builtin_unreachable();
        return m_cursor;
    }
    // Moves past n bytes that peek(n) has just handed out.
    void skip(std::int32_t n) { m_cursor += n; }
    // From now on no read, peek or advance hands out a byte (the position
    // and the bytes stay, for messages): a reader that has failed stops
    // without a test of its own on every read.
    void halt() { m_end = m_bytes.begin(); }

    // Stores n bytes at the position, overwriting the bytes there and
    // appending the rest, and advances. False, nothing changed, when the
    // buffer cannot grow. The block grows geometrically: archives are written
    // in many small pieces.
    bool write(const char* data, std::int32_t n);

    // Replaces the bytes with the whole file; the position is not moved.
    bool load(const kTokenPath& path);
    // Replaces the bytes with a copy of size bytes (position not moved);
    // false when the copy cannot be allocated.
    bool loadBuffer(std::int32_t size, const void* data);
    // Writes every byte to the file; false when it cannot be opened, written
    // or closed.
    bool save(const kTokenPath& path) const;

private:
    // The position and the end of what reads may take (the bytes' end, or
    // their start once halted) at position within the bytes as they are now.
    void place(std::int32_t position)
    {
        m_cursor = m_bytes.begin() + position;
        m_end = m_bytes.begin() + m_bytes.getCount();
    }

    ktArray<char> m_bytes;
    // The position and the end of reads are held as addresses in the bytes:
    // a read costs a compare of the two and a load, with no index to add to
    // the block's start. Both move with the bytes (place()).
    const char* m_cursor = nullptr;
    const char* m_end = nullptr;
};
