/*
 * Matches registered expressions one at a time at a cursor in a private copy of the text. Loading
 * resets cursor and last match together, because both point into that copy. The token table owns
 * the compiled expressions, and the direct array only repeats its pointers for small ids.
 */
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"

#include <cstring>

const kString kLexer::ksDefaultWhiteSpaceExpression("[\\s|\\t|\\n]*");

kLexer::kLexer()
{
    m_whiteSpace = regex_compile(ksDefaultWhiteSpaceExpression.c_str(), nullptr);
    // A whitespace expression that is one flat repetition is run in place.
    if (m_whiteSpace && m_whiteSpace->stepCount == 1 && m_whiteSpace->steps[0].repeat &&
        !m_whiteSpace->steps[0].hasLook)
    {
        // Points into the compiled expression's own steps, so m_whiteSpace must stay allocated as
        // long as this is used.
        m_whiteRun = m_whiteSpace->steps[0].set;
        m_whiteMinimum = m_whiteSpace->steps[0].minimum;
        m_whiteLimit = m_whiteSpace->steps[0].limit;
    }
}

kLexer::~kLexer()
{
    for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it)
        regex_free(it->data());
    regex_free(m_whiteSpace);
}

bool kLexer::registerToken(std::int32_t id, const kString& pattern)
{
    if (m_tokens.exists(id))
        return true;
    // "^" + pattern, on the stack when it is short.
    char buffer[128];
    kString spill;
    const char* anchored = buffer;
    // The 2 covers the caret and the final zero: a pattern of 126 characters still fits the 128
    // bytes, one of 127 spills.
    if (pattern.length() + 2 <= static_cast<std::int32_t>(sizeof buffer))
    {
        buffer[0] = '^';
        std::memcpy(buffer + 1, pattern.c_str(), static_cast<std::size_t>(pattern.length()) + 1);
    }
    else
    {
        if (!spill.set("^") || !spill.add(pattern))
            return false;
        anchored = spill.c_str();
    }
    const char* error = nullptr;
    kRegex* regex = regex_compile(anchored, &error);
    // Any other compile error falls through, and the null is stored so that the id counts as
    // registered.
    if (!regex && regex_isOutOfMemory(error))
        return false;
    if (m_tokens.insert(id, regex) == m_tokens.end())
    {
        regex_free(regex); // no room for the entry: the id stays unknown
        return false;
    }
    // Set only once the table holds the entry, so both lookups agree.
    if (id >= 0 && id < DIRECT_IDS)
        m_direct[id] = regex;
    return true;
}

bool kLexer::loadString(const kString& text)
{
    m_text.clear();
    m_matchBegin = "";
    m_matchLength = 0;
    m_cursor = m_end = nullptr;
    const std::int32_t length = text.length();
    // On failure cursor and end stay null, so no token matches and isFinished answers true.
    if (!m_text.setCount(length + 1))
        return false;
    if (length > 0)
        std::memcpy(m_text.begin(), text.c_str(), static_cast<std::size_t>(length));
    m_text[length] = 0;
    m_cursor = m_text.begin();
    m_end = m_cursor + length;
    return true;
}

kString kLexer::getLastMatch() const
{
    kString text;
    text.set(m_matchBegin, m_matchLength);
    return text;
}

void kLexer::skipWhitespaceSlowly()
{
    // A character no whitespace run begins with leaves the cursor where it
    // is, whether the expression would then match empty or fail.
    if (!m_whiteSpace || m_cursor >= m_end || !regex_canStartWith(m_whiteSpace, *m_cursor))
        return;
    const char* end = nullptr;
    if (regex_matchNext(m_whiteSpace, m_cursor, m_end, nullptr, &end))
        m_cursor = end;
}

kRegex* kLexer::lookUp(std::int32_t id)
{
    kRegex** slot = m_tokens.get(id);
    return slot ? *slot : nullptr;
}

const char* kLexer::match(kRegex* regex)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    // The matcher refuses an empty remainder, so at the end of the text even an expression that
    // can match empty fails. A failed match leaves the previous one in place.
    if (!regex_matchNext(regex, m_cursor, m_end, &begin, &end))
        return nullptr;
    m_matchBegin = begin;
    m_matchLength = static_cast<std::int32_t>(end - begin);
    return end;
}

// A successful peek also replaces the last match, since match records it.
bool kLexer::peekToken(std::int32_t id) { return internalMatchToken(id) != nullptr; }

bool kLexer::isFinished()
{
    // Trailing whitespace is consumed first, so a text ending in blanks still counts as finished.
    skipWhitespace();
    return m_cursor == m_end;
}

std::int32_t kLexer::getCurrentLineNumber() const
{
    std::int32_t line = 1;
    if (!m_cursor)
        return line;
    // Counts from the start on each call; with the cursor on the b of "a\nb" the answer is 2.
    for (const char* p = m_text.begin(); p < m_cursor; ++p)
        if (*p == '\n')
            ++line;
    return line;
}
