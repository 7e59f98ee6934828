/*
 * Converts text to and from backslash escapes through two switch tables that are inverses of each
 * other, so a letter added to one must be added to the other. Both directions build the result in
 * a temporary array and hand it to the output string as the last step, after the input has been
 * read.
 */
#include "engine/ScribeSystem/kScribeSystem_StrUtil.h"

#include "engine/StandardLibrary/kStandardLibrary_Array.h"

char kStrUtil::escapeLetter(char c)
{
    switch (c)
    {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    case '"': return '"';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
    }
}

int kStrUtil::unescapeLetter(char letter)
{
    switch (letter)
    {
    case 'a': return '\a';
    case 'b': return '\b';
    case 't': return '\t';
    case 'n': return '\n';
    case 'v': return '\v';
    case 'f': return '\f';
    case 'r': return '\r';
    case '"': return '"';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return -1;
    }
}

bool kStrUtil::escape(const char* text, std::int32_t n, kString& out)
{
    // Each byte may turn into two, so the sum is kept in 64 bits; the check below then makes the
    // casts to 32 bits lossless.
    std::int64_t length = 0;
    for (std::int32_t i = 0; i < n; ++i)
        length += escapeLetter(text[i]) ? 2 : 1;
    if (length > 0x7FFFFFFE)
        return false;
    ktArray<char> buffer;
    if (length > 0 && !buffer.setCount(static_cast<std::int32_t>(length)))
        return false;
    char* o = buffer.begin();
    for (std::int32_t i = 0; i < n; ++i)
    {
        if (const char letter = escapeLetter(text[i]))
        {
            *o++ = '\\';
            *o++ = letter;
        }
        else
            *o++ = text[i];
    }
    return out.set(buffer.begin(), static_cast<std::int32_t>(length));
}

bool kStrUtil::unescape(const char* text, std::int32_t n, kString& out)
{
    // Unescaping never lengthens the text, so n bytes are enough; the four bytes a\nb become
    // three, and the final length comes from how far o moved.
    ktArray<char> buffer;
    if (n > 0 && !buffer.setCount(n))
        return false;
    char* o = buffer.begin();
    for (std::int32_t i = 0; i < n; ++i)
    {
        if (text[i] != '\\')
        {
            *o++ = text[i];
            continue;
        }
        if (++i >= n)
            break;
        const int c = unescapeLetter(text[i]);
        if (c >= 0)
            *o++ = static_cast<char>(c);
    }
    return out.set(buffer.begin(), static_cast<std::int32_t>(o - buffer.begin()));
}
