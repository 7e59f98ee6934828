/*
 * Converts values to and from the binary archive form: big-endian numbers, which the output stream
 * can reverse, and strings stored as a 32-bit length and their text. On the writing side
 * createSection returns the position of a placeholder, and finalize later overwrites it with the
 * object's id, so finalize has to follow the sections it patches. The reader takes the same fields
 * in the same order; a failed read builds its message and passes it to fail, which records it and
 * halts. Since the first error is kept, a run of reads can be checked once at its end.
 */
#include "engine/ScribeSystem/kScribeSystem_Binary.h"

#include <bit>
#include <cstring>

// ---------------------------------------------------------------------------
// kStreamIB

bool kStreamIB::stream(kString& value)
{
    // A failure after the length has been read goes back here, so the caller can still work out
    // how many bytes followed the length.
    const std::int32_t start = getPosition();
    unsigned char b[4];
    if (!read(reinterpret_cast<char*>(b), 4))
        return false;
    // Widening to unsigned before the shift keeps a first byte of 0x80 or more from overflowing a
    // signed int. The bytes 00 00 01 02 give 258.
    const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) << 24 |
                                                     static_cast<std::uint32_t>(b[1]) << 16 |
                                                     static_cast<std::uint32_t>(b[2]) << 8 | b[3]);
    // A zero or negative length counts as an empty string: the read succeeds and takes just the 4
    // length bytes.
    if (n <= 0)
    {
        value.empty();
        return true;
    }
    if (n > remaining())
    {
        setPosition(start);
        return false;
    }
    // Type and heap names repeat object after object: a string that already
    // holds the text is left as it is.
    const char* text = getData() + getPosition();
    // The lengths are compared first, so memcmp never reads beyond the text that value holds.
    const bool same =
        value.length() == n && std::memcmp(value.c_str(), text, static_cast<std::size_t>(n)) == 0;
    if (!same && !value.set(text, n))
    {
        setPosition(start);
        return false;
    }
    setPosition(getPosition() + n);
    return true;
}

// ---------------------------------------------------------------------------
// kStreamOB

bool kStreamOB::writeOrdered(const unsigned char* bigEndian, std::int32_t n)
{
    // Takes the bytes in big-endian order and turns the whole run around when m_reverseBytes is
    // set. In that case n must not exceed 16, the size of the local buffer.
    if (!m_reverseBytes)
        return kCharStream::write(reinterpret_cast<const char*>(bigEndian), n);
    unsigned char reversed[16];
    for (std::int32_t i = 0; i < n; ++i)
        reversed[i] = bigEndian[n - 1 - i];
    return kCharStream::write(reinterpret_cast<const char*>(reversed), n);
}

namespace
{
void putBE(unsigned char* out, std::uint64_t value, int n)
{
    // Fills from the last byte backwards, taking the low byte each time: 0x1234 with n = 2 stores
    // 34 in out[1], then 12 in out[0].
    for (int i = n - 1; i >= 0; --i)
    {
        out[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

std::uint64_t getBE(const unsigned char* in, int n)
{
    std::uint64_t value = 0;
    for (int i = 0; i < n; ++i)
        value = value << 8 | in[i];
    return value;
}
} // namespace

bool kStreamOB::write(bool value)
{
    const unsigned char b = value ? 1 : 0;
    return writeOrdered(&b, 1);
}

bool kStreamOB::write(char value)
{
    const unsigned char b = static_cast<unsigned char>(value);
    return writeOrdered(&b, 1);
}

// The cast keeps the two's complement bits, so -2 goes out as FF FE.
bool kStreamOB::write(std::int16_t value) { return write(static_cast<std::uint16_t>(value)); }

bool kStreamOB::write(std::uint16_t value)
{
    unsigned char b[2];
    putBE(b, value, 2);
    return writeOrdered(b, 2);
}

bool kStreamOB::write(std::int32_t value) { return write(static_cast<std::uint32_t>(value)); }

bool kStreamOB::write(std::uint32_t value)
{
    unsigned char b[4];
    putBE(b, value, 4);
    return writeOrdered(b, 4);
}

bool kStreamOB::write(std::uint64_t value)
{
    unsigned char b[8];
    putBE(b, value, 8);
    return writeOrdered(b, 8);
}

// The bit pattern is written, not a converted number: 1.0f goes out as 3F 80 00 00.
bool kStreamOB::write(float value) { return write(std::bit_cast<std::uint32_t>(value)); }

bool kStreamOB::write(double value) { return write(std::bit_cast<std::uint64_t>(value)); }

bool kStreamOB::write(const kRaw128& value)
{
    unsigned char b[16];
    for (int i = 0; i < 4; ++i)
        putBE(b + 4 * i, value.word[i], 4);
    // All 16 bytes go out as one run, so reversal also swaps the order of the words: word[3] comes
    // first.
    return writeOrdered(b, 16);
}

bool kStreamOB::stream(const kString& value)
{
    // The length follows the stream's byte order, while the text goes straight to kCharStream and
    // is never reversed.
    if (!write(static_cast<std::int32_t>(value.length())))
        return false;
    return kCharStream::write(value.c_str(), value.length());
}

// ---------------------------------------------------------------------------
// kBinaryArchiveReader

bool kBinaryArchiveReader::truncated(std::int32_t n)
{
    kString message;
    message.printf("Binary archive truncated at offset %d: %d bytes needed, %d left", m_stream.getPosition(),
                   n, m_stream.remaining());
    fail(message);
    return false;
}

void kBinaryArchiveReader::fail(const kString& message)
{
    // Callers compose the message beforehand, so the offset and the bytes left that it quotes are
    // those from before halt().
    setError(message);
    halt();
}

bool kBinaryArchiveReader::openSection(const char*, std::int32_t& oid, kString& typeName, kString& poolName)
{
    stream(oid);
    stream(typeName);
    stream(poolName);
    // One check covers all three reads; an error recorded before this call also makes it answer
    // false.
    return !hasError();
}

std::int32_t kBinaryArchiveReader::readRevision(const char*)
{
    // Stays -1 when the read fails, because a failed read leaves its value alone.
    std::int32_t revision = -1;
    stream(revision);
    return revision;
}

void kBinaryArchiveReader::stream(kRaw128& value)
{
    unsigned char b[16];
    // The words are assigned only once all 16 bytes have been taken, so a short archive leaves
    // value unchanged.
    if (take(b, 16))
        for (int i = 0; i < 4; ++i)
            value.word[i] = static_cast<std::uint32_t>(getBE(b + 4 * i, 4));
}

void kBinaryArchiveReader::stream(kString& value)
{
    const std::int32_t start = m_stream.getPosition();
    if (m_stream.stream(value))
        return;
    kString message;
    // The failed read has put the position back to start, so remaining() still includes the length
    // field. With 10 bytes left and a stored length of 9, the message reports 6 bytes left.
    if (m_stream.remaining() < 4)
        message.printf("Binary archive truncated at offset %d: 4 bytes needed, %d left", start,
                       m_stream.remaining());
    else
        message.printf("Binary archive string at offset %d longer than the %d bytes left", start,
                       m_stream.remaining() - 4);
    fail(message);
}

bool kBinaryArchiveReader::checkCount(std::int32_t count, std::int32_t sectionsPerItem)
{
    // A section takes at least the 4 bytes of its id: 3 items of 2 sections need 24 bytes. The
    // product is 64-bit because a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
    const std::int64_t needed = static_cast<std::int64_t>(count) * (sectionsPerItem > 0 ? sectionsPerItem : 1) * 4;
    if (count >= 0 && needed <= m_stream.remaining())
        return true;
    kString message;
    message.printf("Binary archive count %d before offset %d does not fit the %d bytes left", count,
                   m_stream.getPosition(), m_stream.remaining());
    fail(message);
    return false;
}

kString kBinaryArchiveReader::where() const
{
    kString text;
    text.printf("offset %d", m_stream.getPosition());
    return text;
}

// ---------------------------------------------------------------------------
// kBinaryArchiveWriter

void kBinaryArchiveWriter::check(bool written)
{
    if (written)
        return;
    kString message;
    message.printf("Out of memory writing the archive at offset %d", m_stream.getPosition());
    setError(message);
}

void kBinaryArchiveWriter::finalize(const kArchiveOidMap& oidBySection)
{
    // Remembered because patching moves the position; without going back, later writes would land
    // inside the archive.
    const std::int32_t end = m_stream.getPosition();
    for (kArchiveOidMap::const_iterator it = oidBySection.begin(); it != oidBySection.end(); ++it)
    {
        const std::int32_t position = it->key();
        // The id needs 4 bytes that already exist: in a 20-byte archive, 16 is the last position
        // accepted.
        if (position < 0 || position > m_stream.getCount() - 4)
            continue;
        m_stream.setPosition(position);
        check(m_stream.write(it->data()));
    }
    m_stream.setPosition(end);
}

std::int32_t kBinaryArchiveWriter::createSection(const char*)
{
    // Taken before the write, so it points at the placeholder itself and can serve as the
    // section's key in the map given to finalize.
    const std::int32_t position = m_stream.getPosition();
    check(m_stream.write(m_placeholder));
    return position;
}

std::int32_t kBinaryArchiveWriter::createSection(const char*, std::int32_t oid)
{
    const std::int32_t position = m_stream.getPosition();
    // The id is already known here, so it is written directly and needs no patching.
    check(m_stream.write(oid));
    return position;
}

std::int32_t kBinaryArchiveWriter::createSection(const char*, const kString& typeName, const kString& poolName)
{
    const std::int32_t position = m_stream.getPosition();
    // The order of id, type name and pool name must match what openSection reads.
    check(m_stream.write(m_placeholder));
    check(m_stream.stream(typeName));
    check(m_stream.stream(poolName));
    return position;
}

void kBinaryArchiveWriter::writeRevision(const char*, std::int32_t revision)
{
    check(m_stream.write(revision));
}
