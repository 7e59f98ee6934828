#pragma once
// kToken: the engine's name type. An interned, reference-counted,
// case-sensitive string held as one pointer to shared data, so equality is a
// pointer comparison and a copy is one count increment. Ordering compares the
// texts. The null pointer is the empty token.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kTokenManager;

// The shared record of one distinct text. The reference count is a full
// word: the record lives only in memory, so there is no reason to let it wrap
// and free a record that is still referenced.
struct kTokenData
{
    static constexpr std::uint32_t LENGTH_SHIFT = 17;
    static constexpr std::uint32_t STATIC_BIT = 1u << 16;
    // Longest text a token holds (the length has 15 bits).
    static constexpr std::uint32_t MAX_LENGTH = 0x7FFF;

    const char* text = nullptr;
    std::uint32_t hash = 0;   // low 16 bits of kHash::sboxString
    std::uint32_t packed = 0; // length << 17 | static << 16
    mutable std::uint32_t count = 0;

    std::uint32_t length() const { return packed >> LENGTH_SHIFT; }
    bool isStatic() const { return (packed & STATIC_BIT) != 0; }

    // Same key: same hash, same length, same bytes.
    // Inline: the intern table calls it for every record of a chain it walks.
    // Hash and length are tested together, one branch for both.
    [[gnu::always_inline]] static bool same(const kTokenData& a, const kTokenData& b)
    {
        return ((a.hash ^ b.hash) | ((a.packed ^ b.packed) >> LENGTH_SHIFT)) == 0 &&
               sameBytes(a.text, b.text, a.length());
    }

    // n bytes of a and b equal. Names are short: whole words compared in
    // place (the last ones overlapping those before them) cost less than a
    // call to the library's general comparison, and a name of up to 32 bytes
    // takes no loop (17 to 32 bytes: two overlapping 16-byte compares where
    // the processor has them).
    [[gnu::always_inline]] static bool sameBytes(const char* a, const char* b, std::uint32_t n)
    {
#if defined(__SSE2__)
        if (n > 16 && n <= 32)
        {
            const __m128i lo = _mm_cmpeq_epi8(load16(a), load16(b));
            const __m128i hi = _mm_cmpeq_epi8(load16(a + n - 16), load16(b + n - 16));
            return _mm_movemask_epi8(_mm_and_si128(lo, hi)) == 0xFFFF;
        }
#endif
        if (n > 16)
        {
            std::uint64_t diff = differ<std::uint64_t>(a, b, 0) | differ<std::uint64_t>(a, b, 8);
            for (std::uint32_t i = 16; i + 16 < n; i += 16)
                diff |= differ<std::uint64_t>(a, b, i) | differ<std::uint64_t>(a, b, i + 8);
            return (diff | differ<std::uint64_t>(a, b, n - 16) | differ<std::uint64_t>(a, b, n - 8)) == 0;
        }
        if (n >= 8)
            return (differ<std::uint64_t>(a, b, 0) | differ<std::uint64_t>(a, b, n - 8)) == 0;
        if (n >= 4)
            return (differ<std::uint32_t>(a, b, 0) | differ<std::uint32_t>(a, b, n - 4)) == 0;
        for (std::uint32_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

private:
#if defined(__SSE2__)
    static __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif
    // The bits in which the words at offset i of a and b differ.
    template <class W> static W differ(const char* a, const char* b, std::uint32_t i)
    {
        W wa, wb;
        std::memcpy(&wa, a + i, sizeof wa);
        std::memcpy(&wb, b + i, sizeof wb);
        return wa ^ wb;
    }

public:
};

template <>
struct ktGenHash<kTokenData>
{
    static void hash(const kTokenData& key, std::uint32_t& result) { result = key.hash; }
};

class kToken
{
public:
    static const kToken EMPTY;

    kToken() = default;
    // Inline, so that the caller keeps the record the one call returns.
    kToken(const char* text) : m_data(intern(text)) {}
    kToken(const kStaticString& text) : m_data(internStatic(text.c_str())) {}
    kToken(const kString& text) : m_data(intern(text.c_str())) {}
    kToken(const kToken& other);
    kToken(kToken&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }
    ~kToken() { release(); }

    kToken& set(const kToken& other);
    // Interns text (null or "" gives the empty token). A literal interned with
    // isStatic is never copied. The new text is interned before the old
    // record is released, so text may point into this token's own text.
    kToken& set(const char* text, bool isStatic = false);
    kToken& operator=(const kToken& other) { return set(other); }
    kToken& operator=(kToken&& other) noexcept;
    kToken& operator=(const char* text) { return set(text, false); }
    kToken& operator=(const kString& text) { return set(text.c_str(), false); }

    kToken& operator+=(const char* text);
    kToken operator+(const kToken& other) const;
    kToken operator+(const char* text) const;

    const char* str() const { return m_data ? m_data->text : ""; }
    std::int32_t length() const { return m_data ? static_cast<std::int32_t>(m_data->length()) : 0; }
    std::uint32_t getHash() const { return m_data ? m_data->hash : 0; }
    int operator[](long index) const { return m_data ? static_cast<signed char>(m_data->text[index]) : 0; }
    bool isEmpty() const { return m_data == nullptr; }
    const kTokenData* getData() const { return m_data; }
    // References held on this token's record (0 for the empty token).
    std::uint32_t getRefCount() const { return m_data ? m_data->count : 0; }

    static kTokenManager& manager();

    bool operator==(const kToken& other) const { return m_data == other.m_data; }
    bool operator!=(const kToken& other) const { return m_data != other.m_data; }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;
    bool operator==(const kString& text) const;
    bool operator<(const char* text) const;
    bool operator<=(const char* text) const;
    bool operator>(const char* text) const;
    bool operator>=(const char* text) const;
    bool operator<(const kToken& other) const { return *this < other.str(); }
    bool operator<=(const kToken& other) const { return *this <= other.str(); }
    bool operator>(const kToken& other) const { return *this > other.str(); }
    bool operator>=(const kToken& other) const { return *this >= other.str(); }

private:
    // Inline: tokens are dropped everywhere, and a reference that is not the
    // last one only drops the count; the manager is needed for the last.
    void release()
    {
        if (m_data)
        {
            if (m_data->count > 1)
                --m_data->count;
            else
                releaseLast();
            m_data = nullptr;
        }
    }
    void releaseLast();
    // The record of text with its count raised (null for a null or empty
    // text): the manager's getToken, without and with the static flag.
    static const kTokenData* intern(const char* text);
    static const kTokenData* internStatic(const char* text);

    const kTokenData* m_data = nullptr;
};

template <>
struct ktGenHash<kToken>
{
    static void hash(const kToken& key, std::uint32_t& result) { result = key.getHash(); }
};
