#pragma once
// Escaping of the text inside quoted strings of text archives: bell,
// backspace, tab, line feed, vertical tab, form feed, carriage return, the
// double and single quote and the backslash become a backslash and a letter
// (or the character itself); every other byte is kept.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kStrUtil
{
public:
    // The letter written after the backslash for c, or 0 when c is written
    // unchanged.
    static char escapeLetter(char c);
    // The byte an escape letter stands for; -1 for a letter that is not an
    // escape (the pair is dropped).
    static int unescapeLetter(char letter);

    // out = the escaped form of n bytes of text; false (out unchanged) when
    // it cannot be allocated.
    static bool escape(const char* text, std::int32_t n, kString& out);
    static bool escape(const kString& text, kString& out) { return escape(text.c_str(), text.length(), out); }
    // out = the text with escape pairs turned back; a backslash with any
    // other character after it is dropped together with that character, a
    // backslash at the very end is dropped. False when out cannot be
    // allocated.
    static bool unescape(const char* text, std::int32_t n, kString& out);
};
