/*
 * Builds, edits and searches an owned NUL-terminated text, with most edits reduced to one routine
 * that joins up to three byte ranges. Assigning, appending, trimming, cutting and formatted
 * printing work out ranges and hand them to compose, which fills a block and then sets pointer and
 * length together; the case changes and the single-character replace write straight into the
 * block. A null pointer and a length of 0 go together, and the search loops rely on the length
 * alone.
 */
#include "engine/StandardLibrary/kStandardLibrary_String.h"

#include <cstdio>
#include <cstring>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

namespace
{
constexpr std::size_t BLOCK_ALIGNMENT = 16;

// Takes 64 bits so that a sum of two 32-bit values can be clamped before it is narrowed: with a
// length of 10, position 5 plus count 2147483647 is 2147483652 and comes back as 10.
std::int32_t clampTo(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return static_cast<std::int32_t>(value < low ? low : (value > high ? high : value));
}

// A text too long for 32 bits is reported as 0x7fffffff, one more than compose accepts, so it is
// refused rather than stored cut.
std::int32_t textLength(const char* text)
{
    const std::size_t n = std::strlen(text);
    return n > 0x7fffffff ? 0x7fffffff : static_cast<std::int32_t>(n);
}
} // namespace

// The base is default-constructed, not copied from other. If the block cannot be had, the new
// string is simply empty, as its members start as null and 0.
kString::kString(const kString& other) : kContainerClass()
{
    set(other);
}

kString::kString(const char* text)
{
    set(text);
}

void kString::release()
{
    if (m_chars)
        kMemorySystem::get().free(m_chars);
    m_chars = nullptr;
    m_length = 0;
}

bool kString::compose(const char* a, std::int32_t na, const char* b, std::int32_t nb, const char* c,
                      std::int32_t nc)
{
    na = a && na > 0 ? na : 0;
    nb = b && nb > 0 ? nb : 0;
    nc = c && nc > 0 ? nc : 0;
    // Summed in 64 bits, since two long pieces can pass the 32-bit range before the limit is
    // tested.
    const std::int64_t total = static_cast<std::int64_t>(na) + nb + nc;
    if (total == 0)
    {
        release();
        return true;
    }
    if (total > 0x7ffffffe)
        return false;
    // A text no longer than the current one fits the current block (it holds
    // at least length + 1 bytes) unless a piece comes from that block.
    const auto inBlock = [this](const char* p) { return p && p >= m_chars && p <= m_chars + m_length; };
    // A piece inside the current block rules out reuse, since the copies below could overwrite
    // characters still to be read. With length 5, setting "abc" from elsewhere writes 4 bytes into
    // the old block.
    const bool reuse = m_chars && total <= m_length && !inBlock(a) && !inBlock(b) && !inBlock(c);
    char* block = reuse ? m_chars
                        : static_cast<char*>(kMemorySystem::get().malloc(static_cast<std::size_t>(total) + 1,
                                                                         BLOCK_ALIGNMENT, &getHeap()));
    if (!block)
        return false;
    char* out = block;
    if (na)
        std::memcpy(out, a, static_cast<std::size_t>(na));
    out += na;
    if (nb)
        std::memcpy(out, b, static_cast<std::size_t>(nb));
    out += nb;
    if (nc)
        std::memcpy(out, c, static_cast<std::size_t>(nc));
    // out stands at the third piece here: with lengths 2, 3 and 1 the NUL goes to index 6 of a
    // 7-byte block.
    out[nc] = '\0';
    // The old text is freed after the copying because the pieces may lie in it. release also
    // zeroes the length, so m_length is written last.
    if (!reuse)
    {
        release();
        m_chars = block;
    }
    m_length = static_cast<std::int32_t>(total);
    return true;
}

// The caller must have count readable bytes at text; a NUL among them is copied and counted.
bool kString::set(const char* text, std::int32_t count)
{
    if (!text || count <= 0)
    {
        release();
        return true;
    }
    return compose(text, count);
}

bool kString::set(const char* text)
{
    if (!text)
    {
        release();
        return true;
    }
    return set(text, textLength(text));
}

bool kString::set(const kString& other)
{
    return set(other.m_chars, other.m_length);
}

// Assigning a string to itself would work through set, but would copy the text to a new block for
// nothing.
kString& kString::operator=(const kString& other)
{
    if (this != &other)
        set(other);
    return *this;
}

kString& kString::operator=(const char* text)
{
    set(text);
    return *this;
}

// The present text goes in as the first piece, so appending 3 characters to 5 takes a new block of
// 9 bytes.
bool kString::add(const char* text, std::int32_t count)
{
    if (!text || count <= 0)
        return true;
    return compose(m_chars, m_length, text, count);
}

bool kString::add(const char* text)
{
    return text ? add(text, textLength(text)) : true;
}

bool kString::add(const kString& other)
{
    return other.m_length == 0 ? true : add(other.m_chars, other.m_length);
}

kString& kString::operator+=(const kString& other)
{
    add(other);
    return *this;
}

kString& kString::operator+=(const char* text)
{
    add(text);
    return *this;
}

kString& kString::operator+=(char c)
{
    const char text[2] = {c, '\0'};
    add(text);
    return *this;
}

kString kString::operator+(const kString& other) const
{
    kString result(*this);
    result.add(other);
    return result;
}

kString kString::operator+(const char* text) const
{
    kString result(*this);
    result.add(text);
    return result;
}

kString kString::operator+(char c) const
{
    kString result(*this);
    result += c;
    return result;
}

int kString::compare(const kString& other) const
{
    return std::strcmp(c_str(), other.c_str());
}

int kString::compare(const char* text) const
{
    if (m_length == 0)
        return text ? -1 : 0;
    if (!text)
        return 1;
    return std::strcmp(m_chars, text);
}

// One byte is held back for the NUL: size 4 and the text "abcdef" give "abc".
void kString::copyTo(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return;
    std::size_t n = size - 1;
    if (n > static_cast<std::size_t>(m_length))
        n = static_cast<std::size_t>(m_length);
    if (n)
        std::memcpy(buffer, m_chars, n);
    buffer[n] = '\0';
}

kString& kString::uppercase()
{
    for (std::int32_t i = 0; i < m_length; ++i)
        if (m_chars[i] >= 'a' && m_chars[i] <= 'z')
            m_chars[i] = static_cast<char>(m_chars[i] - 'a' + 'A');
    return *this;
}

kString& kString::lowercase()
{
    for (std::int32_t i = 0; i < m_length; ++i)
        if (m_chars[i] >= 'A' && m_chars[i] <= 'Z')
            m_chars[i] = static_cast<char>(m_chars[i] - 'A' + 'a');
    return *this;
}

void kString::replace(char from, char to)
{
    for (std::int32_t i = 0; i < m_length; ++i)
        if (m_chars[i] == from)
            m_chars[i] = to;
}

// Passing a va_list selects the other overload, so this does not call itself.
kString& kString::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf(format, args);
    va_end(args);
    return *this;
}

kString& kString::printf(const char* format, va_list& args)
{
    if (!format)
    {
        release();
        return *this;
    }
    // Formatted before the old text goes, so an argument may be this string.
    char buffer[PRINTF_BUFFER_SIZE];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
    {
        release();
        return *this;
    }
    // vsnprintf answers the length the full text needs: for 3000, the buffer holds 2047
    // characters, and that is the count to keep.
    const std::int32_t kept = written < PRINTF_BUFFER_SIZE ? written : PRINTF_BUFFER_SIZE - 1;
    if (!compose(buffer, kept))
        release();
    return *this;
}

std::int32_t kString::find(std::int32_t pos, char c) const
{
    for (std::int32_t i = pos < 0 ? 0 : pos; i < m_length; ++i)
        if (m_chars[i] == c)
            return i;
    return -1;
}

// The last start tried is length - n, which keeps memcmp inside the text. In "abcab", looking for
// "ab" from 1 tries 1, 2 and 3 and answers 3; a text longer than the string gives -1.
std::int32_t kString::find(std::int32_t pos, const char* text) const
{
    if (!text || !*text)
        return -1;
    const std::int32_t n = textLength(text);
    for (std::int32_t i = pos < 0 ? 0 : pos; i <= m_length - n; ++i)
        if (std::memcmp(m_chars + i, text, static_cast<std::size_t>(n)) == 0)
            return i;
    return -1;
}

// Searches backwards from pos, or from the last character when pos lies beyond it; a negative pos
// gives -1.
std::int32_t kString::rfind(std::int32_t pos, char c) const
{
    for (std::int32_t i = pos < m_length - 1 ? pos : m_length - 1; i >= 0; --i)
        if (m_chars[i] == c)
            return i;
    return -1;
}

// With length 5, pos 3 and count 9, n is cut to 5 and last from 8 to 5, so two characters are
// copied. A negative pos becomes 0 without shortening count.
kString kString::substr(std::int32_t pos, std::int32_t count) const
{
    kString result;
    const std::int32_t p = clampTo(pos, 0, m_length);
    const std::int32_t n = clampTo(count, 0, m_length);
    const std::int32_t last = clampTo(static_cast<std::int64_t>(p) + n, 0, m_length);
    if (p < m_length)
        result.set(m_chars + p, last - p);
    return result;
}

kString kString::substr(std::int32_t pos) const
{
    kString result;
    const std::int32_t p = pos < 0 ? 0 : pos;
    if (p < m_length)
        result.set(m_chars + p);
    return result;
}

// Answers the first n characters: 2 on "abcde" gives "ab".
kString kString::rsubstr(std::int32_t n) const
{
    kString result;
    if (n >= m_length)
        result.set(m_chars);
    else if (n > 0)
        result.set(m_chars, n);
    return result;
}

kString& kString::rtrim(std::int32_t n)
{
    // The characters from n on (substr(n, length - n)), kept in place.
    const std::int32_t p = clampTo(n, 0, m_length);
    // For n = 2 on "abcde", p is 2, count 3 and last 5, which leaves "cde". An n at or past the
    // length empties the string.
    const std::int32_t count = clampTo(static_cast<std::int64_t>(m_length) - n, 0, m_length);
    const std::int32_t last = clampTo(static_cast<std::int64_t>(p) + count, 0, m_length);
    compose(m_chars + p, last - p);
    return *this;
}

kString& kString::cleanl(const char* set)
{
    if (!set || m_length == 0)
        return *this;
    std::int32_t first = 0;
    // strchr also finds the NUL that ends set, so a NUL in the text is tested first and stops the
    // trimming.
    while (first < m_length && m_chars[first] != '\0' && std::strchr(set, m_chars[first]))
        ++first;
    if (first > 0)
        compose(m_chars + first, m_length - first);
    return *this;
}

kString& kString::cleanr(const char* set)
{
    if (!set || m_length == 0)
        return *this;
    std::int32_t last = m_length;
    while (last > 0 && m_chars[last - 1] != '\0' && std::strchr(set, m_chars[last - 1]))
        --last;
    if (last < m_length)
        compose(m_chars, last);
    return *this;
}

kString& kString::clean(const char* set)
{
    cleanl(set);
    return cleanr(set);
}

bool kString::replace(std::int32_t pos, std::int32_t count, const char* text)
{
    // For "abcdef", pos 2 and count 3, head is 2 and tail 5: the result is "ab", text, "f". A null
    // text just removes the range.
    const std::int32_t head = clampTo(pos, 0, m_length);
    const std::int32_t tail = clampTo(static_cast<std::int64_t>(pos) + count, 0, m_length);
    return compose(m_chars, head, text, text ? textLength(text) : 0, m_chars + tail, m_length - tail);
}

bool kString::replace(const char* from, const char* to)
{
    if (!from || !*from)
        return true;
    // Each step frees the old text, so texts that point into it are copied
    // first.
    const auto inside = [this](const char* p) { return m_chars && p >= m_chars && p <= m_chars + m_length; };
    if (inside(from) || (to && inside(to)))
    {
        const kString heldFrom(from);
        const kString heldTo(to);
        // A copy that is empty though its source was not means a failed allocation; going on would
        // turn a replacement into a removal.
        if (heldFrom.isEmpty() || (to && *to && heldTo.isEmpty()))
            return false;
        return replace(heldFrom.c_str(), to ? heldTo.c_str() : nullptr);
    }
    const std::int32_t fromLength = textLength(from);
    const std::int32_t toLength = to ? textLength(to) : 0;
    std::int32_t pos = 0;
    for (std::int32_t found = find(pos, from); found >= 0; found = find(pos, from))
    {
        if (!replace(found, fromLength, to))
            return false;
        // Stepping over the inserted text keeps a to that contains from out of an endless loop:
        // "a" by "aa" in "aba" gives "aabaa", with pos going 0, 2, 5.
        pos = found + toLength;
    }
    return true;
}
