#pragma once
// kLexer: a predictive tokeniser for small text languages. A parser
// registers each token kind as a number with a regular expression, loads a
// text and then asks, step by step, whether a token of one particular id
// comes next. The lexer never chooses between token kinds itself.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Regex.h"

class kLexer
{
public:
    // Whitespace (and, as an ordinary class member, the bar '|').
    static const kString ksDefaultWhiteSpaceExpression;

    kLexer();
    ~kLexer();
    kLexer(const kLexer&) = delete;
    kLexer& operator=(const kLexer&) = delete;

    // Compiles "^" + pattern under id. An id already registered keeps its
    // earlier expression; a pattern that does not compile is stored as null
    // and that id never matches. False, with the id left unknown, when memory
    // ran out for the expression or its entry (a parser must not mistake
    // that for text its tokens do not match).
    bool registerToken(std::int32_t id, const kString& pattern);
    // Copies the whole text (zero characters included) and a final zero; the
    // cursor goes to the first character. Registered tokens stay. False, with
    // no text loaded, when the copy cannot be allocated.
    bool loadString(const kString& text);
    // Whitespace is skipped, then the token is tried at the cursor; on a
    // match the last match is replaced and the cursor moves past it.
    bool checkToken(std::int32_t id)
    {
        const char* end = internalMatchToken(id);
        if (!end)
            return false;
        m_cursor = end;
        return true;
    }
    // As checkToken, but the cursor stays before the token (the whitespace
    // before it stays skipped).
    bool peekToken(std::int32_t id);
    // The end of the match, or null.
    const char* internalMatchToken(std::int32_t id)
    {
        skipWhitespace();
        kRegex* regex = id >= 0 && id < DIRECT_IDS ? m_direct[id] : lookUp(id);
        // Most tokens cannot begin with the character at the cursor: only
        // those that can (or that can match empty) run the matcher.
        if (!regex ||
            (m_cursor < m_end && !regex_canStartWith(regex, *m_cursor) && !regex_canMatchEmpty(regex)))
            return nullptr;
        return match(regex);
    }
    // A copy of the last match's text.
    kString getLastMatch() const;
    // The last match where it lies in the loaded text (not zero-terminated;
    // valid until the next load), for callers that only look at it.
    const char* getLastMatchText() const { return m_matchBegin; }
    std::int32_t getLastMatchLength() const { return m_matchLength; }
    void skipWhitespace()
    {
        if (m_whiteRun && m_cursor)
        {
            // The whitespace expression is one repetition of a character:
            // the longest run up to the repetition's limit, kept when it
            // reaches the minimum.
            const char* p = m_cursor;
            const char* stop = m_end - p > m_whiteLimit ? p + m_whiteLimit : m_end;
            while (p < stop && ((m_whiteRun[static_cast<unsigned char>(*p) >> 3] >> (*p & 7)) & 1u))
                ++p;
            if (p - m_cursor >= m_whiteMinimum)
                m_cursor = p;
            return;
        }
        skipWhitespaceSlowly();
    }
    bool isFinished();
    // 1 + the line feeds before the cursor.
    std::int32_t getCurrentLineNumber() const;

private:
    kRegex* lookUp(std::int32_t id);
    const char* match(kRegex* regex);
    void skipWhitespaceSlowly();

    ktArray<char> m_text;
    const char* m_cursor = nullptr;
    const char* m_end = nullptr;
    // The last match is kept as a place in the text, copied only when asked.
    const char* m_matchBegin = "";
    std::int32_t m_matchLength = 0;
    kRegex* m_whiteSpace = nullptr;
    // The whitespace expression's characters when it is a single flat
    // repetition (null otherwise), with the repetition's bounds.
    const std::uint8_t* m_whiteRun = nullptr;
    std::int32_t m_whiteMinimum = 0;
    std::int32_t m_whiteLimit = 0;
    ktHashMap<std::int32_t, kRegex*, 1, 31, 32> m_tokens;
    // The expressions of the small ids again, looked up without hashing on
    // every token check (null: unknown or not compiled, as in the table).
    static constexpr std::int32_t DIRECT_IDS = 64;
    kRegex* m_direct[DIRECT_IDS] = {};
};
