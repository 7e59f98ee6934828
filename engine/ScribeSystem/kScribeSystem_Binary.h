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
#include <utility>

#include "engine/Foundation/kFoundation_Token.h"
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

    // Nothing more is read (the scribe has failed). A reader error halts the
    // reader too: the one-step reads below need no error test of their own,
    // their range check fails.
    void halt() { m_stream.halt(); }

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
    // Records the error and halts.
    void fail(const kString& message);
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

    // A run of WORDS 4-byte words that is all there and whose words outside
    // VALUES (bit i for word i) are all 0: the section words of values
    // that nothing refers to. Answers the run's bytes and moves past them;
    // null, nothing read and no error recorded, otherwise: the caller then
    // takes the values one by one, registering their object ids and
    // reporting where the data ended. One range check for a whole vector,
    // quaternion or transform.
    template <int WORDS, std::uint32_t VALUES>
    const char* takeQuietRun()
    {
        static_assert(WORDS > 0 && WORDS <= 32, "a run is described by one mask");
        const char* bytes = m_stream.peek(4 * WORDS);
        if (!bytes || sectionWords<VALUES>(bytes, std::make_integer_sequence<int, WORDS>()) != 0)
            return nullptr;
        m_stream.skip(4 * WORDS);
        return bytes;
    }

private:
    // The OR of the words at bytes that VALUES does not mark.
    template <std::uint32_t VALUES, int... I>
    static std::uint32_t sectionWords(const char* bytes, std::integer_sequence<int, I...>)
    {
        const auto word = [bytes](int i) {
            std::uint32_t w;
            std::memcpy(&w, bytes + 4 * i, 4);
            return w;
        };
        return (((VALUES >> I) & 1u ? 0u : word(I)) | ...);
    }

public:
    // A string section (section word, length, text) that is all there: its
    // section word and the text, as stream(oid) and stream(value) would read
    // them. False, nothing read and no error recorded, when it is not all
    // there or the string cannot hold the text (the caller then reads step
    // by step, which reports the failure at its offset).
    bool takeStringSection(std::int32_t& oid, kString& value)
    {
        const char* bytes = m_stream.peek(8);
        if (!bytes)
            return false;
        const auto stored = static_cast<std::int32_t>(bigEndian<std::uint32_t>(bytes + 4));
        const std::int32_t n = stored > 0 ? stored : 0;
        if (n > m_stream.available() - 8)
            return false;
        if (n == 0)
            value.empty();
        else if ((value.length() != n ||
                  std::memcmp(value.c_str(), bytes + 8, static_cast<std::size_t>(n)) != 0) &&
                 !value.set(bytes + 8, n))
            return false;
        oid = static_cast<std::int32_t>(bigEndian<std::uint32_t>(bytes));
        m_stream.skip(8 + n);
        return true;
    }

    // An owned-object header (section word, class name, heap name) that is
    // all there and whose names are exactly the n bytes of names (the class
    // name's length and text, the heap name's length and text, as stored):
    // its section word, the position moved past the header. False, nothing
    // read and no error recorded, otherwise. Archives name the same class
    // and heap object after object; this compares them where they lie
    // instead of reading them out first.
    [[gnu::always_inline]] bool takeOwnedHeader(std::int32_t& oid, const char* names, std::int32_t n)
    {
        if (n <= 0)
            return false;
        const char* bytes = m_stream.peek(4 + n);
        // Names are short: compared in place, without a library call.
        if (!bytes || !kTokenData::sameBytes(bytes + 4, names, static_cast<std::uint32_t>(n)))
            return false;
        oid = static_cast<std::int32_t>(bigEndian<std::uint32_t>(bytes));
        m_stream.skip(4 + n);
        return true;
    }

    // A section word that is all there (taken); false, nothing read and no
    // error recorded, otherwise.
    bool takeSectionWord(std::int32_t& oid)
    {
        const char* bytes = m_stream.advance(4);
        if (!bytes)
            return false;
        oid = static_cast<std::int32_t>(bigEndian<std::uint32_t>(bytes));
        return true;
    }

    // Whether the stored revision is there and is revision (then taken);
    // nothing read and no error recorded otherwise.
    bool takeRevisionIf(std::int32_t revision)
    {
        const char* bytes = m_stream.peek(4);
        if (!bytes || bigEndian<std::uint32_t>(bytes) != static_cast<std::uint32_t>(revision))
            return false;
        m_stream.skip(4);
        return true;
    }

    // The stored revision (4 bytes, no section word); -1 when truncated.
    std::int32_t takeRevision()
    {
        std::int32_t revision = -1;
        stream(revision);
        return revision;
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
