#pragma once
// The text archive form: an indented outline in which every section opens a
// line "name: " (CRLF line breaks, one tab per enclosing section), plain
// values follow on the same line, owned objects carry their type and pool,
// references an id mark, and the values that something refers to get their
// id mark ("oid: N ") inserted when the archive is finalised. The reader
// checks every name, so a missing or misnamed field is reported.
//
// Numbers: integers as "%d"; 64- and 128-bit values as 0x and upper-case
// hex; floats and doubles as "%f" / "%lf" when that reads back to the same
// value, otherwise with enough digits to read back exactly ("%.9g" /
// "%.17g", which also covers infinities and NaN). The reader takes both.
#include <cstdint>

#include "engine/ScribeSystem/kScribeSystem_Archive.h"
#include "engine/ScribeSystem/kScribeSystem_CharStream.h"

class kTextArchiver
{
public:
    static const char* const TYPEID_STRING;  // "typeID"
    static const char* const POOLID_STRING;  // "pool"
    static const char* const OID_STRING;     // "oid"
    static const char* const VERSION_STRING; // " Version"
    static const char DELIM = ':';

    virtual ~kTextArchiver() = default;
};

// Text output. Each operation answers false when the buffer cannot grow.
class kStreamOT : public kCharStream
{
public:
    bool stream(bool value) { return streamInt(value ? 1 : 0); }
    bool stream(char value) { return streamInt(static_cast<signed char>(value)); }
    bool stream(std::int16_t value) { return streamInt(value); }
    bool stream(std::int32_t value) { return streamInt(value); }
    bool stream(std::uint16_t value) { return streamInt(value); }
    bool stream(std::uint32_t value) { return streamInt(static_cast<std::int32_t>(value)); }
    bool stream(std::uint64_t value);
    bool stream(const kRaw128& value);
    bool stream(float value);
    bool stream(double value);
    // A double quote, the escaped text, a double quote.
    bool stream(const kString& value);

    bool whitespace(std::int32_t n);
    bool indent(std::int32_t n);
    bool newline() { return text("\r\n"); }
    bool text(const char* s);

    using kCharStream::write;

private:
    bool streamInt(std::int32_t value);
};

// Text input. Every read first skips whitespace and never passes the end.
class kStreamIT : public kCharStream
{
public:
    void consumeWS();
    // Whether the next characters are word and then delim (after
    // whitespace); consumes what it reads.
    bool matchToken(const char* word, char delim);
    // matchToken with the position restored.
    bool peekToken(const char* word, char delim);
    // The byte k places after the position, 0 past the end.
    char peekAhead(std::int32_t k) const;
    // Up to 8 hex digits, most significant first; digits counts how many
    // were read.
    std::uint32_t readHexWord(std::int32_t& digits);
    // The 1-based line of a position.
    std::int32_t lineAt(std::int32_t position) const;
};

class kTextArchiveWriter : public kABCArchiveWriter, public kTextArchiver
{
public:
    kTextArchiveWriter() = default;

    bool save(const kTokenPath& path) override { return m_stream.save(path); }
    // Rebuilds the text with an id mark at every position of the map, in
    // ascending order of position.
    void finalize(const kArchiveOidMap& oidBySection) override;
    std::int32_t createSection(const char* name) override;
    std::int32_t createSection(const char* name, std::int32_t oid) override;
    std::int32_t createSection(const char* name, const kString& typeName, const kString& poolName) override;
    void writeRevision(const char* className, std::int32_t revision) override;
    void closeSection(const char* name) override;

    void stream(bool& value) override { check(m_stream.stream(value)); }
    void stream(char& value) override { check(m_stream.stream(value)); }
    void stream(std::int16_t& value) override { check(m_stream.stream(value)); }
    void stream(std::int32_t& value) override { check(m_stream.stream(value)); }
    void stream(std::uint16_t& value) override { check(m_stream.stream(value)); }
    void stream(std::uint32_t& value) override { check(m_stream.stream(value)); }
    void stream(std::uint64_t& value) override { check(m_stream.stream(value)); }
    void stream(kRaw128& value) override { check(m_stream.stream(value)); }
    void stream(float& value) override { check(m_stream.stream(value)); }
    void stream(double& value) override { check(m_stream.stream(value)); }
    void stream(kString& value) override { check(m_stream.stream(value)); }

    // word, delim, one space.
    void putToken(const char* word, char delim);
    // "%d" / the quoted string, then one space.
    void putWord(std::int32_t value);
    void putWord(const kString& value);

    const ktArray<char>& getBytes() const override { return m_stream.getBytes(); }
    std::int32_t getDepth() const { return m_depth; }

private:
    void check(bool written);

    kStreamOT m_stream;
    ktArray<std::int32_t> m_weights;
    std::int32_t m_depth = 0;
};

class kTextArchiveReader : public kABCArchiveReader, public kTextArchiver
{
public:
    kTextArchiveReader() = default;

    bool load(const kTokenPath& path) override { return m_stream.load(path); }
    bool loadBuffer(std::int32_t size, const void* data) override { return m_stream.loadBuffer(size, data); }
    bool openSection(const char* name, std::int32_t& oid) override;
    bool openSection(const char* name, std::int32_t& oid, kString& typeName, kString& poolName) override;
    std::int32_t readRevision(const char* className) override;
    // Whether the last readRevision read its class's line (-1 is also what
    // a line may read).
    bool revisionLineRead() const { return m_revisionLineRead; }
    void closeSection(const char*) override {}

    void stream(bool& value) override;
    void stream(char& value) override;
    void stream(std::int16_t& value) override;
    void stream(std::int32_t& value) override;
    void stream(std::uint16_t& value) override;
    void stream(std::uint32_t& value) override;
    void stream(std::uint64_t& value) override;
    void stream(kRaw128& value) override;
    void stream(float& value) override;
    void stream(double& value) override;
    void stream(kString& value) override;

    bool checkCount(std::int32_t count, std::int32_t sectionsPerItem) override;
    kString where() const override;

private:
    // A signed decimal integer (wrapping to 32 bits); false, error recorded,
    // when there is none.
    bool readInteger(std::int32_t& value);
    bool readReal(double& value);
    void fail(const char* what);

    kStreamIT m_stream;
    bool m_revisionLineRead = false;
};
