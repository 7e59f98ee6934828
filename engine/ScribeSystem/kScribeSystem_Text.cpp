/*
 * Writes archives as readable text and parses them back. The output stream formats single values
 * and the input stream matches tokens and digits, while the archive writer and reader build named,
 * nested sections on top of them. Parsing runs strictly forward, so the reader has to ask for
 * sections and values in the order they were written. Object ids may be known only after the
 * sections are written, and finalize then inserts them at the offsets createSection returned.
 * Failures are recorded through setError.
 */
#include "engine/ScribeSystem/kScribeSystem_Text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/ScribeSystem/kScribeSystem_StrUtil.h"

const char* const kTextArchiver::TYPEID_STRING = "typeID";
const char* const kTextArchiver::POOLID_STRING = "pool";
const char* const kTextArchiver::OID_STRING = "oid";
// The leading space is part of the token: it is appended directly to the class name, so class Foo
// gives the section name "Foo Version".
const char* const kTextArchiver::VERSION_STRING = " Version";

namespace
{
// Longest number the reader collects. The writer of doubles respects the same limit, so the two
// must change together.
constexpr std::int32_t MAX_NUMBER_TEXT = 256;

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isIntegerChar(char c) { return c == '-' || (c >= '0' && c <= '9'); }

// Characters of a real number: the "%f" form and the exact forms with an
// exponent, an explicit sign, "inf", "infinity" and "nan".
bool isRealChar(char c)
{
    if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
    case 'e': case 'E': case 'i': case 'I': case 'n': case 'N': case 'f': case 'F':
    case 'a': case 'A': case 't': case 'T': case 'y': case 'Y':
        return true;
    default:
        return false;
    }
}

// Whether text reads back (through a double, as the reader does) to value.
bool readsBackAs(const char* text, double value, bool single)
{
    // Bits are compared instead of values so that -0.0 and 0.0 count as different. NaN is the
    // exception: any NaN matches any other, whatever its payload.
    const double read = std::strtod(text, nullptr);
    if (std::isnan(value))
        return std::isnan(read);
    if (single)
        return std::bit_cast<std::uint32_t>(static_cast<float>(read)) ==
               std::bit_cast<std::uint32_t>(static_cast<float>(value));
    return std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(value);
}
} // namespace

// ---------------------------------------------------------------------------
// kStreamOT

bool kStreamOT::text(const char* s) { return write(s, static_cast<std::int32_t>(std::strlen(s))); }

bool kStreamOT::streamInt(std::int32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return text(buffer);
}

// Both halves are padded to eight digits because the reader takes the first eight as the high
// word: 0x100000002 is written as 0x0000000100000002.
bool kStreamOT::stream(std::uint64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%08X%08X", static_cast<unsigned>(value >> 32),
                  static_cast<unsigned>(value & 0xFFFFFFFFu));
    return text(buffer);
}

// word[0] holds the most significant digits and is written first, the order in which the reader
// fills the words.
bool kStreamOT::stream(const kRaw128& value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "0x%08X%08X%08X%08X", value.word[0], value.word[1], value.word[2],
                  value.word[3]);
    return text(buffer);
}

bool kStreamOT::stream(float value)
{
    // "%f" keeps the familiar six decimals; where they lose bits (small or
    // very precise values, infinities, NaN) enough digits are written to
    // read back exactly.
    char buffer[64];
    const double v = value;
    std::snprintf(buffer, sizeof buffer, "%f", v);
    // For example, 1e-7f prints as 0.000000 and would read back as zero. Nine digits identify a
    // float, but the reader rounds twice, to double and then to float, so the result is tested
    // again; seventeen digits restore the double itself.
    if (!readsBackAs(buffer, v, true))
    {
        std::snprintf(buffer, sizeof buffer, "%.9g", v);
        if (!readsBackAs(buffer, v, true))
            std::snprintf(buffer, sizeof buffer, "%.17g", v);
    }
    return text(buffer);
}

bool kStreamOT::stream(double value)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    // A large double is exact in fixed notation but may be too long for the reader: 1e300 needs
    // 308 characters, more than MAX_NUMBER_TEXT, and so gets the exponent form.
    if (std::strlen(buffer) > static_cast<std::size_t>(MAX_NUMBER_TEXT) || !readsBackAs(buffer, value, false))
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return text(buffer);
}

bool kStreamOT::stream(const kString& value)
{
    if (!write("\"", 1))
        return false;
    const char* s = value.c_str();
    const std::int32_t n = value.length();
    // run is the start of the bytes not yet written. Plain bytes go out in one piece when an
    // escape or the end is reached: ab"c is written as ab, then the escaped quote, then c.
    std::int32_t run = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const char letter = kStrUtil::escapeLetter(s[i]);
        if (!letter)
            continue;
        const char pair[2] = {'\\', letter};
        if (!write(s + run, i - run) || !write(pair, 2))
            return false;
        run = i + 1;
    }
    return write(s + run, n - run) && write("\"", 1);
}

bool kStreamOT::whitespace(std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        if (!write(" ", 1))
            return false;
    return true;
}

bool kStreamOT::indent(std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        if (!write("\t", 1))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// kStreamIT

void kStreamIT::consumeWS()
{
    while (!eof() && isWhitespace(peek()))
        getChar();
}

// Skips leading whitespace, then consumes the word and the delimiter, which must follow it
// directly: "Key" does not match "Keys:". On a mismatch the characters already matched stay
// consumed, so use peekToken where the token is optional.
bool kStreamIT::matchToken(const char* word, char delim)
{
    consumeWS();
    for (const char* w = word; *w; ++w)
    {
        if (eof() || peek() != *w)
            return false;
        getChar();
    }
    if (eof() || peek() != delim)
        return false;
    getChar();
    return true;
}

// Runs the real match and then restores the position, including the whitespace skipped, whether or
// not it matched.
bool kStreamIT::peekToken(const char* word, char delim)
{
    const std::int32_t position = getPosition();
    const bool matched = matchToken(word, delim);
    setPosition(position);
    return matched;
}

char kStreamIT::peekAhead(std::int32_t k) const
{
    return k >= 0 && k < remaining() ? getData()[getPosition() + k] : '\0';
}

// Stops after eight digits, which is what 32 bits can hold, so longer numbers are read by calling
// it repeatedly. digits tells a real zero from no digits at all.
std::uint32_t kStreamIT::readHexWord(std::int32_t& digits)
{
    std::uint32_t value = 0;
    digits = 0;
    while (digits < 8 && !eof() && isHexDigit(peek()))
    {
        const char c = getChar();
        // The loop condition has already ensured a hex digit, so anything above '9' is a letter;
        // setting bit 0x20 makes it lower case, and 'B' gives 11.
        const std::uint32_t d = c <= '9' ? static_cast<std::uint32_t>(c - '0')
                                         : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        value = value << 4 | d;
        ++digits;
    }
    return value;
}

// Lines count from 1. The text is scanned from its start on every call, so this suits error
// messages rather than inner loops.
std::int32_t kStreamIT::lineAt(std::int32_t position) const
{
    std::int32_t line = 1;
    const char* data = getData();
    for (std::int32_t i = 0; i < position && i < getCount(); ++i)
        if (data[i] == '\n')
            ++line;
    return line;
}

// ---------------------------------------------------------------------------
// kTextArchiveWriter

void kTextArchiveWriter::check(bool written)
{
    // Only records the failure; the calling method carries on, so callers learn of it from the
    // error state.
    if (written)
        return;
    kString message;
    message.printf("Out of memory writing the archive at offset %d", m_stream.getPosition());
    setError(message);
}

// Starts a line indented by the current depth and returns the offset just after the name,
// delimiter and space. That is the offset finalize expects as a key. Every call needs a matching
// closeSection, which undoes the weight entry and the depth.
std::int32_t kTextArchiveWriter::createSection(const char* name)
{
    check(m_weights.add(1));
    check(m_stream.newline() && m_stream.indent(m_depth) && m_stream.text(name));
    putToken("", DELIM);
    ++m_depth;
    return m_stream.getPosition();
}

// The returned offset lies before the id written here, not after it.
std::int32_t kTextArchiveWriter::createSection(const char* name, std::int32_t oid)
{
    const std::int32_t position = createSection(name);
    putToken(OID_STRING, DELIM);
    putWord(oid);
    check(m_stream.whitespace(1));
    return position;
}

// Type comes before pool, as openSection expects. An id inserted later at the returned offset
// lands ahead of the type, which is where the reader looks for it.
std::int32_t kTextArchiveWriter::createSection(const char* name, const kString& typeName, const kString& poolName)
{
    const std::int32_t position = createSection(name);
    putToken(TYPEID_STRING, DELIM);
    putWord(typeName);
    putToken(POOLID_STRING, DELIM);
    putWord(poolName);
    return position;
}

void kTextArchiveWriter::closeSection(const char*)
{
    if (m_weights.isEmpty())
        return;
    // A weight is the section itself plus the weights passed up by its children. A section with
    // five empty children reaches 6 and is followed by an extra line break; with four it has 5,
    // which is added to its parent. Heavy sections pass nothing up, so the parent starts no new
    // break on their account.
    const std::int32_t weight = m_weights.tail();
    m_weights.delTail();
    if (weight >= 6)
        check(m_stream.newline());
    else if (!m_weights.isEmpty())
        m_weights.tail() += weight;
    --m_depth;
}

void kTextArchiveWriter::writeRevision(const char* className, std::int32_t revision)
{
    kString name(className);
    check(name.add(VERSION_STRING));
    createSection(name.c_str());
    check(m_stream.stream(revision));
    closeSection(name.c_str());
}

void kTextArchiveWriter::putToken(const char* word, char delim)
{
    // The terminating zero is needed because text() measures its argument with strlen.
    const char tail[3] = {delim, ' ', '\0'};
    check(m_stream.text(word) && m_stream.text(tail));
}

void kTextArchiveWriter::putWord(std::int32_t value) { check(m_stream.stream(value) && m_stream.whitespace(1)); }

void kTextArchiveWriter::putWord(const kString& value) { check(m_stream.stream(value) && m_stream.whitespace(1)); }

// Keys are offsets returned by createSection and values are the ids to insert there. Inserting
// shifts the text, so offsets taken before this call no longer fit afterwards.
void kTextArchiveWriter::finalize(const kArchiveOidMap& oidBySection)
{
    if (oidBySection.isEmpty())
        return;
    ktArray<ktPair<std::int32_t, std::int32_t>> marks;
    // The adds below are not checked, so room for all entries is reserved first.
    if (!marks.reserve(static_cast<std::int32_t>(oidBySection.getCount())))
    {
        check(false);
        return;
    }
    for (kArchiveOidMap::const_iterator it = oidBySection.begin(); it != oidBySection.end(); ++it)
        if (it->key() >= 0 && it->key() <= m_stream.getCount())
            marks.add(ktPair<std::int32_t, std::int32_t>(it->key(), it->data()));
    // The copy below only moves forward, so the marks must be in ascending order whatever order
    // the map yields.
    std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    kStreamOT rebuilt;
    const char* data = m_stream.getData();
    std::int32_t copied = 0;
    bool ok = true;
    // Copies the text up to each mark, then the id. Marks at 10 and 25 give bytes 0 to 9, an id,
    // bytes 10 to 24, an id, and the rest. Building a second stream keeps all offsets valid during
    // the work.
    for (const auto& mark : marks)
    {
        char id[32];
        std::snprintf(id, sizeof id, "%s%c %d ", OID_STRING, DELIM, mark.second);
        ok = ok && rebuilt.write(data + copied, mark.first - copied) && rebuilt.text(id);
        copied = mark.first;
    }
    ok = ok && rebuilt.write(data + copied, m_stream.getCount() - copied);
    // Reached only with a complete copy; if the rebuild failed, the text without ids stays in
    // place.
    ok = ok && m_stream.loadBuffer(rebuilt.getCount(), rebuilt.getData());
    m_stream.setPosition(m_stream.getCount());
    check(ok);
}

// ---------------------------------------------------------------------------
// kTextArchiveReader

void kTextArchiveReader::fail(const char* what)
{
    // The line comes from the current stream position, so call this before moving on from the
    // faulty text.
    kString message;
    message.printf("Text archive line %d: %s", m_stream.lineAt(m_stream.getPosition()), what);
    setError(message);
}

// A name that does not match returns false without recording an error, while a malformed id
// records one. oid is 0 when the section carries none.
bool kTextArchiveReader::openSection(const char* name, std::int32_t& oid)
{
    if (!m_stream.matchToken(name, DELIM))
        return false;
    oid = 0;
    // The id is optional, so it is peeked at first; a failed matchToken could eat the beginning of
    // the section's content.
    if (m_stream.peekToken(OID_STRING, DELIM))
    {
        m_stream.matchToken(OID_STRING, DELIM);
        readInteger(oid);
    }
    return !hasError();
}

// Here type and pool are required, in this order. A missing token returns false without an error
// of its own, and a badly quoted string sets one.
bool kTextArchiveReader::openSection(const char* name, std::int32_t& oid, kString& typeName, kString& poolName)
{
    if (!openSection(name, oid))
        return false;
    if (!m_stream.matchToken(TYPEID_STRING, DELIM))
        return false;
    stream(typeName);
    if (hasError() || !m_stream.matchToken(POOLID_STRING, DELIM))
        return false;
    stream(poolName);
    return !hasError();
}

std::int32_t kTextArchiveReader::readRevision(const char* className)
{
    kString name(className);
    name.add(VERSION_STRING);
    std::int32_t oid = 0;
    // Set only once a number has been read, which lets a caller tell a stored -1 from the -1
    // returned for a missing revision.
    m_revisionLineRead = false;
    if (!openSection(name.c_str(), oid))
        return -1;
    std::int32_t revision = -1;
    if (!readInteger(revision))
        return -1;
    m_revisionLineRead = true;
    closeSection(name.c_str());
    return revision;
}

// On failure value keeps its old content, and the typed stream overloads built on this behave the
// same way.
bool kTextArchiveReader::readInteger(std::int32_t& value)
{
    m_stream.consumeWS();
    char buffer[MAX_NUMBER_TEXT + 1];
    std::int32_t n = 0;
    while (n < MAX_NUMBER_TEXT && !m_stream.eof() && isIntegerChar(m_stream.peek()))
        buffer[n++] = m_stream.getChar();
    buffer[n] = '\0';
    char* end = nullptr;
    const long long parsed = std::strtoll(buffer, &end, 10);
    if (end == buffer)
    {
        fail("integer expected");
        return false;
    }
    // Keeps the low 32 bits so that unsigned values survive the signed type: 4294967295 becomes -1
    // here, and the uint32 overload casts it back.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(parsed)));
    return true;
}

bool kTextArchiveReader::readReal(double& value)
{
    m_stream.consumeWS();
    char buffer[MAX_NUMBER_TEXT + 1];
    std::int32_t n = 0;
    // Takes every character that could belong to a number, letters included, so a separator must
    // follow. From "2.5name" it would consume "2.5na" and use only 2.5.
    while (n < MAX_NUMBER_TEXT && !m_stream.eof() && isRealChar(m_stream.peek()))
        buffer[n++] = m_stream.getChar();
    buffer[n] = '\0';
    char* end = nullptr;
    const double parsed = std::strtod(buffer, &end);
    if (end == buffer)
    {
        fail("number expected");
        return false;
    }
    value = parsed;
    return true;
}

void kTextArchiveReader::stream(bool& value)
{
    std::int32_t v = 0;
    if (readInteger(v))
        value = v != 0;
}

void kTextArchiveReader::stream(char& value)
{
    // The char is stored as its numeric code, not as a character.
    std::int32_t v = 0;
    if (readInteger(v))
        value = static_cast<char>(v);
}

void kTextArchiveReader::stream(std::int16_t& value)
{
    std::int32_t v = 0;
    // Values outside the range keep their low 16 bits, for example 70000 becomes 4464.
    if (readInteger(v))
        value = static_cast<std::int16_t>(v);
}

void kTextArchiveReader::stream(std::int32_t& value) { readInteger(value); }

void kTextArchiveReader::stream(std::uint16_t& value)
{
    std::int32_t v = 0;
    if (readInteger(v))
        value = static_cast<std::uint16_t>(v);
}

void kTextArchiveReader::stream(std::uint32_t& value)
{
    std::int32_t v = 0;
    if (readInteger(v))
        value = static_cast<std::uint32_t>(v);
}

void kTextArchiveReader::stream(std::uint64_t& value)
{
    m_stream.consumeWS();
    if (m_stream.peek() == '0' && m_stream.peekAhead(1) == 'x')
    {
        m_stream.getChar();
        m_stream.getChar();
        std::int32_t highDigits = 0;
        std::int32_t lowDigits = 0;
        const std::uint32_t high = m_stream.readHexWord(highDigits);
        const std::uint32_t low = m_stream.readHexWord(lowDigits);
        if (highDigits == 0)
        {
            fail("hex digits expected");
            return;
        }
        value = static_cast<std::uint64_t>(high) << 32 | low;
        return;
    }
    // Without the 0x prefix a decimal is read through 32 bits. The unsigned cast prevents sign
    // extension, so -1 gives 4294967295 with a zero high half.
    std::int32_t v = 0;
    if (readInteger(v))
        value = static_cast<std::uint32_t>(v);
}

void kTextArchiveReader::stream(kRaw128& value)
{
    m_stream.consumeWS();
    if (m_stream.peek() == '0' && m_stream.peekAhead(1) == 'x')
    {
        m_stream.getChar();
        m_stream.getChar();
        std::int32_t digits = 0;
        const std::uint32_t first = m_stream.readHexWord(digits);
        if (digits == 0)
        {
            fail("hex digits expected");
            return;
        }
        // Eight digits or fewer form a single word, which belongs in the least significant place:
        // 0x1F sets word[3] to 31 and clears the others.
        if (m_stream.eof() || !isHexDigit(m_stream.peek()))
        {
            value.word[0] = value.word[1] = value.word[2] = 0;
            value.word[3] = first;
            return;
        }
        value.word[0] = first;
        for (int i = 1; i < 4; ++i)
            value.word[i] = m_stream.readHexWord(digits);
        return;
    }
    std::int32_t v = 0;
    if (readInteger(v))
    {
        value.word[0] = value.word[1] = value.word[2] = 0;
        value.word[3] = static_cast<std::uint32_t>(v);
    }
}

void kTextArchiveReader::stream(float& value)
{
    double v = 0.0;
    if (readReal(v))
        value = static_cast<float>(v);
}

void kTextArchiveReader::stream(double& value) { readReal(value); }

void kTextArchiveReader::stream(kString& value)
{
    m_stream.consumeWS();
    if (m_stream.eof() || m_stream.peek() != '"')
    {
        fail("opening quote of a string expected");
        return;
    }
    m_stream.getChar();
    // The scan works on the raw data and leaves the stream just after the opening quote, so a
    // missing closing quote is reported at the line where the string begins.
    const std::int32_t start = m_stream.getPosition();
    const char* data = m_stream.getData();
    std::int32_t end = start;
    const std::int32_t count = m_stream.getCount();
    // A backslash skips its partner too, so an escaped quote does not end the string. With a
    // backslash as the last byte, end passes count by one, which is why the test below uses >=.
    while (end < count && data[end] != '"')
        end += data[end] == '\\' ? 2 : 1;
    if (end >= count)
    {
        fail("string without closing quote");
        return;
    }
    if (!kStrUtil::unescape(data + start, end - start, value))
    {
        fail("string too large for memory");
        return;
    }
    // Moves past the closing quote only after the text has been converted.
    m_stream.setPosition(end + 1);
}

// Rejects a count that the remaining text cannot hold, at four bytes per section: 1000 items with
// two sections each need at least 8000 bytes. The product is formed in 64 bits because it can
// exceed 32, and sectionsPerItem below 1 counts as 1.
bool kTextArchiveReader::checkCount(std::int32_t count, std::int32_t sectionsPerItem)
{
    // The shortest section name in a counted group is "Key:".
    const std::int64_t needed = static_cast<std::int64_t>(count) * (sectionsPerItem > 0 ? sectionsPerItem : 1) * 4;
    // A negative count needs its own test, since its negative product would pass the size
    // comparison.
    if (count >= 0 && needed <= m_stream.remaining())
        return true;
    kString message;
    message.printf("count %d does not fit the text left", count);
    fail(message.c_str());
    return false;
}

kString kTextArchiveReader::where() const
{
    kString text;
    text.printf("line %d", m_stream.lineAt(m_stream.getPosition()));
    return text;
}
