#pragma once
// kString: the engine's owning text string. The block holds exactly the
// characters and a NUL (no spare capacity, no small-string buffer, no
// sharing), so every change allocates a block of the new exact size on the
// heap that holds the string object and frees the old one. The pointer is
// null exactly when the length is 0.
//
// Every change builds the new block before the old one is freed, so the
// source of an operation may point into the string's own text. When the heap
// cannot supply the new block the string is left as it was (the operations
// that can report it answer false).
//
// kStaticString: a non-owning wrapper of a string literal.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_ContainerClass.h"

class kToken;

class kString : public kContainerClass
{
public:
    static constexpr std::int32_t PRINTF_BUFFER_SIZE = 2048;

    kString() = default;
    kString(const kString& other);
    kString(const char* text);
    // The token's text (the conversions with tokens live with kToken, which
    // is built on strings).
    kString(const kToken& token);
    ~kString() { release(); }

    void release();
    void empty() { release(); }

    // Assignment. Each answers false, leaving the string unchanged, when the
    // block cannot be allocated; a null text or a count <= 0 empties it.
    bool set(const char* text, std::int32_t count);
    bool set(const char* text);
    bool set(const kString& other);
    kString& operator=(const kString& other);
    kString& operator=(const char* text);
    kString& operator=(const kToken& token);

    // Appending; false, string unchanged, when the block cannot be allocated.
    bool add(const char* text, std::int32_t count);
    bool add(const char* text);
    bool add(const kString& other);
    kString& operator+=(const kString& other);
    kString& operator+=(const char* text);
    // Appending the character NUL changes nothing.
    kString& operator+=(char c);
    kString operator+(const kString& other) const;
    kString operator+(const char* text) const;
    kString operator+(char c) const;

    // strcmp of the texts, an empty string counting as "".
    int compare(const kString& other) const;
    // 0 when empty and text is null; -1 when empty and text is not null (even
    // ""); 1 when not empty and text is null; otherwise strcmp.
    int compare(const char* text) const;
    bool operator==(const kString& other) const { return compare(other) == 0; }
    bool operator!=(const kString& other) const { return compare(other) != 0; }
    bool operator==(const char* text) const { return compare(text) == 0; }
    bool operator!=(const char* text) const { return compare(text) != 0; }
    bool operator<(const kString& other) const { return compare(other) < 0; }
    // compare() with the token's text: the empty token reads as "", which an
    // empty string never equals.
    bool operator==(const kToken& token) const;

    // The index is not tested: it must be below the length.
    char& operator[](std::int32_t i) { return m_chars[i]; }
    char operator[](std::int32_t i) const { return m_chars[i]; }

    // The text ("" when empty) and its length.
    const char* c_str() const { return m_chars ? m_chars : ""; }
    std::int32_t length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }

    // Copies min(size - 1, length) characters and a NUL into buffer (nothing
    // for a size of 0).
    void copyTo(char* buffer, std::size_t size) const;

    // ASCII letters only; other bytes are left alone.
    kString& uppercase();
    kString& lowercase();
    void replace(char from, char to);

    // Formats with the C runtime's rules into a 2,048-byte buffer (at most
    // 2,047 characters kept). A null format, a formatting error or a failed
    // allocation leave the string empty. The arguments may point into the
    // string's own text.
    kString& printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    kString& printf(const char* format, va_list& args);

    // Positions count from 0; -1 means not found.
    std::int32_t find(std::int32_t pos, char c) const;
    std::int32_t find(std::int32_t pos, const char* text) const;
    std::int32_t rfind(std::int32_t pos, char c) const;

    kString substr(std::int32_t pos, std::int32_t count) const;
    kString substr(std::int32_t pos) const;
    kString rsubstr(std::int32_t n) const;
    // Removes the first n characters.
    kString& rtrim(std::int32_t n);
    // Remove the leading / trailing / both characters that occur in set.
    kString& cleanl(const char* set);
    kString& cleanr(const char* set);
    kString& clean(const char* set);

    // The string becomes substr(0, pos) + text + the characters from
    // pos + count on. False, unchanged, when the block cannot be allocated.
    bool replace(std::int32_t pos, std::int32_t count, const char* text);
    // Replaces every occurrence of from by to, resuming after each inserted
    // text. False when a step could not allocate (the steps before it stay).
    bool replace(const char* from, const char* to);

private:
    // Makes the text the concatenation of up to three byte ranges, which may
    // lie in the current text: the new block is filled before the old one is
    // freed. False, unchanged, when the block cannot be allocated.
    bool compose(const char* a, std::int32_t na, const char* b = nullptr, std::int32_t nb = 0,
                 const char* c = nullptr, std::int32_t nc = 0);

    char* m_chars = nullptr;
    std::int32_t m_length = 0;
};

// A string literal held by pointer: copies nothing, frees nothing.
class kStaticString
{
public:
    constexpr explicit kStaticString(const char* text) : m_text(text) {}
    constexpr const char* c_str() const { return m_text; }

private:
    const char* m_text;
};
