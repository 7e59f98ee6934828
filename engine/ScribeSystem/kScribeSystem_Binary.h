#pragma once
// The binary archive form: a bare sequence of values in transcription order,
// no header, no names, no type tags. Multi-byte values are big-endian (the
// console's order); a writer with the byte-reversal flag stores each one
// reversed, for a reader of the other order. Every section starts with a
// 4-byte section word: 0, or the object id of a value that something refers
// to, patched in when the archive is finalised.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/ScribeSystem/kScribeSystem_Archive.h"
#include "engine/ScribeSystem/kScribeSystem_CharStream.h"

// Binary input.
class kStreamIB : public kCharStream
{
public:
    // A 4-byte length n, then n bytes of text; n of 0 or less is the empty
    // string. False, nothing moved, when the bytes are not all there.
    bool stream(kString& value);
};

// Binary output.
class kStreamOB : public kCharStream
{
public:
    explicit kStreamOB(bool reverseBytes = false) : m_reverseBytes(reverseBytes) {}

    bool getReverseBytes() const { return m_reverseBytes; }

    // The value's bytes, most significant first (reversed with the flag).
    bool write(bool value);
    bool write(char value);
    bool write(std::int16_t value);
    bool write(std::uint16_t value);
    bool write(std::int32_t value);
    bool write(std::uint32_t value);
    bool write(std::uint64_t value);
    bool write(float value);
    bool write(double value);
    bool write(const kRaw128& value);
    // write(length) then the characters.
    bool stream(const kString& value);

    using kCharStream::write;

private:
    bool writeOrdered(const unsigned char* bigEndian, std::int32_t n);

    bool m_reverseBytes;
};

class kBinaryArchiveReader final : public kABCArchiveReader
{
public:
    kBinaryArchiveReader() = default;

    bool load(const kTokenPath& path) override { return m_stream.load(path); }
    bool loadBuffer(std::int32_t size, const void* data) override { return m_stream.loadBuffer(size, data); }
    // The section word; the name is not in the file.
    bool openSection(const char*, std::int32_t& oid) override
    {
        stream(oid);
        return !hasError();
    }
    bool openSection(const char* name, std::int32_t& oid, kString& typeName, kString& poolName) override;
    std::int32_t readRevision(const char* className) override;
    void closeSection(const char*) override {}

    // Defined here so that the scribe's direct calls compile to a bounds
    // test and a load.
    void stream(bool& value) override
    {
        std::uint8_t b = 0;
        if (takeWord(b))
            value = b != 0;
    }
    void stream(char& value) override
    {
        std::uint8_t b = 0;
        if (takeWord(b))
            value = static_cast<char>(b);
    }
    void stream(std::int16_t& value) override
    {
        std::uint16_t w = 0;
        if (takeWord(w))
            value = static_cast<std::int16_t>(w);
    }
    void stream(std::int32_t& value) override
    {
        std::uint32_t w = 0;
        if (takeWord(w))
            value = static_cast<std::int32_t>(w);
    }
    void stream(std::uint16_t& value) override { takeWord(value); }
    void stream(std::uint32_t& value) override { takeWord(value); }
    void stream(std::uint64_t& value) override { takeWord(value); }
    void stream(kRaw128& value) override;
    void stream(float& value) override
    {
        std::uint32_t w = 0;
        if (takeWord(w))
            value = std::bit_cast<float>(w);
    }
    void stream(double& value) override
    {
        std::uint64_t w = 0;
        if (takeWord(w))
            value = std::bit_cast<double>(w);
    }
    void stream(kString& value) override;

    bool checkCount(std::int32_t count, std::int32_t sectionsPerItem) override;
    kString where() const override;

    const kStreamIB& getStream() const { return m_stream; }

private:
    // n bytes from the position into bytes; false (and the error recorded)
    // when fewer are left.
    bool take(unsigned char* bytes, std::int32_t n)
    {
        return m_stream.read(reinterpret_cast<char*>(bytes), n) || truncated(n);
    }
    // Records the error of a read of n bytes past the end; false.
    bool truncated(std::int32_t n);
    // The next sizeof(WORD) bytes as a big-endian unsigned number; false
    // (word unchanged, error recorded) when fewer are left.
    template <class WORD>
    bool takeWord(WORD& word)
    {
        const char* bytes = m_stream.advance(sizeof(WORD));
        if (!bytes)
            return truncated(sizeof(WORD));
        word = bigEndian<WORD>(bytes);
        return true;
    }

public:
    // The sizeof(WORD) bytes at bytes as a big-endian unsigned number.
    template <class WORD>
    static WORD bigEndian(const char* bytes)
    {
        WORD word;
        std::memcpy(&word, bytes, sizeof word);
        if constexpr (std::endian::native == std::endian::little && sizeof(WORD) == 2)
            word = __builtin_bswap16(word);
        else if constexpr (std::endian::native == std::endian::little && sizeof(WORD) == 4)
            word = __builtin_bswap32(word);
        else if constexpr (std::endian::native == std::endian::little && sizeof(WORD) == 8)
            word = __builtin_bswap64(word);
        return word;
    }

    // A section that holds one plain value (a number, a flag, a character):
    // its section word and the value under one range check, as stream(oid)
    // and stream(value) would read them. False, nothing read and no error
    // recorded, when they are not both there or an error is already
    // recorded: the caller then takes the value step by step, which reports
    // the error at the exact offset.
    template <class V>
    bool takeValueSection(std::int32_t& oid, V& value)
    {
        if (hasError())
            return false;
        using tWord = std::conditional_t<
            sizeof(V) == 1, std::uint8_t,
            std::conditional_t<sizeof(V) == 2, std::uint16_t,
                               std::conditional_t<sizeof(V) == 4, std::uint32_t, std::uint64_t>>>;
        const char* bytes = m_stream.advance(4 + sizeof(V));
        if (!bytes)
            return false;
        oid = static_cast<std::int32_t>(bigEndian<std::uint32_t>(bytes));
        const tWord word = bigEndian<tWord>(bytes + 4);
        if constexpr (std::is_same_v<V, bool>)
            value = word != 0;
        else
            value = std::bit_cast<V>(word);
        return true;
    }

private:

    kStreamIB m_stream;
};

class kBinaryArchiveWriter : public kABCArchiveWriter
{
public:
    kBinaryArchiveWriter(std::int32_t sectionPlaceholder, bool reverseBytes)
        : m_stream(reverseBytes), m_placeholder(sectionPlaceholder)
    {
    }

    bool save(const kTokenPath& path) override { return m_stream.save(path); }
    void finalize(const kArchiveOidMap& oidBySection) override;
    std::int32_t createSection(const char* name) override;
    std::int32_t createSection(const char* name, std::int32_t oid) override;
    std::int32_t createSection(const char* name, const kString& typeName, const kString& poolName) override;
    void writeRevision(const char* className, std::int32_t revision) override;
    void closeSection(const char*) override {}

    void stream(bool& value) override { check(m_stream.write(value)); }
    void stream(char& value) override { check(m_stream.write(value)); }
    void stream(std::int16_t& value) override { check(m_stream.write(value)); }
    void stream(std::int32_t& value) override { check(m_stream.write(value)); }
    void stream(std::uint16_t& value) override { check(m_stream.write(value)); }
    void stream(std::uint32_t& value) override { check(m_stream.write(value)); }
    void stream(std::uint64_t& value) override { check(m_stream.write(value)); }
    void stream(kRaw128& value) override { check(m_stream.write(value)); }
    void stream(float& value) override { check(m_stream.write(value)); }
    void stream(double& value) override { check(m_stream.write(value)); }
    void stream(kString& value) override { check(m_stream.stream(value)); }

    const ktArray<char>& getBytes() const override { return m_stream.getBytes(); }
    const kStreamOB& getStream() const { return m_stream; }

private:
    void check(bool written);

    kStreamOB m_stream;
    std::int32_t m_placeholder;
};
